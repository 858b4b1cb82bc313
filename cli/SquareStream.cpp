/*
 * Turns a list of squares into text through one fixed buffer, so the output is never held whole in
 * memory. Both public writers call WriteAll and differ only in the separators and brackets they
 * hand it. WriteAll formats the points once into a table and copies from that, or, when the points
 * are very many, formats each corner anew; the text is the same either way. The last bytes reach
 * the stream when the Writer is destroyed.
 */
#include "cli/SquareStream.h"

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "squares/SquareList.h"

namespace vorn::cli {

namespace {

// Beyond this many points the table of their texts would cost more than it
// saves; the numbers are then formatted square by square.
constexpr std::size_t kMaxTextTable = std::size_t{1} << 22;

// Collects output in a buffer that does not grow: a caller reserves room, writes through the
// pointer and then advances by what it used. The pointer holds only until the next Reserve or Put.
// One request must fit in 262144 bytes, since flushing is all that Reserve does to make room.
class Writer {
public:
    explicit Writer(std::ostream& out) : out_(out) { buffer_.resize(kSize); }
    ~Writer() { Flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Room for at least n more bytes.
    char* Reserve(std::size_t n)
    {
        if (used_ + n > buffer_.size()) {
            Flush();
        }
        return buffer_.data() + used_;
    }
    void Advance(std::size_t n) { used_ += n; }
    void Put(const char* text, std::size_t n)
    {
        char* at = Reserve(n);
        std::copy(text, text + n, at);
        used_ += n;
    }
    void Put(char c) { *Reserve(1) = c, ++used_; }
    void Flush()
    {
        if (used_ != 0) {
            out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
            used_ = 0;
        }
    }

private:
    static constexpr std::size_t kSize = std::size_t{1} << 18;
    std::ostream& out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

// "x<sep>y" of every point of the table, one after the other.
struct PointTexts {
    std::string text;
    std::vector<std::uint32_t> start;  // start[r] .. start[r + 1] is point r

    // Points (3,-4) and (10,2) with a blank as separator give the text "3 -410 2" and the starts
    // 0, 4 and 8. Offsets fit in 32 bits because WriteAll builds the table for at most 4194304
    // points, which at 23 bytes each make 96468992.
    PointTexts(const std::vector<CP>& points, char separator)
    {
        start.reserve(points.size() + 1);
        char number[32];
        for (const CP& p : points) {
            start.push_back(static_cast<std::uint32_t>(text.size()));
            char* end = std::to_chars(number, number + sizeof number, p.x).ptr;
            *end++ = separator;
            end = std::to_chars(end, number + sizeof number, p.y).ptr;
            text.append(number, end);
        }
        // The extra entry marks the end of the last point, so that it is cut out like the others,
        // without a special case.
        start.push_back(static_cast<std::uint32_t>(text.size()));
    }
};

// Writes every square as before, c1, c2, c2, c2 (between its four corners)
// and after; each corner is "x<sep>y".
void WriteAll(Writer& w, const SquareList& squares, char separator, const char* before,
              char between, const char* after, const char* gap)
{
    const std::string open = before, close = after;
    const std::size_t gapSize = std::char_traits<char>::length(gap);
    const std::vector<CP>& points = squares.Points();
    bool first = true;
    if (points.size() <= kMaxTextTable) {
        const PointTexts texts(points, separator);
        const char* base = texts.text.data();
        const std::uint32_t* start = texts.start.data();
        for (std::size_t k = 0; k < squares.PartCount(); ++k) {
            for (const SquareRanks& r : squares.Part(k)) {
                // Each corner is at most 23 bytes ("-2147483648 -2147483648").
                char* at = w.Reserve(4 * 24 + gapSize + open.size() + close.size());
                // Four corners of 23 bytes and the three characters between them take 95 of the 96
                // bytes reserved; gap, opening and closing text are counted apart.
                char* p = at;
                // The gap goes before a square and the flag spans all parts, so none follows the
                // last square and none is missing where one part ends and the next begins.
                if (!first) {
                    p = std::copy(gap, gap + gapSize, p);
                }
                first = false;
                p = std::copy(open.begin(), open.end(), p);
                const std::uint32_t corners[4] = {r.A, r.B, r.C, r.D};
                for (int c = 0; c < 4; ++c) {
                    if (c != 0) {
                        *p++ = between;
                    }
                    p = std::copy(base + start[corners[c]], base + start[corners[c] + 1], p);
                }
                p = std::copy(close.begin(), close.end(), p);
                w.Advance(static_cast<std::size_t>(p - at));
            }
        }
        return;
    }
    for (const CSQ& s : squares) {
        char* at = w.Reserve(4 * 24 + gapSize + open.size() + close.size());
        char* p = at;
        if (!first) {
            p = std::copy(gap, gap + gapSize, p);
        }
        first = false;
        p = std::copy(open.begin(), open.end(), p);
        const CP corners[4] = {s.A, s.B, s.C, s.D};
        for (int c = 0; c < 4; ++c) {
            if (c != 0) {
                *p++ = between;
            }
            p = std::to_chars(p, p + 12, corners[c].x).ptr;
            *p++ = separator;
            p = std::to_chars(p, p + 12, corners[c].y).ptr;
        }
        p = std::copy(close.begin(), close.end(), p);
        w.Advance(static_cast<std::size_t>(p - at));
    }
}

}  // namespace

void WriteSquareLines(std::ostream& out, const SquareList& squares)
{
    Writer w(out);
    WriteAll(w, squares, ' ', "", ' ', "\n", "");
}

void WriteSquareArray(std::ostream& out, const SquareList& squares)
{
    // An empty list gives [] and a single unit square gives [[0,0,1,0,1,1,0,1]].
    Writer w(out);
    w.Put('[');
    WriteAll(w, squares, ',', "[", ',', "]", ",");
    w.Put(']');
}

}  // namespace vorn::cli

/*
 * Turns the command line's loop source into an updated loop. A list of lengths goes through
 * ParseLengths and BuildLoop, a file through LoadLoopFile, and LoadLoop chooses between them. The
 * update runs while the loop is being built or loaded, so a search watch has to exist before that
 * step and be finished after it. Input that cannot be used ends in an exception, so a returned
 * loop has been walked completely.
 */
#include "cli/LoopInput.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "cli/CliError.h"
#include "cli/LoopFileInput.h"
#include "loop/Chain.h"

namespace vorn::cli {

// The options object is bound by reference and must outlive the parsing. The two sources exclude
// each other, but neither is marked as required: LoadLoop reports it when both are absent.
void AddLoopInputOptions(CLI::App& command, LoopInputOptions& options, bool searchLimits)
{
    CLI::Option* lengths =
        command
            .add_option("--lengths", options.lengths,
                        "Signed segment lengths L1,L2,... of the chain, first segment horizontal "
                        "(a length of 0 becomes 1, as when a loop is loaded)")
            ->allow_extra_args(false)
            ->each([&options](const std::string&) { options.lengthsGiven = true; });
    // A positional argument, as its name has no dashes. It sets no flag of its own: a non-empty
    // path is what marks it as given.
    CLI::Option* file =
        command.add_option("file", options.file, "A loop file (.qv) instead of --lengths");
    lengths->excludes(file);
    file->excludes(lengths);
    if (searchLimits) {
        AddSearchLimitOptions(command, options.limits);
    }
}

namespace {

// Strips blanks and tabs at both ends, as from_chars does not skip them itself. The result is a
// view into the caller's text, so that text must stay alive.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The item as it may appear in a one-line message: control bytes shown as
// '?', and a long item cut short.
std::string Quoted(std::string_view item)
{
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < item.size() && i < kShown; ++i) {
        // Unsigned, because a plain char may be signed: bytes from 0x80 up, as in UTF-8 text,
        // would then be negative and be taken for control bytes.
        const auto c = static_cast<unsigned char>(item[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (item.size() > kShown) {
        out += "...";
    }
    return out + "'";
}

}  // namespace

// Cuts the text at each comma and parses the trimmed item as 64 bits before narrowing it. For "2,
// -1,+3" the items are "2", "-1" and "+3", giving {2, -1, 3}. An empty item, as after the comma in
// "2,", is refused as not a whole number.
std::vector<int> ParseLengths(const std::string& text)
{
    std::vector<int> lengths;
    if (Trim(text).empty()) {
        throw BadInput("--lengths: the list of lengths is empty");
    }
    std::string_view rest(text);
    for (;;) {
        const std::size_t comma = rest.find(',');
        std::string_view item = Trim(rest.substr(0, comma));
        std::string_view digits = item;
        // from_chars takes a minus sign but no plus sign, so one plus is removed here. The test
        // below then refuses "+-3", which would otherwise be read as -3.
        const bool plus = !digits.empty() && digits.front() == '+';
        if (plus) {
            digits.remove_prefix(1);
        }
        const auto notWhole = [&item] {
            return BadInput("--lengths: " + Quoted(item) + " is not a whole number");
        };
        const auto outOfRange = [&item] {
            return BadInput("--lengths: " + Quoted(item) +
                            " is outside the 32-bit range of a length");
        };
        if (digits.empty() || (plus && digits.front() == '-')) {
            throw notWhole();
        }
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc::result_out_of_range) {
            throw outOfRange();
        }
        // from_chars stops at the first character it cannot use and still reports success, so
        // "12x" is caught by comparing the end.
        if (ec != std::errc() || end != digits.data() + digits.size()) {
            throw notWhole();
        }
        // A value such as 3000000000 fits in 64 bits but not in an int, so it needs this second
        // range check before the cast.
        if (value < INT32_MIN || value > INT32_MAX) {
            throw outOfRange();
        }
        lengths.push_back(static_cast<int>(value));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return lengths;
}

// The point limit is tested twice: on the given lengths before the chain is built, and through the
// walk status after the update, since automatic closing can add segments. The status belongs to
// the latest walk and must be read before another one.
std::unique_ptr<Lacet> BuildLoop(const std::vector<int>& lengths)
{
    auto lacet = std::make_unique<Lacet>();
    // Even before the update a chain must stay walkable: refuse at once what
    // the point list could never hold, instead of letting the closing add to it.
    if (CountLatticePoints(lengths) > kMaxLatticePoints) {
        throw BadInput("the chain has more than " + std::to_string(kMaxLatticePoints) +
                       " lattice points");
    }
    ReplaceChain(*lacet, lengths);
    lacet->UpDateLacet();
    switch (vorn::LastWalkStatus()) {
        case WalkStatus::Ok:
            break;
        case WalkStatus::TooManyPoints:
            throw BadInput("the closed chain has more than " + std::to_string(kMaxLatticePoints) +
                           " lattice points");
        case WalkStatus::CoordinateOverflow:
            throw BadInput("the chain leaves the 32-bit coordinate range");
    }
    return lacet;
}

std::unique_ptr<Lacet> LoadLoop(const LoopInputOptions& options)
{
    if (!options.file.empty()) {
        return LoadLoopFile(options.file);
    }
    // The flag, not the text, tells whether --lengths was given, so an empty list reaches
    // ParseLengths and gets its own message.
    if (!options.lengthsGiven) {
        throw CLI::RequiredError("--lengths or a loop file FILE.qv");
    }
    return BuildLoop(ParseLengths(options.lengths));
}

std::unique_ptr<Lacet> LoadLoop(const LoopInputOptions& options, SearchOutcome& outcome)
{
    if (options.file.empty() && !options.lengthsGiven) {
        throw CLI::RequiredError("--lengths or a loop file FILE.qv");
    }
    // Parsed before the watch starts, so a malformed list is refused without a watch ever being
    // set up.
    const std::vector<int> lengths =
        options.file.empty() ? ParseLengths(options.lengths) : std::vector<int>{};
    // Has to be alive while the loop is built or loaded, as the update in there runs the search
    // that it limits.
    SearchWatch watch(options.limits);
    std::unique_ptr<Lacet> lacet =
        options.file.empty() ? BuildLoop(lengths) : LoadLoopFile(options.file);
    outcome = watch.Finish(*lacet);
    return lacet;
}

}  // namespace vorn::cli

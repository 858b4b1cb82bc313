// Small helpers for the loop tests: build a chain from its lengths and read
// it back, with the trace silenced.
#pragma once

#include "loop/Lacet.h"
#include "loop/Trace.h"

#include <sstream>
#include <string>
#include <vector>

namespace looptest {

// Captures the trace lines for the lifetime of the object.
class TraceCapture {
public:
    TraceCapture()
    {
        wasEnabled_ = TraceEnabled();
        SetTraceEnabled(true);
        SetTraceStream(&stream_);
    }
    ~TraceCapture()
    {
        SetTraceStream(nullptr);
        SetTraceEnabled(wasEnabled_);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string Text() const { return stream_.str(); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(stream_.str());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    std::ostringstream stream_;
    bool wasEnabled_ = true;
};

// Silences the trace for the lifetime of the object.
class QuietTrace {
public:
    QuietTrace() : wasEnabled_(TraceEnabled()) { SetTraceEnabled(false); }
    ~QuietTrace() { SetTraceEnabled(wasEnabled_); }
    QuietTrace(const QuietTrace&) = delete;
    QuietTrace& operator=(const QuietTrace&) = delete;

private:
    bool wasEnabled_;
};

// Appends segments of the given lengths; `autoFrom` marks the segments from
// that index on as closing ones (-1: none).
inline void Build(Lacet& lacet, const std::vector<int>& lengths, int autoFrom = -1)
{
    QuietTrace quiet;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        Ligne* ligne = new Ligne(&lacet, lacet.pLast, nullptr, lengths[i]);
        // The constructor turns 0 into 1; a merge can leave a real 0.
        ligne->Length = lengths[i];
        if (autoFrom >= 0 && static_cast<int>(i) >= autoFrom) {
            ligne->AutoAdded = true;
        }
        if (lacet.pFirst == nullptr) {
            lacet.pFirst = ligne;
        }
        lacet.pLast = ligne;
    }
}

inline std::vector<int> Lengths(const Lacet& lacet)
{
    std::vector<int> out;
    for (const Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        out.push_back(p->Length);
    }
    return out;
}

inline std::vector<bool> AutoMarks(const Lacet& lacet)
{
    std::vector<bool> out;
    for (const Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        out.push_back(p->AutoAdded);
    }
    return out;
}

inline Ligne* At(const Lacet& lacet, int index)
{
    Ligne* p = lacet.pFirst;
    for (int i = 0; i < index && p != nullptr; ++i) {
        p = p->pNext;
    }
    return p;
}

// Checks every link invariant of the chain; empty string when all hold.
inline std::string LinkProblems(const Lacet& lacet)
{
    if ((lacet.pFirst == nullptr) != (lacet.pLast == nullptr)) {
        return "pFirst and pLast disagree on emptiness";
    }
    if (lacet.pFirst == nullptr) {
        return lacet.pActive == nullptr ? "" : "pActive set in an empty loop";
    }
    if (lacet.pFirst->pPrev != nullptr) {
        return "pFirst has a pPrev";
    }
    bool activeFound = lacet.pActive == nullptr;
    const Ligne* last = nullptr;
    for (const Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        if (p->pLacet != &lacet) {
            return "segment of another loop";
        }
        if (p->pPrev != last) {
            return "pPrev does not match";
        }
        if (p == lacet.pActive) {
            activeFound = true;
        }
        last = p;
    }
    if (last != lacet.pLast) {
        return "pLast is not the end of the chain";
    }
    return activeFound ? "" : "pActive is not in the chain";
}

}  // namespace looptest

// The trace of the segment constructor and of the random walk, kept off the
// test output: silenced, or captured for the checks that read it. Either one
// puts the trace back as it found it when it goes.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "loop/Trace.h"

namespace vorn::test {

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

// Captures the trace lines (the trace on) for the lifetime of the object.
class TraceCapture {
public:
    TraceCapture() : wasEnabled_(TraceEnabled())
    {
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
    bool wasEnabled_;
};

}  // namespace vorn::test

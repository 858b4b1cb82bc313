#include "loop/Trace.h"

#include <iostream>
#include <ostream>

namespace {

bool enabledFlag = true;
std::ostream* redirect = nullptr;

// A stream without a buffer: every write sets badbit and is dropped.
std::ostream& Sink()
{
    static std::ostream sink(nullptr);
    sink.clear();
    return sink;
}

}  // namespace

std::ostream& Trace()
{
    if (!enabledFlag) {
        return Sink();
    }
    return redirect != nullptr ? *redirect : std::cout;
}

void SetTraceEnabled(bool enabled)
{
    enabledFlag = enabled;
}

bool TraceEnabled()
{
    return enabledFlag;
}

void SetTraceStream(std::ostream* stream)
{
    redirect = stream;
}

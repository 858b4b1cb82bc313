// The console trace of the segment constructor and of the random walk. The
// editor leaves it on standard output, next to its windows; vorn-cli silences
// it so that its own output stays clean. Writers end every line with
// std::endl, so each line is flushed as it is written.
#pragma once

#include <iosfwd>

// The stream to write trace lines to: std::cout unless redirected, or a sink
// that drops everything while the trace is silenced.
std::ostream& Trace();

// Silences (false) or restores (true) the trace. On by default.
void SetTraceEnabled(bool enabled);
bool TraceEnabled();

// Sends the trace to `stream` instead of std::cout; null goes back to
// std::cout. The stream must outlive its use (tests capture the lines).
void SetTraceStream(std::ostream* stream);

// A sequence of editor actions decoded from the bytes, run on the real
// editor in the headless host: every document's chain is checked after each
// action (see EditorSession), and the sanitizers watch the rest.
#include "fuzz/EditorSession.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vorn::fuzz::QuietProcess();
    vorn::fuzz::Bytes in(data, size);
    {
        vorn::fuzz::EditorSession session([&in] { return std::uint32_t{in.next()}; },
                                          [](const std::string& why) { vorn::fuzz::Broken(why); },
                                          vorn::fuzz::ScratchFolder());
        while (!in.empty() && session.Step()) {
        }
    }
    return 0;
}

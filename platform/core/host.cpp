// The installed host, and the stand-in used when none is installed: it draws
// nothing, has no input to offer and answers every box with its default
// button, so that the layer works in any program without a toolkit.
#include "platform/core/basics.h"
#include "platform/core/state.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vorn::platform {

SIZE fixedMetrics(std::string_view text)
{
    // Count characters, not bytes: a UTF-8 continuation byte adds nothing.
    const auto chars = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    // A text of hundreds of millions of characters stops at the edge of LONG
    // instead of wrapping round.
    return SIZE{clampLong(chars * kFixedCharWidth), kFixedLineHeight};
}

namespace {

class NullCanvas final : public Canvas {
public:
    void line(int, int, int, int, const Pen&) override {}
    void fillRect(const RECT&, COLORREF) override {}
    void text(const RECT&, std::string_view, COLORREF, COLORREF, bool, bool) override {}
    SIZE measureText(std::string_view text) override { return fixedMetrics(text); }
};

class NullHost final : public Host {
public:
    void windowCreated(const WindowState&) override {}
    void windowChanged(const WindowState&, bool) override {}
    void windowDestroyed(HWND) override {}
    void invalidate(HWND) override {}
    std::unique_ptr<Canvas> canvasFor(HWND) override { return std::make_unique<NullCanvas>(); }
    void present(HWND) override {}
    SIZE measureText(std::string_view text) override { return fixedMetrics(text); }
    bool waitForInput(bool) override { return false; }
    int messageBox(HWND, const std::string&, const std::string&, UINT type) override
    {
        return defaultMessageBoxButton(type);
    }
    FileDialogAnswer fileDialog(const FileDialogRequest&) override { return {}; }
    void menuBarChanged(HWND) override {}
    POINT cursorPos() override { return POINT{0, 0}; }
};

Host* g_host = nullptr;

}  // namespace

namespace detail {
std::unique_ptr<Canvas> makeNullCanvas()
{
    return std::make_unique<NullCanvas>();
}
}  // namespace detail

void setHost(Host* h)
{
    g_host = h;
}

Host* host()
{
    return g_host;
}

Host& activeHost()
{
    static NullHost fallback;
    return g_host != nullptr ? *g_host : fallback;
}

int defaultMessageBoxButton(UINT type)
{
    // The buttons of each box type in order; the MB_DEFBUTTONn bits (0x100,
    // 0x200) choose among them, the first by default.
    static const std::vector<int> kButtons[] = {
        {IDOK},                        // MB_OK
        {IDOK, IDCANCEL},              // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO},                 // MB_YESNO
        {IDRETRY, IDCANCEL},           // MB_RETRYCANCEL
    };
    const UINT kind = type & 0x0F;
    const std::vector<int>& buttons = kind < std::size(kButtons) ? kButtons[kind] : kButtons[0];
    const std::size_t which = (type >> 8) & 0x0F;
    return which < buttons.size() ? buttons[which] : buttons.front();
}

}  // namespace vorn::platform

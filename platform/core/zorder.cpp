// Siblings in z-order: the lists linked through the window records, the walks
// over them (children, every window, the windows with menu bars) and the calls
// that answer or change a window's place among its siblings.
#include "platform/core/state.h"

namespace vorn::platform {
namespace {

using detail::state;

ZOrder& siblingList(const Window& w)
{
    if (w.parent != nullptr) {
        if (Window* p = findWindow(w.parent)) {
            return p->children;
        }
    }
    return state().topLevel;
}

}  // namespace

// ---------------------------------------------------------------- z-order lists

void ZOrder::pushTop(Window* w)
{
    unlink(w);
    w->siblings = this;
    w->above = nullptr;
    w->below = top;
    if (top != nullptr) {
        top->above = w;
    } else {
        bottom = w;
    }
    top = w;
    ++count;
}

void ZOrder::pushBottom(Window* w)
{
    unlink(w);
    w->siblings = this;
    w->below = nullptr;
    w->above = bottom;
    if (bottom != nullptr) {
        bottom->below = w;
    } else {
        top = w;
    }
    bottom = w;
    ++count;
}

void ZOrder::insertBelow(Window* anchor, Window* w)
{
    unlink(w);
    w->siblings = this;
    w->above = anchor;
    w->below = anchor->below;
    if (anchor->below != nullptr) {
        anchor->below->above = w;
    } else {
        bottom = w;
    }
    anchor->below = w;
    ++count;
}

void ZOrder::unlink(Window* w)
{
    ZOrder* list = w->siblings;
    if (list == nullptr) {
        return;
    }
    if (w->above != nullptr) {
        w->above->below = w->below;
    } else {
        list->top = w->below;
    }
    if (w->below != nullptr) {
        w->below->above = w->above;
    } else {
        list->bottom = w->above;
    }
    --list->count;
    w->siblings = nullptr;
    w->above = nullptr;
    w->below = nullptr;
}

namespace {
std::vector<HWND> snapshot(const ZOrder& list)
{
    std::vector<HWND> out;
    out.reserve(list.count);
    for (const Window* c = list.top; c != nullptr; c = c->below) {
        out.push_back(c->hwnd);
    }
    return out;
}
}  // namespace

std::vector<HWND> childrenOf(HWND parent)
{
    if (parent == nullptr || parent == state().desktop) {
        return snapshot(state().topLevel);
    }
    if (Window* w = findWindow(parent)) {
        return snapshot(w->children);
    }
    return {};
}

namespace {
void collectTree(const Window* w, std::vector<HWND>& out)
{
    out.push_back(w->hwnd);
    for (const Window* c = w->children.top; c != nullptr; c = c->below) {
        collectTree(c, out);
    }
}
}  // namespace

namespace {
void collectMenus(const Window* w, std::vector<HWND>& out)
{
    if (w->menu != nullptr) {
        out.push_back(w->hwnd);
    }
    for (const Window* c = w->children.top; c != nullptr; c = c->below) {
        collectMenus(c, out);
    }
}
}  // namespace

std::vector<HWND> windowsWithMenus()
{
    std::vector<HWND> out;
    for (const Window* w = state().topLevel.top; w != nullptr; w = w->below) {
        collectMenus(w, out);
    }
    return out;
}

std::vector<HWND> windowList()
{
    std::vector<HWND> out;
    out.reserve(state().windows.size());
    for (const Window* w = state().topLevel.top; w != nullptr; w = w->below) {
        collectTree(w, out);
    }
    return out;
}

namespace detail {

bool restack(HWND hwnd, HWND insertAfter)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->siblings == nullptr) {
        return false;
    }
    ZOrder& sib = *w->siblings;
    bool changed = false;
    if (insertAfter == HWND_TOP) {
        if (w->above != nullptr) {
            sib.pushTop(w);
            changed = true;
        }
    } else if (insertAfter == HWND_BOTTOM) {
        if (w->below != nullptr) {
            sib.pushBottom(w);
            changed = true;
        }
    } else if (insertAfter != hwnd) {
        Window* anchor = findWindow(insertAfter);
        if (anchor != nullptr && anchor->siblings == &sib && anchor->below != w) {
            sib.insertBelow(anchor, w);
            changed = true;
        }
    }
    if (changed) {
        notifyWindowChanged(hwnd, sib.top == w);
    }
    return changed;
}

}  // namespace detail

}  // namespace vorn::platform

using namespace vorn::platform;
using vorn::platform::detail::state;

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (cmd == GW_CHILD) {
        const std::vector<HWND> kids = childrenOf(hwnd);
        return kids.empty() ? nullptr : kids.front();
    }
    if (cmd == GW_OWNER) {
        return w->owner;
    }
    if (cmd > GW_HWNDPREV) {
        SetLastError(ERROR_INVALID_GW_COMMAND);
        return nullptr;
    }
    if (hwnd == state().desktop) {
        return nullptr;
    }
    const ZOrder& sib = siblingList(*w);
    const bool listed = w->siblings == &sib;
    switch (cmd) {
        case GW_HWNDFIRST:
            return sib.top != nullptr ? sib.top->hwnd : nullptr;
        case GW_HWNDLAST:
            return sib.bottom != nullptr ? sib.bottom->hwnd : nullptr;
        case GW_HWNDNEXT:
            return (listed && w->below != nullptr) ? w->below->hwnd : nullptr;
        default:  // GW_HWNDPREV
            return (listed && w->above != nullptr) ? w->above->hwnd : nullptr;
    }
}

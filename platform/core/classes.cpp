// The class registry: names compared without regard to ASCII case, atoms
// handed out once while the range lasts, built-in classes kept across resets.
#include "platform/core/basics.h"
#include "platform/core/state.h"

#include <algorithm>
#include <cstring>

namespace vorn::platform {
namespace {

void ensureBuiltins()
{
    detail::CoreState& s = detail::state();
    if (!s.builtinsRegistered) {
        // Set first: the registrations below come back through findClass.
        s.builtinsRegistered = true;
        registerBuiltinClasses();
    }
}

const WindowClass* findByAtom(ATOM atom)
{
    for (const auto& c : detail::state().classes) {
        if (c->atom == atom) {
            return c.get();
        }
    }
    return nullptr;
}

}  // namespace

ATOM registerClassRecord(const WNDCLASSEXA& wc, bool builtin)
{
    if (wc.lpszClassName == nullptr || IS_INTRESOURCE(wc.lpszClassName) ||
        *wc.lpszClassName == '\0' || wc.lpfnWndProc == nullptr || wc.cbWndExtra < 0 ||
        wc.cbClsExtra < 0 || wc.cbWndExtra > 4096 || wc.cbClsExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    detail::CoreState& s = detail::state();
    for (const auto& c : s.classes) {
        if (equalsIgnoringCase(c->name, wc.lpszClassName)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // Atoms are handed out once while the range lasts; once it is used up,
    // the atoms of classes unregistered since are taken again, so that a
    // process that registers and unregisters classes (one editor start-up
    // after another) never runs out while few classes are alive.
    ATOM atom = 0;
    if (s.nextAtom != 0xFFFF) {
        atom = s.nextAtom++;
    } else {
        for (ATOM a = 0xC000; a != 0xFFFF && atom == 0; ++a) {
            if (findByAtom(a) == nullptr) {
                atom = a;
            }
        }
    }
    if (atom == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->atom = atom;
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName != nullptr && !IS_INTRESOURCE(wc.lpszMenuName)) {
        c->menuName = wc.lpszMenuName;
    }
    c->builtin = builtin;
    s.classes.push_back(std::move(c));
    return atom;
}

const WindowClass* findClass(std::string_view name)
{
    ensureBuiltins();
    for (const auto& c : detail::state().classes) {
        if (equalsIgnoringCase(c->name, name)) {
            return c.get();
        }
    }
    return nullptr;
}

namespace detail {

const WindowClass* findClassByNameOrAtom(LPCSTR name)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (IS_INTRESOURCE(name)) {
        ensureBuiltins();
        return findByAtom(static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name)));
    }
    return findClass(name);
}

bool classInUse(const WindowClass* c)
{
    for (const auto& [h, w] : state().windows) {
        if (w->cls == c && !w->destroyed) {
            return true;
        }
    }
    return false;
}

void unregisterNonBuiltinClasses()
{
    auto& classes = state().classes;
    // Records of dead windows may still point at their class; nothing reads
    // the class of a dead window.
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [](const std::unique_ptr<WindowClass>& c) { return !c->builtin; }),
                  classes.end());
}

}  // namespace detail
}  // namespace vorn::platform

using vorn::platform::registerClassRecord;

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClassRecord(*wc, false);
}

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (wc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return registerClassRecord(ex, false);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE /*instance*/)
{
    using namespace vorn::platform;
    const WindowClass* c = detail::findClassByNameOrAtom(className);
    if (c == nullptr || c->builtin) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (detail::classInUse(c)) {
        // A live window still runs this class's procedure.
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& classes = detail::state().classes;
    classes.erase(
        std::remove_if(classes.begin(), classes.end(),
                       [c](const std::unique_ptr<WindowClass>& p) { return p.get() == c; }),
        classes.end());
    return TRUE;
}

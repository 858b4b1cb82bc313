// The message-box text builder: Msg() starts a text, operator<< adds to it,
// Box() shows it.
#pragma once

#include "platform/win32.h"

#include <sstream>

class _MsgBox {
public:
    static _MsgBox& Instance();

    _MsgBox& Msg();

    template <typename T>
    _MsgBox& operator<<(const T& value)
    {
        MsgTx << value;
        return *this;
    }

    // Shows the text written since the last Msg(); the text stays.
    int Box(HWND owner, const char* caption, int type);

    static std::ostringstream MsgTx;

private:
    _MsgBox() = default;
};

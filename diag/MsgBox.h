// The message-box text builder: Msg() starts a text, operator<< adds to it,
// Box() shows it; and the program's error box, built on it.
#pragma once

#include "platform/win32.h"

#include <sstream>
#include <string>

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

namespace vorn {

// The program's one error box: "Erreur" over `owner` (null: no window of
// ours yet), with `text` and OK.
void ErrorBox(HWND owner, const std::string& text);

// `text` followed by the platform's last error code, read now: for a step
// whose failure the platform explains.
std::string WithLastError(const std::string& text);

}  // namespace vorn

/*
 * Shows message boxes whose text is gathered in one shared stream, so each text must begin with
 * Msg() and be shown before another starts.
 */
#include "diag/MsgBox.h"

#include <string>

std::ostringstream _MsgBox::MsgTx;

_MsgBox& _MsgBox::Instance()
{
    static _MsgBox box;
    return box;
}

_MsgBox& _MsgBox::Msg()
{
    MsgTx.str(std::string());
    // str() leaves the error flags alone, and a failed stream would drop all later text.
    MsgTx.clear();
    return *this;
}

int _MsgBox::Box(HWND owner, const char* caption, int type)
{
    const std::string text = MsgTx.str();
    return MessageBoxA(owner, text.c_str(), caption, static_cast<UINT>(type));
}

namespace vorn {

void ErrorBox(HWND owner, const std::string& text)
{
    _MsgBox::Instance().Msg() << text;
    _MsgBox::Instance().Box(owner, "Erreur", MB_OK);
}

std::string WithLastError(const std::string& text)
{
    return text + std::to_string(GetLastError());
}

}  // namespace vorn

// The editor's one error box: every failure it reports looks the same.
#include "app/Fonctions.h"

#include "diag/MsgBox.h"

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

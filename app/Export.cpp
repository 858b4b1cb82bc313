#include "app/Export.h"

#include "app/Main.h"
#include "diag/MsgBox.h"
#include "render/Picture.h"

#include <cstring>
#include <vector>

namespace vorn {

namespace {

// The two kinds, in the dialog's order; the first is the one it starts with.
constexpr char kFilter[] = "Image PNG\0*.png\0Image SVG\0*.svg\0";
constexpr DWORD kPngFilter = 1;
constexpr DWORD kSvgFilter = 2;

// What the renderer refused, in the editor's words.
std::string Refusal(const render::RenderError& e)
{
    using Kind = render::RenderError::Kind;
    switch (e.kind) {
        case Kind::TooBig:
            return "L'image ferait " + std::to_string(e.width) + " x " + std::to_string(e.height) +
                   " pixels, plus de " + std::to_string(render::kMaxPictureSide) +
                   " de côté : réduisez l'unité (Options → Unitées, Ctrl + molette)";
        case Kind::BadUnit:
            return "L'image ne peut pas être faite à une unité de moins d'un pixel";
        case Kind::NoMemory:
            return "Pas assez de mémoire pour une image de " + std::to_string(e.width) + " x " +
                   std::to_string(e.height) + " pixels";
        case Kind::Write:
            return "Exporter l'image a échoué : " + e.path + " : " + e.reason;
        default:
            return std::string("Exporter l'image a échoué : ") + e.what();
    }
}

}  // namespace

std::string PictureBytes(const Lacet& loop, bool svg)
{
    // The points are marked only on request, which the window never makes.
    const render::Picture picture = render::LayOut(loop, {}, render::ScreenRequest(loop));
    return svg ? render::SvgText(picture) : render::PngBytes(picture);
}

void ExportPicture(HWND window, MDIData<Lacet>* record)
{
    static OPENFILENAMEA ofn;
    static char FilePath[MAX_PATH];
    static char FileTitle[MAX_PATH];
    std::memset(&ofn, 0, sizeof ofn);
    std::memset(FilePath, 0, sizeof FilePath);
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.hwndOwner = window;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = kPngFilter;
    ofn.lpstrFile = FilePath;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = FileTitle;
    ofn.nMaxFileTitle = MAX_PATH;
    ofn.lpstrTitle = "Exporter l'image";
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&ofn)) {
        // A cancel is no failure; a dialog that could not do its work is.
        if (CommDlgExtendedError() != 0) {
            ErrorBox(hdFrame, WithLastError("GetSaveFileName Faild "));
        }
        return;
    }
    std::string path = FilePath;
    bool svg = render::EndsWithNoCase(path, ".svg");
    if (!svg && !render::EndsWithNoCase(path, ".png")) {
        // A name without either ending takes the one of the kind chosen.
        svg = ofn.nFilterIndex == kSvgFilter;
        path += svg ? ".svg" : ".png";
        if (path.size() >= MAX_PATH) {
            ErrorBox(hdFrame, "Exporter l'image a échoué : le chemin est trop long (" +
                                  std::to_string(path.size()) + " octets, au plus " +
                                  std::to_string(MAX_PATH - 1) + ")");
            return;
        }
    }
    try {
        render::WritePictureFile(path, PictureBytes((*record)(), svg));
    } catch (const render::RenderError& e) {
        ErrorBox(hdFrame, Refusal(e));
    }
}

}  // namespace vorn

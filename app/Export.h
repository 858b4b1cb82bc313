// Fichier → Exporter l'image…: the document's loop as a picture, drawn by the
// same renderer as `vorn-cli render` (render/), as the window shows it.
#pragma once

#include "app/MDIData.h"
#include "loop/Lacet.h"
#include "platform/win32.h"

#include <string>

namespace vorn {

// Asks where (a save dialog with PNG and SVG filters) and writes the whole
// loop at its unit, with the square on display and the kept one as the
// window draws them. A cancelled dialog does nothing; a picture too big, or
// a file that cannot be written, is reported in a box and leaves any old
// file as it was. The document is not marked.
void ExportPicture(HWND window, MDIData<Lacet>* record);

// The bytes of that picture, PNG or SVG; throws render::RenderError.
std::string PictureBytes(const Lacet& loop, bool svg);

}  // namespace vorn

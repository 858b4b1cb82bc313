// The record of one document window: modified flag, file path, the document
// itself and the window's status bar.
#pragma once

#include "platform/win32.h"

#include <cstring>

template <typename T>
class MDIData {
public:
    bool DocModified;
    char DocPath[MAX_PATH];
    T Data;
    HWND hdStatus;

    // Counts the updates of the document (one per WM_DOCMODIFIED), so that
    // the "no square" warning is shown once per update rather than at every
    // repaint: WarnedGeneration is the last update it was shown for.
    unsigned UpdateGeneration;
    unsigned WarnedGeneration;
    // A random loop is being generated into Data: the window neither paints
    // the half-built chain nor builds a default loop into it meanwhile.
    bool Busy;

    MDIData()
        : DocModified(false),
          Data(),
          hdStatus(nullptr),
          UpdateGeneration(0),
          WarnedGeneration(0),
          Busy(false)
    {
        std::memset(DocPath, 0, sizeof DocPath);
    }
    MDIData(const MDIData&) = delete;
    MDIData& operator=(const MDIData&) = delete;

    T& operator()() { return Data; }
};

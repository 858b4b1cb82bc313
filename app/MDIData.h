// The record of one document window: modified flag, file path, the document
// itself and the window's status bar.
#pragma once

#include "app/CornerView.h"
#include "platform/win32.h"

#include <cstring>

// How the window looks at the document, kept beside it (app/DocumentView.h).
struct ViewState {
    // The view was fitted to the window and neither panned nor zoomed since:
    // a resize fits it again. FittedUnit is the unit the fit chose.
    bool Fitted = false;
    int FittedUnit = 0;
    // The loop was just opened: its first resize fits it when it would not
    // show whole.
    bool FitWhenShown = false;
    // A drag with the middle button: where it began, and the start point
    // then.
    bool Panning = false;
    int PanFromX = 0;
    int PanFromY = 0;
    int PanStartX = 0;
    int PanStartY = 0;
};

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
    // A random loop is being generated for Data: the window neither builds a
    // default loop into it, nor closes, nor undoes meanwhile.
    bool Busy;
    ViewState View;
    // The missing corners the window marks, while the loop shows them.
    vorn::CornerView Corners;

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

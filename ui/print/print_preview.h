// The print preview screen: the pages of the current document drawn on the screen as they will
// print, alone or on the printer's paper or as facing pages, with its keys, and the view choices
// that stay for the whole run of the program.
#pragma once

#include "render/print/print_ui_hooks.h"

#include <string>

namespace qel {

// The view choices of the preview, kept between previews.
struct PreviewState {
    bool margins = false;          // lines at the margins
    bool paper = true;             // the page on the printer's paper
    bool facing = false;           // two pages side by side
    int zoom = 100;                // percent, without paper and facing pages
    bool paperBeforeFacing = true; // the paper view to bring back when facing pages end
};

inline constexpr int kPreviewZoomMin = 90;
inline constexpr int kPreviewZoomMax = 250;
inline constexpr int kPreviewZoomStep = 10;

// One per program: the preview's view choices are kept for the next preview, whichever document it shows.
extern PreviewState g_preview;
void resetPreviewState();

// Where the preview last put its drawing on the screen, in pixels.
struct PreviewLayout {
    int pageWidth = 0; // one page at the fitted size
    int pageHeight = 0;
    int left = 0; // the page, or the left page of a pair
    int top = 0;
    bool paperShown = false;
    int paperLeft = 0;
    int paperTop = 0;
    int paperWidth = 0;
    int paperHeight = 0;
    int keyLineTop = 0;
};

// The dialogs the preview's F7 and Ctrl+P open; they report that the command is not available
// until set.
struct PreviewHooks {
    // Returns true when the page set-up was changed, so that the document is laid out again.
    bool (*pageSetupDialog)() = nullptr;
    void (*printerSetupDialog)() = nullptr;
};
void setPreviewHooks(const PreviewHooks& hooks);

// The key line at the bottom of the preview (Johab bytes).
const char* previewKeyLine();
// "%d쪽", or "%d-%d쪽" when second is not 0 (Johab bytes).
std::string formatPreviewPageLabel(int first, int second);
// The paper name of a paper kind (Johab bytes); kind 0 is the user's size.
const char* previewPaperName(int kind);

// The state of a preview that runs, for those who watch it (tests, the status line).
struct PreviewRun {
    bool active = false;
    int page = 0; // the page index shown (the current page of a pair)
    PreviewLayout layout;
};
// One per program: one preview runs at a time, and the status line and tests watch it.
extern PreviewRun g_previewRun;

// Runs the preview of the current document from the page holding the cursor; `hasNextFile`
// says whether the document chains to another one.
PreviewExit runPreview(bool hasNextFile);

} // namespace qel

// The window and numbering services the document model calls after an edit. Leaving a sub-text,
// the text window and the rulers belong to the document windows above the engines, which app/'s
// wiring joins through DocWindowHooks. Two are stand-ins that do nothing yet: the current frame and
// the growing line-drawing picture do not exist so far.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

struct BoxObj;
struct FrameObj;
struct ParaNode;

// An equation box is measured again after its text changed.
void refreshEquationSize(BoxObj* box);
// A frame's size follows its caption text after the caption was laid out again.
void calcFrameTextSize(FrameObj* frame);

// A place in the main text or in a sub-text, which survives leaving and entering sub-texts.
struct SubTextPos {
    int32_t kind = -1;              // kSubMainText, 8 a table cell, else the sub-text kind
    int32_t cell = 0;               // within the table
    ParaNode* holderPara = nullptr; // the main-text paragraph holding the object's code
    int32_t holderIndex = 0;        // the code's index there
};

// What the engines and the toolbox ask of the document windows (edit/ and ui/), which app/'s
// wiring fills in. A program without document windows has no sub-text to leave, no text window to
// place and no rulers to draw: an unset entry does nothing.
struct DocWindowHooks {
    // Leaves any sub-text for the main text of the current window; quiet draws nothing.
    void (*leaveSubText)(bool quiet) = nullptr;
    // Recomputes the text window from the screen layout.
    void (*calcTextWin)() = nullptr;
    void (*drawRulersAtCursor)() = nullptr;
    // The cursor set again and the whole screen repainted (in a sub-text the view marked for it).
    void (*refreshView)() = nullptr;
    // Runs every key among the first `count` keys of the editing key table (the cursor moves) until
    // another key comes, and returns that key; null: Esc at once.
    int (*moveCursorByKeys)(int count) = nullptr;
    // The 115-pixel pane above the status line (zoomSplit: a split screen shows the current window
    // alone meanwhile), and closing it.
    void (*openBottomPane)(bool zoomSplit) = nullptr;
    void (*closeBottomPane)() = nullptr;
    // Replaces the n units at the cursor by the 0-terminated text in the shape of the last
    // replaced unit; false (the error state set) when the paragraph cannot take it. Null: false.
    bool (*replaceAtCursor)(const TextCode* text, int n) = nullptr;
    // Switches editing into the text the payload holds (a sub-text kind); false when there is none.
    bool (*enterSubText)(void* payload, int kind) = nullptr;
    // Where the cursor's text lies, going back there, and ordering two places.
    void (*getSubTextLoc)(SubTextPos& loc) = nullptr;
    void (*gotoSubTextLoc)(const SubTextPos& loc) = nullptr;
    int (*compareEditPos)(const SubTextPos& a, const ParaNode* paraA, int indexA, const SubTextPos& b,
                          const ParaNode* paraB, int indexB) = nullptr;
    // Editing goes on in the other window, shown as the window menu's "다른창으로" shows it.
    void (*goOtherWindow)() = nullptr;
    // Splits the screen into two windows as the window menu's split does, the new one current with
    // an empty document; false (one window kept) when it cannot. Null: false.
    bool (*splitScreen)() = nullptr;
};
// One per program: the engines reach the one set of document windows through hooks app/ wires in.
extern DocWindowHooks g_docWindowHooks;
void resetDocWindowHooks();

void leaveDocSubText(bool quiet);
void calcDocTextWin();
void drawDocRulers();
void refreshDocView();
void goOtherDocWindow();
bool splitDocScreen();

// Limits editing to the read-only keys (or lifts that); false when nothing changed, as under the
// view-only option.
bool setReadOnlyMode(bool readOnly);
// Meant to forget the frame the cursor was on. A stand-in: no frame is remembered as current
// yet, so it does nothing.
void forgetCurFrame();
// Meant to open the line-drawing picture by a row so typing has room. A stand-in: it always
// answers false, so the drawn line moves like ordinary text instead.
bool openLineDrawRow();

// The style passes of the code pass other than carrying a style change; true when the paragraph
// changed. Defined with the style tables.
bool runStylePass(ParaNode* para, int flags);

} // namespace qel

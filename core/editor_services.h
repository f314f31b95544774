// The window and numbering services the document model calls after an edit. The sub-text,
// frame-size and window services are defined with the document windows (edit_ctx.cpp,
// frame_size.cpp, win_frame.cpp); until outline numbering exists the bodies in
// editor_services.cpp do the least the model needs: outline labels are empty.
#pragma once

#include "core/text_code.h"

namespace qel {

struct BoxObj;
struct CharShape;
struct FrameObj;
struct ParaNode;

// An equation box is measured again after its text changed.
void refreshEquationSize(BoxObj* box);
// A frame's size follows its caption text after the caption was laid out again.
void calcFrameTextSize(FrameObj* frame);

// Leaves any sub-text for the main text of the current window.
void leaveSubText(bool quiet);
// Recomputes the text window from the screen layout.
void calcTextWin();
void drawRulersAtCursor();
// Limits editing to the read-only keys (or lifts that); false when nothing changed, as under the
// view-only option. Defined with the editing loop.
bool setReadOnlyMode(bool readOnly);
// Forgets the frame the cursor was on.
void forgetCurFrame();
// Opens the line-drawing picture by a row so typing has room; false when it cannot.
bool openLineDrawRow();

// One step of outline numbering at an outline code; true when its number changed.
bool stepOutlineNum(ParaNode* para, TextCode* code);
// The width of the label an outline code shows.
int getOutlineNumWidth(const TextCode* code, const CharShape& shape);
// The style passes of the code pass other than carrying a style change; true when the paragraph
// changed. Defined with the style tables.
bool runStylePass(ParaNode* para, int flags);

} // namespace qel

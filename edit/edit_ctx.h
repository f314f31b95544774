// Where editing happens: saving and restoring a window's whole editing state, moving into a
// sub-text (a header, footer, note, caption, comment, box text or equation) and back to the main
// text, and places that survive leaving and entering sub-texts.
#pragma once

#include "core/bridge/editor_services.h"

#include <cstdint>

namespace qel {

struct FrameObj;
struct ParaNode;

// Copies the whole editing state into slot n, resp. back from it; restoring also makes the slot's
// ring, page table and page set-up current and asks for a full repaint.
void saveEditState(int slot);
void restoreEditState(int slot);
// The head of the current text is replaced: the window's ring in the main text, the first cell's
// ring of a box or equation, the holder's ring in other sub-texts.
void setTextParaList(ParaNode* para);

// Enters a sub-text of the kind held by the frame or payload: the state is saved, the text width,
// the page length and the help topic follow the kind. The caller makes the text current.
void enterEditCtx(int kind, FrameObj* frame, void* payload, bool quiet);
// Leaves any sub-text for the main text of the current window; quiet draws nothing.
void leaveSubText(bool quiet);

// Where the cursor's text lies, and going back there.
void getSubTextLoc(SubTextPos& loc);
void gotoSubTextLoc(const SubTextPos& loc);
// Orders two places: negative, 0, positive. Inside one sub-text places compare within it;
// otherwise a place inside a sub-text counts as its holder's code in the main text.
int compareEditPos(const SubTextPos& a, const ParaNode* paraA, int indexA, const SubTextPos& b, const ParaNode* paraB,
                   int indexB);

// The toolbox command that closes a sub-text.
void closeSubTextCmd();
// While a box's cells are edited: after the box changed size, the main text around it is laid out
// again from the paragraph holding it.
void followEditedBoxSize();

} // namespace qel

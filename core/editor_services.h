// The layout, pagination, cursor, undelete, window and numbering services the document model
// calls after an edit. Their full forms belong to the line breaker, the paginator, the cursor, the
// undelete buffers, the windows and outline numbering; until those exist the bodies in
// editor_services.cpp do the least the model needs: nothing is laid out or paginated, and the
// cursor is only clamped to its paragraph.
#pragma once

#include "core/text_code.h"

namespace qel {

struct BoxObj;
struct CharShape;
struct FrameObj;
struct ParaNode;

// Relayout of the edited text after an edit, from the given line.
void relayoutPara(ParaNode* para, int line);
// Lays out a whole ring at a width with no page and no frames.
void layoutParaChain(ParaNode* first, int width);
void layoutFrameText(FrameObj* frame);
void layoutCellText(BoxObj* box, int cell);
// An equation box is measured again after its text changed.
void refreshEquationSize(BoxObj* box);

// Pagination is dirty from this paragraph and line.
void markPagesDirty(ParaNode* para, int line);
// Cuts the laid-out pages back to the page holding the paragraph's first line.
void cutPagesBefore(ParaNode* para);
void resetPageTable();
// Whether the current paragraph's first line stands at the top of the current column.
bool isCursorParaAtColumnTop();
// Whether the page of the cursor is the document's first.
bool isCursorOnFirstPage();

// Moves the cursor of the current text and recomputes the cursor line.
void setCursor(ParaNode* para, int index);
void scrollToCursor();
// Moves the cursor to the end of the word it stands in.
void moveCursorToWordEnd();
// The index of the code after the one at `index`, never past the paragraph end.
int getNextCharIndex(const ParaNode* para, int index);

// Character metrics of layout.
int getCharCells(TextCode code);
int getCharHeight(const TextCode* code, const CharShape& shape);
int getCharWidthAt(const ParaNode* para, int index);
// The paragraph takes the pending typing shape.
void applyPendingCharShape(ParaNode* para);
// The last code of a kind before the cursor: its paragraph and index; false when there is none.
bool findPrevCode(int code, ParaNode** para, int* index);

// Keeps deleted text for undelete.
void saveForUndelete(ParaNode* para, int at, int count);

// Leaves any sub-text for the main text of the current window.
void leaveSubText(bool quiet);
// Recomputes the text window from the screen layout.
void calcTextWin();
void drawRulersAtCursor();
// Limits editing to the read-only keys.
void setReadOnlyMode(bool readOnly);
// Forgets the frame the cursor was on.
void forgetCurFrame();
// Opens the line-drawing picture by a row so typing has room; false when it cannot.
bool openLineDrawRow();

// One step of outline numbering at an outline code; true when its number changed.
bool stepOutlineNum(ParaNode* para, TextCode* code);
// The style passes of the code pass other than carrying a style change; true when the paragraph
// changed. Defined with the style tables.
bool runStylePass(ParaNode* para, int flags);

} // namespace qel

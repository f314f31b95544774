// What the document core asks of the renderer: repaint requests on the document view, making a
// page set-up current, character widths and script groups. No document view is kept yet, so
// repaint requests do nothing, and no fonts are loaded, so every glyph is missing and counts as a
// full em.
#pragma once

#include "core/text_code.h"

namespace qel {

struct CharShape;
struct ParaNode;

// Repaint request kinds.
enum ViewRepaint : int {
    kRepaintFromLine = 1,
    kRepaintFromPara = 2,
    kRepaintPending = 4,
    kRepaintView = 32,
    kRepaintViewBackground = 128,
};

// Marks the view for repainting; does nothing while no document view is kept.
void invalidateView(int kind, ParaNode* para, int line);
// A repaint of kind 1 to 4 pending on `from` moves to `to` (its paragraph is being unlinked).
void moveRepaintMark(ParaNode* from, ParaNode* to);
// Makes the current window's page set-up current; false with error 57 when it leaves less than
// 1800 units between the margins.
bool loadPageSetup();
// The advance width in layout units of a character code (above 32) in the shape.
int getShapeCharWidth(TextCode code, const CharShape& shape);
// The script group of a code, which indexes the per-group arrays of a CharShape: 0 Hangul and the
// blank, 1 Latin, 2 Hanja, 3 Japanese, 4 other foreign, 5 symbols, 6 user-defined.
int getCodeLang(TextCode code);

} // namespace qel

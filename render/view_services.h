// What the document core asks of the renderer: repaint requests on the document view, making a
// page set-up current. No document view is kept yet, so repaint requests do nothing.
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
// Repaints what is marked; with stopOnKey a waiting key interrupts it. No document view is kept
// yet, so nothing is drawn.
int repaintView(bool stopOnKey);
// Sees every repaint request before it is handled (tests count them); null: none.
using ViewInvalidateObserver = void (*)(int kind, ParaNode* para, int line);
void setViewInvalidateObserver(ViewInvalidateObserver observer);
// A repaint of kind 1 to 4 pending on `from` moves to `to` (its paragraph is being unlinked).
void moveRepaintMark(ParaNode* from, ParaNode* to);
// Makes the current window's page set-up current; false with error 57 when it leaves less than
// 1800 units between the margins.
bool loadPageSetup();

} // namespace qel

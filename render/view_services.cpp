/*
 * Chooses the page setup for new documents, checks that the current document's setup leaves room
 * for text, and hands view repaint requests to a single observer shared by the whole program.
 */
#include "render/view_services.h"

#include "core/doc_slot.h"
#include "core/error_state.h"
#include "core/shape_pool.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"

namespace qel {

PageSetup makeDefaultPageSetup() {
    if (g_paperState.newDocSetupSet)
        return g_paperState.newDocSetup;
    return makeBuiltinPageSetup();
}

PageSetup makeBuiltinPageSetup() {
    PageSetup setup;
    setup.paperKind = 1;
    setup.paperLength = 21047; // 297 mm
    setup.paperWidth = 14882;  // 210 mm
    setup.margins = {1417, 1417, 1417, 1417, 1063, 1063, 0};
    return setup;
}

namespace {
ViewInvalidateObserver s_invalidateObserver = nullptr;
}

void setViewInvalidateObserver(ViewInvalidateObserver observer) {
    s_invalidateObserver = observer;
}

void invalidateView(int kind, ParaNode* para, int line) {
    if (s_invalidateObserver)
        s_invalidateObserver(kind, para, line);
}

void moveRepaintMark(ParaNode*, ParaNode*) {}

int repaintView(bool) {
    return 0;
}

bool loadPageSetup() {
    const PageSetup& setup = curDocSlot().pageSetup;
    int across = setup.landscape ? setup.paperLength : setup.paperWidth;
    int used = setup.margins[kMarginLeft] + setup.margins[kMarginRight] + setup.margins[kMarginBinding];
    // Landscape swaps the sides, so 21047 units lie across the built-in sheet instead of 14882.
    // Upright, its side margins and binding may take 13082 together: 14882 - 13082 = 1800 still
    // passes, one unit more sets error 57.
    if (across - used < 1800)
        return setError(57), false;
    return true;
}

} // namespace qel

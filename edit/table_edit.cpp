/*
 * Runs a modal key loop over the cells of a table. Each turn settles the cursor in the current
 * cell, sets the block from an anchor cell to the current one, waits for a key and sends it down a
 * chain of tests where the first match wins, so the order of the branches decides what a key
 * means. The block state lives in g_tableCtx, shared with the table routines called here. cellMode
 * and protectedReachable are set on entry and reset after the loop, so a return from inside it
 * would leave them on.
 */
#include "edit/table_edit.h"

#include "base/error_state.h"
#include "core/bridge/status_line_hooks.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "edit/command_dispatch.h"
#include "edit/edit_ctx.h"
#include "gfx/key_code.h"
#include "objects/cell_block.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"
#include "objects/table_struct.h"
#include "render/view_services.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/objects/table_menu.h"

namespace qel {

namespace {

constexpr int kHelpCellBlock = 449;
constexpr int kHelpTableLoop = 452;
constexpr int kErrSizeProtected = 68;

bool isCellMoveKey(int key) {
    switch (key) {
    case kKeyHome:
    case kKeyUp:
    case kKeyPgUp:
    case kKeyLeft:
    case kKeyRight:
    case kKeyEnd:
    case kKeyDown:
    case kKeyPgDn:
        return true;
    default:
        return false;
    }
}

bool isBlockStartKey(int key) {
    return key == kKeyF3 || key == kKeyF4 || key == kKeyF5 || key == kKeyF7 || key == kKeyF8 || key == kKeyShiftF5;
}

// Also clears blockConsumed, which would otherwise make the loop end the next block too.
void endCellBlock() {
    TableCtx& table = g_tableCtx;
    clearBlockMarks(true);
    table.blockActive = false;
    table.blockConsumed = false;
    table.blockX1 = kEmptyBlockX1;
    table.blockX2 = table.blockY1 = table.blockY2 = 0;
    table.redrawBits |= kTableRedrawAll;
}

// Runs a key that is no table key on the marked cells, or on the current cell alone.
void runKeyOnCells(int key) {
    // With no block marked, the current cell is marked as selected while the command runs, so that
    // a command working on marked cells finds it. The cell is looked up again afterwards, not kept
    // from before the command.
    TableCtx& table = g_tableCtx;
    const bool hadBlock = table.blockActive;
    if (!hadBlock) {
        if (CellRec* cell = getCurCell())
            cell->marks |= kCellSelected | kCellMarkForRedraw;
        invalidateView(kRepaintView, nullptr, 0);
    }
    if (runCmdKey(key) && !isBlockMarked())
        table.needsRelayout = true;
    if (!hadBlock) {
        if (CellRec* cell = getCurCell())
            cell->marks &= static_cast<uint8_t>(~kCellSelected);
    }
    invalidateView(kRepaintView, nullptr, 0);
}

// Offers the key to the table menu: true when an entry took it. A cell-block entry hands its key on
// to the steps after the menu; a structure command ends the loop.
bool offerToTableMenu(int& key, bool& keep) {
    const TableMenuOutcome outcome = tableMenuKey(key);
    if (outcome.handOnKey)
        key = outcome.handOnKey;
    if (outcome.endsLoop)
        keep = false;
    // Ending the loop counts as taking the key, so no later branch sees it. A handed-on key alone
    // returns false and goes on down the chain.
    return outcome.ran || outcome.endsLoop;
}

} // namespace

void runTableEdit() {
    TableCtx& table = g_tableCtx;
    if (g_docWindows.editCtx != kEditTable || !table.box || !getCurCell())
        return;
    BoxObj* box = table.box;
    table.rememberedX = getCurCell()->x;
    table.rememberedY = getCurCell()->y;
    table.protectedReachable = true;
    table.cellMode = true;
    // The cell where a block starts; it stays put while the cursor keys change curCell, and that
    // stretches the block.
    int anchor = table.curCell;
    bool keep = true;
    while (keep) {
        gotoCellByKey(0);
        redrawStatusLine();
        setBlockRect(table.blockActive ? anchor : table.curCell);
        if (table.blockActive) {
            table.blockRectangular = true;
            markBlockCells();
            table.redrawBits |= kTableRedrawAll;
            invalidateView(kRepaintView, nullptr, 0);
        }
        pushHelpTopic(table.blockActive ? kHelpCellBlock : kHelpTableLoop);
        // The view follows the marks and shows the current cell while the loop waits.
        int key = getKey(0, 0, kCaretCell);
        popHelpTopic();
        // Letters are folded to capitals, so 'b' (98) is handled as 'B' (66).
        if (key >= 'a' && key <= 'z')
            key -= 'a' - 'A';

        if (isCellMoveKey(key)) {
            moveCellByKey(key, table.rememberedX, table.rememberedY, false, false);
        } else if (key == kKeyShiftEsc || key == kKeyCtrlEsc) {
            // Put back so that the next reader of keys after the loop gets it.
            ungetKey(key);
            keep = false;
        } else if (key == kKeyReturn || key == kKeyEscape || key == kKeySpace) {
            keep = false;
        } else if (offerToTableMenu(key, keep)) {
            invalidateView(kRepaintView, nullptr, 0);
        } else if ((key == kKeyF5 || key == kKeyShiftF5) && table.blockActive) {
            // Tested ahead of the block-start keys, which include these two and would start a new
            // block instead.
            endCellBlock();
        } else if (isBlockStartKey(key) && box->boxKind == kBoxTable) {
            // F8 moves by Home, takes that cell as the anchor and queues End; the next turn reads
            // End as a move and stretches the block to where it leads. F7 does the same with PgUp
            // and PgDn.
            if (key == kKeyF7) {
                moveCellByKey(kKeyPgUp, table.rememberedX, table.rememberedY, false, false);
                ungetKey(kKeyPgDn);
            } else if (key == kKeyF8) {
                moveCellByKey(kKeyHome, table.rememberedX, table.rememberedY, false, false);
                ungetKey(kKeyEnd);
            }
            anchor = table.curCell;
            table.blockActive = true;
        } else if (box->sizeProtected && key != kKeyCtrlC) {
            // Moves, the table menu and block marking are tested earlier and still work on a
            // size-protected box; of the remaining keys only Ctrl+C goes on.
            setError(kErrSizeProtected);
            keep = false;
        } else if (!table.blockActive && box->boxKind == kBoxTable && (key == kKeyCtrlB || key == kKeyCtrlV)) {
            if (key == kKeyCtrlB)
                pasteCellBlockOver();
            else
                pasteCellBlockAt(kPasteAsk);
            selectCellAt(table.rememberedX, table.rememberedY);
        } else if (resizeByKey(key)) {
            invalidateView(kRepaintView, nullptr, 0);
        } else if (!cellBlockKey(key)) {
            runKeyOnCells(key);
        } else {
            table.blockConsumed = true;
        }

        table.setHeightMode = false;
        if (table.blockConsumed) {
            endCellBlock();
            selectCellAt(table.rememberedX, table.rememberedY);
        }
        tidyCells();
        followEditedBoxSize();
    }
    // Enter or Esc can leave the loop with a block still marked; it is ended before the relayout.
    if (table.blockActive)
        endCellBlock();
    relayoutTable(0);
    table.protectedReachable = false;
    table.cellMode = false;
    gotoCellByKey(0);
    redrawStatusLine();
}

void startCellBlockKey() {
    if (g_docWindows.editCtx != kEditTable)
        return;
    // The queued F3 is the first key the loop reads, and in a box of kind kBoxTable it starts the
    // block.
    ungetKey(kKeyF3);
    runTableEdit();
}

bool moveCellKey(int key) {
    if (g_docWindows.editCtx != kEditTable)
        return false;
    gotoCellByKey(key);
    // True says only that a table is being edited; whether the cell changed is not reported.
    return true;
}

} // namespace qel

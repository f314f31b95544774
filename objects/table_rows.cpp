#include "objects/table_rows.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/scrap.h"
#include "core/shape_pool.h"
#include "gfx/key_code.h"
#include "objects/cell_block.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"
#include "render/view_services.h"

#include <utility>

namespace qel {

using namespace qel::literals;

namespace {

// The row copied by copyRowForMove, waiting for pasteRowForMove.
ParaNode* g_heldRow = nullptr;

void freeRing(ParaNode* ring) {
    if (!ring)
        return;
    clearParaRing(ring, kOwnerScrap);
    freeParaList(ring, kOwnerNone);
}

// A scrap of the operation's own in place of the user's for as long as it lives: whatever the
// operation leaves in the scrap is freed and the user's scrap, with its paste kind, comes back.
class ScrapSwap {
public:
    ScrapSwap() = default;
    ScrapSwap(const ScrapSwap&) = delete;
    ScrapSwap& operator=(const ScrapSwap&) = delete;
    ~ScrapSwap() { end(); }

    // Makes `ring` (a new empty ring when null) the scrap; false with error 50 when none can be made.
    bool begin(ParaNode* ring = nullptr) {
        if (!ring)
            ring = newParaRing();
        if (!ring)
            return setError(kErrOutOfMemory), false;
        m_pasteKind = g_scrap.pasteKind;
        m_areaColumnX = g_scrap.areaColumnX;
        m_saved = swapScrapList(ring);
        g_scrap.pasteKind = kPasteAsBlock;
        m_active = true;
        return true;
    }
    // The operation's scrap, taken out of the scrap and no longer freed here.
    ParaNode* keep() {
        ParaNode* ring = g_scrap.ring;
        g_scrap.ring = nullptr;
        end();
        return ring;
    }
    void end() {
        if (!m_active)
            return;
        m_active = false;
        freeRing(swapScrapList(m_saved));
        g_scrap.pasteKind = m_pasteKind;
        g_scrap.areaColumnX = m_areaColumnX;
    }

private:
    bool m_active = false;
    ParaNode* m_saved = nullptr;
    int m_pasteKind = kPasteAsBlock;
    int m_areaColumnX = 0;
};

void refuse(const char* text, int helpTopic) {
    showMsgBox(text, kKeyReturn, kKeyEscape, helpTopic);
}

bool inTableEditor() {
    return g_docWindows.editCtx == kEditTable && g_tableCtx.box && getCurCell();
}

void endBlock() {
    TableCtx& table = g_tableCtx;
    clearBlockMarks(true);
    table.blockActive = false;
    table.blockX1 = kEmptyBlockX1;
    table.blockX2 = table.blockY1 = table.blockY2 = 0;
    table.redrawBits |= kTableRedrawAll;
}

// The cell becomes current and its text the edited text.
void gotoCell(int cell) {
    g_tableCtx.curCell = cell;
    loadCellText();
}

// Moves by a cursor key inside the table, from the remembered probe point.
void cellKey(int key) {
    TableCtx& table = g_tableCtx;
    moveCellByKey(key, table.rememberedX, table.rememberedY, false, false);
}

// Where a row operation starts: the current cell's position as the probe point, protected cells
// reachable, and the first cell of the current row made current.
struct RowStart {
    int x = 0;
    int y = 0;
    int first = -1;
};

RowStart goToRowHead() {
    TableCtx& table = g_tableCtx;
    RowStart start{getCurCell()->x, getCurCell()->y, -1};
    table.rememberedX = start.x;
    table.rememberedY = start.y;
    table.protectedReachable = true;
    cellKey(kKeyHome);
    start.first = table.curCell;
    return start;
}

// Where the cursor stood in a cell, to be put back after a refusal.
struct CellCursor {
    int cell = -1;
    ParaNode* para = nullptr;
    int index = 0;
    bool protectedReachable = false;

    static CellCursor save() {
        return {g_tableCtx.curCell, g_editState.cursorPara, g_editState.cursorIndex, g_tableCtx.protectedReachable};
    }
    void restore() const {
        gotoCell(cell);
        if (para)
            setCursor(para, index);
        g_tableCtx.protectedReachable = protectedReachable;
    }
};

// The index of the box's code in the paragraph (the code whose payload is the box); -1 when none.
int findBoxCode(const ParaNode* para, const BoxObj* box) {
    const TextCode* units = paraText(para);
    for (int i = 0; i < para->length - 1; i += getCodeLength(units[i])) {
        if (units[i] == kCodeBox && getCodePayload<BoxObj>(units + i) == box)
            return i;
    }
    return -1;
}

// The table after the code at (para, index) in the text, past blanks and paragraph ends. The
// edited table's own code is stepped over wherever it is met, so a table is never joined with
// itself. Null with `other` set when something else comes first, null alone at the text's end.
BoxObj* findNextTable(ParaNode*& para, int& index, const BoxObj* own, bool& other) {
    other = false;
    const ParaNode* head = g_editState.curText;
    for (;;) {
        const TextCode* units = paraText(para);
        while (index < para->length - 1) {
            const TextCode code = units[index];
            if (code == kCodeBox) {
                auto* box = getCodePayload<BoxObj>(units + index);
                if (box == own) {
                    index += getCodeLength(code);
                    continue;
                }
                if (box && box->boxKind == kBoxTable && box->cells)
                    return box;
            }
            if (code != kFirstCharCode) {
                other = true;
                return nullptr;
            }
            ++index;
        }
        if (para->next == head)
            return nullptr;
        para = para->next;
        index = 0;
    }
}

} // namespace

void resetTableRows() {
    freeRing(g_heldRow);
    g_heldRow = nullptr;
}

void splitTableAtRow() {
    if (!inTableEditor())
        return;
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    if (getCurCell()->y == 0)
        return refuse("첫 번째 줄에서는 나눌수가 없습니다."_jh, help_topic::kSplitFirstRow);
    if (box->anchorKind != kAnchorChar)
        return refuse("표의 기준위치가 글자가 아니면, 나눌수가 없습니다."_jh, help_topic::kSplitNotChar);

    const CellCursor start = CellCursor::save();
    // The block: from the current row's first cell to the table's last.
    const RowStart row = goToRowHead();
    const int probeX = row.x;
    const int probeY = row.y;
    cellKey(kKeyEnd);
    cellKey(kKeyPgDn);
    table.blockActive = true;
    table.blockRectangular = true;
    setBlockRect(row.first);
    markBlockCells();
    // A cell reaching up from the current row into the one above leaves no straight line to cut.
    if (!isBlockRectangular(nullptr) || table.blockY1 != probeY) {
        endBlock();
        start.restore();
        return refuse("이 자리에서는 사각형으로 표를 나눌 수가 없습니다."_jh, help_topic::kSplitNotRect);
    }

    ScrapSwap scrap;
    if (!scrap.begin()) {
        endBlock();
        start.restore();
        return;
    }
    const bool cut = cellBlockKey(kKeyCtrlX) && getScrapTable();
    endBlock();
    tidyCells();
    selectCellAt(probeX, probeY);
    loadCellText();
    table.protectedReachable = start.protectedReachable;
    if (!cut)
        return;
    relayoutTable(0);

    // The new table goes at the start of the paragraph after the table's own, split off from what
    // follows it there; a table in the text's last paragraph gets a new paragraph for it.
    leaveDocSubText(false);
    EditState& state = g_editState;
    ParaNode* own = state.cursorPara;
    if (!own)
        return;
    if (own->next == state.curText) {
        setCursorParaEnd(own);
        if (!splitParaAtCursor())
            return;
    }
    // The paste runs the new table into the paragraph it lands in: afterwards the table's paragraph
    // looks like the first table's and the rest keeps its own look.
    ParaNode* next = own->next;
    const int nextShape = next->paraShape;
    const uint8_t nextStyle = next->style;
    retainParaShape(nextShape);
    setCursor(next, 0);
    const bool pasted = pasteScrap(false, nullptr, nullptr);
    scrap.end();
    if (pasted) {
        moveCharRight();
        splitParaAtCursor();
        ParaNode* tablePara = own->next;
        setParaShape(tablePara, own->paraShape);
        tablePara->style = own->style;
        if (tablePara->next != state.curText) {
            setParaShape(tablePara->next, nextShape);
            tablePara->next->style = nextStyle;
            relayoutPara(tablePara->next, 0);
        }
        relayoutPara(tablePara, 0);
        setCursor(tablePara, 0);
    }
    releaseParaShape(nextShape);
    invalidateView(kRepaintView, nullptr, 0);
}

void joinNextTable() {
    if (!inTableEditor())
        return;
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    if (box->anchorKind != kAnchorChar)
        return refuse("표의 기준위치가 글자가 아니면, 붙일 수가 없습니다."_jh, help_topic::kJoinNotChar);
    if (box->boxKind != kBoxTable)
        return refuse("글상자나 글단추에 표를 붙일 수 없습니다."_jh, kNoHelpTopic);

    const CellCursor start = CellCursor::save();
    leaveDocSubText(false);
    EditState& state = g_editState;
    ParaNode* ownPara = state.cursorPara;
    const int ownIndex = ownPara ? findBoxCode(ownPara, box) : -1;
    if (ownIndex < 0)
        return;
    const auto backToTable = [&] {
        setCursor(ownPara, ownIndex);
        return enterTable(box, 0, 0, false, kKeyRight);
    };

    ParaNode* para = ownPara;
    int index = ownIndex;
    bool other = false;
    BoxObj* next = findNextTable(para, index, box, other);
    if (!next) {
        backToTable();
        start.restore();
        if (other)
            refuse("현재 표 이후에 다른 내용이 있습니다."_jh, help_topic::kJoinOtherContent);
        else
            refuse("현재 표 이후로, 붙이기할 표가 없습니다."_jh, kNoHelpTopic);
        return;
    }

    // The next table is cut out of the text with the paragraph end behind it when another
    // paragraph follows.
    state.blockMode = kBlockOrdinary;
    state.blockStartPara = state.blockEndPara = para;
    state.blockStartIndex = index;
    state.blockEndIndex = index + getCodeLength(kCodeBox);
    if (state.blockEndIndex == para->length - 1 && para->next != state.curText) {
        state.blockEndPara = para->next;
        state.blockEndIndex = 0;
    }
    ScrapSwap scrap;
    bool cut = scrap.begin();
    if (cut) {
        // The cut table's cells move into this one, so the question whether to delete its code has
        // but one answer.
        const AskYesNoHook ask = std::exchange(g_docUiHooks.askYesNo, [](const char*, int) { return 0; });
        cut = copyCutBlock(kScrapCut) && getScrapTable();
        g_docUiHooks.askYesNo = ask;
    }
    state.blockMode = kBlockNone;
    if (!cut || !backToTable()) {
        scrap.end();
        if (g_docWindows.editCtx == kEditTable)
            start.restore();
        return;
    }

    table.protectedReachable = true;
    table.rememberedX = getCurCell()->x;
    table.rememberedY = getCurCell()->y;
    cellKey(kKeyPgDn);
    pasteCellBlockAt(kPasteBelow);
    scrap.end();
    relayoutTable(0);
    table.protectedReachable = false;
    leaveDocSubText(false);
    invalidateView(kRepaintView, nullptr, 0);
}

CellRec* gotoTableRow(int cell, int n) {
    TableCtx& table = g_tableCtx;
    if (n < 1 || !table.box || !table.box->cells || cell < 0 || cell >= table.box->cellCount)
        return nullptr;
    gotoCell(cell);
    table.rememberedX = getCurCell()->x;
    table.rememberedY = getCurCell()->y;
    for (int i = 1; i < n; ++i) {
        cellKey(kKeyDown);
        loadCellText();
    }
    return getCurCell();
}

bool copyRowForMove(bool checkOnly) {
    TableCtx& table = g_tableCtx;
    if (!table.box || !getCurCell())
        return false;
    endBlock();
    const int startCell = table.curCell;
    const RowStart row = goToRowHead();
    const int probeX = row.x;
    const int probeY = row.y;
    const int first = row.first;
    const int firstBottom = getCurCell()->y + getCurCell()->height;
    table.blockActive = true;
    table.blockRectangular = true;
    cellKey(kKeyEnd);
    if (getCurCell()->y + getCurCell()->height != firstBottom)
        cellKey(kKeyDown);
    setBlockRect(first);
    markBlockCells();

    const auto finish = [&] {
        endBlock();
        selectCellAt(probeX, probeY);
        loadCellText();
    };
    if (checkOnly) {
        const CellRec reference = table.box->cells[startCell];
        const bool clean = isBlockRectangular(&reference);
        finish();
        return clean;
    }
    ScrapSwap scrap;
    if (!scrap.begin()) {
        finish();
        return false;
    }
    if (isBlockRectangular(nullptr))
        cellBlockKey(kKeyCtrlC);
    finish();
    resetTableRows();
    g_heldRow = scrap.keep();
    return true;
}

bool pasteRowForMove() {
    TableCtx& table = g_tableCtx;
    if (!g_heldRow || !table.box || !getCurCell())
        return false;
    ScrapSwap scrap;
    scrap.begin(std::exchange(g_heldRow, nullptr));
    const bool reachable = table.protectedReachable;
    table.protectedReachable = true;
    setBlockRect(table.curCell);
    const bool pasted = pasteCellBlockAt(kPasteBelow);
    scrap.end();
    if (!pasted) {
        tidyCells();
        relayoutTable(0);
        table.protectedReachable = false;
        return false;
    }
    table.protectedReachable = reachable;
    return true;
}

bool moveTableRow(int destCell, int srcCell, bool checkOnly) {
    TableCtx& table = g_tableCtx;
    if (!table.box || !table.box->cells || srcCell < 0 || srcCell >= table.box->cellCount || destCell < 0 ||
        destCell >= table.box->cellCount)
        return false;
    gotoCell(srcCell);
    if (!copyRowForMove(checkOnly)) {
        refuse("소트할 수 있는 모양의 도표가 아닙니다."_jh, help_topic::kTableNotSortable);
        return false;
    }
    if (checkOnly)
        return true;
    gotoCell(destCell);
    return pasteRowForMove();
}

bool deleteCellRows(int first, int last) {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    if (!box || !box->cells || first < 0 || first > last || last >= box->cellCount)
        return false;
    int following = last + 1;
    while (following < box->cellCount && !box->cells[following].live)
        ++following;
    if (following >= box->cellCount)
        return false;
    const int top = box->cells[first].y;
    const int gap = box->cells[following].y - top;
    if (gap <= 0)
        return false;
    for (int i = first; i <= last; ++i)
        dropCell(i);
    for (int i = 0; i < box->cellCount; ++i) {
        const CellRec& cell = box->cells[i];
        if (cell.live && cell.y >= top)
            setCellPos(i, 1, cell.y - gap, false);
    }
    tidyCells();
    updateTableSize();
    markAllCellsRedraw();
    setDocModified(kDocModified);
    return true;
}

bool deleteLastRows(int first) {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    if (!box || !box->cells || first <= 0 || first >= box->cellCount)
        return false;
    for (int i = first; i < box->cellCount; ++i)
        dropCell(i);
    tidyCells();
    updateTableSize();
    markAllCellsRedraw();
    setDocModified(kDocModified);
    return true;
}

} // namespace qel

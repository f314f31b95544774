/*
 * Turns worksheet rows into a table at the cursor and database records into paragraphs.
 * importWorksheet opens the sheet, inserts a table sized from its column widths, and has
 * fillWorksheetTable read row after row into the cells before the sheet is closed.
 * importDbfRecords walks the shared g_dbfSource, links one paragraph per record behind the
 * previous one, closes the table, and leaves renumbering or installing the ring to
 * finishImportedParas.
 */
#include "storage/table_import.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "objects/table_cells.h"
#include "storage/dbf_source.h"
#include "storage/text_import.h"
#include "storage/worksheet.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qel {

namespace {

constexpr int kTabStep = 1000;
constexpr int kLastTabStop = 31000;

// The aligned stop at `position`, then left stops at the multiples of 1000 beyond it.
TabSet alignedTabSet(uint8_t kind, int position) {
    TabSet set{};
    set.stops[0] = TabStop{kind, 0, static_cast<int16_t>(position)};
    std::size_t n = 1;
    // A position of 2500 gives the aligned stop at 2500, then left stops at 3000, 4000 and so on
    // until 31000 or until the array is full. Stops at or before the position are left out, so the
    // aligned one comes first.
    for (int stop = kTabStep; stop <= kLastTabStop && n < set.stops.size(); stop += kTabStep)
        if (stop > position)
            set.stops[n++] = TabStop{kTabLeft, 0, static_cast<int16_t>(stop)};
    return set;
}

bool giveTabSet(ParaNode* para, uint8_t kind, int position) {
    const int tabs = internShape(alignedTabSet(kind, position));
    if (tabs < 0)
        return false;
    ParaShape shape = getParaShapeOf(para);
    shape.tabSet = static_cast<int16_t>(tabs);
    return replaceParaShape(para->paraShape, shape);
}

} // namespace

bool fillWorksheetTable(BoxObj* table, Worksheet& sheet, int columns) {
    std::vector<TextCode> row(kSheetRowBytes * 2 + 1);
    std::vector<SheetTabInfo> info(static_cast<std::size_t>(columns));
    const int rows = table->cellCount / columns;
    for (int r = 0; r < rows; ++r) {
        const int n = readWorksheetRow(sheet, row, nullptr, true);
        // A row that cannot be read ends the filling without being a failure: the rows below are
        // left unfilled and the texts so far are still laid out.
        if (n < 0)
            break;
        for (int c = 0; c < columns; ++c) {
            const SheetColumn& column = sheet.columnTable[static_cast<std::size_t>(c)];
            info[static_cast<std::size_t>(c)] = SheetTabInfo{column.hasCell && column.align != kSheetLeft, 0};
        }
        if (!fillCellRowFromText(table, r, columns, std::span(row).first(static_cast<std::size_t>(n)), info))
            return false;
        for (int c = 0; c < columns; ++c) {
            const SheetColumn& column = sheet.columnTable[static_cast<std::size_t>(c)];
            CellRec& cell = table->cells[r * columns + c];
            if (column.hasCell && column.align != kSheetLeft && cell.text &&
                !giveTabSet(cell.text, column.align, column.tabPos))
                return false;
        }
    }
    relayoutCellTexts(table);
    return true;
}

int importWorksheet(const char* name) {
    Worksheet sheet;
    std::string message;
    if (!openWorksheet(sheet, name, message)) {
        if (g_errorState.code == kErrNone)
            setCustomError(message.c_str());
        return 0;
    }
    // At least one column and one row, so the division by columns in fillWorksheetTable is
    // defined; columns beyond 80 are not loaded.
    const int columns = std::clamp(sheet.columns, 1, kSheetTableColumns);
    const int rows = std::max(sheet.rows, 1);
    std::vector<int32_t> widths(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c)
        widths[static_cast<std::size_t>(c)] =
            std::max(sheet.columnTable[static_cast<std::size_t>(c)].width, 1) * kSheetUnitsPerChar;
    BoxObj* table = insTableByWidths(rows, columns, widths);
    const bool ok = table && fillWorksheetTable(table, sheet, columns);
    closeWorksheet(sheet);
    // Even a half-filled table is in the document by now, so the change is marked whether or not
    // the filling succeeded.
    if (table)
        setDocModified(kDocModified);
    return ok ? 1 : 0;
}

ParaNode* readRecordAsPara(ParaNode* after) {
    const DbfSource& s = g_dbfSource;
    std::vector<TextCode> text;
    std::vector<uint16_t> field;
    for (int f = 0; f < s.fieldCount; ++f) {
        if (!s.fields[static_cast<std::size_t>(f)].load)
            continue;
        // With 2040 units gathered, 2048 - 2040 - 1 leaves 7 for the next field, the 1 being the
        // joining blank.
        const int room = kRecordParaUnits - static_cast<int>(text.size()) - (text.empty() ? 0 : 1);
        if (room <= 0)
            break;
        field.resize(static_cast<std::size_t>(room));
        const int n = getDbfField(f, field.data(), room);
        if (n < 0)
            return nullptr;
        if (!text.empty())
            text.push_back(' ');
        for (int i = 0; i < n; ++i) {
            const uint16_t code = field[static_cast<std::size_t>(i)];
            text.push_back(code < 0x80 ? code : convCharFromExtOf(code, kExtCodeJohab));
        }
    }
    return linkUnitsPara(text, after);
}

int importDbfRecords(bool insert, void (*progress)(uint32_t done, uint32_t total)) {
    EditState& state = g_editState;
    ParaNode* after = insert ? state.cursorPara : nullptr;
    ParaNode* first = nullptr;
    ParaNode* last = nullptr;
    int paras = insert && state.curText ? countRingParas(state.curText) : 0;
    bool ok = true;
    const uint32_t total = startMarkedRecs();
    for (uint32_t done = 0;; ++done) {
        if (progress)
            progress(done + 1, total);
        if (++paras >= kMaxRingParas)
            break;
        ParaNode* node = readRecordAsPara(last ? last : after);
        if (!node) {
            ok = false;
            break;
        }
        if (!first)
            first = node;
        last = node;
        // Inserted paragraphs are laid out one by one; a replacing document is laid out whole in
        // finishImportedParas.
        if (insert)
            relayoutPara(node, 0);
        // Tested after the record is loaded, so a total of 0 loads one record just as a total of 1
        // does.
        if (done + 1 >= total || seekNextMarkedRec() != 0)
            break;
    }
    closeDbfFile();
    // Runs after a failure too, so the paragraphs already linked are renumbered or installed
    // although the result is then 0.
    if (!finishImportedParas(first, insert))
        return 0;
    return ok ? 1 : 0;
}

} // namespace qel

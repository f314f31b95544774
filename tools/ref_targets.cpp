/*
 * Counts, for each table, how many target codes use a name, and converts the rows to and from the
 * 43-byte records of a document's target block. addRefTarget and delRefTarget work as a pair, so a
 * row lasts as long as its count is above zero. Saving takes two calls with the same window and
 * blockOnly: getRefTargetBlkSize gives the size that writeRefTargetBlk puts in the block header,
 * so neither table nor marked block may change in between. Reading empties the table and refills
 * it through addRefTarget.
 */
#include "tools/ref_targets.h"

#include "base/byte_order.h"
#include "core/code_list.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "objects/frame_obj.h"
#include "storage/doc_stream.h"
#include "tools/info_area.h"

#include <algorithm>
#include <cstring>

namespace qel {

RefTargetTables g_refTargets;

void resetRefTargetTables() {
    g_refTargets = RefTargetTables{};
}

namespace {

RefTarget makeTarget(const char* name, uint16_t kind, uint32_t uses) {
    RefTarget row;
    for (std::size_t i = 0; i < kRefTargetNameBytes && name[i]; ++i)
        row.name[i] = name[i];
    row.kind = kind;
    row.uses = uses;
    return row;
}

// The targets among the cross-reference codes of the marked block, in text order.
std::vector<const CrossRefPayload*> markedBlockTargets() {
    std::vector<const CrossRefPayload*> found;
    const EditState& state = g_editState;
    if (!isBlockMarked() || !state.blockStartPara || !state.blockEndPara)
        return found;
    CodePosNode* list = nullptr;
    if (collectCodes(list, kCodeCrossRef, state.blockStartPara, state.blockStartIndex, state.blockEndPara,
                     state.blockEndIndex) > 0) {
        for (CodePosNode* node = list; node; node = node->next) {
            const auto* payload = getCodePayload<CrossRefPayload>(node->code);
            if (payload && !payload->isReference)
                found.insert(found.begin(), payload);
        }
    }
    freeCodeList(list);
    return found;
}

bool writeRecord(const RefTarget& row) {
    std::array<uint8_t, kRefTargetRecordSize> record{};
    std::copy_n(row.name.begin(), kRefTargetNameBytes, record.begin());
    // The name fills bytes 0 to 35 and byte 36 stays zero; the count takes 37 to 40 and the kind
    // 41 and 42.
    storeLe32(&record[37], row.uses);
    storeLe16(&record[41], row.kind);
    return writeOutBytes(record.data(), record.size());
}

} // namespace

std::vector<RefTarget>& refTargetTable(int t) {
    // A number out of range gets the nearest table: -1 gives table 0, 7 gives table 2.
    return g_refTargets.tables[static_cast<std::size_t>(std::clamp(t, 0, kRefTargetTables - 1))];
}

int findRefTarget(int t, const char* name) {
    const std::vector<RefTarget>& table = refTargetTable(t);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::strncmp(table[i].name.data(), name, kRefTargetNameBytes) == 0)
            return static_cast<int>(i);
    return -1;
}

bool addRefTarget(int window, const char* name, int kind) {
    const int row = findRefTarget(window, name);
    std::vector<RefTarget>& table = refTargetTable(window);
    // A known name keeps the kind of its first use, and is still counted when the table is full.
    if (row >= 0) {
        ++table[static_cast<std::size_t>(row)].uses;
        return true;
    }
    if (static_cast<int>(table.size()) >= kMaxRefTargets)
        return false;
    table.push_back(makeTarget(name, static_cast<uint16_t>(kind), 1));
    return true;
}

void delRefTarget(int window, const char* name) {
    const int row = findRefTarget(window, name);
    if (row < 0)
        return;
    std::vector<RefTarget>& table = refTargetTable(window);
    // Erasing moves later rows down, so row numbers obtained earlier from findRefTarget no longer
    // hold.
    if (--table[static_cast<std::size_t>(row)].uses == 0)
        table.erase(table.begin() + row);
}

void clearRefTargets(int window) {
    refTargetTable(window).clear();
}

uint16_t refTargetKindAt() {
    const ParaNode* para = getCursorPara();
    if (!para || getCursorIndex() >= para->length - 1)
        return 0;
    const TextCode* code = paraText(para) + getCursorIndex();
    switch (*code) {
    case kCodeNote: {
        const auto* note = getCodePayload<NotePayload>(code);
        // A note without a payload counts as a footnote, while a box without one gives 0.
        return note && note->kind == kEndnote ? 2 : 1;
    }
    case kCodePicture:
        return 3;
    case kCodeBox: {
        const auto* box = getCodePayload<BoxObj>(code);
        return !box ? 0 : box->boxKind == kBoxTable ? 4 : box->boxKind == kBoxEquation ? 5 : 0;
    }
    case kCodeOutline:
        return 6;
    default:
        return 0;
    }
}

int getRefTargetBlkSize(int window, bool blockOnly) {
    const int n =
        blockOnly ? static_cast<int>(markedBlockTargets().size()) : static_cast<int>(refTargetTable(window).size());
    // Three rows give 43 * 3 + 4 = 133 bytes, the 4 being the type and size words; with no rows
    // the block is left out entirely.
    return n == 0 ? 0 : kRefTargetRecordSize * n + 4;
}

bool writeRefTargetBlk(int window, bool blockOnly, int size) {
    if (size == 0)
        return true;
    bool ok = writeOutWord(kRefTargetBlockType) && writeOutWord(static_cast<uint16_t>(size - 4));
    if (!blockOnly) {
        for (const RefTarget& row : refTargetTable(window))
            ok = ok && writeRecord(row);
        return ok;
    }
    // Writes one record per code, so a name marked twice yields two records, which parsing merges
    // into one row with two uses.
    for (const CrossRefPayload* target : markedBlockTargets())
        ok = ok && writeRecord(makeTarget(target->name.data(), target->kind, 1));
    return ok;
}

bool parseRefTargetBlocks(std::span<const uint8_t> area, int t) {
    clearRefTargets(t);
    return forEachInfoRecord(area, kRefTargetBlockType, kRefTargetRecordSize, [&](const uint8_t* record) {
        char name[kCrossRefNameSize] = {};
        std::memcpy(name, record, kRefTargetNameBytes);
        // The stored use count is not used: each record is one more use of its name.
        return addRefTarget(t, name, loadLe16(record + 41));
    });
}

bool readRefTargetBlk(std::string_view path, int t) {
    // Emptied before the file is read, so a failed read doesn't leave the previous document's
    // rows.
    clearRefTargets(t);
    std::vector<uint8_t> area;
    return readDocInfoArea(path, area) && parseRefTargetBlocks(area, t);
}

} // namespace qel

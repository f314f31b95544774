// A table with spanning cells, every border kind, shades, diagonals and cell texts goes through
// the native writer and reader unchanged: saved again after reading, its file is the same bytes.
#include "core/ctrl_codes.h"
#include "core/payloads.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/stream_test_support.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

class TableFileTest : public DocFileFixture {
protected:
    void TearDown() override {
        setCurBox(nullptr);
        DocFileFixture::TearDown();
    }

    // A 3 x 3 table whose top left cell spans two columns, with every border kind, two shades,
    // both diagonals and a text in each cell.
    BoxObj* buildFixtureTable() {
        ParaNode* head = setDocText({"before", "after"});
        placeCursor(head, 6);
        const int32_t widths[] = {700, 600, 500};
        BoxObj* box = insTableByWidths(3, 3, widths);
        if (!box)
            return nullptr;
        setCurBox(box);
        dropCell(1);
        box->cells[0].width = 1300;
        g_tableCtx.needsTidy = true;
        tidyCells();
        for (int i = 0; i < box->cellCount; ++i) {
            CellRec& cell = box->cells[i];
            cell.borders = {static_cast<uint8_t>(i % 5), static_cast<uint8_t>((i + 1) % 5),
                            static_cast<uint8_t>((i + 2) % 5), static_cast<uint8_t>((i + 3) % 5)};
            Units units = unitsFromUtf8("cell " + std::to_string(i));
            std::vector<TextCode> text(units.begin(), units.end());
            fillCellFromText(box, i, text);
        }
        box->cells[0].borders = {4, 4, 4, 4};
        box->cells[2].shading = 30;
        box->cells[2].colour = 4;
        box->cells[5].shading = 100;
        box->cells[3].diagonals = 0x03;
        box->cells[4].isProtected = 1;
        box->cells[6].setHeight = 700;
        box->cells[6].centred = 0;
        relayoutCellTexts(box);
        setCurBox(box);
        relayoutTable(0);
        setCurBox(nullptr);
        return box;
    }
};

TEST_F(TableFileTest, ATableIsReadBackAndWrittenAgainByteForByte) {
    BoxObj* built = buildFixtureTable();
    ASSERT_NE(built, nullptr);
    const int cells = built->cellCount;
    ASSERT_EQ(save("table.qel"), 1) << g_errorState.code;
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("table.qel"), 1) << g_errorState.code;
    BoxObj* read = nullptr;
    const ParaNode* head = curDocSlot().paraList;
    const ParaNode* para = head;
    do {
        for (int i = 0; i < para->length - 1; i += getCodeLength(paraText(para)[i]))
            if (paraText(para)[i] == kCodeBox)
                read = getCodePayload<BoxObj>(paraText(para) + i);
        para = para->next;
    } while (para != head);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->cellCount, cells);
    EXPECT_EQ(read->cells[0].width, 1300);
    EXPECT_EQ(read->cells[0].borders, (std::array<uint8_t, 4>{4, 4, 4, 4}));
    EXPECT_EQ(read->cells[3].diagonals, 0x03);
    EXPECT_EQ(read->cells[5].shading, 100);
    ASSERT_EQ(save("again.qel"), 1) << g_errorState.code;
    EXPECT_EQ(readBytes(path("table.qel")), readBytes(path("again.qel")));
}

} // namespace
} // namespace qel::test

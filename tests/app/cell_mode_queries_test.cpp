// What the status line and the menus read of the table editor once app/ has wired the mode
// queries: the key help row, the box kind and whether a cell block is marked follow the current
// table while a cell mode runs.
#include "app/start_services.h"
#include "core/bridge/editor_modes.h"
#include "core/doc_slot.h"
#include "objects/table_ctx.h"
#include "ui/screen/mode_answers.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel::test {
namespace {

TEST(CellModeQueries, FollowTheCurrentTableWhileACellModeRuns) {
    installEditorHooks();
    struct Case {
        bool cellMode;
        int kind;
        bool block;
        int keyHelp;
        int boxKind;
    };
    const std::vector<Case> cases = {
        {false, kBoxTextBox, false, kKeyHelpNone, kBoxNone},
        {true, kBoxTable, false, kKeyHelpTable, kBoxTable},
        {true, kBoxTextBox, false, kKeyHelpTextBox, kBoxTextBox},
        {true, kBoxTextButton, false, kKeyHelpTextButton, kBoxTextButton},
        {true, kBoxHyperText, false, kKeyHelpTextButton, kBoxHyperText},
        {true, kBoxEquation, false, kKeyHelpOtherBox, kBoxEquation},
        {true, kBoxTable, true, kKeyHelpCellBlock, kBoxTable},
    };
    for (const Case& c : cases) {
        BoxObj box;
        box.boxKind = static_cast<uint8_t>(c.kind);
        setCurBox(&box);
        g_tableCtx.cellMode = c.cellMode;
        g_tableCtx.blockActive = c.block;
        EXPECT_EQ(getKeyHelpMode(), c.keyHelp) << c.kind;
        EXPECT_EQ(getBoxKind(), c.boxKind) << c.kind;
        EXPECT_EQ(isCellBlockMarked(), c.cellMode && c.block) << c.kind;
        setCurBox(nullptr);
    }
}

} // namespace
} // namespace qel::test

// Tables edited through the editing loop as a user does it: a document with a table between two
// lines, scripted keys run by the main loop until Alt+X.
#pragma once

#include "app/start_services.h"
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "edit/main_loop.h"
#include "objects/table_cells.h"
#include "tests/support/window_fixture.h"

#include <X11/keysym.h>

#include <array>

namespace qel::test {

class TableLoopTest : public MenuWindowTest {
protected:
    static constexpr std::array<int32_t, 3> kColumnWidths = {1000, 1000, 1000};

    void SetUp() override {
        MenuWindowTest::SetUp();
        installQuestionTables();
        installEditorHooks();
        installRenderHooks();
        g_fileUiHooks.askYesNo = answerSaveQuestion;
        g_saveQuestions.answer = 1; // do not save on quitting
        keys().setExhaustedWord(0x2D00);
    }

    // "above", a table of `rows` rows x 3 columns 1000 units wide in a paragraph of its own,
    // "below"; the cursor at the start of "above".
    BoxObj* makeDocWithTable(int rows = 2) {
        ParaNode* head = setDocParas({"above", "below"});
        setCursor(head->next, 0);
        BoxObj* box = insTableByWidths(rows, 3, kColumnWidths);
        EXPECT_NE(box, nullptr);
        setCursor(g_editState.curText, 0);
        relayoutAll();
        return box;
    }

    // The script, then Alt+X.
    void runLoop() {
        keys().pause(10).key(XK_x, kModAlt);
        mainLoop();
        expectScriptUsed();
    }
};

} // namespace qel::test

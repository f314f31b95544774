// The editing loop with the menu bar shown and the English keyboard, and the keys that choose a
// menu command as a user does: F10, the menu's digit, Down to the item among those shown, Enter,
// and the same in the sub-menu.
#pragma once

#include "tests/support/main_loop_fixture.h"
#include "tests/support/menu_keys.h"
#include "ui/screen/mode_answers.h"

namespace qel::test {

class OfficeToolsTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        showMenuBar();
        setCurrentKeyboard(kKbdEnglish);
        g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    }

    // The keys of a menu choice in the menus shown now (short or full).
    void chooseMenu(int menu, int item, int sub = -1) { pressMenuChoice(keys(), menu, item, sub); }
};

} // namespace qel::test

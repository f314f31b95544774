// The editing loop with the installed dictionaries found as start-up finds them, and a one-paragraph
// document to look words up from.
#pragma once

#include "app/start_up.h"
#include "base/install_dirs.h"
#include "core/doc_slot.h"
#include "tests/support/main_loop_fixture.h"

#include <string>
#include <string_view>
#include <vector>

namespace qel::test {

class InstalledDictTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
        findDictFiles(); // start-up looks for the dictionaries once the directories are known
    }
    // A document of one paragraph of this UTF-8 text, unchanged, the cursor at index `cursor`.
    static void installText(std::string_view utf8, int cursor) {
        const std::vector<TextCode> codes = utf8ToText(utf8);
        ParaNode* head = makePara(Units(codes.begin(), codes.end()));
        initParaRing(head);
        installAndLayoutDoc(head);
        setCursor(head, cursor);
        scrollToCursor();
        curDocSlot().modified = kDocSaved;
    }
};

} // namespace qel::test

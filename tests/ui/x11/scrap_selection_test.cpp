// The scrap and the X selections against xclip under Xvfb: a block copied in the program is read
// by another client as UTF-8 Hangul, text another client offers pastes at the cursor, and the
// program's own copied text is still there (and still offered) after that paste.
#include "core/cursor.h"
#include "core/scrap.h"
#include "core/sel_text.h"
#include "edit/command_dispatch.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/subprocess.h"
#include "tests/support/x_fixture.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_settings.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace qel::test {
namespace {

// The layout test document in front of the X front end, started as start-up starts it.
class ScrapSelectionTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        ASSERT_TRUE(m_x.start());
        installSelTextSource();
    }
    void TearDown() override {
        m_x.stop();
        LayoutTest::TearDown();
    }
    void pump() { m_x.pump(); }
    bool pumpUntil(const std::function<bool()>& done) { return m_x.pumpUntil(done); }
    test::ProgramResult run(const std::vector<std::string>& argv) {
        return test::runProgram(argv, {}, [this] { pump(); });
    }
    std::string readClipboard() {
        test::ProgramResult r = run({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        EXPECT_EQ(r.exitCode, 0);
        return r.output;
    }
    std::vector<std::string> docTexts() { return curTextParaTexts(); }
    // The Edit menu's copy over a marked block, as the menu bar runs it.
    void copyBlock(ParaNode* start, int startIndex, ParaNode* end, int endIndex) {
        markOrdinaryBlock(start, startIndex, end, endIndex);
        initMenus();
        g_menuChoice = MenuChoice{2, 1, 0};
        editMenuCmd();
    }
    test::XFrontEndSession m_x;
};

TEST_F(ScrapSelectionTest, CopiedBlockIsReadAsUtf8AndSurvivesAPasteFromAnotherProgram) {
    setDocParas({"한글 QEL 문서", "둘째 줄 끝"});
    copyBlock(paraAt(0), 0, paraAt(1), 4);
    ASSERT_EQ(XGetSelectionOwner(g_xFrontEnd.display, g_xFrontEnd.atoms.clipboard), g_xFrontEnd.mainWindow);
    EXPECT_EQ(readClipboard(), "한글 QEL 문서\n둘째 줄");

    // Another program takes the clipboard; its text is pasted at the cursor.
    test::BackgroundProgram xclip({"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING"},
                                  "바깥 text\n둘");
    ASSERT_TRUE(pumpUntil(
        [] { return XGetSelectionOwner(g_xFrontEnd.display, g_xFrontEnd.atoms.clipboard) != g_xFrontEnd.mainWindow; }));
    setCursor(paraAt(1), 5);
    requestPaste(g_xFrontEnd.atoms.clipboard, CurrentTime);
    InputEvent event;
    ASSERT_TRUE(pumpUntil([&] { return peekInputEvent(&event, inputKindBit(kEvSelectionReady), false) == 1; }));
    getInputEvent(&event, inputKindBit(kEvSelectionReady), false);
    ASSERT_TRUE(runCmdKey(kKeySelectionReady));
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"한글 QEL 문서", "둘째 줄 바깥 text", "둘끝"}));

    // The program's own copy is untouched and is what it offers again.
    offerScrapToClipboard();
    EXPECT_EQ(readClipboard(), "한글 QEL 문서\n둘째 줄");
}

} // namespace
} // namespace qel::test

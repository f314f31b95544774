// The status line: the whole line for a saved document in insert mode, the modified mark
// following setDocModified (and not in view-only mode), the short name on a narrow screen, the
// position field in every ruler unit, and the clock kept off a message.
#include "app/start_services.h"
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"

#include <cstring>
#include <string>

namespace qel::test {
namespace {

using namespace literals;

class StatusLineTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        setFileName("/home/test.qel");
        g_graphics.statusLineTop = kTestScreenHeight - 16;
    }
    static void setFileName(const std::string& name) { curDocSlot().fileName = name; }
};

TEST_F(StatusLineTest, WholeLineOfASavedDocumentInInsertMode) {
    curDocSlot().modified = kDocSaved;
    // "한글 2벌식" padded to 13 bytes, 21 blanks, the blank macro mark, a blank, "삽입", two
    // blanks, the blank modified mark and the file name.
    const std::string keyboard = "한글 2벌식"_jh;
    ASSERT_EQ(keyboard.size(), 10u);
    const std::string expected =
        keyboard + std::string(3, ' ') + std::string(21, ' ') + " " + " " + "삽입"_jh + "  " + " " + "/home/test.qel";
    EXPECT_EQ(formatStatusLine(), expected);

    // The row the status line draws is the one drawStrAt draws for that text.
    drawStatusLine();
    const PixelImage drawn = image();
    drawStrAt(kStatusLineX, kTestScreenWidth - 1, g_graphics.statusLineTop, 0, expected.c_str(), kStrResetState);
    drawStatusPos(0, 0, 0);
    EXPECT_TRUE(image() == drawn);
}

TEST_F(StatusLineTest, ModifiedMarkFollowsTheState) {
    static int redraws = 0;
    redraws = 0;
    setStatusLineHooks({.redraw = [] { ++redraws; }});
    struct Step {
        int state;
        char mark;
        int redraws;
    };
    const Step steps[] = {{kDocModified, '*', 1}, {kDocModified, '*', 1}, {kDocAutoSaved, '+', 2}, {kDocSaved, ' ', 3}};
    for (const Step& step : steps) {
        setDocModified(step.state);
        EXPECT_EQ(formatStatusLine()[42], step.mark);
        EXPECT_EQ(redraws, step.redraws);
    }
    g_editorModes.settings.viewOnly = true;
    setDocModified(kDocModified);
    EXPECT_EQ(curDocSlot().modified, kDocSaved) << "view-only mode changes nothing";
    EXPECT_EQ(redraws, 3);
    EXPECT_NE(formatStatusLine().find("보호"_jh), std::string::npos);
}

TEST_F(StatusLineTest, ModesOfTheFirstFields) {
    g_editorModes.queries.blockMode = [] { return 2; };
    g_editorModes.queries.insertMode = [] { return false; };
    g_macros.mode = kMacroRecording;
    const std::string line = formatStatusLine();
    EXPECT_EQ(line.substr(0, 7), std::string("구역..."_jh));
    EXPECT_EQ(line[34], '{');
    EXPECT_EQ(line.substr(36, 4), std::string("수정"_jh));
    g_macros.mode = kMacroIdle;
}

TEST_F(StatusLineTest, NarrowScreenShowsNameAndExtension) {
    setFileName("/home/kim/documents/reports/2024/fall.qel"); // 41 bytes
    const std::string line = formatStatusLine();
    EXPECT_EQ(line.substr(43), "fall.qel");
}

TEST_F(StatusLineTest, PositionInEveryRulerUnit) {
    auto& m = curDocSlot().pageSetup.margins;
    m = {};
    m[kMarginTop] = 900;
    m[kMarginHeader] = 900;
    m[kMarginLeft] = 2700;
    struct Case {
        int unit;
        bool lineColumn;
        int x, y;
        const char* position;
    };
    const Case cases[] = {
        {0, false, 0, 0, " 25mm  38mm"},    {1, false, 0, 900, " 1.5\"  1.5\""}, // 2700 units, 1.5 inches each way
        {1, false, 90, 0, " 1.0\"  1.6\""},                                      // 2790 units round to 1.6
        {4, false, 1800, 0, "  3L  11C"},                                        // 10 cpi: x / 180 + 1
        {2, false, 1800, 0, "  3L  16C"},                                        // 15 cpi: x / 120 + 1
        {0, true, 250, 0, "  3줄   3칸"},
    };
    for (const Case& c : cases) {
        g_editorModes.settings.rulerUnit = c.unit;
        g_editorModes.settings.lineColumnShown = c.lineColumn;
        CursorPlace place;
        place.x = c.x;
        place.y = c.y;
        place.lineNumber = 3;
        place.pageNumber = 2; // even: no binding margin
        const std::string expected =
            std::string("    2쪽 "_jh) + (c.lineColumn ? std::string("  3줄   3칸"_jh) : c.position);
        EXPECT_EQ(formatStatusPos(place), expected) << c.unit;
    }
    CursorPlace twoColumns;
    twoColumns.pageNumber = 12;
    twoColumns.column = 1;
    twoColumns.columnCount = 2;
    g_editorModes.settings.lineColumnShown = false;
    g_editorModes.settings.rulerUnit = 0;
    EXPECT_EQ(formatStatusPos(twoColumns).substr(0, 8), std::string(" 12-2쪽 "_jh));
}

TEST_F(StatusLineTest, ClockKeepsOffAMessage) {
    installQuestionTables();
    EXPECT_TRUE(drawStatusClock(" 1:05:09"));
    drawStatusRight("Saved");
    EXPECT_FALSE(drawStatusClock(" 1:05:10"));
    drawStatusLine();
    EXPECT_TRUE(drawStatusClock(" 1:05:11"));
}

} // namespace
} // namespace qel::test

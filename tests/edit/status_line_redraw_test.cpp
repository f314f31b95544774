// The status line and the key-help line after each change a user makes, with the installed fonts
// and settings (the clock on): the bottom of the screen equals a full repaint of it drawn from a
// cleared screen, so no ink of an older name, question or key help stays; the clock keeps its cells
// through a question and shows while a table is edited.
#include "base/clock.h"
#include "base/johab_literal.h"
#include "core/bridge/status_line_hooks.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "edit/doc_windows.h"
#include "gfx/popup_stack.h"
#include "storage/doc_writer.h"
#include "tests/support/golden_image.h"
#include "tests/support/idle_probe.h"
#include "tests/support/repaint_check.h"
#include "tests/support/spell_loop_fixture.h"
#include "ui/input/key_input.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr const char* kStatusGoldenFolder = "tests/edit/golden";
// Rows above the status line that its text could ink if a glyph stood taller than its cell: they
// belong to the view, whose repaint draws them again, and are compared with the line.
constexpr int kRowsAbove = 4;
// The clock's cells at the right end of the line: 8 characters from 72 pixels before the edge.
constexpr int kClockFromRight = 72;
constexpr int kClockWidth = 64;

// What the bottom of the screen showed at one idle wait, and what a full repaint of the same state
// showed there; the clock's cells as the clock alone draws them on the repainted line.
struct BandShot {
    std::string step;
    PixelImage shown;
    PixelImage fresh;
    PixelImage clockAlone;
    const char* question = nullptr;
    int keyHelpMode = kKeyHelpNone;
};

class StatusLineRedrawTest : public SpellLoopTest {
protected:
    void SetUp() override {
        SpellLoopTest::SetUp();
        useInstalledSettings();
        setCurrentKeyboard(kKbdEnglish);
        ASSERT_TRUE(g_keyInput.options.clockShown) << "the installed settings show the clock";
        g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    }

    // Where the line stands when shown, and the rows above it.
    static int bandTop() { return g_graphics.screen.height - 15 - kRowsAbove; }
    static PixelImage band(const PixelImage& screen) {
        return screen.crop(0, bandTop(), screen.width, screen.height - bandTop());
    }
    static PixelImage clockCells(const PixelImage& band) {
        return band.crop(band.width - kClockFromRight, kRowsAbove, kClockWidth, band.height - kRowsAbove);
    }

    // The clock's text for the time the idle loop reads now, as the loop draws it each second.
    static std::string clockText() {
        const TimeOfDay now = readTimeOfDay();
        char text[40];
        std::snprintf(text, sizeof text, "%2d:%02d:%02d", now.hour > 12 ? now.hour - 12 : now.hour, now.minute % 60,
                      now.second % 60);
        return text;
    }

    // The bottom of the screen drawn again from nothing into `shot`: the screen cleared, everything
    // repainted, the clock drawn (kept alone), the question that stands, and the clock again. The
    // screen and the drawing state are put back afterwards.
    void repaintFresh(BandShot& shot) {
        MemoryVideo& screen = ui->screen;
        const int w = g_graphics.screen.width, h = g_graphics.screen.height;
        const ScreenSave saved = screen.saveRect(0, 0, w, h);
        const RepaintState repaint = g_repaint;
        const StatusLineState line = g_statusLine;
        pushScreenCtx();
        vdFillRect(0, 0, w, h, 0);
        popDrawCtx(0);
        RepaintCheck::drawEverything();
        drawStatusClock(clockText().c_str());
        shot.clockAlone = clockCells(band(screen.image()));
        if (shot.question) {
            drawStatusRight(shot.question);
            drawStatusClock(clockText().c_str());
        }
        shot.fresh = band(screen.image());
        g_repaint = repaint;
        g_statusLine = line;
        screen.restoreRect(saved, 0, 0, w, h);
    }

    // A pause of a second that lets the clock tick: the last idle wait of the editor within it
    // (or of the question given, which stands meanwhile) is kept as the step's shot.
    void mark(const char* step, const char* question = nullptr) {
        keys().pause(1000);
        m_marks.push_back({step, keys().pending() - 1, question});
    }

    // Runs the script with its marks and the quit command; one shot per mark.
    std::vector<BandShot> runMarked() {
        quitAnswering(0);
        const std::size_t total = keys().pending();
        std::vector<BandShot> shots(m_marks.size());
        IdleProbe::arm(keys(), [&] {
            const KeyInputState& k = g_keyInput;
            for (std::size_t i = 0; i < m_marks.size(); ++i) {
                const Mark& m = m_marks[i];
                // Waiting out the mark's pause: the script's entries from it on are left.
                if (keys().pending() != total - m.index)
                    continue;
                const bool editor = k.caretKind == kCaretText || k.caretKind == kCaretCell;
                if ((!editor && !m.question) || openPopupCount() > 0 || isRepaintPending())
                    return;
                const bool caret = k.caretVisible;
                if (caret)
                    flipCaret(true);
                BandShot& shot = shots[i];
                shot.step = m.step;
                shot.question = m.question;
                shot.keyHelpMode = getKeyHelpMode();
                shot.shown = band(ui->screen.image());
                repaintFresh(shot);
                if (caret)
                    flipCaret(false);
            }
        });
        g_mainLoop.quit = false;
        runLoop();
        return shots;
    }

    struct Mark {
        const char* step;
        std::size_t index; // of the pause in the script
        const char* question;
    };
    std::vector<Mark> m_marks;
};

// A name typed into the file prompt: Alt+O twice and the whole path.
void openFileByName(ScriptedKeyboard& keys, const std::filesystem::path& file) {
    keys.key(XK_o, kModAlt).pause(50).key(XK_o, kModAlt).pause(50).text(file.string() + "\r").pause(50);
}

// A sequence of changes of the file name, the mode and the question: after each the line's band
// equals a full repaint drawn from a cleared screen, so nothing of what stood before stays, and
// the clock keeps its cells through the question and in a table. A few of the lines as golden
// images.
TEST_F(StatusLineRedrawTest, EachChangeLeavesTheLineAsAFullRepaintDrawsIt) {
    const std::filesystem::path order = m_user / "file_order.qel";
    installDoc({"one two one", "and a wrnog word"});
    ASSERT_EQ(saveDocFile(order.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    installDoc({"an empty window"});
    redrawScreen();

    openFileByName(keys(), order);
    mark("opened file_order.qel");
    // Save as: the native format, the name, Enter past the title.
    keys().key(XK_v, kModAlt).pause(50).key(XK_Return).pause(50).text((m_user / "letter.qel").string() + "\r\r");
    mark("saved as letter.qel");
    keys().key(XK_q, kModCtrl).key(XK_a).pause(50).text("one\rthree\r\r");
    const char* question = " 바꿀까요? [Yes/No/All] "_jh;
    mark("the replace question", question);
    keys().key(XK_n).pause(50);
    mark("the second question", question);
    keys().key(XK_y).pause(50).key(XK_Escape).pause(50);
    mark("after replacing");
    keys().key(XK_n, kModCtrl).key(XK_t).pause(50).text("3\r2\r");
    mark("a table");
    keys().text("cell").key(XK_F5, kModShift).pause(50);
    mark("a cell block in the table");
    keys().key(XK_Escape).pause(50).key(XK_Escape, kModShift).pause(50);
    mark("the table left");
    keys().key(XK_F8).pause(50).key(XK_Down).key(XK_Return).pause(50);
    keys().key(XK_Escape).pause(50);
    mark("after the spelling check");

    const std::vector<BandShot> shots = runMarked();
    EXPECT_TRUE(std::filesystem::exists(m_user / "letter.qel"));
    for (const BandShot& shot : shots) {
        SCOPED_TRACE(shot.step);
        ASSERT_FALSE(shot.shown.pixels.empty()) << "the step never waited";
        // While a question stands the editor's state is half changed (the match marked as a
        // block): what is compared then is the question and the clock.
        const int from =
            shot.question ? shot.shown.width - kClockFromRight - 8 * static_cast<int>(std::strlen(shot.question)) : 0;
        const auto part = [from](const PixelImage& image) {
            return image.crop(from, 0, image.width - from, image.height);
        };
        EXPECT_EQ(describeDifference(part(shot.fresh), part(shot.shown)), "");
        EXPECT_EQ(describeDifference(shot.clockAlone, clockCells(shot.shown)), "")
            << "the clock's cells are drawn over";
        EXPECT_GT(inkIn(shot.shown, shot.shown.width - kClockFromRight, kRowsAbove, kClockWidth,
                        shot.shown.height - kRowsAbove),
                  20)
            << "no clock";
    }
    ASSERT_EQ(shots.size(), 9u);
    EXPECT_EQ(shots[5].keyHelpMode, kKeyHelpTable) << "the table's keys are shown";
    EXPECT_EQ(shots[6].keyHelpMode, kKeyHelpCellBlock) << "the cell block's keys are shown";
    const struct {
        std::size_t shot;
        const char* golden;
    } goldens[] = {{0, "status_line_opened"},
                   {1, "status_line_saved_as"},
                   {2, "status_line_replace_question"},
                   {5, "status_line_table"}};
    for (const auto& g : goldens)
        EXPECT_TRUE(matchesGolden(shots[g.shot].shown.crop(0, kRowsAbove - 1, shots[g.shot].shown.width,
                                                           shots[g.shot].shown.height - kRowsAbove + 1),
                                  g.golden, kStatusGoldenFolder));
}

// A save under a path longer than the history file's fields asks nothing and shows nothing of
// its own: the next key reaches the document and the line is as a full repaint draws it.
TEST_F(StatusLineRedrawTest, ASaveUnderALongPathTakesNoKey) {
    const std::filesystem::path folder = m_user / std::string(90, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::filesystem::path file = folder / "long.qel";
    installDoc({"text"});
    redrawScreen();
    m_marks.clear();
    keys().key(XK_v, kModAlt).pause(50).key(XK_Return).pause(50).text(file.string() + "\r\r");
    mark("saved under a long path");
    keys().text("x");
    mark("typed x");

    const std::vector<BandShot> shots = runMarked();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(docUtf8(), "xtext") << "the key after the save reaches the document";
    ASSERT_EQ(shots.size(), 2u);
    for (const BandShot& shot : shots) {
        ASSERT_FALSE(shot.shown.pixels.empty()) << shot.step << ": the step never waited in the editor";
        EXPECT_EQ(describeDifference(shot.fresh, shot.shown), "") << shot.step;
    }
}

// The WCAG 2 contrast ratio of two sRGB colours (0xRRGGBB): the lighter one's relative luminance
// + 0.05 over the darker one's + 0.05.
double contrastRatio(uint32_t a, uint32_t b) {
    const auto luminance = [](uint32_t rgb) {
        const auto linear = [](uint32_t channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The status line's fields with the clock at the test's fixed time, each brought by the keys a
// user presses: the style name beside a file name with an underscore, a code's name, the replace
// question and the undelete prompt. After each the line equals a full repaint from a cleared screen
// (a prompt drawn over it last), the cell before the clock is blank, every colour on the line reads
// against the line's background at 4.5:1 or more, and the file name shows its underscore.
TEST_F(StatusLineRedrawTest, FieldsAndPromptsStandApartBeforeTheClock) {
    const std::filesystem::path order = m_user / "file_order.qel";
    installDoc({"one two one", "tab"});
    setCursor(g_editState.curText->next, 0);
    ASSERT_TRUE(insCodeAtCursor(kCodeTab));
    setCursor(g_editState.curText, 0); // the file opens there
    ASSERT_EQ(saveDocFile(order.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    installDoc({"an empty window"});
    redrawScreen();

    openFileByName(keys(), order);
    mark("the style name");
    keys().key(XK_Down).key(XK_Home).pause(50);
    mark("a code's name");
    const char* question = " 바꿀까요? [Yes/No/All] "_jh;
    keys().key(XK_q, kModCtrl).key(XK_a).pause(50).text("one\rthree\rG\r");
    mark("the replace question", question);
    keys().key(XK_Escape).pause(50).key(XK_y, kModCtrl).pause(50).key(XK_z, kModCtrl);
    mark("the undelete prompt");
    keys().key(XK_Escape).pause(50);

    const std::vector<BandShot> shots = runMarked();
    ASSERT_EQ(shots.size(), 4u);
    const char* goldens[] = {"status_field_style_clock", "status_field_code_clock", "status_field_replace_clock",
                             "status_field_undelete_clock"};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const BandShot& shot = shots[i];
        SCOPED_TRACE(shot.step);
        ASSERT_FALSE(shot.shown.pixels.empty()) << "the step never waited";
        const PixelImage line = shot.shown.crop(0, kRowsAbove, shot.shown.width, shot.shown.height - kRowsAbove);
        // While the question stands the match is marked as a block, which the line's left part
        // would show when drawn again: from the question on the two are compared.
        const int from =
            shot.question ? line.width - kClockFromRight - 8 - 8 * static_cast<int>(std::strlen(question)) : 0;
        EXPECT_EQ(describeDifference(shot.fresh.crop(from, kRowsAbove, line.width - from, line.height),
                                     line.crop(from, 0, line.width - from, line.height)),
                  "")
            << "a field is drawn over another";
        EXPECT_EQ(describeDifference(shot.clockAlone, clockCells(shot.shown)), "") << "the clock is drawn over";
        // The line's background is its most frequent colour; the cell before the clock shows only it.
        std::map<uint32_t, int> counts;
        for (uint32_t pixel : line.pixels)
            ++counts[pixel];
        const uint32_t background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                        return a.second < b.second;
                                    })->first;
        const int gapLeft = line.width - kClockFromRight - 8;
        int gapInk = 0;
        for (int y = 0; y < line.height; ++y)
            for (int x = gapLeft; x < gapLeft + 8; ++x)
                gapInk += line.at(x, y) != background ? 1 : 0;
        EXPECT_EQ(gapInk, 0) << "a field or prompt reaches the cell before the clock";
        for (const auto& [colour, count] : counts) {
            if (colour == background)
                continue;
            EXPECT_GE(contrastRatio(colour, background), 4.5)
                << std::hex << colour << " on " << background << " (" << std::dec << count << " pixels)";
        }
        EXPECT_TRUE(matchesGolden(line, goldens[i], kStatusGoldenFolder));
    }
    // The name's fifth cell, its underscore, has ink: 43 cells of fields stand before the name.
    const PixelImage& named = shots[0].shown;
    const int underscore = kStatusLineX + 8 * (43 + 4);
    EXPECT_GT(inkIn(named, underscore, kRowsAbove, 8, named.height - kRowsAbove), 0) << "the underscore is lost";
}

// The tab editor's key help (Shift+F7) runs past the cell before the clock: while it stands the
// clock keeps off it, and a second later its end is still as the key help alone draws it.
TEST_F(StatusLineRedrawTest, AKeyHelpReachingTheClockKeepsItOff) {
    installDoc({"one\ttwo"});
    redrawScreen();
    keys().key(XK_F7, kModShift).pause(1500);
    std::optional<PixelImage> shown;
    IdleProbe::arm(keys(), [&shown, this] {
        if (g_editorModes.heldKeyHelp == kKeyHelpKeepRow)
            shown = band(ui->screen.image());
    });
    keys().key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(shown) << "the tab editor never waited";

    // The key help drawn alone on a cleared row.
    g_editorModes.heldKeyHelp = kKeyHelpKeepRow;
    pushScreenCtx();
    vdFillRect(0, bandTop(), g_graphics.screen.width, g_graphics.screen.height - bandTop(), 0);
    popDrawCtx(0);
    drawOwnKeyHelp(" @   이동  ^~    딸림이동  L R C N SP . Ins Del  Enter 완료  Esc 취소"_jh, {2, 13});
    g_editorModes.heldKeyHelp = kKeyHelpNone;
    const PixelImage alone = band(ui->screen.image());
    const int clockLeft = alone.width - kClockFromRight;
    EXPECT_EQ(
        describeDifference(alone.crop(clockLeft - 8, kRowsAbove, kClockFromRight + 8, alone.height - kRowsAbove),
                           shown->crop(clockLeft - 8, kRowsAbove, kClockFromRight + 8, alone.height - kRowsAbove)),
        "")
        << "the clock is drawn over the key help";
}

// Ctrl+PgDn to the third page's only line, Ctrl+PgUp to the first page's first line and back: the
// caret's line, column and place on the page stay the same, its page changes, and after each key
// the position field names the caret's page, as a full repaint draws it.
TEST_F(StatusLineRedrawTest, ThePositionFieldNamesTheCaretsPageAfterEachKey) {
    g_config.set(cfg::kPageOutline, 0);
    ParaNode* head = makeRing({"the first page", "the second page", ""});
    head->flags |= kParaPageBreak;
    head->next->flags |= kParaPageBreak;
    installAndLayoutDoc(head);
    setCursor(head, 0);
    scrollToCursor();
    curDocSlot().modified = kDocSaved;
    redrawScreen();
    keys().key(XK_Next, kModCtrl);
    mark("on page 3");
    keys().key(XK_Prior, kModCtrl);
    mark("on page 1");
    keys().key(XK_Next, kModCtrl);
    mark("on page 3 again");

    const std::vector<BandShot> shots = runMarked();
    ASSERT_EQ(shots.size(), 3u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(shots[i].step);
        ASSERT_FALSE(shots[i].shown.pixels.empty()) << "the step never waited";
        EXPECT_EQ(describeDifference(shots[i].fresh, shots[i].shown), "");
    }
    EXPECT_EQ(getPageTable()[cursorPageIdx()].pageNumber, 3) << "the caret ends on the third page";
    EXPECT_EQ(g_editState.cursorPara, head->prev);
}

// A replace question (Ctrl+Q A from the start of the text) about a match on another page than the
// cursor's: while the question stands, the position field names the match's page, line and
// column, as a full repaint draws it, for the first match (on the first page, the cursor on the
// second) and, after N, the next one (on the second page); the line's left part names the
// keyboard, as before the question, and not a block the user did not mark.
TEST_F(StatusLineRedrawTest, TheReplaceQuestionNamesThePlaceOfItsMatch) {
    g_config.set(cfg::kPageOutline, 0);
    ParaNode* head = makeRing({"the title one", "the second page holds one too"});
    head->flags |= kParaPageBreak;
    installAndLayoutDoc(head);
    setCursor(head->next, 4);
    scrollToCursor();
    curDocSlot().modified = kDocSaved;
    redrawScreen();
    const char* question = " 바꿀까요? [Yes/No/All] "_jh;
    keys().key(XK_q, kModCtrl).key(XK_a).pause(50).text("one\rthree\rG\r");
    mark("the match on the first page", question);
    keys().key(XK_n).pause(50);
    mark("the match on the second page", question);
    keys().key(XK_Escape).pause(50);

    const std::vector<BandShot> shots = runMarked();
    ASSERT_EQ(shots.size(), 2u);
    const char* goldens[] = {"status_replace_match_page_1", "status_replace_match_page_2"};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const BandShot& shot = shots[i];
        SCOPED_TRACE(shot.step);
        ASSERT_FALSE(shot.shown.pixels.empty()) << "the question never waited";
        const auto field = [](const PixelImage& band) {
            return band.crop(kStatusPosX, kRowsAbove, kStatusPosRight - kStatusPosX + 1, band.height - kRowsAbove);
        };
        EXPECT_EQ(describeDifference(field(shot.fresh), field(shot.shown)), "")
            << "the position field is not the match's";
        EXPECT_TRUE(matchesGolden(shot.shown.crop(0, kRowsAbove, shot.shown.width, shot.shown.height - kRowsAbove),
                                  goldens[i], kStatusGoldenFolder));
    }
}

} // namespace
} // namespace qel::test

// The thesaurus through the editing loop as a user drives it: Ctrl+F12 on a word of the text, the
// windows of the steps and Left and Right between them, the messages for words it cannot look up,
// the 256 steps it keeps, the options from the tools menu (relation groups and the window count),
// and the input history "hanth.his" that it creates and reads back.
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "edit/doc_windows.h"
#include "lang/dict/thesaurus.h"
#include "storage/config.h"
#include "tests/support/failing_heap.h"
#include "tests/support/installed_dict_fixture.h"
#include "tests/support/menu_keys.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/thesaurus_window.h"
#include "ui/screen/ui_screen.h"

#include <sys/stat.h>

#include <fstream>

namespace qel {
namespace {

using test::LoopShot;

constexpr int kToolsMenu = 8;
constexpr int kThesaurusItem = 2;

class ThesaurusWindowTest : public test::InstalledDictTest {
protected:
    void SetUp() override {
        test::InstalledDictTest::SetUp();
        // Start-up hands the spelling engine its memory and the paths of its dictionaries, the
        // user dictionary by the settings' default name.
        g_config.set(cfg::kUserDictionary, "user30.dic");
        ASSERT_TRUE(initSpeller());
    }
    std::string historyFile() const { return m_user.string() + "/hanth.his"; }
    std::vector<std::string> history() const {
        std::vector<std::string> words;
        for (const ThesWord& w : readThesHistory(historyFile())) {
            std::size_t n = 0;
            while (w[n])
                ++n;
            words.push_back(textToUtf8(w.data(), n));
        }
        return words;
    }
    void openBrowser() { keys().key(XK_F12, kModCtrl); }
    struct EntryCase {
        const char* word;
        const char* entry;
    };
    // Each case's word alone in the text, the thesaurus opened on it with `open` and Enter: the
    // entry it looks up is the case's, with no notice; the window on `shotWord` is compared with
    // the golden image `golden`.
    template <std::size_t N, typename Open>
    void expectEntries(const EntryCase (&cases)[N], Open open, std::string_view shotWord, const char* golden) {
        for (const EntryCase& c : cases) {
            std::filesystem::remove(historyFile());
            auto& notices = watchNotices();
            const bool shot = shotWord == c.word;
            installText(c.word, 0);
            open();
            if (shot)
                LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
            keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Escape);
            // The second Esc closes the browser when a notice held the first (the editor ignores it).
            keys().pause(kSettleMs).key(XK_Escape);
            runThenQuit();
            if (shot) {
                ASSERT_TRUE(LoopShot::image.has_value());
                EXPECT_TRUE(test::matchesGolden(*LoopShot::image, golden, "tests/edit/golden"));
            }
            EXPECT_EQ(notices, std::vector<std::string>{}) << c.word;
            EXPECT_EQ(history(), std::vector<std::string>{c.entry}) << c.word;
        }
    }
    void openOptions() {
        showMenuBar();
        test::pressMenuChoice(keys(), kToolsMenu, kThesaurusItem, 1);
    }
};

// Enter looks up the word at the cursor: the first window lists its similar and opposite words.
// Enter on a word opens its entry in the next window; Left makes the first window current again.
TEST_F(ThesaurusWindowTest, EnterOpensTheNextWindowAndLeftMovesBack) {
    installText("가다", 0);
    redrawScreen();
    openBrowser();
    keys().pause(kSettleMs).key(XK_Return);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Down).pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Left);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "thesaurus_two_windows", "tests/edit/golden"));
    EXPECT_EQ(history(), (std::vector<std::string>{"가다", "떠나다"}));
    struct stat info {};
    ASSERT_EQ(::stat(historyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(historyFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 2 * 54u);
    EXPECT_EQ(bytes.substr(0, 34), std::string("QEL Thesaurus History File V1.00\x1A", 33) + '\0');
    EXPECT_EQ(bytes.substr(34, 10), std::string("\0\0\0\0\0\0\x02\0\0\0", 10));
}

// The current window's list stands in the rows the windows draw their lines in: the second
// window's first line, current and highlighted, fills the 16-row cell 3 rows below the list
// frame's top line (74 rows below the box's top edge), and its glyphs take the same pixel rows as
// when the first window is current again (Left) and the second one is drawn as a window.
TEST_F(ThesaurusWindowTest, TheListRowsStandInTheirCells) {
    struct Shot {
        PixelImage image;
        std::vector<PopupEntry> popups;
    };
    auto shoot = [&](bool left) {
        installText("가다", 0);
        redrawScreen();
        openBrowser();
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Down).key(XK_Return);
        if (left)
            keys().pause(kSettleMs).key(XK_Left);
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_TRUE(LoopShot::image.has_value());
        return LoopShot::image ? Shot{*LoopShot::image, LoopShot::popups} : Shot{PixelImage(1, 1, 0), {}};
    };
    const Shot current = shoot(false);
    const Shot window = shoot(true);
    ASSERT_EQ(current.popups.size(), 2u) << "the window and the second window's list";
    ASSERT_EQ(window.popups.size(), 2u) << "the window and the first window's list";
    const int cellTop = current.popups[0].y + 74;
    const PopupEntry& list = current.popups[1];
    const int left = list.x + 7;
    const int blank = left + 8 * 26 + 4; // a column of the line's last cell, right of its text
    // The highlight bar of the current line.
    const PixelImage& shot = current.image;
    const uint32_t bar = shot.at(blank, cellTop + 8);
    int first = cellTop + 8, last = cellTop + 8;
    while (shot.at(blank, first - 1) == bar)
        --first;
    while (shot.at(blank, last + 1) == bar)
        ++last;
    EXPECT_EQ(first, cellTop) << "the line's bar starts off its cell";
    EXPECT_EQ(last, cellTop + kUiCellHeight - 1) << "the line's bar ends off its cell";
    // The rows holding the first line's glyphs: pixels unlike the line's blank cell in that row.
    auto inkRows = [&](const PixelImage& image) {
        std::vector<int> rows;
        for (int y = cellTop - 4; y < cellTop + kUiCellHeight; ++y)
            for (int x = left; x < left + 8 * 20; ++x)
                if (image.at(x, y) != image.at(blank, y)) {
                    rows.push_back(y - cellTop);
                    break;
                }
        return rows;
    };
    const std::vector<int> rows = inkRows(current.image);
    ASSERT_FALSE(rows.empty()) << "the first line shows nothing";
    EXPECT_GE(rows.front(), 0) << "the first line's glyphs start above its cell";
    EXPECT_EQ(rows, inkRows(window.image)) << "the line moves between the list and the window";
    EXPECT_TRUE(test::matchesGolden(current.image, "thesaurus_list_rows", "tests/edit/golden"));
}

// Words it cannot look up: a word with Latin letters, a word it does not hold, a heading line.
// A verb of a stem and 하다 that is no headword is found through its stem.
TEST_F(ThesaurusWindowTest, WordsItCannotLookUpAndAStemFound) {
    const struct {
        const char* text;
        std::vector<std::pair<uint32_t, unsigned>> keys;
        const char* notice;
        std::vector<std::string> history;
    } cases[] = {
        // Shift+Space turns the field's input to English.
        {"가다",
         {{XK_End, 0}, {XK_space, kModShift}, {XK_a, 0}, {XK_Return, 0}},
         "한글로 이루어진 낱말만 가능합니다.",
         {}},
        {"뷁뷁", {{XK_Return, 0}}, "유의어 사전에 존재하지 않습니다.", {}},
        {"가다", {{XK_Return, 0}, {XK_Return, 0}}, "품사/종류/표제어 등은 찾을 수 없습니다.", {"가다"}},
        {"진실하다", {{XK_Return, 0}}, "", {"진실"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(historyFile());
        auto& notices = watchNotices();
        installText(c.text, 0);
        openBrowser();
        for (const auto& [key, modifiers] : c.keys)
            keys().pause(kSettleMs).key(key, modifiers);
        if (*c.notice)
            keys().pause(kSettleMs).key(XK_Escape);
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_EQ(notices, *c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{}) << c.text;
        EXPECT_EQ(history(), c.history) << c.text;
    }
}

// Inflected forms reach their entries through the spelling engine's lemmas, also the forms whose
// stem drops its ㅡ before an ending of ㅓ or ㅏ (컸다 of 크다, 기뻐서 of 기쁘다).
TEST_F(ThesaurusWindowTest, InflectedFormsReachTheirEntries) {
    const EntryCase cases[] = {{"컸다", "크다"}, {"슬펐다", "슬프다"}, {"예뻤다", "예쁘다"}, {"기뻐서", "기쁘다"}};
    expectEntries(
        cases, [this] { openBrowser(); }, "컸다", "thesaurus_inflected_form");
}

// The thesaurus chosen from the tools menu on an ㅅ-irregular form opens the stem with its ㅅ (지었다
// of 짓다, not 지다 "lose"), as the window shows; the open stem contracted with the vowel keeps its
// own entry (졌다 of 지다).
TEST_F(ThesaurusWindowTest, SiotIrregularFormsOpenTheirStem) {
    const EntryCase cases[] = {{"지었다", "짓다"}, {"지어서", "짓다"}, {"지으면", "짓다"}, {"졌다", "지다"}};
    expectEntries(
        cases,
        [this] {
            showMenuBar();
            redrawScreen();
            test::pressMenuChoice(keys(), kToolsMenu, kThesaurusItem, 0);
        },
        "지었다", "thesaurus_siot_stem");
}

// 256 steps are kept; the step after them clears the whole history with a message.
TEST_F(ThesaurusWindowTest, TheStepAfter256ClearsTheHistory) {
    for (const int steps : {256, 257}) {
        auto& notices = watchNotices();
        installText("가다", 0);
        openBrowser();
        keys().pause(kSettleMs).key(XK_Return);
        for (int i = 1; i < steps; ++i)
            keys().key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Escape);
        if (steps == 257)
            keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_EQ(notices, steps == 257 ? std::vector<std::string>{"메모리 부족으로 메모리를 제거합니다."}
                                        : std::vector<std::string>{})
            << steps;
    }
}

// With all five relation groups switched off in the options, the window says it has nothing.
TEST_F(ThesaurusWindowTest, AllGroupsOffShowsNothingToList) {
    installText("가다", 0);
    openOptions();
    // "찾기 설정...": the first three groups are on, the last two off by default.
    keys().pause(kSettleMs).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Return).key(XK_Down).key(XK_Return).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    openBrowser();
    keys().pause(kSettleMs).key(XK_Return);
    shotOfOpenBox();
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(g_config.get(cfg::kThesaurus, i), 0) << i;
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "thesaurus_nothing", "tests/edit/golden"));
}

// The window count takes 2 to the screen width / 232 and refuses 1 and one more than that.
TEST_F(ThesaurusWindowTest, WindowCountPromptRefusesOneAndTooMany) {
    const int most = maxThesWindows();
    ASSERT_GE(most, 2);
    // The count before: the default 3, lowered to what the screen holds.
    const int before = std::min(3, most);
    const struct {
        int typed;
        int expected;
    } cases[] = {{1, before}, {most + 1, before}, {most, most}, {2, 2}};
    for (const auto& c : cases) {
        g_config.set(cfg::kThesaurus, 2, 0);
        installText("가다", 0);
        openOptions();
        keys().pause(kSettleMs).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).text(std::to_string(c.typed)).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_EQ(g_config.get(cfg::kThesaurus, 2), c.expected) << c.typed;
    }
}

// The history is read back: Alt+H in a second run lists the word of the first, and the words of
// both runs are kept, the newest last.
TEST_F(ThesaurusWindowTest, InputHistoryIsReadBack) {
    installText("가다", 0);
    openBrowser();
    keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_EQ(history(), std::vector<std::string>{"가다"});

    installText("오다", 0);
    openBrowser();
    keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Tab);
    keys().pause(kSettleMs).key(XK_h, kModAlt).pause(kSettleMs).key(XK_Home).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(history(), (std::vector<std::string>{"오다", "가다"}));
}

// When the heap refuses the windows' line lists, or a step's result block, the browser says so and
// gives the editor back: nothing is looked up and the text stays. A step refused after the first
// clears the steps and goes back to the input field.
TEST_F(ThesaurusWindowTest, RunningOutOfMemoryReturnsToTheEditor) {
    const struct {
        const char* name;
        std::size_t refused;
        std::vector<std::pair<uint32_t, unsigned>> keys;
        int served; // blocks of the size given before the heap refuses
        std::vector<std::string> history;
    } cases[] = {
        {"window lists", kThesWindowListBytes, {}, 0, {}},
        {"first step", sizeof(ThesResult), {{XK_Return, 0}}, 0, {"가다"}},
        // Back in the input field after the notice, Esc ends the browser.
        {"second step",
         sizeof(ThesResult),
         {{XK_Return, 0}, {XK_Down, 0}, {XK_Return, 0}, {XK_Escape, 0}},
         1,
         {"가다", "떠나다"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(historyFile());
        auto& notices = watchNotices();
        installText("가다", 0);
        openBrowser();
        for (const auto& [key, modifiers] : c.keys)
            keys().pause(kSettleMs).key(key, modifiers);
        keys().pause(kSettleMs).key(XK_Escape); // closes the notice
        keys().pause(kSettleMs).text("1");      // typed into the document once the browser is gone
        quitAnswering(1);
        {
            test::RefusingHeap heap(c.refused);
            test::RefusingHeap::skipFirst(c.served);
            runLoop();
            EXPECT_GT(test::RefusingHeap::refusals(), 0) << c.name;
        }
        EXPECT_EQ(notices, std::vector<std::string>{"메모리 부족으로 복귀합니다."}) << c.name;
        EXPECT_EQ(docUtf8(), "1가다") << c.name;
        EXPECT_EQ(openPopupCount(), 0) << c.name;
        EXPECT_EQ(history(), c.history) << c.name;
    }
}

// The right mouse button in a window goes back to the input field instead of ending the browser:
// Tab then reaches the windows again and Enter on a word looks it up.
TEST_F(ThesaurusWindowTest, TheRightButtonGoesBackToTheInputField) {
    installText("가다", 0);
    openBrowser();
    keys().pause(kSettleMs).key(XK_Return);
    keys().pause(kSettleMs).mouse(kEvButton3Press, 300, 300).mouse(kEvButton3Release, 300, 300);
    keys().pause(kSettleMs).key(XK_Tab).pause(kSettleMs).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(history(), (std::vector<std::string>{"가다", "떠나다"}));
    EXPECT_EQ(openPopupCount(), 0);
}

// Every mark of a list line is drawn as the mark it is, not as a frame for a code without a glyph:
// the sense lines with their note brackets, and the kind marks of the part-of-speech view.
TEST_F(ThesaurusWindowTest, TheListMarksAreDrawn) {
    const struct {
        bool partOfSpeech;
        const char* golden;
    } views[] = {{false, "thesaurus_sense_lines"}, {true, "thesaurus_kind_marks"}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.golden);
        installText("가다", 0);
        openOptions();
        // "표제어 보이기" switched (on for the first view, off again for the second), and for the
        // second "보기 상태" to the part-of-speech view.
        keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
        if (view.partOfSpeech)
            keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Escape);
        openBrowser();
        keys().pause(kSettleMs).key(XK_Return);
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        EXPECT_TRUE(test::matchesGolden(*LoopShot::image, view.golden, "tests/edit/golden"));
    }
}

} // namespace
} // namespace qel

// The Hanja keys of the editor driven as a user presses them: F9 on a Hangul word and its candidate
// list, the bracket forms, F9 on Hanja back to Hangul, Alt+F9 with the line editor's F9, moving a
// candidate, and what the list shows on the screen.
#include "base/johab_literal.h"
#include "edit/doc_windows.h"
#include "lang/hanja/hanja_dic.h"
#include "lang/hanja/hanja_reading.h"
#include "lang/spell/spell_engine_state.h"
#include "storage/config.h"
#include "tests/support/main_loop_fixture.h"
#include "ui/input/input_method.h"
#include "ui/screen/toolbox.h"
#include "ui/toolkit/win_frame.h"

#include <cstdlib>
#include <fstream>

namespace qel {
namespace {

using test::LoopShot;
using namespace qel::literals;

class HanjaKeysTest : public test::MainLoopTest {
protected:
    void SetUp() override {
        test::MainLoopTest::SetUp();
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
    }
    // A document of one paragraph of this UTF-8 text, the cursor at index `cursor`.
    static void installText(std::string_view utf8, int cursor) {
        const std::vector<TextCode> codes = utf8ToText(utf8);
        ParaNode* head = test::makePara(test::Units(codes.begin(), codes.end()));
        initParaRing(head);
        installAndLayoutDoc(head);
        setCursor(head, cursor);
        scrollToCursor();
        curDocSlot().modified = kDocSaved;
    }
    static std::vector<TextCode> paraCodes() {
        const ParaNode* para = g_editState.curText;
        return {paraText(para), paraText(para) + para->length - 1};
    }
    static std::vector<TextCode> stored(std::string_view reading) {
        const std::vector<TextCode> r = utf8ToText(reading);
        const int n = static_cast<int>(r.size());
        auto found = lookupHanjaWords(r.data(), n);
        std::vector<TextCode> words;
        for (int i = 0; found && found[i]; ++i)
            words.push_back(found[i]);
        return words;
    }
    std::string userDic() const { return m_user.string() + "/hanja.dic"; }
};

// F9 on the last syllable of 한자 lists the dictionary's words; Enter takes the first, 漢字.
// Ins takes the Hanja(Hangul) form: six codes for two syllables, the cursor after the bracket.
TEST_F(HanjaKeysTest, F9ConvertsAWordAndInsWritesTheBracketForm) {
    const std::vector<TextCode> words = stored("한자");
    ASSERT_GE(words.size(), 2u);
    ASSERT_EQ(std::vector<TextCode>(words.begin(), words.begin() + 2), utf8ToText("漢字"));
    const struct {
        uint32_t key;
        const char* expected;
        int cursor;
    } cases[] = {{XK_Return, "a 漢字 b", 4}, {XK_Insert, "a 漢字(한자) b", 8}, {XK_Escape, "a 한자 b", 4}};
    for (const auto& c : cases) {
        installText("a 한자 b", 3);
        keys().key(XK_F9).pause(kSettleMs).key(c.key);
        quitAnswering(c.key == XK_Escape ? 0 : 1);
        runLoop();
        EXPECT_EQ(docUtf8(), c.expected);
        EXPECT_EQ(g_editState.cursorIndex, c.cursor) << c.expected;
        EXPECT_FALSE(std::filesystem::exists(userDic()));
    }
}

// Common words whose buckets were full when the dictionary was built, and 노예 whose source word
// writes 隸 in its unified form (KS X 1001 has it only as the compatibility ideograph U+F9B8): F9 on
// the last syllable lists the word's own Hanja, and Enter takes the first of them for the whole word.
TEST_F(HanjaKeysTest, F9OnCommonWordsTakesTheirHanja) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"a 회답 b", "a 回答 b"}, {"a 대차 b", "a 貸借 b"}, {"a 노예 b", "a 奴\uF9B8 b"}};
    for (const auto& c : cases) {
        installText(c.text, 3);
        keys().key(XK_F9).pause(kSettleMs).key(XK_Return);
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docUtf8(), c.expected);
        EXPECT_EQ(g_editState.cursorIndex, 4) << c.expected;
    }
}

// 하위 typed on the 2-set keyboard, F9: the list offers 下位 first, as the screen shows, and Enter
// converts the word to it. The source's line "하위:和解" (和解 reads 화해) is left out of the dictionary.
TEST_F(HanjaKeysTest, F9OnATypedWordListsItsOwnHanjaFirst) {
    const std::vector<TextCode> words = stored("하위");
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(std::vector<TextCode>(words.begin(), words.begin() + 2), utf8ToText("下位"));
    for (std::size_t i = 0; i + 1 < words.size(); i += 2)
        EXPECT_NE(std::vector<TextCode>(words.begin() + static_cast<long>(i), words.begin() + static_cast<long>(i) + 2),
                  utf8ToText("和解"));

    installLines({""});
    setCurrentKeyboard(kKbdHangul2);
    redrawScreen();
    LoopShot::arm(ui->screen, keys(), LoopShot::kBoxesByKeysLeft);
    keys().text("gkdnl").pause(kSettleMs).key(XK_F9);
    const std::size_t toTheList = keys().pending();
    keys().pause(kSettleMs).key(XK_Escape);
    quitAnswering(1);
    const std::size_t script = keys().pending();
    runLoop();
    const auto list = LoopShot::boxesByKeysLeft.find(script - toTheList);
    ASSERT_NE(list, LoopShot::boxesByKeysLeft.end());
    EXPECT_TRUE(test::matchesGolden(list->second, "hanja_list_typed", "tests/edit/golden"));

    installLines({""});
    setCurrentKeyboard(kKbdHangul2);
    keys().text("gkdnl").pause(kSettleMs).key(XK_F9).pause(kSettleMs).key(XK_Return);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "下位");
}

// 색상 and 사각 typed on the 2-set keyboard, F9: the list offers the common word first, 色相 (hue)
// before 色傷 and 四角 (square) before 死角, as the screen shows, and Enter writes it.
TEST_F(HanjaKeysTest, F9ListsTheCommonWordFirst) {
    const struct {
        const char* typed;
        const char* expected;
        const char* golden;
    } cases[] = {{"tortkd", "色相", "hanja_list_common_first"}, {"tkrkr", "四角", nullptr}};
    for (const auto& c : cases) {
        installLines({""});
        setCurrentKeyboard(kKbdHangul2);
        redrawScreen();
        if (c.golden)
            LoopShot::arm(ui->screen, keys(), LoopShot::kBoxesByKeysLeft);
        keys().text(c.typed).pause(kSettleMs).key(XK_F9);
        const std::size_t toTheList = keys().pending();
        keys().pause(kSettleMs).key(XK_Return);
        quitAnswering(1);
        const std::size_t script = keys().pending();
        runLoop();
        EXPECT_EQ(docUtf8(), c.expected);
        if (c.golden) {
            const auto list = LoopShot::boxesByKeysLeft.find(script - toTheList);
            ASSERT_NE(list, LoopShot::boxesByKeysLeft.end());
            EXPECT_TRUE(test::matchesGolden(list->second, c.golden, "tests/edit/golden"));
        }
    }
}

// A word the dictionary does not hold: the list holds the Hanja of its last syllable's reading and
// only that syllable is replaced; Tab turns to the level-2 page.
TEST_F(HanjaKeysTest, UnknownWordNarrowsToItsLastSyllable) {
    ASSERT_TRUE(stored("뷁뷁가").empty());
    const struct {
        std::vector<uint32_t> keys;
        TextCode expected;
    } cases[] = {{{XK_Return}, 0x4000}, {{XK_Right, XK_Return}, 0x4001}, {{XK_Tab, XK_Return}, 0x5318}};
    for (const auto& c : cases) {
        installText("뷁뷁가", 2);
        keys().key(XK_F9);
        for (uint32_t key : c.keys)
            keys().pause(kSettleMs).key(key);
        quitAnswering(1);
        runLoop();
        std::vector<TextCode> expected = utf8ToText("뷁뷁");
        expected.push_back(c.expected);
        EXPECT_EQ(paraCodes(), expected);
    }
}

// F9 on a Hanja run turns it back to Hangul with the initial-sound rule; 13 Hanja without a block
// are refused with a notice and left alone.
TEST_F(HanjaKeysTest, F9OnHanjaTurnsTheRunBackToHangul) {
    const struct {
        const char* text;
        int cursor;
        const char* expected;
    } cases[] = {
        {"年 가", 0, "년 가"}, {"年度", 1, "연도"}, {"羅列", 1, "나열"},
        {"分列", 1, "분열"},   {"陳列", 1, "진열"}, {"各列", 1, "각렬"},
    };
    for (const auto& c : cases) {
        installText(c.text, c.cursor);
        keys().key(XK_F9);
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docUtf8(), c.expected) << c.text;
    }
    auto& notices = watchNotices();
    const std::string thirteen = "一二三四五六七八九十百千萬";
    installText(thirteen, 12);
    keys().key(XK_F9).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(docUtf8(), thirteen);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front(), "13자 이상의 한자는 블록을 설정하여 변환하십시오.");
}

// Alt+F9 offers the word at the cursor; in the Hanja question F9 converts the word's last syllable
// and, after Left, the one before; Enter stores the word in the user's copy of the dictionary, and F9
// in the text then lists it. An answer that still holds Hangul adds nothing: digit 1 in the question's
// list takes the reading and leaves 가 as Hangul.
TEST_F(HanjaKeysTest, AltF9AddsAWordThatF9ThenLists) {
    ASSERT_TRUE(stored("뷁가").empty());
    installText("뷁가 ", 1);
    keys().key(XK_F9, kModAlt).pause(kSettleMs).key(XK_Return); // the Hangul, as offered
    keys().pause(kSettleMs).key(XK_F9).pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Return);
    runThenQuit();
    EXPECT_TRUE(stored("뷁가").empty());
    EXPECT_EQ(docUtf8(), "뷁가 ");

    ASSERT_TRUE(stored("갹가").empty());
    const std::vector<TextCode> word = {getHanjaReadingSet(johabOfCodePoint(U'갹'))[0], 0x4000};
    const struct {
        uint32_t key; // in the list of the last syllable
        std::vector<TextCode> added;
    } cases[] = {{XK_1, {}}, {XK_Return, word}};
    for (const auto& c : cases) {
        installText("갹가 ", 1);
        keys().key(XK_F9, kModAlt).pause(kSettleMs).key(XK_Return);
        keys().pause(kSettleMs).key(XK_F9).pause(kSettleMs).key(c.key);
        keys().key(XK_Left).key(XK_F9).pause(kSettleMs).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Return);
        runThenQuit();
        EXPECT_EQ(stored("갹가"), c.added);
    }
    EXPECT_TRUE(std::filesystem::exists(userDic()));
    EXPECT_EQ(docUtf8(), "갹가 ");

    keys().key(XK_F9).pause(kSettleMs).key(XK_Return);
    quitAnswering(1);
    runLoop();
    std::vector<TextCode> expected = word;
    expected.push_back(' ');
    EXPECT_EQ(paraCodes(), expected);
}

// M picks the first candidate up and M drops it on the second place: the dictionary keeps the new
// order, with no word lost; Del takes a candidate out of the dictionary.
TEST_F(HanjaKeysTest, MoveAndDeleteChangeTheDictionary) {
    const std::vector<TextCode> before = stored("한자");
    ASSERT_GE(before.size(), 4u);
    installText("한자", 1);
    keys().key(XK_F9).pause(kSettleMs).key(XK_m).key(XK_Right).key(XK_m).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    std::vector<TextCode> moved = before;
    std::swap_ranges(moved.begin(), moved.begin() + 2, moved.begin() + 2);
    EXPECT_EQ(stored("한자"), moved);

    // Esc left the cursor after the word.
    EXPECT_EQ(g_editState.cursorIndex, 2);
    setCursor(g_editState.curText, 1);
    keys().key(XK_F9).pause(kSettleMs).key(XK_Delete).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(stored("한자"), std::vector<TextCode>(moved.begin() + 2, moved.end()));
}

// The list's item 0 is the word's Hangul reading and the list opens on item 1, the first candidate:
// Enter takes that, digit 1 and Ctrl+F10 the reading (written back: the word stays Hangul), digit n
// item n - 1. The bracket forms (Ins, Shift+Tab, Shift+Enter), Del and M act on candidates only: on
// the reading they do nothing, and no candidate is dropped on it. The level-2 page of a syllable
// starts with the reading too.
TEST_F(HanjaKeysTest, ListItemZeroIsTheReading) {
    const std::vector<TextCode> before = stored("한자");
    ASSERT_GE(before.size(), 4u);
    ASSERT_EQ(textToUtf8(before.data(), 4), "漢字漢子");
    std::vector<TextCode> swapped = before;
    std::swap_ranges(swapped.begin(), swapped.begin() + 2, swapped.begin() + 2);
    const std::vector<TextCode> firstDeleted(before.begin() + 2, before.end());
    ASSERT_EQ(getHanjaReadingSet(johabOfCodePoint(U'가'))[0], 0x4000);
    const std::string level1 = textToUtf8(std::vector<TextCode>{0x4000}.data(), 1);
    const std::string level2 = textToUtf8(std::vector<TextCode>{0x5318}.data(), 1);
    using Key = std::pair<uint32_t, unsigned>;
    const Key ctrlF10{XK_F10, kModCtrl};
    const Key shiftTab{XK_Tab, kModShift};
    const Key left{XK_Left, 0}, right{XK_Right, 0}, enter{XK_Return, 0}, tab{XK_Tab, 0}, m{XK_m, 0};
    const struct {
        const char* what;
        const char* text;
        std::vector<Key> keys;
        std::string expected;
        bool written;
        const std::vector<TextCode>& dictionary;
    } cases[] = {
        {"Enter takes item 1", "a 한자 b", {enter}, "a 漢字 b", true, before},
        {"digit 1 is the reading", "a 한자 b", {{XK_1, 0}}, "a 한자 b", true, before},
        {"digit 2 the first candidate", "a 한자 b", {{XK_2, 0}}, "a 漢字 b", true, before},
        {"digit 3 the second", "a 한자 b", {{XK_3, 0}}, "a 漢子 b", true, before},
        {"Ctrl+F10 item 0", "a 한자 b", {ctrlF10}, "a 한자 b", true, before},
        {"Left to the reading, Enter", "a 한자 b", {left, enter}, "a 한자 b", true, before},
        {"Esc", "a 한자 b", {{XK_Escape, 0}}, "a 한자 b", false, before},
        {"Ins on the reading, then on item 1",
         "a 한자 b",
         {left, {XK_Insert, 0}, right, {XK_Insert, 0}},
         "a 漢字(한자) b",
         true,
         before},
        {"Shift+Tab on the reading, then on item 2",
         "a 한자 b",
         {left, shiftTab, right, right, shiftTab},
         "a 한자(漢子) b",
         true,
         before},
        {"Shift+Enter on item 2", "a 한자 b", {right, {XK_Return, kModShift}}, "a 한자(漢子) b", true, before},
        {"Del on the reading", "a 한자 b", {left, {XK_Delete, 0}, right, enter}, "a 漢字 b", true, before},
        {"Del on item 1, the list again on item 1",
         "a 한자 b",
         {{XK_Delete, 0}, enter},
         "a 漢子 b",
         true,
         firstDeleted},
        {"M on the reading picks nothing", "a 한자 b", {left, m, right, enter}, "a 漢字 b", true, before},
        {"item 1 is not dropped on the reading",
         "a 한자 b",
         {m, left, m, right, right, m, enter},
         "a 漢字 b",
         true,
         swapped},
        {"a syllable: Enter", "a 가 b", {enter}, "a " + level1 + " b", true, before},
        {"a syllable: digit 1", "a 가 b", {{XK_1, 0}}, "a 가 b", true, before},
        {"level 2: Enter", "a 가 b", {tab, enter}, "a " + level2 + " b", true, before},
        {"level 2: digit 1", "a 가 b", {tab, {XK_1, 0}}, "a 가 b", true, before},
        {"level 2: Ctrl+F10", "a 가 b", {tab, ctrlF10}, "a 가 b", true, before},
        {"level 2 and back: Enter", "a 가 b", {tab, tab, enter}, "a " + level1 + " b", true, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(userDic());
        // F9 on the word's last syllable.
        installText(c.text, static_cast<int>(utf8ToText(c.text).size()) - 3);
        keys().key(XK_F9);
        for (const Key& key : c.keys)
            keys().pause(kSettleMs).key(key.first, key.second);
        quitAnswering(c.written ? 1 : 0);
        runLoop();
        EXPECT_EQ(docUtf8(), c.expected);
        EXPECT_EQ(stored("한자"), c.dictionary);
    }
}

// The spelling user dictionary of the test's user directory, as a host registers it.
std::string& spellUserDir() {
    static std::string dir;
    return dir;
}

// Del in the candidate list also takes the word out of the spelling user dictionary, which is
// saved at once since no check holds it open; the user's other words stay.
TEST_F(HanjaKeysTest, DeletingACandidateTakesItOutOfTheUserDictionary) {
    const std::vector<TextCode> before = stored("한자");
    ASSERT_GE(before.size(), 4u);
    spellUserDir() = m_user.string();
    setSpellAllocFn([](int32_t n) { return std::malloc(static_cast<std::size_t>(n)); });
    setSpellReallocFn([](void* p, int32_t n) { return std::realloc(p, static_cast<std::size_t>(n)); });
    setSpellFreeFn([](void* p) { std::free(p); });
    setSpellPathFn([](int slot, char* buffer, std::size_t size) {
        std::snprintf(buffer, size, "%s/%s", spellUserDir().c_str(), slot == kSlotUserDic ? "user30.dic" : "none");
        return buffer;
    });
    const std::vector<TextCode> first = {before[0], before[1], 0};
    const std::vector<TextCode> other = utf8ToText("한 글+날");
    ASSERT_EQ(openUserDic(), 0);
    for (const std::vector<TextCode>& word : {first, other}) {
        std::vector<TextCode> typed = word;
        if (typed.back() != 0)
            typed.push_back(0);
        UserDicRecord r;
        ASSERT_EQ(makeUserRecord(typed.data(), r, true, false), 0);
        spellEngine().userDic.records.push_back(r);
    }
    std::sort(spellEngine().userDic.records.begin(), spellEngine().userDic.records.end(),
              [](const UserDicRecord& a, const UserDicRecord& b) { return a.word < b.word; });
    spellEngine().userDic.changed = true;
    ASSERT_EQ(saveUserDic(), 0);
    closeUserDic();

    installText("한자", 1);
    keys().key(XK_F9).pause(kSettleMs).key(XK_Delete).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(stored("한자"), std::vector<TextCode>(before.begin() + 2, before.end()));
    ASSERT_EQ(openUserDic(), 0);
    EXPECT_EQ(userDicCount(), 1);
    EXPECT_EQ(findUserDicWord(first.data()), -2);
    std::vector<TextCode> typed = other;
    typed.push_back(0);
    EXPECT_EQ(findUserDicWord(typed.data()), 0);
}

// The list as the user sees it over the text: the title, the candidates in four columns, the help
// line of a word's list.
TEST_F(HanjaKeysTest, CandidateListOnTheScreen) {
    installText("한자", 1);
    redrawScreen();
    keys().key(XK_F9);
    shotOfOpenBox();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "hanja_list", "tests/edit/golden"));

    // Tab turns to the second level's page, its Hanja drawn from the fallback fonts.
    installText("가", 0);
    redrawScreen();
    keys().key(XK_F9).pause(kSettleMs).key(XK_Tab);
    shotOfOpenBox();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "hanja_list_level2", "tests/edit/golden"));
}

// Ctrl+F9 picks a Hanja by radical (the first, 一), stroke group and character and types it at the
// cursor; Esc in the Hanja list goes back to the stroke list and Esc there to the radicals, so the
// same keys after them still reach the same Hanja. Esc in the radical list inserts nothing.
TEST_F(HanjaKeysTest, CtrlF9InsertsAHanjaPickedByRadical) {
    const struct {
        std::vector<uint32_t> keys;
        const char* expected;
    } cases[] = {
        // Radical 1 (一), no extra stroke: 一 itself (Unihan kRSUnicode 1.0).
        {{XK_Return, XK_Return, XK_Return}, "a一b"},
        // Radical 2 (丨), one extra stroke: 丩 (kRSUnicode 2.1).
        {{XK_Right, XK_Return, XK_Right, XK_Return, XK_Return}, "a丩b"},
        {{XK_Return, XK_Return, XK_Escape, XK_Escape, XK_Return, XK_Return, XK_Return}, "a一b"},
        {{XK_Escape}, "ab"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        installText("ab", 1);
        keys().key(XK_F9, kModCtrl);
        for (uint32_t key : cases[i].keys)
            keys().pause(kSettleMs).key(key);
        quitAnswering(i + 1 == std::size(cases) ? 0 : 1);
        runLoop();
        EXPECT_EQ(docUtf8(), cases[i].expected) << i;
        EXPECT_EQ(g_editState.cursorIndex, i + 1 == std::size(cases) ? 1 : 2) << i;
    }
}

// The Hanja keyboard by meaning and reading: 하늘천 and Enter types 天 (hjmean.dat); a meaning the
// file does not hold types nothing and the keyboard asks again.
TEST_F(HanjaKeysTest, MeaningKeyboardTypesTheHanjaOfAMeaningAndReading) {
    const struct {
        const char* keys;
        const char* expected;
    } cases[] = {{"gksmfcjs\n", "a天b"}, {"rkrk\ngksmfcjs\n", "a天b"}, {"rkrk\n", "ab"}};
    for (const auto& c : cases) {
        installText("ab", 1);
        setCurrentKeyboard(kKbdHanjaMeaning);
        keys().text(c.keys);
        quitAnswering(std::string_view(c.expected) == "ab" ? 0 : 1);
        runLoop();
        EXPECT_EQ(docUtf8(), c.expected) << c.keys;
    }
}

// The toolbox's "한자사전" button is F9: pressed with the mouse on 한자 it opens the candidate list,
// and Enter takes 漢字.
TEST_F(HanjaKeysTest, ToolboxButtonOpensTheCandidateList) {
    installText("a 한자 b", 3);
    g_config.set(cfg::kToolbox, 1);
    setToolboxDefaults(kToolboxDefaultCount);
    const auto& table = toolboxCmdTable();
    const auto* hanja = std::find_if(table.begin(), table.end(),
                                     [](const ToolboxCmd& c) { return std::string_view(c.listName) == "한자사전"_jh; });
    ASSERT_NE(hanja, table.end());
    g_toolbox.entries[0].cmd = static_cast<int16_t>(hanja - table.begin());
    calcTextWin();
    redrawScreen();
    const ToolboxEntry& button = g_toolbox.entries[0];
    keys().click(button.x + 10, button.y + 10).pause(kSettleMs).key(XK_Return);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "a 漢字 b");
}

// Ctrl+F9 in the Hanja question of Alt+F9 picks a Hanja by radical into the answer: 一 for each
// syllable, typed over the offered Hangul, is stored as the word's Hanja.
TEST_F(HanjaKeysTest, CtrlF9InTheQuestionPicksHanjaByRadical) {
    ASSERT_TRUE(stored("갹가").empty());
    installText("갹가 ", 1);
    keys().key(XK_F9, kModAlt).pause(kSettleMs).key(XK_Return);
    keys().pause(kSettleMs).key(XK_End).key(XK_BackSpace).key(XK_BackSpace);
    for (int i = 0; i < 2; ++i)
        keys().key(XK_F9, kModCtrl).pause(kSettleMs).key(XK_Return).key(XK_Return).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Return);
    runThenQuit();
    EXPECT_EQ(stored("갹가"), utf8ToText("一一"));
    EXPECT_EQ(docUtf8(), "갹가 ");
}

// The radical list, its stroke groups and the Hanja of a group as the user sees them over the text.
TEST_F(HanjaKeysTest, RadicalListsOnTheScreen) {
    const struct {
        std::vector<uint32_t> keys;
        const char* golden;
    } cases[] = {{{}, "hanja_radicals"}, {{XK_Return}, "hanja_strokes"}, {{XK_Return, XK_Return}, "hanja_of_radical"}};
    for (const auto& c : cases) {
        installText("ab", 1);
        redrawScreen();
        keys().key(XK_F9, kModCtrl);
        for (uint32_t key : c.keys)
            keys().pause(kSettleMs).key(key);
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        keys().pause(kSettleMs);
        for (std::size_t i = 0; i <= c.keys.size(); ++i)
            keys().key(XK_Escape);
        runThenQuit();
        ASSERT_TRUE(LoopShot::image.has_value()) << c.golden;
        EXPECT_TRUE(test::matchesGolden(*LoopShot::image, c.golden, "tests/edit/golden"));
        EXPECT_EQ(docUtf8(), "ab");
    }
}

} // namespace
} // namespace qel

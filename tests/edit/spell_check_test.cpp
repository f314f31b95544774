// The spelling check as a user drives it through the editing loop: F8 and the scope list, the
// prompt in the bottom pane with the reported word highlighted, a correction typed over the word
// and remembered in the user's replace buffer, the scopes, objects in the text, and collecting mode
// with its list. The installed dictionaries are read from a private directory that links them.
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/ctrl_codes.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "lang/spell/spell_dic_format.h"
#include "lang/spell/spell_engine.h"
#include "objects/table_cells.h"
#include "storage/config.h"
#include "tests/support/menu_keys.h"
#include "tests/support/spell_loop_fixture.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/spell_check.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/mode_answers.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>

namespace qel {
namespace {

using namespace qel::literals;

// The words the prompt showed, in order, with where they stood.
struct Reported {
    std::string word;
    int para = 0;
    int index = 0;
    int text = kSubMainText; // the sub-text kind, kSubBoxCell for a table cell
    bool operator==(const Reported&) const = default;
};

int currentTextKind() {
    if (g_docWindows.editCtx == kEditMainText)
        return kSubMainText;
    return g_docWindows.editCtx == kEditTable ? kSubBoxCell : g_docWindows.subText.kind;
}

struct PromptWatch {
    static inline std::vector<Reported> words;
    static inline std::optional<PixelImage> first;
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(MemoryVideo& video, ScriptedKeyboard& keyboard) {
        words.clear();
        first.reset();
        screen = &video;
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            const EditState& s = g_editState;
            if (g_spellCheck.paneOpen && s.blockMode == kBlockOrdinary && s.blockStartPara == s.blockEndPara) {
                Reported r{textToUtf8(paraText(s.blockStartPara) + s.blockStartIndex,
                                      static_cast<std::size_t>(s.blockEndIndex - s.blockStartIndex)),
                           s.blockStartPara->number, s.blockStartIndex, currentTextKind()};
                if (words.empty() || !(words.back() == r))
                    words.push_back(r);
                if (!first)
                    first = screen->image();
            }
            return keys->wait(timeoutMs);
        };
    }
};

class SpellCheckTest : public test::SpellLoopTest {
protected:
    void SetUp() override {
        test::SpellLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        settleScreenColours();
        PromptWatch::arm(ui->screen, keys());
    }

    // A document of these UTF-8 paragraphs, the cursor at `cursor` in the first.
    static void installText(const std::vector<std::string>& paras, int cursor = 0) {
        ParaNode* head = nullptr;
        ParaNode* last = nullptr;
        for (const std::string& utf8 : paras) {
            const std::vector<TextCode> codes = utf8ToText(utf8);
            ParaNode* node = test::makePara(test::Units(codes.begin(), codes.end()));
            if (!head) {
                head = node;
                initParaRing(head);
            } else {
                linkParaAfter(last, node);
            }
            last = node;
        }
        installAndLayoutDoc(head);
        setCursor(head, cursor);
        scrollToCursor();
        curDocSlot().modified = kDocSaved;
    }

    // F8 and the scope: 0 from the cursor, 1 the whole text, 2 the word, 3 collecting; -1 none is
    // asked (a block is marked).
    void startCheck(int scope) {
        keys().key(XK_F8).pause(kSettleMs);
        if (scope < 0)
            return;
        for (int i = 0; i < scope; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
    }
    // The next key at the prompt, after a pause that lets the watch see it.
    void answer(uint32_t keysym, unsigned modifiers = 0) { keys().key(keysym, modifiers).pause(kSettleMs); }

    std::vector<uint8_t> userFile(const char* name) const {
        std::ifstream in(m_user / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::vector<std::string> reportedWords() {
        std::vector<std::string> out;
        for (const Reported& r : PromptWatch::words)
            out.push_back(r.word);
        return out;
    }
};

// Little-endian bytes of a text's codes, as the replace buffer stores words.
std::vector<uint8_t> codeBytes(std::string_view utf8) {
    std::vector<uint8_t> out;
    for (TextCode c : utf8ToText(utf8)) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

bool holds(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// F8 from the start: the first wrong word is highlighted in the text with the pane below; F2
// types a correction over it, the check goes on to the next wrong word, Esc ends it. The text
// holds the correction and the user's replace buffer the pair.
TEST_F(SpellCheckTest, F8HighlightsTheFirstWrongWordAndF2CorrectsIt) {
    installText({"학교에서 하었다 작는 나무"});
    startCheck(0);
    answer(XK_F2);
    keys().text("did");
    answer(XK_Return);
    answer(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(reportedWords(), (std::vector<std::string>{"하었다", "작는"}));
    EXPECT_EQ(docUtf8(), "학교에서 did 작는 나무");
    ASSERT_TRUE(PromptWatch::first.has_value());
    EXPECT_TRUE(test::matchesGolden(*PromptWatch::first, "spell_prompt", "tests/edit/golden"));
    const std::vector<uint8_t> remembered = userFile("a_i.dat");
    EXPECT_TRUE(holds(remembered, codeBytes("하었다")));
    EXPECT_TRUE(holds(remembered, codeBytes("did")));
    EXPECT_FALSE(g_docWindows.bottomPaneOpen);
    EXPECT_FALSE(g_graphics.statusLineShown) << "the status line shown for the check is hidden again";
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
}

// What the analyser refuses reaches the prompt word by word: a stem that dropped its ㄹ before 다,
// the copula written apart from its noun (a spacing report over both words, then the copula's
// part alone when the user passes over it) and 하 with 아; the forms beside them are words (만든,
// 빨간, the copula after 서).
TEST_F(SpellCheckTest, TheAnalysersVerdictsReachThePrompt) {
    installText({"만드다 만든 빨간 학교 였다 가서였다 하았다"});
    startCheck(0);
    for (int i = 0; i < 5; ++i)
        answer(XK_Return);
    runThenQuit();
    EXPECT_EQ(PromptWatch::words,
              (std::vector<Reported>{{"만드다", 0, 0}, {"학교 였다", 0, 10}, {"였다", 0, 13}, {"하았다", 0, 21}}));
}

// Where each scope starts and ends: from a cursor inside a word the check starts at the word's
// start; the word scope checks one word and shows no end message; the whole text starts at the
// first paragraph; a marked block ends with its last paragraph.
TEST_F(SpellCheckTest, ScopesChooseWhatIsChecked) {
    struct Case {
        const char* what;
        std::vector<std::string> paras;
        int cursor;
        int scope;
        std::vector<Reported> expected;
        bool endMessage;
    };
    const Case cases[] = {
        {"inside a word", {"학교 하었다 작는"}, 4, 0, {{"하었다", 0, 3}, {"작는", 0, 7}}, true},
        {"the word", {"학교 하었다 작는"}, 4, 2, {{"하었다", 0, 3}}, false},
        {"from the cursor", {"작는 학교", "하었다"}, 3, 0, {{"하었다", 1, 0}}, true},
        {"the whole text", {"작는 학교", "하었다"}, 3, 1, {{"작는", 0, 0}, {"하었다", 1, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installText(c.paras, c.cursor);
        std::vector<std::string>& notices = watchNotices();
        startCheck(c.scope);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            answer(XK_Return);
        if (c.endMessage)
            answer(XK_Return);
        quitAnswering(0);
        PromptWatch::arm(ui->screen, keys());
        runLoop();
        g_mainLoop.quit = false;
        EXPECT_EQ(PromptWatch::words, c.expected);
        const bool ended = std::any_of(notices.begin(), notices.end(), [](const std::string& n) {
            return n.find("맞춤법 검사가 끝났습니다") != std::string::npos;
        });
        EXPECT_EQ(ended, c.endMessage);
    }
}

// Objects in the text are checked one level down, after the paragraph holding them: a table's
// cells in order, then its caption; a footnote's text. A paragraph longer than one run of 3056
// codes is checked in runs.
TEST_F(SpellCheckTest, ObjectsAndLongParagraphsAreChecked) {
    std::string longText;
    while (longText.size() < 3060 * 3)
        longText += "학교 나무 하늘 ";
    const int wrongAt = static_cast<int>(utf8ToText(longText).size());
    longText += "하었다";
    installText({"작는 표", "주석", longText});
    ParaNode* head = g_editState.curText;
    setCursor(head, 5);
    BoxObj* table = insTableByWidths(1, 3, std::array<int32_t, 3>{1500, 1500, 1500});
    ASSERT_NE(table, nullptr);
    const char* const cells[] = {"하었다", "학교", "솔직이"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fillCellFromText(table, i, utf8ToText(cells[i])));
    auto setRingText = [](ParaNode* ring, std::string_view utf8) {
        const std::vector<TextCode> codes = utf8ToText(utf8);
        ASSERT_TRUE(insParaBlanks(ring, 0, 0, static_cast<int>(codes.size()), 0));
        std::copy(codes.begin(), codes.end(), paraText(ring));
    };
    setRingText(table->caption, "작는 표");
    table->hasCaption = 1;
    // The table stands in a paragraph of its own; the note goes after "주석".
    ParaNode* noted = head->next->next;
    ASSERT_EQ(textToUtf8(paraText(noted), 2), "주석");
    setCursor(noted, 2);
    ASSERT_TRUE(insCodeAtCursor(kCodeNote));
    auto* note = getCodePayload<NotePayload>(paraText(noted) + 2);
    ASSERT_NE(note, nullptr);
    setRingText(note->text, "주석의 하었다");
    layoutWholeDoc();
    setCursor(head, 0);
    scrollToCursor();
    curDocSlot().modified = kDocSaved;

    startCheck(0);
    for (int i = 0; i < 6; ++i)
        answer(XK_Return);
    answer(XK_Return); // the end message
    quitAnswering(0);  // nothing was corrected: the document is as it was, no save question
    runLoop();
    EXPECT_EQ(PromptWatch::words, (std::vector<Reported>{{"작는", 0, 0},
                                                         {"하었다", 0, 0, kSubBoxCell},
                                                         {"솔직이", 0, 0, kSubBoxCell},
                                                         {"작는", 0, 0, kSubTableCaption},
                                                         {"하었다", 0, 4, kSubFootnote},
                                                         {"하었다", 3, wrongAt}}));
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
}

// The prompt's suggestion grid for a predicate and its auxiliary written solid (spaced at the
// auxiliary), a non-standard verb given its standard form in the ending it was written with (the
// 으 of 잠그- dropped before 아), and a non-standard ending on an ㅂ-irregular stem: the first
// suggestion is shown with its explanation, and its digit puts it into the text.
TEST_F(SpellCheckTest, SuggestionsOfEachKindAreTakenByTheirDigit) {
    struct Case {
        const char* text;
        const char* corrected;
        const char* golden;
    };
    const Case cases[] = {
        {"책을 읽어보다", "책을 읽어 보다", "spell_suggest_auxiliary"},
        {"문을 잠궈 둔다", "문을 잠가 둔다", "spell_suggest_reinflected"},
        {"정말 고마웁니다", "정말 고맙습니다", "spell_suggest_standard_ending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        installText({c.text});
        startCheck(0);
        answer(XK_1);
        answer(XK_Return); // the end message
        quitAnswering(1);
        PromptWatch::arm(ui->screen, keys());
        runLoop();
        g_mainLoop.quit = false;
        EXPECT_EQ(docUtf8(), c.corrected);
        ASSERT_TRUE(PromptWatch::first.has_value());
        EXPECT_TRUE(test::matchesGolden(*PromptWatch::first, c.golden, "tests/edit/golden"));
    }
}

// F3 lets a word pass for the rest of the session, F4 adds it to the user dictionary for good:
// neither is reported again, and only the added word is written to the user's dictionary.
TEST_F(SpellCheckTest, SkippedAndAddedWordsAreNotReportedAgain) {
    installText({"하었다 작는 하었다 작는"});
    startCheck(0);
    answer(XK_F3);
    answer(XK_F4);
    answer(XK_Return); // the end message
    runThenQuit();
    EXPECT_EQ(reportedWords(), (std::vector<std::string>{"하었다", "작는"}));
    // As shut-down keeps it, read back as the next run reads it.
    ASSERT_EQ(saveUserDic(), 0);
    closeSpellDics(false);
    ASSERT_TRUE(std::filesystem::exists(m_user / "user30.dic"));
    ASSERT_EQ(openSpellDics(), 0);
    auto terminated = [](std::string_view utf8) {
        std::vector<TextCode> codes = utf8ToText(utf8);
        codes.push_back(0);
        return codes;
    };
    EXPECT_GE(findUserDicWord(terminated("작는").data()), 0);
    EXPECT_EQ(findUserDicWord(terminated("하었다").data()), -2);
    closeSpellDics(false);
}

// A marked block is checked without a scope question, up to the end of its last paragraph.
TEST_F(SpellCheckTest, ABlockIsCheckedWithoutAScopeQuestion) {
    installText({"하었다", "학교 작는", "하었다"});
    ParaNode* second = g_editState.curText->next;
    g_editState.blockMode = kBlockOrdinary;
    g_editState.blockStartPara = second;
    g_editState.blockStartIndex = 0;
    g_editState.blockEndPara = second;
    g_editState.blockEndIndex = 2;
    startCheck(-1);
    answer(XK_Return);
    answer(XK_Return); // the end message
    runThenQuit();
    EXPECT_EQ(PromptWatch::words, (std::vector<Reported>{{"작는", 1, 3}}));
}

// Without a language to check, the check says so and checks nothing.
TEST_F(SpellCheckTest, NoLanguageChosenOnlySaysSo) {
    for (SpellOption o : {kOptCheckHangul, kOptCheckHanja, kOptCheckEnglish})
        setSpellOption(o, 0);
    installText({"하었다"});
    std::vector<std::string>& notices = watchNotices();
    startCheck(0);
    answer(XK_Return);
    runThenQuit();
    EXPECT_TRUE(PromptWatch::words.empty());
    EXPECT_EQ(notices, (std::vector<std::string>{"검사대상 언어를 먼저 선정하십시오."}));
}

// Collecting mode over 101 wrong words: the first 100 are collected, the walk stops with "too many
// wrong words", and the list still comes; an edited record goes into the text after the question.
TEST_F(SpellCheckTest, CollectingStopsAtAHundredWordsAndTheListStillApplies) {
    installText(std::vector<std::string>(101, "하었다"));
    startCheck(3);
    // The list: Enter edits the first record's context, Esc ends the list, Enter answers yes.
    answer(XK_Return);
    keys().text("ok");
    answer(XK_Return);
    answer(XK_Escape);
    answer(XK_Return);
    answer(XK_Return); // the error message
    quitAnswering(1);
    std::vector<std::string>& notices = watchNotices();
    runLoop();
    EXPECT_TRUE(PromptWatch::words.empty()) << "collecting asks nothing per word";
    EXPECT_EQ(test::textOf(paraText(g_editState.curText), 2), "ok");
    EXPECT_EQ(docUtf8().substr(0, 12), "ok\n하었다");
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const std::string& n) {
        return n.find("틀린 말이 너무 많습") != std::string::npos;
    })) << ::testing::PrintToString(notices);
}

// Tab in the list sorts the records by their word, the next Tab by their place again: Enter then
// edits the first record of that order.
TEST_F(SpellCheckTest, TabSortsTheListByWordThenByPlace) {
    struct Case {
        int tabs;
        const char* expected;
    };
    for (const Case& c : {Case{0, "x\n작는"}, Case{1, "하었다\nx"}, Case{2, "x\n작는"}}) {
        SCOPED_TRACE(c.tabs);
        installText({"하었다", "작는"});
        startCheck(3);
        for (int i = 0; i < c.tabs; ++i)
            answer(XK_Tab);
        answer(XK_Return);
        keys().text("x");
        answer(XK_Return);
        answer(XK_Escape);
        answer(XK_Return); // apply the changes
        answer(XK_Return); // the end message
        quitAnswering(1);
        runLoop();
        g_mainLoop.quit = false;
        EXPECT_EQ(docUtf8(), c.expected);
    }
}

// Two records in one paragraph are applied last first, so the first one's change of length does
// not move the second; of two wrong words whose contexts overlap only the first is collected.
TEST_F(SpellCheckTest, CollectedChangesApplyLastFirstAndOverlapsCollectOnce) {
    installText({"하었다 학교 나무 하늘 사과를 먹었다 작는", "학교 하었다 작는"});
    startCheck(3);
    // Records: 하었다 (para 0), 작는 (para 0), 하었다 (para 1; 작는 after it overlaps).
    answer(XK_Return);
    keys().text("a");
    answer(XK_Return);
    answer(XK_Down);
    answer(XK_Return);
    keys().text("bcdefgh");
    answer(XK_Return);
    answer(XK_Escape);
    answer(XK_Return);
    answer(XK_Return); // the end message
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "a 나무 하늘 사과를 bcdefgh\n학교 하었다 작는");
}

// What the screen showed each time a key came in a new state: the boxes open, the suggestion
// grid, whether the confusable list or the dictionary window was up, where the cursor stood; the
// image is the last one drawn in that state.
struct Waited {
    int boxes = 0;
    std::vector<std::string> items;
    bool confusList = false;
    bool dictWindow = false;
    int paneState = 0;
    int helpTopic = 0;            // of what waits for the key
    bool statusRowToPane = false; // the status line leaves its row to the bottom pane
    int cursorPara = 0;
    int cursorIndex = 0;
    PixelImage screen;
    bool sameState(const Waited& o) const {
        return boxes == o.boxes && items == o.items && confusList == o.confusList && dictWindow == o.dictWindow &&
               paneState == o.paneState && helpTopic == o.helpTopic && statusRowToPane == o.statusRowToPane &&
               cursorPara == o.cursorPara && cursorIndex == o.cursorIndex;
    }
};

struct StateWatch {
    static inline std::vector<Waited> states;
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(MemoryVideo& video, ScriptedKeyboard& keyboard) {
        states.clear();
        screen = &video;
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            // The screen is taken when a key of the script is due, after the loop has settled.
            const int ready = keys->wait(timeoutMs);
            if (ready <= 0)
                return ready;
            Waited w;
            w.boxes = openPopupCount();
            if (g_spellCheck.paneOpen)
                for (const TextCode* item : g_spellCheck.items)
                    w.items.push_back(
                        textToUtf8(item + 1, static_cast<std::size_t>(std::char_traits<TextCode>::length(item + 1))));
            w.confusList = findListOwner(help_topic::kConfusableList) != nullptr;
            w.dictWindow = g_dictWindow.running;
            w.paneState = g_spellCheck.paneState;
            w.helpTopic = currentHelpTopic();
            w.statusRowToPane = isBottomPaneOpen();
            w.cursorPara = g_editState.cursorPara->number;
            w.cursorIndex = g_editState.cursorIndex;
            if (states.empty() || !states.back().sameState(w))
                states.push_back(std::move(w));
            states.back().screen = screen->image();
            return ready;
        };
    }
    // The first state that the test picks, or null.
    template <typename Pick>
    static const Waited* find(Pick pick) {
        for (const Waited& w : states)
            if (pick(w))
                return &w;
        return nullptr;
    }
};

// The digit of a suggestion puts it in place of the word, and the pair goes into the user's
// replace buffer; with the automatic run on, the next time the word is met the remembered
// correction is taken without a key.
TEST_F(SpellCheckTest, ADigitTakesItsSuggestionAndTheAutomaticRunTakesItAgain) {
    setSpellOption(kOptAutoRun, 1);
    installText({"하었다 학교 하었다"});
    StateWatch::arm(ui->screen, keys());
    startCheck(0);
    answer(XK_1);
    answer(XK_Return); // the end message
    quitAnswering(1);
    runLoop();
    const Waited* prompt = StateWatch::find([](const Waited& w) { return !w.items.empty(); });
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(test::matchesGolden(prompt->screen, "spell_suggestion_grid", "tests/edit/golden"));
    const std::string first = prompt->items[0];
    EXPECT_EQ(docUtf8(), first + " 학교 " + first) << "the second one was taken without a key";
    const std::vector<uint8_t> remembered = userFile("a_i.dat");
    EXPECT_TRUE(holds(remembered, codeBytes("하었다")));
    EXPECT_TRUE(holds(remembered, codeBytes(first)));
    EXPECT_EQ(std::count_if(StateWatch::states.begin(), StateWatch::states.end(),
                            [](const Waited& w) { return !w.items.empty() && w.boxes == 0; }),
              1)
        << "one prompt waited for a key";
}

// A paragraph of words writers often get wrong, two of them before a sentence mark: each is
// reported without its mark, the grid shows the right form as its first suggestion, and the digit
// puts it in place of the word and keeps the mark.
TEST_F(SpellCheckTest, TheFirstSuggestionIsTheRightFormAndTheMarkStays) {
    installText({"됬다. 몇일, 찌게"});
    StateWatch::arm(ui->screen, keys());
    startCheck(0);
    for (int i = 0; i < 3; ++i)
        answer(XK_1);
    answer(XK_Return); // the end message
    quitAnswering(1);
    runLoop();
    std::vector<const Waited*> prompts;
    for (const Waited& w : StateWatch::states)
        if (!w.items.empty() && w.boxes == 0)
            prompts.push_back(&w);
    const std::vector<std::string> firsts = {"됐다", "며칠", "찌개"};
    ASSERT_EQ(prompts.size(), firsts.size());
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        SCOPED_TRACE(firsts[i]);
        EXPECT_EQ(prompts[i]->items[0], firsts[i]);
        EXPECT_TRUE(test::matchesGolden(prompts[i]->screen, "spell_first_suggestion_" + std::to_string(i + 1),
                                        "tests/edit/golden"));
    }
    EXPECT_EQ(docUtf8(), "됐다. 며칠, 찌개");
}

// A sentence of everyday words (the particle 서 after 혼자, a question clause with its particle)
// passes the check; the short stem before a vowel after it is the one word reported, its long
// stem's form first, and the digit puts that in place.
TEST_F(SpellCheckTest, EverydayWordsPassAndAShortStemBeforeAVowelGetsItsLongForm) {
    installText({"혼자서 무엇을 해야 하는지를 몰랐지만 갖으므로"});
    startCheck(0);
    answer(XK_1);
    answer(XK_Return); // the end message
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(reportedWords(), (std::vector<std::string>{"갖으므로"}));
    EXPECT_EQ(docUtf8(), "혼자서 무엇을 해야 하는지를 몰랐지만 가지므로");
}

// A short office letter passes the check but for its one misspelling: 님 after a title with its
// particle, 드리다 after the noun of a request, a native numeral's determiner, the copula's 인
// contracted after 뭐, 서 after a place. The contraction written wrongly is the one word reported,
// the prompt shows its uncontracted form first, and the digit 1 puts that in place.
TEST_F(SpellCheckTest, AnOfficeLetterHasOnlyItsMisspellingReported) {
    const auto letter = [](const char* word) {
        return std::vector<std::string>{"팀장님께,", "부탁드립니다. 열두 명이 뭔가 물었는데",
                                        std::string("회의 일정이 ") + word + ".",
                                        "서울서 오신 고객님들께도 연락드리겠습니다."};
    };
    const auto joined = [](const std::vector<std::string>& paras) {
        std::string out;
        for (const std::string& p : paras)
            out += (out.empty() ? "" : "\n") + p;
        return out;
    };
    installText(letter("바꼈습니다"));
    startCheck(0);
    answer(XK_1);
    answer(XK_Return); // the end message
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(reportedWords(), (std::vector<std::string>{"바꼈습니다"}));
    ASSERT_TRUE(PromptWatch::first.has_value());
    EXPECT_TRUE(test::matchesGolden(*PromptWatch::first, "spell_office_letter", "tests/edit/golden"));
    EXPECT_EQ(docUtf8(), joined(letter("바뀌었습니다")));
}

// A dictionary found damaged is named in the message the check shows, whatever file the engine
// opened after it: the main dictionary cut short (found while the set opens, after its information
// file), its pages changed (found at the first word looked up, after the whole set opened) and the
// English word list without its buckets (found at the first English word). The user has used the
// check before, so a remembered correction opens last.
TEST_F(SpellCheckTest, ADamagedDictionaryIsNamedInItsMessage) {
    auto terminated = [](std::string_view utf8) {
        std::vector<TextCode> codes = utf8ToText(utf8);
        codes.push_back(0);
        return codes;
    };
    ASSERT_EQ(openSpellDics(), 0);
    ASSERT_EQ(rememberCorrection(terminated("하었다").data(), terminated("하였다").data()), 0);
    closeSpellDics(false);
    ASSERT_TRUE(std::filesystem::exists(m_user / "a_i.dat"));

    using Bytes = std::vector<uint8_t>;
    auto header = [](DicKind kind, const Bytes& bytes) {
        DicHeader h;
        EXPECT_TRUE(unpackDicHeader(kind, std::span(bytes).first(kDicHeaderSize), h));
        return h;
    };
    const struct {
        const char* what;
        const char* file;
        std::function<void(Bytes&)> damage;
        const char* text;
        const char* message;
    } cases[] = {
        {"the main dictionary cut short", "natmal3.dic", [](Bytes& bytes) { bytes.resize(bytes.size() / 2); }, "학교",
         " 사전파일이 손상되어 있습니다."},
        {"the main dictionary's pages changed", "natmal3.dic",
         [&](Bytes& bytes) {
             // Every page starts with an entry that shares codes with no word before it.
             const DicHeader h = header(DicKind::Main, bytes);
             for (uint32_t p = 0; p < h.pageCount; ++p) {
                 const std::span page(bytes.data() + h.firstPageOffset + std::size_t{p} * kMainPageSize, kMainPageSize);
                 std::fill(page.begin(), page.end(), uint8_t{0});
                 page[0] = 1;
                 page[1] = 0x11;
                 scrambleWords(page, static_cast<uint16_t>(p));
             }
         },
         "학교", " 사전파일이 손상되어 있습니다."},
        {"the English word list without its buckets", "engdic.dic",
         [&](Bytes& bytes) { bytes.resize(header(DicKind::English, bytes).dataOffset + kEngTablesBytes); }, "hello",
         " 는 손상된 파일입니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = m_dict / c.file;
        std::ifstream in(std::filesystem::read_symlink(file), std::ios::binary);
        Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        c.damage(bytes);
        const std::filesystem::path installed = std::filesystem::read_symlink(file);
        std::filesystem::remove(file);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        installText({c.text});
        std::vector<std::string>& notices = watchNotices();
        startCheck(0);
        answer(XK_Escape);
        answer(XK_Escape);
        runThenQuit();
        // The message names the file by its whole path, or by its name when the path is long.
        const std::string path = file.string();
        const std::string named = path.size() <= kMaxWholeFileNamePrefix ? path : c.file;
        EXPECT_EQ(notices, std::vector<std::string>{named + c.message});
        closeSpellDics(false);
        std::filesystem::remove(file);
        std::filesystem::create_symlink(installed, file);
    }
}

// The message of a damaged main dictionary as the user sees it: the file's name, a blank, and what
// is wrong with it. The dictionaries lie deep enough that the message names the file alone.
TEST_F(SpellCheckTest, TheDamagedDictionaryMessageNamesTheFileApartFromItsText) {
    // A directory whose name makes the dictionary's path longer than a message names whole, and not
    // much longer: the engine takes paths of 255 bytes.
    const std::string name = "/natmal3.dic";
    const std::size_t without = m_dict.string().size() + 1 + name.size();
    const std::size_t dirBytes = without > kMaxWholeFileNamePrefix ? 1 : kMaxWholeFileNamePrefix + 1 - without;
    const std::filesystem::path deep = m_dict / std::string(dirBytes, 'd');
    std::filesystem::create_directory(deep);
    for (const auto& entry : std::filesystem::directory_iterator(m_dict))
        if (entry.is_symlink())
            std::filesystem::create_symlink(std::filesystem::read_symlink(entry.path()),
                                            deep / entry.path().filename());
        else if (entry.path() != deep)
            std::filesystem::copy_file(entry.path(), deep / entry.path().filename());
    g_dirTable.dirs[kDirDict] = deep.string() + "/";
    ASSERT_TRUE(initSpeller());
    const std::filesystem::path file = deep.string() + name;
    std::ifstream in(std::filesystem::read_symlink(file), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    installText({"학교"});
    std::vector<std::string>& notices = watchNotices();
    StateWatch::arm(ui->screen, keys());
    startCheck(0);
    answer(XK_Escape);
    answer(XK_Escape);
    runThenQuit();
    closeSpellDics(false);
    EXPECT_EQ(notices, std::vector<std::string>{"natmal3.dic 사전파일이 손상되어 있습니다."});
    const Waited* notice =
        StateWatch::find([](const Waited& w) { return w.helpTopic == ErrorMsgTable[kErrDamagedDict].helpTopic; });
    ASSERT_NE(notice, nullptr) << "the message never waited for its key";
    EXPECT_TRUE(test::matchesGolden(notice->screen, "damaged_dictionary_notice", "tests/edit/golden"));
}

// Dictionaries under a directory too long for the paths the spelling engine takes: F8 says so
// instead of ending without a word.
TEST_F(SpellCheckTest, ADictionaryPathTooLongIsNamed) {
    const std::filesystem::path deep = m_dict / std::string(255, 'd');
    std::filesystem::create_directory(deep);
    g_dirTable.dirs[kDirDict] = deep.string() + "/";
    installText({"학교"});
    std::vector<std::string>& notices = watchNotices();
    startCheck(0);
    answer(XK_Escape);
    answer(XK_Escape);
    runThenQuit();
    closeSpellDics(false);
    EXPECT_EQ(notices, std::vector<std::string>{"natmal3.dic 사전파일의 경로가 너무 깁니다."});
}

// The spelling menu's "사전보기" looks the word at the cursor up in the pane: each kind of look-up
// offers what it finds in the suggestion grid, and Esc at the next question ends it.
TEST_F(SpellCheckTest, TheLookUpMenuShowsEachKindOfLookUp) {
    struct Case {
        const char* what;
        const char* word;
        int kind;
        const char* found;
    };
    const Case cases[] = {
        {"meanings", "하었다", 0, "하였다"},
        {"names", "학꾜", 1, "학교"},
        {"loanwords", "컴퓨타", 2, "컴퓨터"},
    };
    showMenuBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installText({c.word});
        StateWatch::arm(ui->screen, keys());
        test::pressMenuChoice(keys(), 8, 0, 3);
        keys().pause(kSettleMs);
        for (int i = 0; i < c.kind; ++i)
            keys().key(XK_Down);
        answer(XK_Return); // the kind
        answer(XK_Return); // the word as it stands
        answer(XK_Escape); // the question again
        runThenQuit();
        g_mainLoop.quit = false;
        const Waited* shown = StateWatch::find([](const Waited& w) { return !w.items.empty(); });
        ASSERT_NE(shown, nullptr);
        EXPECT_THAT(shown->items, ::testing::Contains(::testing::StartsWith(c.found)));
        EXPECT_EQ(shown->paneState, kPaneLookUp);
        if (c.kind == 2) {
            EXPECT_TRUE(test::matchesGolden(shown->screen, "spell_lookup_loanword", "tests/edit/golden"));
        }
        EXPECT_EQ(docUtf8(), c.word) << "a look-up changes nothing";
        EXPECT_FALSE(g_docWindows.bottomPaneOpen);
    }
}

// The confusable words: the list of all entries, Enter compares an entry's forms with the words
// they are confused with and Esc goes back to the list; F2 finds the first entry with a form that
// begins with the typed text, or says that there is none.
TEST_F(SpellCheckTest, TheConfusableListComparesEntriesAndFindsThem) {
    installText({"학교"});
    showMenuBar();
    setCurrentKeyboard(kKbdHangul2);
    std::vector<std::string>& notices = watchNotices();
    StateWatch::arm(ui->screen, keys());
    test::pressMenuChoice(keys(), 8, 0, 3);
    keys().pause(kSettleMs);
    for (int i = 0; i < 3; ++i)
        keys().key(XK_Down);
    answer(XK_Return); // the list
    answer(XK_Return); // the first entry compared
    answer(XK_Escape);
    answer(XK_F2);
    keys().text("akw"); // 맞
    answer(XK_Return);
    answer(XK_Return); // the entry found compared
    answer(XK_Escape);
    answer(XK_F2);
    keys().text("xx");
    answer(XK_Return);
    answer(XK_Escape); // the notice
    answer(XK_Escape); // the list
    runThenQuit();
    const Waited* list = StateWatch::find([](const Waited& w) { return w.confusList && w.boxes == 1; });
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(test::matchesGolden(list->screen, "confusable_list", "tests/edit/golden"));
    std::vector<const Waited*> compared;
    for (const Waited& w : StateWatch::states)
        if (w.confusList && w.helpTopic == help_topic::kWordComparison)
            compared.push_back(&w);
    ASSERT_EQ(compared.size(), 2u);
    EXPECT_TRUE(test::matchesGolden(compared[1]->screen, "confusable_comparison", "tests/edit/golden"));
    EXPECT_EQ(notices, (std::vector<std::string>{"찾는 문자열이 없습니다."}));
    EXPECT_EQ(openPopupCount(), 0);
}

// The confusable words come with a main dictionary of version 1.1 only: with another version the
// menu's "혼동되는 말" shows nothing.
TEST_F(SpellCheckTest, AnOlderMainDictionaryShowsNoConfusableWords) {
    struct Case {
        const char* version;
        bool listed;
    };
    showMenuBar();
    for (const Case& c : {Case{"1.1", true}, Case{"1.0", false}}) {
        SCOPED_TRACE(c.version);
        // The installed main dictionary with the version of its header changed.
        std::ifstream in(std::filesystem::path(QEL_INSTALL_DIR) / "lib" / "natmal3.dic", std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t at = bytes.find("File v");
        ASSERT_LT(at, 128u);
        bytes.replace(at + 6, 3, c.version);
        std::filesystem::remove(m_dict / "natmal3.dic");
        std::ofstream(m_dict / "natmal3.dic", std::ios::binary) << bytes;
        closeSpellDics(false);
        installText({"학교"});
        StateWatch::arm(ui->screen, keys());
        test::pressMenuChoice(keys(), 8, 0, 3);
        keys().pause(kSettleMs);
        for (int i = 0; i < 3; ++i)
            keys().key(XK_Down);
        answer(XK_Return);
        if (c.listed)
            answer(XK_Escape);
        runThenQuit();
        g_mainLoop.quit = false;
        const bool listed = StateWatch::find([](const Waited& w) { return w.confusList; }) != nullptr;
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(openPopupCount(), 0);
    }
}

// F5 at the prompt on an English word opens the English-Korean dictionary window on the
// suggestions, with the status row lent to it; Esc closes it and the prompt waits again.
TEST_F(SpellCheckTest, F5OnAnEnglishWordOpensTheEnglishKoreanDictionary) {
    g_editorModes.dictPresent[kDictFileEngKor] = true;
    installText({"teh cat"});
    StateWatch::arm(ui->screen, keys());
    startCheck(0);
    answer(XK_F5);
    answer(XK_Escape); // the dictionary window
    answer(XK_Escape); // the prompt
    runThenQuit();
    const Waited* window = StateWatch::find([](const Waited& w) { return w.dictWindow; });
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->paneState, kPaneNone);
    EXPECT_FALSE(window->statusRowToPane) << "the window's key help has the status row";
    EXPECT_TRUE(test::matchesGolden(window->screen, "spell_f5_english", "tests/edit/golden"));
    const auto back = std::find_if(StateWatch::states.begin(), StateWatch::states.end(),
                                   [](const Waited& w) { return w.dictWindow; });
    ASSERT_NE(back + 1, StateWatch::states.end());
    EXPECT_EQ((back + 1)->paneState, kPaneSpelling) << "back at the prompt";
    EXPECT_TRUE((back + 1)->statusRowToPane);
    EXPECT_EQ(docUtf8(), "teh cat");
}

// F5 at the prompt on a Korean word offers the look-up menu; the look-up's items take the place
// of the suggestions, and a digit then takes one of them.
TEST_F(SpellCheckTest, F5OnAKoreanWordLooksItUpAndItsItemsReplaceTheSuggestions) {
    installText({"하었다"});
    StateWatch::arm(ui->screen, keys());
    startCheck(0);
    answer(XK_F5);
    answer(XK_Return); // 풀이말
    answer(XK_Return); // the word as it stands
    answer(XK_1);
    answer(XK_Return); // the end message
    quitAnswering(1);
    runLoop();
    const Waited* lookedUp = StateWatch::find([](const Waited& w) { return w.paneState == kPaneLookUp; });
    ASSERT_NE(lookedUp, nullptr);
    const auto after = std::find_if(StateWatch::states.rbegin(), StateWatch::states.rend(), [](const Waited& w) {
        return w.paneState == kPaneSpelling && !w.items.empty() && w.boxes == 0;
    });
    ASSERT_NE(after, StateWatch::states.rend());
    ASSERT_FALSE(after->items.empty());
    EXPECT_EQ(docUtf8(), after->items[0]);
}

// With confusable words checked, a word whose suggestions come from its confusable entry opens
// the comparison pop-up above the pane by itself; F6 opens it again.
TEST_F(SpellCheckTest, TheComparisonPopUpOpensByItselfAndAgainWithF6) {
    setSpellOption(kOptConfusable, 1);
    installText({"금새"});
    StateWatch::arm(ui->screen, keys());
    startCheck(0);
    answer(XK_Return); // the pop-up
    answer(XK_F6);
    answer(XK_Escape); // the pop-up
    answer(XK_Escape); // the prompt
    runThenQuit();
    std::vector<const Waited*> popups;
    for (const Waited& w : StateWatch::states)
        if (w.helpTopic == help_topic::kWordComparison)
            popups.push_back(&w);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0]->items, (std::vector<std::string>{"금세"}));
    EXPECT_TRUE(test::matchesGolden(popups[0]->screen, "spell_word_comparison", "tests/edit/golden"));
    EXPECT_EQ(docUtf8(), "금새");
}

// The list of collected words stands in the pane above its key-help line; the current record's
// word is shown in the text behind it, with the cursor on the word, and Down makes the next record
// current: the text scrolls to its word, far below the first.
TEST_F(SpellCheckTest, TheCollectedListShowsTheCurrentRecordsWordBehindThePane) {
    std::vector<std::string> paras(40, "나무");
    paras.front() = "학교 하었다 나무";
    paras.back() = "하늘 작는";
    installText(paras);
    StateWatch::arm(ui->screen, keys());
    startCheck(3);
    answer(XK_Down);
    answer(XK_Escape);
    answer(XK_Return); // the end message
    runThenQuit();
    std::vector<const Waited*> listed;
    for (const Waited& w : StateWatch::states)
        if (w.helpTopic == help_topic::kSpellErrors)
            listed.push_back(&w);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(std::make_pair(listed[0]->cursorPara, listed[0]->cursorIndex), std::make_pair(0, 3));
    EXPECT_EQ(std::make_pair(listed[1]->cursorPara, listed[1]->cursorIndex), std::make_pair(39, 3));
    EXPECT_TRUE(test::matchesGolden(listed[1]->screen, "spell_collected_list", "tests/edit/golden"));
    std::string unchanged;
    for (const std::string& para : paras)
        unchanged += (unchanged.empty() ? "" : "\n") + para;
    EXPECT_EQ(docUtf8(), unchanged);
}

// In collecting mode F8 or Ins on a record checks its context again; F6 there shows the
// comparison pop-up of a confusable word, and a digit then puts the suggestion into the record,
// which goes into the text after the question.
TEST_F(SpellCheckTest, F6ComparesAConfusableWordOfACollectedRecord) {
    setSpellOption(kOptConfusable, 1);
    for (uint32_t recheck : {XK_F8, XK_Insert}) {
        SCOPED_TRACE(recheck);
        installText({"금새"});
        StateWatch::arm(ui->screen, keys());
        startCheck(3);
        answer(recheck);
        answer(XK_F6);
        answer(XK_Return); // the pop-up
        answer(XK_1);
        answer(XK_Escape); // the list
        answer(XK_Return); // apply the changes
        answer(XK_Return); // the end message
        quitAnswering(1);
        runLoop();
        g_mainLoop.quit = false;
        EXPECT_EQ(std::count_if(StateWatch::states.begin(), StateWatch::states.end(),
                                [](const Waited& w) { return w.helpTopic == help_topic::kWordComparison; }),
                  1);
        EXPECT_EQ(docUtf8(), "금세");
    }
}

} // namespace
} // namespace qel

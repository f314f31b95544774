// Words joined by a sentence mark with no blank after it, through F8 as a user meets them: a wrong
// word on either side is reported on its own with its suggestions, and the joined words are
// reported as one unit only when each side is a word.
#include "tests/support/spell_loop_fixture.h"
#include "ui/input/input_method.h"
#include "ui/lang/spell_check.h"

namespace qel {
namespace {

// Each prompt of the check: the highlighted word and the suggestions it offered.
struct Prompt {
    std::string word;
    std::vector<std::string> items;
    bool operator==(const Prompt&) const = default;
};

struct PromptLog {
    static inline std::vector<Prompt> prompts;
    static inline std::optional<PixelImage> first; // the screen at the first prompt
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(MemoryVideo& video, ScriptedKeyboard& keyboard) {
        prompts.clear();
        first.reset();
        screen = &video;
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            const EditState& s = g_editState;
            if (g_spellCheck.paneOpen && openPopupCount() == 0 && s.blockMode == kBlockOrdinary &&
                s.blockStartPara == s.blockEndPara) {
                Prompt p{textToUtf8(paraText(s.blockStartPara) + s.blockStartIndex,
                                    static_cast<std::size_t>(s.blockEndIndex - s.blockStartIndex)),
                         {}};
                for (const TextCode* item : g_spellCheck.items)
                    p.items.push_back(
                        textToUtf8(item + 1, static_cast<std::size_t>(std::char_traits<TextCode>::length(item + 1))));
                if (prompts.empty() || !(prompts.back() == p))
                    prompts.push_back(p);
                if (!first)
                    first = screen->image();
            }
            return keys->wait(timeoutMs);
        };
    }
};

class SpellTokensKeysTest : public test::SpellLoopTest {
protected:
    void SetUp() override {
        test::SpellLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        settleScreenColours();
        PromptLog::arm(ui->screen, keys());
    }
    static void installText(std::string_view utf8) {
        const std::vector<TextCode> codes = utf8ToText(utf8);
        ParaNode* head = test::makePara(test::Units(codes.begin(), codes.end()));
        initParaRing(head);
        installAndLayoutDoc(head);
        setCursor(head, 0);
        scrollToCursor();
        curDocSlot().modified = kDocSaved;
    }
    // F8 from the cursor, then the keys at the prompts (and the end message); Alt+X then quits,
    // answering "no" to saving a changed text.
    void check(const std::vector<uint32_t>& answers, bool changes) {
        keys().key(XK_F8).pause(kSettleMs).key(XK_Return).pause(kSettleMs);
        for (uint32_t keysym : answers)
            keys().key(keysym).pause(kSettleMs);
        quitAnswering(changes ? 1 : 0);
        g_mainLoop.quit = false;
        runLoop();
    }
};

// A wrong word on either side of the mark is reported alone with its right form first; two words
// joined by the mark are one unit, with the blank after the mark offered. Esc ends the check at the
// first prompt.
TEST_F(SpellTokensKeysTest, EachSideOfAMarkIsCheckedOnItsOwn) {
    const struct {
        const char* text;
        const char* word;
        const char* first;
    } cases[] = {
        {"댓가.이것에서", "댓가", "대가"},
        {"이것에서.댓가", "댓가", "대가"},
        {"학교.댓가,학생", "댓가", "대가"},
        {"학교.학생", "학교.학생", "학교. 학생"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PromptLog::arm(ui->screen, keys());
        installText(c.text);
        check({XK_Escape}, false);
        ASSERT_FALSE(PromptLog::prompts.empty());
        EXPECT_EQ(PromptLog::prompts.front().word, c.word);
        ASSERT_FALSE(PromptLog::prompts.front().items.empty());
        EXPECT_EQ(PromptLog::prompts.front().items.front(), c.first);
        EXPECT_EQ(docUtf8(), c.text);
    }
}

// The prompt highlights the wrong side alone with its suggestions below; 1 takes the first and keeps
// the mark and the word after it; the check then stops on the two words joined by the mark, and 1
// puts the blank after the mark.
TEST_F(SpellTokensKeysTest, TheWrongSideIsReplacedAndThenTheBlankOffered) {
    installText("댓가.이것에서");
    check({XK_1, XK_1, XK_Return}, true);
    ASSERT_EQ(PromptLog::prompts.size(), 2u);
    EXPECT_EQ(PromptLog::prompts[0].word, "댓가");
    ASSERT_TRUE(PromptLog::first.has_value());
    EXPECT_TRUE(test::matchesGolden(*PromptLog::first, "spell_joined_wrong_side", "tests/edit/golden"));
    EXPECT_EQ(PromptLog::prompts[1].word, "대가.이것에서");
    EXPECT_EQ(PromptLog::prompts[1].items, std::vector<std::string>{"대가. 이것에서"});
    EXPECT_EQ(docUtf8(), "대가. 이것에서");
}

} // namespace
} // namespace qel

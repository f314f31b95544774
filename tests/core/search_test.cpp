// The search engine against independent models: match positions against a python3 `re` model of
// the same text exported as UTF-8 through the TextCode<->Unicode map, for random documents and
// find strings under every combination of W, U, ?, B, G, H and counts; the particle chosen after a
// replacement against a python3 oracle over all 11,172 syllables; and by table the particle edge
// cases, whole words, letter case, soft hyphens, code searches, a block's end while replacing,
// the quiet search and the bookmark search.
#include "core/search.h"

#include "base/error_state.h"
#include "base/memory.h"
#include "base/unicode_map.h"
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/subprocess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

const std::string kScriptDir = std::string(QEL_SOURCE_DIR) + "/tests/core/";

// Feeds `input` to the script on its standard input and returns what it printed. A failed start, a
// timeout or a non-zero exit is a non-fatal failure, so the caller still gets whatever output
// came. Both callers notice short output themselves, one by its answer stream, the other by its
// count of syllables.
std::string runPython(const std::string& script, const std::string& input) {
    const ProgramResult result = runProgram({"python3", kScriptDir + script}, input, {}, 300000);
    EXPECT_TRUE(result.started && !result.timedOut && result.exitCode == 0) << script << " failed";
    return result.output;
}

// The searches run on the globals g_searchState and g_editState, so a test must set the mode, the
// strings, the options and the cursor before it calls the engine. State left by one step carries
// over to the next.
class SearchTest : public LayoutTest {
protected:
    // Sets up a search of `find` (notation of unitsOf) with the options as the dialog leaves them.
    static void setSearch(int mode, const std::string& find, const std::string& options,
                          const std::string& replace = {}) {
        // findShape is not touched here, so a shape condition set before this call still holds
        // after it. A test that sets one relies on that.
        SearchState& s = g_searchState;
        s.mode = mode;
        const Units units = unitsOf(find);
        // Clearing first removes the tail of a longer earlier string, which the copy below would
        // leave behind the new one. Nothing checks the size, so `find` must fit the array.
        s.findStr.fill(0);
        std::copy(units.begin(), units.end(), s.findStr.begin());
        s.findLength = static_cast<int>(units.size());
        const Units with = unitsOf(replace);
        s.replaceStr.fill(0);
        std::copy(with.begin(), with.end(), s.replaceStr.begin());
        s.replaceLength = static_cast<int>(with.size());
        // strncpy writes no terminator when the letters reach kSearchOptionsMax, so the zeros must
        // be in place beforehand. applySearchOptions comes last because it turns these letters
        // into the fields the search reads, such as count and wholeWords.
        s.options.fill(0);
        std::strncpy(s.options.data(), options.c_str(), kSearchOptionsMax);
        applySearchOptions(s);
    }
    // Every match position of the current search in a one-paragraph text, walking forward.
    std::vector<int> matchesIn(const std::string& text) {
        setDocParas({text});
        std::vector<int> found;
        ParaNode* para = paraAt(0);
        // Steps by whole codes, since a control code takes several units and its inner units must
        // not be tried as text. A match does not move the loop further, so "aa" in "aaa" gives
        // both 0 and 1. The mask test comes first: a bit set in firstMask must agree with the
        // first find unit. 'A' and 'a' differ by 0x20, so under U the mask has to leave that bit
        // out or "ABC" would be dropped.
        for (int i = 0; i < para->length; i += getCodeLength(paraText(para)[i]))
            if ((g_searchState.firstMask & (paraText(para)[i] ^ g_searchState.findStr[0])) == 0 &&
                matchAtPos(para, i) > 0)
                found.push_back(i);
        return found;
    }
};

// --- Matching by table ---------------------------------------------------------------------------

struct MatchCase {
    const char* what;
    int mode;
    // Written in the notation of unitsOf, where <t> is a tab, <h> a soft hyphen and <x3438> one
    // unit given by its hex value.
    const char* find;
    const char* options;
    const char* text;
    // Indexes count units, not characters. In "ab<t>ab ab" the tab fills units 2 to 5, so the
    // words start at 0, 6 and 9.
    std::vector<int> positions;
};

TEST_F(SearchTest, MatchesFollowTheOptions) {
    // Several rows come in pairs that differ in one thing, the option or the mode, so a wrong
    // result points to that condition. In "abc a c a<t>c" the ? takes the b and the blank but not
    // the tab, which leaves 0 and 4 and no match at 8.
    const MatchCase cases[] = {
        {"plain", kFindMode, "사과", "", "사과나무 사과", {0, 5}},
        {"W: not inside a longer word", kFindMode, "사과", "W", "사과나무 사과", {5}},
        {"W: punctuation ends a word", kFindMode, "ab", "W", "ab. ab,ab", {0, 4, 7}},
        {"W: a symbol (※) ends a word", kFindMode, "ab", "W", "<x3438>ab<x3438>", {1}},
        {"W: codes and blanks end words", kFindMode, "ab", "W", "ab<t>ab ab", {0, 6, 9}},
        {"without U the case counts", kFindMode, "abc", "", "ABC abc", {4}},
        {"U: either case", kFindMode, "abc", "U", "ABC abc aBc", {0, 4, 8}},
        {"U folds letters only", kFindMode, "[", "U", "[{", {0}},
        {"U leaves Hangul exact", kFindMode, "개", "U", "개갸", {0}},
        {"? in find mode", kFindMode, "a?c", "?", "abc a c a<t>c", {0, 4}},
        {"? without the option", kFindMode, "a?c", "", "abc a?c", {4}},
        {"? is plain when replacing", kReplaceMode, "a?c", "?", "abc a?c", {4}},
        {"soft hyphen in find", kFindMode, "사과", "", "사<h>과", {0}},
        {"soft hyphen in quick find", kQuickFindMode, "사과", "", "사<h>과", {0}},
        {"soft hyphen stops a replace", kReplaceMode, "사과", "", "사<h>과", {}},
        {"other codes stop a match", kFindMode, "ab", "", "a<t>b a<f>b", {}},
        {"overlapping matches", kFindMode, "aa", "", "aaa", {0, 1}},
        {"Hanja", kFindMode, "漢字", "", "漢字 字漢字", {0, 4}},
    };
    // Each case replaces both the document and the search, so the rows do not depend on their
    // order.
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        setSearch(c.mode, c.find, c.options);
        EXPECT_EQ(matchesIn(c.text), c.positions);
    }
}

TEST_F(SearchTest, AShapeConditionTakesOnlyCharactersOfThatShape) {
    CharShape bold = makeDefaultCharShape();
    bold.attributes = kAttrBold;
    const int boldShape = internShape(bold);
    setDocParas({"ab ab"});
    ParaNode* para = paraAt(0);
    // Shapes are set by unit, so units 3 and 4 make just the second "ab" bold.
    ASSERT_TRUE(setCharShapeAt(para, 3, boldShape));
    ASSERT_TRUE(setCharShapeAt(para, 4, boldShape));
    // Reset first, so that bold is the sole condition left in findShape. It has to be set on the
    // global because setSearch takes no shape.
    resetShapeCond(g_searchState.findShape);
    g_searchState.findShape.onBits = kAttrBold;
    setSearch(kFindMode, "ab", "");
    EXPECT_EQ(matchAtPos(para, 0), 0);
    // The result is the number of units the match covers, 2 for "ab", and 0 stands for no match.
    EXPECT_EQ(matchAtPos(para, 3), 2);
    // A soft hyphen is no longer stepped over under a shape condition.
    setDocParas({"a<h>b"});
    EXPECT_EQ(matchAtPos(paraAt(0), 0), 0);
}

TEST_F(SearchTest, CodeSearchesMatchTheCodeKey) {
    setDocParas({"a<t>b", "c"});
    // The flag sits on the paragraph and not in its text, so both paragraph ends hold the same
    // code and differ just in what their paragraphs carry.
    paraAt(0)->flags |= kParaPageBreak;
    // Returns (paragraph, index) pairs. `code` goes into findStr and passes the quick mask test,
    // while `key` goes into codeKey and tells matchAtPos which of the codes of that value to
    // accept. Several keys can therefore share kParaEndCode.
    auto positions = [&](int key, int code) {
        SearchState& s = g_searchState;
        s.mode = kCodeFindMode;
        s.codeKey = key;
        s.findStr.fill(0);
        s.findStr[0] = static_cast<TextCode>(code);
        s.findLength = 1;
        s.options.fill(0);
        applySearchOptions(s);
        std::vector<std::pair<int, int>> found;
        for (int p = 0; p < 2; ++p) {
            ParaNode* para = paraAt(p);
            // The paragraph's length counts its end code, so the loop reaches that code as well
            // and it can be found like any other.
            for (int i = 0; i < para->length; i += getCodeLength(paraText(para)[i]))
                if ((s.firstMask & (paraText(para)[i] ^ s.findStr[0])) == 0 && matchAtPos(para, i) > 0)
                    found.emplace_back(p, i);
        }
        return found;
    };
    // With a tab of 4 units the "a" is at 0, the tab at 1 to 4, the "b" at 5 and the paragraph end
    // at 6. In the second paragraph the end follows "c" at 1.
    const int tabEnd = 1 + getCodeLength(kCodeTab) + 1;
    using Found = std::vector<std::pair<int, int>>;
    EXPECT_EQ(positions(kCodeTab, kCodeTab), (Found{{0, 1}}));
    EXPECT_EQ(positions(269, kParaEndCode), (Found{{0, tabEnd}})) << "a paragraph end with a page break";
    EXPECT_EQ(positions(kParaEndCode, kParaEndCode), (Found{{0, tabEnd}, {1, 1}})) << "13 takes every end";
    EXPECT_EQ(positions(kAnyCodeKey, 1), (Found{})) << "tabs and paragraph ends are no codes to find";
    // The second paragraph alone gets style 3, so the end of the first must drop out although its
    // code is the same.
    paraAt(1)->style = 3;
    g_searchState.codeStyle = 3;
    EXPECT_EQ(positions(kStyleParaEndKey, kParaEndCode), (Found{{1, 1}}));
}

// --- The walk ------------------------------------------------------------------------------------

TEST_F(SearchTest, TheCountStopsOnTheNthMatchAndMissingOnesLeaveTheLastFound) {
    // The matches lie at 2 and 5 in the first paragraph and at 0 in the second, so the third one
    // is reached only by crossing a paragraph end.
    setDocParas({"x ab ab", "ab"});
    setSearch(kFindMode, "ab", "3");
    EXPECT_TRUE(findNext(g_searchState.count));
    EXPECT_EQ(g_editState.cursorPara, paraAt(1));
    EXPECT_EQ(g_editState.cursorIndex, 0);

    // The search before left the cursor on its match, so it is put back at the top to have all
    // three matches ahead again.
    setCursor(paraAt(0), 0);
    setSearch(kFindMode, "ab", "5");
    // Cleared first, so that the code checked below can only come from this search.
    setError(kErrNone);
    EXPECT_FALSE(findNext(g_searchState.count));
    EXPECT_EQ(g_errorState.code, kErrNotFound);
    EXPECT_EQ(g_editState.cursorPara, paraAt(1)) << "on the last match met";

    // Index 1 lies between the "a" and the "b", so the match begins before the cursor and ends
    // after it.
    setCursor(paraAt(1), 1);
    setSearch(kFindMode, "ab", "B");
    EXPECT_TRUE(findNext(1));
    EXPECT_EQ(g_editState.cursorPara, paraAt(1));
    EXPECT_EQ(g_editState.cursorIndex, 0) << "backward takes a match under the cursor";
}

// The three matches start at 0, 3 and 6. The second covers units 3 and 4 and so ends at 5. The
// block end is exclusive: with 4 the match does not fit, with 5 it does.
TEST_F(SearchTest, AReplaceWithABlockStopsAtTheBlockEnd) {
    setDocParas({"ab ab ab"});
    ParaNode* para = paraAt(0);
    setSearch(kReplaceMode, "ab", "");
    markOrdinaryBlock(para, 0, para, 4); // the second "ab" runs past the end
    // Past the start of the first match, so the walk has to judge the second one. The cursor is
    // not set again before the second walk, which therefore needs it to be still at or before 3.
    setCursor(para, 1);
    EXPECT_FALSE(walkSearch(1).anyFound);
    g_editState.blockEndIndex = 5;
    const SearchWalk walk = walkSearch(1);
    EXPECT_TRUE(walk.reached);
    EXPECT_EQ(walk.last.index, 3);
    // A find is not limited by the block.
    setSearch(kFindMode, "ab", "");
    // From 4 the next match ahead starts at 6, beyond the block end of 5.
    setCursor(para, 4);
    EXPECT_TRUE(walkSearch(1).reached);
}

// --- Against the python3 `re` model --------------------------------------------------------------

// A random document: paragraphs of a small alphabet (so that find strings occur), with notes,
// hidden comments and headers whose texts are drawn from the same alphabet.
class SearchModelTest : public SearchTest {
protected:
    // Every whole code of every exported text: where it lies in the document.
    struct Origin {
        // Serves as an identity to compare with the engine's result. Each later round sets up
        // another document, so the pointer must not be followed once its round is over.
        ParaNode* para;
        int index;
    };

    // Joins up to maxItems items, each drawn with equal chance. Zero items give an empty
    // paragraph, which has just its end code.
    std::string randomText(std::mt19937& random, int maxItems) {
        // "ab" and "가나" stand beside their single letters so that find strings of two characters
        // occur more often. The plain "?" gives a search something to hit where ? is no wildcard.
        static const char* const kItems[] = {"가", "나", "a",   "A",   "b",  "B",   "漢",
                                             " ",  "?",  "<h>", "<t>", "ab", "가나"};
        std::string text;
        const int n = std::uniform_int_distribution<int>(0, maxItems)(random);
        for (int i = 0; i < n; ++i)
            text += kItems[std::uniform_int_distribution<int>(0, std::size(kItems) - 1)(random)];
        return text;
    }

    // Builds a ring of one or two paragraphs and hands it to the caller, who must store it in a
    // payload. In a ring the head's prev is the last paragraph, so linking after it appends at the
    // end.
    ParaNode* randomRing(std::mt19937& random) {
        const int paras = std::uniform_int_distribution<int>(1, 2)(random);
        ParaNode* head = makeTextPara(randomText(random, 8));
        initParaRing(head);
        for (int i = 1; i < paras; ++i)
            linkParaAfter(head->prev, makeTextPara(randomText(random, 8)));
        return head;
    }

    // Returns void because the ASSERT macros need it. A fatal failure leaves just this function,
    // so the caller has to ask HasFatalFailure.
    void buildDocument(std::mt19937& random) {
        std::vector<std::string> texts;
        const int paras = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < paras; ++i)
            texts.push_back(randomText(random, 12));
        setDocParas(texts);
        const int holders = std::uniform_int_distribution<int>(0, 3)(random);
        for (int k = 0; k < holders; ++k) {
            ParaNode* para = paraAt(std::uniform_int_distribution<int>(0, paras - 1)(random));
            // Collects the starts of whole codes, including codes inserted in earlier rounds of
            // this loop, so that a new code cannot split an existing one. The paragraph end is
            // among them, so the list is not empty even for an empty paragraph.
            std::vector<int> starts;
            for (int i = 0; i < para->length; i += getCodeLength(paraText(para)[i]))
                starts.push_back(i);
            g_editState.cursorPara = para;
            g_editState.cursorIndex = starts[std::uniform_int_distribution<std::size_t>(0, starts.size() - 1)(random)];
            const int codes[] = {kCodeNote, kCodeComment, kCodeHeader};
            const int code = codes[std::uniform_int_distribution<int>(0, 2)(random)];
            ASSERT_TRUE(insCodeAtCursor(code));
            // The cursor index still points at the inserted code after insCodeAtCursor, so the
            // code can be read from there.
            ParaNode** ring = ringOf(paraText(para) + g_editState.cursorIndex);
            ASSERT_NE(ring, nullptr);
            // The ring that came with the code must be freed before its pointer is overwritten, or
            // it would be lost. The payload then owns the random ring.
            if (*ring)
                freeParaList(*ring, kOwnerDocument);
            *ring = randomRing(random);
        }
    }

    // Gives the address of the payload's ring pointer, not the ring, so that buildDocument can
    // replace the text through it. Codes that hold no text here, such as a tab or a paragraph end,
    // give nullptr.
    static ParaNode** ringOf(TextCode* code) {
        switch (*code) {
        case kCodeNote:
            return &getCodePayload<NotePayload>(code)->text;
        case kCodeComment:
            return &getCodePayload<CommentPayload>(code)->text;
        case kCodeHeader:
            return &getCodePayload<HeaderPayload>(code)->text;
        default:
            return nullptr;
        }
    }

    // The text as one string of JSON escapes, each whole code one character; `origins` gets where
    // each character came from.
    static std::string exportRing(ParaNode* head, std::vector<Origin>& origins) {
        std::string json;
        ParaNode* para = head;
        // Paragraphs form a ring without a null at the end, so the loop runs until it is back at
        // the head. Each paragraph's end code is exported too and keeps neighbouring paragraphs
        // apart in the string.
        do {
            const TextCode* text = paraText(para);
            for (int i = 0; i < para->length; i += getCodeLength(text[i])) {
                // A control code becomes one character in the private use area, code 13 for
                // instance U+E00D. The model can tell it from text, and it counts as one position
                // however many units it takes.
                const char32_t ch = isCtrlCode(text[i]) ? 0xE000 + text[i] : textCodeToUnicode(text[i]);
                json += escape(ch);
                // One entry for each exported character, so an entry's place in `origins` is the
                // character's offset in the string the model sees.
                origins.push_back({para, i});
            }
            para = para->next;
        } while (para != head);
        return json;
    }

    // Escaping each character means quotes and backslashes need no special care in the JSON. A
    // character up to U+FFFF gives six characters and a terminator, which fits the buffer. A
    // larger one would need a surrogate pair, which this does not write.
    static std::string escape(char32_t ch) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(ch));
        return buffer;
    }
};

// Builds all cases first, running the engine on each, then sends them to python3 in one go and
// compares the answers in the same order. The fixed seed makes a failing case come up again in the
// next run.
TEST_F(SearchModelTest, MatchPositionsEqualThoseOfThePythonReModel) {
    std::mt19937 random(144);
    const char* const kFinds[] = {"가", "a", "ab", "AB", "가나", "?", "a?", "?b", "a b", "漢?", "b?a", "나 "};
    const int kModes[] = {kQuickFindMode, kFindMode, kReplaceMode};
    const char kOptionLetters[] = {'W', 'U', '?', 'B', 'G', 'H'};
    std::string input = "[";
    // What the engine answered for one case, with the means to turn its paragraph and index into
    // the model's text number and offset.
    struct Expectation {
        SearchWalk walk;
        // Entry 0 is the main text, and each later entry is the text held by one code, in the
        // order in which those codes stand in the main text.
        std::vector<std::vector<Origin>> origins;
        std::string description;
    };
    std::vector<Expectation> cases;
    for (int round = 0; round < 600; ++round) {
        buildDocument(random);
        // An ASSERT inside buildDocument ends that function but not this loop.
        if (HasFatalFailure())
            return;
        // Each option letter in or out by the round's bits, so every combination comes up.
        std::string options;
        // Round 5 is binary 101 and gives "W?". The six bits repeat every 64 rounds.
        for (int bit = 0; bit < 6; ++bit)
            if (round >> bit & 1)
                options += kOptionLetters[bit];
        // 0 leaves the digit out, which also covers the count that applySearchOptions sets by
        // itself.
        const int count = std::uniform_int_distribution<int>(0, 3)(random);
        if (count > 0)
            options += static_cast<char>('0' + count);
        // The mode changes every 64 rounds, after all 64 option sets, so 192 rounds pair each mode
        // with each set. The 600 rounds do that three times and start a fourth.
        const int mode = kModes[round / 64 % 3];
        const std::string find = kFinds[std::uniform_int_distribution<int>(0, std::size(kFinds) - 1)(random)];

        Expectation expected;
        std::string texts = "[\"" + exportRing(g_editState.curText, expected.origins.emplace_back()) + "\"";
        std::string holders = "[";
        for (std::size_t i = 0; i < expected.origins[0].size(); ++i) {
            // Copies the pair instead of referring to it. The emplace_back below can move the
            // outer vector's elements, and for the same reason origins[0] is looked up anew each
            // time.
            auto [para, index] = expected.origins[0][i];
            if (ParaNode** ring = isCtrlCode(paraText(para)[index]) ? ringOf(paraText(para) + index) : nullptr) {
                texts += ",\"" + exportRing(*ring, expected.origins.emplace_back()) + "\"";
                // Notes the character offset of the holding code, so holders[k] belongs to texts[k
                // + 1]. The string already has its "[", hence a comma from a size above 1.
                holders += (holders.size() > 1 ? "," : "") + std::to_string(i);
            }
        }
        // The start is drawn as a character offset, which the model can use directly, and
        // translated to a paragraph and a unit index for the engine.
        const std::size_t start = std::uniform_int_distribution<std::size_t>(0, expected.origins[0].size() - 1)(random);
        g_editState.cursorPara = expected.origins[0][start].para;
        g_editState.cursorIndex = expected.origins[0][start].index;
        setSearch(mode, find, options);
        std::string findJson;
        for (TextCode code : unitsOf(find))
            findJson += escape(textCodeToUnicode(code));
        // walkSearch sets out from the cursor, so the move to the start has to be made here. The
        // model is sent the original start along with the options and must work out the same move.
        if (g_searchState.fromStart)
            moveToSearchStart(false);
        // The walk has to run now, while this round's document stands, as the next round replaces
        // it.
        expected.walk = walkSearch(g_searchState.count);
        expected.description = "find \"" + find + "\" mode " + std::to_string(mode) + " options " + options +
                               " start " + std::to_string(start);

        // The comma depends on `cases` still being empty for the first object, so this must come
        // before the push_back.
        input += (cases.empty() ? "" : ",") + std::string("{\"texts\":") + texts + "],\"holders\":" + holders +
                 "],\"find\":\"" + findJson + "\",\"mode\":" + std::to_string(mode) + ",\"options\":\"" + options +
                 "\",\"start\":" + std::to_string(start) + "}";
        cases.push_back(std::move(expected));
    }
    input += "]";

    // The model answers each case with four numbers: whether the wanted match was reached, whether
    // there was a match at all, and the text number and offset of the last one.
    std::istringstream answers(runPython("search_model.py", input));
    int reached = 0, failures = 0;
    for (const Expectation& c : cases) {
        int modelReached = -1, modelAny = -1, text = -1, offset = -1;
        answers >> modelReached >> modelAny >> text >> offset;
        ASSERT_TRUE(answers) << "the model gave fewer answers than cases";
        // -1 stays in both when the engine met no match, and the model's answer must then hold -1
        // as well.
        int ourText = -1, ourOffset = -1;
        if (c.walk.anyFound) {
            // Looks up the engine's last match among the exported characters. The pointers on both
            // sides were taken while the same document stood, and they are compared here without
            // being followed.
            for (std::size_t t = 0; t < c.origins.size(); ++t)
                for (std::size_t i = 0; i < c.origins[t].size(); ++i)
                    if (c.origins[t][i].para == c.walk.last.para && c.origins[t][i].index == c.walk.last.index) {
                        ourText = static_cast<int>(t);
                        ourOffset = static_cast<int>(i);
                    }
        }
        reached += modelReached;
        const bool same =
            modelReached == c.walk.reached && modelAny == c.walk.anyFound && text == ourText && offset == ourOffset;
        // Counts each mismatch but prints the first ten, so one broken rule does not flood the
        // log. `failures` rises only when `same` is false, because && stops before it otherwise.
        if (!same && ++failures <= 10)
            ADD_FAILURE() << c.description << ": model " << modelReached << modelAny << " " << text << ":" << offset
                          << ", ours " << c.walk.reached << c.walk.anyFound << " " << ourText << ":" << ourOffset;
    }
    EXPECT_EQ(failures, 0);
    // Enough of the cases find what they look for to show the counting.
    EXPECT_GT(reached, 80);
}

struct HeldTextCase {
    const char* what;
    int code;
    int boxKind; // for a box
    // Sets the flag only. The caption gets its text in either case, so a search that ignored the
    // flag would find it and fail the row.
    bool hasCaption;
    std::vector<int> kinds; // what a search for "zz" with H meets, in order
};

// Puts "x zz" into each place a box or picture can hold text here, then records which of them the
// search enters. A table's cell holds the text too, yet its row expects the caption alone.
TEST_F(SearchTest, HSearchesBoxTextsAndCaptionsButNotTableCells) {
    const HeldTextCase cases[] = {
        {"text box", kCodeBox, kBoxTextBox, true, {kSubBoxCell, kSubTableCaption}},
        {"text button without caption", kCodeBox, kBoxTextButton, false, {kSubBoxCell}},
        {"table", kCodeBox, kBoxTable, true, {kSubTableCaption}},
        {"equation", kCodeBox, kBoxEquation, true, {kSubEquation, kSubEquationCaption}},
        {"picture", kCodePicture, 0, true, {kSubPictureCaption}},
        {"picture without caption", kCodePicture, 0, false, {}},
    };
    for (const HeldTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        setDocParas({"ab"});
        setCursor(paraAt(0), 1);
        ASSERT_TRUE(insCodeAtCursor(c.code));
        TextCode* code = paraText(paraAt(0)) + 1;
        // Boxes and pictures are both reached through FrameObj, which has the caption. The cells
        // need the cast to BoxObj and are therefore filled for kCodeBox alone.
        auto* frame = static_cast<FrameObj*>(lookupPayload(getCodeHandle(code), c.code));
        ASSERT_NE(frame, nullptr);
        auto textRing = [&] {
            ParaNode* ring = makeTextPara("x zz");
            initParaRing(ring);
            return ring;
        };
        freeParaList(frame->caption, kOwnerNone);
        frame->caption = textRing();
        frame->hasCaption = c.hasCaption;
        if (c.code == kCodeBox) {
            auto* box = static_cast<BoxObj*>(frame);
            box->boxKind = static_cast<uint8_t>(c.boxKind);
            // The cell is overwritten with a fresh CellRec before its text is set, so nothing
            // depends on what the allocated memory held.
            box->cells = static_cast<CellRec*>(allocMem(sizeof(CellRec)));
            *box->cells = CellRec{};
            box->cells[0].text = textRing();
            box->cellCount = 1;
        }
        setSearch(kFindMode, "zz", "H");
        std::vector<int> kinds;
        // Each walk starts from the top and asks for the nth match. No row expects more than two,
        // so the third walk shows a match too many.
        for (int n = 1; n <= 3; ++n) {
            setCursor(paraAt(0), 0);
            const SearchWalk walk = walkSearch(n);
            if (!walk.reached)
                break;
            kinds.push_back(walk.last.kind);
            // The holder fields name the code's place in the main text, while last.index counts
            // within the held text, where "zz" starts at 2.
            EXPECT_EQ(walk.last.holderPara, paraAt(0));
            EXPECT_EQ(walk.last.holderIndex, 1);
            EXPECT_EQ(walk.last.index, 2);
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

// --- Particles -----------------------------------------------------------------------------------

struct ParticleCase {
    const char* text; // the match is its first word
    const char* find;
    const char* replacement;
    const char* expected;
};

TEST_F(SearchTest, TheParticleAfterAReplacementFitsTheNewWord) {
    // The form depends on the final consonant of the new word as it is read aloud. "서울" ends in ㄹ
    // and takes 을 but 로. "3" is read 삼 and takes 으로, while "7" is read 칠, ends in ㄹ and takes 로.
    const ParticleCase cases[] = {
        {"사과를 먹다", "사과", "사람", "사람을 먹다"},
        {"사과로 가다", "사과", "사람", "사람으로 가다"},
        {"사람을 보다", "사람", "배", "배를 보다"},
        {"사람으로 가다", "사람", "배", "배로 가다"},
        {"사람으로 가다", "사람", "서울", "서울로 가다"},
        {"사과로 가다", "사과", "서울", "서울로 가다"},
        {"서울을 보다", "서울", "배", "배를 보다"},
        {"배를 보다", "배", "서울", "서울을 보다"},
        {"배를!", "배", "3", "3을!"},
        {"배로 가다", "배", "3", "3으로 가다"},
        {"배로 가다", "배", "7", "7로 가다"},
        {"배를 보다", "배", "삼", "삼을 보다"},
        {"배는?", "배", "밤", "밤은?"},
        {"배가<t>", "배", "밤", "밤이<t>"},
        {"밤과 배", "밤", "배", "배와 배"},
        {"배를보다", "배", "밤", "밤를보다"},     // no blank, code, "!" or "?" after the particle
        {"배를 보다", "배", "bat", "bat를 보다"}, // an ASCII letter leaves the particle alone
        {"배로서", "배", "밤", "밤으로서"},       // 로 and 으로 need no end after them
    };
    for (const ParticleCase& c : cases) {
        SCOPED_TRACE(c.text);
        setDocParas({c.text});
        // S turns the particle change on. replaceAtCursor acts at the cursor without searching, so
        // the match has to be the first word of the text.
        setSearch(kReplaceMode, c.find, "S", c.replacement);
        const SearchState& s = g_searchState;
        int change = 0;
        ASSERT_TRUE(replaceAtCursor(s.findLength, s.replaceLength, s.replaceStr.data(), nullptr, &change));
        ParaNode* para = paraAt(0);
        EXPECT_EQ(textOf(paraText(para), para->length), c.expected);
        // `change` counts the units the whole replacement added, particle included. "사과로 가다" has 6
        // units and "사람으로 가다" 7, so it is 1 although both words have two. The 1 taken off the
        // length is the paragraph end.
        EXPECT_EQ(change, para->length - 1 - static_cast<int>(unitsOf(c.text).size()));
    }
}

TEST_F(SearchTest, WithoutSTheParticleStays) {
    setDocParas({"사과를 먹다"});
    setSearch(kReplaceMode, "사과", "", "배");
    ASSERT_TRUE(replaceAtCursor(2, 1, g_searchState.replaceStr.data(), nullptr, nullptr));
    EXPECT_EQ(textOf(paraText(paraAt(0)), paraAt(0)->length), "배를 먹다");
}

TEST_F(SearchTest, EverySyllableChoosesTheParticleOfThePythonOracle) {
    // One line per syllable from U+AC00: the forms that fit, as a python3 oracle decides them from
    // the final consonant (U - 0xAC00) mod 28, 8 being ㄹ.
    std::istringstream lines(runPython("particle_oracle.py", ""));
    // The rows must stand in the order of the oracle's columns, since fits[family] is compared
    // with the result for kForms[family].
    const char* const kForms[5][2] = {{"은", "는"}, {"을", "를"}, {"이", "가"}, {"과", "와"}, {"으로", "로"}};
    std::string line;
    int syllables = 0, mismatches = 0;
    // Set directly, as this test calls replaceAtCursor without going through setSearch and its
    // options.
    g_searchState.particles = true;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string syllable, fits[5];
        fields >> syllable >> fits[0] >> fits[1] >> fits[2] >> fits[3] >> fits[4];
        const Units replacement = unitsFromUtf8(syllable);
        // The replacement is passed with a length of 1 below, so a syllable of any other size
        // would be cut or overrun.
        ASSERT_EQ(replacement.size(), 1u) << line;
        for (int family = 0; family < 5; ++family) {
            // Starts from both forms, so that a fitting particle is shown to stay and the other to
            // change. 갈 is U+AC08, its remainder is 8 for ㄹ, and both "Z으로 " and "Z로 " must become
            // "갈로 ".
            for (const char* before : kForms[family]) {
                // "Z" is the one unit to be replaced, and the blank ends the particle, without
                // which most forms would be left as they are.
                Units text = unitsFromUtf8(std::string("Z") + before + " ");
                // This paragraph stands outside the document and is freed at the end of each
                // round, with the cursor still pointing at it.
                ParaNode* para = makePara(text);
                g_editState.cursorPara = para;
                g_editState.cursorIndex = 0;
                ASSERT_TRUE(replaceAtCursor(1, 1, replacement.data(), nullptr, nullptr));
                const Units expected = unitsFromUtf8(syllable + fits[family] + " ");
                if (paraUnits(para) != expected && ++mismatches <= 5)
                    ADD_FAILURE() << syllable << " + " << before << ": expected " << fits[family];
                freeParaNode(para, kOwnerNone);
            }
        }
        ++syllables;
    }
    // Brings the cursor back into the document, because it still points at the last freed
    // paragraph.
    g_editState.cursorPara = g_editState.curText;
    // 19 initial consonants, 21 vowels and 28 finals, counting none as a final, make 11,172. A
    // script that stopped early is caught here.
    EXPECT_EQ(syllables, 11172);
    EXPECT_EQ(mismatches, 0);
}

// --- Replacing: shapes and lengths ---------------------------------------------------------------

TEST_F(SearchTest, NewCodesTakeTheShapeAtTheCursorAndANewShapeCoversTheReplacement) {
    CharShape big = makeDefaultCharShape();
    big.size = 2000;
    const int bigShape = internShape(big);
    setDocParas({"ab xy"});
    ParaNode* para = paraAt(0);
    ASSERT_TRUE(setCharShapeAt(para, 0, bigShape));
    ASSERT_TRUE(setCharShapeAt(para, 1, bigShape));
    setSearch(kReplaceMode, "ab", "", "long");
    // Two units give way to four, so two of the new ones have no old unit whose shape they could
    // keep. The null argument asks for no shape change.
    ASSERT_TRUE(replaceAtCursor(2, 4, g_searchState.replaceStr.data(), nullptr, nullptr));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(getCharShapeAt(para, i), bigShape) << i;
    // Unit 5 is the "x" of "long xy", so the big shape must not spread past the replacement.
    EXPECT_NE(getCharShapeAt(para, 5), bigShape);

    CharShapeCond change;
    // The same type that serves as a condition in findShape here says what to change, so it too
    // must be reset before one bit is set.
    resetShapeCond(change);
    change.onBits = kAttrItalic;
    setCursor(para, 5);
    setSearch(kReplaceMode, "xy", "", "z");
    ASSERT_TRUE(replaceAtCursor(2, 1, g_searchState.replaceStr.data(), &change, nullptr));
    EXPECT_EQ(textOf(paraText(para), para->length), "long z");
    EXPECT_EQ(getCharShape(getCharShapeAt(para, 5)).attributes & kAttrItalic, kAttrItalic);
    // Unit 4 is the blank before the replaced word and shows where the italic begins.
    EXPECT_EQ(getCharShape(getCharShapeAt(para, 4)).attributes & kAttrItalic, 0);
}

// --- Quiet and bookmark searches -----------------------------------------------------------------

TEST_F(SearchTest, TheQuietSearchStartsAtTheTopIgnoringCase) {
    setDocParas({"Hello", "x hello"});
    // With B obeyed from here, the search would take the "hello" under the cursor in the second
    // paragraph. With case counted, neither paragraph would match.
    setCursor(paraAt(1), 3);
    setSearch(kFindMode, "HELLO", "B");
    EXPECT_TRUE(findTextQuiet());
    EXPECT_EQ(g_editState.cursorPara, paraAt(0));
    EXPECT_EQ(g_editState.cursorIndex, 0);

    // A search that fails after starting from the top must still leave the cursor where the user
    // had it, so it is placed away from the top first.
    setCursor(paraAt(1), 3);
    setError(kErrNone);
    setSearch(kFindMode, "bye", "");
    EXPECT_FALSE(findTextQuiet());
    EXPECT_EQ(g_errorState.code, kErrNone) << "the not-found error is cleared";
    EXPECT_EQ(g_editState.cursorPara, paraAt(1));
    EXPECT_EQ(g_editState.cursorIndex, 3);
}

TEST_F(SearchTest, ABookmarkIsFoundByNameAndKindAndTheSearchStateIsKept) {
    setDocParas({"one", "two three"});
    auto addBookmark = [&](ParaNode* para, int index, const char* name, uint16_t kind) {
        setCursor(para, index);
        ASSERT_TRUE(insCodeAtCursor(kCodeBookmark));
        auto* bookmark = getCodePayload<BookmarkPayload>(paraText(para) + index);
        ASSERT_NE(bookmark, nullptr);
        // Copies the letters without a terminator, so the name ends where the new payload's array
        // is still zero. The names searched for below carry their own 0.
        for (std::size_t i = 0; name[i]; ++i)
            bookmark->name[i] = static_cast<TextCode>(name[i]);
        bookmark->kind = kind;
        updateCodeMask(para);
    };
    // Index 4 is filled before index 0 so that it still means the "t" of "three". The second
    // insertion then pushes this bookmark along by one code length, which the expected index below
    // adds.
    addBookmark(paraAt(1), 4, "end", kBookmarkBlockEnd);
    addBookmark(paraAt(1), 0, "end", kBookmarkBlockStart);
    addBookmark(paraAt(0), 1, "mark", kBookmarkPosition);
    // An ordinary search with options the bookmark search has no use for, so that the checks at
    // the end show whether they were put back.
    setSearch(kFindMode, "two", "W3");
    const Units end = {'e', 'n', 'd', 0};
    const Units mark = {'m', 'a', 'r', 'k', 0};
    const Units none = {'n', 'o', 0};

    setCursor(paraAt(0), 0);
    EXPECT_TRUE(findBookmarkCode(end.data(), kBookmarkBlockEnd));
    EXPECT_EQ(g_editState.cursorPara, paraAt(1));
    EXPECT_EQ(g_editState.cursorIndex, 4 + getCodeLength(kCodeBookmark));
    // Any kind takes the first bookmark of that name in the document. That one lies before the
    // cursor, so the search cannot simply run forward from where it stands.
    EXPECT_TRUE(findBookmarkCode(end.data(), kBookmarkAnyKind));
    EXPECT_EQ(g_editState.cursorIndex, 0);
    EXPECT_TRUE(findBookmarkCode(mark.data(), kBookmarkAnyKind));
    EXPECT_EQ(g_editState.cursorPara, paraAt(0));
    EXPECT_EQ(g_editState.cursorIndex, 1);

    setError(kErrNone);
    EXPECT_FALSE(findBookmarkCode(none.data(), kBookmarkAnyKind));
    EXPECT_EQ(g_errorState.code, kErrNoBookmark);
    // The name exists, but as a position bookmark, so the kind alone must refuse it.
    EXPECT_FALSE(findBookmarkCode(mark.data(), kBookmarkBlockEnd));

    const SearchState& s = g_searchState;
    EXPECT_EQ(s.mode, kFindMode);
    EXPECT_EQ(s.count, 3);
    EXPECT_TRUE(s.wholeWords);
    EXPECT_FALSE(s.bookmarkSearch);
}

TEST_F(SearchTest, ClearCodeFindStrEmptiesOnlyCodeSearches) {
    setSearch(kFindMode, "abc", "");
    clearCodeFindStr();
    EXPECT_EQ(g_searchState.findLength, 3);
    // Changes the mode alone and keeps the three letters, so the mode must be what empties the
    // string.
    g_searchState.mode = kCodeFindMode;
    clearCodeFindStr();
    EXPECT_EQ(g_searchState.findLength, 0);
    // Here the mode is an ordinary find, and the string is emptied because it holds a control
    // code.
    setSearch(kFindMode, "<t>", "");
    clearCodeFindStr();
    EXPECT_EQ(g_searchState.findLength, 0);
}

} // namespace
} // namespace qel::test

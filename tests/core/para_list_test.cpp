// The paragraph ring: a table of split, join and delete cases checked for texts, flags, code masks
// and shape arrays; ring numbering and its 16-bit limit; and the new empty document.
#include "core/para_list.h"

#include "base/memory.h"
#include "core/code_pass.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "tests/support/doc_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace qel {
namespace {

using test::DocModelTest;
using test::johabFromUtf8;
using test::Units;

// A paragraph in a case: ASCII text where '|' stands for a tab code and '~' for a fixed-width
// blank; one shape letter per symbol and one for the end code ("" for no shape array); the
// paragraph's own character and paragraph shape letters.
struct ParaSpec {
    // The defaults let a case name only what matters to it. Inside the initialisers the bare names
    // mean the parameters, not the members.
    ParaSpec(std::string text, uint8_t flags = 0, std::string shapes = "", char charShape = 'A', char paraShape = 'A',
             uint32_t codeMask = 0)
        : text(std::move(text)), flags(flags), shapes(std::move(shapes)), charShape(charShape), paraShape(paraShape),
          codeMask(codeMask) {}
    std::string text;
    uint8_t flags;
    // Needs one letter more than the text has symbols, the last for the end code: "abcd" goes with
    // "AABBB".
    std::string shapes;
    // Compared with the result only when the expected paragraph has no shape array.
    char charShape;
    char paraShape;
    // Matters only in expected paragraphs. Paragraphs built for the starting ring get their mask
    // computed from the text.
    uint32_t codeMask;
};

enum class Op { Split, Join, Delete };

// One row of the table: a starting ring, one operation on one of its paragraphs, and the whole
// ring expected afterwards. Refused operations list the unchanged ring, which proves that nothing
// was touched.
struct ListCase {
    const char* name;
    std::vector<ParaSpec> ring;
    Op op;
    // Steps from the head, so 0 is the head itself.
    int para;
    int index; // split index
    // For Delete this is true in each row, since deletePara gives no result to check.
    bool succeeds;
    std::vector<ParaSpec> expected;
};

// A code's bit in the mask is 1 shifted by the code's own value.
constexpr uint32_t kTabBit = 1u << kCodeTab;
constexpr uint32_t kBlankBit = 1u << kCodeFixedBlank;

// Joins the document fixture with the parameter interface. TestWithParam would not do here, as it
// brings in ::testing::Test a second time beside the one in DocModelTest.
class ParaListTableTest : public DocModelTest, public ::testing::WithParamInterface<ListCase> {
protected:
    int16_t m_boldShape = 0;
    int16_t m_widePara = 0;

    // Interns the two shapes behind the letters 'B' and 'P' after the base set-up. Their indexes
    // are known only at run time, which is why the table uses letters.
    void SetUp() override {
        DocModelTest::SetUp();
        m_boldShape = static_cast<int16_t>(internShape(CharShape{.size = 250, .attributes = kAttrBold}));
        ParaShape wide = makeDefaultParaShape();
        wide.leftMargin = 500;
        m_widePara = static_cast<int16_t>(internShape(wide));
    }

    int16_t charShapeOf(char letter) const { return letter == 'B' ? m_boldShape : 0; }
    // An index that is neither default nor bold gives '?', a letter no case uses, so a stray shape
    // fails the comparison.
    char letterOf(int shape) const { return shape == m_boldShape ? 'B' : shape == 0 ? 'A' : '?'; }

    // The line breaker writes a tab's width and leader into its units 1 and 2.
    static Units withoutTabWidths(Units units) {
        // Clears units 1 and 2 of each four-unit tab so that the result can be compared with
        // expand(), which writes zeros there. The bound is written as i + 3 < size because size -
        // 3 would wrap around for short texts.
        for (std::size_t i = 0; i + 3 < units.size(); ++i)
            if (units[i] == kCodeTab && units[i + 3] == kCodeTab)
                units[i + 1] = units[i + 2] = 0;
        return units;
    }

    // Turns case text into units: '|' becomes four, '~' two, anything else one. "a~b|c" thus has 9
    // units, with the tab starting at 4, which is the split index used for it. The end code is not
    // included.
    static Units expand(const std::string& text) {
        Units units;
        for (char ch : text) {
            if (ch == '|')
                units.insert(units.end(), {kCodeTab, 0, 0, kCodeTab});
            else if (ch == '~')
                units.insert(units.end(), {kCodeFixedBlank, kCodeFixedBlank});
            else
                units.push_back(static_cast<TextCode>(ch));
        }
        return units;
    }

    // The per-unit shape letters of a paragraph (a code's inner units share its letter).
    static std::string expandShapes(const ParaSpec& spec) {
        // Stretches the letters to one per unit: text "a|" with shapes "ABA" gives "ABBBBA". A
        // shapes string too short for its text throws at at(), so a mistyped case is noticed.
        if (spec.shapes.empty())
            return "";
        std::string perUnit;
        for (std::size_t i = 0; i < spec.text.size(); ++i) {
            int units = spec.text[i] == '|' ? 4 : spec.text[i] == '~' ? 2 : 1;
            perUnit.append(static_cast<std::size_t>(units), spec.shapes.at(i));
        }
        return perUnit + spec.shapes.back();
    }

    // Builds an unlinked paragraph from its spec. Without a shape array the expanded string is
    // empty and the loop never touches paraShapes(). The mask is computed last, from the text in
    // the node.
    ParaNode* buildPara(const ParaSpec& spec) {
        ParaNode* node = test::makePara(expand(spec.text), !spec.shapes.empty());
        node->flags = spec.flags;
        node->charShape = charShapeOf(spec.charShape);
        setParaShape(node, spec.paraShape == 'P' ? m_widePara : 0);
        std::string shapes = expandShapes(spec);
        for (std::size_t i = 0; i < shapes.size(); ++i)
            paraShapes(node)[i] = charShapeOf(shapes[i]);
        updateCodeMask(node);
        return node;
    }

    ParaNode* buildRing(const std::vector<ParaSpec>& specs) {
        ParaNode* head = buildPara(specs.at(0));
        initParaRing(head);
        // Set again after initParaRing so that the head carries the flags of its spec whatever
        // that call does to them.
        head->flags = specs[0].flags;
        ParaNode* last = head;
        for (std::size_t i = 1; i < specs.size(); ++i) {
            ParaNode* node = buildPara(specs[i]);
            linkParaAfter(last, node);
            last = node;
        }
        return head;
    }

    // The node's length counts the end code, so the string has a letter for it and matches
    // expandShapes(). A paragraph without an array gives "", which keeps "no array" distinct from
    // "an array of equal shapes".
    std::string actualShapes(const ParaNode* node) const {
        const int16_t* shapes = paraShapes(node);
        if (!shapes)
            return "";
        std::string letters;
        for (int i = 0; i < node->length; ++i)
            letters += letterOf(shapes[i]);
        return letters;
    }
};

// Builds the ring, makes it the document's text, runs the operation, and then walks the ring
// beside the expected list. The head must survive each case, because the walk starts from it.
TEST_P(ParaListTableTest, GivesTheExpectedParagraphs) {
    const ListCase& c = GetParam();
    ParaNode* head = buildRing(c.ring);
    setDocRing(head);
    ParaNode* node = head;
    for (int i = 0; i < c.para; ++i)
        node = node->next;

    bool result = false;
    switch (c.op) {
    case Op::Split:
        result = splitPara(node, 0, c.index);
        break;
    case Op::Join:
        // Joins the paragraph after node into node. For the last paragraph the next one is the
        // head again, and the join is refused.
        result = joinParas(head, node, kOwnerDocument);
        break;
    case Op::Delete:
        deletePara(head, node, kOwnerDocument);
        result = true;
        break;
    }
    EXPECT_EQ(result, c.succeeds);

    const ParaNode* para = head;
    // After as many steps as there are expected paragraphs the walk must be back at the head; the
    // check after the loop catches any left over.
    for (std::size_t i = 0; i < c.expected.size(); ++i, para = para->next) {
        const ParaSpec& want = c.expected[i];
        SCOPED_TRACE("paragraph " + std::to_string(i));
        // Tab widths are cleared on the actual side only, since the expected side never has any.
        EXPECT_EQ(withoutTabWidths(test::paraUnits(para)), expand(want.text));
        EXPECT_EQ(para->flags, want.flags);
        EXPECT_EQ(para->codeMask, want.codeMask);
        EXPECT_EQ(actualShapes(para), expandShapes(want));
        // With an array the letters have been compared already, so the paragraph's own shape is
        // checked only where it is the sole source.
        if (want.shapes.empty()) {
            EXPECT_EQ(letterOf(para->charShape), want.charShape);
        }
        EXPECT_EQ(para->paraShape, want.paraShape == 'P' ? m_widePara : 0);
        // Split and join renumber the ring; deleting leaves that to its caller.
        if (c.op != Op::Delete) {
            EXPECT_EQ(para->number, i);
        }
        // Checks the backward link as well, because an operation could mend next and forget prev.
        EXPECT_EQ(para->next->prev, para);
    }
    EXPECT_EQ(para, head) << "the ring holds more paragraphs than expected";
}

// In the protected-block rows 0x10 marks membership, 0x08 the first paragraph and 0x20 the last,
// so 0x38 is a block of one. Splitting the last paragraph puts the new one outside the block;
// splitting the first keeps it inside with 0x10. Joining the end of one block to the start of the
// next leaves a plain member, 0x10. In the row with "AABBB" split at 2, the moved shapes are all
// B, so the second part drops its array and stores B as its own shape.
const ListCase kListCases[] = {
    {"SplitInTheMiddle", {{"hello world"}}, Op::Split, 0, 5, true, {{"hello"}, {" world"}}},
    {"SplitBeforeTheEndCode", {{"abc"}}, Op::Split, 0, 3, true, {{"abc"}, {""}}},
    {"SplitAtTheStart", {{"abc"}}, Op::Split, 0, 0, true, {{""}, {"abc"}}},
    {"SplitMovesCodeBits",
     {{"a~b|c", 0, "", 'A', 'A', kTabBit | kBlankBit}},
     Op::Split,
     0,
     4,
     true,
     {{"a~b", 0, "", 'A', 'A', kBlankBit}, {"|c", 0, "", 'A', 'A', kTabBit}}},
    {"SplitInsideACodeIsRefused",
     {{"ab|c", 0, "", 'A', 'A', kTabBit}},
     Op::Split,
     0,
     3,
     false,
     {{"ab|c", 0, "", 'A', 'A', kTabBit}}},
    {"SplitMovesBreaksToTheSecondPart",
     {{"abcd", kParaPageBreak | kParaColumnBreak | kParaWidowOrphan}},
     Op::Split,
     0,
     2,
     true,
     {{"ab", kParaWidowOrphan}, {"cd", kParaPageBreak | kParaColumnBreak | kParaWidowOrphan}}},
    {"SplitKeepsLookAndStyle",
     {{"abcd", 0, "", 'B', 'P'}},
     Op::Split,
     0,
     2,
     true,
     {{"ab", 0, "", 'B', 'P'}, {"cd", 0, "", 'B', 'P'}}},
    {"SplitWithUniformMovedShapesDropsTheSecondArray",
     {{"abcd", 0, "AABBB"}},
     Op::Split,
     0,
     2,
     true,
     {{"ab", 0, "AAB"}, {"cd", 0, "", 'B'}}},
    {"SplitLastOfProtectedBlockLeavesIt",
     {{"x"}, {"ab", 0x18}, {"ef", 0x30}},
     Op::Split,
     2,
     1,
     true,
     {{"x"}, {"ab", 0x18}, {"e", 0x30}, {"f", 0}}},
    {"SplitFirstOfProtectedBlockStaysInside",
     {{"x"}, {"ab", 0x18}, {"ef", 0x30}},
     Op::Split,
     1,
     1,
     true,
     {{"x"}, {"a", 0x18}, {"b", 0x10}, {"ef", 0x30}}},
    {"JoinTwo", {{"ab"}, {"cd"}}, Op::Join, 0, 0, true, {{"abcd"}}},
    {"JoinEmptyTakesTheNextLook",
     {{"", 0}, {"cd", kParaLayoutBreak, "", 'B', 'P'}},
     Op::Join,
     0,
     0,
     true,
     {{"cd", kParaLayoutBreak, "", 'B', 'P'}}},
    {"JoinCarriesTheNextBreaksNotItsOwn",
     {{"ab", kParaPageBreak}, {"cd", kParaColumnBreak}},
     Op::Join,
     0,
     0,
     true,
     {{"abcd", kParaColumnBreak}}},
    {"JoinDropsTheFileFlag",
     {{"ab", kParaFileFlag | kParaLayoutBreak}, {"cd", kParaFileFlag}},
     Op::Join,
     0,
     0,
     true,
     {{"abcd", kParaLayoutBreak}}},
    {"JoinOfTwoShapesBuildsAnArray",
     {{"ab", 0, "", 'A'}, {"cd", 0, "", 'B'}},
     Op::Join,
     0,
     0,
     true,
     {{"abcd", 0, "AABBB"}}},
    {"JoinMergesCodeMasks",
     {{"a|", 0, "", 'A', 'A', kTabBit}, {"~b", 0, "", 'A', 'A', kBlankBit}},
     Op::Join,
     0,
     0,
     true,
     {{"a|~b", 0, "", 'A', 'A', kTabBit | kBlankBit}}},
    {"JoinTwoProtectedBlocksKeepsTheOuterMarks",
     {{"x", 0x18}, {"ab", 0x30}, {"cd", 0x18}, {"ef", 0x30}},
     Op::Join,
     1,
     0,
     true,
     {{"x", 0x18}, {"abcd", 0x10}, {"ef", 0x30}}},
    {"JoinIntoTheFirstOfABlock",
     {{"ab"}, {"cd", 0x18}, {"ef", 0x30}},
     Op::Join,
     0,
     0,
     true,
     {{"abcd", 0x18}, {"ef", 0x30}}},
    {"JoinTheLastParagraphChangesNothing", {{"ab"}, {"cd"}}, Op::Join, 1, 0, false, {{"ab"}, {"cd"}}},
    {"DeleteFirstOfProtectedPairMakesTheOtherFirst",
     {{"x"}, {"ab", 0x18}, {"cd", 0x30}},
     Op::Delete,
     1,
     0,
     true,
     {{"x"}, {"cd", 0x38}}},
    {"DeleteLastOfProtectedBlockMakesThePreviousLast",
     {{"ab", 0x18}, {"cd", 0x10}, {"ef", 0x30}},
     Op::Delete,
     2,
     0,
     true,
     {{"ab", 0x18}, {"cd", 0x30}}},
    {"DeleteTheHeadDoesNothing", {{"ab"}, {"cd"}}, Op::Delete, 0, 0, true, {{"ab"}, {"cd"}}},
};

// GoogleTest finds this overload by argument lookup, so it must stay in the namespace of ListCase.
// Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ParaListTableTest, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

class ParaListTest : public DocModelTest {};

// The same payload pointer must turn up behind the joined text, with one payload alive: neither a
// copy nor a free took place. The code stood at 1 in the second paragraph and now stands at 2 + 1
// = 3.
TEST_F(ParaListTest, JoinMovesPayloadsWithoutFreeingThem) {
    ParaNode* head = setDocText({"ab", "cd"});
    placeCursor(head->next, 1);
    ASSERT_TRUE(insCodeAtCursor(kCodeNote));
    TextCode* code = paraText(head->next) + 1;
    NotePayload* note = getCodePayload<NotePayload>(code);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(joinParas(head, head, kOwnerDocument));
    EXPECT_EQ(countLivePayloads(), 1);
    // The code is looked up again in the head, because the earlier pointer refers to the text of
    // the paragraph that was joined away.
    EXPECT_EQ(getCodePayload<NotePayload>(paraText(head) + 3), note);
    EXPECT_EQ(head->codeMask, 1u << kCodeNote);
}

// The comment code starts at 3, so a split at 2 puts it at index 1 of the new paragraph, after
// 'c'. Its mask bit moves along and leaves the first part with 0.
TEST_F(ParaListTest, SplitMovesPayloadsWithTheirCodes) {
    ParaNode* head = setDocText({"abcd"});
    placeCursor(head, 3);
    ASSERT_TRUE(insCodeAtCursor(kCodeComment));
    ASSERT_TRUE(splitPara(head, 0, 2));
    EXPECT_EQ(head->codeMask, 0u);
    EXPECT_EQ(head->next->codeMask, 1u << kCodeComment);
    EXPECT_NE(getCodePayload<CommentPayload>(paraText(head->next) + 1), nullptr);
    EXPECT_EQ(countLivePayloads(), 1);
}

// The second paragraph has kMaxParaBufUnits - 8 units including its end code. With "ab" in front
// the join needs kMaxParaBufUnits - 6, which is already refused. The error must come before either
// paragraph is changed.
TEST_F(ParaListTest, JoinTooLongFailsWithTheTextUnchanged) {
    ParaNode* head = setDocText({"ab", "cd"});
    ASSERT_TRUE(ensureParaCap(head->next, kMaxParaBufUnits - 8, 0));
    std::fill_n(paraText(head->next), kMaxParaBufUnits - 9, TextCode{'x'});
    paraText(head->next)[kMaxParaBufUnits - 9] = kParaEndCode;
    head->next->length = kMaxParaBufUnits - 8;
    // Clears earlier errors so that the code checked below can only come from the join.
    resetErrorState();
    EXPECT_FALSE(joinParas(head, head, kOwnerDocument));
    EXPECT_EQ(g_errorState.code, kErrParaTooLong);
    EXPECT_EQ(test::showPara(head), "ab");
    EXPECT_EQ(head->next->length, kMaxParaBufUnits - 8);
}

// Spoils each number but the head's and expects 0 to 3 in ring order. The check uses do-while
// because a ring has no null end: the walk is over when it meets the head again.
TEST_F(ParaListTest, RenumberingGivesRingOrder) {
    ParaNode* head = test::makeRing({"a", "b", "c", "d"});
    for (ParaNode* p = head->next; p != head; p = p->next)
        p->number = 99;
    EXPECT_TRUE(renumberParas(head, head));
    int expected = 0;
    ParaNode* p = head;
    do {
        EXPECT_EQ(p->number, expected++);
        p = p->next;
    } while (p != head);
    freeParaList(head, kOwnerNone);
}

TEST_F(ParaListTest, ARingNeverHoldsMoreParagraphsThanNumbers) {
    ParaNode* head = newParaRing();
    ParaNode* last = head;
    // Starts at 1 because a new ring already holds one paragraph. The numbers then run from 0 to
    // kMaxRingParas - 1.
    for (int i = 1; i < kMaxRingParas; ++i) {
        last = newParaAfter(last, 1, 1, false);
        ASSERT_NE(last, nullptr) << i;
    }
    EXPECT_EQ(last->number, kMaxRingParas - 1);
    resetErrorState();
    // A full ring refuses another paragraph with a null result and reports kErrOutOfMemory, though
    // memory itself has not run out.
    EXPECT_EQ(newParaAfter(last, 1, 1, false), nullptr);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);

    // A split in the middle would need a 65537th number: refused before anything changes.
    ParaNode* middle = head->next->next;
    TextCode saved = paraText(middle)[0];
    resetErrorState();
    EXPECT_FALSE(splitPara(middle, 0, 0));
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    EXPECT_EQ(paraText(middle)[0], saved);
    EXPECT_EQ(head->prev, last);

    // Numbers never wrap: renumbering a ring grown behind the limit's back reports it.
    ParaNode* extra = newParaNode(1, 1, false);
    extra->prev = last;
    extra->next = head;
    last->next = extra;
    head->prev = extra;
    resetErrorState();
    EXPECT_FALSE(renumberParas(head, head));
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    // The surplus paragraph ends with the highest valid number, shared with the one before it,
    // instead of wrapping to 0 and looking like the head.
    EXPECT_EQ(extra->number, kMaxRingParas - 1);
    freeParaList(head, kOwnerNone);
}

// The starting document is already noname01. A new one made with curWin at 1 is noname02, and with
// curWin back at 0 it is noname01 again, each with its full path.
TEST_F(ParaListTest, NewEmptyDocNamesAlternate) {
    // Untitled documents are named in the current directory.
    const std::string dir = std::filesystem::current_path().string() + "/";
    EXPECT_EQ(curDocSlot().fileName.data(), dir + "noname01.qel");
    g_docWindows.winCount = 2;
    g_docWindows.curWin = 1;
    ASSERT_TRUE(newEmptyDoc());
    EXPECT_EQ(curDocSlot().fileName.data(), dir + "noname02.qel");
    g_docWindows.curWin = 0;
    ASSERT_TRUE(newEmptyDoc());
    EXPECT_EQ(curDocSlot().fileName.data(), dir + "noname01.qel");
}

// Starts from a document with two paragraphs, a header payload and the read-only mark, so that
// each has to be cleared. The new ring is one paragraph holding just its end code, with the cursor
// at its start.
TEST_F(ParaListTest, NewEmptyDocReplacesTheTextAndResetsTheState) {
    ParaNode* head = setDocText({"one", "two"});
    placeCursor(head->next, 2);
    ASSERT_TRUE(insCodeAtCursor(kCodeHeader));
    curDocSlot().readOnly = true;
    // Fixes the clock so that the date line in the summary can be predicted. The fourth value is
    // the weekday, where 2 is Tuesday.
    setWallTime(WallTime{2024, 5, 7, 2, 9, 30, 0});
    ASSERT_TRUE(newEmptyDoc());
    ParaNode* ring = curDocSlot().paraList;
    EXPECT_EQ(ring->next, ring);
    EXPECT_EQ(ring->length, 1);
    EXPECT_EQ(g_editState.curText, ring);
    EXPECT_EQ(g_editState.cursorPara, ring);
    EXPECT_EQ(g_editState.cursorIndex, 0);
    EXPECT_FALSE(curDocSlot().readOnly);
    EXPECT_EQ(countLivePayloads(), 0) << "the old text's payloads went with it";
    Units date = test::unitsFromUtf8("2024년 5월 7일 화요일, 9시 30분");
    // The closing zero is compared too, so text left over behind the date would fail the check.
    date.push_back(0);
    EXPECT_EQ(Units(curDocSlot().summary.lines[kSummaryDate].begin(),
                    curDocSlot().summary.lines[kSummaryDate].begin() + date.size()),
              date);
}

TEST_F(ParaListTest, NewEmptyDocWithoutMemoryKeepsTheOldDocument) {
    ParaNode* head = setDocText({"keep me"});
    // Allocation and reallocation fail while freeing still works, since blocks allocated earlier
    // may be released in the meantime. The lambdas capture nothing and so convert to plain
    // function pointers.
    static const HeapFunctions failing = {[](std::size_t) -> void* { return nullptr; },
                                          [](void*, std::size_t) -> void* { return nullptr; },
                                          [](void* block) { std::free(block); }};
    setHeapFunctions(&failing);
    // The result is kept in a variable so that the failing heap is removed before any check runs;
    // the checks and the tear-down need working memory.
    bool made = newEmptyDoc();
    setHeapFunctions(nullptr);
    EXPECT_FALSE(made);
    EXPECT_EQ(curDocSlot().paraList, head);
    EXPECT_EQ(test::showPara(head), "keep me");
}

TEST_F(ParaListTest, SplitAtCursorThenTextInsertionMakesParagraphs) {
    ParaNode* head = setDocText({"ab"});
    placeCursor(head, 1);
    // Each end code in the inserted text splits the paragraph at the cursor. 'X' joins the 'a' in
    // front, "YZ" gets its own paragraph, and 'W' lands before the 'b' that stood behind the
    // cursor.
    Units text = {'X', kParaEndCode, 'Y', 'Z', kParaEndCode, 'W', 0};
    ASSERT_TRUE(insTextAtCursor(text.data(), 2));
    EXPECT_EQ(test::ringTexts(head), (std::vector<std::string>{"aX", "YZ", "Wb"}));
    // The cursor follows the text into the last paragraph, which is the head's prev in a ring, and
    // stands between 'W' and 'b'.
    EXPECT_EQ(g_editState.cursorPara, head->prev);
    EXPECT_EQ(g_editState.cursorIndex, 1);
}

} // namespace
} // namespace qel

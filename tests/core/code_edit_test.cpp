// The headless part of editing codes at the cursor: which code the edit-code command opens (at the
// cursor, the frame whose text is edited, the nearest editable code before the cursor), the
// merge-field name rule, and the word at the cursor that index marks start from.
#include "core/code_edit.h"

#include "base/johab_literal.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "lang/word_at_cursor.h"
#include "objects/frame_obj.h"
#include "tests/support/layout_test_support.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

using namespace qel::literals;

class CodeEditTest : public LayoutTest {
protected:
    static void putCode(ParaNode* para, int index, int code, std::vector<TextCode> units) {
        setCursor(para, index);
        ASSERT_TRUE(putCodeAtCursor(code, true, units.data(), static_cast<int>(units.size())));
    }
};

TEST(FieldNameTest, OneToTenCharactersWithoutBlanksAndNotZero) {
    const std::string hangul10 = "가나다라마바사아자차"_jh;
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"a", true},
        {"00", true},
        {"field_1", true},
        {"abcdefghij", true},
        {hangul10, true}, // ten two-byte characters: 20 bytes
        {"", false},
        {"0", false},
        {"abcdefghijk", false},
        {hangul10 + "x", false},
        {"a b", false},
        {"a\tb", false},
        {std::string("\x88", 1), false}, // a lead byte without its second byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidFieldName(c.name.c_str()), c.valid) << c.name.size() << " bytes";
}

// Names go into the code two bytes a unit and come back whole; a longer one is cut to 20 bytes.
TEST(FieldNameTest, NamesRoundTripThroughTheCode) {
    const std::string hangul = "가나다"_jh;
    const struct {
        std::string name, back;
    } cases[] = {
        {"abc", "abc"},
        {hangul, hangul},
        {"x" + hangul, "x" + hangul}, // a two-byte character across two units
        {std::string(25, 'q'), std::string(20, 'q')},
    };
    for (const auto& c : cases) {
        std::vector<TextCode> code(CtrlCodeLengths[kCodeMergeField], 0xFFFF);
        setMergeFieldName(code.data(), c.name.c_str());
        char back[kMergeNameBytes + 1];
        getMergeFieldName(code.data(), back);
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(code[1 + kMergeNameUnits], 0xFFFF) << "the units after the name stay";
    }
}

TEST_F(CodeEditTest, CodeToEditIsAtOrBeforeTheCursor) {
    setDocParas({"one", "two three"});
    ParaNode* first = paraAt(0);
    ParaNode* second = paraAt(1);
    FrameObj* frame = nullptr;

    // No editable code anywhere before the cursor; a tab is not editable.
    putCode(second, 3, kCodeTab, {});
    setCursor(second, 8);
    EXPECT_EQ(findCodeToEdit(&frame), -1);

    // A new-number code in an earlier paragraph: the cursor moves onto it.
    putCode(first, 1, kCodeNewNumber, {kNumTable, 10});
    setCursor(second, 8);
    EXPECT_EQ(findCodeToEdit(&frame), kCodeNewNumber);
    EXPECT_EQ(g_editState.cursorPara, first);
    EXPECT_EQ(g_editState.cursorIndex, 1);
    EXPECT_EQ(frame, nullptr);

    // On an editable code the cursor stays; a later code is never taken.
    putCode(second, 0, kCodeMergeField, {'a'});
    setCursor(second, 0);
    EXPECT_EQ(findCodeToEdit(&frame), kCodeMergeField);
    EXPECT_EQ(g_editState.cursorIndex, 0);
    EXPECT_TRUE(isCursorNotOnCode(kCodeOddPageHide, -1));
    EXPECT_FALSE(isCursorNotOnCode(kCodeMergeField, -1));
    EXPECT_TRUE(isCursorNotOnCode(kCodeMergeField, 'b'));
}

TEST_F(CodeEditTest, FramesAtTheCursorAndFramesBeingEdited) {
    setDocParas({"ab"});
    setCursor(paraAt(0), 1);
    ASSERT_TRUE(insCodeAtCursor(kCodePicture));
    setCursor(paraAt(0), 1);
    FrameObj* picture = getCursorFrame();
    ASSERT_NE(picture, nullptr);
    FrameObj* frame = nullptr;
    EXPECT_EQ(findCodeToEdit(&frame), kCodePicture);
    EXPECT_EQ(frame, picture);

    // Editing the picture's caption: the frame is the one whose text is edited, opened as a box.
    setCursor(paraAt(0), 0);
    EXPECT_EQ(getCursorFrame(), nullptr);
    g_docWindows.editCtx = kEditSubText;
    g_docWindows.subText.kind = kSubPictureCaption;
    g_docWindows.subText.holder = picture;
    EXPECT_EQ(getCursorFrame(), picture);
    EXPECT_EQ(findCodeToEdit(&frame), kCodeBox);
    EXPECT_EQ(frame, picture);
    // A footnote's text is no frame.
    g_docWindows.subText.kind = kSubFootnote;
    EXPECT_EQ(getCursorFrame(), nullptr);
    g_docWindows.editCtx = kEditMainText;
    g_docWindows.subText = SubTextState{};
}

TEST_F(CodeEditTest, NewCodeSettingsAndTheCursorAfterwards) {
    setDocParas({"ab"});
    setCursor(paraAt(0), 1);
    const TextCode units[] = {2, 77};
    ASSERT_TRUE(putCodeAtCursor(kCodeNewNumber, true, units, 2));
    EXPECT_EQ(g_editState.cursorIndex, 1) << "the cursor stays on the new code";
    refreshAfterCodeEdit(true);
    EXPECT_EQ(g_editState.cursorIndex, 1 + CtrlCodeLengths[kCodeNewNumber]);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_EQ(textOf(paraText(paraAt(0)), paraAt(0)->length), "a<19>b");
    EXPECT_EQ(paraText(paraAt(0))[2], 2);
    EXPECT_EQ(paraText(paraAt(0))[3], 77);

    // Editing needs the cursor on such a code; payload codes are not filled this way.
    EXPECT_FALSE(putCodeAtCursor(kCodeNewNumber, false, units, 2));
    EXPECT_FALSE(putCodeAtCursor(kCodeNote, true, units, 2));
    EXPECT_EQ(textOf(paraText(paraAt(0)), paraAt(0)->length), "a<19>b");
}

TEST_F(CodeEditTest, WordAtTheCursor) {
    setDocParas({"the quick<t>fox " + repeatText("z", 45)});
    TextCode word[kCursorWordChars + 1];
    const struct {
        int index;
        std::string word;
    } cases[] = {
        {0, "the"}, {6, "quick"}, {3, ""}, {9, ""}, {14, "fox"}, {20, repeatText("z", kCursorWordChars)},
    };
    for (const auto& c : cases) {
        setCursor(paraAt(0), c.index);
        const int length = copyWordAtCursor(word);
        EXPECT_EQ(textOf(word, length), c.word) << c.index;
    }
}

} // namespace
} // namespace qel::test

// Outline codes inserted and moved at the cursor on the layout test document: numbers count on
// from the item before, a definition restarts them, the automatic tabs leave exactly one tab per
// level before an item, and level shifts at the cursor and over a block.
#include "core/outline_edit.h"

#include "core/cursor.h"
#include "tests/support/outline_text.h"

namespace qel::test {
namespace {

class OutlineEditTest : public LayoutTest {
protected:
    static std::vector<std::string> shownDoc() { return showOutlineRing(g_editState.curText); }
    // The index of the n-th outline code of a paragraph.
    static int outlineAt(const ParaNode* para, int n) {
        const TextCode* units = paraText(para);
        for (int i = 0; i < para->length - 1; i += getCodeLength(units[i]))
            if (units[i] == kCodeOutline && n-- == 0)
                return i;
        return -1;
    }
    static int levelOf(const ParaNode* para, int n) {
        return readOutlineCode(paraText(para) + outlineAt(para, n)).level;
    }

    static OutlineCodeRec definition(int style, int start = 0) {
        OutlineCodeRec record;
        record.style = static_cast<uint8_t>(style);
        record.counters[0] = static_cast<uint16_t>(start);
        return record;
    }
};

TEST_F(OutlineEditTest, NumbersCountOnFromTheItemBefore) {
    ParaNode* head = setDocParas({"one", "two", "three"});
    for (int i = 0; i < 3; ++i) {
        setCursor(paraAt(i), 0);
        ASSERT_TRUE(insOutlineNum());
        EXPECT_EQ(g_editState.cursorPara, paraAt(i));
        EXPECT_EQ(g_editState.cursorIndex, kOutlineCodeUnits) << "the cursor stands after the new item";
    }
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]one", "[2.]two", "[3.]three"}));
    EXPECT_EQ(curDocSlot().modified, kDocModified);

    // A new item in the middle continues at the level of the item before it; those after it
    // renumber.
    setCursor(head->next, head->next->length - 1);
    ASSERT_TRUE(shiftOutlineLevel(1));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]one", "<t>[1.1.]two", "[2.]three"}));
    setCursor(head->next->next, 0);
    ASSERT_TRUE(insOutlineNum());
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]one", "<t>[1.1.]two", "<t>[1.2.][2.]three"}));
}

TEST_F(OutlineEditTest, ADefinitionStylesAndRestartsTheItemsAfterIt) {
    ParaNode* head = setDocParas({"a", "b", "c"});
    for (int i = 0; i < 3; ++i) {
        setCursor(paraAt(i), 0);
        ASSERT_TRUE(insOutlineNum());
    }
    setCursor(head->next, 0);
    ASSERT_TRUE(putOutlineCode(true, kOutlineShape, definition(3, 4)));
    EXPECT_EQ(g_editState.cursorIndex, kOutlineCodeUnits);
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]a", "[=][V.]b", "[VI.]c"}));

    // Not inserting, the record replaces the definition at the cursor; anywhere else nothing
    // changes.
    setCursor(head->next, 0);
    ASSERT_TRUE(putOutlineCode(false, kOutlineItem, definition(kOutlineLegalShort, 0)));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]a", "[=][1.]b", "[2.]c"}));
    setCursor(head, 0);
    EXPECT_FALSE(putOutlineCode(false, kOutlineShape, definition(4)));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]a", "[=][1.]b", "[2.]c"}));
}

TEST_F(OutlineEditTest, AnItemStandsBehindExactlyOneTabPerLevel) {
    for (int tabsBefore = 0; tabsBefore <= 4; ++tabsBefore) {
        for (int level = 0; level < kOutlineLevels; ++level) {
            SCOPED_TRACE("tabs " + std::to_string(tabsBefore) + " level " + std::to_string(level));
            std::string text;
            for (int t = 0; t < tabsBefore; ++t)
                text += t % 2 ? "<t>" : "x<t>";
            ParaNode* para = setDocParas({text + "item<t>tail"});
            // The item reaches its level with the tabs left alone, then they are fixed.
            setOutlineTabsOn(false);
            setCursor(para, static_cast<int>(unitsOf(text).size()));
            ASSERT_TRUE(insOutlineNum());
            ASSERT_TRUE(shiftOutlineLevel(level));
            setOutlineTabsOn(true);
            fixOutlineTabs(outlineAt(para, 0), level);

            const int code = outlineAt(para, 0);
            EXPECT_EQ(levelOf(para, 0), level);
            int tabs = 0;
            for (int i = 0; i < code; i += getCodeLength(paraText(para)[i]))
                tabs += paraText(para)[i] == kCodeTab;
            EXPECT_EQ(tabs, level);
            EXPECT_EQ(g_editState.cursorIndex, code + kOutlineCodeUnits);
            // The tab after the item's text stays.
            EXPECT_EQ(textOf(paraText(para) + code + kOutlineCodeUnits, para->length - code - kOutlineCodeUnits),
                      "item<t>tail");
        }
    }
}

TEST_F(OutlineEditTest, ShiftingAtTheCursorFixesTheTabs) {
    ParaNode* para = setDocParas({"x<t>y<t><t>item"});
    setCursor(para, para->length - 1);
    ASSERT_TRUE(insOutlineNum());
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"xyitem[1.]"}));
    ASSERT_TRUE(shiftOutlineLevel(1));
    ASSERT_TRUE(shiftOutlineLevel(1));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"xyitem<t><t>[1.1.1.]"}));
    ASSERT_TRUE(shiftOutlineLevel(-1));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"xyitem<t>[1.1.]"}));
}

TEST_F(OutlineEditTest, WithoutAutomaticTabsTheTabsStayAsTheyAre) {
    setOutlineTabsOn(false);
    ParaNode* para = setDocParas({"x<t><t><t>item"});
    setCursor(para, static_cast<int>(unitsOf("x<t><t><t>").size()));
    ASSERT_TRUE(insOutlineNum());
    ASSERT_TRUE(shiftOutlineLevel(1));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"x<t><t><t>[1.1.]item"}));
    EXPECT_EQ(g_editState.cursorIndex, outlineAt(para, 0) + kOutlineCodeUnits);
}

TEST_F(OutlineEditTest, AShiftTakesTheNearestItemThatCanMove) {
    ParaNode* para = setDocParas({"ab"});
    setCursor(para, 0);
    ASSERT_TRUE(insOutlineNum());
    ASSERT_TRUE(shiftOutlineLevel(3));
    setCursor(para, para->length - 1);
    ASSERT_TRUE(insOutlineNum());
    ASSERT_EQ(levelOf(para, 1), 3) << "a new item takes the level of the item before it";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(shiftOutlineLevel(1));
    ASSERT_EQ(levelOf(para, 1), 6);
    // The item at level 6 cannot go deeper: the one before it moves instead.
    setCursor(para, para->length - 1);
    ASSERT_TRUE(shiftOutlineLevel(1));
    EXPECT_EQ(levelOf(para, 0), 4);
    EXPECT_EQ(levelOf(para, 1), 6);
    // Back up: the nearest item moves first.
    setCursor(para, para->length - 1);
    ASSERT_TRUE(shiftOutlineLevel(-1));
    EXPECT_EQ(levelOf(para, 1), 5);
    // At level 0 nothing moves back further, and a paragraph without items has nothing to move.
    ParaNode* plain = setDocParas({"plain"});
    setCursor(plain, 2);
    EXPECT_FALSE(shiftOutlineLevel(1));
    setCursor(plain, 0);
    ASSERT_TRUE(insOutlineNum());
    EXPECT_FALSE(shiftOutlineLevel(-1));
}

TEST_F(OutlineEditTest, ABlockShiftMovesEveryItemOfItsParagraphs) {
    ParaNode* head = setDocParas({"a", "b", "cc", "d"});
    for (int i = 0; i < 4; ++i) {
        setCursor(paraAt(i), 0);
        ASSERT_TRUE(insOutlineNum());
    }
    // The block runs from inside the second paragraph to the middle of the third.
    ParaNode* third = head->next->next;
    markOrdinaryBlock(head->next, 3, third, kOutlineCodeUnits + 1);
    ASSERT_TRUE(shiftBlockOutlineLevels(1));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]a", "<t>[1.1.]b", "<t>[1.2.]cc", "[2.]d"}));
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    // The cursor stands at the block's end, after the same character as before.
    EXPECT_EQ(g_editState.cursorPara, third);
    EXPECT_EQ(textOf(paraText(third) + g_editState.cursorIndex, third->length - g_editState.cursorIndex), "c");

    // Back again, over all four: the first item cannot go back and is left as it is.
    markOrdinaryBlock(head, 0, head->prev, 1);
    ASSERT_TRUE(shiftBlockOutlineLevels(-1));
    EXPECT_EQ(shownDoc(), (std::vector<std::string>{"[1.]a", "[2.]b", "[3.]cc", "[4.]d"}));
}

} // namespace
} // namespace qel::test

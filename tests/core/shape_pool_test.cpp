// The shape pools: interning by content, reference counts and slot reuse, normalisation, the
// 16-bit index limit, and the three-way style merge that keeps a paragraph's own changes.
#include "core/shape_pool.h"

#include "base/memory.h"
#include "core/para_node.h"
#include "core/style_table.h"
#include "tests/support/doc_test_support.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::DocModelTest;

// Checks the reference-counted pools through which paragraphs and styles hold shapes as small
// indexes. Interning looks for an equal record, adds a reference to it or fills a slot, and
// returns the index; releasing drops one reference, and a slot left with none can take another
// shape. The tests read the globals g_shapePools and g_errorState, so the order of interning,
// releasing and checking inside a test matters. The last three build old and new StyleRec values
// from interned indexes and let applyStyleChange merge the difference into paragraphs.
class ShapePoolTest : public DocModelTest {};

TEST_F(ShapePoolTest, EqualShapesShareOneIndex) {
    CharShape bold = makeDefaultCharShape();
    bold.attributes = kAttrBold;
    int first = internShape(bold);
    int second = internShape(bold);
    EXPECT_EQ(first, second);
    EXPECT_EQ(getShapeRefCount(kShapeChar, first), 2);
    bold.reserved[3] = 1;
    EXPECT_NE(internShape(bold), first) << "reserved bytes count";
    TabSet tabs = makeDefaultTabSet();
    // The default set already occupies slot 0, so a set that differs just in the last of its 40
    // stops lands in slot 1.
    EXPECT_EQ(internShape(tabs), 0);
    tabs.stops[39].position = 30000;
    EXPECT_EQ(internShape(tabs), 1);
}

TEST_F(ShapePoolTest, ReleasedParagraphShapeSlotIsReused) {
    ParaShape wide = makeDefaultParaShape();
    wide.leftMargin = 900;
    int index = internShape(wide);
    ASSERT_GT(index, 0);
    EXPECT_EQ(internShape(wide), index);
    EXPECT_EQ(getShapeRefCount(kShapePara, index), 2);
    // Taken while the slot is live; the same count after the last intern proves that the freed
    // slot was filled and the pool did not grow.
    int countBefore = g_shapePools.paras.count;
    releaseParaShape(index);
    EXPECT_EQ(getShapeRefCount(kShapePara, index), 1);
    EXPECT_EQ(internShape(makeDefaultParaShape()), 0) << "a live slot is not reused";
    releaseParaShape(index);
    EXPECT_EQ(getShapeRefCount(kShapePara, index), 0);
    releaseParaShape(index);
    EXPECT_EQ(getShapeRefCount(kShapePara, index), 0) << "never below 0";
    ParaShape other = makeDefaultParaShape();
    other.rightMargin = 77;
    EXPECT_EQ(internShape(other), index);
    EXPECT_EQ(g_shapePools.paras.count, countBefore);
    EXPECT_EQ(getParaShape(index), other);
}

// Slot 0 holds the default shape and is exempt from reuse: even with no references left, a new
// shape goes elsewhere and the default is still found at 0.
TEST_F(ShapePoolTest, SlotZeroIsNeverFree) {
    while (getShapeRefCount(kShapePara, 0) > 0)
        releaseParaShape(0);
    ParaShape other = makeDefaultParaShape();
    other.indent = 300;
    EXPECT_NE(internShape(other), 0);
    EXPECT_EQ(internShape(makeDefaultParaShape()), 0) << "slot 0 still compares as live";
}

// Fields are brought into range before the search, so two inputs that normalise alike share an
// index. Columns 0 becomes 1 and 12 becomes 8; a negative space below becomes 0.
TEST_F(ShapePoolTest, ParagraphShapesAreNormalised) {
    ParaShape shape = makeDefaultParaShape();
    shape.columns = 0;
    shape.spaceBelow = -40;
    int index = internShape(shape);
    EXPECT_EQ(getParaShape(index).columns, 1);
    EXPECT_EQ(getParaShape(index).spaceBelow, 0);
    shape.columns = 1;
    shape.spaceBelow = 0;
    EXPECT_EQ(internShape(shape), index);
    shape.columns = 12;
    EXPECT_EQ(getParaShape(internShape(shape)).columns, 8);
}

TEST_F(ShapePoolTest, FailedGrowthKeepsThePool) {
    // Allocation and reallocation return null while free still works, so blocks obtained earlier
    // can be released. Static storage keeps the table alive for as long as its address is
    // installed.
    static const HeapFunctions failing = {[](std::size_t) -> void* { return nullptr; },
                                          [](void*, std::size_t) -> void* { return nullptr; },
                                          [](void* block) { std::free(block); }};
    int count = g_shapePools.chars.count;
    resetErrorState();
    setHeapFunctions(&failing);
    int index = internShape(CharShape{.size = 999});
    // The normal heap comes back before the checks, because a failing expectation allocates memory
    // for its message.
    setHeapFunctions(nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    EXPECT_EQ(g_shapePools.chars.count, count);
}

TEST_F(ShapePoolTest, ReplaceParaShapeRestoresTheOldReferenceOnFailure) {
    int16_t field = 0;
    // Stands for the reference that field owns. Without it, the release inside the successful
    // replacement would take away a reference that belongs to someone else.
    retainParaShape(0);
    int before = getShapeRefCount(kShapePara, 0);
    static const HeapFunctions failing = {[](std::size_t) -> void* { return nullptr; },
                                          [](void*, std::size_t) -> void* { return nullptr; },
                                          [](void* block) { std::free(block); }};
    ParaShape other = makeDefaultParaShape();
    other.leftMargin = 1234;
    setHeapFunctions(&failing);
    EXPECT_FALSE(replaceParaShape(field, other));
    setHeapFunctions(nullptr);
    // A failed replacement leaves both the field and the count of its old shape as they were; the
    // successful one below moves the field and drops exactly one reference.
    EXPECT_EQ(field, 0);
    EXPECT_EQ(getShapeRefCount(kShapePara, 0), before);
    EXPECT_TRUE(replaceParaShape(field, other));
    EXPECT_NE(field, 0);
    EXPECT_EQ(getShapeRefCount(kShapePara, 0), before - 1);
}

TEST_F(ShapePoolTest, NoIndexBeyondSixteenBits) {
    // Fill the pool to its last index directly: interning 32768 shapes one by one would only
    // measure the linear search.
    ShapePool<CharShape>& pool = g_shapePools.chars;
    void* grown = reallocMem(pool.slots, kMaxShapeSlots * sizeof(ShapeSlot<CharShape>));
    ASSERT_NE(grown, nullptr);
    // Stored at once, since the reallocation may have moved the block and left the old pointer
    // invalid.
    pool.slots = static_cast<ShapeSlot<CharShape>*>(grown);
    for (int i = pool.count; i < kMaxShapeSlots; ++i) {
        pool.slots[i].refCount = 1;
        pool.slots[i].record = makeDefaultCharShape();
        // Size and reserved[0] together make each filler record unique: i = 3001 gives size 26 and
        // reserved[0] 1. Sizes stay within 25 to 3024, so the 31000 asked for below matches none
        // of them, and a reference count of 1 leaves no filler slot free.
        pool.slots[i].record.size = static_cast<int16_t>(i % 3000 + 25);
        pool.slots[i].record.reserved[0] = static_cast<uint8_t>(i / 3000);
        pool.slots[i].record.reserved[1] = 0xEE;
    }
    pool.count = kMaxShapeSlots;
    resetErrorState();
    EXPECT_EQ(internShape(CharShape{.size = 31000}), -1);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    EXPECT_EQ(pool.count, kMaxShapeSlots);
    // A full pool still finds shapes it holds; the last index, 32767, is the largest that an
    // int16_t can store.
    EXPECT_EQ(internShape(pool.slots[kMaxShapeSlots - 1].record), kMaxShapeSlots - 1);
}

TEST_F(ShapePoolTest, StyleChangeKeepsAParagraphsOwnMargins) {
    ParaShape oldShape = makeDefaultParaShape();
    ParaShape newShape = oldShape;
    newShape.leftMargin = 500;
    StyleRec oldStyle{{}, static_cast<int16_t>(internShape(oldShape)), 0};
    StyleRec newStyle{{}, static_cast<int16_t>(internShape(newShape)), 0};

    ParaNode* plain = test::makeAsciiPara("plain");
    ParaNode* own = test::makeAsciiPara("own");
    ParaShape ownShape = oldShape;
    ownShape.leftMargin = 300;
    ownShape.spaceAbove = 20;
    setParaShape(own, internShape(ownShape));

    // The paragraph still has the old style's margin, so it follows to 500. The other one has 300
    // of its own, and as the margin is the one field the style changed, nothing is left to apply.
    EXPECT_EQ(applyStyleChange(plain, oldStyle, newStyle, 0), kStyleChanged);
    EXPECT_EQ(getParaShapeOf(plain).leftMargin, 500);
    EXPECT_EQ(applyStyleChange(own, oldStyle, newStyle, 0), kStyleUnchanged);
    EXPECT_EQ(getParaShapeOf(own).leftMargin, 300);
    EXPECT_EQ(getParaShapeOf(own).spaceAbove, 20);
    EXPECT_EQ(applyStyleChange(plain, oldStyle, oldStyle, 0), kStyleShapesSame);
    // The right margin was not altered by this paragraph, so it would follow the style; the style
    // number 3 against the 0 passed in is what holds it back.
    own->style = 3;
    newShape.rightMargin = 99;
    StyleRec otherNew{{}, static_cast<int16_t>(internShape(newShape)), 0};
    EXPECT_EQ(applyStyleChange(own, oldStyle, otherNew, 0), kStyleUnchanged) << "another style's paragraph";
    freeParaNode(plain, kOwnerNone);
    freeParaNode(own, kOwnerNone);
}

TEST_F(ShapePoolTest, StyleChangeKeepsACharactersOwnAttributes) {
    CharShape base = makeDefaultCharShape();
    base.attributes = kAttrBold;
    CharShape changed = base;
    changed.attributes = kAttrBold | kAttrItalic;
    changed.size = 300;
    StyleRec oldStyle{{}, 0, static_cast<int16_t>(internShape(base))};
    StyleRec newStyle{{}, 0, static_cast<int16_t>(internShape(changed))};

    ParaNode* para = test::makeAsciiPara("ab", true);
    para->charShape = oldStyle.charShape;
    CharShape underlined = base;
    underlined.attributes |= kAttrUnderline;
    underlined.size = 400;
    setCharShapeAt(para, 0, oldStyle.charShape);
    setCharShapeAt(para, 1, internShape(underlined));
    setCharShapeAt(para, 2, oldStyle.charShape);
    EXPECT_EQ(applyStyleChange(para, oldStyle, newStyle, -1), kStyleChanged);
    EXPECT_EQ(getCharShape(getCharShapeAt(para, 0)), changed);
    const CharShape& second = getCharShape(getCharShapeAt(para, 1));
    // Attributes merge bit by bit: the style's change adds italic, and the paragraph's own
    // underline survives beside it. Size merges as a whole value, so 400, which differs from the
    // old style, is kept over 300.
    EXPECT_EQ(second.attributes, kAttrBold | kAttrItalic | kAttrUnderline);
    EXPECT_EQ(second.size, 400) << "its own size stays";
    freeParaNode(para, kOwnerNone);
}

TEST_F(ShapePoolTest, StyleChangeWithoutAParagraphReachesTheWholeText) {
    ParaNode* head = setDocText({"one", "two"});
    ParaShape wide = makeDefaultParaShape();
    wide.leftMargin = 700;
    StyleRec oldStyle{{}, 0, 0};
    StyleRec newStyle{{}, static_cast<int16_t>(internShape(wide)), 0};
    // With no paragraph given, the change runs over the document's list, here both paragraphs.
    EXPECT_EQ(applyStyleChange(nullptr, oldStyle, newStyle, 0), kStyleChanged);
    EXPECT_EQ(getParaShapeOf(head).leftMargin, 700);
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 700);
}

} // namespace
} // namespace qel

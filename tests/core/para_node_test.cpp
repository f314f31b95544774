// The paragraph node and its single block: size limits, growth that keeps what is in use, the
// shape array appearing and disappearing, and freeing.
#include "core/para_node.h"

#include "base/memory.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/para_edit.h"
#include "tests/support/doc_test_support.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::DocModelTest;
using test::makeAsciiPara;
using test::showPara;

// Exercises a paragraph node whose text, line records and optional shape array share one block.
// The size limit is checked first on plain numbers, then nodes are created, resized, given shapes
// and freed. Most node tests make a node outside the document and must free it themselves, while
// the tab test works on the document's own paragraph. Growth and shape changes report failure
// through their result and through g_errorState, so tests clear that state before the call they
// examine.
struct BufSizeCase {
    int capacity;
    int lines;
    bool withShapes;
    int expected; // -1: refused with error 51
};

class ParaBufSizeTest : public ::testing::TestWithParam<BufSizeCase> {};

// The error code is compared for accepted sizes too, so a size that fits must end with kErrNone as
// well as the right total.
TEST_P(ParaBufSizeTest, CountsTextLinesAndShapesAgainstTheLimit) {
    const BufSizeCase& c = GetParam();
    EXPECT_EQ(checkParaBufSize(c.capacity, c.lines, c.withShapes), c.expected);
    EXPECT_EQ(g_errorState.code, c.expected < 0 ? kErrParaTooLong : kErrNone);
}

// A line record takes 8 units and a shape array takes as many units as the text. So 10240 + 1280 *
// 8 = 20480, and shapes add 10240 to reach 30720, which is still accepted. One more text unit
// gives 30722 and is refused, as is 30712 + 2 * 8 = 30728. A negative capacity is refused as well.
INSTANTIATE_TEST_SUITE_P(Limits, ParaBufSizeTest,
                         ::testing::Values(BufSizeCase{10240, 1280, false, 20480},
                                           BufSizeCase{10240, 1280, true, 30720}, BufSizeCase{10241, 1280, true, -1},
                                           BufSizeCase{1, 1, false, 9}, BufSizeCase{30720, 0, false, 30720},
                                           BufSizeCase{30712, 2, false, -1}, BufSizeCase{40000, 0, false, -1},
                                           BufSizeCase{-1, 1, false, -1}));

class ParaNodeTest : public DocModelTest {};

// The length counts the end code, so an empty paragraph has length 1 and needs a capacity of at
// least 1.
TEST_F(ParaNodeTest, NewEmptyParagraphIsTheEndCodeAlone) {
    ParaNode* node = newParaNode(1, 1, false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->length, 1);
    EXPECT_EQ(paraText(node)[0], kParaEndCode);
    EXPECT_EQ(node->lineCount, 1);
    EXPECT_EQ(node->codeMask, 0u);
    EXPECT_EQ(node->shapeOffset, 0);
    EXPECT_EQ(getLineRec(node, 0)->start, 0);
    EXPECT_EQ(getLineRec(node, 0)->tallest, 250);
    EXPECT_EQ(getLineRec(node, 0)->height, 0);
    freeParaNode(node, kOwnerNone);
}

// The end code goes into the last unit of the requested capacity, here unit 5 of 6, and the units
// before it read as 0. Shape entries start as the node's own charShape, not as 0.
TEST_F(ParaNodeTest, NewBlockHoldsNoUndefinedUnits) {
    ParaNode* node = newParaNode(6, 3, true);
    ASSERT_NE(node, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(paraText(node)[i], 0) << i;
    EXPECT_EQ(paraText(node)[5], kParaEndCode);
    for (int line = 1; line < 3; ++line)
        EXPECT_EQ(getLineRec(node, line)->start, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(paraShapes(node)[i], node->charShape) << i;
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaNodeTest, TakesStyleZeroShapesAndAReferenceOnIt) {
    // The count is compared with its earlier value because other holders may already refer to
    // shape 0.
    int before = getShapeRefCount(kShapePara, 0);
    ParaNode* node = newParaNode(1, 1, false);
    EXPECT_EQ(getShapeRefCount(kShapePara, 0), before + 1);
    freeParaNode(node, kOwnerNone);
    EXPECT_EQ(getShapeRefCount(kShapePara, 0), before);
}

TEST_F(ParaNodeTest, ResizeKeepsTextLinesAndShapes) {
    ParaNode* node = makeAsciiPara("abc", true);
    ASSERT_NE(node, nullptr);
    int otherShape = internShape(CharShape{.size = 500});
    ASSERT_TRUE(setCharShapeAt(node, 1, otherShape));
    // An arbitrary value that shows whether the line record's contents survive the resize.
    getLineRec(node, 0)->rightLimit = 777;
    // The last argument asks for no shapes, yet an existing array is kept. Dropping it here would
    // lose the differing shape of unit 1.
    ASSERT_TRUE(resizeParaBuf(node, 40, 4, false));
    EXPECT_EQ(node->capacity, 40);
    EXPECT_EQ(showPara(node), "abc");
    EXPECT_EQ(getLineRec(node, 0)->rightLimit, 777);
    ASSERT_NE(paraShapes(node), nullptr) << "a node with a shape array keeps one";
    EXPECT_EQ(getCharShapeAt(node, 1), otherShape);
    EXPECT_EQ(getCharShapeAt(node, 0), node->charShape);
    // Units gained by growth lie past the end code and must read as 0, not as leftover heap
    // contents.
    for (int i = node->length; i < node->capacity; ++i)
        EXPECT_EQ(paraText(node)[i], 0);
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaNodeTest, FailedGrowthLeavesTheNodeAsItWas) {
    ParaNode* node = makeAsciiPara("abc");
    TextCode* block = node->block;
    resetErrorState();
    // A capacity equal to the whole limit leaves no room for the 8 units of the single line
    // record, so this is refused on size before memory matters.
    EXPECT_FALSE(ensureParaCap(node, kMaxParaBufUnits, 0));
    EXPECT_EQ(g_errorState.code, kErrParaTooLong);
    EXPECT_EQ(node->block, block);

    // Allocation and resizing fail here, but release still works, so a path that frees something
    // during the failure behaves normally.
    static const HeapFunctions failing = {[](std::size_t) -> void* { return nullptr; },
                                          [](void*, std::size_t) -> void* { return nullptr; },
                                          [](void* block) { std::free(block); }};
    resetErrorState();
    setHeapFunctions(&failing);
    // The result is held in a variable so that the normal heap functions are back before the node
    // is inspected and freed.
    bool grown = ensureParaCap(node, 100, 0);
    setHeapFunctions(nullptr);
    EXPECT_FALSE(grown);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    EXPECT_EQ(node->block, block);
    EXPECT_EQ(showPara(node), "abc");
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaNodeTest, SpareRoomNeverRefusesGrowthThatFits) {
    ParaNode* node = makeAsciiPara("abc");
    resetErrorState();
    // The capacity asked for plus one line record fills the limit exactly. The 100 spare units
    // cannot fit, so they are given up and the capacity ends at the size that was asked for.
    EXPECT_TRUE(ensureParaCap(node, kMaxParaBufUnits - 8, 100));
    EXPECT_EQ(node->capacity, kMaxParaBufUnits - 8);
    EXPECT_EQ(g_errorState.code, kErrNone);
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaNodeTest, SettingTheParagraphsOwnShapeNeedsNoArray) {
    ParaNode* node = makeAsciiPara("abc");
    // Set to saved so that an unwanted modification mark would show after the next call.
    curDocSlot().modified = kDocSaved;
    EXPECT_TRUE(setCharShapeAt(node, 1, node->charShape));
    EXPECT_EQ(node->shapeOffset, 0);
    EXPECT_EQ(curDocSlot().modified, kDocSaved);

    int bold = internShape(CharShape{.size = 250, .attributes = kAttrBold});
    EXPECT_TRUE(setCharShapeAt(node, 1, bold));
    ASSERT_NE(paraShapes(node), nullptr);
    EXPECT_EQ(getCharShapeAt(node, 1), bold);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaNodeTest, UndoneShapeChangeDropsTheArray) {
    ParaNode* node = makeAsciiPara("abc");
    int bold = internShape(CharShape{.size = 250, .attributes = kAttrBold});
    ASSERT_TRUE(setCharShapeAt(node, 1, bold));
    dropUniformShapes(node);
    EXPECT_NE(node->shapeOffset, 0) << "the shapes still differ";
    // The loop runs to length, so the end code's shape changes too. Once the entries agree, the
    // array can go and the shared shape moves into charShape.
    for (int i = 0; i < node->length; ++i)
        setCharShapeAt(node, i, bold);
    dropUniformShapes(node);
    EXPECT_EQ(node->shapeOffset, 0);
    EXPECT_EQ(node->charShape, bold);
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaNodeTest, UniformShapeTestIgnoresShapesInsideCodes) {
    ParaNode* para = setDocText({"ab"});
    placeCursor(para, 1);
    ASSERT_TRUE(insCodeAtCursor(kCodeTab));
    // The array is created while its entries are still equal, and the two entries are then written
    // directly, so that units inside the code alone differ.
    ASSERT_TRUE(ensureShapeArray(para));
    int bold = internShape(CharShape{.size = 250, .attributes = kAttrBold});
    // Units 2 to 4 are inside the tab code.
    paraShapes(para)[2] = static_cast<int16_t>(bold);
    paraShapes(para)[3] = static_cast<int16_t>(bold);
    dropUniformShapes(para);
    EXPECT_EQ(para->shapeOffset, 0);
}

TEST_F(ParaNodeTest, FreeingRingsOfOneAndNothing) {
    ParaNode* ring = newParaRing();
    // Clearing a ring that has no paragraphs returns the head itself, still linked to itself, so
    // the head remains to be freed separately.
    ParaNode* result = clearParaRing(ring, kOwnerNone);
    EXPECT_EQ(result, ring);
    EXPECT_EQ(ring->next, ring);
    freeParaList(ring, kOwnerNone);
    freeParaList(nullptr, kOwnerNone);
}

TEST_F(ParaNodeTest, FreeingAParagraphFreesItsCodePayloads) {
    ParaNode* para = makeAsciiPara("abc");
    placeCursor(para, 1);
    ASSERT_TRUE(insCodeAtCursor(kCodeNote));
    ASSERT_TRUE(insCodeAtCursor(kCodeComment));
    // Two inserted codes own one payload each. The count falling to 0 shows that freeing the node
    // also releases what its codes refer to.
    EXPECT_EQ(countLivePayloads(), 2);
    freeParaNode(para, kOwnerNone);
    EXPECT_EQ(countLivePayloads(), 0);
}

} // namespace
} // namespace qel

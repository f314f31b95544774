/*
 * Manages the memory of a single paragraph: a node and one block holding the text, then the line
 * table, then optionally one character shape per unit. Every change of size goes through
 * resizeParaBuf(), which builds a new block and replaces the old one, so pointers into the text,
 * lines or shapes must be fetched again afterwards. A paragraph in one shape needs no array and
 * uses the node's charShape; the array is added when a unit differs and dropped when all agree.
 * Freeing a node also releases its shape reference and the payloads of its codes.
 */
#include "core/para_node.h"

#include "base/error_state.h"
#include "base/memory.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_list.h"
#include "core/shape_pool.h"
#include "core/style_table.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qel {

namespace {

// In 16-bit units: capacity 10 with 2 lines takes 10 + 2 x kLineRecUnits, and 10 more with shapes.
int getBlockUnits(int capacity, int lines, bool withShapes) {
    return capacity + kLineRecUnits * lines + (withShapes ? capacity : 0);
}

// Every unit of a new block starts as 0, so nothing behind the text is ever left undefined.
TextCode* allocBlock(int units) {
    auto* block = static_cast<TextCode*>(allocMem(static_cast<std::size_t>(units) * sizeof(TextCode)));
    if (block)
        std::memset(block, 0, static_cast<std::size_t>(units) * sizeof(TextCode));
    return block;
}

// The table begins behind the capacity, not behind the text in use, so the capacity passed must be
// the one the block was built with.
LineRec* getLineTable(TextCode* block, int capacity) {
    return reinterpret_cast<LineRec*>(block + capacity);
}

} // namespace

int checkParaBufSize(int capacity, int lines, bool withShapes) {
    // Testing each value by itself first keeps the sum below from overflowing.
    if (capacity < 0 || lines < 0 || capacity > kMaxParaBufUnits || lines > kMaxParaBufUnits)
        return setError(kErrParaTooLong), -1;
    int units = getBlockUnits(capacity, lines, withShapes);
    if (units > kMaxParaBufUnits)
        return setError(kErrParaTooLong), -1;
    return units;
}

// Capacity and lines are minimums raised to what is in use, so 0 lines means keeping the present
// ones. An existing shape array is kept whatever withShapes says. On failure the node is
// unchanged.
bool resizeParaBuf(ParaNode* node, int capacity, int lines, bool withShapes) {
    const int16_t* oldShapes = paraShapes(node);
    if (oldShapes)
        withShapes = true;
    // Neither the text nor the line table may lose what is in use.
    capacity = std::max({capacity, static_cast<int>(node->length), 1});
    lines = std::max(lines, static_cast<int>(node->lineCount));
    int units = checkParaBufSize(capacity, lines, withShapes);
    if (units < 0)
        return false;
    TextCode* block = allocBlock(units);
    if (!block)
        return false;
    if (node->block) {
        std::memcpy(block, node->block, static_cast<std::size_t>(node->length) * sizeof(TextCode));
        std::memcpy(getLineTable(block, capacity), getLineTable(node->block, node->capacity),
                    static_cast<std::size_t>(node->lineCount) * sizeof(LineRec));
    }
    // 0 stands for no array; it can never be a real offset because the capacity is at least 1.
    int16_t shapeOffset = 0;
    if (withShapes) {
        shapeOffset = static_cast<int16_t>(capacity + kLineRecUnits * lines);
        auto* shapes = reinterpret_cast<int16_t*>(block + shapeOffset);
        if (oldShapes) {
            std::copy_n(oldShapes, node->length, shapes);
            std::fill(shapes + node->length, shapes + capacity, node->charShape);
        } else {
            // A new array starts with the shape the whole paragraph had, so its look does not
            // change.
            std::fill_n(shapes, capacity, node->charShape);
        }
    }
    // Only now may the old block go, since oldShapes points into it.
    freeMem(node->block);
    node->block = block;
    node->capacity = static_cast<int16_t>(capacity);
    node->shapeOffset = shapeOffset;
    return true;
}

ParaNode* newParaNode(int capacity, int lines, bool withShapes) {
    capacity = std::max(capacity, 1);
    lines = std::max(lines, 1);
    void* memory = allocMem(sizeof(ParaNode));
    if (!memory)
        return nullptr;
    auto* node = new (memory) ParaNode{};
    if (!resizeParaBuf(node, capacity, lines, withShapes)) {
        freeMem(node);
        return nullptr;
    }
    initParaNode(node, capacity, lines);
    return node;
}

// Meant for a node that holds no paragraph shape yet, as the old one is overwritten without being
// released. The text fills the capacity: with 6, the end code is unit 5 and the length is 6. Only
// the first line record is filled in.
void initParaNode(ParaNode* node, int capacity, int lines) {
    node->style = 0;
    node->flags = 0;
    const StyleTable& styles = curStyleTable();
    if (styles.count > 0) {
        node->paraShape = styles.styles[0].paraShape;
        retainParaShape(node->paraShape);
        node->charShape = styles.styles[0].charShape;
    } else {
        node->paraShape = 0;
        node->charShape = 0;
    }
    paraText(node)[capacity - 1] = kParaEndCode;
    if (int16_t* shapes = paraShapes(node))
        std::fill_n(shapes, node->capacity, node->charShape);
    node->length = static_cast<int16_t>(capacity);
    node->lineCount = static_cast<int16_t>(lines);
    LineRec* first = getLineRec(node, 0);
    const ParaShape& shape = getParaShape(node->paraShape);
    first->start = 0;
    first->justifyExtra = 0;
    first->tallest = getCharShape(node->charShape).size;
    first->y = 0;
    first->leftStart = static_cast<int16_t>(shape.leftMargin + shape.indent);
    first->leftLimit = 0;
    // The limit is inclusive: a column 100 wide runs from 0 to 99.
    first->rightLimit = static_cast<int16_t>(getColWidth() - 1);
    node->number = 0;
    node->codeMask = 0;
}

// `extra` is spare room to save later resizes, given up when it would break the size limit: need
// 50 and extra 10 asks for 60, or for just 50.
bool ensureParaCap(ParaNode* node, int need, int extra) {
    if (node->capacity >= need)
        return true;
    bool withShapes = node->shapeOffset != 0;
    if (extra > 0 && getBlockUnits(need + extra, node->lineCount, withShapes) <= kMaxParaBufUnits)
        return resizeParaBuf(node, need + extra, 0, withShapes);
    return resizeParaBuf(node, need, 0, withShapes);
}

bool ensureShapeArray(ParaNode* node) {
    if (node->shapeOffset)
        return true;
    return resizeParaBuf(node, node->capacity, 0, true);
}

void dropUniformShapes(ParaNode* node) {
    const int16_t* shapes = paraShapes(node);
    if (!shapes)
        return;
    const TextCode* text = paraText(node);
    int16_t first = shapes[0];
    for (int i = 0; i < node->length;) {
        if (shapes[i] != first)
            return;
        // Units inside a code may carry stale shapes; only the code's first unit says its shape.
        i += node->codeMask ? getCodeLength(text[i]) : 1;
    }
    node->charShape = first;
    // The array's space stays in the block unused until the next resize leaves it out.
    node->shapeOffset = 0;
}

bool setCharShapeAt(ParaNode* node, int index, int shape) {
    if (index < 0 || index >= node->length)
        return false;
    if (!node->shapeOffset) {
        // Asking for the shape the paragraph already has creates no array and does not mark the
        // document modified.
        if (shape == node->charShape)
            return true;
        if (!ensureShapeArray(node))
            return false;
    }
    paraShapes(node)[index] = static_cast<int16_t>(shape);
    setDocModified(kDocModified);
    return true;
}

int getCharShapeAt(const ParaNode* node, int index) {
    const int16_t* shapes = paraShapes(node);
    return shapes ? shapes[index] : node->charShape;
}

void freeParaNode(ParaNode* node, int owner) {
    if (!node)
        return;
    releaseParaShape(node->paraShape);
    if (owner == kOwnerScrap) {
        int16_t& uses = g_styleTables.tables[kScrapStyles].useCounts[node->style % kMaxStyles];
        if (uses > 0)
            --uses;
    }
    // Needs the text, so it runs before the block is freed. A mask of 0 skips it, which is how
    // joinParas() keeps payloads it has moved.
    if (node->codeMask && node->block)
        freeCodesInRange(node, 0, node->length - 1, owner);
    freeMem(node->block);
    node->~ParaNode();
    freeMem(node);
}

ParaNode* clearParaRing(ParaNode* head, int owner) {
    // Ends with the head alone, its own text untouched.
    while (head->next != head)
        deletePara(head, head->next, owner);
    return head;
}

ParaNode* emptyParaList(ParaNode* head, int owner) {
    return clearParaRing(head, owner);
}

void freeParaList(ParaNode* head, int owner) {
    if (!head)
        return;
    // The head goes last because the other paragraphs are unlinked relative to it.
    clearParaRing(head, owner);
    freeParaNode(head, owner);
}

} // namespace qel

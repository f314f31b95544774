// One paragraph: the node that links it into its ring and the single heap block holding its text,
// its line table and, when its characters do not share one shape, a shape index per text unit.
// Every edit grows the block by replacing it; the node always stays valid when that fails.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

// Size limit of a block in 16-bit units: capacity + 8 x lines (+ capacity with shapes).
inline constexpr int kMaxParaBufUnits = 30720;
inline constexpr int kMaxParaLines = 950;
inline constexpr int kLineRecUnits = 8;

enum ParaFlag : uint8_t {
    kParaColumnBreak = 0x01, // after the paragraph
    kParaPageBreak = 0x02,
    kParaLayoutBreak = 0x04,
    kParaProtFirst = 0x08, // first paragraph of a protected block (kept on one page)
    kParaProtInside = 0x10,
    kParaProtLast = 0x20,
    kParaWidowOrphan = 0x40,
    kParaFileFlag = 0x80, // carried in files and copied with the node
};

// Whose text a freed paragraph or code belongs to.
enum TextOwner : int {
    kOwnerDocument = 0, // bookmarks and cross-reference targets leave the document's tables
    kOwnerScrap = 1,    // the scrap's style use counts drop
    kOwnerNone = 2,
};

struct LineRec {
    int16_t start = 0;        // first text unit of the line
    int16_t justifyExtra = 0; // extra width of each blank of a justified line
    int16_t tallest = 0;
    int16_t y = 0;          // position within the column
    int16_t leftStart = 0;  // where the text starts, after indent
    int16_t leftLimit = 0;  // left edge left free by floating frames
    int16_t rightLimit = 0; // right edge
    int16_t height = 0;     // cached line height; 0: not computed yet
};
static_assert(sizeof(LineRec) == kLineRecUnits * sizeof(int16_t));

struct ParaNode {
    TextCode* block = nullptr; // text, then line table, then the optional shape array
    int16_t capacity = 0;      // text room in units; also where the line table starts
    int16_t shapeOffset = 0;   // where the shape array starts; 0: none
    int16_t paraShape = 0;     // the paragraph holds one reference on it
    int16_t charShape = 0;     // every unit's shape when there is no shape array
    int16_t length = 0;        // units in use, the final end code included
    int16_t lineCount = 0;
    uint32_t codeMask = 0; // bit n: control code n occurs (the end code not counted)
    uint16_t number = 0;   // position in the ring: the head is 0
    ParaNode* prev = nullptr;
    ParaNode* next = nullptr;
    uint8_t flags = 0; // ParaFlag bits
    uint8_t style = 0; // index into the style table of the window or scrap holding it
};

// Steps (para, line) to the next line of a paragraph ring: the paragraph's next line, else the
// first line of the next paragraph. The walk ends at the last line before `head`: there the step
// answers false and leaves both alone.
template <class Line>
bool nextLineInRing(ParaNode*& para, Line& line, const ParaNode* head) {
    if (line + 1 < para->lineCount) {
        ++line;
        return true;
    }
    if (para->next == head)
        return false;
    para = para->next;
    line = 0;
    return true;
}
// The same for a walk that starts inside a ring without its head at hand: it ends at the last line
// before the paragraph numbered 0.
template <class Line>
bool nextLineBeforeHead(ParaNode*& para, Line& line) {
    if (line + 1 < para->lineCount) {
        ++line;
        return true;
    }
    if (para->next->number == 0)
        return false;
    para = para->next;
    line = 0;
    return true;
}

inline TextCode* paraText(ParaNode* node) {
    return node->block;
}
inline const TextCode* paraText(const ParaNode* node) {
    return node->block;
}
// The shape array, or null when all units take the node's character shape.
inline int16_t* paraShapes(ParaNode* node) {
    return node->shapeOffset ? reinterpret_cast<int16_t*>(node->block + node->shapeOffset) : nullptr;
}
inline const int16_t* paraShapes(const ParaNode* node) {
    return node->shapeOffset ? reinterpret_cast<const int16_t*>(node->block + node->shapeOffset) : nullptr;
}

// The block size in units, or -1 with error 51 when it exceeds the limit.
int checkParaBufSize(int capacity, int lines, bool withShapes);
// Replaces the block by one of the given capacity and line count (0 keeps the length, resp. the
// line count; neither ever shrinks below what is in use). A node with a shape array keeps one.
// False with the node unchanged on error 51 or 50.
bool resizeParaBuf(ParaNode* node, int capacity, int lines, bool withShapes);
// A new node initialised by initParaNode; null with error 50 or 51.
ParaNode* newParaNode(int capacity, int lines, bool withShapes);
// Style 0's shapes (when the current window has styles), the end code in the last unit, length =
// capacity, line record 0 set up for the current column; number and code mask 0.
void initParaNode(ParaNode* node, int capacity, int lines);
// True when the capacity is at least `need`; otherwise grows to need + extra (extra is spare room
// only: when it would pass the limit, need alone is tried).
bool ensureParaCap(ParaNode* node, int need, int extra);
bool ensureShapeArray(ParaNode* node);
// When every character and code has one shape, that shape becomes the node's and the array is
// forgotten (its room stays until the next resize).
void dropUniformShapes(ParaNode* node);
// Marks the document modified unless nothing had to change.
bool setCharShapeAt(ParaNode* node, int index, int shape);
// The line table follows the text room in the block.
inline LineRec* getLineRec(ParaNode* node, int n) {
    return reinterpret_cast<LineRec*>(node->block + node->capacity) + n;
}
inline const LineRec* getLineRec(const ParaNode* node, int n) {
    return reinterpret_cast<const LineRec*>(node->block + node->capacity) + n;
}
int getCharShapeAt(const ParaNode* node, int index);

// Releases the paragraph-shape reference (and with owner 1 the scrap style use), frees the
// payloads of its control codes, the block and the node.
void freeParaNode(ParaNode* node, int owner);
// Delete every node of the ring but the head, which is returned as a ring of one.
ParaNode* clearParaRing(ParaNode* head, int owner);
ParaNode* emptyParaList(ParaNode* head, int owner);
// The whole ring, head included; nothing for null.
void freeParaList(ParaNode* head, int owner);

} // namespace qel

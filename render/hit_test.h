// The silent hit-test pass: the view is repainted with nothing drawn while the drawing code
// reports what lies under the pointer (a text position, a frame object, a table cell, a header or
// other sub-text area).
#pragma once

namespace qel {

struct ParaNode;

// What the pass found. 0-13 are the sub-text areas (the kinds of entering a sub-text).
enum HitKind : int {
    kHitNone = -1,
    kHitTextPos = 18,
    kHitFrame = 19,
    kHitCell = 20,
    kHitFrameBeforeLine = 21, // a frame whose anchoring line was drawn after it was hit
};

struct HitTestState {
    bool active = false;
    int ptrX = 0; // the pointer in screen pixels
    int ptrY = 0;
    int kind = kHitNone;
    void* object = nullptr;
    ParaNode* para = nullptr;
    int offset = -1;
    // For a table cell: the pointer in document units from the cell's top left.
    int cellX = 0;
    int cellY = 0;
};

// One per program: the pointer is one, and a hit-test pass over the one text window finds what is under it.
extern HitTestState g_hitTest;

void resetHitTest();

// Saves the drawing state, fixes it on the document view with an empty clip and freezes it, and
// starts a pass for the pointer at (x, y) on the screen.
void beginHitTest(int ptrX, int ptrY);
// Ends the pass and gives the drawing state back; returns value.
int endHitTest(int value);

// Whether the pointer lies in (x1, y1)-(x2, y2), document units in the current drawing state,
// edges included; false once a frame was hit in this pass.
bool isPtrInDocRect(int x1, int y1, int x2, int y2);
// The pointer in document units of the current drawing state (the inverse of isPtrInDocRect's
// conversion).
void getPtrDocXY(int* x, int* y);
// Records a hit of kind on object (may be null) at a text position (para may be null).
void recordHit(int kind, void* object, ParaNode* para, int offset);
// A sub-text area (kind 0-13 held by `holder`) from (x1, y1) to (x2, y2), document units, edges
// included: records it when the pointer lies in it and nothing was found yet (a line of text that
// shares the pointer's pixel row with the area's edge keeps it). Returns whether it was recorded.
bool hitSubTextArea(int kind, void* holder, int x1, int y1, int x2, int y2);
// The document code pass calls this for every object code: in a pass, when object is the hit
// object, its paragraph and offset are recorded. Returns whether a pass runs.
bool recordPickPos(void* object, ParaNode* para, int offset);

} // namespace qel

// Moving through a table one cell at a time: the cursor keys' cell search with its wrapping and
// leaving rules, the walks over every cell or the marked cells, loading a cell's text as the edited
// text, and finding the line and character under a point of a cell's text.
#pragma once

#include "base/text_code.h"

namespace qel {

struct BoxObj;
struct FrameObj;
struct CodePos;
struct ParaNode;

// Flags of findCharAtX and findLineAtY.
enum CharAtXFlag : int {
    kMeasureToIndex = 0x01, // measure up to the given index and return the width
    kPickHolding = 0x02,    // the character whose advance holds x, not the nearer boundary
    kAdvancesOnly = 0x08,   // with kMeasureToIndex: the total of the advances, without the line start
};

// What the table editor asks of the editor above it: entering a box's text as sub-text 8 (or an
// equation as sub-text 9) and putting a key back for the editing loop. app/ fills them in; unset,
// nothing is entered and no key is put back.
struct TableEditHooks {
    bool (*enterBoxText)(BoxObj* box, int kind) = nullptr;
    void (*pushBackKey)(int key) = nullptr;
    // Entering a frame's caption (sub-text 4 or 5); a new caption starts with its number.
    bool (*enterCaption)(FrameObj* frame, int kind, bool isNew) = nullptr;
};
// One per program: the table editor enters sub-texts of the one editor through the hooks app/ wires in.
extern TableEditHooks g_tableEditHooks;
void resetTableEditHooks();

// The cell search of a cursor key from the current cell (0 re-finds the cell at x, y). x and y are
// the remembered probe point, replaced on the axis the key moved along. Protected cells are skipped
// unless reachable. True when no cell was found and the table was left (only with leaveAllowed);
// false while the cursor stays in the table.
bool moveCellByKey(int key, int& x, int& y, bool leaveAllowed, bool stay);

// The character index on the line at x (see CharAtXFlag), or with kMeasureToIndex the width up to
// index. Returns the x of the index's left edge.
int findCharAtX(int flags, int x, const ParaNode* para, int line, int& index);
// The first line from (para, line) to (lastPara, lastLine) whose vertical range holds y (else the
// starting line) and the character at x on it.
void findLineAtY(int flags, ParaNode* para, int line, const ParaNode* lastPara, int lastLine, int x, int y,
                 CodePos& pos, int& outLine);

// The current cell's text becomes the edited text, the cursor at its start.
void loadCellText();
// Moves by a cursor key to the next cell (leaving the table when allowed) and places the cursor in
// it; key 0 re-enters the current cell.
void gotoCellByKey(int key);
// The cursor at (x, y) relative to the current cell's top left.
void placeCursorInCell(int x, int y);
// The next live cell in cell order (protected ones only when asked) becomes current and is loaded;
// false at the last cell.
bool gotoNextCell(bool includeProtected);
// After the box's cell margins changed: every cell's text laid out again and the rows recomputed.
void relayoutAllCells(BoxObj* box);
// Enters a box from a key's direction or at a point relative to the box body (key 0); an
// equation opens as sub-text 9. False when nothing was entered.
bool enterTable(BoxObj* box, int x, int y, bool noRedraw, int key);
// The cursor on a box code placed as a character: enters it from the key's direction.
bool enterTableAtCursor(int x, int key);
// Whether the cursor keys may enter and leave tables.
bool cursorKeysCrossTables();

} // namespace qel

// The operations on one paragraph's text every command is built from: line metrics, opening
// room, deleting, overwriting a range and inserting text at the cursor. Each keeps the paragraph
// invariants (the final end code, line starts, shape array, code mask) and leaves relayout to the
// caller unless it says otherwise. In line-drawing typing mode, inserting and deleting on a
// one-line paragraph shift only the text up to the next line-drawing character.
#pragma once

#include "base/length_units.h"
#include "base/text_code.h"
#include "core/para_node.h"
#include "core/shape_pool.h"

namespace qel {

// Line metrics.

// The gap below a line: with bit 15 of the spacing a fixed pitch (low 15 bits) less the height,
// otherwise height x (spacing - 100) / 100 rounded.
inline int applyLineSpacing(int height, int spacing) {
    auto bits = static_cast<uint16_t>(spacing);
    if (bits & kFixedLinePitch)
        return (bits & 0x7FFF) - height;
    return mulDivRound(height, bits - 100, 100);
}
// Computes, caches and returns the height of a line whose cached height is 0.
int measureLineHeight(ParaNode* node, int line);
// The line's cached height, computed and cached when 0.
inline int getLineHeight(ParaNode* node, int line) {
    const int height = getLineRec(node, line)->height;
    return height ? height : measureLineHeight(node, line);
}
// The tallest character of units [from, to), codes stepped over by their lengths.
int getRunHeight(const ParaNode* node, int from, int to);
// The line spacing gap, plus the space below on the paragraph's last line.
int getLineGap(ParaNode* node, int line);
int getLineLen(const ParaNode* node, int line);

// Room and deletion.

// Opens n blanks before `at` (in line `line`) with the shape found at `at`; the lines after `line`
// move. n <= 0 succeeds without change. False with error 50 or 51 and nothing changed.
bool insParaBlanks(ParaNode* node, int line, int at, int n, int extra);
// Overwrites n units from `at` with blanks of the shape at `at`, never the final end code.
void blankParaCodes(ParaNode* node, int at, int n);
// Removes n units at `at` without looking at them (their payloads must be gone already); the
// final end code always stays.
void cutParaUnits(ParaNode* node, int at, int n);

struct DelCodesReq {
    ParaNode* para = nullptr;
    int index = 0; // may move back to the start of a code the range began inside
    int count = 0; // cut to keep the end code, widened to whole codes
    bool keepColumns = false;
    int owner = 0; // TextOwner of freed payloads
};
// Deletes the range after confirming and freeing its codes; no relayout. False when nothing was
// deleted (empty range, or the user declined).
bool delParaCodes(DelCodesReq& request);
// delParaCodes at the cursor, keeping the text for undelete when asked, then the bookmark upkeep.
bool delAtCursor(int n, bool keepForUndo, bool relayout, bool keepColumns);
// Makes room at the cursor for a typed character of 1 or 2 cells.
bool openRoomAtCursor(TextCode ch, bool insert);

// The first line-drawing character at or after `index` before the next control code; -1 outside
// line-drawing typing mode, for paragraphs of more than one line, or when there is none.
int findLineDrawChar(const ParaNode* node, int index);
// The cells the characters of [from, from + count) take on a line-drawing line (advance / 125).
int widthInCells(const ParaNode* node, int from, int count);
// Deleting [at, at + count) before the line-drawing character at `lineDraw`: the text up to it
// moves left and blanks for the deleted cells keep it in its column. False (nothing changed) when
// the paragraph does not qualify.
bool shiftLineDrawRun(ParaNode* node, int at, int count, int lineDraw);
// Inserting `cells` blanks at `at` by consuming as many blanks standing in front of the
// line-drawing character; false (nothing changed) when there are not enough.
bool shiftIntoLineDrawBlanks(ParaNode* node, int at, int cells, int lineDraw);

// Text insertion.

// Opens n units at the cursor, writes the text there in the typing shape (units below 32 become
// blanks), relays out and moves the cursor behind it.
bool insTextRunAtCursor(const TextCode* text, int n);
// Inserts a 0-terminated text that may hold paragraph ends; mode 0 first moves to the end of the
// current word, mode 1 one character right.
bool insTextAtCursor(const TextCode* text, int mode);
// Replaces the characters between `from` and `to` by the n codes of `text`, keeping the control
// codes between them and each position's shape; relays out from the line of `from`.
bool replaceParaText(ParaNode* node, int from, int to, const TextCode* text, int n);

} // namespace qel

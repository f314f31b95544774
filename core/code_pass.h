// The document-wide code pass: one walk over a text and every text nested in it that renumbers
// notes and objects, carries date formats onto date codes, refreshes dates, steps outline numbers,
// runs the style passes, rebuilds the frame and endnote lists and relays out what changed.
#pragma once

#include <cstdint>

namespace qel {

struct ParaNode;
struct StyleRec;

enum CodePassFlag : int {
    kPassForce = 0x01,        // renumber and relayout nested texts even when numbers did not change
    kPassRefreshDates = 0x02, // date codes take the clock's date
    kPassStyleChange = 0x04,  // carry a style change (applyStyleChange)
    kPassMarkAll = 0x08,      // with kPassRunning: every paragraph counts as changed
    kPassRunning = 0x10,
    kPassForeignStyles = 0x20,
    kPassSwapNotes = 0x40, // footnotes become endnotes and back
    kPassDelStyle = 0x80,
    kPassFindStyle = 0x100, // also: the window's lists are not replaced
    kPassReorderStyles = 0x200,
};

// Number kinds of automatic and new-number codes.
enum NumberKind : int {
    kNumPage = 0,
    kNumFootnote = 1,
    kNumEndnote = 2,
    kNumPicture = 3,
    kNumTable = 4,
    kNumEquation = 5,
};
inline constexpr int kNumberKinds = 6;

// Text kinds of refreshCodes besides the number kinds 1..5.
inline constexpr int kTextTopLevel = 255;
inline constexpr int kTextNested = 254;

// Recomputes the code mask by walking the codes up to the end code.
void updateCodeMask(ParaNode* node);
// Whether the paragraph holds a code the pass treats (7, 8, 10, 11, 14-19, 28).
bool hasNumberedCodes(const ParaNode* node);
// The pass over a ring; true when anything changed.
bool refreshCodes(ParaNode* ring, int flags, int kind, int number);
// The pass over the current text at the top level, then the cursor is placed again.
void renumberDoc();
// Ctrl+R: every paragraph of the current text laid out again and its codes refreshed.
void relayoutDoc();
// The style-change pass over the current window's main text; true when anything changed.
bool carryStyleChange(const StyleRec& oldStyle, const StyleRec& newStyle, int style);

} // namespace qel

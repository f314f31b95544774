// The tab-stop editor without its screen: the order of a tab set's stops, the stop under the ruler
// caret, and what each key of the editor does to the edited set and the caret, including the
// series of stops the Ins key starts.
#pragma once

#include "core/shape_pool.h"
#include "gfx/key_code.h"

namespace qel {

// Empty stops (position 0) first, then by position; negative positions (a 16-bit position that
// wrapped, which no line uses) last. Negative, 0 or positive as for qsort.
int compareTabStops(const TabStop& a, const TabStop& b);
void sortTabStops(TabSet& tabs);

inline constexpr int kTabCaretStep = 31;      // Right, Left, and every stop move
inline constexpr int kTabCaretJump = 1000;    // Alt+Right, Alt+Left
inline constexpr int kMinTabStopGap = 125;    // Ctrl moves keep neighbours more than this apart
inline constexpr int kMaxTabPosition = 32767; // positions are 16-bit
inline constexpr int kTabCaretCell = 8;       // pixels: the caret finds a stop in its cell

// The keys the editor takes besides Ins, Enter and Esc.
enum TabEditKey : KeyCode {
    kTabKeyRight = 333,
    kTabKeyLeft = 331,
    kTabKeyAltRight = 585,
    kTabKeyAltLeft = 583,
    kTabKeyHome = 327,
    kTabKeyEnd = 335,
    kTabKeyPgUp = 329,
    kTabKeyPgDn = 337,
    kTabKeyCtrlRight = 553,
    kTabKeyCtrlLeft = 551,
    kTabKeyShiftRight = 521,
    kTabKeyShiftLeft = 519,
    kTabKeyDel = 339,
};

struct TabStopEdit {
    TabSet tabs;           // kept sorted
    int caret = 0;         // units from the line's left limit, 0 to caretEnd
    int caretEnd = 0;      // the column's text width - the left limit - 1
    int unitsPerPixel = 1; // of the screen the ruler is drawn on
    bool seriesRunning = false;
    int seriesPosition = 0; // 32 bits, so that the last step is seen to pass kMaxTabPosition
    int seriesInterval = 0;
};

// The set sorted, the caret clamped to 0..caretEnd.
TabStopEdit makeTabStopEdit(const TabSet& tabs, int caret, int caretEnd, int unitsPerPixel);

// The slot of the first used stop in the same 8-pixel cell of the ruler as `position`, -1 when
// none is.
int findStopAt(const TabSet& tabs, int position, int unitsPerPixel);

// One key (letters upper-cased). True when the key is one of the editor's, whether or not it
// changed anything; the set stays sorted.
bool applyTabEditKey(TabStopEdit& edit, KeyCode key);

// Starts a series of left stops from `start` every `interval` units; an interval below 1 starts
// none.
void startTabSeries(TabStopEdit& edit, int start, int interval);
// One stop of a running series, as if "L" was typed at the series position, which then moves on.
// The series ends when the set is full or the next position passes kMaxTabPosition; false once it
// has ended.
bool stepTabSeries(TabStopEdit& edit);
// Runs a started series to its end.
void runTabSeries(TabStopEdit& edit);

} // namespace qel

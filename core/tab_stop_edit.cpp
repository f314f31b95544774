#include "core/tab_stop_edit.h"

#include <algorithm>
#include <string_view>

namespace qel {

namespace {

constexpr int kStopCount = kTabStops;
// The keys of the kinds, in TabKind order.
constexpr std::string_view kKindKeys = "LRCN";

// Division rounding toward minus infinity, so that a negative position never shares a cell with
// the caret, which is never negative.
int floorDiv(int value, int divisor) {
    const int quotient = value / divisor;
    return value % divisor != 0 && (value < 0) != (divisor < 0) ? quotient - 1 : quotient;
}

int rulerCellOf(int position, int unitsPerPixel) {
    return floorDiv(floorDiv(position, std::max(unitsPerPixel, 1)), kTabCaretCell);
}

bool isUsed(const TabStop& stop) {
    return stop.position != 0;
}

// A stop a line can use: above 0.
bool isPlaced(const TabStop& stop) {
    return stop.position > 0;
}

int16_t toPosition(int units) {
    return static_cast<int16_t>(std::clamp(units, 0, kMaxTabPosition));
}

// The set is full when sorting left no empty stop in the first slot.
bool isFull(const TabSet& tabs) {
    return isUsed(tabs.stops[0]);
}

// " ", "L", "R", "C", "N" or "." at a position: acts on the stop in its cell, or places a new one
// in the first (empty) slot. A new stop at position 0 would be an empty one: none is placed.
void applyStopKey(TabSet& tabs, KeyCode key, int position, int unitsPerPixel) {
    const int under = findStopAt(tabs, position, unitsPerPixel);
    TabStop* stop = nullptr;
    if (under >= 0) {
        stop = &tabs.stops[static_cast<std::size_t>(under)];
    } else {
        if (isFull(tabs) || position <= 0)
            return;
        stop = &tabs.stops[0];
        *stop = TabStop{kTabLeft, 0, toPosition(position)};
    }
    const std::size_t kind = kKindKeys.find(static_cast<char>(key));
    if (kind != std::string_view::npos)
        stop->kind = static_cast<uint8_t>(kind);
    else if (key == '.')
        stop->leader = stop->leader ? 0 : 1;
    else if (key == ' ' && under >= 0)
        *stop = TabStop{};
    sortTabStops(tabs);
}

// Ctrl+Right and Ctrl+Left: the stop under the caret moves unless it would come within the gap of
// its neighbour (or reach 0); the caret follows it.
void moveStopUnderCaret(TabStopEdit& edit, int delta) {
    const int under = findStopAt(edit.tabs, edit.caret, edit.unitsPerPixel);
    if (under < 0)
        return;
    auto& stops = edit.tabs.stops;
    const int moved = stops[static_cast<std::size_t>(under)].position + delta;
    if (delta < 0) {
        const bool hasPrevious = under > 0 && isPlaced(stops[static_cast<std::size_t>(under - 1)]);
        if (moved <= 0 ||
            (hasPrevious && moved - stops[static_cast<std::size_t>(under - 1)].position <= kMinTabStopGap))
            return;
    } else {
        const bool hasNext = under + 1 < kStopCount && isPlaced(stops[static_cast<std::size_t>(under + 1)]);
        if (moved > kMaxTabPosition ||
            (hasNext && stops[static_cast<std::size_t>(under + 1)].position - moved <= kMinTabStopGap))
            return;
    }
    stops[static_cast<std::size_t>(under)].position = toPosition(moved);
    edit.caret = std::clamp(edit.caret + delta, 0, edit.caretEnd);
    sortTabStops(edit.tabs);
}

// The position the Shift moves and Del start from: the stop under the caret's, else the caret's.
int stopOrCaretPosition(const TabStopEdit& edit) {
    const int under = findStopAt(edit.tabs, edit.caret, edit.unitsPerPixel);
    return under >= 0 ? edit.tabs.stops[static_cast<std::size_t>(under)].position : edit.caret;
}

// Shift+Right and Shift+Left: every placed stop from there on moves when it stays a placed stop.
// Empty stops stay empty.
void moveStopsFromCaret(TabStopEdit& edit, int delta) {
    const int from = stopOrCaretPosition(edit);
    for (TabStop& stop : edit.tabs.stops) {
        const int moved = stop.position + delta;
        if (isPlaced(stop) && stop.position >= from && moved > 0 && moved <= kMaxTabPosition)
            stop.position = toPosition(moved);
    }
    sortTabStops(edit.tabs);
}

// Del: the stop under the caret and every one after it in the set's order.
void deleteStopsFromCaret(TabStopEdit& edit) {
    const int from = stopOrCaretPosition(edit);
    for (TabStop& stop : edit.tabs.stops) {
        if (isUsed(stop) && (stop.position < 0 || stop.position >= from))
            stop = TabStop{};
    }
    sortTabStops(edit.tabs);
}

// PgUp: to the next placed stop after the caret, no further than the end.
int nextStopPosition(const TabStopEdit& edit) {
    for (const TabStop& stop : edit.tabs.stops) {
        if (isPlaced(stop) && stop.position > edit.caret)
            return std::min<int>(stop.position, edit.caretEnd);
    }
    return edit.caret;
}

// PgDn: to the last placed stop before the caret, else to 0.
int previousStopPosition(const TabStopEdit& edit) {
    int found = 0;
    for (const TabStop& stop : edit.tabs.stops) {
        if (isPlaced(stop) && stop.position < edit.caret)
            found = stop.position;
    }
    return found;
}

} // namespace

int compareTabStops(const TabStop& a, const TabStop& b) {
    const bool aLast = a.position < 0;
    const bool bLast = b.position < 0;
    if (aLast != bLast)
        return aLast ? 1 : -1;
    return a.position < b.position ? -1 : a.position > b.position ? 1 : 0;
}

void sortTabStops(TabSet& tabs) {
    std::stable_sort(tabs.stops.begin(), tabs.stops.end(),
                     [](const TabStop& a, const TabStop& b) { return compareTabStops(a, b) < 0; });
}

TabStopEdit makeTabStopEdit(const TabSet& tabs, int caret, int caretEnd, int unitsPerPixel) {
    TabStopEdit edit;
    edit.tabs = tabs;
    sortTabStops(edit.tabs);
    edit.caretEnd = std::max(caretEnd, 0);
    edit.caret = std::clamp(caret, 0, edit.caretEnd);
    edit.unitsPerPixel = std::max(unitsPerPixel, 1);
    return edit;
}

int findStopAt(const TabSet& tabs, int position, int unitsPerPixel) {
    const int cell = rulerCellOf(position, unitsPerPixel);
    for (int i = 0; i < kStopCount; ++i) {
        const TabStop& stop = tabs.stops[static_cast<std::size_t>(i)];
        if (isUsed(stop) && rulerCellOf(stop.position, unitsPerPixel) == cell)
            return i;
    }
    return -1;
}

bool applyTabEditKey(TabStopEdit& edit, KeyCode key) {
    switch (key) {
    case ' ':
    case 'L':
    case 'R':
    case 'C':
    case 'N':
    case '.':
        applyStopKey(edit.tabs, key, edit.caret, edit.unitsPerPixel);
        return true;
    case kTabKeyRight:
    case kTabKeyLeft:
    case kTabKeyAltRight:
    case kTabKeyAltLeft: {
        const int step = key == kTabKeyRight || key == kTabKeyLeft ? kTabCaretStep : kTabCaretJump;
        const int delta = key == kTabKeyRight || key == kTabKeyAltRight ? step : -step;
        edit.caret = std::clamp(edit.caret + delta, 0, edit.caretEnd);
        return true;
    }
    case kTabKeyHome:
        edit.caret = 0;
        return true;
    case kTabKeyEnd:
        edit.caret = edit.caretEnd;
        return true;
    case kTabKeyPgUp:
        edit.caret = nextStopPosition(edit);
        return true;
    case kTabKeyPgDn:
        edit.caret = previousStopPosition(edit);
        return true;
    case kTabKeyCtrlRight:
    case kTabKeyCtrlLeft:
        moveStopUnderCaret(edit, key == kTabKeyCtrlRight ? kTabCaretStep : -kTabCaretStep);
        return true;
    case kTabKeyShiftRight:
    case kTabKeyShiftLeft:
        moveStopsFromCaret(edit, key == kTabKeyShiftRight ? kTabCaretStep : -kTabCaretStep);
        return true;
    case kTabKeyDel:
        deleteStopsFromCaret(edit);
        return true;
    default:
        return false;
    }
}

void startTabSeries(TabStopEdit& edit, int start, int interval) {
    edit.seriesRunning = interval >= 1;
    edit.seriesPosition = start;
    edit.seriesInterval = interval;
}

bool stepTabSeries(TabStopEdit& edit) {
    if (!edit.seriesRunning)
        return false;
    if (isFull(edit.tabs) || edit.seriesPosition > kMaxTabPosition) {
        edit.seriesRunning = false;
        return false;
    }
    applyStopKey(edit.tabs, 'L', edit.seriesPosition, edit.unitsPerPixel);
    // Compared before adding, so no interval can wrap the position around.
    if (edit.seriesInterval > kMaxTabPosition - edit.seriesPosition)
        edit.seriesRunning = false;
    else
        edit.seriesPosition += edit.seriesInterval;
    return edit.seriesRunning;
}

void runTabSeries(TabStopEdit& edit) {
    while (stepTabSeries(edit)) {
    }
}

} // namespace qel

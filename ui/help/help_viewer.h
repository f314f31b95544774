// The help viewer: F1 opens the page of the topic on top of the help stack (ui/help/help_topics.h),
// Ctrl+F1 the page last left; the pages of "qel.hlp" are shown with their links, pictures and
// page chaining, and a short history of the topics left lives for the whole run.
#pragma once

#include "gfx/key_code.h"

#include <array>

namespace qel {

inline constexpr int kHelpHistoryDepth = 5;
inline constexpr int kHelpBoxWidth = 410;
inline constexpr int kHelpBoxHeight = 258;
inline constexpr int kHelpAreaTop = 19;
inline constexpr int kHelpTextX = 8;
inline constexpr int kHelpFirstBaseline = 20; // below the area's top

struct HelpHistoryEntry {
    int topic = 0;
    int link = 0;
};

struct HelpViewerState {
    std::array<HelpHistoryEntry, kHelpHistoryDepth> history{}; // newest last
    bool editScreenOnly = false;                               // the contents topic is then 1224
    int lastTopic = -1;                                        // the topic shown last, for tests
    int lastLink = -1;
};

// One per program: help is one, and its history carries over from one opening to the next.
extern HelpViewerState g_helpViewer;

void resetHelpViewer();

void pushHelpHistory(int topic, int link);
HelpHistoryEntry popHelpHistory();

// resume 0: the topic on top of the help stack (0: the contents); 1: the newest history entry.
// Returns the key that closed the viewer, or -1 when "qel.hlp" cannot be opened (the error state
// says why) or a page cannot be read.
KeyCode runHelpViewer(int resume);

// Makes F1 and Ctrl+F1 open the viewer wherever keys are read.
void installHelpViewer();

} // namespace qel

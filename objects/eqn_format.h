// Formatting an equation box: its script is parsed, laid out in the equation fonts and measured
// into the box's content size and baseline, and on request drawn into an area.
#pragma once

namespace qel {

struct BoxObj;

// Where formatEqnObj draws: an area in document units of the current output. The editing pane
// centres the equation in the whole area; a frame centres it in the box's stored width.
struct EqnDrawArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool editorPane = false;
};

// Formats the equation of a box of kind 2: stores its content width (kept for an equation shown
// as a paragraph), content height and baseline, and with an area draws it there. Answers 0 or the
// script's error number (1-11), which leaves the stored size as it was.
int formatEqnObj(BoxObj* box, const EqnDrawArea* area);

// The font numbers of the equation for the English, other-foreign and symbol groups: the family
// "수식" when it is registered, else "신명조", else font 0.
struct EqnFonts {
    int english = 0;
    int foreign = 0;
    int symbols = 0;
};
EqnFonts pickEqnFonts();

} // namespace qel

// What the office tools ask of the floors above them, which app/'s wiring fills in: the calendar
// pop-up, typing a character into the document at the cursor, and whether the user pressed Esc to
// stop a long job. Unset, the calendar says that it is not available, nothing is typed and no Esc
// is ever waiting.
#pragma once

#include "base/text_code.h"

namespace qel {

struct OfficeUiHooks {
    void (*runCalendar)() = nullptr;
    void (*typeChar)(TextCode code) = nullptr;
    // True when a key is waiting and it is Esc (which is then taken); another key stays waiting.
    bool (*escPressed)() = nullptr;
    // Draws the document anew after it was laid out again.
    void (*repaintDoc)() = nullptr;
    // The fax box of one attempt, open while the fax command runs, and a text in its status line.
    void (*openFaxBox)(int attempt, int count, const char* name, const char* number) = nullptr;
    void (*closeFaxBox)() = nullptr;
    void (*faxStatus)(const char* text) = nullptr;
};

// One per program: the office tools reach the one user interface through the hooks app/ wires in.
extern OfficeUiHooks g_officeUiHooks;
void resetOfficeUiHooks();

} // namespace qel

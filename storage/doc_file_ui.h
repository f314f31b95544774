// What loading and saving documents show the user: progress texts on the status line and notices
// in a message box. The interface plugs in here at start-up; unset hooks show nothing.
#pragma once

namespace qel {

struct DocFileUiHooks {
    // Shows a progress text (Johab) on the status line; null clears it.
    void (*showStatus)(const char* text) = nullptr;
    // A notice with its help topic, shown once and waited for (or for `seconds`, when not 0).
    void (*showNotice)(const char* text, int helpTopic, int seconds) = nullptr;
};

// One per program: the document reader and writer report progress on the one status line app/ wires in.
extern DocFileUiHooks g_docFileUiHooks;
void resetDocFileUiHooks();

void showDocFileStatus(const char* text);
void showDocFileNotice(const char* text, int helpTopic, int seconds);

} // namespace qel

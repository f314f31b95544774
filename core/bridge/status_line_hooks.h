// What the input code asks of the status line before the status line itself exists: redraws and a
// few texts shown on it. Each is a plain callback that the status line installs; the defaults do
// nothing, so key input and the input method run headless and in tests.
#pragma once

namespace qel {

struct StatusLineHooks {
    void (*redraw)() = nullptr;      // the whole status line
    void (*redrawRight)() = nullptr; // the items at the right end: the style or code name, key help
    // The clock text "hh:mm:ss" at the right end of the status row, in the status-line colours;
    // false when a message occupies the row and nothing was drawn.
    bool (*drawClock)(const char* text) = nullptr;
    // A short text the input method shows while it collects keys (romaji letters, syllables typed
    // for kana or Hanja); an empty text clears it. Johab bytes.
    void (*showInputText)(const char* text) = nullptr;
};

struct StatusLineHookState {
    StatusLineHooks hooks;
};

// One per program: the lower floors reach the one status line through the hooks app/ wires in.
extern StatusLineHookState g_statusLineHooks;

// Null members restore the do-nothing defaults.
void setStatusLineHooks(const StatusLineHooks& hooks);
void resetStatusLineHooks();

void redrawStatusLine();
void redrawStatusRight();
bool drawStatusClock(const char* text);
void showStatusInputText(const char* text);

} // namespace qel

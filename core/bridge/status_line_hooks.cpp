/*
 * Forwards status line requests to whichever callbacks are installed in one shared state, and does
 * nothing where a callback is null.
 */
#include "core/bridge/status_line_hooks.h"

namespace qel {

StatusLineHookState g_statusLineHooks;

void setStatusLineHooks(const StatusLineHooks& hooks) {
    // Replaces the whole set, so a member left null removes the callback installed before.
    g_statusLineHooks.hooks = hooks;
}

void resetStatusLineHooks() {
    g_statusLineHooks = StatusLineHookState{};
}

void redrawStatusLine() {
    if (auto hook = g_statusLineHooks.hooks.redraw)
        hook();
}

void redrawStatusRight() {
    if (auto hook = g_statusLineHooks.hooks.redrawRight)
        hook();
}

bool drawStatusClock(const char* text) {
    auto hook = g_statusLineHooks.hooks.drawClock;
    return hook ? hook(text) : false;
}

void showStatusInputText(const char* text) {
    if (auto hook = g_statusLineHooks.hooks.showInputText)
        hook(text);
}

} // namespace qel

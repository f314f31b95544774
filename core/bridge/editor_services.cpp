/*
 * Passes the document model's requests to the document windows through one shared table of
 * function pointers, testing each pointer before its call. The read-only switch needs no hook and
 * changes the shared editor modes directly.
 */
#include "core/bridge/editor_services.h"

#include "core/bridge/editor_modes.h"
#include "core/doc_slot.h"
#include "core/para_node.h"

namespace qel {

DocWindowHooks g_docWindowHooks;

void resetDocWindowHooks() {
    g_docWindowHooks = DocWindowHooks{};
}

void leaveDocSubText(bool quiet) {
    if (g_docWindowHooks.leaveSubText)
        g_docWindowHooks.leaveSubText(quiet);
}

void calcDocTextWin() {
    if (g_docWindowHooks.calcTextWin)
        g_docWindowHooks.calcTextWin();
}

void drawDocRulers() {
    if (g_docWindowHooks.drawRulersAtCursor)
        g_docWindowHooks.drawRulersAtCursor();
}

void refreshDocView() {
    if (g_docWindowHooks.refreshView)
        g_docWindowHooks.refreshView();
}

void goOtherDocWindow() {
    if (g_docWindowHooks.goOtherWindow)
        g_docWindowHooks.goOtherWindow();
}

bool splitDocScreen() {
    // An unset hook and a split that failed both give false, so a caller cannot tell them apart.
    return g_docWindowHooks.splitScreen && g_docWindowHooks.splitScreen();
}

bool setReadOnlyMode(bool readOnly) {
    EditorModes& modes = g_editorModes;
    // Under the view-only option even a request to lift read-only is refused, and readOnlyWindow
    // keeps its value.
    if (modes.settings.viewOnly || modes.readOnlyWindow == readOnly)
        return false;
    modes.readOnlyWindow = readOnly;
    return true;
}

// Stand-ins until current frames and a growing line-drawing picture exist.

void forgetCurFrame() {}

bool openLineDrawRow() {
    return false;
}

} // namespace qel

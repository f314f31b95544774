/*
 * Forwards what printing and drawing ask of the interface to function pointers in the one shared
 * g_printUiHooks, with a fixed answer where a pointer is null, so callers need no null checks of
 * their own. showPrintMessage is the exception: it goes straight to the message box and uses no
 * hook.
 */
#include "render/print/print_ui_hooks.h"

#include "base/error_state.h"
#include "core/bridge/error_report.h"

namespace qel {

PrintUiHooks g_printUiHooks;

void resetPrintUiHooks() {
    // Assigning a fresh value sets every pointer back to null, so the fallbacks apply until hooks
    // are installed again.
    g_printUiHooks = PrintUiHooks{};
}

KeyCode readPrintKey() {
    return g_printUiHooks.readKey ? g_printUiHooks.readKey() : kKeyEscape;
}

void unreadPrintKey(KeyCode key) {
    if (g_printUiHooks.unreadKey)
        g_printUiHooks.unreadKey(key);
}

bool isPrintInputPending() {
    return g_printUiHooks.inputPending && g_printUiHooks.inputPending();
}

KeyCode showPrintMessage(const char* text, int helpTopic) {
    return showMsgBox(text, -1, 0, helpTopic);
}

void showPrintProgress() {
    if (g_printUiHooks.showProgress)
        g_printUiHooks.showProgress();
}

bool askPicOutSetup() {
    if (!g_printUiHooks.setUpPicOut)
        return reportCmdNotAvailable(), false;
    return g_printUiHooks.setUpPicOut();
}

bool askPrintFileName(std::string& name) {
    if (!g_printUiHooks.askPrintFileName)
        return reportCmdNotAvailable(), false;
    return g_printUiHooks.askPrintFileName(name);
}

PreviewExit runPrintPreview(bool hasNextFile) {
    if (!g_printUiHooks.runPreview)
        return reportCmdNotAvailable(), kPreviewClosed;
    return g_printUiHooks.runPreview(hasNextFile);
}

bool confirmLeavePrintDoc() {
    if (!g_printUiHooks.confirmLeaveDoc)
        return reportCmdNotAvailable(), false;
    return g_printUiHooks.confirmLeaveDoc();
}

bool openPrintDoc(const char* name) {
    if (!g_printUiHooks.openDoc)
        return reportCmdNotAvailable(), false;
    return g_printUiHooks.openDoc(name);
}

void redrawPrintScreen() {
    if (g_printUiHooks.redrawScreen)
        g_printUiHooks.redrawScreen();
}

bool keepPrintFaxSetting(std::string_view key, std::string_view value) {
    // Unlike the dialogs above, a missing hook counts as success here.
    return !g_printUiHooks.keepFaxSetting || g_printUiHooks.keepFaxSetting(key, value);
}

} // namespace qel

#include "render/print/print_ui_hooks.h"

namespace qel {

PrintUiHooks g_printUiHooks;

void resetPrintUiHooks() {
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
    return g_printUiHooks.messageBox ? g_printUiHooks.messageBox(text, helpTopic) : kKeyEscape;
}

void showPrintProgress() {
    if (g_printUiHooks.showProgress)
        g_printUiHooks.showProgress();
}

bool askPicOutSetup() {
    return g_printUiHooks.setUpPicOut && g_printUiHooks.setUpPicOut();
}

PreviewExit runPrintPreview(bool hasNextFile) {
    return g_printUiHooks.runPreview ? g_printUiHooks.runPreview(hasNextFile) : kPreviewClosed;
}

bool confirmLeavePrintDoc() {
    return g_printUiHooks.confirmLeaveDoc && g_printUiHooks.confirmLeaveDoc();
}

bool openPrintDoc(const char* name) {
    return g_printUiHooks.openDoc && g_printUiHooks.openDoc(name);
}

void redrawPrintScreen() {
    if (g_printUiHooks.redrawScreen)
        g_printUiHooks.redrawScreen();
}

} // namespace qel

/*
 * Forwards the document code's prompts and key poll to the installed hooks. With a hook unset, a
 * prompt reports the command as unavailable and returns -1, while the poll just returns false.
 */
#include "core/bridge/doc_ui_hooks.h"

#include "base/error_state.h"

namespace qel {

DocUiHooks g_docUiHooks;

// Assigning a fresh object sets all the hooks back to null together.
void resetDocUiHooks() {
    g_docUiHooks = DocUiHooks{};
}

bool isKeyWaiting() {
    return g_docUiHooks.keyWaiting && g_docUiHooks.keyWaiting();
}

int askDocYesNo(const char* question, int defaultItem) {
    if (!g_docUiHooks.askYesNo)
        return reportCmdNotAvailable(), -1;
    return g_docUiHooks.askYesNo(question, defaultItem);
}

int chooseDocStyle(const char* title, int helpTopic, int current) {
    if (!g_docUiHooks.chooseStyle)
        return reportCmdNotAvailable(), -1;
    return g_docUiHooks.chooseStyle(title, helpTopic, current);
}

int chooseDocItem(const char* title, std::initializer_list<const char*> items, int current, int helpTopic) {
    if (!g_docUiHooks.chooseItem)
        return reportCmdNotAvailable(), -1;
    return g_docUiHooks.chooseItem(title, items, current, helpTopic);
}

} // namespace qel

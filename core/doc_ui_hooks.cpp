/*
 * Forwards the document model's questions to callbacks in one shared table, testing each pointer
 * before the call.
 */
#include "core/doc_ui_hooks.h"

namespace qel {

DocUiHooks g_docUiHooks;

void resetDocUiHooks() {
    g_docUiHooks = DocUiHooks{};
}

bool isKeyWaiting() {
    return g_docUiHooks.keyWaiting && g_docUiHooks.keyWaiting();
}

// Without a callback the result is -1, so a caller must test for 0 and not for mere falsehood.
int askDocYesNo(const char* question, int defaultItem) {
    return g_docUiHooks.askYesNo ? g_docUiHooks.askYesNo(question, defaultItem) : -1;
}

int chooseDocStyle(const char* title, int helpTopic, int current) {
    return g_docUiHooks.chooseStyle ? g_docUiHooks.chooseStyle(title, helpTopic, current) : -1;
}

int chooseDocItem(const char* title, std::initializer_list<const char*> items, int current, int helpTopic) {
    return g_docUiHooks.chooseItem ? g_docUiHooks.chooseItem(title, items, current, helpTopic) : -1;
}

} // namespace qel

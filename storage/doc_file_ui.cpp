/*
 * Passes progress texts and notices on to the hooks the interface has set; a null hook drops the
 * call, and a reset clears both.
 */
#include "storage/doc_file_ui.h"

namespace qel {

DocFileUiHooks g_docFileUiHooks;

void resetDocFileUiHooks() {
    g_docFileUiHooks = DocFileUiHooks{};
}

void showDocFileStatus(const char* text) {
    if (g_docFileUiHooks.showStatus)
        g_docFileUiHooks.showStatus(text);
}

void showDocFileNotice(const char* text, int helpTopic, int seconds) {
    if (g_docFileUiHooks.showNotice)
        g_docFileUiHooks.showNotice(text, helpTopic, seconds);
}

} // namespace qel

#include "base/file_ui_hooks.h"

#include "base/error_state.h"

namespace qel {

FileUiHooks g_fileUiHooks;

void resetFileUiHooks() {
    g_fileUiHooks = FileUiHooks{};
}

int askYesNoHook(const std::string& question, int defaultItem) {
    if (!g_fileUiHooks.askYesNo)
        return reportCmdNotAvailable(), -1;
    return g_fileUiHooks.askYesNo(question, defaultItem);
}

bool promptDirHook(const std::string& question, std::string& dir, int helpTopic) {
    if (!g_fileUiHooks.promptDir)
        return reportCmdNotAvailable(), false;
    return g_fileUiHooks.promptDir(question, dir, helpTopic);
}

} // namespace qel

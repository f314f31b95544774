#include "base/file_ui_hooks.h"

namespace qel {

FileUiHooks g_fileUiHooks;

void resetFileUiHooks() {
    g_fileUiHooks = FileUiHooks{};
}

int askYesNoHook(const std::string& question, int defaultItem) {
    return g_fileUiHooks.askYesNo ? g_fileUiHooks.askYesNo(question, defaultItem) : -1;
}

bool promptDirHook(const std::string& question, std::string& dir, int helpTopic) {
    return g_fileUiHooks.promptDir ? g_fileUiHooks.promptDir(question, dir, helpTopic) : false;
}

} // namespace qel

// What the file layer asks of the interface and of the document windows, which are built
// elsewhere and fill these in at start-up. Unset entries answer as a user who pressed Esc would,
// so nothing is ever overwritten without a yes.
#pragma once

#include <string>

namespace qel {

struct FileUiHooks {
    // The yes/no box: 0 yes, 1 no, -1 Esc. `defaultItem` 0 yes, 1 no.
    int (*askYesNo)(const std::string& question, int defaultItem) = nullptr;
    // The one-line directory prompt (directory mode, 50 columns); false on Esc.
    bool (*promptDir)(const std::string& question, std::string& dir, int helpTopic) = nullptr;
    // The number of the current document window (0 or 1).
    int (*currentWin)() = nullptr;
    // The file name of document window `win` (empty when it has none).
    std::string (*docFileName)(int win) = nullptr;
};

extern FileUiHooks g_fileUiHooks;
void resetFileUiHooks();

int askYesNoHook(const std::string& question, int defaultItem);
bool promptDirHook(const std::string& question, std::string& dir, int helpTopic);
int currentWinHook();
std::string docFileNameHook(int win);

} // namespace qel

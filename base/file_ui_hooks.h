// What the file layer asks of the interface, which app/'s wiring fills in at start-up. An unset
// entry reports that the command is not available and answers as a user who pressed Esc would,
// so nothing is ever overwritten without a yes.
#pragma once

#include <string>
#include <string_view>

namespace qel {

struct FileUiHooks {
    // The yes/no box: 0 yes, 1 no, -1 Esc. `defaultItem` 0 yes, 1 no.
    int (*askYesNo)(const std::string& question, int defaultItem) = nullptr;
    // The one-line directory prompt (directory mode, 50 columns); false on Esc.
    bool (*promptDir)(const std::string& question, std::string& dir, int helpTopic) = nullptr;
};

// One per program: the base floor's file operations all ask the user through the one prompt app/ wires in.
extern FileUiHooks g_fileUiHooks;
void resetFileUiHooks();

int askYesNoHook(const std::string& question, int defaultItem);
bool promptDirHook(const std::string& question, std::string& dir, int helpTopic);

// A file name as a question of `room` bytes shows it: whole when it fits, else cut, never inside a
// two-byte character, and ended in "..." so that nobody takes the part for the whole name.
std::string fitNameToQuestion(std::string name, std::size_t room);
// Asks "<drive name ext> <question>" in the yes/no box: 0 yes, 1 no, -1 Esc.
int askFileQuestion(std::string_view path, std::string_view question, int defaultItem);

// Creates the file as createFile does, but an existing one only after the user said yes to
// overwriting it (no preselected); -1 without touching the file on any other answer.
int createFileAsk(std::string_view name);

} // namespace qel

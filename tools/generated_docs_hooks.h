// What generating documents from marks asks of the user, which app/'s wiring fills in: where the
// result goes and the name of the file it goes to. Unset, every question is answered as a user who
// pressed Esc would, so nothing is written.
#pragma once

#include <string>

namespace qel {

// Where a generated document goes.
enum GenDestination : int {
    kGenToFile = 0,          // only into the named file
    kGenToFileAndCursor = 1, // into the named file and inserted at the cursor
    kGenToCursor = 2,        // only inserted at the cursor (through a temporary file)
};

// The two commands that ask for a destination.
enum GenCommand : int { kGenContents = 0, kGenIndex = 1 };

struct GenUiHooks {
    // The destination list of the command; -1 for Esc.
    int (*chooseDestination)(int command) = nullptr;
    // The file-name form under the title (Johab), starting with `name`; false for Esc or an empty
    // name, else the name the user gave.
    bool (*askFileName)(const char* title, std::string& name) = nullptr;
};

extern GenUiHooks g_genUiHooks;
void resetGenUiHooks();

} // namespace qel

// The program's main loop after start-up: keys to typing, the editing key table, the loop's own
// keys and the command dispatcher, until the quit command ends it; the block commands, the
// read-only key set, window resizing, and the hooks that join the editor's modules together.
#pragma once

#include "gfx/key_code.h"

#include <array>
#include <cstdint>

namespace qel {

struct ParaNode;

// One key of the editing key table; only the low 16 bits of the code are compared.
struct EditKey {
    int32_t key;
    void (*handler)();
};

inline constexpr int kEditKeyCount = 48;
// The keys that leave the text alone (Enter, F9 and Del refuse a read-only text themselves).
inline constexpr int kReadOnlyKeyCount = 30;
// The movement keys at the table's start, which the block-marking loop reuses.
inline constexpr int kMoveKeyCount = 27;

// The table, ended by {0, nullptr}.
extern const std::array<EditKey, kEditKeyCount + 1> EditKeyTable;

struct MainLoopState {
    bool quit = false;      // set by the quit command; the loop ends at its next pass
    int blockPasteKind = 0; // what the last paste asked for (0 block, 1 area)
};

// One per program: the editing loop runs once, and its quit request belongs to that run.
extern MainLoopState g_mainLoop;
void resetMainLoop();

// Runs until the quit command sets the quit flag.
void mainLoop();

// The entry of the first `count` table keys for the key; null when there is none.
const EditKey* findEditKey(KeyCode key, int count);
// Runs the key's handler when it is among the first `count` keys (marking the view from the
// cursor line first while a block is marked); false when it is not there.
bool runKeyTable(KeyCode key, int count = kEditKeyCount);
// Runs the keys among the first `count` table keys as they come, until another key comes (Esc
// among them): that key is returned.
KeyCode runKeyTableUntilOther(int count);
// How many keys of the table the current window takes: kReadOnlyKeyCount while it is read-only.
int activeKeyCount();

// The block commands by number, as add-ons call them too.
enum BlockCmd : int {
    kBlockUndelete = 0,
    kBlockCopy = 1,
    kBlockCut = 2,
    kBlockPaste = 3,
    kBlockDelete = 4,
    kBlockInsertFile = 5,
    kBlockSaveAsFile = 6,
    kBlockCopyLine = 8,
    kBlockCutLine = 9,
};

void runBlockCmd(int n);

// The quit command: the save question for each window, then the quit flag.
void quitCmd();

// A new window size from the front end.
void handleWinResize(int width, int height);
// A right-button press on the toolbox or the add-on strip; true when it took the key.
bool runMouseRightZones(KeyCode key);

} // namespace qel

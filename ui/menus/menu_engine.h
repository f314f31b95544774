// The list engine behind every choice box: menus, lists of files, styles and macros, yes/no
// questions (MenuDesc, runMenu) and the grid dialogs that add action keys, check marks, a kept
// scroll row and moving items by hand (GridDlgDesc, runListDlg). Both draw a grid of items in a
// box, move a highlight with keys and the mouse, scroll, find items by hot key, shifted digit or
// typed prefix, and return the chosen index, -1 for Esc or a negative code for a command key.
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"
#include "ui/toolkit/choice_list.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qel {

// The list actions of the file dialog on a row of a file list; each answers whether the listing
// changed. Null: the key does nothing.
struct FileListActions {
    bool (*deleteFile)(MenuDesc& list, int index) = nullptr;
    bool (*renameFile)(MenuDesc& list, int index) = nullptr;
    bool (*copyFile)(MenuDesc& list, int index) = nullptr;
    bool (*editTitle)(MenuDesc& list, int index) = nullptr;
};

inline constexpr int kTypeAheadSize = 15;

// What the module that owns a list of one kind (its help topic) supplies while that list runs.
// A null field leaves that part to the list engine. With count and itemText the engine builds the
// items itself (16-bit texts, the list's stride in bytes) and builds them again after each change.
struct ListOwner {
    int (*count)() = nullptr;
    // Writes item `index` as a 0-terminated text of at most size - 1 codes.
    void (*itemText)(int index, TextCode* out, int size) = nullptr;
    // The title with the count in it, at most size - 1 bytes.
    void (*title)(char* out, int size) = nullptr;
    // Ins on item `index`: the new current item, or -1 when nothing was added.
    int (*insert)(int index) = nullptr;
    // Del on item `index`: true when it was removed.
    bool (*remove)(int index) = nullptr;
    // Any other key: the new current item when the owner took the key, -1 when it did not.
    int (*otherKey)(MenuDesc& list, int index, KeyCode key) = nullptr;
    // Reads each key of the list instead of the plain key wait.
    KeyCode (*readKey)(MenuDesc& list, int index) = nullptr;
};

struct MenuState {
    KeyCode lastDialogKey = 0; // the key that ended the last list, grid dialog or line editor
    // The one-column list without hot keys that is waiting for a key, for the digit labels.
    const MenuDesc* published = nullptr;
    bool digitLabelsOpen = false;
    FileListActions fileActions;
    std::vector<std::pair<int, ListOwner>> listOwners; // the one owner table, by help topic
};

extern MenuState g_menuState;

void resetMenuState();

int runMenu(MenuDesc& desc);
int runListDlg(GridDlgDesc& desc);

// Places the box (centred when x and y are 0) and opens it; returns the upward shift, by which
// desc.y is corrected.
int openMenuBox(MenuDesc& desc);
// The same with the box extended downwards by extraHeight (a preview area) and a line in the
// background colour where the items end; the size of the item part goes to width and height.
int openMenuBoxWithArea(MenuDesc& desc, int extraHeight, int* width, int* height);

// For the shifted digits "!@#$%^&*()_+|" replaces the key by its position 0-12 and returns true.
bool getShiftDigitIndex(KeyCode& key);

// While Shift is held over a published list, a small box left of it shows "1" to "0" beside its
// first ten rows; the idle loop calls these.
void drawDigitLabels();
void closeDigitLabels();

// Makes `owner` the owner of the lists of that help topic, in place of any earlier one.
void setListOwner(int helpTopic, const ListOwner& owner);
// Takes the owner of that help topic away.
void clearListOwner(int helpTopic);
// The owner of the lists of that help topic; null for none.
const ListOwner* findListOwner(int helpTopic);

// Owns the lists of one help topic for as long as it lives.
class ListOwnerScope {
public:
    ListOwnerScope(int helpTopic, const ListOwner& owner) : m_topic(helpTopic) { setListOwner(helpTopic, owner); }
    ~ListOwnerScope() { clearListOwner(m_topic); }
    ListOwnerScope(const ListOwnerScope&) = delete;
    ListOwnerScope& operator=(const ListOwnerScope&) = delete;

private:
    int m_topic;
};

KeyCode lastDialogKey();
void setLastDialogKey(KeyCode key);

} // namespace qel

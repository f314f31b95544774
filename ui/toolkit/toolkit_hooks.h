// What the toolkit uses of the rooms of ui/ above it, handed to it from above at start-up: the help
// topics and the help viewer, the path check of file-name fields, the input method's keys and
// keyboards, and the list engine that runs its choice lists. A null hook does nothing and answers
// as its comment says.
#pragma once

#include "gfx/key_code.h"
#include "ui/toolkit/choice_list.h"

#include <string>

namespace qel {

struct ToolkitHooks {
    void (*pushHelpTopic)(int topic) = nullptr;
    void (*popHelpTopic)() = nullptr;
    // The help viewer on the topic on top; -1 when it shows nothing.
    KeyCode (*runHelpViewer)(int resume) = nullptr;
    // Checks (and completes) the path typed into a file-name field of that mode; true, the field
    // stands.
    bool (*checkPathInput)(std::string& field, int mode) = nullptr;
    // A key through the input method, Hangul composed at the caret; null, the plain key.
    int (*getInputKey)(int x, int y, int caretKind) = nullptr;
    // The keyboard in use and its change; the keyboard English is typed with (the Dvorak pair's
    // or US English). Null: the keyboard stays as it is.
    int (*currentKeyboard)() = nullptr;
    void (*setCurrentKeyboard)(int keyboard) = nullptr;
    int (*englishKeyboard)() = nullptr;
    void (*showKeyboardMap)() = nullptr;
    // The list engine; null, the list ends as with Esc.
    int (*runMenu)(MenuDesc& desc) = nullptr;
    int (*runListDlg)(GridDlgDesc& desc) = nullptr;
    int (*openMenuBox)(MenuDesc& desc) = nullptr;
    void (*setLastDialogKey)(KeyCode key) = nullptr;
    // A drop-down list of a mouse-driven dialog, run as an add-on's list (keeping the dialog's
    // colours): `count` items of
    // `itemSize` bytes from `items`, the highlight on `current`, the box's left edge in 8-pixel
    // columns and its top in pixels. The chosen item, or a negative result of the list engine.
    int (*runDropDownList)(void* items, int current, int count, int itemSize, int column, int top) = nullptr;
    // Before the editor waits for a key: the menu bar's titles as the menus' states have them
    // after the last key (a block ended frees some); true when the bar was drawn again.
    bool (*refreshMenuBarTitles)() = nullptr;
};

void setToolkitHooks(const ToolkitHooks& hooks);
// Takes every hook away.
void resetToolkitHooks();
const ToolkitHooks& toolkitHooks();

// Pushes a help topic through the hooks for the lifetime of the guard; topics of 0 or less push
// nothing.
class ToolkitHelpTopic {
public:
    explicit ToolkitHelpTopic(int topic) : m_pushed(topic > 0 && toolkitHooks().pushHelpTopic) {
        if (m_pushed)
            toolkitHooks().pushHelpTopic(topic);
    }
    ~ToolkitHelpTopic() {
        if (m_pushed && toolkitHooks().popHelpTopic)
            toolkitHooks().popHelpTopic();
    }
    ToolkitHelpTopic(const ToolkitHelpTopic&) = delete;
    ToolkitHelpTopic& operator=(const ToolkitHelpTopic&) = delete;

private:
    bool m_pushed;
};

// The list engine's runs through the hooks, ending as with Esc while none is installed.
int runToolkitMenu(MenuDesc& desc);
int runToolkitListDlg(GridDlgDesc& desc);

} // namespace qel

/*
 * Connects the toolkit to the input, menu and help code through a table of function pointers and
 * small adapters, and runs the installers of the other hooks in their order. startUp calls
 * installStartupHooks once the devices are started, and initStartupMenus after the font
 * configuration is loaded.
 */
#include "app/start_services.h"

#include "edit/main_loop.h"
#include "ui/files/autosave_recovery.h"
#include "ui/files/file_dialog.h"
#include "ui/files/path_input.h"
#include "ui/help/help_topics.h"
#include "ui/help/help_viewer.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/services/module_adapters.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cstring>

namespace qel {

void installToolkitHooks() {
    ToolkitHooks hooks;
    hooks.pushHelpTopic = pushHelpTopic;
    hooks.popHelpTopic = popHelpTopic;
    hooks.runHelpViewer = runHelpViewer;
    hooks.checkPathInput = checkPathInput;
    hooks.getInputKey = getInputKey;
    hooks.currentKeyboard = currentKeyboard;
    hooks.setCurrentKeyboard = setCurrentKeyboard;
    hooks.englishKeyboard = [] { return pairUsesDvorak() ? int{kKbdDvorak} : int{kKbdEnglish}; };
    // The hook is looked up at each call, so one set after this table is installed still takes
    // effect; while none is set, nothing happens.
    hooks.showKeyboardMap = [] {
        if (auto show = g_inputMethod.hooks.showKeyboardMap)
            show();
    };
    hooks.runMenu = runMenu;
    hooks.runListDlg = runListDlg;
    hooks.openMenuBox = openMenuBox;
    hooks.setLastDialogKey = setLastDialogKey;
    hooks.runDropDownList = [](void* items, int current, int count, int itemSize, int column, int top) {
        ModuleMenuDesc desc{};
        desc.items = items;
        desc.current = static_cast<int16_t>(current);
        desc.columns = 1;
        // An empty list still gets one row, while last becomes -1; five items give 5 rows and last
        // 4. The narrow fields limit count to 255 and itemSize to 127.
        desc.rows = static_cast<uint8_t>(std::max(count, 1));
        desc.x = static_cast<int16_t>(column);
        desc.y = static_cast<int16_t>(top);
        desc.itemWidth = static_cast<int8_t>(itemSize);
        desc.stride = static_cast<int8_t>(itemSize);
        desc.last = static_cast<int16_t>(count - 1);
        // The service calls take the descriptor as raw bytes, and both get the same buffer, so the
        // list runs on what opening the box left there.
        uint8_t bytes[sizeof desc];
        std::memcpy(bytes, &desc, sizeof desc);
        // The list keeps and restores the dialog's colours, as it does for an add-on's list.
        const bool savedModule = g_uiScreen.moduleRunning;
        g_uiScreen.moduleRunning = true;
        svcOpenMenuBox(bytes);
        const int choice = svcRunListDlg(bytes);
        g_uiScreen.moduleRunning = savedModule;
        svcClosePopup();
        return choice;
    };
    // With the menu bar hidden the refresh is not called and the answer is false.
    hooks.refreshMenuBarTitles = [] { return g_keyInput.options.menuBarShown && refreshMenuBarTitles(); };
    setToolkitHooks(hooks);
}

void installStartupHooks() {
    installToolkitHooks();
    installQuestionTables();
    installHelpViewer();
    installAutoSaveHooks();
    installFileDlgHooks();
    installEditorHooks();
    installRenderHooks();
    // The fax and tips steps read the window settings, so they must come after loadXSettings and
    // the opening of the display.
    takeFaxSettings();
    takeTipsSettings();
}

void initStartupMenus() {
    initMenus();
}

} // namespace qel

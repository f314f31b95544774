/*
 * Connects the program's parts at start-up: stores the key-waiting poll and background pagination
 * in hook fields directly, has the other parts install their own hooks, and sets up the menus in a
 * separate call.
 */
#include "core/start_services.h"

#include "core/doc_ui_hooks.h"
#include "core/main_loop.h"
#include "core/pagination.h"
#include "storage/autosave_recovery.h"
#include "storage/file_dialog.h"
#include "ui/help_viewer.h"
#include "ui/key_input.h"
#include "ui/menu_bar.h"
#include "ui/message_box.h"
#include "ui/status_line.h"

namespace qel {

void installStartupHooks() {
    g_docUiHooks.keyWaiting = kbdKeyWaiting;
    installToolkitHooks();
    installStatusLine();
    installHelpViewer();
    installAutoSaveHooks();
    installFileDlgHooks();
    g_keyInput.hooks.backgroundWork = paginateInBackground;
    installEditorHooks();
}

void initStartupMenus() {
    initMenus();
}

} // namespace qel

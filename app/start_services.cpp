#include "app/start_services.h"

#include "core/doc_ui_hooks.h"
#include "edit/main_loop.h"
#include "ui/files/autosave_recovery.h"
#include "ui/files/file_dialog.h"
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
    installEditorHooks();
    installRenderHooks();
    takeFaxSettings();
}

void initStartupMenus() {
    initMenus();
}

} // namespace qel

#include "app/start_services.h"

#include "edit/main_loop.h"
#include "ui/files/autosave_recovery.h"
#include "ui/files/file_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/menus/menu_bar.h"

namespace qel {

void installStartupHooks() {
    installQuestionTables();
    installHelpViewer();
    installAutoSaveHooks();
    installFileDlgHooks();
    installEditorHooks();
    installRenderHooks();
    takeFaxSettings();
    takeTipsSettings();
}

void initStartupMenus() {
    initMenus();
}

} // namespace qel

#include "app/shut_down.h"

#include "app/start_up.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "objects/picture_obj.h"
#include "render/fonts/font_cache_file.h"
#include "render/fonts/font_manager.h"
#include "storage/file_history.h"
#include "ui/files/quick_jump.h"
#include "ui/print/print_many_dialog.h"
#include "ui/toolbox.h"

#include <vector>

namespace qel {

ShutDownState g_shutDown;

void resetShutDownState() {
    g_shutDown = ShutDownState{};
}

std::string getFontCacheFilePath() {
    if (installDir(kDirTemp).empty())
        return {};
    return getFontCachePath();
}

void removeFontCache() {
    std::string path = getFontCacheFilePath();
    if (!path.empty())
        removeFile(path);
    g_errorState.code = kErrNone;
}

void removeStaleTemps() {
    const std::string& dir = installDir(kDirTemp);
    if (!dir.empty())
        removeMatchingFiles(dir, "*.$$p"); // patterns meet extensions lower-cased
    g_errorState.code = kErrNone;
}

void removeOwnTempFiles() {
    std::vector<std::string> paths = g_tempFiles.paths;
    for (const std::string& path : paths)
        deleteOwnTempFile(path);
}

void shutDown() {
    if (g_shutDown.done)
        return;
    g_shutDown.done = true;
    saveToolbox();
    // The lists are written only when they changed; both know when they were never read.
    saveFileHistory();
    saveQuickJumpList();
    freePrintManyList();
    freeAllPicCaches();
    removeOwnTempFiles();
    stopDevices(true);
    closeDevices();
    removeStaleTemps();
    closeFontMgr();
    if (!g_shutDown.startDir.empty())
        changeDir(g_shutDown.startDir);
}

} // namespace qel

#include "app/shut_down.h"

#include "app/start_up.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/stale_temps.h"
#include "base/temp_registry.h"
#include "core/bridge/error_report.h"
#include "lang/quick_correct.h"
#include "lang/spell/spell_engine.h"
#include "objects/picture_obj.h"
#include "render/fonts/font_cache_file.h"
#include "render/fonts/font_manager.h"
#include "storage/file_history.h"
#include "storage/settings_files.h"
#include "ui/files/quick_jump.h"
#include "ui/lang/spell_check.h"
#include "ui/print/print_many_dialog.h"
#include "ui/screen/toolbox.h"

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

namespace {

// Every kind of file the program makes in its temporary directory and removes when it is done
// with it, named as they are made (the print file of a job a spooler refused is not among them:
// the user was told to take it from there).
const std::vector<std::string>& tempFilePatterns() {
    static const std::vector<std::string> patterns = {
        // Made by makeTempName: document data, pictures, decoded GIFs.
        "qel_?P?????.*",
        // Pictures copied from the user's files.
        std::string(kOwnCopyPrefix) + "??????*",
        // A filter's input and output.
        "qelx??????.__[io]",
        // A converter's output.
        "$$$$$$$$.qel",
        "$$$$$$$_.qel",
        // Older picture scratch files.
        "*.$$[pP]",
        // Replacements of files in the directory (the font cache).
        "*.$$$",
    };
    return patterns;
}

} // namespace

void removeStaleTemps() {
    joinRunningCopies(installDir(kDirTemp), tempFilePatterns());
    g_errorState.code = kErrNone;
}

void leaveStaleTemps() {
    removeStaleTemps();
    leaveRunningCopies(tempFilePatterns());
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
    // A failed save of the quick-correction dictionary is said; the old file stays.
    if (!closeQcorrDic())
        reportError();
    // The toolbox file is one of the settings: a run that may not write them (a batch print)
    // leaves it as it is.
    if (g_settings.writable)
        saveToolbox();
    // The lists are written only when they changed; both know when they were never read.
    saveFileHistory();
    saveQuickJumpList();
    freePrintManyList();
    freeAllPicCaches();
    // The words the user taught the checker are kept before its dictionaries close.
    saveUserDic();
    closeSpellDics(false);
    exitSpeller();
    removeOwnTempFiles();
    stopDevices(true);
    closeDevices();
    leaveStaleTemps();
    closeFontMgr();
    if (!g_shutDown.startDir.empty())
        changeDir(g_shutDown.startDir);
}

} // namespace qel

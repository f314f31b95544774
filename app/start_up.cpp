#include "app/start_up.h"

#include "app/batch_mode.h"
#include "app/shut_down.h"
#include "app/start_options.h"
#include "app/start_services.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/fatal_exit.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/temp_registry.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/error_report.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/macro_glossary.h"
#include "core/doc_slot.h"
#include "core/pagination.h"
#include "core/para_list.h"
#include "core/sel_text.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "edit/doc_windows.h"
#include "edit/main_loop.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/null_drivers.h"
#include "lang/quick_correct.h"
#include "objects/picture_obj.h"
#include "render/dev_scale.h"
#include "render/fonts/font_cache_file.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/print/batch_watch.h"
#include "render/print/out_device.h"
#include "storage/config.h"
#include "storage/doc_format.h"
#include "storage/doc_load.h"
#include "storage/doc_reader.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "storage/settings_files.h"
#include "tools/addons.h"
#include "tools/word_index_queue.h"
#include "ui/files/autosave_recovery.h"
#include "ui/files/doc_commands.h"
#include "ui/files/path_input.h"
#include "ui/files/quick_jump.h"
#include "ui/help/about_box.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_files.h"
#include "ui/lang/qcorr_dialogs.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/tips_window.h"
#include "ui/options/option_dialogs.h"
#include "ui/options/screen_options.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/services/service_table.h"
#include "ui/toolkit/screen_colours.h"
#include "ui/toolkit/win_frame.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_settings.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace qel {

using namespace literals;

DeviceState g_devices;

void resetDeviceState() {
    g_devices = DeviceState{};
}

namespace {

constexpr int kStartupMacroSlot = 10;

std::string currentDirectory() {
    std::string dir;
    getCwdForShow(dir);
    return dir;
}

// The X server is gone: a lost display cannot show anything any more, so drawing goes nowhere
// while every changed document is saved aside to its auto-save copy, and the fonts are let go
// before the program ends, without a shut-down that would draw. The next start offers the copies.
void saveOnConnectionLost() {
    setFrontEnd(windowlessFrontEnd());
    fillNullVideoOps(&g_graphics.video);
    fillNullKbdOps(&g_input.kbd);
    autoSaveChangedDocs();
    closeFontMgr();
}

// A termination signal (the session ends, a kill): every changed document is saved aside to its
// auto-save copy as when the X server goes away, the run is cleaned up, and the program ends by
// the signal as its sender expects.
void saveOnTerminateSignal(int signal) {
    autoSaveChangedDocs();
    shutDown();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

// The options the editor and the storage modules read themselves.
void applyStartOptions(const StartOptions& options) {
    g_docWindows.pageLimit = options.pageLimit;
    g_editorModes.settings.viewOnly = options.restrictedMode == kRestrictViewOnly;
    g_keyInput.options.mailMode = options.restrictedMode == kRestrictMail;
    g_docCmdState.mailMode = options.restrictedMode == kRestrictMail;
}

void loadFontCacheAtStart() {
    std::string path = getFontCacheFilePath();
    if (path.empty())
        return;
    saveErrState();
    loadFontCache(path.c_str());
    restoreErrState();
}

void saveFontCacheAtExit() {
    std::string path = getFontCacheFilePath();
    if (path.empty())
        return;
    saveErrState();
    saveFontCache(path.c_str());
    restoreErrState();
}

void loadSettingsOrExit() {
    g_settings.configOption = g_startOptions.settingsFile;
    if (loadSettings()) {
        loadKeyboardFiles();
        return;
    }
    if (g_errorState.code == kErrCustom) {
        char message[2 * kErrorTextSize + 8];
        std::snprintf(message, sizeof message, "%s - %s \n", g_errorState.customText.data(),
                      g_errorState.fileName.data());
        fatalExit(message);
    }
    fatalExit("qel.cfg not found. ");
}

// The working directory the settings name wins over the document's directory.
void enterSettingsDir() {
    std::string dir = g_config.get(cfg::kStartDirectory);
    if (!dir.empty())
        setCurDir("", dir);
    g_errorState.code = kErrNone;
}

void enterDocDir(const char* name) {
    std::string path(name);
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return;
    setCurDir("", slash == 0 ? "/" : path.substr(0, slash));
}

// The printer status asks the keyboard for a key while a job waits on the printer.
int readStatusKey() {
    return waitKeyNoHelp();
}

} // namespace

void printUsage(bool asked) {
    // Asked for, the usage is the output; after a command line it cannot run, it explains the
    // refusal on standard error.
    std::FILE* out = asked ? stdout : stderr;
    if (!asked)
        std::fprintf(out, "qel: %s needs a value\n\n", g_startOptions.optionWithoutValue.c_str());
    std::fputs(formatUsage().c_str(), out);
    shutDown();
    std::fflush(out);
    std::exit(asked ? 0 : kExitBadCommandLine);
}

int openDevices() {
    int savedCode = g_errorState.code;
    const StartOptions& options = g_startOptions;
    FrontEnd frontEnd = options.windowless ? windowlessFrontEnd() : xFrontEnd();
    // A batch run is answered by nobody, with its window open too: every question it meets takes
    // its Esc answer at once instead of waiting for a key. A key pressed in the window still stops
    // the print.
    frontEnd.noInput = frontEnd.noInput || options.batchPrintLevel > 0;
    setFrontEnd(frontEnd);
    installSelTextSource();
    if (const char* error = openVideo())
        fatalExit(error);
    copyVideoOpsToServiceTable(g_graphics.video);
    g_input.queuedKinds = kStartupQueuedKinds;
    if (const char* error = openInput()) {
        closeVideo();
        fatalExit(error);
    }
    setXConnectionLostHook(saveOnConnectionLost);
    if (setPrnStatusKeys(kbdKeyWaiting, readStatusKey) != 0)
        return 2;
    settleScreenColours();
    g_devices.open = true;
    g_devices.started = false;
    g_errorState.code = savedCode;
    return 0;
}

void closeDevices() {
    if (!g_devices.open)
        return;
    int savedCode = g_errorState.code;
    closeInput();
    closeVideo();
    g_devices.open = false;
    g_errorState.code = savedCode;
}

int startDevices(bool withVideo) {
    if (!g_devices.open || g_devices.started)
        return 0;
    if (withVideo)
        startVideo();
    startInput();
    g_devices.started = true;
    return 0;
}

int stopDevices(bool withVideo) {
    if (!g_devices.open || !g_devices.started)
        return 0;
    stopInput();
    int result = withVideo ? stopVideo() : 0;
    g_devices.started = false;
    return result;
}

void initDefaultShapes() {
    CharShape chars = makeDefaultCharShape();
    for (int group = 0; group < kScriptGroups; ++group) {
        int font = findFontIndex("신명조"_jh, group);
        if (font < 0)
            font = findFontIndex("명조"_jh, group);
        if (font < 0)
            font = 0;
        chars.fonts[static_cast<std::size_t>(group)] = static_cast<uint8_t>(font);
        OpenFont0(font, group);
    }
    if (internShape(chars) != 0 || internShape(makeDefaultParaShape()) != 0 || internShape(makeDefaultTabSet()) != 0)
        fatalExit("Out of Memory...");
}

void initDefaultStyles(const char* styleFile) {
    StyleTable& defaults = g_styleTables.tables[kDefaultStyles];
    bool loaded = false;
    if (styleFile && styleFile[0]) {
        std::string path = styleFile;
        if (!fileExists(path)) {
            path = installDir(kDirUser) + styleFile;
            if (!fileExists(path))
                path = installDir(kDirSystem) + styleFile;
        }
        if (fileExists(path) && loadDocFile(path.c_str(), kLoadStyles)) {
            clearStyleTable(defaults);
            defaults = curStyleTable();
            curStyleTable() = StyleTable{};
            loaded = true;
        }
        g_errorState.code = kErrNone;
    }
    if (!loaded) {
        clearStyleTable(defaults);
        defaults = curStyleTable();
        curStyleTable() = StyleTable{};
    }
    if (defaults.count == 0) {
        StyleRec& style = defaults.styles[0];
        style = StyleRec{};
        std::string name = "바탕글"_jh;
        std::copy(name.begin(), name.end(), style.name.begin());
        style.paraShape = 0;
        style.charShape = 0;
        defaults.count = 1;
    }
    resetWinStyles(0);
    resetWinStyles(1);
}

void findDictFiles() {
    static const char* const kNames[kDictFileCount] = {"enghan.dic", "jajun.dic", "haneng.dic", "hanth.dic",
                                                       "natmal3.dic"};
    const std::string& dictDir = g_dirTable.dirs[kDirDict];
    for (int i = 0; i < kDictFileCount; ++i) {
        bool found = fileExists(dictDir + kNames[i]);
        // The English-Korean dictionary may also be the user's own.
        if (!found && i == kDictFileEngKor)
            found = fileExists(g_dirTable.dirs[kDirUser] + kNames[i]);
        g_editorModes.dictPresent[static_cast<std::size_t>(i)] = found;
    }
}

int startUp(int argc, char** argv) {
    setFatalExitCleanup(shutDown);
    g_fileSysState.diskNameCode = diskNameCodeOfLocale();
    int nameIndex = parseOptions(argc, argv, g_startOptions);
    if (nameIndex == kShowUsage || nameIndex == kMissingOptionValue)
        printUsage(nameIndex == kShowUsage);
    // The document and the print output are named as the user's working directory saw them,
    // whatever directory start-up enters later.
    if (nameIndex > 0)
        makeFullPath(g_startOptions.docName);
    if (!g_startOptions.printOutputName.empty())
        makeFullPath(g_startOptions.printOutputName);
    const StartOptions& options = g_startOptions;
    bool plainStart =
        nameIndex == 0 && options.restrictedMode == kRestrictNone && options.batchPrintLevel == 0 && !options.quickLoad;
    g_shutDown.startDir = currentDirectory();
    resetKeyInput();

    loadSettingsOrExit();
    applyScreenOptions();
    g_tempFiles.dir = installDir(kDirTemp);
    // From here on the replacement files this copy makes are listed for the next copy.
    removeStaleTemps();
    applyStartOptions(options);
    g_programFiles.fontConfig = options.fontConfigFile;
    g_programFiles.styleFile = options.styleFile;
    if (options.readXSettings)
        loadXSettings(installDir(kDirUser));
    // A batch print may open a window, but the settings and the window settings stay the
    // interactive sessions'.
    g_settings.writable = options.batchPrintLevel == 0;
    g_xSettings.writable = options.batchPrintLevel == 0;
    setDisplayName(options.displayName.empty() ? nullptr : options.displayName.c_str());
    if (!options.geometry.empty())
        parseGeometry(options.geometry.c_str());
    if (options.deleteFontCache)
        removeFontCache();

    openDevices();
    startDevices(true);
    installStartupHooks();
    pushScreenCtx();
    g_errorState.code = kErrNone;
    if (plainStart || options.windowless)
        drawLogo(true);
    loadFontConfig(options.fontMessages, options.fontConfigFile.c_str());
    initStartupMenus();
    setDevScale();
    initDefaultShapes();
    initScratch();
    setCacheReleaseHook(freeAllPicCaches);
    setPictureFileProbe(probePictureFile);
    loadFontCacheAtStart();
    // A plain start pauses with the start-up picture.
    initDocWins(!plainStart);
    popDrawCtx(0);
    if (!newEmptyDoc())
        fatalExit("Out of Memory...");
    loadToolbox();
    redrawScreen();
    initDefaultStyles(plainStart ? options.styleFile.c_str() : nullptr);
    if (!newEmptyDoc())
        fatalExit("Out of Memory...");
    redrawScreen();
    g_errorState.code = kErrNone;
    // A damaged dictionary is kept as it was, the installation's taking its place, and is named
    // once the messages have their place (runProgram).
    loadQcorrDic();
    syncQcorrSettings();
    syncQuoteOptions();
    g_errorState.code = kErrNone;
    loadFileHistory();
    loadQuickJumpList();
    // A damaged add-on file is reported once the messages have their place (runProgram) and left
    // as it is; the program runs without its add-ons.
    if (loadAddons() == kAddonsNoMemory)
        fatalExit("Out of Memory...");
    quickFinder().findLists();
    findDictFiles();
    initSpeller();
    if (nameIndex > 0)
        enterDocDir(options.docName.c_str());
    enterSettingsDir();
    std::string current;
    getCurDir("", current);
    g_errorState.code = kErrNone;
    return nameIndex;
}

bool openNamedFile(const char* name, bool mustExist) {
    std::string field(name);
    if (!checkPathInput(field, kPathInputOpen)) {
        setError(kErrBadFileName);
        return false;
    }
    if (mustExist) {
        const std::size_t slash = field.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : field.substr(0, slash + 1);
        std::string lower = slash == std::string::npos ? field : field.substr(slash + 1);
        std::string upper = lower;
        lowerFileName(lower);
        upperFileName(upper);
        if (!fileExists(field) && !fileExists(dir + lower) && !fileExists(dir + upper)) {
            setErrorFileName(field.c_str());
            setError(kErrFileMissing);
            return false;
        }
    }
    return openDocCmd(field.c_str());
}

void runStartupMacro() {
    g_macroGlossary.macroFileName = g_startOptions.macroFile;
    if (!loadMacroFile(g_macros.slots[kStartupMacroSlot]))
        fatalExit("Cannot load startup macro");
    playMacroSlot(kFirstMacroSlotKey + kStartupMacroSlot);
}

int runProgram(int argc, char** argv) {
    int nameIndex = startUp(argc, argv);
    const bool batch = g_startOptions.batchPrintLevel > 0;
    // Ctrl+C stops a batch print, with a window or without; in a window session it goes to the
    // window.
    if (batch)
        watchBatchInterrupt();
    else
        installInterruptHandler();
    // A batch run keeps the usual meaning of the signals: it has no changes to save. Its errors
    // never wait for a key, whether a window is open or not: they go to the standard error.
    if (batch)
        setMsgBoxHook(nullptr);
    else
        installTerminateHandler(saveOnTerminateSignal);
    std::signal(SIGQUIT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit then fails the write with EFBIG like a full disk, and the save reports it
    // and keeps the old file, instead of ending the program with every unsaved change.
    std::signal(SIGXFSZ, SIG_IGN);
    errno = 0;
    g_errorState.code = kErrNone;
    // Files start-up passed over are named once, each with why.
    if (g_addons.fileBroken) {
        setErrorFileName(g_addons.brokenFile.c_str());
        setError(kErrDamagedFile);
        reportError();
    }
    if (g_qcorr.unread.code != kErrNone) {
        g_errorState = g_qcorr.unread;
        g_qcorr.unread = ErrorState{};
        reportError();
    }

    // Documents brought back from their auto-save copies take the place of the named one; when
    // none is brought back (the question declined, or answered Esc without a window) the named
    // document opens.
    const bool recovered = hasAutosavedFiles() && offerAutosaveRecovery();
    bool opened = true;
    if (!recovered && nameIndex > 0)
        opened =
            batch ? openBatchDoc(g_startOptions.docName.c_str()) : openNamedFile(g_startOptions.docName.c_str(), false);
    else if (!recovered && g_startOptions.quickLoad)
        offerRecentFiles();

    if (g_startOptions.startupMacro)
        runStartupMacro();
    int status = 0;
    if (batch)
        status = runBatch(opened, nameIndex > 0 ? argv[nameIndex] : nullptr);
    else {
        showTips(false);
        mainLoop();
    }

    if (!g_startOptions.keepFontCache)
        saveFontCacheAtExit();
    saveSettings();
    shutDown();
    return status;
}

} // namespace qel

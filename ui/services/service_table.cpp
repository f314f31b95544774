/*
 * Builds the two tables through which add-on modules reach the program: one of functions and one
 * of pointers to its live data. Both are filled by position, so an entry inserted, dropped or
 * moved shifts the meaning of those after it, and the slot numbers in the comments must stay true.
 * Constant defaults are kept beside working copies. Start-up fills in what the defaults leave
 * null, such as the display driver's functions and the start directory, and resetServiceTable
 * returns both copies to the defaults, which empties those entries again.
 */
#include "ui/services/service_table.h"

#include "base/byte_text.h"
#include "base/clock.h"
#include "base/code_conv.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/ks_tables.h"
#include "base/memory.h"
#include "base/path_text.h"
#include "base/random_source.h"
#include "core/bridge/error_report.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/font_name_lists.h"
#include "core/scrap.h"
#include "core/shape_pool.h"
#include "gfx/bitmap.h"
#include "gfx/graphics.h"
#include "lang/word_at_cursor.h"
#include "objects/picture_obj.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/fonts/font_file.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/print/fax_device.h"
#include "render/print/out_device.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "storage/doc_load.h"
#include "storage/doc_stream.h"
#include "storage/doc_writer.h"
#include "tools/addons.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_manager.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/screen/status_line.h"
#include "ui/screen/toolbox.h"
#include "ui/screen/ui_screen.h"
#include "ui/services/module_adapters.h"
#include "ui/services/module_services.h"
#include "ui/toolkit/wrapped_text.h"
#include "ui/tools/phone_book.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace qel {

namespace {

// The C library's string search, in the form that takes and gives const text.
const char* cStrchr(const char* s, int c) {
    // C++ overloads the standard function for const and plain text, and a table slot needs one
    // function of one type. A c of 0 finds the terminator.
    return std::strchr(s, c);
}
// Finds the last occurrence, which suits looking for the final dot or slash of a path; null when
// the character is absent.
const char* cStrrchr(const char* s, int c) {
    return std::strrchr(s, c);
}
// An empty wanted text matches at the start of s, as the standard function defines it.
const char* cStrstr(const char* s, const char* wanted) {
    return std::strstr(s, wanted);
}
// Searches exactly n bytes and does not stop at a zero byte, so it also works on data that is not
// text.
const void* cMemchr(const void* s, int c, std::size_t n) {
    return std::memchr(s, c, n);
}

// The add-ons' clock, calendar and random numbers are the program's own, which tests can set.
clock_t svcClock() {
    // Scales milliseconds to clock ticks: with the 1000000 ticks a second that POSIX sets, the
    // factor is 1000 and 2500 ms give 2500000. The value follows elapsed time, unlike the
    // library's clock, which counts processor time, so a module waiting in a loop on it sees time
    // pass even while the program sleeps.
    return static_cast<clock_t>(monotonicMillis() * (CLOCKS_PER_SEC / 1000));
}
// Rebuilds a time_t from the program's broken-down local time, so a clock set by a test reaches
// the add-ons as well. As with the library's time, out may be null and the result is returned
// either way.
time_t svcTime(time_t* out) {
    const WallTime now = currentTime();
    std::tm local{};
    // struct tm counts years from 1900 and months from 0, so the year 2000 becomes 100 and March
    // becomes 2.
    local.tm_year = now.year - 1900;
    local.tm_mon = now.month - 1;
    local.tm_mday = now.day;
    local.tm_hour = now.hour;
    local.tm_min = now.minute;
    local.tm_sec = now.second;
    // A negative value makes mktime work out for itself whether daylight saving time applies; 0
    // would shift summer times by an hour where it is in use.
    local.tm_isdst = -1;
    const time_t seconds = std::mktime(&local);
    if (out)
        *out = seconds;
    return seconds;
}

// Gives the slot a function of this one signature to point at. The parts come in as views, which
// need not end in a zero byte, and the joined path goes out as a string of its own.
std::string mergePathParts(std::string_view drive, std::string_view dir, std::string_view name, std::string_view ext) {
    return mergePath(drive, dir, name, ext);
}

} // namespace

// The table as the program hands it out; an add-on may overwrite a slot of g_serviceTable.
const ServiceTable kDefaultServiceTable = {
    putPrnByte,
    putPrnStr,
    putPrnBytes,
    checkDrawAbort,
    allocMem,
    freeMem,
    reallocMem,
    findFontIndex,
    getFontName,
    getShapeGlyph,
    getCachedGlyph,
    getShapeCharWidth,
    getGlyphKeyWidth,
    getCodeLang,
    makeGlyphKey,
    createLruCache,
    freeLruCache,
    lookupLruCache,
    std::sprintf,
    std::strcpy,
    std::strncpy,
    std::strcat,
    std::strcmp,
    std::strncmp,
    cStrchr,
    std::memcpy,
    moveMem,
    std::memcmp,
    std::memset,
    cMemchr,
    ::creat,
    ::open,
    ::close,
    ::lseek,
    ::read,
    ::write,
    isFdAtEof,
    getFileLength,
    ::access,
    ::chmod,
    ::unlink,
    ::unlink,
    setErrorCode,
    getErrorCode,
    openPlainFontFile,
    closeFontFile,
    renderFontOutline,
    nullptr, // 47: a glyph has one rendering form here
    preloadFontSize,
    openStyleFile,
    readFontHeader,
    getStoredFontBitmap,
    orBytes,
    firstScratchBuffer,
    secondScratchBuffer,
    drawFaxStatus,
    checkEscCancel,
    convCharToExtOf,
    convCharFromExtOf,
    getInputEvent,
    peekInputEvent,
    setClickInterval,
    nullptr, // 62-72: the display driver's
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    newBitmap,
    freeBitmap,
    svcInputArrived,
    svcKeyPending,
    svcWaitKey,
    svcDrawStr,
    svcDrawChar,
    svcEditLine,
    svcPrompt,
    svcOpenPopup,
    svcCloseBox,
    svcOpenMenuBox,
    svcClosePopup,
    svcRunListDlg,
    svcFileDlg,
    svcClock,
    nextRandom,
    seedRandom,
    std::strlen,
    lowerFileName,
    upperFileName,
    cStrrchr,
    cStrstr,
    splitPath,
    mergePathParts,
    std::atoi,
    std::atol,
    std::atof,
    fstatFile,
    statFile,
    svcTime,
    ::utime,
    std::sscanf,
    scanDirFirst,
    scanDirNext,
    std::setvbuf,
    svcInputKey,
    svcPutScrapText,
    svcGetScrapText,
    setDrawColors,
    svcConvHangulCode,
    std::fopen,
    std::fclose,
    std::fseek,
    std::ftell,
    std::fread,
    std::fwrite,
    std::fgets,
    std::fputs,
    std::fgetc,
    std::fputc,
    loadDocFile,
    saveDocFile,
    copyWordAtCursor,
    nullptr, // 127: the block commands, filled by the start-up wiring
    saveDocCmd,
    svcGotoLine,
    svcGotoPage,
    scrollToCursor,
    repaintView,
    drawPendingFrames,
    svcInvalidateView,
    renderPicture,
    nullptr, // 136: each decode is handed its row output; there is none to set
    drawPcxImageAt,
    getScreenCharWidth,
    drawCharGlyph,
    getCharShape,
    svcSetKeyPendingHook,
    svcSetLineEditHook,
    idleWait,
    svcHelpOnTopic,
    pushHelpTopic,
    popHelpTopic,
    createFile,
    createFileAsk,
    openInFile,
    createOutFile,
    closeInFile,
    closeOutFile,
    seekInFile,
    readInByte,
    readInBytes,
    writeOutBytes,
    fileExists,
    fileAccessible,
    svcEditLineW,
    drawWrappedText,
    OpenFont0,
    drawIcon,
    askFileQuestion,
    findFontNameIndex,
    ::mkdir,
    ::chdir,
    ::getcwd,
    ::rmdir,
    askFileNameForm,
    selectDocFile,
    selectFileByExt,
    svcPromptExt,
    reportError,
    std::rename,
    svcSetErrorText,
    fetchCurDir,
    setCurDir,
    runFileManager,
    closeDocCmd,
    openDocCmd,
    svcRestoreColors,
    svcPickHanjaForWord,
    confirmSaveDoc,
    {},
};

// The copy modules call through, and the one that may change. It stands after the default in the
// same source because objects are initialised in order of definition here; placed before it, the
// copy could be taken from a table not yet set up.
ServiceTable g_serviceTable = kDefaultServiceTable;

// Holds mostly addresses of the program's own variables, so a module sees their present values and
// not a snapshot. An empty pair of braces fills a whole array member, which is how one line covers
// several slot numbers.
const ServiceData kDefaultServiceData = {
    &g_graphics.current,
    &g_dirTable,
    ks_tables::kSyllableJohab.data(),
    fontFileHandlerState(),
    &g_devScaleSource.scaleX,
    &g_devScaleSource.scaleY,
    &g_input.count,
    &g_input.queuedKinds,
    nullptr, // 8: the screen is drawn in pixels only, it has no text-cell mode
    &g_keyInput.pushedKey,
    &g_config,
    &g_docWindows.curWin,
    &g_docWindows.winCount,
    &g_docWindows.slots,
    {}, // 14-16: null for every module
    &g_fileSysState.diskNameCode,
    &g_graphics.screen.planes,
    nullptr, // 19-21: filled by the start-up wiring, which owns the devices and the start directory
    nullptr,
    nullptr,
    &g_editState.pendingCharShapeIdx,
    &g_editState.cursorPara,
    &g_scrap.ring,
    &g_editState.cursorIndex,
    &g_statusLine.docSaved,
    {}, // 27-35: a picture's decoding state lives only within the call that draws it
    &g_inputMethod.composer,
    &g_keyInput.compState,
    &g_outDevice,
    &g_editState.curText,
    &g_uiScreen.moduleRunning,
    CtrlCodeLengths.data(),
    &g_addons.moduleRunning,
};

namespace {
// Kept private to this source: the rest of the program gets it only as a const reference, and its
// entries change only through setStartStateEntries and resetServiceTable.
ServiceData s_serviceData = kDefaultServiceData;
} // namespace

// Hands out the one object and not a copy, so a holder of the reference also sees entries that are
// set later.
const ServiceData& serviceData() {
    return s_serviceData;
}

// Stores the pointers and not what they point to, so the flag and both strings must outlive their
// use by modules. After resetServiceTable the three entries are null and this has to be called
// again.
void setStartStateEntries(bool* devicesStarted, const std::string* startDrive, const std::string* startDir) {
    s_serviceData.devicesStarted = devicesStarted;
    s_serviceData.startDrive = startDrive;
    s_serviceData.startDir = startDir;
}

// Undoes slots overwritten by add-ons, but with them also the driver functions, the block commands
// and the start-up entries, so the wiring has to follow again before a module relies on those.
void resetServiceTable() {
    g_serviceTable = kDefaultServiceTable;
    s_serviceData = kDefaultServiceData;
}

// Fills slots 62 to 72, which the default table leaves null. The function pointers are copied by
// value, so a later change in ops reaches modules only through another call, and anything an
// add-on had put in these slots is replaced. The defaults are not touched, so a reset makes the
// slots null again.
void copyVideoOpsToServiceTable(const VideoDriverOps& ops) {
    ServiceTable& t = g_serviceTable;
    t.vdPoint = ops.vdPoint;
    t.vdLine = ops.vdLine;
    t.vdFillRect = ops.vdFillRect;
    t.vdXorRect = ops.vdXorRect;
    t.vdCopyArea = ops.vdCopyArea;
    t.vdGetImage = ops.vdGetImage;
    t.vdPutImage = ops.vdPutImage;
    t.vdPutPlane = ops.vdPutPlane;
    t.vdReserved = ops.vdReserved;
    t.vdPutBits = ops.vdPutBits;
    t.vdSetPointer = ops.vdSetPointer;
}

} // namespace qel

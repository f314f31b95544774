// Feeds arbitrary bytes to the program as a document to open and then does with it what a user
// does: lays it out, pages through it in the window (every page drawn to the memory screen),
// prints its first page as a page image through the band device, prints it again with the
// documents its page set-up chains to, and closes it, freeing every cache of its pictures on the
// way. Whatever the document holds, nothing may read or write out of bounds, take one kind of
// object for another, leak a payload, leave a file behind or go round a chain for ever. Seed it
// with documents holding every object kind and documents chained to themselves and to each other
// (fuzz_seed_writer writes them with the document writer).
//
// The bytes are saved twice in the private directory, as "input.qel", the document opened, and as
// "next.qel", so that a chain can run through two documents and back. Chained documents open only
// from there: a next file named anywhere else ends the chain.
//
// The build's installation (fonts, settings, printer descriptions) is read from QEL_INSTALL_DIR.
#include "app/start_services.h"
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "objects/picture_obj.h"
#include "render/dev_scale.h"
#include "render/drivers/page_driver.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/page_setup.h"
#include "render/print/page_output.h"
#include "render/print/pic_out_device.h"
#include "render/print/print_job.h"
#include "render/print/print_ui_hooks.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "storage/doc_load.h"
#include "storage/doc_reader.h"
#include "storage/doc_stream.h"
#include "storage/settings_files.h"
#include "tests/fuzz/fuzz_doc_setup.h"
#include "tests/support/headless_ui.h"
#include "tests/support/private_dir.h"
#include "ui/toolkit/win_frame.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string g_dir;
std::string g_file;
std::string g_nextFile;
std::unique_ptr<qel::test::HeadlessUi> g_ui;

// Opens a document of a chain into the window as the editor would, but only from the private
// directory.
bool openChainedDoc(const char* name) {
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::weakly_canonical(name, failed);
    if (failed || path.parent_path() != g_dir)
        return false;
    qel::newEmptyDoc();
    if (!qel::loadDocFile(path.c_str(), qel::kLoadOpen))
        return false;
    qel::curDocSlot().fileName = path.string();
    return true;
}

// The steps of the program's start-up that the drawing and printing need, headless.
void setUpOnce() {
    static const qel::test::PrivateDir home("fuzz-render"); // removed when the fuzzer exits
    if (!home.made())
        std::abort();
    g_dir = std::filesystem::canonical(home.path()).string();
    setenv("QELDIR", QEL_INSTALL_DIR, 1);
    setenv("QELUSERDIR", g_dir.c_str(), 1);
    setenv("QELTMPDIR", g_dir.c_str(), 1);
    if (!qel::loadSettings())
        std::abort();
    qel::g_tempFiles.dir = qel::installDir(qel::kDirTemp);
    g_file = g_dir + "/input.qel";
    g_nextFile = g_dir + "/next.qel";
    g_ui = std::make_unique<qel::test::HeadlessUi>(640, 480);
    qel::g_devScaleSource.mode = qel::kPrintNone;
    qel::setDevScale();
    qel::loadFontConfig(false);
    // The fonts are let go as the program's shut-down lets them go.
    std::atexit([] { qel::closeFontMgr(); });
    qel::fuzz::setUpDocModel();
    qel::initDocWins(true);
    qel::installRenderHooks();
    qel::g_printUiHooks.openDoc = openChainedDoc;
    qel::setPictureFileProbe(qel::probePictureFile);
}

// Every page as the window shows it when the user pages to it.
void drawEveryPage() {
    if (qel::g_editState.pagination.pending)
        qel::paginateUpTo(-1, false);
    qel::g_errorState.code = qel::kErrNone;
    for (int page = 0; page <= qel::g_editState.lastPage; ++page) {
        const qel::ColumnRec& column = qel::getPageTable()[page].columns[0];
        if (!column.firstPara)
            continue;
        qel::setCursor(column.firstPara, qel::getLineRec(column.firstPara, column.firstLine)->start);
        qel::scrollToCursor();
        qel::invalidateView(qel::kRepaintViewBackground, nullptr, 0);
        qel::repaintView(false);
        qel::g_errorState.code = qel::kErrNone;
    }
}

// Prints the pages of the range as page images, as "--b=pcx50 --p <dir>/page.pcx" prints them,
// into the private directory, which keeps none of them.
void printAsPageImages(int rangeFirst, int rangeLast) {
    qel::g_printJob.batch = true;
    qel::g_printJob.windowless = true;
    if (!qel::parsePicOutOpt("pcx50"))
        std::abort();
    qel::setPrnOutName((g_dir + "/page.pcx").c_str());
    qel::g_printOptions.rangeFirst = rangeFirst;
    qel::g_printOptions.rangeLast = rangeLast;
    qel::g_printOptions.currentPage = 0;
    qel::printDocNow();
    qel::g_errorState.code = qel::kErrNone;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(g_dir, ignored))
        if (entry.path().filename().string().starts_with("page"))
            std::filesystem::remove(entry.path(), ignored);
}

// The first page alone.
void printFirstPage() {
    printAsPageImages(qel::kRangeCurrentPage, 0);
}

// The document and the documents it chains to, each laid out and paged with the numbers the one
// before it hands on, through a range of a page number they hardly ever reach: the walk goes on to
// the chain's end, a missing file or a document met again, drawing next to nothing.
void printChain() {
    printAsPageImages(30000, 30000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool ready = (setUpOnce(), true);
    (void)ready;
    if (!qel::test::writeBytes(g_file, data, size) || !qel::test::writeBytes(g_nextFile, data, size))
        return 0;
    qel::g_errorState.code = qel::kErrNone;
    if (openChainedDoc(g_file.c_str())) {
        drawEveryPage();
        printFirstPage();
        printChain();
    }
    // Closing: the pictures' render caches go first, walked through the window's frames, then
    // the document with its payloads and temporary files.
    qel::freeAllPicCaches();
    qel::fuzz::closeDocOrAbort();
    return 0;
}

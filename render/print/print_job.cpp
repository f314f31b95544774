#include "render/print/print_job.h"

#include "base/byte_order.h"
#include "base/child_process.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "base/temp_registry.h"
#include "core/code_pass.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/drivers/page_driver.h"
#include "render/fonts/glyph_cache.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/band_device.h"
#include "render/print/batch_watch.h"
#include "render/print/doc_chain.h"
#include "render/print/page_output.h"
#include "render/print/pic_out_device.h"
#include "render/print/print_ui_hooks.h"
#include "storage/config.h"
#include "storage/doc_records.h"
#include "storage/doc_stream.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

namespace qel {

PrintJobState g_printJob;

void resetPrintJob() {
    g_printJob = PrintJobState{};
    g_printProgress = PrintProgress{};
}

using namespace literals;

namespace {

// Error of a landscape job on a device that cannot turn pages.
constexpr int kErrNoLandscape = 78;

std::array<uint8_t, 32> descSignature() {
    std::array<uint8_t, 32> signature{};
    const char* text = "QEL Device Driver";
    std::memcpy(signature.data(), text, 17);
    const uint8_t tail[] = {0x1A, 0x04, 0x03, 0x02, 0x01, 0xDD};
    std::memcpy(signature.data() + 17, tail, sizeof tail);
    return signature;
}

// The signature and the version, in the first 35 bytes of a head.
bool hasDescSignature(const uint8_t* head) {
    const auto signature = descSignature();
    return std::equal(signature.begin(), signature.end(), head) && head[34] == kPrnDescVersion;
}

// A zero-terminated text of the head, of at most size - 1 bytes.
std::string headText(const uint8_t* head, std::size_t at, std::size_t size) {
    const char* start = reinterpret_cast<const char*>(head + at);
    return std::string(start, strnlen(start, size - 1));
}

} // namespace

bool readPrnDescHead(const uint8_t* head, std::size_t size, std::string& description) {
    if (size < static_cast<std::size_t>(kPrnDescListHeadSize) || !hasDescSignature(head))
        return false;
    description = headText(head, 36, kPrnDescTextSize);
    return true;
}

std::vector<uint8_t> makePrnDescription(const PrnDescription& desc) {
    std::vector<uint8_t> bytes(kPrnDescHeadSize, 0);
    const auto signature = descSignature();
    std::copy(signature.begin(), signature.end(), bytes.begin());
    bytes[34] = kPrnDescVersion;
    std::memcpy(bytes.data() + 36, desc.description.data(),
                std::min<std::size_t>(desc.description.size(), kPrnDescTextSize - 1));
    std::memcpy(bytes.data() + 128, desc.driverName.data(),
                std::min<std::size_t>(desc.driverName.size(), kDriverNameSize - 1));
    const std::size_t n = std::min<std::size_t>(desc.options.size(), 0xFFFF);
    storeLe16(bytes.data() + 144, static_cast<uint16_t>(n));
    bytes.resize(kPrnDescHeadSize + n);
    if (n > 0)
        std::memcpy(bytes.data() + kPrnDescHeadSize, desc.options.data(), n);
    return bytes;
}

bool readPrnDescription(const std::string& path, PrnDescription& out) {
    const int fd = openRegularDiskFile(path);
    std::FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        setErrorFileName(path.c_str());
        return setError(fd == kNotRegularFile ? kErrNotRegularFile : kErrFileMissing), false;
    }
    std::array<uint8_t, kPrnDescHeadSize> head{};
    bool ok = std::fread(head.data(), 1, head.size(), file) == head.size();
    ok = ok && hasDescSignature(head.data());
    std::vector<uint8_t> options;
    if (ok) {
        options.resize(loadLe16(head.data() + 144));
        ok = std::fread(options.data(), 1, options.size(), file) == options.size();
    }
    std::fclose(file);
    if (!ok) {
        setErrorFileName(path.c_str());
        return setError(kErrDamagedFile), false;
    }
    out.description = headText(head.data(), 36, kPrnDescTextSize);
    out.driverName = headText(head.data(), 128, kDriverNameSize);
    out.options = std::move(options);
    return true;
}

void reduceRatio(int a, int b, int* num, int* den) {
    if (a == 0 || b == 0) {
        *num = 0;
        *den = b;
        return;
    }
    const int divisor = std::gcd(a, b);
    a /= divisor;
    b /= divisor;
    while (a > 1000 && b > 1000) {
        a = (a + 5) / 10;
        b = (b + 5) / 10;
    }
    *num = a;
    *den = b;
}

namespace {

// The angle bits: 1 straight, 3 turned, 0 or 2 automatic; the upper bit asks for landscape.
bool decideLandscape() {
    // A page image is cut to the document's own paper: it is turned exactly when the document is,
    // whatever paper and feed the printer settings name.
    if (g_printJob.mode == kPrintPictureFiles)
        return curDocSlot().pageSetup.landscape != 0;
    const int angle = (g_config.get(cfg::kPaperFeedAngle) >> 1) & 3;
    if (angle == 1 || angle == 3)
        return angle == 3;
    const PageSetup& setup = curDocSlot().pageSetup;
    bool landscape = setup.landscape != 0;
    const int docKind = setup.paperKind, printerKind = g_config.get(cfg::kPrinterPaperKind);
    const bool smallKinds = docKind >= 1 && docKind <= 3 && printerKind >= 1 && printerKind <= 3;
    const PageGeometry& geom = g_pageGeom;
    const int sheetW = g_config.get(cfg::kPrinterPaperWidth), sheetL = g_config.get(cfg::kPrinterPaperLength);
    if (docKind != printerKind && !smallKinds && geom.scaledWidth > sheetW && geom.scaledLength > sheetL)
        landscape = !landscape;
    return landscape;
}

// The paper of a job: kinds beyond the paper table print on A3, kinds of the table take its size.
void setJobPaper(PrnJob& job, int kind, int width, int length) {
    job.paperWidth = width;
    job.paperLength = length;
    if (kind > 7) {
        kind = 0;
        job.paperWidth = paperSizes[8].width;
        job.paperLength = paperSizes[8].length;
    } else if (kind >= 1) {
        job.paperWidth = paperSizes[static_cast<std::size_t>(kind)].width;
        job.paperLength = paperSizes[static_cast<std::size_t>(kind)].length;
    }
    job.paperKind = kind;
}

PrnJob makePrnJob(int copies, bool landscape) {
    PrnJob job;
    setJobPaper(job, g_config.get(cfg::kPrinterPaperKind), g_config.get(cfg::kPrinterPaperWidth),
                g_config.get(cfg::kPrinterPaperLength));
    job.port = g_config.get(cfg::kOutputPort);
    job.copies = g_config.get(cfg::kCopiesByCommand) != 0 ? copies : 1;
    job.landscape = landscape ? 1 : 0;
    return job;
}

// A fax job tells the device the fine-resolution switch in place of copies.
PrnJob makeFaxJob(bool landscape) {
    PrnJob job;
    setJobPaper(job, g_config.get(cfg::kFaxPaperKind), g_config.get(cfg::kFaxPaperWidth),
                g_config.get(cfg::kFaxPaperLength));
    job.port = g_config.get(cfg::kFaxPort);
    job.copies = g_config.get(cfg::kFaxFine) != 0 ? 1 : 0;
    job.landscape = landscape ? 1 : 0;
    return job;
}

// Whether the job's output file is the document file being printed, under whatever name: writing
// the print there would put it in the document's place.
bool outputIsDocument(const std::string& output, const std::string& document) {
    return !output.empty() && !document.empty() && isSameFile(output, document);
}

bool refuseOutputOverDocument(const std::string& output) {
    setCustomError("인쇄할 문서에 인쇄 결과를 쓸 수 없습니다."_jh);
    setErrorDetail("(" + output + ")");
    return false;
}

bool openJobOutput() {
    g_printJob.outputName.clear();
    const int port = g_config.get(cfg::kOutputPort);
    std::string name;
    if (port == kPortDevice)
        name = g_config.get(cfg::kPortText);
    else if (port == kPortFile && !g_prnOutName.fixed) {
        if (!askPrintFileName(name))
            return false; // Esc or no name: no job, and nothing to report
    } else
        name = getPrnOutName(kPrintPrinter);
    if (name.empty()) {
        if (g_errorState.code == 0)
            setError(kErrBadFileName);
        return false;
    }
    if (outputIsDocument(name, curDocSlot().fileName))
        return refuseOutputOverDocument(name);
    g_printJob.outputName = name;
    if (!openPrnStream(name.c_str())) {
        removePrnOutFile(name);
        return false;
    }
    return true;
}

// "M" or "U" with a printer name after it.
std::string portPrinterName(const std::string& text) {
    return text.size() > 1 && (text[0] == 'U' || text[0] == 'M') ? text.substr(1) : std::string{};
}

std::string joinArgs(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv)
        line += (line.empty() ? "" : " ") + arg;
    return line;
}

// Why a spooler or user command did not print, in the words of the message.
std::string spoolFailureText(const std::string& command, const ChildResult& result) {
    char text[kErrorTextSize];
    switch (result.outcome) {
    case ChildOutcome::Exited:
        std::snprintf(text, sizeof text, "인쇄 명령(%s)이 실패했습니다(종료 상태 %d)."_jh, command.c_str(),
                      result.exitStatus);
        break;
    case ChildOutcome::Signalled:
        std::snprintf(text, sizeof text, "인쇄 명령(%s)이 신호 %d로 끝났습니다."_jh, command.c_str(), result.signal);
        break;
    default:
        std::snprintf(text, sizeof text, "인쇄 명령(%s)을 실행할 수 없습니다."_jh, command.c_str());
        break;
    }
    return text;
}

// Runs the spooler or the user's command on the finished print file. When it fails the file is
// kept and the error says where it is; true when the command printed.
bool runSpooler(const std::vector<std::string>& argv, const std::string& shown, const std::string& name) {
    ChildSpec spec;
    spec.argv = argv;
    const ChildResult result = runChild(spec);
    if (result.succeeded())
        return true;
    constexpr std::size_t kShownCommand = 24;
    setCustomError(spoolFailureText(shown.substr(0, kShownCommand), result).c_str());
    setErrorDetail("인쇄 파일을 남겨 두었습니다: "_jh + name);
    // A temporary print file is the user's now: the exit must not clean it away.
    std::string diskName;
    if (normFilePath(name, diskName))
        releaseOwnTempFile(diskName);
    endPrnOutFile(name);
    return false;
}

// Closes the output and, for a complete job, hands the file to the port's spooler command. A job
// that failed, was cancelled or could not be written completely is not spooled, and its output is
// removed; a spooler that fails leaves the file where it is.
void finishJobOutput(int copies) {
    const std::string name = g_printJob.outputName;
    // Ctrl+C after the last page was drawn stops the job all the same: nothing is handed on.
    if (g_errorState.code == 0 && batchInterrupted())
        setError(kErrCancelled);
    const bool complete = closePrnStream();
    const int port = g_config.get(cfg::kOutputPort);
    if (!complete || g_errorState.code != 0) {
        // An incomplete output is no print: it never took the place of a file named on the command
        // line, and a temporary print file goes.
        removePrnOutFile(name);
        return;
    }
    const std::string text = g_config.get(cfg::kPortText);
    const std::string printer = portPrinterName(text);
    const bool mail = !text.empty() && text[0] == 'M';
    std::vector<std::string> argv;
    switch (port) {
    case kPortLp:
        argv = {"lp", "-c"};
        if (!printer.empty())
            argv.insert(argv.end(), {"-d", printer});
        if (copies != 1)
            argv.insert(argv.end(), {"-n", std::to_string(copies)});
        if (mail)
            argv.push_back("-m");
        argv.push_back(name);
        g_printJob.lastCommand = joinArgs(argv);
        if (runSpooler(argv, "lp", name))
            removePrnOutFile(name);
        break;
    case kPortLpr:
        argv = {"lpr", "-r", "-s"};
        if (!printer.empty())
            argv.push_back("-P" + printer);
        if (copies != 1)
            argv.push_back("-#" + std::to_string(copies));
        if (mail)
            argv.push_back("-m");
        argv.push_back(name);
        g_printJob.lastCommand = joinArgs(argv);
        if (runSpooler(argv, "lpr", name))
            endPrnOutFile(name); // lpr removes the file itself once it took it
        break;
    case kPortCommand:
        if (!text.empty()) {
            g_printJob.lastCommand = text + " " + name;
            if (!runSpooler(shellArgv(text + " " + shellQuote(name)), text.substr(0, text.find(' ')), name))
                break;
        }
        removePrnOutFile(name);
        break;
    default:
        break;
    }
}

// Opens the device for the driver and begins the job; false with the error set.
bool beginDevice(const std::string& driverName, const PrnJob& job, PrnCaps& caps) {
    if (!openOutputDev(driverName.c_str(), g_printJob.mode))
        return false;
    g_printJob.boundKind = g_outDevice.boundKind;
    if (const char* message = devBeginJob(&job, &caps)) {
        setCustomError(message);
        closeOutputDev(g_printJob.mode);
        return false;
    }
    if (job.landscape && !caps.landscapeByDevice) {
        devEndJob();
        setError(kErrNoLandscape);
        closeOutputDev(g_printJob.mode);
        return false;
    }
    return true;
}

// The pictures the job could not read did not stop it; now that it is done they are named.
void reportPicturesNotPrinted() {
    std::vector<std::string>& names = g_printJob.picturesNotPrinted;
    if (!names.empty() && g_errorState.code == kErrNone) {
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + name;
        setCustomError("그림을 읽지 못한 틀은 비워 두고 인쇄했습니다."_jh);
        setErrorDetail("(" + list + ")");
    }
    names.clear();
}

// A chain of documents that ended early did not stop the job; now that it is done, why it ended
// is said.
void reportChainCut() {
    ErrorState& cut = g_printJob.chainCut;
    if (cut.code != kErrNone && g_errorState.code == kErrNone)
        g_errorState = cut;
    cut = ErrorState{};
}

// The description file the settings name in the driver directory. A settings file without one
// names the setting, not the directory the name would be joined to.
bool readPrinterDescription(PrnDescription& desc) {
    const std::string name = g_config.get(cfg::kPrinterFile);
    if (name.empty()) {
        setCustomError("인쇄 기종(printer_file)이 설정되지 않았습니다. 프린터 설정에서 고르십시오."_jh);
        return false;
    }
    return readPrnDescription(g_dirTable.dirs[kDirDriver] + name, desc);
}

void restoreScreenScale() {
    g_printJob.mode = kPrintNone;
    g_devScaleSource.mode = kPrintNone;
    setDevScale();
    setGlyphCacheBudget(screenGlyphCacheBudget());
}

// The next document the page set-up chains to, when it exists as named or beside the current
// document (without asking).
std::string chainedFileName() {
    const std::string next = nextDocName();
    if (next.empty())
        return {};
    if (fileExists(next))
        return next;
    const std::filesystem::path beside = std::filesystem::path(curDocSlot().fileName.data()).parent_path() / next;
    return next[0] != '/' && fileExists(beside.string()) ? beside.string() : std::string{};
}

bool hasChainedFile() {
    return !chainedFileName().empty();
}

// The first page and footnote numbers of a document, which a chain carries from one document to
// the next.
struct StartNumbers {
    uint16_t page = 1;
    uint16_t note = 1;
};

StartNumbers startNumbersOf(const PageSetup& setup) {
    return {setup.firstPageNumber, setup.firstFootnoteNumber};
}

// Gives the current document the start page and note numbers in memory; when they change, its
// numbers are counted again and its pages are to be made afresh. Its file keeps its own: the
// numbers last as long as the document stays open, and go into the file only when the user saves
// it.
void applyStartNumbers(const StartNumbers& numbers) {
    PageSetup& setup = curDocSlot().pageSetup;
    if (setup.firstPageNumber == numbers.page && setup.firstFootnoteNumber == numbers.note)
        return;
    setup.firstPageNumber = numbers.page;
    setup.firstFootnoteNumber = numbers.note;
    renumberDoc();
    resetPageTable();
}

// Opens a document again into the window with the start numbers it had in memory, which a walk
// along its chain may have given it; the error state is kept.
void reopenPrintDoc(const std::string& name, const StartNumbers& numbers) {
    const ErrorState kept = g_errorState;
    g_errorState.code = kErrNone;
    if (openPrintDoc(name.c_str()))
        applyStartNumbers(numbers);
    g_errorState = kept;
}

// The preview of the document and its chain, with the status line shown for the time of it; the
// editing screen is drawn afresh afterwards.
bool runPreviewJob(int savedFlags, bool savedLandscape) {
    GraphicsState& g = g_graphics;
    {
        const StatusLineShown status;
        const std::string shownFirst = curDocSlot().fileName;
        const StartNumbers firstNumbers = startNumbersOf(curDocSlot().pageSetup);
        if (loadPageSetup())
            outputDocChain(kPrintPreview);
        // Leaving at a shown page keeps that page's document open for editing or printing.
        if (g_errorState.code != kErrCancelled && shownFirst != curDocSlot().fileName)
            reopenPrintDoc(shownFirst, firstNumbers);
    }
    g_printOptions.flags = savedFlags;
    setLandscapePrint(savedLandscape);
    restoreScreenScale();
    loadPageSetup();
    if (g.videoOpen)
        redrawPrintScreen();
    return g_errorState.code == 0;
}

} // namespace

bool outputDocChain(int mode) {
    GraphicsState& g = g_graphics;
    const std::string first = curDocSlot().fileName;
    const StartNumbers firstNumbers = startNumbersOf(curDocSlot().pageSetup);
    pushDrawCtx();
    DrawState savedViewport;
    saveDocViewport(&savedViewport);
    const PrnCaps& caps = g_printJob.caps;
    const bool turned = g_pageGeom.landscapePrint;
    g.current = DrawState{};
    // The printable area starts at the device's first printable dot, which the band device
    // turns with the page for landscape.
    const bool banded = g_printJob.mode >= kPrintPrinter && g_outDevice.boundKind == kBoundBand;
    g.current.clipX = banded ? g_band.x0 : caps.originX;
    g.current.clipY = banded ? g_band.y0 : caps.originY;
    g.current.clipW = turned ? caps.printableHeight : caps.printableWidth;
    g.current.clipH = turned ? caps.printableWidth : caps.printableHeight;
    g.current.mode = kDrawTransparent;
    g.docViewport = g.current;
    DocChainWalk walk;
    bool ok = true;
    for (;;) {
        if (isPaginationPending())
            paginateUpTo(-1, false);
        if (g_errorState.code != 0) {
            ok = false;
            break;
        }
        if (mode == 0 && !runPageOutput()) {
            ok = false;
            break;
        }
        if (mode == kPrintPreview && runPrintPreview(hasChainedFile()) != kPreviewNextFile)
            break;
        // The higher modes are the passes that write a generated document from the marks.
        if (mode > kPrintPreview && !(runGenPass(mode) && flushOutBytes())) {
            ok = false;
            break;
        }
        const PrintOptions& o = g_printOptions;
        const int lastNumber = getPageTable()[getLastPage()].pageNumber;
        // A numbered range goes on into the next file only when it reaches past this one.
        if (o.rangeFirst == kRangeCurrentDoc || o.rangeFirst == kRangeCurrentPage || o.rangeFirst == kRangeToCurrent ||
            (o.rangeFirst >= 0 && o.rangeLast <= lastNumber))
            break;
        if (mode != kPrintPreview && checkDrawAbort() != 0)
            break;
        const PageSetup setup = curDocSlot().pageSetup;
        std::string next;
        const ChainStep step = walk.findNext(next);
        // Nobody answered where a missing file is in a batch run: it is named.
        if (step == kChainMissing && g_printJob.batch) {
            setErrorFileName(next.c_str());
            setError(kErrFileMissing);
        }
        if (step != kChainNext) {
            // A print keeps the pages of the documents it reached: why the chain ended early is
            // said once the output went to the spooler.
            if (mode == 0 && g_errorState.code != kErrNone) {
                g_printJob.chainCut = g_errorState;
                g_errorState.code = kErrNone;
                g_errorState.detail.clear();
            }
            ok = g_errorState.code == kErrNone;
            break;
        }
        if (!openPrintDoc(next.c_str()))
            break;
        if (outputIsDocument(g_printJob.outputName, curDocSlot().fileName)) {
            ok = refuseOutputOverDocument(g_printJob.outputName);
            break;
        }
        StartNumbers numbers;
        numbers.page = static_cast<uint16_t>(setup.continuePageNumbers ? lastNumber + 1 : 1);
        numbers.note =
            static_cast<uint16_t>(setup.continueFootnoteNumbers ? setup.firstFootnoteNumber + setup.footnoteCount : 1);
        applyStartNumbers(numbers);
        if (!loadPageSetup()) {
            ok = false;
            break;
        }
        resetPageTable();
        paginateUpTo(-1, false);
    }
    restoreDocViewport(&savedViewport);
    popDrawCtx(0);
    // The preview decides itself whether to go back: it may have been left at a page of a
    // chained document for editing or printing.
    if (mode != kPrintPreview && first != curDocSlot().fileName)
        reopenPrintDoc(first, firstNumbers);
    return ok && g_errorState.code == 0;
}

void notePictureNotPrinted(const std::string& name) {
    std::vector<std::string>& names = g_printJob.picturesNotPrinted;
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

bool runPrintJob() {
    PrintJobState& job = g_printJob;
    job.picturesNotPrinted.clear();
    job.chainCut = ErrorState{};
    PageGeometry& geom = g_pageGeom;
    const bool savedLandscape = geom.landscapePrint;
    const int savedFlags = g_printOptions.flags;
    if (job.mode == kPrintPictureFiles)
        g_printOptions.flags = 0; // no crop marks or centring in page images
    geom.printScaleX = g_printOptions.scaleX;
    geom.printScaleY = g_printOptions.scaleY;
    geom.nUpOption = g_printOptions.pagesPerSheet;
    loadPageSetup();
    const bool landscape = decideLandscape();
    setLandscapePrint(landscape);
    if (job.mode == kPrintPreview)
        return runPreviewJob(savedFlags, savedLandscape);
    // The picture and fax devices write their own files (the fax file is opened before the job):
    // they need no description file, no printer output and no spooler.
    const bool pictures = job.mode == kPrintPictureFiles;
    const bool fax = job.mode == kPrintFax;
    const bool ownFiles = pictures || fax;
    if (!loadPageSetup() || (job.mode != kPrintPrinter && !ownFiles)) {
        if (job.mode != kPrintPrinter && g_errorState.code == 0)
            setError(kErrNoDriver);
        g_printOptions.flags = savedFlags;
        restoreScreenScale();
        return false;
    }
    const int copies = ownFiles ? 1 : std::max(g_printOptions.copies, 1);
    PrnJob prnJob = fax ? makeFaxJob(landscape) : makePrnJob(copies, landscape);
    PrnCaps caps;
    PrnDescription desc;
    if (!ownFiles) {
        if (!readPrinterDescription(desc) || !openJobOutput()) {
            g_printOptions.flags = savedFlags;
            restoreScreenScale();
            return false;
        }
    }
    prnJob.options = desc.options.empty() ? nullptr : desc.options.data();
    prnJob.optionLength = static_cast<int32_t>(desc.options.size());
    int spoolCopies = 1;
    if (beginDevice(desc.driverName, prnJob, caps)) {
        const int port = g_config.get(cfg::kOutputPort);
        if (!ownFiles && (port == kPortLp || port == kPortLpr)) {
            caps.copiesByDevice = 128;
            spoolCopies = copies;
        }
        job.caps = caps;
        job.bandsPerPage = job.boundKind == kBoundBand ? std::max(caps.lineGroup, 1) : 1;
        g_devScaleSource.mode = job.mode;
        g_devScaleSource.dpiX = caps.dpiX;
        g_devScaleSource.dpiY = caps.dpiY;
        g_devScaleSource.planes = caps.planes;
        g_devScaleSource.scaleX = g_printOptions.scaleX;
        g_devScaleSource.scaleY = g_printOptions.scaleY;
        setDevScale();
        // Glyphs at the device's resolution, from every page of the job: the cache may grow for
        // the time of the job, and shrinks back to the screen's when the scale returns.
        setGlyphCacheBudget(printGlyphCacheBudget(caps.dpiX, caps.dpiY));
        const bool byDevice = g_config.get(cfg::kCopiesByCommand) != 0 && caps.copiesByDevice != 0;
        for (int i = 0; i < copies; ++i) {
            if (!outputDocChain(0))
                break;
            if (byDevice || caps.copiesByDevice == 128)
                break;
        }
        devEndJob();
        closeOutputDev(job.mode);
    }
    if (!ownFiles)
        finishJobOutput(spoolCopies);
    reportChainCut();
    reportPicturesNotPrinted();
    g_printOptions.flags = savedFlags;
    setLandscapePrint(savedLandscape);
    restoreScreenScale();
    loadPageSetup();
    return g_errorState.code == 0;
}

namespace {

// The document of the window with changes the user chose not to save (an untitled letter has no
// file at all), kept in a temporary of the program's own while another file takes the window;
// empty when there is nothing to keep or it could not be kept.
std::string keepUnsavedDoc() {
    if (curDocSlot().modified == kDocSaved)
        return {};
    std::string path;
    if (!normFilePath(installDir(kDirTemp) + "qelkXXXXXX.qel", path, kLongPathSize))
        return {};
    const int fd = createTempFile(path, std::strlen(".qel"));
    if (fd < 0)
        return {};
    const ErrorState kept = g_errorState;
    const bool saved = closeFd(fd) && saveDocFile(path.c_str(), kSaveDoc, kFileKindDocV300, false, true) == 1;
    g_errorState = kept;
    if (!saved) {
        deleteOwnTempFile(path);
        return {};
    }
    return path;
}

// Brings the kept document back under its own name and with its changes still unsaved.
void bringBackUnsavedDoc(const std::string& copy, const std::string& name, const StartNumbers& numbers) {
    reopenPrintDoc(copy, numbers);
    std::string opened = copy;
    makeFullPath(opened);
    DocSlot& slot = curDocSlot();
    if (slot.fileName == opened || slot.fileName == copy) {
        slot.fileName = name;
        setDocModified(kDocModified);
    }
    deleteOwnTempFile(copy);
}

} // namespace

bool printDocFile(const std::string& name, bool print) {
    PrintOptions& o = g_printOptions;
    const int keptFirst = o.rangeFirst, keptLast = o.rangeLast;
    const auto restoreRange = [&] {
        o.rangeFirst = keptFirst;
        o.rangeLast = keptLast;
    };
    o.rangeFirst = kRangeWholeDoc;
    o.rangeLast = 20000;
    const StartNumbers previousNumbers = startNumbersOf(curDocSlot().pageSetup);
    if (!confirmLeavePrintDoc()) {
        restoreRange();
        return true;
    }
    // Asked after the question: a letter saved there is open again under its new name.
    const std::string previous = curDocSlot().fileName;
    const std::string unsaved = keepUnsavedDoc();
    if (openPrintDoc(name.c_str())) {
        g_printJob.mode = print ? kPrintPrinter : kPrintPreview;
        runPrintJob();
    }
    if (!unsaved.empty())
        bringBackUnsavedDoc(unsaved, previous, previousNumbers);
    else if (!previous.empty() && previous != curDocSlot().fileName)
        reopenPrintDoc(previous, previousNumbers);
    restoreRange();
    return g_errorState.code == 0;
}

bool printDocList(const std::vector<std::string>& names) {
    PrintOptions& o = g_printOptions;
    const PrintOptions kept = o;
    const std::string previous = curDocSlot().fileName;
    const StartNumbers previousNumbers = startNumbersOf(curDocSlot().pageSetup);
    if (!confirmLeavePrintDoc())
        return true;
    o.copies = 1;
    for (const std::string& name : names) {
        o.rangeFirst = kRangeWholeDoc;
        o.rangeLast = 20000;
        if (!openPrintDoc(name.c_str()))
            break;
        g_printJob.mode = kPrintPrinter;
        if (!runPrintJob() || g_errorState.code != 0)
            break;
    }
    if (!previous.empty() && previous != curDocSlot().fileName)
        reopenPrintDoc(previous, previousNumbers);
    o.copies = kept.copies;
    o.rangeFirst = kept.rangeFirst;
    o.rangeLast = kept.rangeLast;
    return g_errorState.code == 0;
}

bool printDocNow() {
    if (isPaginationPending())
        paginateUpTo(-1, false);
    g_printJob.mode = g_printJob.batch && g_picOut.settings.chosen ? kPrintPictureFiles : kPrintPrinter;
    return runPrintJob();
}

int runBatchPrint(const BatchPrintRequest& request) {
    g_printJob.batch = true;
    g_printJob.windowless = request.windowless;
    if (request.windowless)
        g_printOptions.rangeFirst = kRangeCurrentDoc;
    if (!request.outputName.empty())
        setPrnOutName(request.outputName.c_str());
    // Page images in a format not known here would otherwise go to the printer: refuse them.
    if (request.level == 2 && !parsePicOutOpt(request.picOption.c_str())) {
        setError(kErrNoDriver);
        return 1;
    }
    if (request.level == 2)
        reportPicOutDpi(request.picOption.c_str());
    // Without a window nobody can stop a job that hangs: it ends when its pages stop coming. The
    // run may have started the watch before it read the document.
    if (request.windowless && !g_batchWatch.active)
        startBatchWatch();
    const bool printed = printDocNow();
    if (!printed)
        batchStalled(); // an output that would not open may have waited out the limit
    stopBatchWatch();
    return printed ? 0 : 1;
}

} // namespace qel

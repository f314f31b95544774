#include "render/print/pic_out_device.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/doc_slot.h"
#include "gfx/bitmap.h"
#include "render/dev_scale.h"
#include "render/drivers/page_driver.h"
#include "render/paper_sizes.h"
#include "render/print/pic_encoders.h"
#include "render/print/print_job.h"
#include "render/print/print_ui_hooks.h"
#include "storage/record_io.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {

using namespace literals;

PicOutState g_picOut;

namespace {

constexpr std::size_t kPcxHeaderSize = 128;
// Bytes gathered before they go to the page file.
constexpr std::size_t kFlushSize = 65536;

// Ends a page file that did not come out whole: its temporary goes, an old file of its name stays
// as it was, and so does the error state.
void discardPageFile(PicOutJob& job) {
    if (job.fd >= 0)
        ::close(job.fd);
    job.fd = -1;
    g_picOut.job.pending.clear();
    if (!job.tempName.empty())
        discardReplacement(job.tempName);
    job.tempName.clear();
}

void flushPending(PicOutJob& job) {
    std::vector<uint8_t>& bytes = g_picOut.job.pending;
    if (job.fd >= 0 && !job.writeFailed && !bytes.empty() && !writeFd(job.fd, bytes.data(), bytes.size()))
        job.writeFailed = true;
    bytes.clear();
}

void queueBytes(PicOutJob& job, std::initializer_list<uint8_t> bytes) {
    g_picOut.job.pending.insert(g_picOut.job.pending.end(), bytes);
    if (g_picOut.job.pending.size() >= kFlushSize)
        flushPending(job);
}

void queueWord(PicOutJob& job, int value) {
    uint8_t word[2];
    storeLe16(word, static_cast<uint16_t>(value));
    queueBytes(job, {word[0], word[1]});
}

// The document's paper in DocUnits, upright: a named kind from the table, else the record's size.
PaperSize docPaper() {
    const PageSetup& setup = curDocSlot().pageSetup;
    if (setup.paperKind >= 1 && setup.paperKind < kPaperKinds)
        return paperSizes[static_cast<std::size_t>(setup.paperKind)];
    return {setup.paperWidth, setup.paperLength};
}

int dotsOf(int units, int dpi) {
    return static_cast<int>((static_cast<int64_t>(units) * dpi + 1799) / 1800);
}

const char* picBeginJob(void*, const PrnJob*, PrnCaps* caps) {
    const PicOutSettings& s = g_picOut.settings;
    PicOutJob& job = g_picOut.job;
    discardPageFile(job);
    job = PicOutJob{};
    const PaperSize paper = docPaper();
    job.width = dotsOf(paper.width, s.dpiX);
    job.height = dotsOf(paper.length, s.dpiY);
    caps->dpiX = s.dpiX;
    caps->dpiY = s.dpiY;
    caps->planes = 1;
    caps->lineGroup = 1;
    caps->copiesByDevice = 1;
    caps->landscapeByDevice = 0;
    caps->originX = 0;
    caps->originY = 0;
    caps->printableWidth = job.width;
    caps->printableHeight = job.height;
    return nullptr;
}

// New pages are written without a sync each (thousands of them would each wait for the disk);
// once the job's files are complete, one sync of their file system makes them all durable.
void syncPageFiles(PicOutJob& job) {
    if (job.syncDir.empty())
        return;
    const int fd = ::open(job.syncDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && syncFileSystemOf(fd);
    if (fd >= 0)
        ::close(fd);
    if (!synced && g_errorState.code == 0) {
        errno = 0;
        setError(kErrDiskFull);
    }
    job.syncDir.clear();
}

void picEndJob(void*) {
    // A page still open here never reached its end: it is not a finished page.
    if (g_picOut.job.fd >= 0)
        discardPageFile(g_picOut.job);
    syncPageFiles(g_picOut.job);
}

bool writePcxHeader(PicOutJob& job) {
    std::array<uint8_t, kPcxHeaderSize> header{};
    const auto put16 = [&](std::size_t at, int value) { storeLe16(header.data() + at, static_cast<uint16_t>(value)); };
    header[0] = 0x0A;
    header[1] = 0; // version
    header[2] = 1; // run-length coded
    header[3] = 1; // bits per pixel
    put16(8, job.width - 1);
    put16(10, job.height - 1);
    // These two fields carry the page size in dots rather than a resolution.
    put16(12, job.width);
    put16(14, job.height);
    header[16] = header[17] = header[18] = 255; // colour 0 white, colour 1 black
    header[65] = 1;                             // planes
    put16(66, (job.width + 7) / 8);
    put16(68, 1); // palette kind
    return writeFdRec(job.fd, header, kLayoutPcxHeader);
}

// A page file is never written over unasked. A batch run has nobody to ask: an existing file
// stops the job with error 72 and its path. Interactively the first existing file is asked
// about, and a yes holds for the rest of the job's pages. The page is written into the
// replacement temporary of its file, which takes the file's place only once complete.
int createPageFile(PicOutJob& job) {
    if (!normFilePath(job.fileName, job.diskName))
        return -1;
    struct stat info {};
    job.replacing = ::lstat(job.diskName.c_str(), &info) == 0;
    if (job.replacing) {
        if (g_printJob.batch) {
            setError(kErrFileExists);
            setErrorDetail("(" + job.fileName + ")");
            return -1;
        }
        if (!job.replaceAgreed) {
            const int kept = g_errorState.code;
            if (askFileQuestion(job.fileName, " 파일을 덮어쓸까요?"_jh, 1) != 0) {
                g_errorState.code = kept;
                return -1;
            }
            job.replaceAgreed = true;
        }
    }
    job.tempName = replacementNameOf(job.diskName);
    const int fd = createReplacement(job.tempName, job.diskName);
    if (fd < 0) {
        job.tempName.clear();
        // Only a missing directory keeps a new file from being made.
        if (g_errorState.code == kErrFileMissing)
            setError(kErrNoSuchDir);
        if (g_printJob.batch)
            setErrorDetail("(" + job.fileName + ")");
    }
    return fd;
}

void picBeginPage(void*) {
    if (g_errorState.code != 0)
        return;
    const PicOutSettings& s = g_picOut.settings;
    PicOutJob& job = g_picOut.job;
    ++job.page;
    job.fileName = picOutFileName(job.page);
    job.rowsWritten = 0;
    job.writeFailed = false;
    g_picOut.job.pending.clear();
    job.fd = createPageFile(job);
    if (job.fd < 0) {
        if (g_errorState.code == 0)
            setError(kErrCancelled);
        return;
    }
    if (s.format == kPicOutPcx) {
        if (!writePcxHeader(job)) {
            discardPageFile(job);
            if (g_errorState.code == 0)
                setError(kErrDiskFull);
            setErrorFileName(job.fileName.c_str());
        }
        return;
    }
    queueBytes(job, {'G', 'I', 'F', '8', '7', 'a'});
    queueWord(job, job.width);
    queueWord(job, job.height);
    queueBytes(job, {0xF0, 0, 0, 255, 255, 255, 0, 0, 0});
}

void putPcxRows(PicOutJob& job, const Bitmap& bitmap) {
    const int lineBytes = (job.width + 7) / 8;
    const int rows = std::min(bitmap.height, job.height - job.rowsWritten);
    const uint8_t* plane = bitmapPlane(&bitmap, 0);
    const int copied = std::min(lineBytes, bitmap.bytesPerRow);
    std::vector<uint8_t> line(static_cast<std::size_t>(lineBytes));
    const uint8_t flip = g_picOut.settings.reverse ? 0xFF : 0x00;
    for (int r = 0; r < rows; ++r) {
        std::fill(line.begin(), line.end(), 0);
        std::memcpy(line.data(), plane + static_cast<std::size_t>(r) * bitmap.bytesPerRow,
                    static_cast<std::size_t>(copied));
        for (uint8_t& byte : line)
            byte ^= flip;
        appendPcxRow(g_picOut.job.pending, line.data(), lineBytes);
        if (g_picOut.job.pending.size() >= kFlushSize)
            flushPending(job);
    }
    job.rowsWritten += std::max(rows, 0);
}

void putGifImage(PicOutJob& job, int top, const Bitmap& bitmap) {
    // The turned strips of landscape pages are a multiple of 8 dots wide; the picture is not.
    const int width = std::min(bitmap.width, job.width);
    const int height = std::min(bitmap.height, job.height - top);
    if (width <= 0 || height <= 0 || top < 0)
        return;
    queueBytes(job, {0x2C});
    queueWord(job, 0);
    queueWord(job, top);
    queueWord(job, width);
    queueWord(job, height);
    int codeSize = 2;
    while ((1 << codeSize) < (1 << bitmap.planes))
        ++codeSize;
    queueBytes(job, {0, static_cast<uint8_t>(codeSize)});
    GifLzwEncoder encoder(codeSize, g_picOut.job.pending);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            uint8_t pixel = 0;
            for (int p = 0; p < bitmap.planes; ++p) {
                const uint8_t* row = bitmapPlane(&bitmap, p) + static_cast<std::size_t>(r) * bitmap.bytesPerRow;
                pixel |= static_cast<uint8_t>(((row[c / 8] >> (7 - c % 8)) & 1) << p);
            }
            encoder.putPixel(pixel);
        }
        if (g_picOut.job.pending.size() >= kFlushSize)
            flushPending(job);
    }
    encoder.finish();
    queueBytes(job, {0});
    job.rowsWritten += height;
}

void picPutImage(void*, int, int y, const Bitmap* bitmap) {
    PicOutJob& job = g_picOut.job;
    if (job.fd < 0 || !bitmap || job.writeFailed)
        return;
    if (g_picOut.settings.format == kPicOutPcx)
        putPcxRows(job, *bitmap);
    else
        putGifImage(job, y, *bitmap);
}

void picPutBits(void* ctx, int x, int y, int w, int h, const uint8_t* bits, int) {
    if (g_picOut.settings.format != kPicOutPcx || !bits || w <= 0 || h <= 0)
        return;
    const Bitmap rows = onePlaneView(bits, w, h);
    picPutImage(ctx, x, y, &rows);
}

// Rows the bands did not reach (a device line group cut the last one short) are blank paper: the
// page is written whole rather than lost.
void padPcxRows(PicOutJob& job) {
    const int lineBytes = (job.width + 7) / 8;
    const std::vector<uint8_t> blank(static_cast<std::size_t>(lineBytes), g_picOut.settings.reverse ? 0xFF : 0x00);
    for (; job.rowsWritten < job.height; ++job.rowsWritten) {
        appendPcxRow(g_picOut.job.pending, blank.data(), lineBytes);
        if (g_picOut.job.pending.size() >= kFlushSize)
            flushPending(job);
    }
}

int picEndPage(void*) {
    PicOutJob& job = g_picOut.job;
    if (job.fd < 0)
        return 1;
    // A GIF page's screen shows its background wherever no band image lies.
    if (g_errorState.code == 0 && !job.writeFailed && g_picOut.settings.format == kPicOutPcx)
        padPcxRows(job);
    if (g_picOut.settings.format == kPicOutGif)
        queueBytes(job, {0x3B});
    flushPending(job);
    if (!closeReplacement(job.fd, job.replacing))
        job.writeFailed = true;
    job.fd = -1;
    if (job.writeFailed) {
        discardPageFile(job);
        if (g_errorState.code == 0)
            setError(kErrDiskFull);
        setErrorFileName(job.fileName.c_str());
    } else if (g_errorState.code != 0) {
        // A stopped job leaves no page that only looks finished.
        discardPageFile(job);
    } else if (!commitReplacement(job.tempName, job.diskName)) {
        setErrorFileName(job.fileName.c_str());
    } else if (!job.replacing && job.syncDir.empty()) {
        const std::size_t slash = job.diskName.rfind('/');
        job.syncDir = slash == std::string::npos ? "." : slash == 0 ? "/" : job.diskName.substr(0, slash);
    }
    job.tempName.clear();
    return 1;
}

std::string stripExt(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

} // namespace

void resetPicOut() {
    discardPageFile(g_picOut.job);
    g_picOut = PicOutState{};
}

std::string picOutFileName(int page) {
    const PicOutSettings& s = g_picOut.settings;
    char number[16];
    std::snprintf(number, sizeof number, "%04d", page);
    return s.basePath + number + (s.format == kPicOutPcx ? ".pcx" : ".gif");
}

bool parsePicOutOpt(const char* text) {
    if (!text || std::strlen(text) < 3)
        return false;
    std::string kind(text, 3);
    for (char& c : kind)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    PicOutSettings& s = g_picOut.settings;
    if (kind == "gif") {
        s.format = kPicOutGif;
        s.defaultName = "gif_0001";
        s.defaultExt = ".gif";
    } else if (kind == "pcx") {
        s.format = kPicOutPcx;
        s.defaultName = "pcx_0001";
        s.defaultExt = ".pcx";
    } else {
        return false;
    }
    s.chosen = true;
    // Only the digits right after the letters count; a long run of them is out of range anyway.
    int dpi = 0;
    for (const char* at = text + 3; std::isdigit(static_cast<unsigned char>(*at)) && dpi <= kPicOutMaxDpi; ++at)
        dpi = dpi * 10 + (*at - '0');
    if (dpi >= kPicOutMinDpi && dpi <= kPicOutMaxDpi)
        s.dpiX = s.dpiY = static_cast<int16_t>(dpi);
    return true;
}

void reportPicOutDpi(const char* text) {
    const int dpi = g_picOut.settings.dpiX;
    std::string digits;
    for (const char* at = text + std::min<std::size_t>(std::strlen(text), 3);
         std::isdigit(static_cast<unsigned char>(*at)); ++at)
        digits += *at;
    const std::size_t first = digits.find_first_not_of('0');
    if (!digits.empty() && first != std::string::npos && digits.substr(first) == std::to_string(dpi))
        return;
    // A resolution the user did not ask for is used: say which one the pages get.
    const std::string given = std::to_string(dpi) + " dpi";
    const std::string message =
        digits.empty() ? "그림 파일의 해상도가 주어지지 않아 "_jh + given + "로 만듭니다."_jh
                       : "그림 파일은 "_jh + digits + " dpi로 만들 수 없습니다("_jh + std::to_string(kPicOutMinDpi) +
                             "-" + std::to_string(kPicOutMaxDpi) + "). "_jh + given + "로 만듭니다."_jh;
    writeMessageToStderr(message.c_str());
}

bool runPicOutSetup() {
    PicOutSettings& s = g_picOut.settings;
    if (g_printJob.batch) {
        s.basePath = stripExt(getPrnOutName(kPrintPictureFiles));
        return true;
    }
    if (!askPicOutSetup())
        return false;
    s.chosen = true;
    return true;
}

void setPicOutFile(int format, const std::string& fileName) {
    PicOutSettings& s = g_picOut.settings;
    s.format = format;
    s.basePath = stripExt(fileName);
}

void initPicOutDevice(OutDeviceOps* table) {
    *table = OutDeviceOps{};
    table->ctx = &g_picOut;
    table->beginJob = picBeginJob;
    table->endJob = picEndJob;
    table->beginPage = picBeginPage;
    table->endPage = picEndPage;
    table->putImage = picPutImage;
    table->putBits = picPutBits;
}

void keyHookStub() {}

} // namespace qel

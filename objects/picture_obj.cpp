/*
 * Finds a picture file by name, tests what it is (plot, then EPS, then raster) and measures it or
 * draws it into a frame. renderPicture is the centre: findPictureFile gives it a descriptor, a
 * PicInput reads through that, and the first reader that accepts the data fixes the format code
 * and size. The error state serves as a second result, telling a file that was found but cannot be
 * used from one that is missing. g_picCounters carries the remembered picture directory and the
 * live render slots from call to call. The icon and PCX loaders stand apart and share only the
 * input and row decoding classes.
 */
#include "objects/picture_obj.h"

#include "base/byte_order.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/path_parts.h"
#include "base/path_text.h"
#include "base/temp_registry.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "gfx/input_queue.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/picture_bmp_pcx.h"
#include "objects/picture_eps.h"
#include "objects/picture_formats.h"
#include "objects/picture_gif.h"
#include "objects/picture_raster.h"
#include "objects/plot_draw.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/print/print_job.h"
#include "storage/file_names.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

using namespace qel::literals;

PictureCounters g_picCounters;

namespace {

constexpr int kFindPictureHelp = 843;
constexpr std::size_t kPictureBuffer = 25600;
constexpr int kUnknownSize = 100;

// Opens a picture file; a FIFO or a device under its name is no picture (it would wait for a
// writer for ever): kNotRegularFile.
int openPictureAt(const std::string& path, std::string* found) {
    // The path is stored only when the open succeeds, so a failed try leaves the caller's string
    // as it was.
    const int fd = openRegularFile(path);
    if (fd >= 0 && found)
        *found = path;
    return fd;
}

// Tries one place for the name, as spelled and then lower-cased.
int openIn(std::string_view place, const PathParts& wanted, std::string* found) {
    std::string name = wanted.name, ext = wanted.ext;
    // LOGO.PCX is tried as LOGO.PCX, then as logo.pcx. Something that is not a regular file ends
    // the search at once, without the second try.
    for (int pass = 0; pass < 2; ++pass) {
        const int fd = openPictureAt(mergePath("", place, name, ext), found);
        if (fd >= 0 || fd == kNotRegularFile)
            return fd;
        lowerFileName(name);
        lowerFileName(ext);
    }
    return -1;
}

} // namespace

void resetPictureModule() {
    // The spill files must go first: their names live only in the counters, and clearing those
    // before would leave the files on disk.
    dropPictureSpills();
    g_picCounters = PictureCounters{};
}

void resetPicCounters() {
    // Numbers start above 0 because a slot with spill 0 counts as empty. The directories, spill
    // file names and live slots are left as they are.
    g_picCounters.nextSpill = 2;
    g_picCounters.ageClock = 0;
}

int findPictureFile(std::string_view name, bool mayAsk, std::string* foundPath) {
    if (name.empty())
        return -1;
    std::string given(name);
    // A name that stands for something other than a file cannot be read as a picture.
    const auto notFile = [] { return setError(kErrBadPicture), -1; };
    int fd = openPictureAt(given, foundPath);
    if (fd >= 0)
        return fd;
    if (fd == kNotRegularFile)
        return notFile();
    PathParts wanted;
    // Only the base name and extension are used from here on, so /art/LOGO.PCX is looked for as
    // LOGO.PCX beside the document, even when /art does not exist on this machine.
    splitPath(given, wanted);
    PathParts doc;
    splitPath(docWinFileName(g_docWindows.curWin), doc);
    const std::string places[] = {doc.drive + doc.dir, g_curDirState.curDriveStr + g_curDirState.curDirStr,
                                  g_picCounters.pictureDir};
    for (const std::string& place : places) {
        if ((fd = openIn(place, wanted, foundPath)) >= 0)
            return setError(kErrNone), fd;
        if (fd == kNotRegularFile)
            return notFile();
    }
    // A missing picture is no error: clearing what the failed tries left lets callers tell it from
    // kErrBadPicture.
    setError(kErrNone);
    // Without a window there is nobody to ask: the picture stays empty and the work goes on.
    if (!mayAsk || !inputCanArrive() || g_printJob.windowless)
        return -1;
    // The question works on copies, so an unsuccessful one leaves the remembered directory alone.
    // After a success that directory is the last of the places searched for later pictures.
    std::string dir = g_picCounters.pictureDir, path = given;
    fd = findAndOpenFile(dir, path, "%s%s 그림이 있는 경로는?"_jh, kFindPictureHelp);
    if (fd >= 0) {
        g_picCounters.pictureDir = dir;
        if (foundPath)
            *foundPath = path;
    }
    return fd;
}

namespace {

PictureSource pictureSourceOf(int fd) {
    struct stat info {};
    // A failed fstat gives the all-zero source, which known() rejects, so other frames' renders
    // are not searched for it.
    if (::fstat(fd, &info) != 0)
        return {};
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

int haltoneKind() {
    // The number picks the dither in RowConverter and is part of the match for a kept render. On
    // one plane, pictures of more than 16 colours get error diffusion below 12 and the 6 x 6
    // clustered matrix at 12. On four planes, 4 selects the small Bayer matrix.
    if (g_devScale.mode <= kPrintPreview)
        return 4;
    return g_devScaleSource.dpiY < 600 ? 8 : 12;
}

// A GIF picture is decoded whole into a scratch file first; the raster drawing reads its rows from
// there. The file is removed when the draw ends. A render kept at the size needed is put without
// decoding anything.
bool drawGifPicture(PicInput& input, PictureState& state, PictureObj* picture, const PictureArea& area) {
    bool drawn = false;
    // True also when the kept render failed to play or the target size is zero; neither case goes
    // on to decode.
    if (putCachedRender(picture, state, area, haltoneKind(), &drawn))
        return drawn;
    std::string scratch;
    if (makeTempName(installDir(kDirTemp) + "qel", scratch, ".$$b") != 0)
        return false;
    // There is no O_CREAT here: the file must already exist under the name makeTempName returned.
    int fd = openFile(scratch, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        // The decoder fills a copy, so a decode that breaks off leaves the state's palette
        // unchanged.
        PicturePalette palette = state.palette;
        ++g_picCounters.gifDecodes;
        if (decodeGifToFile(input, fdRowSink(&fd), palette)) {
            state.palette = palette;
            PicInput rows(fd, kPictureBuffer);
            drawn = drawRasterPicture(rows, state, picture, area, haltoneKind());
        } else if (g_errorState.code == kErrNone) {
            // An error already set during the decode is kept; only a failure without one is
            // reported as a bad picture.
            setError(kErrBadPicture);
        }
        closeFd(fd);
    }
    deleteOwnTempFile(scratch);
    return drawn;
}

// Plots: HP-GL by its name, Lotus PIC by its signature. The format code when the file is one
// (stored once it drew, or when only measuring), else 0.
int renderPlot(PictureObj* picture, std::string_view name, PicInput& input, int* width, int* height, bool measure,
               const PictureArea* area) {
    int format = 0;
    PlotSize nominal;
    // HP-GL is taken on the name alone; the content is looked at only for Lotus PIC.
    if (name.find(".plt") != std::string_view::npos) {
        format = kPicFormatHpgl;
        nominal = kHpglNominalPixels;
    } else if (input.seek(0) && isLotusPic(input)) {
        format = kPicFormatLotus;
        nominal = kLotusPicNominalPixels;
    } else {
        return 0;
    }
    *width = nominal.width;
    *height = nominal.height;
    if (measure || !area) {
        picture->formatCode = static_cast<uint8_t>(format);
        return format;
    }
    DocPlotCanvas at{area->originX, area->originY};
    // The signature test has moved the read position, so drawing starts again from byte 0.
    input.seek(0);
    bool drawn = false;
    if (format == kPicFormatHpgl) {
        const PlotSize size = hpglPlotSize(picture->hScale, picture->vScale, area->boxW, area->boxH);
        drawn = drawHpglPlot(input, at.canvas(), size.width, size.height);
    } else {
        const PlotSize size = lotusPicSize(picture->hScale, picture->vScale, area->boxW, area->boxH);
        drawn = drawLotusPic(input, at.canvas(), size.width, size.height);
    }
    if (drawn)
        picture->formatCode = static_cast<uint8_t>(format);
    // The code is returned even when drawing failed, so the caller does not go on to try the file
    // as EPS or raster.
    return format;
}

} // namespace

bool renderPicture(PictureObj* picture, std::string_view name, int* width, int* height, bool measure,
                   const PictureArea* area) {
    std::string path;
    // The user may be asked for the directory only when drawing; measuring never brings up the
    // question.
    int fd = findPictureFile(name, !measure, &path);
    if (fd < 0) {
        // A file that is merely missing leaves width and height untouched.
        if (g_errorState.code == kErrBadPicture)
            *width = *height = kUnknownSize;
        return false;
    }
    PicInput input(fd, kPictureBuffer);
    // PicInput does not own the descriptor, so every return from here on must go through finish to
    // close it.
    auto finish = [&](bool ok) {
        closeFd(fd);
        return ok;
    };
    if (renderPlot(picture, name, input, width, height, measure, area) != 0)
        return finish(g_errorState.code == kErrNone);
    EpsHeader eps;
    if (input.seek(0) && readEpsHeader(input, eps)) {
        picture->formatCode = kPicFormatEps;
        *width = eps.width;
        *height = eps.height;
        if (measure || !area)
            return finish(true);
        // Passes the path that was really opened, which can differ from the document's name for
        // the picture.
        return finish(drawEpsPicture(*picture, path, eps, *area));
    }
    PictureState state;
    int format = identifyRasterPicture(input, name, state);
    // The check comes before the size is reported or rows are decoded, since buffers are sized
    // from these fields. A width of 40000, above the limit of 32767, ends here and is reported as
    // 100 x 100.
    if (format == 0 || !checkPictureState(state, input.size())) {
        setError(kErrBadPicture);
        *width = *height = kUnknownSize;
        return finish(false);
    }
    picture->formatCode = static_cast<uint8_t>(format);
    *width = state.width;
    *height = state.height;
    if (measure || !area)
        return finish(true);
    state.reverse = (picture->flags & kFramePictureReverse) != 0;
    // Must be set before drawing: kept renders are matched by this source, and a changed size or
    // modification time makes an older render no longer fit.
    state.source = pictureSourceOf(fd);
    if (state.method == kDecodeGifFile)
        drawGifPicture(input, state, picture, *area);
    else
        drawRasterPicture(input, state, picture, *area, haltoneKind());
    // The error state decides, not the result of the draw, so a draw broken off without setting an
    // error still counts as success.
    return finish(g_errorState.code == kErrNone);
}

std::string pictureShownName(const PictureObj& picture) {
    // The length is bounded by the array, as a name that fills it has no terminating zero.
    if (picture.storageKind != kPictureInTempFile)
        return std::string(picture.fileName.data(), strnlen(picture.fileName.data(), picture.fileName.size()));
    if (picture.embeddedName[0] == 0)
        return "삽입된 그림"_jh;
    return std::string(picture.embeddedName.data(), strnlen(picture.embeddedName.data(), picture.embeddedName.size()));
}

int probePictureFile(std::string_view name) {
    int fd = findPictureFile(name, false);
    if (fd < 0) {
        // Read before the error is cleared: a FIFO under the name gives 0, a missing file -1.
        const bool found = g_errorState.code == kErrBadPicture;
        setError(kErrNone);
        return found ? 0 : -1;
    }
    PicInput input(fd, kPictureBuffer);
    PictureState state;
    int format = identifyRasterPicture(input, name, state);
    // Closing here is fine for the check below, because the input keeps its size as a member and
    // reads nothing more.
    closeFd(fd);
    setError(kErrNone);
    return format != 0 && state.format == kPicMono && checkPictureState(state, input.size()) ? 1 : 0;
}

void freePicCache(PictureObj* picture) {
    if (!picture)
        return;
    for (void*& block : picture->caches) {
        if (auto* slot = static_cast<PicCacheSlot*>(block)) {
            // Release comes first because it needs the slot's fields to free the rows or delete
            // the spill file. The slot must then leave liveSlots before its block is freed, or
            // another frame's cache search would follow a dangling pointer.
            releasePicSlot(slot);
            std::erase(g_picCounters.liveSlots, slot);
        }
        freeMem(block);
        // Written through the reference into the picture itself, so its next draw allocates a new
        // slot.
        block = nullptr;
    }
}

void freeAllPicCaches() {
    for (FrameObj* frame = getPageFrames(); frame; frame = frame->nextFrame)
        if (frame->ownerCode == kCodePicture)
            freePicCache(static_cast<PictureObj*>(frame));
}

namespace {

// An icon file is laid out from its end: the trailer, the optional extra block, the colour image,
// and before that the optional black-and-white image. The minimum is one image and the trailer,
// 766 + 32 = 798.
constexpr std::size_t kIconImage = 766;
constexpr std::size_t kIconExtra = 112;
constexpr std::size_t kIconTrailer = 32;
constexpr std::size_t kIconMinimum = 798;

} // namespace

uint8_t* loadIconFile(std::string_view path, int mode, std::size_t* length) {
    int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    PicInput input(fd, 4096);
    const uint64_t size = input.size();
    auto fail = [&]() -> uint8_t* {
        closeFd(fd);
        return nullptr;
    };
    // Refuses more than 64 MiB before the size is used for an allocation.
    if (size > (uint64_t(64) << 20))
        return fail();
    std::size_t take = static_cast<std::size_t>(size);
    uint64_t start = 0;
    if (mode == 1) {
        static constexpr char kSignature[] = "QEL Icon          V1.00 \x1A\x01\x02\x03\x04\x05";
        uint8_t trailer[kIconTrailer];
        // The size test must stand first, since the unsigned subtraction would wrap for a shorter
        // file. The trailer is two flag letters followed by the 30 signature bytes.
        if (size < kIconMinimum || !input.readAt(size - kIconTrailer, trailer, sizeof trailer) ||
            std::memcmp(trailer + 2, kSignature, 30) != 0)
            return fail();
        const bool mono = trailer[0] == 'M' || trailer[0] == 'm';
        const bool noExtra = trailer[1] == 'A' || trailer[1] == 'a';
        // With both images and the extra block a file has 1676 bytes: 1676 - 32 - 112 = 1532 is
        // the end of the colour image, which starts at 766, with the black-and-white one at 0. At
        // the minimum of 798 with an extra block this gives 654, too little for an image, and the
        // file is refused.
        uint64_t colourStart = size - kIconTrailer - (noExtra ? 0 : kIconExtra);
        if (colourStart < kIconImage)
            return fail();
        colourStart -= kIconImage;
        start = colourStart;
        if (mono && g_devScale.planes <= 1) {
            if (colourStart < kIconImage)
                return fail();
            start = colourStart - kIconImage;
        }
        take = kIconImage;
    }
    // An empty file still gets a block of one byte, so that null means failure alone; its length
    // is reported as 0.
    auto* block = static_cast<uint8_t*>(allocMem(std::max<std::size_t>(take, 1)));
    if (!block)
        return fail();
    if (!input.readAt(start, block, take)) {
        freeMem(block);
        return fail();
    }
    closeFd(fd);
    if (length)
        *length = take;
    return block;
}

int drawPcxImageAt(int x, int y, std::string_view dir, std::string_view name) {
    std::string path = std::string(dir) + std::string(name);
    int fd = openRegularFile(path);
    if (fd < 0)
        return -1;
    PicInput input(fd, kPictureBuffer);
    PictureState state;
    // The header reader is called directly here, so the state is first put back to its defaults.
    resetPictureState(state);
    if (!readPcxHeader(input, state) || (state.format != kPicPlanar16 && state.format != kPicPlanar16v5) ||
        !checkPictureState(state, input.size())) {
        closeFd(fd);
        return -1;
    }
    PictureRowDecoder decoder(input, state);
    // The device takes planes one row's bytes apart: copy each plane's used bytes together.
    const std::size_t planeLength = (std::size_t(state.width) + 7) / 8;
    std::vector<uint8_t> row(state.rowBytes + 8), put(planeLength * 4);
    for (int32_t r = 0; r < state.height; ++r) {
        // Data that breaks off ends the picture early: the rows already put stay on the screen and
        // the result is still 0.
        if (!decoder.nextRow(row.data()))
            break;
        for (int p = 0; p < 4; ++p)
            std::memcpy(&put[std::size_t(p) * planeLength], &row[std::size_t(p) * state.planeBytes], planeLength);
        // The plane count is held to 1..4 because the buffer has four planes; a 24-plane device is
        // given 4.
        putDevBitmap(x, y + r, state.width, 1, put.data(), std::max<int>(1, std::min<int>(g_devScale.planes, 4)));
    }
    closeFd(fd);
    return 0;
}

} // namespace qel

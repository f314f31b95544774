/*
 * Passes page and drawing calls to the operations bound in g_outDevice.current and collects the
 * bytes drivers print in an output stream. openOutputDev binds the table; a device fed in bands
 * sits in inner, with the band device before it in current. While a tile offset is set, drawing is
 * moved so that the tile's corner becomes the sheet's corner. Stream bytes gather in memory, go to
 * the descriptor in blocks, and for a regular file reach the target only at commit or close.
 */
#include "render/print/out_device.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/drivers/page_driver.h"
#include "render/print/band_device.h"
#include "render/print/fax_device.h"
#include "render/print/pic_out_device.h"
#include "render/print/print_ui_hooks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

using namespace literals;

OutDeviceState g_outDevice;

// The stream is discarded first: assigning a fresh state would lose the descriptor and the
// temporary's name, leaving one open and the other on disk. The job-end hook is kept outside this
// state and survives.
void resetOutDevice() {
    discardPrnStream();
    g_outDevice = OutDeviceState{};
}

void setOutDevice(const OutDeviceOps& ops) {
    g_outDevice.current = ops;
}

namespace {

OutDeviceOps& dev() {
    return g_outDevice.current;
}

bool hasTile() {
    return g_outDevice.tileX != 0 || g_outDevice.tileY != 0;
}

// Moves one coordinate into the tile: the coordinate itself when it lies beyond the tile's
// start, else the drawing origin (and when that would go negative, the clip as well).
void shiftIntoTile(int& at, int offset, int32_t& origin, int32_t& clip) {
    // With offset 300, at 500 becomes 200 and nothing else moves. With at 100 and origin 50 the
    // origin would be -250, so it is set to 0, at becomes -150 and the clip drops by 250; at plus
    // origin is again 300 less than before.
    if (at > offset) {
        at -= offset;
        return;
    }
    origin -= offset;
    if (origin < 0) {
        const int d = -origin;
        origin = 0;
        at -= d;
        clip -= d;
    }
}

// Runs a drawing call with the state shifted into the current tile, then restores the state.
template <class Call>
void inTile(int& x, int& y, Call call) {
    GraphicsState& g = g_graphics;
    const DrawState saved = g.current;
    const DrawState savedViewport = g.docViewport;
    shiftIntoTile(y, g_outDevice.tileY, g.current.originY, g.current.clipY);
    shiftIntoTile(x, g_outDevice.tileX, g.current.originX, g.current.clipX);
    call();
    g.current = saved;
    g.docViewport = savedViewport;
}

} // namespace

const char* devBeginJob(const PrnJob* job, PrnCaps* caps) {
    return dev().beginJob ? dev().beginJob(dev().ctx, job, caps) : nullptr;
}

namespace {
JobEndHook s_jobEndHook = nullptr;
} // namespace

void setJobEndHook(JobEndHook hook) {
    s_jobEndHook = hook;
}

void devEndJob() {
    if (dev().endJob)
        dev().endJob(dev().ctx);
    if (s_jobEndHook)
        s_jobEndHook();
}

void devBeginPage() {
    if (dev().beginPage)
        dev().beginPage(dev().ctx);
}

// Without an endPage slot the answer is 1, which outputSheet takes as a finished sheet; a 0 would
// make it draw the page again without end.
int devEndPage() {
    return dev().endPage ? dev().endPage(dev().ctx) : 1;
}

void devPutImage(int x, int y, const Bitmap* bitmap) {
    if (!dev().putImage || !bitmap)
        return;
    if (!hasTile())
        return dev().putImage(dev().ctx, x, y, bitmap);
    const DrawState& c = g_graphics.current;
    // An image wholly above or left of the tile is left out: y 100, origin 50 and height 200 end
    // at 350, so a tile starting at 400 skips it.
    if (y + c.originY + bitmap->height <= g_outDevice.tileY || x + c.originX + bitmap->width <= g_outDevice.tileX)
        return;
    inTile(x, y, [&] { dev().putImage(dev().ctx, x, y, bitmap); });
}

void devPutBits(int x, int y, int w, int h, const uint8_t* bits, int colour) {
    if (!dev().putBits)
        return;
    if (!hasTile())
        return dev().putBits(dev().ctx, x, y, w, h, bits, colour);
    const DrawState& c = g_graphics.current;
    if (y + c.originY + h <= g_outDevice.tileY || x + c.originX + w <= g_outDevice.tileX)
        return;
    inTile(x, y, [&] { dev().putBits(dev().ctx, x, y, w, h, bits, colour); });
}

void devPutGlyph(TextCode code, const CharShape* shape, int x, int y) {
    if (!dev().putGlyph)
        return;
    if (!hasTile())
        return dev().putGlyph(dev().ctx, code, shape, x, y);
    inTile(x, y, [&] {
        // The shift may leave y negative or x before the sheet's left edge; such a glyph is
        // dropped whole, not cut at the edge.
        if (y >= 0 && x + g_graphics.current.originX >= 0)
            dev().putGlyph(dev().ctx, code, shape, x, y);
    });
}

void devPutDot(int x, int y, int colour) {
    if (dev().putDot)
        dev().putDot(dev().ctx, x - g_outDevice.tileX, y - g_outDevice.tileY, colour);
}

void devDrawLine(int x1, int y1, int x2, int y2, int colour) {
    if (!dev().drawLine)
        return;
    if (!hasTile())
        return dev().drawLine(dev().ctx, x1, y1, x2, y2, colour);
    const int startY = y1, startX = x1;
    inTile(x1, y1, [&] {
        // The second end moves by what the first end itself moved, any rest of the shift being in
        // the origin: y1 500 and y2 700 with a tile at 300 give 200 and 400. This keeps the line's
        // slope and length.
        y2 -= startY - y1;
        x2 -= startX - x1;
        if ((y1 < 0 && y2 < 0) || (x1 < 0 && x2 < 0))
            return;
        dev().drawLine(dev().ctx, x1, y1, x2, y2, colour);
    });
}

bool devIsRectVisible(int x, int y, int w, int h) {
    if (!dev().isRectVisible)
        return false;
    return dev().isRectVisible(dev().ctx, x - g_outDevice.tileX, y - g_outDevice.tileY, w, h);
}

namespace {

// Bytes gathered before they go to the output.
constexpr std::size_t kPrnFlushSize = 65536;

// A failed write stops the job at the next check of the error instead of drawing its remaining
// pages.
void failPrnWrite() {
    g_outDevice.writeFailed = true;
    if (g_errorState.code == kErrNone)
        setError(kErrDiskFull);
}

bool flushPrnStream() {
    OutDeviceState& s = g_outDevice;
    if (s.streamFd >= 0 && !s.writeFailed && !s.streamPending.empty() &&
        !writeFd(s.streamFd, s.streamPending.data(), s.streamPending.size()))
        failPrnWrite();
    // Bytes that could not be written are still counted and dropped: after a failure nothing more
    // goes to the descriptor, yet prnStreamPosition keeps advancing.
    s.streamFlushed += s.streamPending.size();
    s.streamPending.clear();
    return !s.writeFailed;
}

void writePrnBytes(const uint8_t* bytes, std::size_t n) {
    OutDeviceState& s = g_outDevice;
    std::vector<uint8_t>& to = s.streamFd < 0 ? s.kept : s.streamPending;
    to.insert(to.end(), bytes, bytes + n);
    if (s.streamFd >= 0 && s.streamPending.size() >= kPrnFlushSize)
        flushPrnStream();
}

// The error of an output that could not be opened, with the path it names.
void failPrnOpen(const char* path) {
    // The code is read before setError replaces it, because the cause left by the failed call
    // chooses the error reported: a full disk, a missing directory, a missing file, or the code as
    // it was.
    const int code = g_errorState.code;
    if (code == ENOSPC) {
        setError(kErrDiskFull);
    } else {
        setError(code == kErrFileMissing || code == ENOTDIR ? kErrNoSuchDir
                 : code == kErrNone                         ? kErrFileMissing
                                                            : code);
        setErrorDetail(std::string("(") + path + ")");
    }
    setErrorFileName(path);
}

// Forgets the stream after its descriptor is closed.
void clearPrnStream() {
    // writeFailed and kept are left alone, so after a failed stream a further commit or close
    // still answers false.
    OutDeviceState& s = g_outDevice;
    s.streamFd = -1;
    s.streamPending.clear();
    s.streamFlushed = 0;
    s.streamTemp.clear();
    s.streamTarget.clear();
}

} // namespace

int putPrnByte(int c) {
    if (g_errorState.code != 0)
        return c;
    const uint8_t byte = static_cast<uint8_t>(c);
    writePrnBytes(&byte, 1);
    return c;
}

void putPrnStr(const char* text) {
    if (text)
        writePrnBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void putPrnBytes(const uint8_t* bytes, int n) {
    if (g_errorState.code == 0 && n > 0)
        writePrnBytes(bytes, static_cast<std::size_t>(n));
}

bool openPrnStream(const char* path) {
    discardPrnStream();
    OutDeviceState& s = g_outDevice;
    s.writeFailed = false;
    std::string target;
    if (!normFilePath(path, target, kLongPathSize)) {
        failPrnOpen(path);
        return false;
    }
    struct stat info {};
    // Something that exists and is not a regular file, such as a pipe, is opened in place.
    // streamTemp then stays empty, and commit and close read that as nothing to rename.
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        s.streamFd = openFile(path, O_WRONLY | O_CLOEXEC);
    } else if (ReplacementPlace place; findReplacementPlace(target, place)) {
        // A link stays a link: the output replaces the file it names.
        s.streamTemp = std::move(place.temp);
        s.streamTarget = std::move(place.file);
        s.streamFd = createReplacement(s.streamTemp, s.streamTarget);
    }
    if (s.streamFd < 0) {
        clearPrnStream();
        failPrnOpen(path);
        return false;
    }
    return true;
}

bool isPrnStreamOpen() {
    return g_outDevice.streamFd >= 0;
}

bool seekPrnStream(uint32_t offset) {
    // Pending bytes belong at the old position, so they must reach the descriptor before it moves.
    // streamFlushed is not adjusted: prnStreamPosition goes on counting bytes written, not the
    // file offset.
    return flushPrnStream() && ::lseek(g_outDevice.streamFd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

uint64_t prnStreamPosition() {
    const OutDeviceState& s = g_outDevice;
    return s.streamFd < 0 ? s.kept.size() : s.streamFlushed + s.streamPending.size();
}

bool overwritePrnStream(uint64_t position, const uint8_t* bytes, std::size_t n) {
    OutDeviceState& s = g_outDevice;
    if (position + n > prnStreamPosition())
        return false;
    if (s.streamFd < 0) {
        std::copy(bytes, bytes + n, s.kept.begin() + static_cast<std::ptrdiff_t>(position));
        return true;
    }
    // With 65536 bytes flushed and 100 pending, position 65540 is index 4 of the pending bytes.
    if (position >= s.streamFlushed) {
        std::copy(bytes, bytes + n, s.streamPending.begin() + static_cast<std::ptrdiff_t>(position - s.streamFlushed));
        return true;
    }
    // Only a regular file can be written behind its end; a pipe or a device has taken the bytes.
    struct stat info {};
    // A range that begins in the file and ends in the pending bytes is refused. writeFailed
    // matters because streamFlushed then also counts bytes that never reached the file.
    if (s.writeFailed || position + n > s.streamFlushed || ::fstat(s.streamFd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    for (std::size_t done = 0; done < n;) {
        const ssize_t wrote = ::pwrite(s.streamFd, bytes + done, n - done, static_cast<off_t>(position + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool commitPrnStream() {
    OutDeviceState& s = g_outDevice;
    if (s.streamFd < 0)
        return !s.writeFailed;
    bool complete = flushPrnStream();
    if (complete && !s.streamTemp.empty()) {
        complete = syncReplacement(s.streamFd) && commitReplacement(s.streamTemp, s.streamTarget);
        // Once renamed, the temporary is forgotten so that the later close only closes the
        // descriptor. After a failure writeFailed makes that close discard the output instead of
        // trying the rename again.
        if (complete)
            s.streamTemp.clear();
    }
    if (!complete)
        failPrnWrite();
    return complete;
}

bool closePrnStream() {
    OutDeviceState& s = g_outDevice;
    if (s.streamFd < 0)
        return !s.writeFailed;
    // An error set anywhere in the job, a cancel included, counts as incomplete output here even
    // if all bytes were written.
    const bool written = flushPrnStream() && g_errorState.code == kErrNone;
    bool complete = false;
    // closeFd stands before written so that the descriptor is closed even when the output is
    // incomplete; finishReplacement below keeps the same order.
    if (s.streamTemp.empty())
        complete = closeFd(s.streamFd) && written;
    else if (finishReplacement(s.streamFd) && written)
        complete = commitReplacement(s.streamTemp, s.streamTarget); // removes the temporary when it fails
    else
        discardReplacement(s.streamTemp);
    clearPrnStream();
    if (!complete)
        failPrnWrite();
    return complete;
}

void discardPrnStream() {
    OutDeviceState& s = g_outDevice;
    if (s.streamFd < 0)
        return;
    // Whatever the clean-up does to the error state is undone at the end, so the error that led
    // here survives.
    const ErrorState saved = g_errorState;
    ::close(s.streamFd);
    if (!s.streamTemp.empty())
        discardReplacement(s.streamTemp);
    clearPrnStream();
    g_errorState = saved;
}

bool openOutputDev(const char* driverName, int printMode) {
    OutDeviceState& s = g_outDevice;
    switch (printMode) {
    case kPrintPrinter:
        s.boundKind = kBoundNone;
        s.inner = OutDeviceOps{};
        s.boundKind = bindPrnDriver(&s.inner, driverName ? driverName : "");
        // A direct driver is copied into current and called with no layer between; a band driver
        // stays in inner, and current becomes the band device in front of it.
        if (s.boundKind == kBoundDirect)
            s.current = s.inner;
        else if (s.boundKind == kBoundBand)
            initBandDevice(&s.current);
        else
            return false;
        return true;
    case kPrintPictureFiles:
        if (!runPicOutSetup()) {
            if (g_errorState.code == 0)
                setError(kErrCancelled);
            return false;
        }
        initPicOutDevice(&s.inner);
        s.boundKind = kBoundBand;
        initBandDevice(&s.current);
        return true;
    case kPrintFax:
        s.inner = faxDeviceOps();
        s.boundKind = kBoundBand;
        initBandDevice(&s.current);
        return true;
    default:
        setError(kErrNoDriver);
        return false;
    }
}

void closeOutputDev(int /*printMode*/) {
    // Drivers are built in: there is no module to unload.
}

int setPrnStatusKeys(bool (*keyAvailable)(), int (*readKey)()) {
    g_outDevice.status.keyAvailable = keyAvailable;
    g_outDevice.status.readKey = readKey;
    return 0;
}

void checkPrnStatus() {
    PrnStatus& status = g_outDevice.status;
    if (status.cancel != 0) {
        setError(kErrCancelled);
        return;
    }
    if (status.portStatus != 0 && !askPrnStatus(status.portStatus))
        status.cancel = 1;
}

bool askPrnStatus(int status) {
    const char* text = nullptr;
    int topic = 0;
    // Two bits matter: 0x20 alone reports the cable, 0x08 alone a printer not on line, both
    // together missing or bad paper. A status of 0x30 gives 0x20 and the cable message; with
    // neither bit set nothing is shown.
    switch (status & 0x28) {
    case 0x20:
        text = "프린터 케이블이 연결되어 있지 않습니다."_jh;
        topic = 1080;
        break;
    case 0x08:
        text = "프린터가 온라인(On Line)상태가 아닙니다."_jh;
        topic = 1078;
        break;
    case 0x28:
        text = "용지가 없거나 용지상태가 나쁩니다."_jh;
        topic = 1081;
        break;
    default:
        return true;
    }
    if (showPrintMessage(text, topic) == kKeyEscape) {
        setError(kErrCancelled);
        return false;
    }
    return true;
}

} // namespace qel

/*
 * Gives the picture readers one seekable byte source over memory or a file descriptor, checks the
 * state their headers fill, and decodes rows from it. PicInput keeps its own position and a buffer
 * window, which fill() moves when a read leaves it. PictureRowDecoder works on the position of the
 * PicInput it was given, so for methods that read on in sequence nothing else may move that input
 * between rows.
 */
#include "objects/picture_input.h"

#include "base/fd_io.h"
#include "objects/picture_bmp_pcx.h"
#include "objects/picture_tiff.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

void resetPictureState(PictureState& state) {
    state = PictureState{};
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            state.palette[3 * i + c] = static_cast<uint8_t>(i);
}

PicInput::PicInput(std::span<const uint8_t> bytes) : m_memory(bytes), m_size(bytes.size()) {}

// A buffer size below 512 is raised, so fill() has room to read into even when 0 is passed. A
// descriptor that cannot be measured just marks the input as failed.
PicInput::PicInput(int fd, std::size_t bufferSize) : m_fd(fd), m_buffer(std::max<std::size_t>(bufferSize, 512)) {
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size < 0)
        m_failed = true;
    else
        m_size = static_cast<uint64_t>(info.st_size);
}

bool PicInput::seek(uint64_t pos) {
    // The position right behind the last byte is allowed; reading there meets the end.
    if (pos > m_size)
        return false;
    m_pos = pos;
    return true;
}

bool PicInput::fill() {
    if (m_failed || m_pos >= m_size)
        return false;
    // The descriptor's offset is set before each refill, so other code may move it between two
    // refills.
    if (lseek(m_fd, static_cast<off_t>(m_pos), SEEK_SET) < 0) {
        m_failed = true;
        return false;
    }
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(m_buffer.size(), m_size - m_pos));
    long got = readFd(m_fd, m_buffer.data(), want);
    if (got <= 0) {
        m_failed = true; // the file shrank or failed under us
        return false;
    }
    // A short read is no failure: the window is as long as what came, and the loop in read()
    // refills for the rest.
    m_bufferStart = m_pos;
    m_bufferLength = static_cast<std::size_t>(got);
    return true;
}

int PicInput::readByte() {
    if (m_pos >= m_size)
        return -1;
    if (m_fd < 0)
        return m_memory[m_pos++];
    if (m_pos < m_bufferStart || m_pos >= m_bufferStart + m_bufferLength)
        if (!fill())
            return -1;
    return m_buffer[m_pos++ - m_bufferStart];
}

bool PicInput::read(void* destination, std::size_t n) {
    auto* out = static_cast<uint8_t*>(destination);
    // When fewer than n bytes are left, those are still copied and the position moves to the end,
    // but the answer is false.
    std::size_t available = static_cast<std::size_t>(std::min<uint64_t>(n, remaining()));
    if (m_fd < 0) {
        if (available)
            std::memcpy(out, m_memory.data() + m_pos, available);
        m_pos += available;
        return available == n;
    }
    std::size_t done = 0;
    while (done < available) {
        if (m_pos < m_bufferStart || m_pos >= m_bufferStart + m_bufferLength)
            if (!fill())
                return false;
        std::size_t offset = static_cast<std::size_t>(m_pos - m_bufferStart);
        // A piece ends at the window's edge or at the wanted length, whichever comes first; a long
        // read takes several refills.
        std::size_t piece = std::min(available - done, m_bufferLength - offset);
        std::memcpy(out + done, m_buffer.data() + offset, piece);
        done += piece;
        m_pos += piece;
    }
    return done == n;
}

namespace {

// Bits of one pixel in each format; planar formats count one plane.
int pixelBits(int format) {
    switch (format) {
    case kPicMono:
    case kPicPlanar16:
    case kPicPlanar16v5:
        return 1;
    case kPicPacked16:
        return 4;
    case kPicGrey256:
    case kPicPalette256:
    case kPicPlanarRgb24:
        return 8;
    case kPicRgb24:
        return 24;
    default:
        // 0 marks an unknown format, which checkPictureState refuses.
        return 0;
    }
}

int planeCount(int format) {
    switch (format) {
    case kPicPlanar16:
    case kPicPlanar16v5:
        return 4;
    case kPicPlanarRgb24:
        return 3;
    default:
        return 1;
    }
}

} // namespace

bool checkPictureState(const PictureState& state, uint64_t inputSize) {
    if (state.width <= 0 || state.height <= 0 || state.width > kMaxPictureSide || state.height > kMaxPictureSide)
        return false;
    int bits = pixelBits(state.format);
    if (bits == 0)
        return false;
    std::size_t planes = static_cast<std::size_t>(planeCount(state.format));
    std::size_t plane = planes > 1 ? state.planeBytes : state.rowBytes;
    // Rounded up to whole bytes: 10 pixels of kPicPlanar16 need (10 + 7) / 8 = 2 bytes a plane.
    // The row must then have at least 4 * 2 = 8 bytes and at most 16 * 2 + 64 = 96, which bounds
    // the row buffers.
    std::size_t needed = (static_cast<std::size_t>(state.width) * static_cast<std::size_t>(bits) + 7) / 8;
    if (plane < needed || state.rowBytes < plane * planes || state.rowBytes > 16 * needed + 64)
        return false;
    // Must come before the length test below, whose subtraction would otherwise wrap.
    if (state.dataPos > inputSize)
        return false;
    // For these methods the data length follows from the state, so a file that is too short is
    // refused before any row is drawn.
    if (state.method == kDecodeRaw || state.method == kDecodeBottomUp) {
        uint64_t data = uint64_t(state.rowBytes) * uint64_t(state.height);
        if (data > inputSize - state.dataPos)
            return false;
    }
    for (uint64_t strip : state.strips)
        if (strip > inputSize)
            return false;
    return true;
}

PictureRowDecoder::PictureRowDecoder(PicInput& input, const PictureState& state) : m_input(input), m_state(state) {
    // These two methods read plain rows from the start of the input; for GIF they are the rows
    // decodeGifToFile put out.
    uint64_t start = state.method == kDecodeLzwFile || state.method == kDecodeGifFile ? 0 : state.dataPos;
    if (!m_input.seek(start))
        m_broken = true;
}

bool PictureRowDecoder::nextRow(uint8_t* row) {
    const std::size_t length = m_state.rowBytes;
    // Cleared first, so that a call after the last row or after a failure gives zeros and not old
    // contents. The buffer must hold rowBytes bytes.
    std::memset(row, 0, length);
    if (m_broken || m_next >= m_state.height)
        return false;
    bool ok = false;
    switch (m_state.method) {
    case kDecodeRaw:
    case kDecodeLzwFile:
    case kDecodeGifFile:
        ok = m_input.read(row, length);
        break;
    case kDecodeBottomUp: {
        // The last stored row is the top one: with height 3 the first call reads stored row 2.
        uint64_t pos = m_state.dataPos + uint64_t(m_state.height - m_next - 1) * length;
        ok = m_input.readAt(pos, row, length);
        break;
    }
    case kDecodePcxRun:
        ok = decodePcxRow(m_input, row, length);
        break;
    case kDecodeG3:
        ok = decodeG3Row(m_input, row, m_state.width) > 0;
        break;
    case kDecodePackBits:
        ok = decodePackBitsRow(m_input, row, length);
        break;
    default:
        break;
    }
    if (ok && m_state.bgrRows && m_state.format == kPicRgb24)
        for (std::size_t x = 0; x + 2 < length; x += 3)
            std::swap(row[x], row[x + 2]);
    if (!ok) {
        // One failed row ends the decoding for good, since the start of the next row is no longer
        // known in a compressed stream.
        m_broken = true;
        std::memset(row, 0, length);
    }
    ++m_next;
    return ok;
}

bool PictureRowDecoder::skipTo(int32_t target, uint8_t* scratchRow) {
    // Rows are decoded to pass over them, because a run-length or G3 row has no start known
    // beforehand. A target already passed moves nothing back.
    while (m_next < target)
        if (!nextRow(scratchRow))
            return false;
    return !m_broken;
}

} // namespace qel

#include "objects/picture_raster.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/install_dirs.h"
#include "base/memory.h"
#include "core/doc_ui_hooks.h"
#include "objects/frame_obj.h"
#include "objects/picture_obj.h"
#include "objects/picture_tiff.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "storage/file_names.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace qel {

namespace {

constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};
constexpr uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr uint8_t kCluster8[8][8] = {
    {60, 57, 51, 45, 42, 48, 55, 61}, {58, 39, 35, 33, 29, 25, 20, 38}, {53, 24, 19, 16, 7, 11, 17, 21},
    {43, 28, 10, 0, 1, 4, 12, 26},    {46, 32, 6, 3, 2, 8, 13, 30},     {50, 23, 15, 9, 5, 14, 18, 37},
    {59, 41, 22, 27, 31, 34, 36, 40}, {63, 56, 54, 47, 44, 49, 52, 62},
};
constexpr uint8_t kCluster6[6][6] = {
    {32, 29, 23, 20, 26, 33}, {27, 19, 16, 7, 11, 17}, {21, 10, 0, 1, 4, 12},
    {24, 6, 3, 2, 8, 13},     {31, 15, 9, 5, 14, 18},  {35, 30, 25, 22, 28, 34},
};
// Colour outputs of printers: one threshold table for all three channels.
constexpr uint8_t kColourTable8[8][8] = {
    {237, 65, 188, 35, 230, 60, 182, 32}, {14, 142, 3, 100, 12, 136, 2, 95},    {165, 24, 212, 49, 159, 21, 206, 45},
    {1, 81, 7, 120, 1, 77, 6, 115},       {230, 60, 182, 32, 237, 65, 188, 35}, {12, 136, 2, 95, 14, 142, 3, 100},
    {159, 21, 206, 45, 165, 24, 212, 49}, {1, 77, 6, 115, 1, 81, 7, 120},
};

int bayerThreshold(int y, int x) {
    return (255 * kBayer8[y & 7][x & 7] + 255) / 65;
}

int colourCount(int format) {
    switch (format) {
    case kPicMono:
        return 2;
    case kPicPlanar16:
    case kPicPacked16:
    case kPicPlanar16v5:
        return 16;
    case kPicGrey256:
    case kPicPalette256:
        return 256;
    default:
        return 1 << 24;
    }
}

void setInk(uint8_t* row, int x) {
    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

} // namespace

std::array<uint8_t, 256> buildGreyTable(const std::array<uint8_t, 768>& palette) {
    std::array<int, 256> g{};
    for (int i = 0; i < 256; ++i)
        g[i] = (30 * palette[3 * i] + 59 * palette[3 * i + 1] + 11 * palette[3 * i + 2] + 50) / 100;
    auto [low, high] = std::minmax_element(g.begin(), g.end());
    int lo = *low, hi = *high;
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(hi == lo ? g[i] : (g[i] - lo) * 255 / (hi - lo));
    return table;
}

void invertRowBuf(uint8_t* row, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        row[i] = static_cast<uint8_t>(~row[i]);
}

RowConverter::RowConverter(const PictureState& state, int outWidth, int planes, int halftone)
    : m_state(state), m_width(outWidth), m_halftone(halftone), m_colours(colourCount(state.format)) {
    m_planes = m_colours == 2 ? 1 : planes;
    m_rowLength = (std::size_t(outWidth) + 7) / 8 * std::size_t(m_planes);
    m_columns.resize(std::size_t(outWidth) + 1);
    for (int x = 0; x <= outWidth; ++x)
        m_columns[std::size_t(x)] = static_cast<int>(int64_t(x) * state.width / std::max(outWidth, 1));
    // Black-and-white pictures keep the palette's two entries as they are; others are stretched.
    if (m_colours == 2)
        for (int i = 0; i < 2; ++i)
            m_grey[i] = static_cast<uint8_t>(
                (30 * state.palette[3 * i] + 59 * state.palette[3 * i + 1] + 11 * state.palette[3 * i + 2] + 50) / 100);
    else
        m_grey = buildGreyTable(state.palette);
    if (m_planes == 1 && m_colours > 16 && halftone < 12)
        for (auto& row : m_error)
            row.assign(std::size_t(outWidth) + 4, 0);
}

void RowConverter::rgb(const uint8_t* s, int sx, int out[3]) const {
    const std::size_t x = std::size_t(sx);
    const std::size_t plane = m_state.planeBytes;
    int index = 0;
    switch (m_state.format) {
    case kPicRgb24:
        for (int c = 0; c < 3; ++c)
            out[c] = s[3 * x + std::size_t(c)];
        return;
    case kPicPlanarRgb24:
        for (int c = 0; c < 3; ++c)
            out[c] = s[std::size_t(c) * plane + x];
        return;
    case kPicMono:
        index = s[x >> 3] >> (7 - (x & 7)) & 1;
        break;
    case kPicPacked16:
        index = x & 1 ? s[x >> 1] & 15 : s[x >> 1] >> 4;
        break;
    case kPicPlanar16:
    case kPicPlanar16v5:
        for (int k = 0; k < 4; ++k)
            index |= (s[std::size_t(k) * plane + (x >> 3)] >> (7 - (x & 7)) & 1) << k;
        break;
    default:
        index = s[x];
        break;
    }
    for (int c = 0; c < 3; ++c)
        out[c] = m_state.palette[3 * std::size_t(index) + std::size_t(c)];
}

int RowConverter::grey(const uint8_t* s, int sx) const {
    const std::size_t x = std::size_t(sx);
    switch (m_state.format) {
    case kPicMono:
        return m_grey[s[x >> 3] >> (7 - (x & 7)) & 1];
    case kPicGrey256:
    case kPicPalette256:
        return m_grey[s[x]];
    case kPicRgb24:
    case kPicPlanarRgb24: {
        int c[3];
        rgb(s, sx, c);
        return (30 * c[0] + 59 * c[1] + 11 * c[2] + 50) / 100;
    }
    default: {
        int index = 0;
        const std::size_t plane = m_state.planeBytes;
        if (m_state.format == kPicPacked16)
            index = x & 1 ? s[x >> 1] & 15 : s[x >> 1] >> 4;
        else
            for (int k = 0; k < 4; ++k)
                index |= (s[std::size_t(k) * plane + (x >> 3)] >> (7 - (x & 7)) & 1) << k;
        return m_grey[std::size_t(index)];
    }
    }
}

// Error diffusion over three rows: 8 and 4 to the right on this row, 2 4 8 4 2 on the next, 1 2 4 2
// 1 on the one after, out of 42.
void RowConverter::stucki(const uint8_t* source, int y, uint8_t* out) {
    (void)y;
    std::vector<int>& here = m_error[0];
    std::vector<int>& next = m_error[1];
    std::vector<int>& after = m_error[2];
    for (int x = 0; x < m_width; ++x) {
        const std::size_t i = std::size_t(x) + 2;
        int value = grey(source, m_columns[std::size_t(x)]) + here[i];
        int e;
        if (value <= 127) {
            setInk(out, x);
            e = value;
        } else {
            e = value - 255;
        }
        if (x < 2 || x >= m_width - 2)
            continue; // the two columns at each edge are only thresholded
        here[i + 1] += e * 8 / 42;
        here[i + 2] += e * 4 / 42;
        next[i - 2] += e / 21;
        next[i - 1] += e * 4 / 42;
        next[i] += e * 8 / 42;
        next[i + 1] += e * 4 / 42;
        next[i + 2] += e / 21;
        after[i - 2] += e / 42;
        after[i - 1] += e / 21;
        after[i] += e * 4 / 42;
        after[i + 1] += e / 21;
        after[i + 2] += e / 42;
    }
    std::swap(m_error[0], m_error[1]);
    std::swap(m_error[1], m_error[2]);
    std::fill(m_error[2].begin(), m_error[2].end(), 0);
}

void RowConverter::convert(const uint8_t* source, int y, uint8_t* out) {
    std::memset(out, 0, m_rowLength);
    const std::size_t planeLength = (std::size_t(m_width) + 7) / 8;
    if (m_planes == 1) {
        if (m_colours == 2) {
            for (int x = 0; x < m_width; ++x)
                if (grey(source, m_columns[std::size_t(x)]) < 128)
                    setInk(out, x);
            return;
        }
        if (m_halftone < 12 && m_colours > 16)
            return stucki(source, y, out);
        for (int x = 0; x < m_width; ++x) {
            int t;
            if (m_halftone < 12) {
                t = bayerThreshold(y, x);
            } else if (m_halftone < 16) {
                int shift = (y % 12 >= 3 && y % 12 <= 8) ? 3 : 0;
                t = (255 * kCluster6[y % 6][(x + shift) % 6] + 255) / 37;
            } else {
                int shift = (y & 8) ? 4 : 0;
                t = (255 * kCluster8[y & 7][(x + shift) & 7] + 255) / 65;
            }
            if (t >= grey(source, m_columns[std::size_t(x)]))
                setInk(out, x);
        }
        return;
    }
    // Four planes: blue, green, red and intensity, each channel against one threshold.
    for (int x = 0; x < m_width; ++x) {
        int c[3];
        rgb(source, m_columns[std::size_t(x)], c);
        int t = m_halftone == 4 ? 16 * kBayer4[y & 3][x & 3] + 15 : kColourTable8[y & 7][x & 7];
        bool any = false;
        for (int k = 0; k < 3; ++k)
            if (c[2 - k] > t) { // plane 0 blue, 1 green, 2 red
                setInk(out + std::size_t(k) * planeLength, x);
                any = true;
            }
        if (any && m_planes == 4)
            setInk(out + 3 * planeLength, x);
    }
}

namespace {

// Puts rows of a render at the device position, leaving out what lies outside the clip rectangle
// (device pixels); columns left of the clip are shifted out bit by bit.
void putClipped(const uint8_t* rows, int width, int height, int planes, int x, int y, int clipX1, int clipY1,
                int clipX2, int clipY2) {
    const std::size_t planeLength = (std::size_t(width) + 7) / 8;
    const std::size_t rowLength = planeLength * std::size_t(planes);
    int firstCol = std::max(0, clipX1 - x), lastCol = std::min(width, clipX2 - x);
    int firstRow = std::max(0, clipY1 - y), lastRow = std::min(height, clipY2 - y);
    if (firstCol >= lastCol || firstRow >= lastRow)
        return;
    const int outWidth = lastCol - firstCol;
    if (firstCol == 0 && outWidth == width) {
        putDevBitmap(x, y + firstRow, width, lastRow - firstRow, rows + std::size_t(firstRow) * rowLength, planes);
        return;
    }
    const std::size_t outPlane = (std::size_t(outWidth) + 7) / 8;
    std::vector<uint8_t> row(outPlane * std::size_t(planes));
    for (int r = firstRow; r < lastRow; ++r) {
        std::fill(row.begin(), row.end(), 0);
        const uint8_t* in = rows + std::size_t(r) * rowLength;
        for (int p = 0; p < planes; ++p)
            for (int c = 0; c < outWidth; ++c) {
                int sc = c + firstCol;
                if (in[std::size_t(p) * planeLength + std::size_t(sc >> 3)] & (0x80 >> (sc & 7)))
                    row[std::size_t(p) * outPlane + std::size_t(c >> 3)] |= static_cast<uint8_t>(0x80 >> (c & 7));
            }
        putDevBitmap(x + firstCol, y + r, outWidth, 1, row.data(), planes);
    }
}

void releaseSlot(PicCacheSlot* slot) {
    freeMem(slot->rows);
    *slot = PicCacheSlot{};
}

PicCacheSlot* slotOf(PictureObj* picture, int i) {
    if (!picture->caches[std::size_t(i)]) {
        void* block = allocMem(sizeof(PicCacheSlot));
        if (!block)
            return nullptr;
        picture->caches[std::size_t(i)] = new (block) PicCacheSlot{};
    }
    return static_cast<PicCacheSlot*>(picture->caches[std::size_t(i)]);
}

// LZW pictures are decoded into a scratch file first; the file is removed when the draw ends.
struct ScratchFile {
    std::string name;
    int fd = -1;
    ~ScratchFile() {
        if (fd >= 0)
            closeFd(fd);
        if (!name.empty())
            unlink(name.c_str());
    }
};

constexpr std::size_t kMaxRenderBytes = std::size_t(256) << 20;

} // namespace

bool drawRasterPicture(PicInput& input, PictureState& state, PictureObj* picture, const PictureArea& area,
                       int halftone) {
    int w = picture->hScale >= 1 && picture->hScale <= 1000 ? state.width * picture->hScale * 18 / 300 : area.boxW;
    int h = picture->vScale >= 1 && picture->vScale <= 1000 ? state.height * picture->vScale * 18 / 300 : area.boxH;
    w = docToDevX(w);
    h = docToDevY(h);
    if (w <= 0 || h <= 0)
        return true;
    const int planes = g_devScale.planes == 4 && colourCount(state.format) > 2 ? 4 : 1;
    int x = area.originX, y = area.originY;
    docToDevXY(&x, &y);
    int clipX1 = area.boxX, clipY1 = area.boxY, clipX2 = area.boxX + area.boxW, clipY2 = area.boxY + area.boxH;
    docToDevXY(&clipX1, &clipY1);
    docToDevXY(&clipX2, &clipY2);

    // A render of the same size and planes is put as it stands; else the oldest slot is refilled.
    int oldest = 0;
    int32_t oldestAge = INT32_MAX;
    for (int i = 0; i < kPictureCacheSlots; ++i) {
        auto* slot = static_cast<PicCacheSlot*>(picture->caches[std::size_t(i)]);
        int32_t age = slot ? slot->age : 0;
        if (slot && slot->spill && slot->rows && slot->width == w && slot->height == h && slot->planes == planes) {
            slot->age = ++g_picCounters.ageClock;
            putClipped(slot->rows, w, h, planes, x, y, clipX1, clipY1, clipX2, clipY2);
            return true;
        }
        if (age < oldestAge) {
            oldestAge = age;
            oldest = i;
        }
    }
    PicCacheSlot* slot = slotOf(picture, oldest);
    if (!slot)
        return false;
    releaseSlot(slot);
    ++g_picCounters.decodeRuns;

    ScratchFile scratch;
    PicInput* rows = &input;
    PicInput scratchInput{std::span<const uint8_t>()};
    if (state.method == kDecodeLzwFile) {
        if (makeTempName(installDir(kDirTemp) + "qel", scratch.name, ".$$b") != 0)
            return false;
        scratch.fd = ::open(scratch.name.c_str(), O_RDWR | O_CLOEXEC);
        if (scratch.fd < 0)
            return false;
        bool written =
            decodeLzwToFile(input, state, [&](const uint8_t* p, std::size_t n) { return writeFd(scratch.fd, p, n); });
        if (!written)
            return setError(kErrDiskFull), false;
        scratchInput = PicInput(scratch.fd, 10240);
        rows = &scratchInput;
    }

    RowConverter converter(state, w, planes, halftone);
    const std::size_t rowLength = converter.rowLength();
    if (rowLength * std::size_t(h) > kMaxRenderBytes)
        return setError(kErrOutOfMemory), false;
    auto* render = static_cast<uint8_t*>(allocMem(rowLength * std::size_t(h)));
    std::vector<uint8_t> source(state.rowBytes + 8, 0);
    if (!render)
        return false;
    std::memset(render, 0, rowLength * std::size_t(h));
    PictureRowDecoder decoder(*rows, state);
    const bool invert = (picture->flags & kFramePictureReverse) != 0;
    int32_t current = -1;
    bool stopped = false;
    for (int r = 0; r < h; ++r) {
        if ((g_devScale.mode == kPrintNone && isKeyWaiting()) || checkDrawAbort() != 0) {
            stopped = true;
            break;
        }
        int32_t sourceRow = static_cast<int32_t>(int64_t(r) * state.height / h);
        if (sourceRow != current) {
            decoder.skipTo(sourceRow, source.data());
            decoder.nextRow(source.data());
            current = sourceRow;
        }
        uint8_t* out = render + std::size_t(r) * rowLength;
        converter.convert(source.data(), r, out);
        if (invert)
            invertRowBuf(out, rowLength);
    }
    putClipped(render, w, h, planes, x, y, clipX1, clipY1, clipX2, clipY2);
    if (stopped) {
        freeMem(render);
        return false;
    }
    slot->rows = render;
    slot->width = w;
    slot->height = h;
    slot->planes = static_cast<int16_t>(planes);
    slot->spill = static_cast<int16_t>(g_picCounters.nextSpill);
    slot->age = ++g_picCounters.ageClock;
    return true;
}

} // namespace qel

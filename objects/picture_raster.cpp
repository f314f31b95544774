#include "objects/picture_raster.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/install_dirs.h"
#include "base/memory.h"
#include "core/bridge/doc_ui_hooks.h"
#include "objects/frame_obj.h"
#include "objects/picture_obj.h"
#include "objects/picture_tiff.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/print/out_device.h"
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

RowConverter::RowConverter(const PictureState& state, int outWidth, int planes, int halftone, bool blocks)
    : m_state(state), m_width(outWidth), m_halftone(halftone), m_colours(colourCount(state.format)) {
    m_planes = m_colours == 2 ? 1 : planes >= 24 ? (m_colours > 256 ? 24 : 4) : planes;
    m_rowLength = m_planes == 24 ? 3 * std::size_t(outWidth) : (std::size_t(outWidth) + 7) / 8 * std::size_t(m_planes);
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
    setupDirect();
    m_blocks = blocks && m_planes == 4 && m_colours >= 256;
}

namespace {

// The 16 colours as the display shows them (0xRRGGBB): index bits 1 blue, 2 green, 4 red, 8 bright.
constexpr uint32_t kDisplay16[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// The display colour that is exactly this red, green and blue; -1 when none is.
int exactDisplayIndex(const int* rgb) {
    const uint32_t colour = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
    for (int i = 0; i < 16; ++i)
        if (kDisplay16[i] == colour)
            return i;
    return -1;
}

// Entry i of the standard 16-colour palette of pictures, red, green, blue: dark grey at 7, light
// grey at 8; with redLow index bit 1 is red and bit 4 blue, else bit 1 blue and bit 4 red.
int standardChannel(int i, int c, bool redLow) {
    if (i == 7)
        return 128;
    if (i == 8)
        return 192;
    const int level = i & 8 ? 255 : 128;
    const int bit = c == 1 ? 2 : (c == 0) == redLow ? 1 : 4;
    return i & bit ? level : 0;
}

bool isGrey(const uint8_t* rgb, int level) {
    return rgb[0] == level && rgb[1] == level && rgb[2] == level;
}

} // namespace

// A 16-colour picture whose palette is the standard one (in either bit layout) is copied index
// bit by index bit into the four planes. When its 7 and 8 are light and dark grey (or the paler
// pair 170 and 85) they are the display's own and are not compared; else they are compared and
// exchanged when drawing.
void RowConverter::setupDirect() {
    if (m_colours != 16 || m_planes != 4)
        return;
    const uint8_t* p = m_state.palette.data();
    const bool keep78 = (isGrey(p + 21, 192) && isGrey(p + 24, 128)) || (isGrey(p + 21, 170) && isGrey(p + 24, 85));
    for (bool redLow : {false, true}) {
        bool match = true;
        for (int i = 0; i < 16 && match; ++i) {
            if (keep78 && (i == 7 || i == 8))
                continue;
            for (int c = 0; c < 3; ++c) {
                int value = p[3 * i + c];
                if (i < 7 && value == 192)
                    value = 128;
                match = match && value == standardChannel(i, c, redLow);
            }
        }
        if (match) {
            m_direct = true;
            m_swap78 = !keep78;
            m_redLowBit = redLow;
            return;
        }
    }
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
    case kPicPlanar16:
    case kPicPlanar16v5:
        index = index16(s, sx);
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
    default:
        return m_grey[std::size_t(index16(s, sx))];
    }
}

int RowConverter::index16(const uint8_t* s, int sx) const {
    const std::size_t x = std::size_t(sx);
    if (m_state.format == kPicPacked16)
        return x & 1 ? s[x >> 1] & 15 : s[x >> 1] >> 4;
    int index = 0;
    for (int k = 0; k < 4; ++k)
        index |= (s[std::size_t(k) * m_state.planeBytes + (x >> 3)] >> (7 - (x & 7)) & 1) << k;
    return index;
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
    if (m_planes == 24) {
        // Byte planes for the device, which scales them itself: blue, green, red.
        for (int x = 0; x < m_width; ++x) {
            int c[3];
            rgb(source, m_columns[std::size_t(x)], c);
            for (int k = 0; k < 3; ++k)
                out[std::size_t(k) * std::size_t(m_width) + std::size_t(x)] = static_cast<uint8_t>(c[2 - k]);
        }
        return;
    }
    if (m_direct) {
        for (int x = 0; x < m_width; ++x) {
            int index = index16(source, m_columns[std::size_t(x)]);
            if (m_swap78 && (index == 7 || index == 8))
                index ^= 15;
            const bool blue = index & (m_redLowBit ? 4 : 1), red = index & (m_redLowBit ? 1 : 4);
            const bool bits[4] = {blue, (index & 2) != 0, red, (index & 8) != 0};
            for (int k = 0; k < 4; ++k)
                if (bits[k])
                    setInk(out + std::size_t(k) * planeLength, x);
        }
        return;
    }
    // Four planes: blue, green, red and intensity, each channel against one threshold.
    for (int x = 0; x < m_width; ++x) {
        int c[3];
        rgb(source, m_columns[std::size_t(x)], c);
        // Thresholds half a step above each level of the matrix: full channels ink everywhere.
        int t = m_halftone == 4 ? 16 * kBayer4[y & 3][x & 3] + 8 : kColourTable8[y & 7][x & 7];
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

// Rows are made in pairs, as 2 x 2 blocks of pixels, by an ordered dither: dark pixels (all
// channels below 128) are doubled and shown without the bright bit, each channel thresholded by the
// 4 x 4 Bayer matrix half a step above each level. A pixel whose colour the display shows exactly is
// shown as that colour, so pictures drawn in the display's own colours show without speckles. (An
// error carried from block to block made exact colours speckle too and, kept to 0..255, only ever
// pushed toward light.)
void RowConverter::convertPair(const uint8_t* top, const uint8_t* bottom, int y, uint8_t* outTop, uint8_t* outBottom) {
    std::memset(outTop, 0, m_rowLength);
    std::memset(outBottom, 0, m_rowLength);
    const std::size_t planeLength = (std::size_t(m_width) + 7) / 8;
    for (int dy = 0; dy < 2; ++dy)
        for (int x = 0; x < m_width; ++x) {
            int v[3];
            rgb(dy ? bottom : top, m_columns[std::size_t(x)], v);
            int index = exactDisplayIndex(v);
            if (index < 0) {
                const bool dark = v[0] < 128 && v[1] < 128 && v[2] < 128;
                const int threshold = 16 * kBayer4[(y + dy) & 3][x & 3] + 8;
                index = 0;
                for (int c = 0; c < 3; ++c)
                    if ((dark ? 2 * v[c] : v[c]) > threshold)
                        index |= 4 >> c; // red 4, green 2, blue 1
                if (!dark && index)
                    index |= 8;
            }
            uint8_t* out = dy ? outBottom : outTop;
            for (int k = 0; k < 4; ++k)
                if (index & (1 << k))
                    setInk(out + std::size_t(k) * planeLength, x);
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

// The spill file of a printed render, by its number; -1 when the job that wrote it has ended.
int openSpillFile(int number) {
    auto it = g_picCounters.spillFiles.find(number);
    return it == g_picCounters.spillFiles.end() ? -1 : ::open(it->second.c_str(), O_RDWR | O_CLOEXEC);
}

void deleteSpillFile(int number) {
    auto it = g_picCounters.spillFiles.find(number);
    if (it == g_picCounters.spillFiles.end())
        return;
    unlink(it->second.c_str());
    g_picCounters.spillFiles.erase(it);
}

PicCacheSlot* slotOf(PictureObj* picture, int i) {
    if (!picture->caches[std::size_t(i)]) {
        void* block = allocMem(sizeof(PicCacheSlot));
        if (!block)
            return nullptr;
        auto* slot = new (block) PicCacheSlot{};
        try {
            g_picCounters.liveSlots.push_back(slot);
        } catch (const std::bad_alloc&) {
            freeMem(block);
            return nullptr;
        }
        picture->caches[std::size_t(i)] = slot;
    }
    return static_cast<PicCacheSlot*>(picture->caches[std::size_t(i)]);
}

// A temporary file of one draw (the LZW scratch file, a spill file being written): closed and
// removed when the draw ends, unless its name was handed on.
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

// Puts rows first..last of a spilled render, as many whole rows at a time as the buffer holds.
bool playSpillFile(int fd, int first, int last, std::size_t rowLength, std::size_t bufferSize, int w, int planes, int x,
                   int y, const int clip[4]) {
    // A buffer that cannot be had is tried at half the size, down to 5120 bytes.
    const int savedError = g_errorState.code;
    uint8_t* buffer = nullptr;
    for (;;) {
        buffer = static_cast<uint8_t*>(allocMem(std::max(bufferSize, rowLength)));
        if (buffer || bufferSize <= 5120)
            break;
        bufferSize /= 2;
    }
    if (!buffer)
        return false;
    setError(savedError);
    bufferSize = std::max(bufferSize, rowLength);
    const int rowsAtOnce = static_cast<int>(bufferSize / rowLength);
    bool done = true;
    for (int r = first; r <= last && done; r += rowsAtOnce) {
        const int n = std::min(rowsAtOnce, last - r + 1);
        const std::size_t bytes = std::size_t(n) * rowLength;
        done = lseek(fd, off_t(std::size_t(r) * rowLength), SEEK_SET) >= 0 && readFd(fd, buffer, bytes) == long(bytes);
        if (done)
            putClipped(buffer, w, n, planes, x, y + r, clip[0], clip[1], clip[2], clip[3]);
    }
    freeMem(buffer);
    return done;
}

// Plays a spilled render back: only the rows that fall into the band being printed when the
// page goes out in bands.
bool playSpill(int fd, int w, int h, int planes, std::size_t rowLength, bool coloured, int x, int y,
               const int clip[4]) {
    int first = 0, last = h - 1;
    if (g_outDevice.boundKind == kBoundBand) {
        while (first < h && !devIsRectVisible(x, y + first, 20000, 1))
            ++first;
        while (last >= first && !devIsRectVisible(x, y + last, 20000, 1))
            --last;
    }
    if (first > last)
        return true;
    const std::size_t bufferSize = g_devScale.mode == kPrintPrinter && planes >= 2 && coloured ? 24576 : 10240;
    return playSpillFile(fd, first, last, rowLength, bufferSize, w, planes, x, y, clip);
}

} // namespace

void releasePicSlot(PicCacheSlot* slot) {
    freeMem(slot->rows);
    if (slot->spill && !slot->rows)
        deleteSpillFile(slot->spill);
    *slot = PicCacheSlot{};
}

void dropPictureSpills() {
    for (const auto& [number, name] : g_picCounters.spillFiles)
        unlink(name.c_str());
    g_picCounters.spillFiles.clear();
}

namespace {

// Where and how big the picture goes on the current output, in device dots.
struct RenderPlace {
    int w = 0, h = 0;
    int planes = 1;
    int x = 0, y = 0;
    int clip[4] = {};
    bool printing = false;
    bool coloured = false;
    PictureSource source;
    int halftone = 0;
    bool reverse = false;
};

RenderPlace placeOf(const PictureState& state, const PictureObj* picture, const PictureArea& area, int halftone) {
    RenderPlace p;
    p.source = state.source;
    p.halftone = halftone;
    p.reverse = (picture->flags & kFramePictureReverse) != 0;
    int w = picture->hScale >= 1 && picture->hScale <= 1000 ? state.width * picture->hScale * 18 / 300 : area.boxW;
    int h = picture->vScale >= 1 && picture->vScale <= 1000 ? state.height * picture->vScale * 18 / 300 : area.boxH;
    p.w = docToDevX(w);
    p.h = docToDevY(h);
    p.printing = g_devScale.mode >= kPrintPrinter;
    p.coloured = colourCount(state.format) > 2;
    p.planes = g_devScale.planes == 4 && p.coloured ? 4 : 1;
    p.x = area.originX;
    p.y = area.originY;
    docToDevXY(&p.x, &p.y);
    p.clip[0] = area.boxX;
    p.clip[1] = area.boxY;
    p.clip[2] = area.boxX + area.boxW;
    p.clip[3] = area.boxY + area.boxH;
    docToDevXY(&p.clip[0], &p.clip[1]);
    docToDevXY(&p.clip[2], &p.clip[3]);
    return p;
}

bool holdsRenderFor(const PicCacheSlot& slot, const RenderPlace& p) {
    return slot.spill && slot.width == p.w && slot.height == p.h && slot.planes == p.planes &&
           slot.source == p.source && slot.halftone == p.halftone && slot.reverse == p.reverse;
}

// Puts a kept render (on a printer, played back from its spill file while that lasts): 1 when put,
// 0 when that failed, -1 when the slot cannot serve this output.
int putFromSlot(PicCacheSlot& slot, const RenderPlace& p) {
    if (!p.printing && slot.rows) {
        slot.age = ++g_picCounters.ageClock;
        putClipped(slot.rows, p.w, p.h, p.planes, p.x, p.y, p.clip[0], p.clip[1], p.clip[2], p.clip[3]);
        return 1;
    }
    int fd = p.printing && !slot.rows ? openSpillFile(slot.spill) : -1;
    if (fd < 0)
        return -1;
    slot.age = ++g_picCounters.ageClock;
    const std::size_t rowLength = (std::size_t(p.w) + 7) / 8 * std::size_t(p.planes);
    const bool played = playSpill(fd, p.w, p.h, p.planes, rowLength, p.coloured, p.x, p.y, p.clip);
    closeFd(fd);
    return played ? 1 : 0;
}

// A render of the same file, size and planes is put as it stands, the picture's own first, then one
// another frame of the same file made: 1 when put, 0 when that failed, -1 when there is none;
// `oldest` is then the picture's slot to fill again.
int putFromCache(PictureObj* picture, const RenderPlace& p, int* oldest) {
    *oldest = 0;
    int32_t oldestAge = INT32_MAX;
    for (int i = 0; i < kPictureCacheSlots; ++i) {
        auto* slot = static_cast<PicCacheSlot*>(picture->caches[std::size_t(i)]);
        int32_t age = slot ? slot->age : 0;
        if (slot && holdsRenderFor(*slot, p))
            if (const int put = putFromSlot(*slot, p); put >= 0)
                return put;
        if (age < oldestAge) {
            oldestAge = age;
            *oldest = i;
        }
    }
    if (!p.source.known())
        return -1;
    for (PicCacheSlot* slot : g_picCounters.liveSlots)
        if (holdsRenderFor(*slot, p))
            if (const int put = putFromSlot(*slot, p); put >= 0)
                return put;
    return -1;
}

void keepRenderSource(PicCacheSlot* slot, const RenderPlace& p) {
    slot->source = p.source;
    slot->halftone = static_cast<int8_t>(p.halftone);
    slot->reverse = p.reverse;
}

} // namespace

bool putCachedRender(PictureObj* picture, const PictureState& state, const PictureArea& area, int halftone,
                     bool* drawn) {
    const RenderPlace p = placeOf(state, picture, area, halftone);
    if (p.w <= 0 || p.h <= 0) {
        *drawn = true;
        return true;
    }
    int oldest = 0;
    const int put = putFromCache(picture, p, &oldest);
    *drawn = put == 1;
    return put >= 0;
}

bool drawRasterPicture(PicInput& input, PictureState& state, PictureObj* picture, const PictureArea& area,
                       int halftone) {
    const RenderPlace place = placeOf(state, picture, area, halftone);
    if (place.w <= 0 || place.h <= 0)
        return true;
    const int w = place.w, h = place.h, planes = place.planes, x = place.x, y = place.y;
    const bool printing = place.printing;
    const int* clip = place.clip;
    int oldest = 0;
    if (const int put = putFromCache(picture, place, &oldest); put >= 0)
        return put == 1;
    PicCacheSlot* slot = slotOf(picture, oldest);
    if (!slot)
        return false;
    releasePicSlot(slot);
    ++g_picCounters.decodeRuns;

    // A printer's render goes to a spill file of its own, kept until the job ends.
    int spillNumber = 0;
    ScratchFile spill;
    if (printing) {
        if (makeTempName(installDir(kDirTemp) + "qel", spill.name, ".$$b") != 0)
            return false;
        spill.fd = ::open(spill.name.c_str(), O_RDWR | O_CLOEXEC);
        if (spill.fd < 0)
            return false;
        spillNumber = g_picCounters.nextSpill++;
        setJobEndHook(dropPictureSpills);
    }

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

    RowConverter converter(state, w, planes, halftone, !printing);
    const std::size_t rowLength = converter.rowLength();
    if (!printing && rowLength * std::size_t(h) > kMaxRenderBytes)
        return setError(kErrOutOfMemory), false;
    // The window keeps every row; a printer needs two at a time.
    const std::size_t renderRows = printing ? 2 : std::size_t(h);
    auto* render = static_cast<uint8_t*>(allocMem(rowLength * renderRows));
    std::vector<uint8_t> source(state.rowBytes + 8, 0), second, spare;
    if (!render)
        return false;
    std::memset(render, 0, rowLength * renderRows);
    PictureRowDecoder decoder(*rows, state);
    const bool invert = (picture->flags & kFramePictureReverse) != 0;
    int32_t current = -1;
    // Brings the source row that output row r samples into the buffer.
    auto sample = [&](int r, std::vector<uint8_t>& buffer) {
        int32_t sourceRow = static_cast<int32_t>(int64_t(r) * state.height / h);
        if (sourceRow != current) {
            decoder.skipTo(sourceRow, buffer.data());
            decoder.nextRow(buffer.data());
            current = sourceRow;
        }
    };
    if (converter.usesBlocks()) {
        second.assign(source.size(), 0);
        spare.assign(rowLength, 0);
    }
    bool stopped = false;
    for (int r = 0; r < h; ++r) {
        if ((g_devScale.mode == kPrintNone && isKeyWaiting()) || checkDrawAbort() != 0) {
            stopped = true;
            break;
        }
        uint8_t* out = render + (printing ? 0 : std::size_t(r) * rowLength);
        if (converter.usesBlocks()) {
            // Two output rows from the two source rows they sample.
            sample(r, source);
            second = source;
            if (r + 1 < h)
                sample(r + 1, second);
            uint8_t* below = r + 1 < h ? out + rowLength : spare.data();
            converter.convertPair(source.data(), second.data(), r, out, below);
            source.swap(second);
            if (invert) {
                invertRowBuf(out, rowLength);
                invertRowBuf(below, rowLength);
            }
            ++r;
            continue;
        }
        sample(r, source);
        converter.convert(source.data(), r, out);
        if (invert)
            invertRowBuf(out, rowLength);
        if (printing && !writeFd(spill.fd, out, rowLength)) {
            setError(kErrDiskFull);
            stopped = true;
            break;
        }
    }
    if (printing) {
        freeMem(render);
        if (stopped)
            return false; // the spill file goes with `spill`
        // The slot takes the spill file over; it lasts until the slot is emptied or the job ends.
        g_picCounters.spillFiles[spillNumber] = spill.name;
        spill.name.clear();
        slot->width = w;
        slot->height = h;
        slot->planes = static_cast<int16_t>(planes);
        slot->spill = static_cast<int16_t>(spillNumber);
        slot->age = ++g_picCounters.ageClock;
        keepRenderSource(slot, place);
        return playSpill(spill.fd, w, h, planes, rowLength, place.coloured, x, y, clip);
    }
    putClipped(render, w, h, planes, x, y, clip[0], clip[1], clip[2], clip[3]);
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
    keepRenderSource(slot, place);
    return true;
}

} // namespace qel

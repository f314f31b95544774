#include "render/fonts/outline_raster.h"

#include "render/fonts/font_file_format.h"
#include "render/fonts/glyph_cache.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace qel {

namespace {

using fontfile::readNumber;

// Device coordinates are 1/256 pixel, x to the right from the bitmap's left edge and y down from
// its top edge, so pixel (c, r) covers [256c, 256c + 256) x [256r, 256r + 256) and its centre is
// at (256c + 128, 256r + 128). Points are kept well inside int32 so that products fit int64.
constexpr int32_t kOne = 256;
constexpr int32_t kHalf = 128;
constexpr int64_t kCoordLimit = int64_t{1} << 28;
// Design units within which a point follows a stem edge, and the distance no match reaches.
constexpr int kStemReach = 10;
constexpr int kNoStemMatch = 50;
// Curves this small both ways are drawn through their control points.
constexpr int32_t kTinyCurve = 3;
constexpr int kMaxCurveDepth = 24;

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}

int32_t clampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// The cell between two neighbouring pixel centres: a curve that stays inside one such cell in x
// or in y crosses no sampling line of that direction between its ends.
int32_t centreCell(int32_t v) {
    return static_cast<int32_t>(floorDiv(int64_t{v} - kHalf, kOne));
}

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Contour {
    std::size_t first = 0;
    std::size_t end = 0;
};

struct Stem {
    int64_t nearDesign = 0;
    int64_t farDesign = 0;
    int32_t nearCorrection = 0;
    int32_t farCorrection = 0;
};

// A span of a sampling line that holds no pixel centre.
struct Dropout {
    int64_t line;
    int64_t from;
    int64_t to;
};

struct RasterWork {
    std::vector<Point> points;
    std::size_t limit = 0; // records the work space holds
    int workSize = 0;      // the pixel size it was sized for
    std::vector<Contour> contours;
    std::vector<Stem> hStems; // bands of y
    std::vector<Stem> vStems; // bands of x
    std::vector<int64_t> crossings;
    std::vector<Dropout> dropouts;
};

RasterWork g_work;

// Grows the work space to hold the edges of a glyph of the pixel size; the old one stays when
// memory runs out.
void fitWorkSpace(int pixelSize) {
    const int wanted = std::max(kStartWorkSize, pixelSize);
    if (wanted <= g_work.workSize)
        return;
    const std::size_t records = static_cast<std::size_t>(wanted) * kEdgeRecordsPerPixel;
    try {
        g_work.points.reserve(records);
        g_work.workSize = wanted;
        g_work.limit = records;
    } catch (const std::bad_alloc&) {
    }
}

class Mapper {
public:
    Mapper(int64_t sx, int64_t sy, int64_t em, int64_t left, int64_t top)
        : m_sx(sx), m_sy(sy), m_em(em), m_left(left), m_top(top) {}
    int32_t x(int64_t px) const { return clampCoord(floorDiv(px * m_sx, m_em) - m_left); }
    int32_t y(int64_t py) const { return clampCoord(m_top - floorDiv(py * m_sy, m_em)); }

private:
    int64_t m_sx, m_sy, m_em, m_left, m_top;
};

enum class RunResult { Done, Blank };

// Runs a glyph program into contours of device points.
class ProgramRunner {
public:
    ProgramRunner(const OutlineDesc& desc, const Mapper& map, int startX, int startY, bool hinting, int xPixels,
                  int yPixels)
        : m_desc(desc), m_map(map), m_startX(startX), m_startY(startY), m_penX(startX), m_penY(startY),
          m_hintingAllowed(hinting), m_xPixels(xPixels), m_yPixels(yPixels) {}

    RunResult run() {
        std::size_t pos = 0;
        const uint8_t* bytes = m_desc.program;
        const std::size_t length = m_desc.length;
        while (pos < length) {
            const uint8_t op = bytes[pos++];
            std::array<int, kMaxOperands> v{};
            switch (op) {
            case fontfile::kOpEnd:
                return closeContour() ? RunResult::Done : RunResult::Blank;
            case 1:
            case 2:
            case 3:
            case 5:
            case 6:
            case 7: {
                if (!readOperands(bytes, length, pos, (op & 1) + (op >> 1 & 1), v))
                    return RunResult::Blank;
                const int dx = (op & 1) ? v[0] : 0;
                const int dy = (op & 2) ? v[(op & 1) ? 1 : 0] : 0;
                m_penX += dx;
                m_penY += dy;
                if (op < fontfile::kOpClose) {
                    if (!closeContour() || !openContour())
                        return RunResult::Blank;
                } else if (!lineTo(devicePoint(m_penX, m_penY))) {
                    return RunResult::Blank;
                }
                break;
            }
            case fontfile::kOpClose:
                if (!closeContour())
                    return RunResult::Blank;
                m_penX = m_contourStartX;
                m_penY = m_contourStartY;
                break;
            case 9:
            case 10:
            case 11:
                if (!curve(bytes, length, pos, op & 3))
                    return RunResult::Blank;
                break;
            case fontfile::kOpHStem:
            case fontfile::kOpVStem:
                if (!readOperands(bytes, length, pos, 2, v))
                    return RunResult::Blank;
                addStem(op == fontfile::kOpVStem, v[0], v[1]);
                break;
            case fontfile::kOpIgnored:
            case fontfile::kOpIgnored2:
                if (!readOperands(bytes, length, pos, fontfile::kIgnoredOperands, v))
                    return RunResult::Blank;
                break;
            case fontfile::kOpHintToggle:
                m_hintToggle = !m_hintToggle;
                break;
            default:
                return RunResult::Blank;
            }
        }
        // A program that runs out of bytes at an opcode ends there.
        return closeContour() ? RunResult::Done : RunResult::Blank;
    }

private:
    static constexpr std::size_t kMaxOperands = 6;

    static bool readOperands(const uint8_t* bytes, std::size_t length, std::size_t& pos, int count,
                             std::array<int, kMaxOperands>& v) {
        for (int i = 0; i < count; ++i) {
            auto n = readNumber(bytes, length, pos);
            if (!n)
                return false;
            v[static_cast<std::size_t>(i)] = *n;
        }
        return true;
    }

    bool curve(const uint8_t* bytes, std::size_t length, std::size_t& pos, int bits) {
        int d[6] = {};
        // dx1 dy1 dx2 dy2 dx3 dy3, the first and last steps present as the bits say.
        const bool present[6] = {(bits & 1) != 0, (bits & 2) != 0, true, true, (bits & 2) != 0, (bits & 1) != 0};
        for (int i = 0; i < 6; ++i) {
            if (!present[i])
                continue;
            auto n = readNumber(bytes, length, pos);
            if (!n)
                return false;
            d[i] = *n;
        }
        const int64_t x1 = m_penX + d[0], y1 = m_penY + d[1];
        const int64_t x2 = x1 + d[2], y2 = y1 + d[3];
        m_penX = x2 + d[4];
        m_penY = y2 + d[5];
        if (!m_open && !openContour())
            return false;
        const Point p1 = devicePoint(x1, y1), p2 = devicePoint(x2, y2), p3 = devicePoint(m_penX, m_penY);
        return flatten(m_current, p1, p2, p3, 0);
    }

    // Halves the curve until it stays within one sampling cell one way, or is tiny both ways.
    bool flatten(Point p0, Point p1, Point p2, Point p3, int depth) {
        const int32_t minX = std::min({p0.x, p1.x, p2.x, p3.x}), maxX = std::max({p0.x, p1.x, p2.x, p3.x});
        const int32_t minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
        // Within one cell between column centres the curve crosses the row centres where its chord
        // does, on the same side of every column centre; within one cell between row centres it
        // crosses no row centre at all.
        if (centreCell(minX) == centreCell(maxX) || centreCell(minY) == centreCell(maxY) || depth >= kMaxCurveDepth)
            return lineTo(p3);
        if (maxX - minX <= kTinyCurve && maxY - minY <= kTinyCurve)
            return lineTo(p1) && lineTo(p2) && lineTo(p3);
        auto mid = [](Point a, Point b) { return Point{(a.x + b.x) >> 1, (a.y + b.y) >> 1}; };
        const Point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
        const Point ab = mid(a, b), bc = mid(b, c);
        const Point m = mid(ab, bc);
        return flatten(p0, a, ab, m, depth + 1) && flatten(m, bc, c, p3, depth + 1);
    }

    bool openContour() {
        if (g_work.contours.size() >= static_cast<std::size_t>(kMaxOutlineContours))
            return false;
        m_open = true;
        m_contourStartX = m_penX;
        m_contourStartY = m_penY;
        g_work.contours.push_back({g_work.points.size(), g_work.points.size()});
        m_current = devicePoint(m_penX, m_penY);
        return record(m_current);
    }

    bool closeContour() {
        if (!m_open)
            return true;
        m_open = false;
        g_work.contours.back().end = g_work.points.size();
        return true;
    }

    bool lineTo(Point p) {
        if (!m_open && !openContour())
            return false;
        m_current = p;
        return record(p);
    }

    bool record(Point p) {
        const Contour& contour = g_work.contours.back();
        if (g_work.points.size() > contour.first && g_work.points.back() == p)
            return true;
        if (g_work.points.size() >= g_work.limit)
            return false;
        g_work.points.push_back(p);
        return true;
    }

    bool hinting() const { return m_hintingAllowed && m_hintToggle; }

    void addStem(bool vertical, int position, int width) {
        std::vector<Stem>& stems = vertical ? g_work.vStems : g_work.hStems;
        if (stems.size() >= static_cast<std::size_t>(kMaxOutlineStems) || !m_hintingAllowed)
            return;
        if (width < 0) {
            position += width;
            width = -width;
        }
        Stem stem;
        stem.nearDesign = (vertical ? m_startX : m_startY) + int64_t{position};
        stem.farDesign = stem.nearDesign + width;
        const int pixels = vertical ? m_xPixels : m_yPixels;
        const int64_t pixelWidth =
            std::max<int64_t>(1, floorDiv(int64_t{width} * pixels * 2 + m_desc.em, 2 * m_desc.em));
        const int32_t exactNear = vertical ? m_map.x(stem.nearDesign) : m_map.y(stem.nearDesign);
        const int32_t exactFar = vertical ? m_map.x(stem.farDesign) : m_map.y(stem.farDesign);
        const int64_t snappedNear = floorDiv(int64_t{exactNear} + kHalf, kOne) * kOne;
        // y grows downwards: the far (upper) edge of a band of y lies above its near edge.
        const int64_t snappedFar = snappedNear + (vertical ? 1 : -1) * pixelWidth * kOne;
        stem.nearCorrection = clampCoord(snappedNear - exactNear);
        stem.farCorrection = clampCoord(snappedFar - exactFar);
        stems.push_back(stem);
    }

    static int32_t stemCorrection(const std::vector<Stem>& stems, int64_t design) {
        int64_t best = kNoStemMatch;
        int32_t correction = 0;
        for (const Stem& stem : stems) {
            const int64_t toNear = std::abs(design - stem.nearDesign), toFar = std::abs(design - stem.farDesign);
            if (toNear <= kStemReach) {
                if (toNear < best) {
                    best = toNear;
                    correction = stem.nearCorrection;
                }
            } else if (toFar <= kStemReach && toFar < best) {
                best = toFar;
                correction = stem.farCorrection;
            }
        }
        return correction;
    }

    Point devicePoint(int64_t px, int64_t py) const {
        Point p{m_map.x(px), m_map.y(py)};
        if (hinting()) {
            p.x = clampCoord(int64_t{p.x} + stemCorrection(g_work.vStems, px));
            p.y = clampCoord(int64_t{p.y} + stemCorrection(g_work.hStems, py));
        }
        return p;
    }

    const OutlineDesc& m_desc;
    const Mapper& m_map;
    const int64_t m_startX, m_startY;
    int64_t m_penX, m_penY;
    int64_t m_contourStartX = 0, m_contourStartY = 0;
    Point m_current;
    bool m_open = false;
    const bool m_hintingAllowed;
    bool m_hintToggle = true;
    const int m_xPixels, m_yPixels;
};

void setPixel(uint8_t* bits, std::size_t rowBytes, int x, int y) {
    bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x >> 3)] |=
        static_cast<uint8_t>(0x80 >> (x & 7));
}

// A crossing packed for sorting: the sampling line, the position along it, the winding direction.
constexpr int kPositionBits = 31;
constexpr int64_t kPositionBias = int64_t{1} << 29;

int64_t packCrossing(int64_t line, int64_t position, bool down) {
    return line << (kPositionBits + 1) | (position + kPositionBias) << 1 | (down ? 1 : 0);
}

struct Crossing {
    int64_t line;
    int64_t position;
    int direction;
};

Crossing unpackCrossing(int64_t packed) {
    return {packed >> (kPositionBits + 1), (packed >> 1 & ((int64_t{1} << kPositionBits) - 1)) - kPositionBias,
            (packed & 1) ? 1 : -1};
}

// Collects where the contours cross the sampling lines through the pixel centres: rows when
// `across` is the y axis, columns otherwise, from line 0 to lines - 1.
void collectCrossings(bool rows, int lines) {
    std::vector<int64_t>& out = g_work.crossings;
    out.clear();
    for (const Contour& contour : g_work.contours) {
        const std::size_t n = contour.end - contour.first;
        if (n < 2)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = g_work.points[contour.first + i];
            const Point& b = g_work.points[contour.first + (i + 1) % n];
            // u runs across the sampling lines, v along them.
            const int64_t ua = rows ? a.y : a.x, ub = rows ? b.y : b.x;
            const int64_t va = rows ? a.x : a.y, vb = rows ? b.x : b.y;
            if (ua == ub)
                continue;
            const bool forward = ub > ua;
            const int64_t u0 = forward ? ua : ub, u1 = forward ? ub : ua;
            const int64_t v0 = forward ? va : vb, v1 = forward ? vb : va;
            // Lines whose centre lies in [u0, u1).
            const int64_t first = std::max<int64_t>(0, ceilDiv(u0 - kHalf, kOne));
            const int64_t last = std::min<int64_t>(lines - 1, ceilDiv(u1 - kHalf, kOne) - 1);
            for (int64_t line = first; line <= last; ++line) {
                const int64_t u = line * kOne + kHalf;
                const int64_t v = v0 + floorDiv((u - u0) * (v1 - v0), u1 - u0);
                out.push_back(packCrossing(line, v, forward));
            }
        }
    }
    std::sort(out.begin(), out.end());
}

// Walks the sorted crossings of each line with the non-zero winding rule and hands every span
// (line, from, to) to `span`.
template <typename SpanFn>
void walkSpans(SpanFn span) {
    const std::vector<int64_t>& crossings = g_work.crossings;
    int winding = 0;
    int64_t line = -1, from = 0;
    for (int64_t packed : crossings) {
        const Crossing c = unpackCrossing(packed);
        if (c.line != line) {
            line = c.line;
            winding = 0;
        }
        const int before = winding;
        winding += c.direction;
        if (before == 0 && winding != 0)
            from = c.position;
        else if (before != 0 && winding == 0)
            span(line, from, c.position);
    }
}

// Pixel centres 256k + 128 within [from, to): k from `first` to `last`.
void centresWithin(int64_t from, int64_t to, int64_t& first, int64_t& last) {
    first = ceilDiv(from - kHalf, kOne);
    last = floorDiv(to - kHalf, kOne);
}

bool pixelAt(const uint8_t* bits, std::size_t rowBytes, int64_t x, int64_t y) {
    return (bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7)) & 1) != 0;
}

// A stroke that misses every pixel centre of a line gets the pixel nearest its middle, unless a
// pixel on either side of it along the line is already set: thin strokes stay one pixel thick.
template <typename PixelRef>
void fillDropouts(const std::vector<Dropout>& dropouts, int64_t lineLength, PixelRef pixel) {
    for (const Dropout& d : dropouts) {
        const int64_t before = floorDiv(d.from - kHalf, kOne);
        bool covered = false;
        for (int64_t k : {before, before + 1})
            if (k >= 0 && k < lineLength && pixel(d.line, k, false))
                covered = true;
        const int64_t k = floorDiv(floorDiv(d.from + d.to, 2), kOne);
        if (!covered && k >= 0 && k < lineLength)
            pixel(d.line, k, true);
    }
}

void fillRows(uint8_t* bits, std::size_t rowBytes, int width, int height) {
    collectCrossings(true, height);
    std::vector<Dropout>& dropouts = g_work.dropouts;
    dropouts.clear();
    walkSpans([&](int64_t row, int64_t from, int64_t to) {
        if (to <= from)
            return;
        int64_t first, last;
        centresWithin(from, to, first, last);
        if (last < first) {
            dropouts.push_back({row, from, to});
            return;
        }
        if (last == first)
            first = last = floorDiv(floorDiv(from + to, 2), kOne); // one centre: the middle's pixel
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, width - 1);
        for (int64_t x = first; x <= last; ++x)
            setPixel(bits, rowBytes, static_cast<int>(x), static_cast<int>(row));
    });
    fillDropouts(dropouts, width, [&](int64_t row, int64_t x, bool set) {
        if (set)
            setPixel(bits, rowBytes, static_cast<int>(x), static_cast<int>(row));
        return pixelAt(bits, rowBytes, x, row);
    });
}

// Thin horizontal strokes that fall between two row centres keep a pixel in every column.
void fillColumns(uint8_t* bits, std::size_t rowBytes, int width, int height) {
    collectCrossings(false, width);
    std::vector<Dropout>& dropouts = g_work.dropouts;
    dropouts.clear();
    walkSpans([&](int64_t column, int64_t from, int64_t to) {
        int64_t first, last;
        centresWithin(from, to, first, last);
        if (to > from && last < first)
            dropouts.push_back({column, from, to});
    });
    fillDropouts(dropouts, height, [&](int64_t column, int64_t y, bool set) {
        if (set)
            setPixel(bits, rowBytes, static_cast<int>(column), static_cast<int>(y));
        return pixelAt(bits, rowBytes, column, y);
    });
}

} // namespace

int initRasterizer() {
    closeRasterizer();
    fitWorkSpace(kStartWorkSize);
    return g_work.workSize >= kStartWorkSize ? 0 : 1;
}

void closeRasterizer() {
    g_work = RasterWork{};
}

void rasterizeOutline(GlyphImage* out, const OutlineDesc& desc, int startX, int startY, int pixelSize, int ratio) {
    *out = GlyphImage{};
    if (pixelSize <= 0 || pixelSize > kMaxOutlinePixelSize || ratio <= 0 || desc.em <= 0)
        return;
    const int64_t sy = int64_t{pixelSize} * kOne;
    const int64_t sx = int64_t{ratio} * pixelSize * kOne / 100;
    const int xPixels = static_cast<int>((sx + kOne - 1) / kOne);
    if (sx <= 0)
        return;
    const bool columnPass = xPixels < kMaxColumnPassPixelSize && pixelSize < kMaxColumnPassPixelSize;
    const bool hinting = xPixels < kMaxHintedPixelSize && pixelSize < kMaxHintedPixelSize;
    fitWorkSpace(std::max(pixelSize, xPixels));

    const int64_t em = desc.em;
    const int64_t left = floorDiv(floorDiv(int64_t{desc.boxX} * sx, em), kOne);
    const int64_t top = ceilDiv(floorDiv(int64_t{desc.boxY} * sy, em), kOne);
    const int64_t right = floorDiv(int64_t{desc.boxX + desc.boxWidth} * sx, em);
    const int64_t bottom = floorDiv(int64_t{desc.boxY - desc.boxHeight} * sy, em);
    const int64_t width = floorDiv(right - (left * kOne - kHalf), kOne) + 1;
    const int64_t height = floorDiv(top * kOne + kHalf - bottom, kOne) + 1;
    if (width <= 0 || height <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    const uint64_t bytes = uint64_t{rowBytes} * static_cast<uint64_t>(height);
    if (bytes > kGlyphBufferMaxSize)
        return;
    uint8_t* bits = requestGlyphBuffer(kPrimaryGlyphBuffer, static_cast<std::size_t>(bytes));
    if (!bits)
        return;
    std::memset(bits, 0, static_cast<std::size_t>(bytes));
    *out = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(width),
            static_cast<int32_t>(height), bits};

    g_work.points.clear();
    g_work.contours.clear();
    g_work.hStems.clear();
    g_work.vStems.clear();
    const Mapper map(sx, sy, em, left * kOne, top * kOne);
    ProgramRunner runner(desc, map, startX, startY, hinting, xPixels, pixelSize);
    if (runner.run() == RunResult::Blank)
        return;
    fillRows(bits, rowBytes, static_cast<int>(width), static_cast<int>(height));
    if (columnPass)
        fillColumns(bits, rowBytes, static_cast<int>(width), static_cast<int>(height));
}

} // namespace qel

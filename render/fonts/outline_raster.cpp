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
constexpr int kOneShift = 8;
static_assert(kOne == 1 << kOneShift);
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

// floor(a / b) for b > 0, by a 32-bit divide when both fit 32 bits (the usual case along an edge).
int64_t floorDivByPositive(int64_t a, int64_t b) {
    if (a < INT32_MIN || a > INT32_MAX || b > INT32_MAX)
        return floorDiv(a, b);
    const auto a32 = static_cast<int32_t>(a), b32 = static_cast<int32_t>(b);
    const int32_t q = a32 / b32;
    return q - (a32 % b32 < 0 ? 1 : 0);
}

// floor(v / 256) and ceil(v / 256), by arithmetic shifts.
int64_t floorPixels(int64_t v) {
    return v >> kOneShift;
}

int64_t ceilPixels(int64_t v) {
    return -(-v >> kOneShift);
}

int32_t clampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// The cell between two neighbouring pixel centres: a curve that stays inside one such cell in x
// or in y crosses no sampling line of that direction between its ends.
int32_t centreCell(int32_t v) {
    return (v - kHalf) >> kOneShift; // an arithmetic shift: floor((v - 128) / 256)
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

// An edge that crosses at least one sampling line, from its end with the smaller u.
struct Edge {
    int64_t u0, v0, du, dv;
    int32_t first, last; // the lines it crosses
    int32_t down;        // 1 when it runs towards larger u
};

// A piece of a curve waiting to be flattened; it starts where the piece before it ended.
struct CurvePiece {
    Point p1, p2, p3;
    int depth;
};

struct RasterWork {
    std::vector<Point> points; // `limit` of them, the first pointCount in use
    std::size_t pointCount = 0;
    std::size_t limit = 0; // records the work space holds
    int workSize = 0;      // the pixel size it was sized for
    std::vector<Contour> contours;
    std::vector<Stem> hStems; // bands of y
    std::vector<Stem> vStems; // bands of x
    std::vector<Edge> edges;
    std::vector<uint32_t> lineEnd;  // per sampling line, then one more
    std::vector<int32_t> crossings; // bucketed by line
    std::vector<Dropout> dropouts;
    std::vector<uint64_t> cellMarks;                        // the column pass's cells that hold a crossing
    std::array<CurvePiece, kMaxCurveDepth + 1> laterPieces; // second halves of split curves
};

// One per program: one outline glyph is rasterised at a time, in this work space kept between glyphs.
RasterWork g_work;

// Grows the work space to hold the edges of a glyph of the pixel size; the old one stays when
// memory runs out.
void fitWorkSpace(int pixelSize) {
    const int wanted = std::max(kStartWorkSize, pixelSize);
    if (wanted <= g_work.workSize)
        return;
    const std::size_t records = static_cast<std::size_t>(wanted) * kEdgeRecordsPerPixel;
    try {
        g_work.points.resize(records);
        g_work.workSize = wanted;
        g_work.limit = records;
    } catch (const std::bad_alloc&) {
    }
}

// floor(n / d) for a divisor fixed per glyph, by a multiplication with its reciprocal where that is
// exact: m = ceil(2^64 / d) gives floor(n * m / 2^64) = floor(n / d) for 0 <= n < 2^64 / d, so for
// d up to 2^16 and n shifted by a multiple of d into [0, 2^48).
class FixedDivisor {
public:
    explicit FixedDivisor(int64_t d) : m_d(d) {
        m_exact = d >= 2 && d <= kMaxDivisor;
        if (!m_exact)
            return;
        m_reciprocal = UINT64_MAX / static_cast<uint64_t>(d) + 1;
        m_offsetQuotient = (kMaxOffset + d - 1) / d;
        m_offset = m_offsetQuotient * d;
    }

    int64_t floorOf(int64_t n) const {
        if (!m_exact || n <= -kMaxOffset || n >= kMaxOffset)
            return floorDiv(n, m_d);
        const auto shifted = static_cast<unsigned __int128>(static_cast<uint64_t>(n + m_offset));
        return static_cast<int64_t>((shifted * m_reciprocal) >> 64) - m_offsetQuotient;
    }

private:
    static constexpr int64_t kMaxDivisor = int64_t{1} << 16;
    static constexpr int64_t kMaxOffset = int64_t{1} << 46; // |n| below; n + offset stays below 2^48
    int64_t m_d;
    bool m_exact = false;
    uint64_t m_reciprocal = 0;
    int64_t m_offsetQuotient = 0;
    int64_t m_offset = 0;
};

class Mapper {
public:
    Mapper(int64_t sx, int64_t sy, int64_t em, int64_t left, int64_t top)
        : m_sx(sx), m_sy(sy), m_em(em), m_left(left), m_top(top) {}
    int32_t x(int64_t px) const { return clampCoord(m_em.floorOf(px * m_sx) - m_left); }
    int32_t y(int64_t py) const { return clampCoord(m_top - m_em.floorOf(py * m_sy)); }

private:
    int64_t m_sx, m_sy;
    FixedDivisor m_em;
    int64_t m_left, m_top;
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
                forgetDevicePoints();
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
        return flatten(m_current, p1, p2, p3);
    }

    // Halves the curve until it stays within one sampling cell one way, or is tiny both ways, and
    // draws the pieces in order, the first half of every split before the second, into the open
    // contour.
    bool flatten(Point p0, Point p1, Point p2, Point p3) {
        std::array<CurvePiece, kMaxCurveDepth + 1>& later = g_work.laterPieces;
        std::size_t pending = 0;
        CurvePiece piece{p1, p2, p3, 0};
        for (;;) {
            const int32_t minX = std::min(std::min(p0.x, piece.p1.x), std::min(piece.p2.x, piece.p3.x));
            const int32_t maxX = std::max(std::max(p0.x, piece.p1.x), std::max(piece.p2.x, piece.p3.x));
            const int32_t minY = std::min(std::min(p0.y, piece.p1.y), std::min(piece.p2.y, piece.p3.y));
            const int32_t maxY = std::max(std::max(p0.y, piece.p1.y), std::max(piece.p2.y, piece.p3.y));
            // Within one cell between column centres the curve crosses the row centres where its
            // chord does, on the same side of every column centre; within one cell between row
            // centres it crosses no row centre at all.
            const bool drawn = centreCell(minX) == centreCell(maxX) || centreCell(minY) == centreCell(maxY) ||
                               piece.depth >= kMaxCurveDepth;
            if (drawn || (maxX - minX <= kTinyCurve && maxY - minY <= kTinyCurve)) {
                if (!drawn && !(record(piece.p1) && record(piece.p2)))
                    return false;
                if (!record(piece.p3))
                    return false;
                if (pending == 0) {
                    m_current = piece.p3;
                    return true;
                }
                p0 = piece.p3;
                piece = later[--pending];
                continue;
            }
            const Point a = mid(p0, piece.p1), b = mid(piece.p1, piece.p2), c = mid(piece.p2, piece.p3);
            const Point ab = mid(a, b), bc = mid(b, c);
            const Point m = mid(ab, bc);
            later[pending++] = {bc, c, piece.p3, piece.depth + 1};
            piece = {a, ab, m, piece.depth + 1};
        }
    }

    static Point mid(Point a, Point b) { return Point{(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

    bool openContour() {
        if (g_work.contours.size() >= static_cast<std::size_t>(kMaxOutlineContours))
            return false;
        m_open = true;
        m_contourStartX = m_penX;
        m_contourStartY = m_penY;
        m_contourFirst = g_work.pointCount;
        g_work.contours.push_back({m_contourFirst, m_contourFirst});
        m_current = devicePoint(m_penX, m_penY);
        return record(m_current);
    }

    bool closeContour() {
        if (!m_open)
            return true;
        m_open = false;
        g_work.contours.back().end = g_work.pointCount;
        return true;
    }

    bool lineTo(Point p) {
        if (!m_open && !openContour())
            return false;
        m_current = p;
        return record(p);
    }

    // Adds a point to the open contour unless it repeats the last one.
    bool record(Point p) {
        std::size_t& count = g_work.pointCount;
        if (count > m_contourFirst && g_work.points[count - 1] == p)
            return true;
        if (count >= g_work.limit)
            return false;
        g_work.points[count++] = p;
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
        forgetDevicePoints();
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

    // A design coordinate mapped to the device, hinted.
    struct Mapped {
        int64_t design = 0;
        int32_t device = 0;
        bool known = false;
    };

    void forgetDevicePoints() {
        m_lastX.known = false;
        m_lastY.known = false;
    }

    // Outlines run along stems and straight edges, so a coordinate often repeats the one before;
    // those are mapped once.
    Point devicePoint(int64_t px, int64_t py) {
        if (!m_lastX.known || m_lastX.design != px) {
            int32_t x = m_map.x(px);
            if (hinting())
                x = clampCoord(int64_t{x} + stemCorrection(g_work.vStems, px));
            m_lastX = {px, x, true};
        }
        if (!m_lastY.known || m_lastY.design != py) {
            int32_t y = m_map.y(py);
            if (hinting())
                y = clampCoord(int64_t{y} + stemCorrection(g_work.hStems, py));
            m_lastY = {py, y, true};
        }
        return {m_lastX.device, m_lastY.device};
    }

    const OutlineDesc& m_desc;
    const Mapper& m_map;
    const int64_t m_startX, m_startY;
    int64_t m_penX, m_penY;
    int64_t m_contourStartX = 0, m_contourStartY = 0;
    Point m_current;
    std::size_t m_contourFirst = 0;
    bool m_open = false;
    const bool m_hintingAllowed;
    bool m_hintToggle = true;
    Mapped m_lastX, m_lastY;
    const int m_xPixels, m_yPixels;
};

// Sets pixels first .. last of a row.
void fillRun(uint8_t* row, int64_t first, int64_t last) {
    auto* from = row + (first >> 3);
    auto* to = row + (last >> 3);
    const auto head = static_cast<uint8_t>(0xFF >> (first & 7));
    const auto tail = static_cast<uint8_t>(0xFF00 >> ((last & 7) + 1));
    if (from == to) {
        *from |= head & tail;
        return;
    }
    *from |= head;
    if (to > from + 1)
        std::memset(from + 1, 0xFF, static_cast<std::size_t>(to - from - 1));
    *to |= tail;
}

void setPixel(uint8_t* bits, std::size_t rowBytes, int64_t x, int64_t y) {
    bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x >> 3)] |=
        static_cast<uint8_t>(0x80 >> (x & 7));
}

bool pixelAt(const uint8_t* bits, std::size_t rowBytes, int64_t x, int64_t y) {
    return (bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7)) & 1) != 0;
}

// A crossing as a sort key: twice the position along the line, plus one when the edge runs
// towards larger u. Positions stay within kCoordLimit, so the key fits 32 bits.
int32_t crossingKey(int64_t position, int32_t down) {
    return static_cast<int32_t>(position * 2 + down);
}

void sortLine(int32_t* begin, int32_t* end) {
    // A line holds a few crossings; insertion sort wins below a few dozen.
    constexpr std::ptrdiff_t kInsertionLimit = 32;
    if (end - begin > kInsertionLimit) {
        std::sort(begin, end);
        return;
    }
    for (int32_t* i = begin + 1; i < end; ++i) {
        const int32_t key = *i;
        int32_t* j = i;
        for (; j > begin && j[-1] > key; --j)
            *j = j[-1];
        *j = key;
    }
}

// Collects where the contours cross the sampling lines through the pixel centres, rows or
// columns from line 0 to lines - 1, bucketed by line and sorted along each.
void collectCrossings(bool rows, int lines) {
    std::vector<Edge>& edges = g_work.edges;
    std::vector<uint32_t>& lineEnd = g_work.lineEnd;
    edges.clear();
    lineEnd.assign(static_cast<std::size_t>(lines) + 1, 0);
    // u runs across the sampling lines, v along them. An edge crosses the lines whose centre lies
    // in [min(ua, ub), max(ua, ub)): from the first line with its centre at or past the one end to
    // the last before the other.
    const auto firstLineFrom = [rows](const Point& p) { return ceilPixels(int64_t{rows ? p.y : p.x} - kHalf); };
    const Point* points = g_work.points.data();
    for (const Contour& contour : g_work.contours) {
        if (contour.end - contour.first < 2)
            continue;
        const Point* a = &points[contour.end - 1];
        int64_t lineA = firstLineFrom(*a);
        for (const Point* b = &points[contour.first]; b < &points[contour.end]; a = b++) {
            const int64_t lineB = firstLineFrom(*b);
            if (lineB == lineA)
                continue; // no centre between the ends
            const bool forward = lineB > lineA;
            const int64_t first = std::max<int64_t>(0, forward ? lineA : lineB);
            const int64_t last = std::min<int64_t>(lines - 1, (forward ? lineB : lineA) - 1);
            lineA = lineB;
            if (first > last)
                continue;
            const int64_t ua = rows ? a->y : a->x, ub = rows ? b->y : b->x;
            const int64_t va = rows ? a->x : a->y, vb = rows ? b->x : b->y;
            const int64_t u0 = forward ? ua : ub, u1 = forward ? ub : ua;
            const int64_t v0 = forward ? va : vb, v1 = forward ? vb : va;
            edges.push_back(
                {u0, v0, u1 - u0, v1 - v0, static_cast<int32_t>(first), static_cast<int32_t>(last), forward ? 1 : 0});
            ++lineEnd[static_cast<std::size_t>(first)];
            --lineEnd[static_cast<std::size_t>(last) + 1];
        }
    }
    // Crossings per line, then where each line's run ends.
    uint32_t count = 0, total = 0;
    for (int line = 0; line < lines; ++line) {
        count += lineEnd[static_cast<std::size_t>(line)];
        total += count;
        lineEnd[static_cast<std::size_t>(line)] = total;
    }
    std::vector<int32_t>& out = g_work.crossings;
    out.resize(total);
    // Filled from each run's end backwards, so that lineEnd[k] ends as the start of line k.
    for (const Edge& e : edges) {
        // The position at line k is v0 + floor((centre(k) - u0) * dv / du), stepped from line to
        // line as a quotient and a remainder in [0, du).
        const int64_t centre = int64_t{e.first} * kOne + kHalf;
        int64_t q = floorDivByPositive((centre - e.u0) * e.dv, e.du);
        out[--lineEnd[static_cast<std::size_t>(e.first)]] = crossingKey(e.v0 + q, e.down);
        if (e.first == e.last)
            continue;
        int64_t r = (centre - e.u0) * e.dv - q * e.du;
        const int64_t stepQ = floorDivByPositive(kOne * e.dv, e.du);
        const int64_t stepR = kOne * e.dv - stepQ * e.du;
        for (int32_t line = e.first + 1; line <= e.last; ++line) {
            q += stepQ;
            r += stepR;
            if (r >= e.du) {
                r -= e.du;
                ++q;
            }
            out[--lineEnd[static_cast<std::size_t>(line)]] = crossingKey(e.v0 + q, e.down);
        }
    }
    lineEnd[static_cast<std::size_t>(lines)] = total;
}

// Walks the crossings of each line in turn with the non-zero winding rule and hands every span
// (line, from, to) to `span`; lines for which `skip(begin, end)` holds are passed over.
template <typename SkipFn, typename SpanFn>
void walkSpans(int lines, SkipFn skip, SpanFn span) {
    int32_t* crossings = g_work.crossings.data();
    const uint32_t* start = g_work.lineEnd.data();
    for (int line = 0; line < lines; ++line) {
        int32_t* begin = crossings + start[line];
        int32_t* end = crossings + start[line + 1];
        if (begin == end || skip(begin, end))
            continue;
        sortLine(begin, end);
        int winding = 0;
        int64_t from = 0;
        for (const int32_t* c = begin; c < end; ++c) {
            const int64_t position = *c >> 1;
            const int before = winding;
            winding += (*c & 1) ? 1 : -1;
            if (before == 0)
                from = position;
            else if (winding == 0)
                span(line, from, position);
        }
    }
}

// Whether two of a column's crossings lie in one cell between neighbouring row centres that can
// take a dropout's pixel: cells -1 .. height - 1 (a span within any other cell has its middle
// outside the bitmap). `marks` holds a bit per such cell and is left clear.
bool twoCrossingsInOneCell(const int32_t* begin, const int32_t* end, std::vector<uint64_t>& marks, int height) {
    const auto cellOf = [height](int32_t crossing) -> int64_t {
        const int64_t cell = floorPixels((crossing >> 1) - kHalf) + 1;
        return cell >= 0 && cell <= height ? cell : -1;
    };
    bool shared = false;
    for (const int32_t* c = begin; c < end; ++c) {
        const int64_t cell = cellOf(*c);
        if (cell < 0)
            continue;
        uint64_t& word = marks[static_cast<std::size_t>(cell >> 6)];
        const uint64_t bit = uint64_t{1} << (cell & 63);
        shared |= (word & bit) != 0;
        word |= bit;
    }
    for (const int32_t* c = begin; c < end; ++c)
        if (const int64_t cell = cellOf(*c); cell >= 0)
            marks[static_cast<std::size_t>(cell >> 6)] = 0;
    return shared;
}

// Pixel centres 256k + 128 within [from, to): k from `first` to `last`.
void centresWithin(int64_t from, int64_t to, int64_t& first, int64_t& last) {
    first = ceilPixels(from - kHalf);
    last = floorPixels(to - kHalf);
}

// A stroke that misses every pixel centre of a line gets the pixel nearest its middle, unless a
// pixel on either side of it along the line is already set: thin strokes stay one pixel thick.
template <typename PixelRef>
void fillDropouts(const std::vector<Dropout>& dropouts, int64_t lineLength, PixelRef pixel) {
    for (const Dropout& d : dropouts) {
        const int64_t before = floorPixels(d.from - kHalf);
        bool covered = false;
        for (int64_t k : {before, before + 1})
            if (k >= 0 && k < lineLength && pixel(d.line, k, false))
                covered = true;
        const int64_t k = floorPixels((d.from + d.to) >> 1);
        if (!covered && k >= 0 && k < lineLength)
            pixel(d.line, k, true);
    }
}

void fillRows(uint8_t* bits, std::size_t rowBytes, int width, int height) {
    collectCrossings(true, height);
    std::vector<Dropout>& dropouts = g_work.dropouts;
    dropouts.clear();
    walkSpans(
        height, [](const int32_t*, const int32_t*) { return false; },
        [&](int64_t row, int64_t from, int64_t to) {
            if (to <= from)
                return;
            int64_t first, last;
            centresWithin(from, to, first, last);
            if (last < first) {
                dropouts.push_back({row, from, to});
                return;
            }
            if (last == first)
                first = last = floorPixels((from + to) >> 1); // one centre: the middle's pixel
            first = std::max<int64_t>(first, 0);
            last = std::min<int64_t>(last, width - 1);
            if (first <= last)
                fillRun(bits + static_cast<std::size_t>(row) * rowBytes, first, last);
        });
    fillDropouts(dropouts, width, [&](int64_t row, int64_t x, bool set) {
        if (set)
            setPixel(bits, rowBytes, x, row);
        return pixelAt(bits, rowBytes, x, row);
    });
}

// Thin horizontal strokes that fall between two row centres keep a pixel in every column.
void fillColumns(uint8_t* bits, std::size_t rowBytes, int width, int height) {
    collectCrossings(false, width);
    std::vector<Dropout>& dropouts = g_work.dropouts;
    dropouts.clear();
    // A span that holds no row centre starts and ends in one cell between two row centres, so a
    // column whose crossings all lie in different cells has no such span.
    std::vector<uint64_t>& marks = g_work.cellMarks;
    marks.assign(static_cast<std::size_t>(height) / 64 + 1, 0);
    const auto noSharedCell = [&](const int32_t* begin, const int32_t* end) {
        return !twoCrossingsInOneCell(begin, end, marks, height);
    };
    walkSpans(width, noSharedCell, [&](int64_t column, int64_t from, int64_t to) {
        int64_t first, last;
        centresWithin(from, to, first, last);
        if (to > from && last < first)
            dropouts.push_back({column, from, to});
    });
    fillDropouts(dropouts, height, [&](int64_t column, int64_t y, bool set) {
        if (set)
            setPixel(bits, rowBytes, column, y);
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

    g_work.pointCount = 0;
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

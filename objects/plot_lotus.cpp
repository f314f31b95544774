/*
 * Checks the PIC signature, then works through the one-byte opcodes after it, drawing lines and
 * closed polygons on a PlotCanvas. An opcode's operands, texts included, must be read in full so
 * that the next byte is an opcode again. The colour and the current point carry over between
 * opcodes, the point already scaled to the frame.
 */
#include "objects/plot_draw.h"

#include "base/byte_order.h"

#include <array>
#include <cmath>

namespace qel {

namespace {

constexpr std::array<int, kLotusSignatureSize> kLotusSignature = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44,
                                                                  0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};

struct PicPoint {
    int x = 0;
    int y = 0;
};

class LotusPic {
public:
    LotusPic(PicInput& input, const PlotCanvas& canvas, int width, int height)
        : m_input(input), m_canvas(canvas), m_width(width), m_height(height), m_at{0, height} {}

    void run();

private:
    int next() { return m_input.readByte(); }
    static bool isByte(int c) { return c >= 0 && c <= 255; }
    // A point: x and y, 16 bits each, most significant byte first, mapped into the frame.
    bool point(PicPoint& p) {
        uint8_t bytes[4];
        for (uint8_t& b : bytes) {
            const int c = next();
            if (!isByte(c))
                return false;
            b = static_cast<uint8_t>(c);
        }
        const int x = loadBe16(bytes);
        const int y = loadBe16(bytes + 2);
        p.x = static_cast<int>(std::lround(static_cast<double>(x) * m_width / kLotusSpaceX));
        p.y = static_cast<int>(std::lround(static_cast<double>(kLotusSpaceY - y) * m_height / kLotusSpaceY));
        return true;
    }
    bool skipText() {
        for (int c = next();; c = next()) {
            if (!isByte(c))
                return false;
            if (c == 0)
                return true;
        }
    }
    void line(const PicPoint& from, const PicPoint& to) {
        m_canvas.drawLine(m_canvas.ctx, from.x, from.y, to.x, to.y, m_colour);
    }

    PicInput& m_input;
    const PlotCanvas& m_canvas;
    int m_width, m_height;
    int m_colour = 0;
    PicPoint m_at; // the graph's origin, its bottom left, at first
};

void LotusPic::run() {
    for (;;) {
        if (m_canvas.stop && m_canvas.stop(m_canvas.ctx))
            return;
        const int op = next();
        if (!isByte(op))
            return;
        PicPoint p;
        if (op >= 0xB0 && op <= 0xBF) {
            // Only the low three bits count, so B1 and B9 both select colour 1.
            m_colour = op & 7;
        } else if (op == 0xA0) {
            if (!point(m_at))
                return;
        } else if (op == 0xA2) {
            if (!point(p))
                return;
            line(m_at, p);
            m_at = p;
        } else if (op == 0x30 || op == 0xD0) {
            // n + 1 points joined in turn, the last back to the first.
            const int n = next();
            if (!isByte(n))
                return;
            // n is at most 255, so 256 points at most are stored. They are all read before the
            // first line is drawn, so a polygon cut short draws nothing. With n = 3 the lines are
            // 0-1, 1-2, 2-3 and 3-0.
            std::array<PicPoint, 257> points;
            for (int i = 0; i <= n; ++i)
                if (!point(points[static_cast<std::size_t>(i)]))
                    return;
            for (int i = 1; i <= n; ++i)
                line(points[static_cast<std::size_t>(i - 1)], points[static_cast<std::size_t>(i)]);
            line(points[static_cast<std::size_t>(n)], points[0]);
            // The current point is the last one read, although the closing line ends at the first.
            m_at = points[static_cast<std::size_t>(n)];
        } else if (op == 0xA7 || op == 0xA8) {
            if (!isByte(next()) || !skipText())
                return;
        } else if (op == 0xAC) {
            if (!point(p) || !skipText())
                return;
        } else {
            return; // 60-6F end the graph, and so does anything unknown
        }
    }
}

} // namespace

PlotSize lotusPicSize(int hScale, int vScale, int contentWidth, int contentHeight) {
    // Multiplying first keeps the percentage from being lost in integer division: 33 gives 9798 *
    // 33 / 100 = 3233.
    return {hScale ? 9798 * hScale / 100 : contentWidth, vScale ? 7100 * vScale / 100 : contentHeight};
}

bool isLotusPic(PicInput& input) {
    bool same = true;
    // The read stands before the && so that it happens even after a mismatch.
    for (int expected : kLotusSignature)
        same = input.readByte() == expected && same;
    return same;
}

bool drawLotusPic(PicInput& input, const PlotCanvas& canvas, int width, int height) {
    // The check consumes the signature, which leaves the input at the first opcode for run().
    if (!isLotusPic(input))
        return false;
    LotusPic(input, canvas, width, height).run();
    return true;
}

} // namespace qel

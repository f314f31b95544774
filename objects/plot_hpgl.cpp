/*
 * Turns HP-GL commands into lines on a PlotCanvas, and supplies the canvas that passes such lines
 * to the document drawing. run() skips to the first "IN", then reads two-character command names
 * and hands them to command(), which consumes the parameters. Pen state, coordinate mode, colour
 * and position stay in the HpglPlot object from one command to the next. Movement commands go on
 * to movePen(), the one place that draws; the others change state or are read past. The Outcome
 * handed back tells run() whether to go on.
 */
#include "core/bridge/doc_ui_hooks.h"
#include "gfx/graphics.h"
#include "objects/plot_draw.h"
#include "render/doc_draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qel {

namespace {

void docPlotLine(void* ctx, int x1, int y1, int x2, int y2, int colour) {
    const auto* at = static_cast<const DocPlotCanvas*>(ctx);
    drawDocLine(at->originX + x1, at->originY + y1, at->originX + x2, at->originY + y2, colour);
}

bool docPlotStop(void*) {
    // On screen output a waiting key stops the drawing before checkDrawAbort is asked; other
    // output modes rely on checkDrawAbort alone.
    return (g_graphics.outputMode == kOutputScreen && isKeyWaiting()) || checkDrawAbort() != 0;
}

constexpr int kEsc = 0x1B;
constexpr int kEtx = 0x03;
// Plot coordinates are kept within this magnitude, so scaling them cannot overflow.
constexpr long long kHpglCoordLimit = 1000000000;

bool isByte(int c) {
    return c >= 0 && c <= 255;
}

// One parsed parameter. None means a separator came before any digit, as in "PU;". End means the
// data ran out, and value must not be used then.
struct HpglNumber {
    enum Kind { Number, None, End } kind = None;
    long long value = 0;
    bool lastOfCommand = false; // ended by ";"
};

class HpglPlot {
public:
    HpglPlot(PicInput& input, const PlotCanvas& canvas, int width, int height)
        : m_input(input), m_canvas(canvas), m_width(width), m_height(height) {}

    bool run();

private:
    int next() { return m_input.readByte(); }
    HpglNumber number();
    void reset() {
        m_penDown = false;
        m_relative = false;
        m_colour = kHpglPenColours[0];
        m_x = m_y = 0;
    }
    // Next means the command was consumed through its ";", so a command name can follow. Ended
    // makes the command loop in run() return true, Malformed false.
    enum class Outcome { Next, Ended, Malformed };
    Outcome command(int a, int b);
    Outcome movePen();
    Outcome skipNumbers(int most, int* count);
    // After a command that did not end at its ";", the next character must be one.
    Outcome expectSemicolon();
    int mapX(long long x) const { return scale(x, m_width, kHpglSpaceX); }
    // Flips the axis: y 10169 lands on 0, the frame's top, and y 0 on m_height.
    int mapY(long long y) const { return scale(kHpglSpaceY - y, m_height, kHpglSpaceY); }
    // Clamps before the cast, because converting an out-of-range double to int is undefined. With
    // a width of 8400, x 7020 gives 7020 * 8400 / 14040 = 4200.
    static int scale(long long v, int size, int space) {
        const double scaled = std::round(static_cast<double>(v) * size / space);
        return static_cast<int>(std::clamp(scaled, -1e9, 1e9));
    }

    PicInput& m_input;
    const PlotCanvas& m_canvas;
    int m_width, m_height;
    bool m_penDown = false;
    bool m_relative = false;
    int m_colour = 0;
    long long m_x = 0, m_y = 0;
};

// A number: leading blanks skipped, "-" before the first digit negates, digits accumulate, the
// digits after a "." are ignored, "," or ";" ends it, any other character is passed over.
HpglNumber HpglPlot::number() {
    HpglNumber n;
    bool digits = false;
    bool negative = false;
    bool fraction = false;
    int c = next();
    while (c == ' ')
        c = next();
    for (;; c = next()) {
        if (!isByte(c)) {
            // Digits already read are given up here: "PA10,20" at the end of the data, without its
            // ";", makes no move.
            n.kind = HpglNumber::End;
            return n;
        }
        if (c == ',' || c == ';') {
            n.lastOfCommand = c == ';';
            n.kind = digits ? HpglNumber::Number : HpglNumber::None;
            n.value = negative ? -n.value : n.value;
            return n;
        }
        if (c == '-' && !digits) {
            negative = true;
        } else if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            // The limit is tested before multiplying, so a long run of digits cannot overflow long
            // long. "12.7" yields 12.
            if (!fraction && n.value < kHpglCoordLimit)
                n.value = n.value * 10 + (c - '0');
        }
    }
}

HpglPlot::Outcome HpglPlot::expectSemicolon() {
    int c = next();
    while (c == ' ' || c == '\r' || c == '\n' || c == '\t')
        c = next();
    if (!isByte(c) || c == kEsc)
        return Outcome::Ended;
    return c == ';' ? Outcome::Next : Outcome::Malformed;
}

// Takes coordinate pairs up to the ";" and draws only while the pen is down. From (0, 0),
// "PD10,20,30,40;" in absolute mode draws to (10, 20) and on to (30, 40); "PR10,-5;" from (100,
// 100) leads to (110, 95). PU and PD leave m_relative alone, so their pairs follow the last PA or
// PR.
HpglPlot::Outcome HpglPlot::movePen() {
    for (;;) {
        const HpglNumber x = number();
        if (x.kind == HpglNumber::End)
            return Outcome::Ended;
        if (x.kind == HpglNumber::None)
            return x.lastOfCommand ? Outcome::Next : expectSemicolon();
        if (x.lastOfCommand)
            return Outcome::Malformed; // a single number left over
        const HpglNumber y = number();
        if (y.kind == HpglNumber::End)
            return Outcome::Ended;
        if (y.kind == HpglNumber::None)
            return Outcome::Malformed;
        long long toX = x.value, toY = y.value;
        if (m_relative) {
            toX = std::clamp(m_x + toX, -kHpglCoordLimit, kHpglCoordLimit);
            toY = std::clamp(m_y + toY, -kHpglCoordLimit, kHpglCoordLimit);
        }
        if (m_penDown) {
            if (m_canvas.stop && m_canvas.stop(m_canvas.ctx))
                return Outcome::Ended;
            m_canvas.drawLine(m_canvas.ctx, mapX(m_x), mapY(m_y), mapX(toX), mapY(toY), m_colour);
        }
        // The position is kept in plot units, not scaled ones, so rounding does not add up over
        // relative moves.
        m_x = toX;
        m_y = toY;
        if (y.lastOfCommand)
            return Outcome::Next;
    }
}

// Reads numbers up to the command's ";" or `most` of them; their count goes to count.
HpglPlot::Outcome HpglPlot::skipNumbers(int most, int* count) {
    int read = 0;
    for (;;) {
        if (read == most) {
            if (count)
                *count = read;
            return expectSemicolon();
        }
        const HpglNumber n = number();
        if (n.kind == HpglNumber::End)
            return Outcome::Ended;
        // Empty parameters are not counted: "1,,2;" gives 2.
        if (n.kind == HpglNumber::Number)
            ++read;
        if (n.lastOfCommand) {
            if (count)
                *count = read;
            return Outcome::Next;
        }
    }
}

HpglPlot::Outcome HpglPlot::command(int a, int b) {
    const auto is = [a, b](const char* name) { return a == name[0] && b == name[1]; };
    if (is("PU") || is("PD") || is("PA") || is("PR")) {
        if (a == 'P' && b == 'U')
            m_penDown = false;
        else if (b == 'D')
            m_penDown = true;
        else
            m_relative = b == 'R';
        return movePen();
    }
    if (is("SP")) {
        const HpglNumber n = number();
        if (n.kind == HpglNumber::End)
            return Outcome::Ended;
        // A missing number or 0 keeps the current colour; "SP3;" takes table entry 2, which is
        // colour 2.
        if (n.kind == HpglNumber::Number && n.value != 0) {
            if (n.value < 1 || n.value > 8)
                return Outcome::Malformed;
            m_colour = kHpglPenColours[n.value - 1];
        }
        return n.lastOfCommand ? Outcome::Next : expectSemicolon();
    }
    if (is("IN") || is("DF")) {
        if (a == 'I')
            reset();
        return expectSemicolon();
    }
    if (is("EA") || is("ER") || is("CI")) {
        int count = 0;
        // The limit is one above the largest accepted count, so a surplus number is noticed and
        // rejected below.
        const Outcome outcome = skipNumbers(3, &count);
        if (outcome == Outcome::Ended)
            return outcome;
        const bool fits = a == 'C' ? count == 1 || count == 2 : count == 2;
        return fits ? outcome : Outcome::Malformed;
    }
    // The text runs to the ETX character, so a ";" inside it does not end the command.
    if (is("LB")) {
        for (int c = next(); c != kEtx; c = next())
            if (!isByte(c))
                return Outcome::Ended;
        return expectSemicolon();
    }
    if (is("UC"))
        return Outcome::Malformed;
    if (is("DT") || is("SM")) {
        if (!isByte(next()))
            return Outcome::Ended;
        return expectSemicolon();
    }
    // Other commands pass with up to nine numbers; number() reads past letters among them.
    return skipNumbers(9, nullptr);
}

bool HpglPlot::run() {
    // The pairs overlap, so "IIN" still matches at its second "I".
    for (int previous = 0, c = next();; previous = c, c = next()) {
        if (!isByte(c))
            return true; // no "IN": nothing to draw
        if (previous == 'I' && c == 'N')
            break;
    }
    reset();
    if (expectSemicolon() != Outcome::Next)
        return false;
    for (;;) {
        int a = next();
        // Line ends and blanks between commands are passed over.
        while (a == ' ' || a == '\r' || a == '\n' || a == '\t')
            a = next();
        if (!isByte(a) || a == kEsc)
            return true;
        const int b = next();
        if (!isByte(b) || b == kEsc)
            return true;
        switch (command(a, b)) {
        case Outcome::Next:
            break;
        case Outcome::Ended:
            return true;
        case Outcome::Malformed:
            return false;
        }
    }
}

} // namespace

PlotCanvas DocPlotCanvas::canvas() {
    // The canvas points back to this object, which must outlive it; the origin is read at each
    // line, not copied here.
    return {this, docPlotLine, docPlotStop};
}

PlotSize hpglPlotSize(int hScale, int vScale, int contentWidth, int contentHeight) {
    // The two scales work independently: 50 and 0 give a width of 4200 and the content height.
    return {hScale ? 84 * hScale : contentWidth, vScale ? 60 * vScale : contentHeight};
}

bool drawHpglPlot(PicInput& input, const PlotCanvas& canvas, int width, int height) {
    return HpglPlot(input, canvas, width, height).run();
}

} // namespace qel

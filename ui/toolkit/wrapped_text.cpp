/*
 * Breaks a text into lines between two pixel edges and draws it justified. drawWrappedText runs
 * layoutWrappedText twice: the first pass measures and records each line's free pixels and blanks
 * in WrappedLines, the second draws and spreads those pixels over the blanks. The second pass
 * finds its figures by line number, so both have to break at the same places. WrappedReader
 * supplies the characters of either text form and is copied wherever the layout looks ahead.
 */
#include "ui/toolkit/wrapped_text.h"

#include "base/code_conv.h"
#include "base/length_units.h"
#include "core/char_metrics.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "ui/screen/ui_screen.h"

#include <algorithm>

namespace qel {

namespace {

constexpr uint16_t kJohabExtArea = 0xD900;

// Reads the characters of a wrapped text, acting on colour escapes as it goes.
class WrappedReader {
public:
    // One of the two pointers is set and the other null; m_wide being set selects the wide form
    // everywhere below.
    WrappedReader(const void* text, bool wide, bool drawing)
        : m_bytes(wide ? nullptr : static_cast<const char*>(text)),
          m_wide(wide ? static_cast<const TextCode*>(text) : nullptr), m_drawing(drawing) {}

    // The next character; 0 at the end of the text.
    int next() {
        if (m_wide) {
            const TextCode code = *m_wide;
            // The end is not stepped over, so further calls keep returning 0.
            if (code == 0 || code == kParaEndCode)
                return 0;
            ++m_wide;
            return code;
        }
        for (;;) {
            const auto lead = static_cast<uint8_t>(*m_bytes);
            if (lead == 0 || lead == kParaEndCode)
                return 0;
            // A backslash is dropped and the character after it taken as it is, except for c with
            // a number: \c12Ab sets colour 12 and goes on with A. Without a number only the c is
            // skipped.
            if (lead == '\\') {
                ++m_bytes;
                if (*m_bytes == 'c' || *m_bytes == 'C') {
                    int colour = 0;
                    if (const char* after = scanInt(m_bytes + 1, &colour)) {
                        m_bytes = after;
                        // The measuring pass reads past colour escapes without acting on them, so
                        // the drawing pass starts from an unchanged foreground.
                        if (m_drawing && g_graphics.screen.planes > 1)
                            g_graphics.current.fg = colour;
                    } else {
                        ++m_bytes;
                    }
                    continue;
                }
                if (*m_bytes == 0)
                    return 0;
            }
            return decodeAt();
        }
    }

    // The character after the current position, without escapes or colour changes.
    int peek() const {
        WrappedReader copy = *this;
        copy.m_drawing = false;
        return copy.next();
    }

    // Looks at the raw position: a colour escape standing before a blank makes this false.
    bool atBlank() const {
        if (m_wide)
            return *m_wide == kFirstCharCode;
        return *m_bytes == ' ';
    }

private:
    int decodeAt() {
        const auto lead = static_cast<uint8_t>(*m_bytes);
        if (lead < 0x80) {
            ++m_bytes;
            return lead;
        }
        const auto trail = static_cast<uint8_t>(m_bytes[1]);
        // A lead byte at the end of the text counts as the end; stepping two bytes would pass the
        // closing zero.
        if (trail == 0)
            return 0;
        m_bytes += 2;
        const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        return code > kJohabExtArea ? convCharFromExtOf(code, kExtCodeJohab) : code;
    }

    const char* m_bytes;
    const TextCode* m_wide;
    bool m_drawing;
};

int charWidth(int code, const GlyphShape& shape) {
    if (shape.size == kUiCharSize)
        return std::min(getScreenCharWidth(static_cast<TextCode>(code)), 16);
    // Blanks and lower codes are given the width of an A in the same shape.
    return getShapeCharWidth(static_cast<TextCode>(code <= kFirstCharCode ? 'A' : code), &shape);
}

int cellWidth(int code) {
    return getScreenCharWidth(static_cast<TextCode>(code));
}

} // namespace

// Returns the position after the number, or null without touching value when no digit follows the
// blanks and sign.
const char* scanInt(const char* text, int* value) {
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+')
        ++text;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    if (*text < '0' || *text > '9')
        return nullptr;
    int n = 0;
    while (*text >= '0' && *text <= '9') {
        // The cap keeps a long row of digits from overflowing: 16777216 * 10 + 9 still fits in an
        // int.
        n = std::min(n * 10 + (*text - '0'), 1 << 24);
        ++text;
    }
    *value = negative ? -n : n;
    return text;
}

bool isClosingPunct(int code) {
    return code == ')' || code == ',' || code == '.' || code == '>' || code == ']';
}

int layoutWrappedText(int left, int right, int top, const void* text, const GlyphShape& shape, int flags, int lineStep,
                      WrappedLines& lines, bool drawing) {
    WrappedReader reader(text, (flags & kWrapWide) != 0, drawing);
    GlyphShape glyphShape = shape;
    glyphShape.colour = 0; // glyphs take the foreground, which the colour escapes change
    const int size = shape.size;
    // Fifteen hundredths of the size below the baseline: size 16 gives 2, so glyphs are drawn at y
    // + 14.
    const int rise = mulDivRound(size - 1, 15, 100);
    int x = left;
    int y = top;
    int line = 0;
    int extra = 0;
    int remainder = 0;
    int hung = 0;
    // Lines past the table are still broken and drawn, but without justification.
    auto inTable = [&] { return line < kWrappedTextMaxLines; };
    auto startLine = [&] {
        hung = 0;
        extra = remainder = 0;
        if (!inTable())
            return;
        auto at = static_cast<std::size_t>(line);
        if (drawing) {
            const int blanks = lines.blanks[at];
            // Ten free pixels over four blanks give 2 each with 2 left over, so the first two
            // blanks grow by 3 and the others by 2.
            extra = blanks ? lines.freePixels[at] / blanks : 0;
            remainder = lines.freePixels[at] - extra * blanks;
        } else {
            lines.freePixels[at] = lines.blanks[at] = 0;
        }
    };
    auto lineBlanks = [&] { return inTable() ? lines.blanks[static_cast<std::size_t>(line)] : 0; };
    auto breakLine = [&] {
        // Hanging punctuation can carry x past the right edge; the free room is then 0, not
        // negative.
        if (!drawing && inTable())
            lines.freePixels[static_cast<std::size_t>(line)] = std::max(right - x + 1, 0);
        ++line;
        x = left;
        y += lineStep;
        startLine();
    };
    auto endText = [&] {
        // The last line is left unstretched.
        if (!drawing && inTable())
            lines.freePixels[static_cast<std::size_t>(line)] = 0;
    };
    // A blank at a break is dropped with every blank after it.
    auto skipBlanks = [&] {
        while (reader.atBlank())
            reader.next();
    };

    startLine();
    int pending = 0; // a character that did not fit and starts the next line
    for (;;) {
        const int code = pending ? pending : reader.next();
        pending = 0;
        if (code == 0) {
            endText();
            return y + lineStep;
        }
        const bool blank = code <= kFirstCharCode;
        const int w = charWidth(code, shape);
        bool breakHere = false;
        // While measuring, a blank ends the line early if the character after the blanks, plus one
        // more blank's width, would not fit. When drawing, a line stretched over its blanks
        // already reaches the right edge, so the plain edge test below catches the same blank.
        if (!drawing && blank) {
            int p = x + w;
            WrappedReader ahead = reader;
            while (ahead.atBlank() && p + w - 1 <= right) {
                ahead.next();
                p += w;
            }
            const int nextCode = ahead.peek();
            if (nextCode)
                p += cellWidth(nextCode);
            breakHere = p + w - 1 > right;
        }
        // At the left edge a character is placed even if it is too wide, since moving it to a new
        // line would repeat forever.
        if (!breakHere && x + w - 1 > right) {
            // One closing mark may hang over the right edge; more may do so only on a line without
            // blanks.
            if (isClosingPunct(code) && (hung == 0 || lineBlanks() == 0)) {
                ++hung;
            } else if (x > left) {
                if (blank) {
                    breakHere = true;
                } else {
                    breakLine();
                    // The reader is already past this character, so it is carried over by hand.
                    pending = code;
                    continue;
                }
            }
        }
        if (breakHere) {
            breakLine();
            skipBlanks();
            // Only blanks were left: y already stands below the last line, and no empty line is
            // added.
            if (reader.peek() == 0) {
                endText();
                return y;
            }
            continue;
        }
        if (drawing) {
            if (!blank) {
                // The glyph shape has colour 0, so this entry is lent the current foreground for
                // one glyph and then put back.
                int& colour0 = g_graphics.docColours[0];
                const int saved = colour0;
                colour0 = g_graphics.current.fg;
                drawCharGlyph(static_cast<TextCode>(code), &glyphShape, x, y + size - rise);
                colour0 = saved;
            }
            if (blank) {
                x += extra;
                if (remainder > 0) {
                    ++x;
                    --remainder;
                }
            }
        } else if (blank && inTable()) {
            ++lines.blanks[static_cast<std::size_t>(line)];
        }
        x += w;
    }
}

int drawWrappedText(int left, int right, int top, const void* text, const GlyphShape& shape, int flags, int lineStep) {
    GraphicsState& g = g_graphics;
    pushDrawCtx();
    if (!(flags & kWrapInPlace))
        g.current = g.defaultState;
    vdFillRect(left, top, right - left + 1, shape.size, g.current.bg);
    const DevScale savedScale = g_devScale;
    // The edges are screen pixels, so the device scale is set to 1:1 for both passes and restored
    // afterwards.
    g_devScale.xNum = g_devScale.xDen = g_devScale.yNum = g_devScale.yDen = 1;
    g_devScale.equal = true;
    for (int language = 0; language < kLanguageCount; ++language)
        OpenFont0(shape.fonts[static_cast<std::size_t>(language)], language);
    WrappedLines lines;
    layoutWrappedText(left, right, top, text, shape, flags, lineStep, lines, false);
    const int y = layoutWrappedText(left, right, top, text, shape, flags, lineStep, lines, true);
    g_devScale = savedScale;
    popDrawCtx(0);
    return y;
}

} // namespace qel

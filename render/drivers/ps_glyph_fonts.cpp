#include "render/drivers/ps_driver_internal.h"

#include <algorithm>
#include <string>

namespace qel::postscript {

uint64_t packIdentity(const std::array<uint8_t, 7>& identity) {
    uint64_t packed = 0;
    for (uint8_t byte : identity)
        packed = packed << 8 | byte;
    return packed;
}

void forgetGlyphs(PsDriver& d) {
    d.count = 0;
    d.placeOf.clear();
    d.standingFonts.clear();
    d.byteTaken.fill(false);
    d.compositeStale = false;
    d.compositeSelected = false;
}

namespace {

// The printer's memory holds `capacity` glyphs: when it is full on Level 1, which has no garbage
// collector, restoring the save made after the set-up gives back every font at once, and the fonts
// are made anew as glyphs come. The restore also resets the graphics state, so the page's turn is made again
// and the grey must be sent again.
void restartFonts(PsDriver& d) {
    putLine("restore");
    putLine("save");
    forgetGlyphs(d);
    d.grey = -1;
    putLandscapeTurn(d);
}

void putFontName(int font) {
    putText("/QG");
    putNum(font);
}

// A string being written: bytes that close or escape a string get a backslash, and a long string
// goes on over several lines, a backslash ending each (no part of the string).
class StringText {
public:
    explicit StringText(std::string& text) : m_text(text) {}

    void add(int byte) {
        if (byte == '(' || byte == ')' || byte == '\\')
            m_text += '\\';
        m_text += static_cast<char>(byte);
        if (m_text.size() - m_lineStart >= kRunCharsPerLine) {
            m_text += "\\\n";
            m_lineStart = m_text.size();
        }
    }

    // Ends the line where it has grown long, outside any string.
    void breakLine() {
        if (m_text.size() - m_lineStart >= kRunCharsPerLine) {
            m_text += '\n';
            m_lineStart = m_text.size();
        }
    }

private:
    std::string& m_text;
    std::size_t m_lineStart = 0;
};

// The spacers that move the pen `gap` dots, at most kLongestSpace each.
template <class Add>
void addSpacers(int gap, Add add) {
    while (gap != 0) {
        const int step = std::clamp(gap, -kLongestSpace, kLongestSpace);
        add(kSpacerZero + step);
        gap -= step;
    }
}

bool fitsSpacers(int gap) {
    return gap >= -kMostSpacers * kLongestSpace && gap <= kMostSpacers * kLongestSpace;
}

void addPen(std::string& text, int x, int y) {
    text += std::to_string(x);
    text += ' ';
    text += std::to_string(y);
}

// Level 2 shows a run through the composite font: each glyph is its font's byte and its code, and
// a pen that stands off where the advances lead gets spacers, or a string of its own when far.
void addCompositeRun(const TextRun& run, std::string& text) {
    StringText string(text);
    int nextX = 0;
    bool open = false;
    for (const ShownGlyph& glyph : run.glyphs) {
        const int gap = glyph.penX - nextX;
        if (open && !fitsSpacers(gap)) {
            text += ") T\n";
            open = false;
        }
        if (!open) {
            addPen(text, glyph.penX, run.penY);
            text += " (";
            open = true;
        } else {
            addSpacers(gap, [&](int code) {
                string.add(kSpacerFontByte);
                string.add(code);
            });
        }
        string.add(glyph.place->fontByte);
        string.add(kFirstCodeByte + glyph.place->code);
        nextX = glyph.penX + glyph.place->advance;
    }
    text += ") T\n";
}

// Level 1 has no composite fonts: a run is strings of one font each, shown by the font's byte
// through "F", the spacers being strings of the spacer font.
void addSegmentedRun(const TextRun& run, std::string& text) {
    StringText string(text);
    int nextX = 0;
    int segmentFont = -1; // the font byte of the open string; -1 none
    const auto closeSegment = [&] {
        if (segmentFont < 0)
            return;
        text += ')';
        text += std::to_string(segmentFont);
        text += " F";
        segmentFont = -1;
        string.breakLine();
    };
    const auto addByte = [&](int fontByte, int code) {
        if (fontByte != segmentFont) {
            closeSegment();
            text += '(';
            segmentFont = fontByte;
        }
        string.add(code);
    };
    bool placed = false;
    for (const ShownGlyph& glyph : run.glyphs) {
        const int gap = glyph.penX - nextX;
        if (!placed || !fitsSpacers(gap)) {
            closeSegment();
            if (placed)
                text += '\n';
            addPen(text, glyph.penX, run.penY);
            text += " P";
            placed = true;
        } else {
            addSpacers(gap, [&](int code) { addByte(kSpacerFontByte, code); });
        }
        addByte(glyph.place->fontByte, kFirstCodeByte + glyph.place->code);
        nextX = glyph.penX + glyph.place->advance;
    }
    closeSegment();
    text += '\n';
}

// A glyph defined by this text advances as far as the glyph after it stood most often; the nearer
// of equally frequent steps. Without a glyph after it, it advances past its ink.
void chooseAdvances(PsDriver& d) {
    for (const TextRun& run : d.runs)
        for (std::size_t i = 0; i + 1 < run.glyphs.size(); ++i) {
            const GlyphPlace* place = run.glyphs[i].place;
            if (place->pending >= 0)
                d.pending[static_cast<std::size_t>(place->pending)].steps.push_back(run.glyphs[i + 1].penX -
                                                                                    run.glyphs[i].penX);
        }
    for (PendingGlyph& glyph : d.pending) {
        std::vector<int>& steps = glyph.steps;
        int advance = glyph.left + glyph.width;
        std::sort(steps.begin(), steps.end());
        std::size_t most = 0;
        for (std::size_t i = 0; i < steps.size();) {
            std::size_t j = i;
            while (j < steps.size() && steps[j] == steps[i])
                ++j;
            if (j - i > most) {
                most = j - i;
                advance = steps[i];
            }
            i = j;
        }
        glyph.place->advance = advance;
        glyph.place->pending = -1;
    }
}

} // namespace

// Writes the fonts and glyph definitions the text needs, then the text.
void flushText(PsDriver& d) {
    chooseAdvances(d);
    if (!d.pendingFonts.empty() || !d.pending.empty()) {
        putLine("%%BeginResource: procset QelGlyphs");
        for (const StandingFont& font : d.pendingFonts) {
            putFontName(font.number);
            putText(" ");
            putNum(font.fontByte);
            putLine(" NF");
        }
        for (const PendingGlyph& glyph : d.pending) {
            putNum(kFirstCodeByte + glyph.place->code);
            putText(" [");
            for (int value : {glyph.place->advance, glyph.width, glyph.height, glyph.left, glyph.top}) {
                putNum(value);
                putText(" ");
            }
            if (d.level == 2) {
                const std::vector<uint8_t> coded = faxCodedGlyph(glyph);
                putAscii85(coded.data(), coded.size());
                putText(" DG] ");
            } else {
                putText("{");
                putHex(glyph.bits.data(), static_cast<long>(glyph.bits.size()));
                putText("}] ");
            }
            putFontName(glyph.place->font);
            putLine(" A");
        }
        if (d.level == 2 && d.compositeStale) {
            putLine("NC");
            d.compositeStale = false;
            d.compositeSelected = false;
        }
        putLine("%%EndResource");
        d.pendingFonts.clear();
        d.pending.clear();
    }
    std::string text;
    for (const TextRun& run : d.runs) {
        setGrey(d, run.grey);
        if (d.level == 2) {
            if (!d.compositeSelected) {
                putLine("/QC Z");
                d.compositeSelected = true;
            }
            addCompositeRun(run, text);
        } else {
            addSegmentedRun(run, text);
        }
        putText(text.c_str());
        text.clear();
    }
    d.runs.clear();
}

namespace {

// Level 2 gives a font's memory back once it is undefined and shown no more: the oldest font goes,
// and its glyphs are defined again when they come back.
void dropOldestFont(PsDriver& d) {
    const StandingFont font = d.standingFonts.front();
    d.standingFonts.pop_front();
    putFontName(font.number);
    putLine(" undefinefont");
    std::erase_if(d.placeOf, [&font](const auto& entry) { return entry.second.font == font.number; });
    d.count -= font.glyphs;
    d.byteTaken[static_cast<std::size_t>(font.fontByte)] = false;
    d.compositeStale = true;
}

int freeFontByte(const PsDriver& d) {
    for (int fontByte = kFirstFontByte; fontByte <= kLastFontByte; ++fontByte)
        if (!d.byteTaken[static_cast<std::size_t>(fontByte)])
            return fontByte;
    return 0;
}

bool newestFontFull(const PsDriver& d) {
    return d.standingFonts.empty() || d.standingFonts.back().glyphs == kGlyphsPerFont;
}

} // namespace

// The place of a glyph not defined yet: the next code of the newest font, a new font when that is
// full. When the printer's memory is full, or no font byte is left, the text so far is written
// and memory given back first.
GlyphPlace& placeGlyph(PsDriver& d, uint64_t identity) {
    if (d.count >= d.capacity || (newestFontFull(d) && freeFontByte(d) == 0)) {
        flushText(d);
        if (d.level == 2 && !d.standingFonts.empty())
            dropOldestFont(d);
        else
            restartFonts(d);
    }
    if (newestFontFull(d)) {
        const StandingFont font{++d.fontsMade, freeFontByte(d), 0};
        d.byteTaken[static_cast<std::size_t>(font.fontByte)] = true;
        d.pendingFonts.push_back(font);
        d.standingFonts.push_back(font);
        d.compositeStale = true;
    }
    StandingFont& font = d.standingFonts.back();
    ++d.count;
    GlyphPlace& place = d.placeOf[identity];
    place.font = font.number;
    place.fontByte = font.fontByte;
    place.code = font.glyphs++;
    return place;
}
} // namespace qel::postscript

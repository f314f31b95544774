// What the files of the PostScript driver share: the driver's state for a job, with the glyph fonts
// it has made and the text waiting to be written; the writers of numbers and strings; and the glyph
// fonts' steps that the page operations take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace qel::postscript {

// The most glyphs the printer's memory is counted to hold, whatever its size.
inline constexpr int kMaxGlyphSlots = 2048;
// A glyph font's codes are the printable characters from the space to the tilde, so that a string
// of them stays readable text with a backslash before the three string delimiters only.
inline constexpr int kGlyphsPerFont = 95;
inline constexpr int kFirstCodeByte = ' ';
// Fonts are numbered for the strings by a byte as well: the space names the spacer font, whose
// code c moves the pen c - kSpacerZero dots without ink, and the glyph fonts take the bytes after it.
inline constexpr int kSpacerFontByte = ' ';
inline constexpr int kFirstFontByte = '!';
inline constexpr int kLastFontByte = '~';
inline constexpr int kSpacerZero = 79;
inline constexpr int kLongestSpace = '~' - kSpacerZero;
// A gap wider than this many spacers begins a new string at its own position.
inline constexpr int kMostSpacers = 3;
// A run's text is broken into lines of about this many characters.
inline constexpr std::size_t kRunCharsPerLine = 200;
// PostScript strings hold at most 65535 bytes; bitmaps go out in strips of half that.
inline constexpr int kStripBytes = 32768;
// Hexadecimal data is broken into lines of this many bytes, so that no line passes the 255
// characters that document-structure readers accept.
inline constexpr int kHexBytesPerLine = 64;

// Where a defined glyph lives: its font's number and byte, its code in that font, and the advance
// its definition carries; while its definition waits, the index of it among the pending ones.
struct GlyphPlace {
    int font = 0;
    int fontByte = 0;
    int code = 0;
    int advance = 0;
    int pending = -1;
};

// A glyph waiting for its definition to be written before the text that first shows it.
struct PendingGlyph {
    GlyphPlace* place = nullptr; // its entry in PsDriver::placeOf
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> bits;
    std::vector<int> steps; // how far the next glyph on its line stood from its pen, where it was shown
};

// A glyph shown at a pen position.
struct ShownGlyph {
    const GlyphPlace* place = nullptr;
    int penX = 0;
};

// Glyphs shown one after another on one baseline in one grey: written as strings whose glyphs the
// fonts' advances and spacers place.
struct TextRun {
    int grey = 0;
    int penY = 0;
    std::vector<ShownGlyph> glyphs;
};

// A font made and not dropped, with its glyphs.
struct StandingFont {
    int number = 0;
    int fontByte = 0;
    int glyphs = 0;
};

struct PsDriver {
    int level = 1;
    int dpi = 300;
    int memoryKb = 512;
    bool landscape = false;
    int copies = 1;
    int grey = -1;    // the last index sent with "G"; -1 none
    int capacity = 1; // glyphs the printer's memory holds at once
    int count = 0;    // glyphs defined since the fonts were last made anew
    long sizeLimit = 0;
    std::unordered_map<uint64_t, GlyphPlace> placeOf; // the defined glyphs by their identity
    int fontsMade = 0;                                // fonts named in the job so far: QG1, QG2 ...
    std::deque<StandingFont> standingFonts;           // oldest first; the last takes new glyphs
    std::array<bool, kLastFontByte + 1> byteTaken{};  // the font bytes of the standing fonts
    bool compositeStale = false;                      // the composite font lacks a font made or still holds one dropped
    bool compositeSelected = false;                   // the interpreter's graphics state holds the composite font
    std::vector<StandingFont> pendingFonts;
    std::vector<PendingGlyph> pending;
    // The text shown since the last other drawing, written when other drawing, a full memory or
    // the page's end comes: by then the advances of the glyphs it defines are known from their
    // neighbours.
    std::vector<TextRun> runs;
    int pageWidthDots = 0; // the logical page, as drawn
    int pageHeightDots = 0;
    int paperWidthDots = 0; // the sheet, upright
    int paperHeightDots = 0;
    int pages = 0;
    // What the bytes of the output are, as the header's document data comment tells them: the
    // comment is written before any picture is known and made truer in place when an embedded
    // picture brings other bytes.
    int dataKind = 0;           // kDataClean7Bit, kDataClean8Bit or kDataBinary
    uint64_t dataCommentAt = 0; // where the comment's value lies in the output
};

// The writers of the program's text (ps_output.cpp).
void putText(const char* text);
void putNum(long value);
void putLine(const char* text);
// Points of a dot count at the driver's resolution, with four decimals where needed.
void putPoints(const PsDriver& d, long dots);
void putHex(const uint8_t* bytes, long n);
// ASCII85 as a Level 2 string.
void putAscii85(const uint8_t* bytes, std::size_t n);
// A glyph's bitmap fax-coded whatever its size.
std::vector<uint8_t> faxCodedGlyph(const PendingGlyph& glyph);
// Writes a Level 2 bitmap's string in the smallest of three codings and gives the prolog procedure
// that decodes it, to follow the bitmap's width and height: " DF", " DR" or none.
const char* putLevel2Bitmap(const uint8_t* rows, int width, int height);
// Sends the grey of the colour unless it is the one set.
void setGrey(PsDriver& d, int colour);
void putLandscapeTurn(const PsDriver& d);

// The glyph fonts (ps_glyph_fonts.cpp).
uint64_t packIdentity(const std::array<uint8_t, 7>& identity);
// Forgets every font and glyph: the interpreter's memory holds none of them now.
void forgetGlyphs(PsDriver& d);
// Writes the fonts and glyph definitions the text needs, then the text.
void flushText(PsDriver& d);
// The place of a glyph not defined yet, in the newest font or a new one.
GlyphPlace& placeGlyph(PsDriver& d, uint64_t identity);

} // namespace qel::postscript

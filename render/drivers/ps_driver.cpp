#include "render/drivers/ps_driver.h"

#include "base/fd_io.h"
#include "base/file_system.h"
#include "render/drivers/raster_coders.h"
#include "render/print/fax_tiff.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qel {

namespace {

constexpr int kMaxGlyphSlots = 2048;
// A glyph font's codes are the printable characters from the space to the tilde, so that a string
// of them stays readable text with a backslash before the three string delimiters only.
constexpr int kGlyphsPerFont = 95;
constexpr int kFirstCodeByte = ' ';
// Fonts are numbered for the strings by a byte as well: the space names the spacer font, whose
// code c moves the pen c - kSpacerZero dots without ink, and the glyph fonts take the bytes after it.
constexpr int kSpacerFontByte = ' ';
constexpr int kFirstFontByte = '!';
constexpr int kLastFontByte = '~';
constexpr int kSpacerZero = 79;
constexpr int kLongestSpace = '~' - kSpacerZero;
// A gap wider than this many spacers begins a new string at its own position.
constexpr int kMostSpacers = 3;
// A run's text is broken into lines of about this many characters.
constexpr std::size_t kRunCharsPerLine = 200;
// PostScript strings hold at most 65535 bytes; bitmaps go out in strips of half that.
constexpr int kStripBytes = 32768;
// Hexadecimal data is broken into lines of this many bytes, so that no line passes the 255
// characters that document-structure readers accept.
constexpr int kHexBytesPerLine = 64;

constexpr const char* kProlog[] = {
    "/S {",
    "\tsave",
    "} def",
    "/R {",
    "\trestore",
    "} def",
    "/G {",
    "\tcolorTable exch get setgray",
    "} def",
    "/L {",
    "\t/posY2 exch def",
    "\t/posX2 exch def",
    "\t/posY1 exch def",
    "\t/posX1 exch def",
    "\tnewpath",
    "\tposX1 72 mul devRes div posY1 neg pageHeight add 72 mul devRes div moveto",
    "\tposX2 72 mul devRes div posY2 neg pageHeight add 72 mul devRes div lineto",
    "\t0 setlinewidth",
    "\tstroke",
    "} def",
    "/I {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY 1 [bitSizeX 0 0 negBitSizeY 0 0] {imageData} image",
    "\tgrestore",
    "} def",
    "/J {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/clipY2 exch def",
    "\t/clipX2 exch def",
    "\t/clipY1 exch def",
    "\t/clipX1 exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tnewpath",
    "\tclipX1 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div moveto",
    "\tclipX2 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX2 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX1 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclosepath",
    "\tclip",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY 1 [bitSizeX 0 0 negBitSizeY 0 0] {imageData} image",
    "\tgrestore",
    "} def",
    "/M {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY true [bitSizeX 0 0 negBitSizeY 0 0] {imageData} imagemask",
    "\tgrestore",
    "} def",
    "/N {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/clipY2 exch def",
    "\t/clipX2 exch def",
    "\t/clipY1 exch def",
    "\t/clipX1 exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tnewpath",
    "\tclipX1 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div moveto",
    "\tclipX2 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX2 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX1 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclosepath",
    "\tclip",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY true [bitSizeX 0 0 negBitSizeY 0 0] {imageData} imagemask",
    "\tgrestore",
    "} def",
    // Glyphs are characters of Type 3 fonts of 95 glyphs each, measured in device dots with the
    // origin at the pen: a glyph is [advance width height left top {bits}]. QGFonts holds the fonts
    // by their byte; the spacer font stands at the space from the start.
    "/qelEncoding 256 array def",
    "0 1 255 {qelEncoding exch /.notdef put} for",
    "/QGFonts 127 array def",
    // Level 2 carries bitmaps in ASCII85 strings, coded where that makes them smaller. FX makes the
    // filter that decodes a string of rows coded two-dimensionally (Group 4 fax), given the rows'
    // width and height; DB reads the rows a filter gives into a string.
    "/FX {",
    "\t/codedRows exch def",
    "\t/codedColumns exch def",
    "\t5 dict",
    "\tdup /K -1 put",
    "\tdup /Columns codedColumns put",
    "\tdup /Rows codedRows put",
    "\tdup /BlackIs1 true put",
    "\tdup /EndOfBlock false put",
    "\t/CCITTFaxDecode filter",
    "} def",
    "/DB {",
    "\t/codedRows exch def",
    "\t/codedColumns exch def",
    "\tcodedColumns 7 add 8 idiv codedRows mul string readstring pop",
    "} def",
    // Before a bitmap's width and height and its operator, DF decodes a fax-coded string and DR a
    // run-length coded one, leaving the rows, width and height.
    "/DF {",
    "\tFX codedColumns codedRows DB codedColumns codedRows",
    "} def",
    "/DR {",
    "\t/codedRows exch def",
    "\t/codedColumns exch def",
    "\t/RunLengthDecode filter codedColumns codedRows DB codedColumns codedRows",
    "} def",
    // A glyph's bits are fax-coded: within the brackets of its definition, after its height and
    // left and top, DG decodes them into the procedure that gives the bits.
    "/DG {",
    "\t4 index 4 index FX codedColumns codedRows DB",
    "\t1 array dup 0 4 -1 roll put cvx",
    "} def",
    "/NF {",
    "\t/fontByte exch def",
    "\t10 dict begin",
    "\t/FontType 3 def",
    "\t/FontMatrix [72 devRes div 0 0 72 devRes div 0 0] def",
    "\t/FontBBox [0 0 0 0] def",
    "\t/Encoding qelEncoding def",
    "\t/Glyphs 256 array def",
    "\t/BuildChar {",
    "\t\texch /Glyphs get exch get",
    "\t\taload pop",
    "\t\t/glyphBits exch def",
    "\t\t/glyphTop exch def",
    "\t\t/glyphLeft exch def",
    "\t\t/glyphHeight exch def",
    "\t\t/glyphWidth exch def",
    "\t\t0 glyphLeft glyphTop glyphHeight sub glyphLeft glyphWidth add glyphTop setcachedevice",
    "\t\tglyphWidth glyphHeight true [1 0 0 -1 glyphLeft neg glyphTop] /glyphBits load imagemask",
    "\t} def",
    "\tcurrentdict",
    "\tend",
    "\tdefinefont",
    "\tQGFonts fontByte 3 -1 roll put",
    "} def",
    "/MS {",
    "\t/QGS /QGS 10 dict begin",
    "\t/FontType 3 def",
    "\t/FontMatrix [72 devRes div 0 0 72 devRes div 0 0] def",
    "\t/FontBBox [0 0 0 0] def",
    "\t/Encoding qelEncoding def",
    "\t/BuildChar {",
    "\t\texch pop 79 sub 0 0 0 0 0 setcachedevice",
    "\t} def",
    "\tcurrentdict",
    "\tend definefont def",
    "\tQGFonts 32 QGS put",
    "} def",
    // The composite font QC shows a string of byte pairs, a font's byte and a code in it: every
    // byte without a glyph font names the spacer font.
    "/qcEncoding 127 array def",
    "0 1 126 {qcEncoding exch dup put} for",
    "/NC {",
    "\t/qcFonts 127 array def",
    "\t0 1 126 {",
    "\t\t/fontByte exch def",
    "\t\tqcFonts fontByte QGFonts fontByte get dup null eq {pop QGS} if put",
    "\t} for",
    "\t/QC 6 dict begin",
    "\t/FontType 0 def",
    "\t/FMapType 2 def",
    "\t/FontMatrix [1 0 0 1 0 0] def",
    "\t/Encoding qcEncoding def",
    "\t/FDepVector qcFonts def",
    "\tcurrentdict",
    "\tend definefont pop",
    "} def",
    "/A {",
    "\tfindfont /Glyphs get 3 1 roll put",
    "} def",
    "/Z {",
    "\tfindfont setfont",
    "} def",
    "/P {",
    "\texch 72 mul devRes div exch neg pageHeight add 72 mul devRes div moveto",
    "} def",
    "/T {",
    "\t3 1 roll P show",
    "} def",
    "/F {",
    "\tQGFonts exch get setfont show",
    "} def",
    "/colorTable 0.00 0.11 0.59 0.70 0.30 0.41 0.89 1.00 8 array astore def",
    "/BEGINEPSFFILE{%def",
    "  /QELXsave save def",
    "  /QELXdiccount1 countdictstack def",
    "  /QELXcount1 count 1 sub def",
    "  0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash",
    "  newpath",
    "  /showpage {} def",
    "  /letter {} def",
    "  /legal {} def",
    "} bind def",
    "/ENDEPSFFILE{%def",
    "  count QELXcount1 sub {pop} repeat",
    "  countdictstack QELXdiccount1 sub {end} repeat",
    "  QELXsave restore",
    "} bind def",
};

uint64_t packIdentity(const std::array<uint8_t, 7>& identity) {
    uint64_t packed = 0;
    for (uint8_t byte : identity)
        packed = packed << 8 | byte;
    return packed;
}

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

// The kinds of bytes the document data comment names, from the narrowest. Clean 7-bit data is
// printable ASCII with tabs, line and page breaks; clean 8-bit data adds the bytes from 128 on.
enum DataKind : int { kDataClean7Bit = 0, kDataClean8Bit = 1, kDataBinary = 2 };
// The comment's values, all as long as the first so that a value can replace another in place.
constexpr const char* kDataKindNames[] = {"Clean7Bit", "Clean8Bit", "Binary   "};
constexpr const char* kDataComment = "%%DocumentData: ";

int dataKindOf(const uint8_t* bytes, std::size_t n) {
    int kind = kDataClean7Bit;
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c >= 0x80)
            kind = std::max<int>(kind, kDataClean8Bit);
        else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F)
            return kDataBinary;
    }
    return kind;
}

// Each language level has its own driver state, so binding one leaves the other's alone.
PsDriver s_levelOneDriver;
PsDriver s_levelTwoDriver;

PsDriver& driverOf(void* ctx) {
    return *static_cast<PsDriver*>(ctx);
}

void putText(const char* text) {
    putPrnStr(text);
}

void putNum(long value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    putPrnStr(buffer);
}

void putLine(const char* text) {
    putPrnStr(text);
    putPrnStr("\n");
}

// Points of a dot count at the driver's resolution, with four decimals where needed.
void putPoints(const PsDriver& d, long dots) {
    char buffer[32];
    const long scaled = dots * 72 * 10000 / d.dpi;
    if (scaled % 10000 == 0)
        std::snprintf(buffer, sizeof buffer, "%ld", scaled / 10000);
    else
        std::snprintf(buffer, sizeof buffer, "%ld.%04ld", scaled / 10000, scaled % 10000);
    putPrnStr(buffer);
}

void putHex(const uint8_t* bytes, long n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "<";
    text.reserve(static_cast<std::size_t>(n * 2 + n / kHexBytesPerLine + 4));
    for (long i = 0; i < n; ++i) {
        if (i % kHexBytesPerLine == 0)
            text += '\n';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    text += "\n>";
    putText(text.c_str());
}

// ASCII85 as a Level 2 string: four bytes become five digits of base 85 from '!', four zero bytes
// a 'z', and a last group of n bytes n + 1 digits. No line of it begins with '%', which a document
// reader would take for a comment.
void putAscii85(const uint8_t* bytes, std::size_t n) {
    std::string text = "<~";
    std::size_t lineStart = text.size();
    auto put = [&](char c) {
        if (text.size() - lineStart >= kHexBytesPerLine * 2) {
            text += '\n';
            lineStart = text.size();
            if (c == '%')
                text += ' ';
        }
        text += c;
    };
    text.reserve(n * 5 / 4 + n / (kHexBytesPerLine * 2) + 8);
    for (std::size_t at = 0; at < n; at += 4) {
        const std::size_t k = std::min<std::size_t>(4, n - at);
        uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i)
            group = group << 8 | (i < k ? bytes[at + i] : 0u);
        if (k == 4 && group == 0) {
            put('z');
            continue;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + group % 85);
            group /= 85;
        }
        for (std::size_t i = 0; i <= k; ++i)
            put(digits[i]);
    }
    text += "~>";
    putText(text.c_str());
}

// A budget that lets a coding grow as large as it must.
constexpr std::size_t kNoBudget = SIZE_MAX;

// Rows of a bitmap coded two-dimensionally, each against the one above it, into `coded`. With a
// `budget` of bytes for the whole bitmap, the coding is given up (false) as soon as the rows coded
// so far pass their share of it by more than a row's plain bytes: a dithered photograph, which
// codes to about twice its plain bytes, is given up within its first rows.
bool faxCodeRows(const uint8_t* rows, int width, int height, std::size_t budget, std::vector<uint8_t>& coded) {
    coded.clear();
    FaxBitWriter bits;
    bits.setSink([](void* ctx, uint8_t byte) { static_cast<std::vector<uint8_t>*>(ctx)->push_back(byte); }, &coded);
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    const uint8_t* above = nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows + rowBytes * static_cast<std::size_t>(y);
        codeFaxRow2D(bits, above, row, width);
        if (budget != kNoBudget) {
            const std::size_t share = budget * static_cast<std::size_t>(y + 1) / static_cast<std::size_t>(height);
            if (coded.size() > budget || coded.size() > share + rowBytes)
                return false;
        }
        above = row;
    }
    bits.flush();
    return coded.size() <= budget;
}

std::vector<uint8_t> faxCodedGlyph(const PendingGlyph& glyph) {
    std::vector<uint8_t> coded;
    faxCodeRows(glyph.bits.data(), glyph.width, glyph.height, kNoBudget, coded);
    return coded;
}

// The byte that ends run-length coded data.
constexpr uint8_t kRunLengthEnd = 128;

// Writes a Level 2 bitmap's string in the smallest of three codings: its plain bytes, run-length
// coded (as a wide white area or a rule codes well) or fax-coded (as line art or a picture of few
// changes does); a dithered photograph codes well in neither and goes plain. Gives the prolog
// procedure that decodes the string, to follow the bitmap's width and height: " DF", " DR" or none.
const char* putLevel2Bitmap(const uint8_t* rows, int width, int height) {
    const std::size_t plain = static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height);
    std::vector<uint8_t> runs;
    packBitsEncode(rows, plain, runs);
    runs.push_back(kRunLengthEnd);
    std::vector<uint8_t> fax;
    if (faxCodeRows(rows, width, height, std::min(plain, runs.size()) - 1, fax)) {
        putAscii85(fax.data(), fax.size());
        return " DF";
    }
    if (runs.size() < plain) {
        putAscii85(runs.data(), runs.size());
        return " DR";
    }
    putAscii85(rows, plain);
    return "";
}

void parseOptions(PsDriver& d, const char* text, int length) {
    static constexpr int kResolutions[] = {300, 600, 1200, 400};
    static constexpr int kMemories[] = {128, 256, 512, 1024, 2048, 4096, 8192};
    d.dpi = 300;
    d.memoryKb = 512;
    for (int i = 0; i < length && text[i] != 0; ++i) {
        if (text[i] != '-' || i + 1 >= length)
            continue;
        const char letter = text[i + 1];
        if (letter != 'r' && letter != 'm') {
            ++i;
            continue;
        }
        if (i + 2 >= length)
            break;
        const int digit = text[i + 2] - '0';
        if (letter == 'r' && digit >= 0 && digit < 4)
            d.dpi = kResolutions[digit];
        if (letter == 'm' && digit >= 0 && digit < 7)
            d.memoryKb = kMemories[digit];
        i += 2;
    }
}

void setGrey(PsDriver& d, int colour) {
    const int index = ((colour % 8) + 8) % 8;
    if (index == d.grey)
        return;
    putNum(index);
    putLine(" G");
    d.grey = index;
}

void putLandscapeTurn(const PsDriver& d) {
    if (!d.landscape)
        return;
    putLine("pageHeight 72 mul devRes div 0 translate");
    putLine("90 rotate");
}

void forgetGlyphs(PsDriver& d) {
    d.count = 0;
    d.placeOf.clear();
    d.standingFonts.clear();
    d.byteTaken.fill(false);
    d.compositeStale = false;
    d.compositeSelected = false;
}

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

void psKind(void*, int* kind) {
    *kind = kBoundDirect;
}

void psBeginJob(void* ctx, PageDriverJob* job) {
    PsDriver& d = driverOf(ctx);
    parseOptions(d, job->message.data(), job->optionLength);
    job->dpiX = job->dpiY = d.dpi;
    job->planes = 1;
    job->lineGroup = 1;
    job->marginLeft = job->marginRight = job->marginTop = job->marginBottom = 0;
    job->originX = job->originY = 0;
    d.landscape = job->landscape != 0;
    d.copies = std::max(job->copies, 1);
    d.paperWidthDots = (job->paperWidth * d.dpi + 900) / 1800;
    d.paperHeightDots = (job->paperLength * d.dpi + 900) / 1800;
    d.pageWidthDots = d.landscape ? d.paperHeightDots : d.paperWidthDots;
    d.pageHeightDots = d.landscape ? d.paperWidthDots : d.paperHeightDots;
    d.pages = 0;

    const long w = static_cast<long>(d.dpi) * 14 / 72;
    long slotCost = (w + 1) * ((w + 8) / 8);
    if (d.level == 1)
        slotCost *= 2;
    d.capacity = static_cast<int>(std::clamp<long>(static_cast<long>(d.memoryKb) * 1024 / slotCost, 1, kMaxGlyphSlots));
    const long side = static_cast<long>(d.dpi) * 16 / 72 + 1;
    d.sizeLimit = side * side;

    // A glyph's procedure is defined once per job, on the page that first shows it, and later pages
    // show it again through its font. Such a page needs the definitions of earlier pages, so the
    // program does not claim the page independence of a conforming document ("%!PS-Adobe-3.0").
    // Every definition stands apart from the drawing between "%%BeginResource" and
    // "%%EndResource" comments and draws nothing; so does the making of the composite font, which
    // is made again in the section of every page that makes or follows the dropping of a font. A
    // spooler printing pages k to m sends the prolog, the set-up, every such section of the pages
    // before k in their order, and pages k to m; each page selects the composite font and its grey
    // itself. Making the fonts anew ("restore" and "save") and dropping a font ("undefinefont"),
    // both outside any section, only give memory back, so a range printed without them comes out
    // the same where the printer's memory holds the glyphs of the sections sent.
    putLine("%!");
    putLine("%%Creator: QEL/X");
    if (d.level == 2)
        putLine("%%LanguageLevel: 2");
    putText("%%BoundingBox: 0 0 ");
    putNum((static_cast<long>(d.paperWidthDots) * 72 + d.dpi - 1) / d.dpi);
    putText(" ");
    putNum((static_cast<long>(d.paperHeightDots) * 72 + d.dpi - 1) / d.dpi);
    putText("\n");
    putLine(d.landscape ? "%%Orientation: Landscape" : "%%Orientation: Portrait");
    putLine("%%Pages: (atend)");
    putText(kDataComment);
    d.dataKind = kDataClean7Bit;
    d.dataCommentAt = prnStreamPosition();
    putLine(kDataKindNames[kDataClean7Bit]);
    putLine("%%EndComments");
    putLine("%%BeginProlog");
    for (const char* line : kProlog)
        putLine(line);
    putLine("%%EndProlog");
    putLine("%%BeginSetup");
    putLine("save");
    putText("/devRes ");
    putNum(d.dpi);
    putLine(" def");
    putText("/pageHeight ");
    putNum(d.pageHeightDots);
    putLine(" def");
    putLine("MS");
    // Written in Level 1 syntax so that a Level 1 interpreter skips it.
    putText("/setpagedevice where {pop 1 dict dup /PageSize [");
    putPoints(d, d.paperWidthDots);
    putText(" ");
    putPoints(d, d.paperHeightDots);
    putLine("] put setpagedevice} if");
    if (d.copies > 1) {
        putText("/#copies ");
        putNum(d.copies);
        putLine(" def");
    }
    putLine("save");
    putLine("%%EndSetup");
    forgetGlyphs(d);
    d.runs.clear();
    d.pending.clear();
    d.pendingFonts.clear();
    d.fontsMade = 0;
    d.grey = -1;
    job->message[0] = 0;
}

void psEndJob(void* ctx) {
    PsDriver& d = driverOf(ctx);
    putLine("%%Trailer");
    putLine("restore");
    putLine("restore");
    putText("%%Pages: ");
    putNum(d.pages);
    putText("\n");
    putLine("%%EOF");
}

// The fonts live outside the pages: a glyph defined on one page is shown through its font on every
// later one, until the fonts are made anew.
void psBeginPage(void* ctx) {
    PsDriver& d = driverOf(ctx);
    ++d.pages;
    putText("%%Page: ");
    putNum(d.pages);
    putText(" ");
    putNum(d.pages);
    putText("\n");
    // showpage resets the graphics state, grey included; and each page selects its font itself, so
    // that it can be printed without the pages before it.
    d.grey = -1;
    d.compositeSelected = false;
    putLandscapeTurn(d);
}

void psEndPage(void* ctx) {
    flushText(driverOf(ctx));
    putLine("showpage");
}

void psLine(void* ctx, int x1, int y1, int x2, int y2, int colour) {
    flushText(driverOf(ctx));
    setGrey(driverOf(ctx), colour);
    putNum(x1);
    putText(" ");
    putNum(y1);
    putText(" ");
    putNum(x2);
    putText(" ");
    putNum(y2);
    putLine(" L");
}

// One bitmap operator call: the inside form, or the clipped form with the clip corners first.
void putBitmapOp(const PsDriver& d, int x, int y, const uint8_t* rows, int width, int height, bool clipped,
                 const int clip[4], const char* inside, const char* crossing) {
    putText("S ");
    if (clipped) {
        for (int i = 0; i < 4; ++i) {
            putNum(clip[i]);
            putText(" ");
        }
    }
    putNum(x);
    putText(" ");
    putNum(y);
    putText(" ");
    const char* decoder = "";
    if (d.level == 2)
        decoder = putLevel2Bitmap(rows, width, height);
    else
        putHex(rows, static_cast<long>((width + 7) / 8) * height);
    putText(" ");
    putNum(width);
    putText(" ");
    putNum(height);
    putText(decoder);
    putText(" ");
    putText(clipped ? crossing : inside);
    putLine(" R");
}

int stripRows(int width) {
    return std::max(kStripBytes / std::max((width + 7) / 8, 1), 1);
}

// A bitmap in strips that keep every string within the interpreter's limit.
void putBitmapStrips(const PsDriver& d, int x, int y, const uint8_t* rows, int width, int height, bool clipped,
                     const int clip[4], const char* inside, const char* crossing) {
    const int rowBytes = (width + 7) / 8;
    const int step = stripRows(width);
    for (int first = 0; first < height; first += step) {
        const int n = std::min(step, height - first);
        putBitmapOp(d, x, y + first, rows + static_cast<long>(first) * rowBytes, width, n, clipped, clip, inside,
                    crossing);
    }
}

bool clipOf(int x, int y, int width, int height, int clip[4]) {
    getDriverClip(&clip[0], &clip[1], &clip[2], &clip[3]);
    return x < clip[0] || y < clip[1] || x + width - 1 > clip[2] || y + height - 1 > clip[3];
}

void psBits(void* ctx, int x, int y, const uint8_t* rows, int width, int height, int colour) {
    if (width <= 0 || height <= 0 || !rows)
        return;
    int clip[4];
    const bool clipped = clipOf(x, y, width, height, clip);
    flushText(driverOf(ctx));
    setGrey(driverOf(ctx), colour);
    putBitmapStrips(driverOf(ctx), x, y, rows, width, height, clipped, clip, "M", "N");
}

void psImage(void* ctx, int x, int y, uint8_t* const* planes, int width, int height) {
    if (width <= 0 || height <= 0 || !planes || !planes[0])
        return;
    int clip[4];
    const bool clipped = clipOf(x, y, width, height, clip);
    flushText(driverOf(ctx));
    setGrey(driverOf(ctx), 0);
    putBitmapStrips(driverOf(ctx), x, y, planes[0], width, height, clipped, clip, "I", "J");
}

int psGlyphByCode(void*, int, int, const GlyphId*, int) {
    return 0;
}

void psGlyphImage(void* ctx, const GlyphId* id, int x, int y, const uint8_t* rows, int width, int height, int colour) {
    PsDriver& d = driverOf(ctx);
    if (width <= 0 || height <= 0 || !rows)
        return;
    if (static_cast<long>(width) * height > d.sizeLimit) {
        const int clip[4] = {};
        flushText(d);
        setGrey(d, colour);
        putBitmapStrips(d, x, y, rows, width, height, false, clip, "M", "N");
        return;
    }
    // The pen: the bitmap lies `left` columns right of it and its top row `top` rows above it.
    const int left = id->xOffset, top = id->yOffset;
    const int penX = x - left, penY = y + top;
    const int grey = ((colour % 8) + 8) % 8;
    const uint64_t identity = packIdentity(id->identity());
    const auto found = d.placeOf.find(identity);
    GlyphPlace* place = nullptr;
    if (found != d.placeOf.end()) {
        place = &found->second;
    } else {
        place = &placeGlyph(d, identity);
        place->pending = static_cast<int>(d.pending.size());
        PendingGlyph glyph;
        glyph.place = place;
        glyph.width = width;
        glyph.height = height;
        glyph.left = left;
        glyph.top = top;
        glyph.bits.assign(rows, rows + static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height));
        d.pending.push_back(std::move(glyph));
    }
    if (d.runs.empty() || d.runs.back().penY != penY || d.runs.back().grey != grey)
        d.runs.push_back({grey, penY, {}});
    d.runs.back().glyphs.push_back({place, penX});
}

// A number for the interpreter, in points when given dots, without the locale's say.
void putDecimal(double value) {
    char buffer[48];
    const auto made = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 4);
    *made.ptr = '\0';
    putPrnStr(buffer);
}

void putDotsAsPoints(const PsDriver& d, long dots) {
    putDecimal(static_cast<double>(dots) * 72.0 / d.dpi);
}

// Widens the document data comment to cover bytes of the kind, where the output can still be
// changed.
void noteDataKind(PsDriver& d, int kind) {
    if (kind <= d.dataKind)
        return;
    const std::string_view name = kDataKindNames[kind];
    if (overwritePrnStream(d.dataCommentAt, reinterpret_cast<const uint8_t*>(name.data()), name.size()))
        d.dataKind = kind;
}

// Copies the EPS file into the page between the prolog's BEGINEPSFFILE and ENDEPSFFILE, which
// keep the page's state from what it does: clipped to the placement's clip, its bounding box moved
// to the placement's rectangle and scaled to fill it.
bool psEmbedEps(void* ctx, const EpsPlacement* eps) {
    PsDriver& d = driverOf(ctx);
    const double boxWidth = eps->urx - eps->llx;
    const double boxHeight = eps->ury - eps->lly;
    if (!(boxWidth > 0 && boxHeight > 0))
        return false;
    const int fd = openRegularFile(eps->path);
    if (fd < 0)
        return false;
    flushText(d);
    putLine("BEGINEPSFFILE");
    const long top = d.pageHeightDots;
    const auto putCorner = [&](long x, long y, const char* op) {
        putDotsAsPoints(d, x);
        putText(" ");
        putDotsAsPoints(d, top - y);
        putText(" ");
        putLine(op);
    };
    putLine("newpath");
    putCorner(eps->clipX1, eps->clipY1, "moveto");
    putCorner(eps->clipX2 + 1L, eps->clipY1, "lineto");
    putCorner(eps->clipX2 + 1L, eps->clipY2 + 1L, "lineto");
    putCorner(eps->clipX1, eps->clipY2 + 1L, "lineto");
    putLine("closepath clip newpath");
    putCorner(eps->x, static_cast<long>(eps->y) + eps->height, "translate");
    putDotsAsPoints(d, eps->width);
    putText(" ");
    putDecimal(boxWidth);
    putText(" div ");
    putDotsAsPoints(d, eps->height);
    putText(" ");
    putDecimal(boxHeight);
    putLine(" div scale");
    putDecimal(-eps->llx);
    putText(" ");
    putDecimal(-eps->lly);
    putLine(" translate");
    putLine("%%BeginDocument: picture.eps");
    std::array<uint8_t, 16384> buffer;
    int last = '\n';
    bool readFine = true;
    for (;;) {
        const long n = readFd(fd, buffer.data(), buffer.size());
        if (n <= 0) {
            readFine = n == 0;
            break;
        }
        noteDataKind(d, dataKindOf(buffer.data(), static_cast<std::size_t>(n)));
        putPrnBytes(buffer.data(), static_cast<int>(n));
        last = buffer[static_cast<std::size_t>(n - 1)];
    }
    closeFd(fd);
    if (last != '\n' && last != '\r')
        putText("\n");
    putLine("%%EndDocument");
    putLine("ENDEPSFFILE");
    return readFine;
}

} // namespace

void bindPsDriver(PageDriverOps* ops, int level) {
    PsDriver& d = level == 2 ? s_levelTwoDriver : s_levelOneDriver;
    d = PsDriver{};
    d.level = level == 2 ? 2 : 1;
    fillPageDriverOps(ops, &d,
                      {.kind = psKind,
                       .beginJob = psBeginJob,
                       .endJob = psEndJob,
                       .beginPage = psBeginPage,
                       .endPage = psEndPage,
                       .line = psLine,
                       .bits = psBits,
                       .image = psImage,
                       .glyphByCode = psGlyphByCode,
                       .glyphImage = psGlyphImage,
                       .embedEps = psEmbedEps});
}

} // namespace qel

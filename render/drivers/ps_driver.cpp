#include "render/drivers/ps_driver.h"

#include "base/fd_io.h"
#include "base/file_system.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <charconv>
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
constexpr int kGlyphsPerFont = 256;
// A run's string is broken into lines of about this many characters.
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
    // Glyphs are characters of Type 3 fonts of 256 glyphs each, measured in device dots with the
    // origin at the pen: a glyph is [advance width height left top {bits}].
    "/qelEncoding 256 array def",
    "0 1 255 {qelEncoding exch /.notdef put} for",
    "/NF {",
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
    "\tdefinefont pop",
    "} def",
    "/A {",
    "\tfindfont /Glyphs get 3 1 roll put",
    "} def",
    "/Z {",
    "\tfindfont setfont",
    "} def",
    "/T {",
    "\t3 1 roll",
    "\texch 72 mul devRes div exch neg pageHeight add 72 mul devRes div moveto",
    "\tshow",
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

// Where a defined glyph lives: its font's number, its code in that font, and the advance its
// definition carries.
struct GlyphPlace {
    int font = 0;
    int code = 0;
    int advance = 0;
};

// A glyph waiting for its definition to be written with the run that first shows it.
struct PendingGlyph {
    GlyphPlace* place = nullptr; // its entry in PsDriver::placeOf
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> bits;
    int penX = 0; // where the run put it, for its advance
};

// Glyphs shown one after another on one baseline, in one font and grey: shown by one string.
struct TextRun {
    bool open = false;
    int font = 0;
    int grey = 0;
    int penX = 0; // the first glyph's pen
    int penY = 0;
    int nextX = 0;            // where the font's advances put the next glyph
    bool lastDefined = false; // the last glyph is one this run defines
    std::string codes;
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
    int newestFont = 0;   // the font new glyphs go into; 0 none since the fonts were made anew
    int newestGlyphs = 0; // glyphs in it
    int selectedFont = 0; // the font the interpreter's graphics state holds; 0 none known
    std::vector<int> pendingFonts;
    std::deque<std::pair<int, int>> standingFonts; // the fonts made and not dropped, oldest first, with their glyphs
    std::vector<PendingGlyph> pending;
    TextRun run;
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
    d.newestFont = 0;
    d.newestGlyphs = 0;
    d.selectedFont = 0;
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

// A glyph's code in its font as a byte of a string: the first 95 glyphs are the printable
// characters.
uint8_t codeByte(int code) {
    return static_cast<uint8_t>((code + ' ') & 0xFF);
}

void putFontName(int font) {
    putText("/QG");
    putNum(font);
}

// Writes the fonts and glyph definitions the run needs, then the run's string.
void flushRun(PsDriver& d) {
    if (!d.pendingFonts.empty() || !d.pending.empty()) {
        putLine("%%BeginResource: procset QelGlyphs");
        for (int font : d.pendingFonts) {
            putFontName(font);
            putLine(" NF");
        }
        for (const PendingGlyph& glyph : d.pending) {
            putNum(codeByte(glyph.place->code));
            putText(" [");
            for (int value : {glyph.place->advance, glyph.width, glyph.height, glyph.left, glyph.top}) {
                putNum(value);
                putText(" ");
            }
            putText("{");
            putHex(glyph.bits.data(), static_cast<long>(glyph.bits.size()));
            putText("}] ");
            putFontName(glyph.place->font);
            putLine(" A");
        }
        putLine("%%EndResource");
        d.pendingFonts.clear();
        d.pending.clear();
    }
    if (!d.run.open)
        return;
    d.run.open = false;
    if (d.selectedFont != d.run.font) {
        putFontName(d.run.font);
        putLine(" Z");
        d.selectedFont = d.run.font;
    }
    setGrey(d, d.run.grey);
    putNum(d.run.penX);
    putText(" ");
    putNum(d.run.penY);
    putText(" (");
    // Long strings go on over several lines: a backslash ending a line is no part of the string.
    std::string text;
    std::size_t lineStart = 0;
    for (char c : d.run.codes) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == '(' || byte == ')' || byte == '\\') {
            text += '\\';
            text += c;
        } else if (byte < ' ' || byte >= 0x7F) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            text += octal;
        } else {
            text += c;
        }
        if (text.size() - lineStart >= kRunCharsPerLine) {
            text += "\\\n";
            lineStart = text.size();
        }
    }
    putText(text.c_str());
    putLine(") T");
}

// The place of a glyph not defined yet: the next code of the newest font, a new font when that is
// full. When the printer's memory is full the fonts are made anew first.
// Level 2 gives a font's memory back once it is undefined and shown no more: the oldest font goes,
// and its glyphs are defined again when they come back.
void dropOldestFont(PsDriver& d) {
    const auto [font, glyphs] = d.standingFonts.front();
    d.standingFonts.pop_front();
    putFontName(font);
    putLine(" undefinefont");
    std::erase_if(d.placeOf, [font](const auto& entry) { return entry.second.font == font; });
    d.count -= glyphs;
    if (d.selectedFont == font)
        d.selectedFont = 0;
    if (d.newestFont == font) {
        d.newestFont = 0;
        d.newestGlyphs = 0;
    }
}

GlyphPlace& placeGlyph(PsDriver& d, uint64_t identity) {
    if (d.count >= d.capacity) {
        flushRun(d);
        if (d.level == 2 && !d.standingFonts.empty())
            dropOldestFont(d);
        else
            restartFonts(d);
    }
    if (d.newestFont == 0 || d.newestGlyphs == kGlyphsPerFont) {
        d.newestFont = ++d.fontsMade;
        d.newestGlyphs = 0;
        d.pendingFonts.push_back(d.newestFont);
        d.standingFonts.push_back({d.newestFont, 0});
    }
    ++d.standingFonts.back().second;
    ++d.count;
    GlyphPlace& place = d.placeOf[identity];
    place.font = d.newestFont;
    place.code = d.newestGlyphs++;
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
    // "%%EndResource" comments and draws nothing: a spooler printing pages k to m sends the
    // prolog, the set-up, every such section of the pages before k in their order, and pages k to
    // m. Making the fonts anew ("restore" and "save") and dropping a font ("undefinefont"), both
    // outside any section, only give memory back, so a range printed without them comes out the
    // same where the printer's memory holds the glyphs of the sections sent.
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
    d.run = TextRun{};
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
    d.selectedFont = 0;
    putLandscapeTurn(d);
}

void psEndPage(void* ctx) {
    flushRun(driverOf(ctx));
    putLine("showpage");
}

void psLine(void* ctx, int x1, int y1, int x2, int y2, int colour) {
    flushRun(driverOf(ctx));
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
void putBitmapOp(int x, int y, const uint8_t* rows, int width, int height, bool clipped, const int clip[4],
                 const char* inside, const char* crossing) {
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
    putHex(rows, static_cast<long>((width + 7) / 8) * height);
    putText(" ");
    putNum(width);
    putText(" ");
    putNum(height);
    putText(" ");
    putText(clipped ? crossing : inside);
    putLine(" R");
}

int stripRows(int width) {
    return std::max(kStripBytes / std::max((width + 7) / 8, 1), 1);
}

// A bitmap in strips that keep every string within the interpreter's limit.
void putBitmapStrips(int x, int y, const uint8_t* rows, int width, int height, bool clipped, const int clip[4],
                     const char* inside, const char* crossing) {
    const int rowBytes = (width + 7) / 8;
    const int step = stripRows(width);
    for (int first = 0; first < height; first += step) {
        const int n = std::min(step, height - first);
        putBitmapOp(x, y + first, rows + static_cast<long>(first) * rowBytes, width, n, clipped, clip, inside,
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
    flushRun(driverOf(ctx));
    setGrey(driverOf(ctx), colour);
    putBitmapStrips(x, y, rows, width, height, clipped, clip, "M", "N");
}

void psImage(void* ctx, int x, int y, uint8_t* const* planes, int width, int height) {
    if (width <= 0 || height <= 0 || !planes || !planes[0])
        return;
    int clip[4];
    const bool clipped = clipOf(x, y, width, height, clip);
    flushRun(driverOf(ctx));
    setGrey(driverOf(ctx), 0);
    putBitmapStrips(x, y, planes[0], width, height, clipped, clip, "I", "J");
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
        flushRun(d);
        setGrey(d, colour);
        putBitmapStrips(x, y, rows, width, height, false, clip, "M", "N");
        return;
    }
    // The pen: the bitmap lies `left` columns right of it and its top row `top` rows above it.
    const int left = id->xOffset, top = id->yOffset;
    const int penX = x - left, penY = y + top;
    const int grey = ((colour % 8) + 8) % 8;
    TextRun& run = d.run;
    const bool sameLine = run.open && run.penY == penY && run.grey == grey;
    // A glyph first shown in this run advances as far as the glyph that follows it on the line.
    if (sameLine && run.lastDefined && penX > d.pending.back().penX) {
        d.pending.back().place->advance = penX - d.pending.back().penX;
        run.nextX = penX;
    }
    const uint64_t identity = packIdentity(id->identity());
    const auto found = d.placeOf.find(identity);
    const bool known = found != d.placeOf.end();
    int font = 0; // the glyph's font; 0 a font still to be made
    if (known)
        font = found->second.font;
    else if (d.count < d.capacity && d.newestFont != 0 && d.newestGlyphs < kGlyphsPerFont)
        font = d.newestFont;
    const bool joins = sameLine && font != 0 && run.font == font && run.nextX == penX;
    if (!joins)
        flushRun(d);
    GlyphPlace* place = known ? &found->second : &placeGlyph(d, identity);
    if (!known) {
        PendingGlyph glyph;
        glyph.place = place;
        glyph.width = width;
        glyph.height = height;
        glyph.left = left;
        glyph.top = top;
        glyph.bits.assign(rows, rows + static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height));
        glyph.penX = penX;
        // Until a glyph follows it, a glyph advances past its ink.
        place->advance = left + width;
        d.pending.push_back(std::move(glyph));
    }
    if (!joins) {
        run.open = true;
        run.font = place->font;
        run.grey = grey;
        run.penX = penX;
        run.penY = penY;
        run.codes.clear();
    }
    run.lastDefined = !known;
    run.codes += static_cast<char>(codeByte(place->code));
    run.nextX = penX + place->advance;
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
    const int fd = openFile(eps->path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    flushRun(d);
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

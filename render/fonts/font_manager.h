// The font registry: for each of the seven languages (script groups) of the text the font drivers,
// the typeface families with their style files, the names families go by and the numbered fonts
// character shapes refer to; the classification of codes and their advance widths; the font
// message file. Filled once at start-up from the font configuration and torn down at exit.
#pragma once

#include "base/text_code.h"
#include "render/fonts/glyph_types.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qel {

enum FontLanguage : int {
    kLangHangul = 0,
    kLangEnglish = 1,
    kLangHanja = 2,
    kLangJapanese = 3,
    kLangForeign = 4,
    kLangSymbol = 5,
    kLangUser = 6,
};

// The language names of the font configuration and its messages (Johab), by language number.
extern const std::array<const char*, kLanguageCount> kFontLanguageNames;

inline constexpr std::size_t kFontNameSize = 32;
inline constexpr std::size_t kFontDriverPathSize = 80;
inline constexpr std::size_t kStyleFileNameSize = 13;
// Character shapes and glyph keys hold font and family numbers in one byte.
inline constexpr int kMaxFontsPerLanguage = 256;
// Width and em of a character no style file knows.
inline constexpr int kDefaultCharWidth = 1200;

// A name of 32 bytes, NUL-padded; the byte after them keeps it a C string.
using FontName = std::array<char, kFontNameSize + 1>;
FontName makeFontName(const char* name);

struct FontStyle;

// A font driver: its name, the directory of its font files and the operations its initialiser
// fills. Every operation may be left null, which reads as "cannot".
struct FontDriver {
    FontName name{};
    std::array<char, kFontDriverPathSize + 1> path{}; // ends in '/', '\\' or ':' unless 80 long
    void* ctx = nullptr;                              // the driver's own data

    void (*shutDown)(FontDriver* driver) = nullptr;
    // 0, or an error code with which the style stays absent.
    int (*openFontFile)(FontStyle* style, const char* familyName) = nullptr;
    void (*closeTypeface)(FontStyle* style) = nullptr;
    // A stored bitmap of the size at sizeIndex of style->bitmapSizes; true when delivered.
    bool (*getStoredBitmap)(FontStyle* style, TextCode code, int sizeIndex, GlyphImage* out, int* glyphFlags) = nullptr;
    // A glyph rendered from the outline size class at outlineIndex of style->outlineSizes; on
    // return styleBits holds the effects the driver did not apply itself.
    bool (*renderGlyph)(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int widthRatio,
                        int* styleBits, GlyphImage* out, int* glyphFlags) = nullptr;
    // Keeps (keep = 1) or drops the bitmaps of one stored size in memory.
    void (*preload)(FontStyle* style, int sizeIndex, int keep) = nullptr;
};

// Null on success, else an error text.
using FontDriverInit = const char* (*)(FontDriver* driver);

enum WidthRangeKind : uint16_t {
    kWidthSingle = 0,  // one width for every code of the range
    kWidthPerCode = 1, // a width per code, indexed by code - first
    kWidthHangul = 2,  // composed Hangul: widths by jamo groups
};

// One record of a font file's width table.
struct WidthRange {
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t kind = kWidthSingle;
    uint8_t medialGroups = 0;              // kind 2: M
    uint8_t finalGroups = 0;               // kind 2: F
    std::array<int8_t, 32> initialGroup{}; // kind 2, by jamo number
    std::array<int8_t, 32> medialGroup{};
    std::array<int8_t, 32> finalGroup{};
    std::vector<int16_t> widths; // kind 2: by (initialGroup x M + medialGroup) x F + finalGroup
};

enum StyleNumber : int32_t {
    kStyleRegular = 0,
    kStyleItalic = 1, // bit 0: the file is drawn italic
    kStyleBold = 2,   // bit 1: drawn bold
    kStyleBoldItalic = 3,
};

// For a wanted style number, the order in which a family's style files are tried.
inline constexpr std::array<std::array<int, 4>, 4> kStyleOrder = {{
    {0, 2, 1, 3},
    {1, 0, 3, 2},
    {2, 0, 3, 1},
    {3, 2, 1, 0},
}};

// One style file of a family. The font configuration gives the driver, file name, language and
// style number; the driver's openFontFile fills the rest from the file.
struct FontStyle {
    FontDriver* driver = nullptr;
    std::array<char, 16> fileName{}; // up to 13 characters
    int32_t language = 0;
    int32_t styleNumber = kStyleRegular;
    int32_t em = 0; // design units per em of the widths
    std::array<int32_t, 4> firstBox{};
    std::array<int32_t, 4> secondBox{};
    std::vector<int32_t> outlineSizes; // ascending, pixels
    std::vector<int32_t> bitmapSizes;  // ascending, pixels
    std::vector<WidthRange> widthRanges;
    FontName fontName{};         // the key under which shared tables are reused
    void* handlerData = nullptr; // the font file handler's size records and glyph groups
    uint32_t driverWord = 0;     // one word the driver keeps per style
};

struct FontFamily {
    std::array<std::unique_ptr<FontStyle>, 4> styles; // by style number; null when absent
    int32_t number = 0;                               // order of definition in its language
    bool opened = false;
    FontName name{};
    FontFamily* fallback = nullptr; // whose glyphs serve when this one lacks a character
};

struct FontFamilyEntry {
    FontName name{};
    FontFamily* family = nullptr;
};

struct RegisteredFont {
    int32_t entry = 0;  // into the language's FontFamilyEntry table
    int32_t hotKey = 0; // upper-cased letter or digit, else 0
};

struct FontLanguageTable {
    std::vector<std::unique_ptr<FontFamily>> families; // by family number
    // The families' own names first (so a family's number is the position of its name), then
    // the other names added later.
    std::vector<FontFamilyEntry> entries;
    std::vector<RegisteredFont> fonts;
    FontFamily* base = nullptr; // the first family defined; every fallback chain ends there
};

// A representative font: a named combination of one registered font per language.
struct RepFontEntry {
    FontName name{};
    std::array<uint8_t, kLanguageCount> fonts{};
    uint8_t hotKey = 0;
};

// A driver the program has built in, bound by its file name in the font configuration.
struct BuiltinFontDriver {
    std::string fileName;
    FontDriverInit init = nullptr;
};

struct FontMgrState {
    std::FILE* msgFile = nullptr;                     // "kvofont.msg" while asked for
    std::vector<std::unique_ptr<FontDriver>> drivers; // in registration order
    std::array<FontLanguageTable, kLanguageCount> languages;
    std::vector<RepFontEntry> repFonts; // from the font configuration
    std::vector<BuiltinFontDriver> builtinDrivers;
};

// One per program: the font drivers and the font configuration are loaded once for screen and printer.
extern FontMgrState g_fontMgr;

// Closes everything the registry holds and empties the glyph cache, as before start-up.
void resetFontMgr();

// Opens "kvofont.msg" in the user directory when asked, empties the registry and sets up the
// glyph buffers and the glyph cache. Running out of memory ends the program.
void initFontMgr(bool withMessages);
// Closes every style file, frees the families and names, shuts every driver down and closes the
// message file.
void closeFontMgr();

// Writes to the font message file and flushes it, when it is open.
void logFontMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Binds a driver file name to a built-in driver. A name bound twice takes the newer initialiser.
void registerBuiltinFontDriver(const char* fileName, FontDriverInit init);

// The language of a character code: 0 Hangul and the blank, 1 English, 2 Hanja, 3 Japanese,
// 4 other foreign scripts, 5 symbols, 6 user-defined.
int getCodeLang(TextCode code);

// Jamo numbers of a Johab syllable's three fields (medial -1: not a syllable vowel).
struct JamoNumbers {
    int initial = 0;
    int medial = 0;
    int final = 0;
};
JamoNumbers getJamoNumbers(TextCode code);

// 1 registered, 0 refused (a driver of that name exists, its file name binds no driver, or its
// initialiser failed).
int addFontDriver(const char* name, const char* fileName, const char* path);
FontDriver* findFontDriver(const char* name);

// styleFiles in style-number order: regular, italic, bold, bold italic (empty: absent).
int addFontFamily(int language, const char* name, const std::array<const char*, 4>& styleFiles, const char* baseName,
                  const char* driverName);
// The new entry (valid until the next name is added), or null when the name exists.
const FontFamilyEntry* addFontName(int language, const char* name, FontFamily* family);
bool addPseudoFont(int language, const char* name, const char* baseName);
// The new font number, or -1.
int registerMenuFont(int language, const char* name, int hotKey);
void preloadFontBitmaps(int language, const char* name, int styleNumber, int size);

int getFontCount(int language);
int findFontIndex(const char* name, int language);
const char* getFontName(int font, int language);
int getFontHotKey(int font, int language);
const FontFamilyEntry* findFontNameEntry(int language, const char* name);
// The family of a registered font; an out-of-range number counts as font 0. Null when the
// language has no fonts.
FontFamily* getFontFamily(int language, int font);
// The next family to ask after `family` in its language: its fallback, else the base family;
// null once the base family has been asked.
FontFamily* getNextFallbackFamily(int language, const FontFamily* family);

// Opens the style files of the font's family and of its fallback chain that are not open yet.
// False only for a font number outside the language's registered fonts.
bool OpenFont0(int font, int language);

// The width of a code in a style file's width ranges; false when the style does not know it.
bool findStyleCharWidth(const FontStyle& style, TextCode code, int* width);

// Advance width in design units with the em of the style file that answered (1200 and 1200 when
// none knows the code), widened for bold and shadow and narrowed for super- and subscript
// unless the style file draws them itself.
int getCharWidthAtEm(TextCode code, int font, int attributes, int* em);
// Advance width in the key's size unit (font: the registered-font number).
int getGlyphKeyWidth(const GlyphKey* key);
// Advance width in the shape's size unit.
int getShapeCharWidth(TextCode code, const GlyphShape* shape);
// A number that changes whenever a font's widths may have changed (fonts opened, closed or
// registered anew): widths kept elsewhere are good while it stays the same.
uint32_t getFontWidthGeneration();
// The single width of a fixed-width Hangul font, 1200 when it has no style file, else 0.
int getHangulFixedWidth(int font);

} // namespace qel

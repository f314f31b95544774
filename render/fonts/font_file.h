// The standard font file handler: reads unified font files (header, width table, size records,
// glyph groups with their lookup tables, stored bitmaps and outline programs) into the style
// records of the font manager and delivers glyphs from them. It owns the few font files kept open
// while glyphs are fetched and the lookup tables that style files of one typeface share.
#pragma once

#include "base/text_code.h"
#include "render/fonts/font_file_format.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_types.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel {

// Font files kept open while glyphs are fetched.
inline constexpr int kKeptFontFiles = 4;

// Unscrambles a glyph program in place before it is rasterized; 0 refuses the program.
using OutlineDescrambler = int (*)(uint8_t* bytes, std::size_t n);

// 0, or 1 when the rasterizer's work space cannot be had.
int initFontFileHandler();
// Closes the kept files, forgets the shared tables and frees the rasterizer's work space.
void closeFontFileHandler();

// The style's file opened read-only: its driver's directory + file name, then the font directory
// + file name; -1 when neither opens. The error state is left as it was.
int openStyleFile(const FontStyle* style);

// Fills the style from the header, width table and size records of an open font file; 0 or an
// error code of fontfile::OpenError. Nothing is kept on failure.
int readFontHeader(int fd, FontStyle* style, const char* familyName);

// Opens the style's file, reads its header and closes it again: 0, the header's error code, 12
// when its glyph programs are scrambled, 99 when the file cannot be opened.
int openPlainFontFile(FontStyle* style, const char* familyName);

// Frees what readFontHeader and the glyph fetches kept of the style and closes its kept file.
void closeFontFile(FontStyle* style);

// The 32-byte scrambling name of the style's header (all zero for plain glyph programs).
std::array<uint8_t, fontfile::kNameSize> getFontScrambleName(const FontStyle* style);

// The components of a code in a size record (outline: the outline records, else the stored
// bitmap records, by index into the style's size arrays).
struct GlyphComponents {
    int count = 0;
    std::array<int, 3> index{};
    std::array<int, 3> dx{};
    std::array<int, 3> dy{};
    uint16_t groupFlags = 0;
};
// False when no group of the size holds the code or the groups cannot be read.
bool findGlyphComponents(FontStyle* style, bool outline, int sizeIndex, TextCode code, GlyphComponents& out);

// A stored bitmap of the size at sizeIndex of the style's bitmap sizes; true when delivered.
bool getStoredFontBitmap(FontStyle* style, TextCode code, int sizeIndex, GlyphImage* out, int* flags);

// Renders the code from the outline size class at outlineIndex; true when rendered.
bool renderFontOutline(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int ratio, GlyphImage* out,
                       int* flags, OutlineDescrambler descrambler);

// Keeps (keep = 1) or frees the small bitmaps of one stored size in memory.
void preloadFontSize(FontStyle* style, int sizeIndex, int keep);

// dst[i] |= src[i].
void orBytes(uint8_t* dst, const uint8_t* src, std::size_t n);

// Lookup tables held in memory, shared among the style files that use them.
std::size_t countSharedFontTables();

// The handler's own state (the kept files and the shared tables), for a module that is handed it
// as an opaque pointer.
void* fontFileHandlerState();

} // namespace qel

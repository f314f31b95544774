// Writes unified font files from a description held in memory: header with checksum, width records,
// size records and glyph groups with their lookup tables, stored bitmaps and outline programs, and
// assembles outline programs in the outline byte code. Our font builder and the tests use it; it
// takes every constant from the reader's format header, so the two cannot drift apart.
#pragma once

#include "render/fonts/font_file_format.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::fontwriter {

struct WidthRecord {
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t kind = 0;           // 0 one width, 1 per code, 2 composed Hangul
    std::vector<int16_t> widths; // kind 0: one; kind 1: last - first + 1; kind 2: by jamo groups
    // Kind 2.
    uint8_t medialGroups = 0;
    uint8_t finalGroups = 0;
    std::array<int8_t, 32> initialGroup{};
    std::array<int8_t, 32> medialGroup{};
    std::array<int8_t, 32> finalGroup{};
};

struct Box {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// One glyph of a group: its box (unless the group has one box) and its bitmap rows or program.
struct Glyph {
    bool present = true; // absent glyphs get offset 0
    Box box;
    std::vector<uint8_t> bytes;
};

struct Group {
    uint16_t flags = 0; // lookup kind | kGroupCommonBox | kGroupNoBaseline
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t em = 0;
    Box box;
    // Kinds 1, 2 and 4: the shared table's number (-1: empty) and body (after its 4-byte head).
    int16_t tableNumber = 0;
    std::vector<uint8_t> tableBody;
    std::vector<Glyph> glyphs;
};

struct SizeClass {
    uint16_t pixelSize = 0;
    uint16_t kind = fontfile::kSizeKindBitmap; // anything else: outlines
    std::vector<Group> groups;
};

struct FontDescription {
    std::string familyName; // bytes as the font configuration names it (Johab)
    std::string fontName;
    std::string scrambleName; // empty: plain programs
    std::optional<fontfile::ScrambleKey> scramble;
    uint16_t em = 1000;
    std::array<int16_t, 4> firstBox{};
    std::array<int16_t, 4> secondBox{};
    uint16_t languageMask = 0;
    std::vector<WidthRecord> widths;
    std::vector<SizeClass> sizes;
};

// The file's bytes.
std::vector<uint8_t> writeFontFile(const FontDescription& font);

// The 16-bit sum of header bytes 0 .. 509 with the checksum field counted as zero.
uint16_t headerChecksum(const uint8_t* header);

// The body of a code-list table (kind 1).
std::vector<uint8_t> codeListTable(const std::vector<uint16_t>& codes);

// The body of a composed table (kinds 2 and 4).
struct ComposedTable {
    std::array<uint8_t, 3> maxJamo{31, 31, 31};
    std::array<std::array<int16_t, 32>, 3> variantCounts{};
    std::array<uint8_t, 3> groupCounts{1, 1, 1};
    std::array<std::array<int8_t, 32>, 3> groupOf{};
    std::vector<int8_t> variants; // 3 x g x h x l
    std::vector<int16_t> dx;      // kind 4, empty for none
    std::vector<int16_t> dy;
};
std::vector<uint8_t> composedTable(const ComposedTable& table);

// Assembles a glyph program; every coordinate is relative to the pen.
class OutlineProgram {
public:
    void moveBy(int dx, int dy);
    void lineBy(int dx, int dy);
    void curveBy(int dx1, int dy1, int dx2, int dy2, int dx3, int dy3);
    void close();
    void hStem(int position, int width);
    void vStem(int position, int width);
    void toggleHints();
    void end();
    void raw(uint8_t byte) { m_bytes.push_back(byte); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace qel::fontwriter

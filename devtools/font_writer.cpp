/*
 * Serialises an in-memory font description into one growing little-endian byte vector.
 * writeFontFile drives the work: it fills a zeroed header, appends the width records, reserves the
 * size records in one run, then appends each size's groups. Lengths and offsets that are not known
 * in advance are written as zero and patched later, always by index, since growth can move the
 * vector's storage. The checksum comes last because it covers the patched header fields.
 * OutlineProgram and the table functions produce the byte strings that callers place in glyphs and
 * groups beforehand.
 */
#include "devtools/font_writer.h"

#include "base/byte_order.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qel::fontwriter {

namespace {

using namespace fontfile;

void putBox(std::vector<uint8_t>& out, const Box& box) {
    appendLe16(out, static_cast<uint16_t>(box.x));
    appendLe16(out, static_cast<uint16_t>(box.y));
    appendLe16(out, static_cast<uint16_t>(box.width));
    appendLe16(out, static_cast<uint16_t>(box.height));
}

// Cuts a long name at kNameSize. A shorter one keeps the header's zero fill behind it, while one
// that fills the field has no terminating zero.
void setName(std::vector<uint8_t>& header, std::size_t at, const std::string& name) {
    std::memcpy(&header[at], name.data(), std::min(name.size(), kNameSize));
}

// Throws instead of letting a length or offset wrap to 32 bits, which would point into the wrong
// part of the file.
uint32_t checkedLength(std::size_t n) {
    if (n > 0xFFFFFFFFu)
        throw std::length_error("font file part too large");
    return static_cast<uint32_t>(n);
}

// The widths are written without a count, so their number must match what the kind and the code
// range imply.
void appendWidthRecord(std::vector<uint8_t>& out, const WidthRecord& w) {
    const std::size_t start = out.size();
    appendLe32(out, 0);
    appendLe16(out, w.first);
    appendLe16(out, w.last);
    appendLe16(out, w.kind);
    if (w.kind == 2) {
        out.push_back(0);
        out.push_back(w.medialGroups);
        out.push_back(w.finalGroups);
        out.push_back(0);
        for (const auto* table : {&w.initialGroup, &w.medialGroup, &w.finalGroup})
            for (int8_t g : *table)
                out.push_back(static_cast<uint8_t>(g));
    }
    for (int16_t width : w.widths)
        appendLe16(out, static_cast<uint16_t>(width));
    // The length counts its own four bytes: a kind 0 record with one width gives 4 + 6 + 2 = 12.
    storeLe32(&out[start], checkedLength(out.size() - start));
}

bool hasTable(const Group& group) {
    const int kind = group.flags & kGroupLookupMask;
    return kind == kLookupCodeList || kind == kLookupComposed || kind == kLookupComposedMoved;
}

void appendGroup(std::vector<uint8_t>& out, const Group& group, bool outline, const FontDescription& font) {
    const std::size_t start = out.size();
    appendLe32(out, 0);
    appendLe16(out, group.flags);
    appendLe16(out, group.first);
    appendLe16(out, group.last);
    appendLe16(out, static_cast<uint16_t>(group.glyphs.size()));
    appendLe16(out, group.em);
    putBox(out, group.box);
    if (hasTable(group)) {
        // The stored size is 16-bit and includes the table's head, so the check adds the head
        // before comparing.
        if (group.tableBody.size() + kSharedTableHead > 0xFFFF)
            throw std::length_error("shared table too large");
        appendLe16(out, static_cast<uint16_t>(group.tableBody.size() + kSharedTableHead));
        appendLe16(out, static_cast<uint16_t>(group.tableNumber));
        out.insert(out.end(), group.tableBody.begin(), group.tableBody.end());
    }
    // Glyph offsets count from here, behind the shared table, and not from the start of the group.
    const std::size_t dataStart = out.size();
    const bool common = (group.flags & kGroupCommonBox) != 0;
    // Bitmaps sharing one box are packed without offsets, so a glyph's place follows from its
    // index. This needs equally long rows for every glyph; the present flag is not consulted here.
    if (common && !outline) {
        for (const Glyph& glyph : group.glyphs)
            out.insert(out.end(), glyph.bytes.begin(), glyph.bytes.end());
    } else {
        // The offset table is itself part of the glyph data, so a real offset is never 0 and 0 can
        // mark an absent glyph. With three glyphs the first present one gets offset 12.
        const std::size_t table = out.size();
        out.resize(out.size() + 4 * group.glyphs.size(), 0);
        for (std::size_t i = 0; i < group.glyphs.size(); ++i) {
            const Glyph& glyph = group.glyphs[i];
            if (!glyph.present)
                continue;
            storeLe32(&out[table + 4 * i], checkedLength(out.size() - dataStart));
            if (!common)
                putBox(out, glyph.box);
            if (outline) {
                if (glyph.bytes.size() > kMaxOutlineProgram)
                    throw std::length_error("outline program longer than 4096 bytes");
                appendLe16(out, static_cast<uint16_t>(glyph.bytes.size()));
                // Scrambling works on a copy because the description is const. Each program is
                // scrambled separately, and the length in front of it stays plain.
                std::vector<uint8_t> program = glyph.bytes;
                if (font.scramble)
                    scrambleBytes(program.data(), program.size(), *font.scramble);
                out.insert(out.end(), program.begin(), program.end());
            } else {
                out.insert(out.end(), glyph.bytes.begin(), glyph.bytes.end());
            }
        }
    }
    storeLe32(&out[start], checkedLength(out.size() - start));
}

} // namespace

// The sum wraps modulo 65,536. Skipping the checksum's own two bytes gives the same result before
// and after it is stored.
uint16_t headerChecksum(const uint8_t* header) {
    uint16_t sum = 0;
    for (std::size_t i = 0; i < kChecksummedBytes; ++i)
        if (i != kOffChecksum && i != kOffChecksum + 1)
            sum = static_cast<uint16_t>(sum + header[i]);
    return sum;
}

std::vector<uint8_t> writeFontFile(const FontDescription& font) {
    std::vector<uint8_t> out(kHeaderSize, 0);
    std::copy(kSignature.begin(), kSignature.end(), out.begin());
    storeLe16(&out[kOffFormat], kFormatNumber);
    setName(out, kOffFamilyName, font.familyName);
    setName(out, kOffFontName, font.fontName);
    setName(out, kOffScrambleName, font.scrambleName);
    storeLe16(&out[kOffEm], font.em);
    for (std::size_t k = 0; k < 4; ++k) {
        storeLe16(&out[kOffFirstBox + 2 * k], static_cast<uint16_t>(font.firstBox[k]));
        storeLe16(&out[kOffSecondBox + 2 * k], static_cast<uint16_t>(font.secondBox[k]));
    }
    storeLe16(&out[kOffLanguageMask], font.languageMask);
    storeLe16(&out[kOffWidthCount], static_cast<uint16_t>(font.widths.size()));
    uint16_t outlines = 0, bitmaps = 0;
    // Every kind other than bitmap counts as an outline, the same test that appendGroup's outline
    // argument uses below.
    for (const SizeClass& size : font.sizes)
        ++(size.kind == kSizeKindBitmap ? bitmaps : outlines);
    storeLe16(&out[kOffOutlineSizeCount], outlines);
    storeLe16(&out[kOffBitmapSizeCount], bitmaps);

    storeLe32(&out[kOffWidthTable], checkedLength(out.size()));
    for (const WidthRecord& w : font.widths)
        appendWidthRecord(out, w);

    // Size records first, one after the other, then the groups of each.
    const std::size_t records = out.size();
    storeLe32(&out[kOffFirstSizeRecord], checkedLength(records));
    out.resize(records + kSizeRecordSize * font.sizes.size(), 0);
    for (std::size_t i = 0; i < font.sizes.size(); ++i) {
        const SizeClass& size = font.sizes[i];
        const std::size_t at = records + kSizeRecordSize * i;
        storeLe32(&out[at], kSizeRecordSize);
        storeLe16(&out[at + 4], size.pixelSize);
        storeLe16(&out[at + 6], size.kind);
        storeLe16(&out[at + 8], static_cast<uint16_t>(size.groups.size()));
        // This offset is relative to the size's own record, unlike the header's offsets, which
        // count from the start of the file. With two sizes, the first record holds 2 *
        // kSizeRecordSize.
        storeLe32(&out[at + 10], checkedLength(out.size() - at));
        for (const Group& group : size.groups)
            appendGroup(out, group, size.kind != kSizeKindBitmap, font);
    }
    storeLe16(&out[kOffChecksum], headerChecksum(out.data()));
    return out;
}

// Keeps the caller's order and adds no head; appendGroup writes the size and table number in
// front.
std::vector<uint8_t> codeListTable(const std::vector<uint16_t>& codes) {
    std::vector<uint8_t> out;
    for (uint16_t code : codes)
        appendLe16(out, code);
    return out;
}

// The fixed part takes 4 + 192 + 4 + 96 = 296 bytes, so the variants start at offset 296 of the
// body. Nothing here checks their number against the group and variant counts.
std::vector<uint8_t> composedTable(const ComposedTable& table) {
    std::vector<uint8_t> out;
    out.insert(out.end(), table.maxJamo.begin(), table.maxJamo.end());
    // The shift arrays carry no lengths of their own; these flags are what tells whether dx, dy or
    // both follow the variants.
    out.push_back(
        static_cast<uint8_t>((table.dx.empty() ? 0 : kComposedHasDx) | (table.dy.empty() ? 0 : kComposedHasDy)));
    for (const auto& counts : table.variantCounts)
        for (int16_t n : counts)
            appendLe16(out, static_cast<uint16_t>(n));
    out.insert(out.end(), table.groupCounts.begin(), table.groupCounts.end());
    out.push_back(0);
    for (const auto& groups : table.groupOf)
        for (int8_t g : groups)
            out.push_back(static_cast<uint8_t>(g));
    for (int8_t v : table.variants)
        out.push_back(static_cast<uint8_t>(v));
    for (int16_t v : table.dx)
        appendLe16(out, static_cast<uint16_t>(v));
    for (int16_t v : table.dy)
        appendLe16(out, static_cast<uint16_t>(v));
    return out;
}

// The opcode says which operands follow: +0 for x alone, +1 for y alone, +2 for both. A move by
// (0, 5) gives bits = 2, so kOpMove + 1 and the single number 5.
void OutlineProgram::moveBy(int dx, int dy) {
    const int bits = (dx != 0 ? 1 : 0) | (dy != 0 ? 2 : 0);
    m_bytes.push_back(static_cast<uint8_t>(kOpMove + (bits ? bits - 1 : 0)));
    // A move by (0, 0) is still written, as the x form with operand 0, because that opcode needs
    // its number.
    if (bits == 0 || dx != 0)
        appendNumber(m_bytes, dx);
    if (dy != 0)
        appendNumber(m_bytes, dy);
}

// Uses the same three forms as moveBy, but a line of no length adds nothing; bits - 1 would
// otherwise fall below kOpLine.
void OutlineProgram::lineBy(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    const int bits = (dx != 0 ? 1 : 0) | (dy != 0 ? 2 : 0);
    m_bytes.push_back(static_cast<uint8_t>(kOpLine + bits - 1));
    if (dx != 0)
        appendNumber(m_bytes, dx);
    if (dy != 0)
        appendNumber(m_bytes, dy);
}

// Two short forms save two zero operands each: one for a curve that starts horizontally and ends
// vertically, one for the reverse. The test order matters only when both fit, as with all zeros,
// where the first wins.
void OutlineProgram::curveBy(int dx1, int dy1, int dx2, int dy2, int dx3, int dy3) {
    if (dy1 == 0 && dx3 == 0) {
        m_bytes.push_back(kOpCurve);
        for (int v : {dx1, dx2, dy2, dy3})
            appendNumber(m_bytes, v);
    } else if (dx1 == 0 && dy3 == 0) {
        m_bytes.push_back(kOpCurve + 1);
        for (int v : {dy1, dx2, dy2, dx3})
            appendNumber(m_bytes, v);
    } else {
        m_bytes.push_back(kOpCurve + 2);
        for (int v : {dx1, dy1, dx2, dy2, dx3, dy3})
            appendNumber(m_bytes, v);
    }
}

void OutlineProgram::close() {
    m_bytes.push_back(kOpClose);
}

// Unlike the drawing calls, a stem always writes both numbers, zeros included, so its opcode needs
// no variants.
void OutlineProgram::hStem(int position, int width) {
    m_bytes.push_back(kOpHStem);
    appendNumber(m_bytes, position);
    appendNumber(m_bytes, width);
}

void OutlineProgram::vStem(int position, int width) {
    m_bytes.push_back(kOpVStem);
    appendNumber(m_bytes, position);
    appendNumber(m_bytes, width);
}

void OutlineProgram::toggleHints() {
    m_bytes.push_back(kOpHintToggle);
}

// No other method adds this opcode, so the caller must finish the program with it before taking
// bytes().
void OutlineProgram::end() {
    m_bytes.push_back(kOpEnd);
}

} // namespace qel::fontwriter

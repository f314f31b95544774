/*
 * Builds and parses the 128-byte headers of the dictionary files, and holds the word scramblers
 * and the decoder for English word streams. The kind of dictionary selects one layout of runs, and
 * packing and unpacking walk that same layout field by field, so a layout and its two switch cases
 * have to change together. The scramblers share one exclusive-or loop and differ only in how they
 * derive the 16-bit key. The stream decoder stands apart from these: it keeps its state between
 * bytes, so a bucket has to be fed in order, beginning with a group start or a fresh decoder.
 */
#include "lang/spell/spell_dic_format.h"

#include "base/byte_order.h"
#include "storage/doc_password.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

struct MagicText {
    std::string_view text;
    std::array<uint8_t, 6> tag; // after the text: 0x1A and four or five tag bytes, 0 after them
};

// Indexed by DicKind.
constexpr std::array<MagicText, kDicKindCount> kMagics = {{
    {"QEL Speller Main Dictionary File v1.1", {0x1A, 0x01, 0x03, 0x10, 0x12, 0}},
    {"QEL Speller Information File v1.1", {0x1A, 0x01, 0x03, 0x10, 0x12, 0}},
    {"QEL Speller Tossi Dictionary File v2.0", {0x1A, 0x01, 0x02, 0x19, 0x12, 0}},
    {"QEL Speller Ssikkut Dictionary File v2.0", {0x1A, 0x01, 0x02, 0x19, 0x12, 0}},
    {"QEL Speller User Dictionary File v2.0", {0x1A, 0x01, 0xAB, 0x02, 0xCD, 0x03}},
    {"QEL Speller Supplemental File v1.0", {0x1A, 0x01, 0xAB, 0x02, 0xCD, 0x03}},
    {"QEL Speller Warning File v1.0", {0x1A, 0x01, 0xAB, 0x02, 0xCD, 0x03}},
    {"QEL Speller English Dictionary File v1.0", {0x1A, 0x94, 0x04, 0x10, 0x12, 0}},
    {"QEL Speller Mark Dictionary File v1.0", {0x1A, 0x94, 0x04, 0x10, 0x12, 0}},
    {"QEL Speller Replace Buffer File v1.0", {0x1A, 0x95, 0x04, 0x13, 0x69, 0}},
    {"QEL Speller Adopted Word Dictionary v1.0", {0x1A, 0x03, 0xAE, 0x25, 0xFD, 0x05}},
}};

// The header fields of each kind after the 48-byte magic, as runs of the record serializer.
constexpr LayoutRun kMainRuns[] = {{RunKind::Bytes, 48}, {RunKind::Dwords, 1}, {RunKind::Words, 2},
                                   {RunKind::Dwords, 2}, {RunKind::Words, 2},  {RunKind::Bytes, 60}};
// The runs of each kind have to add up to the full header, here 48 + 4 + 76 = 128 bytes; a field
// added to a kind takes its bytes from the final run.
constexpr LayoutRun kInfoRuns[] = {{RunKind::Bytes, 48}, {RunKind::Dwords, 1}, {RunKind::Bytes, 76}};
constexpr LayoutRun kEnglishRuns[] = {{RunKind::Bytes, 48}, {RunKind::Dwords, 3}, {RunKind::Bytes, 68}};
constexpr LayoutRun kParticleRuns[] = {
    {RunKind::Bytes, 48}, {RunKind::Words, 2}, {RunKind::Dwords, 1}, {RunKind::Words, 2}, {RunKind::Bytes, 68}};
constexpr LayoutRun kEndingRuns[] = {{RunKind::Bytes, 48}, {RunKind::Words, 6}, {RunKind::Bytes, 68}};
constexpr LayoutRun kOneWordRuns[] = {{RunKind::Bytes, 48}, {RunKind::Words, 1}, {RunKind::Bytes, 78}};
constexpr LayoutRun kWarningRuns[] = {{RunKind::Bytes, 48}, {RunKind::Words, 4}, {RunKind::Bytes, 72}};
constexpr LayoutRun kReplaceRuns[] = {{RunKind::Bytes, 48}, {RunKind::Dwords, 2}, {RunKind::Bytes, 72}};
constexpr LayoutRun kLoanwordRuns[] = {{RunKind::Bytes, 48}, {RunKind::Words, 3}, {RunKind::Bytes, 74}};

// A value outside the enumeration falls through the switch and gets an empty layout.
RecLayout headerLayout(DicKind kind) {
    switch (kind) {
    case DicKind::Main:
    case DicKind::Supplemental:
        return kMainRuns;
    case DicKind::Info:
        return kInfoRuns;
    case DicKind::English:
        return kEnglishRuns;
    case DicKind::Particle:
        return kParticleRuns;
    case DicKind::Ending:
        return kEndingRuns;
    case DicKind::User:
    case DicKind::Mark:
        return kOneWordRuns;
    case DicKind::Warning:
        return kWarningRuns;
    case DicKind::ReplaceBuffer:
        return kReplaceRuns;
    case DicKind::Loanword:
        return kLoanwordRuns;
    }
    return {};
}

// The per-word value of a key number; the constant is the dictionaries' own.
uint16_t wordKey(uint16_t keyNumber) {
    // The sum is cut to 16 bits before the last mix. Key number 0 gives 0x3C71 ^ 0xA5C3 = 0x99B2;
    // key number 1 gives 0xDACC ^ 0xA5C3 = 0x7F0F.
    const uint32_t mixed = (static_cast<uint32_t>(keyNumber) * 0x9E5Bu + 0x3C71u) & 0xFFFFu;
    return static_cast<uint16_t>(mixed ^ 0xA5C3u);
}

// The start value for both user record routines. The record number changes the key from record to
// record; within a record every word gets the same key.
inline constexpr uint16_t kRollingKeyStart = 0x6B1D;

template <typename KeyOf>
void xorWords(std::span<uint8_t> block, KeyOf keyOf) {
    // Testing i + 1 rather than size() - 1 keeps an empty block from wrapping around. The last
    // byte of a block of odd size stays as it is, in both directions.
    for (std::size_t i = 0; i + 1 < block.size(); i += 2)
        storeLe16(&block[i], static_cast<uint16_t>(loadLe16(&block[i]) ^ keyOf()));
}

} // namespace

std::array<uint8_t, kDicMagicSize> dicMagic(DicKind kind) {
    const MagicText& m = kMagics[static_cast<std::size_t>(kind)];
    std::array<uint8_t, kDicMagicSize> out{};
    std::copy(m.text.begin(), m.text.end(), out.begin());
    // The tag follows the text directly, with no 0 between them. The longest text here has 40
    // characters, so its tag ends at byte 46; a text of more than 42 would run past the array.
    std::copy(m.tag.begin(), m.tag.end(), out.begin() + static_cast<std::ptrdiff_t>(m.text.size()));
    return out;
}

std::array<uint8_t, kDicMagicSize> dicMagicWithVersion(DicKind kind, std::string_view version) {
    std::array<uint8_t, kDicMagicSize> out = dicMagic(kind);
    const std::string_view text = kMagics[static_cast<std::size_t>(kind)].text;
    // Every text ends in a version such as "1.1", so the last three characters are the ones
    // replaced and the tag behind them stays in place. A shorter version replaces only the leading
    // ones, and a longer one is cut.
    const std::size_t at = text.size() - 3;
    for (std::size_t i = 0; i < 3 && i < version.size(); ++i)
        out[at + i] = static_cast<uint8_t>(version[i]);
    return out;
}

// The kind selects only the layout; the magic is taken from the header as given, so the caller
// fills it first, for example from dicMagic. The puts of each case follow the runs of that kind in
// type and order.
std::array<uint8_t, kDicHeaderSize> packDicHeader(DicKind kind, const DicHeader& h) {
    std::array<uint8_t, kDicHeaderSize> out{};
    RecordPacker p(headerLayout(kind), out);
    p.putBytes(h.magic);
    const std::array<uint8_t, 80> zeros{};
    switch (kind) {
    case DicKind::Main:
    case DicKind::Supplemental:
        p.putDword(h.id).putWord(h.longestWord).putWord(h.pageCount).putDword(0).putDword(h.firstPageOffset);
        // Both kinds share one layout, but a main dictionary gets zeros in the two counts and the
        // title, whatever the header holds there.
        if (kind == DicKind::Supplemental)
            p.putWord(h.indexCount).putWord(h.nodeCount).putBytes(h.title);
        else
            p.putWord(0).putWord(0).putBytes(std::span(zeros).first(60));
        break;
    case DicKind::Info:
        p.putDword(h.id).putBytes(std::span(zeros).first(76));
        break;
    case DicKind::English:
        p.putDword(h.dataOffset).putDword(h.namesOffset).putDword(h.namesSize).putBytes(std::span(zeros).first(68));
        break;
    case DicKind::Particle:
        p.putWord(0).putWord(h.recordCount).putDword(0).putWord(h.indexCount).putWord(h.nodeCount);
        p.putBytes(std::span(zeros).first(68));
        break;
    case DicKind::Ending:
        p.putWord(0).putWord(h.recordCount).putWord(h.classRecords).putWord(h.classWords);
        p.putWord(h.indexCount).putWord(h.nodeCount).putBytes(std::span(zeros).first(68));
        break;
    case DicKind::User:
    case DicKind::Mark:
        p.putWord(h.recordCount).putBytes(std::span(zeros).first(78));
        break;
    case DicKind::Warning:
        p.putWord(h.entryTag).putWord(h.wordCount).putWord(h.indexCount).putWord(h.nodeCount);
        p.putBytes(std::span(zeros).first(72));
        break;
    case DicKind::ReplaceBuffer:
        // The signed counts travel as their bit patterns: -1 is stored as 0xFFFFFFFF and comes
        // back as -1 when unpacked.
        p.putDword(static_cast<uint32_t>(h.replaceRecords)).putDword(static_cast<uint32_t>(h.replaceHits));
        p.putBytes(std::span(zeros).first(72));
        break;
    case DicKind::Loanword:
        p.putWord(h.recordCount).putWord(h.recordSize).putWord(h.pageSize).putBytes(std::span(zeros).first(74));
        break;
    }
    return out;
}

// Too short an input returns false and leaves the header untouched; otherwise the header is reset
// first, so fields of other kinds read 0. The magic is copied but not compared, which is left to
// the caller. Bytes beyond the first 128 are ignored.
bool unpackDicHeader(DicKind kind, std::span<const uint8_t> bytes, DicHeader& h) {
    if (bytes.size() < kDicHeaderSize)
        return false;
    h = DicHeader{};
    RecordUnpacker u(headerLayout(kind), bytes.first(kDicHeaderSize));
    u.getBytes(h.magic);
    // Takes the reserved tail of each kind, at most 78 bytes; its content is dropped without a
    // look.
    std::array<uint8_t, 80> ignored{};
    switch (kind) {
    case DicKind::Main:
    case DicKind::Supplemental:
        h.id = u.getDword();
        h.longestWord = u.getWord();
        h.pageCount = u.getWord();
        u.getDword();
        h.firstPageOffset = u.getDword();
        h.indexCount = u.getWord();
        h.nodeCount = u.getWord();
        u.getBytes(h.title);
        // Forces an end on a title that fills all 60 bytes, so it can be read as 0-terminated
        // text.
        h.title.back() = 0;
        // Drops what the shared layout read into fields a main dictionary does not use, matching
        // the zeros written for them.
        if (kind == DicKind::Main) {
            h.indexCount = h.nodeCount = 0;
            h.title = {};
        }
        break;
    case DicKind::Info:
        h.id = u.getDword();
        u.getBytes(std::span(ignored).first(76));
        break;
    case DicKind::English:
        h.dataOffset = u.getDword();
        h.namesOffset = u.getDword();
        h.namesSize = u.getDword();
        u.getBytes(std::span(ignored).first(68));
        break;
    case DicKind::Particle:
        u.getWord();
        h.recordCount = u.getWord();
        u.getDword();
        h.indexCount = u.getWord();
        h.nodeCount = u.getWord();
        u.getBytes(std::span(ignored).first(68));
        break;
    case DicKind::Ending:
        u.getWord();
        h.recordCount = u.getWord();
        h.classRecords = u.getWord();
        h.classWords = u.getWord();
        h.indexCount = u.getWord();
        h.nodeCount = u.getWord();
        u.getBytes(std::span(ignored).first(68));
        break;
    case DicKind::User:
    case DicKind::Mark:
        h.recordCount = u.getWord();
        u.getBytes(std::span(ignored).first(78));
        break;
    case DicKind::Warning:
        h.entryTag = u.getWord();
        h.wordCount = u.getWord();
        h.indexCount = u.getWord();
        h.nodeCount = u.getWord();
        u.getBytes(std::span(ignored).first(72));
        break;
    case DicKind::ReplaceBuffer:
        h.replaceRecords = static_cast<int32_t>(u.getDword());
        h.replaceHits = static_cast<int32_t>(u.getDword());
        u.getBytes(std::span(ignored).first(72));
        break;
    case DicKind::Loanword:
        h.recordCount = u.getWord();
        h.recordSize = u.getWord();
        h.pageSize = u.getWord();
        u.getBytes(std::span(ignored).first(74));
        break;
    }
    return u.complete();
}

void scrambleWords(std::span<uint8_t> block, uint16_t keyNumber) {
    const uint16_t key = wordKey(keyNumber);
    xorWords(block, [key] { return key; });
}

void scrambleUserRecord(std::span<uint8_t> record, uint16_t recordNumber) {
    const uint16_t key = kRollingKeyStart ^ recordNumber;
    xorWords(record, [key] { return key; });
}

void unscrambleOldUserRecord(std::span<uint8_t> record, uint16_t recordNumber) {
    // The unscrambling is applied to the key, not to the record, so the data itself still goes
    // through a plain exclusive-or and a second call restores it.
    const uint16_t key = unscrambleCode(kRollingKeyStart ^ recordNumber);
    xorWords(record, [key] { return key; });
}

// Depth marks let a word reuse the start of the one before. Bytes 255, 1, 30, 254 give "a", then
// "ab" with cut point 1 saved for depth 1, then a word end; byte 31 is "c" at depth 1, so the word
// is cut back to one letter and becomes "ac".
EngStreamDecoder::Event EngStreamDecoder::feed(uint8_t byte) {
    constexpr int kRoom = kEngMaxLetters - 2;
    if (byte == kEngGroupStart) {
        // The old characters in the buffer stay until the next letter is stored, so length, not
        // the 0, tells how long the word is.
        length = 0;
        depth = 0;
        ended = false;
        return GroupStart;
    }
    if (byte == kEngWordEnd) {
        // Length and depth are kept, because the next marked letter may extend this word or cut
        // back into it.
        ended = true;
        return WordEnd;
    }
    // Codes repeat every 28 bytes: byte 30 gives 29 % 28 = 1, "b". Multiples of 28 give 27, which
    // is no letter, and byte 0 would give -1, hence its own test.
    const int letter = (byte - 1) % kEngBucketSide;
    if (byte == 0 || letter > kEngApostrophe)
        return Damaged;
    if (byte <= kEngPlainLast) {
        // An unmarked letter after a word end begins a new word from nothing; otherwise it is
        // appended.
        const int from = ended ? 0 : length;
        if (from >= kRoom)
            return Damaged;
        length = from;
        ended = false;
        rest[static_cast<std::size_t>(length++)] = engLetterChar(letter);
        rest[static_cast<std::size_t>(length)] = 0;
        return Letter;
    }
    if (byte <= kEngMarkedLast) {
        // Bytes 29 to 224 give depths 1 to 7, which fit the eight saved slots.
        const int d = (byte - 1) / kEngBucketSide;
        // A cut never goes past the current word: a stale mark of an earlier word counts as here.
        const int from = d > depth ? length : std::min(saved[static_cast<std::size_t>(d)], length);
        // Tested before any member changes, so a refused byte leaves the whole state alone. At
        // most 23 letters are stored, with room left for the 0.
        if (from >= kRoom)
            return Damaged;
        if (d > depth)
            saved[static_cast<std::size_t>(d)] = length;
        depth = d;
        length = from;
        ended = false;
        rest[static_cast<std::size_t>(length++)] = engLetterChar(letter);
        rest[static_cast<std::size_t>(length)] = 0;
        return MarkedLetter;
    }
    // This byte adds the last letter and ends the word at once. It can only continue an open word,
    // so it is refused straight after a word end, yet accepted after a group start as a one-letter
    // rest.
    if (length >= kRoom || ended)
        return Damaged;
    rest[static_cast<std::size_t>(length++)] = engLetterChar(letter);
    rest[static_cast<std::size_t>(length)] = 0;
    ended = true;
    return WordEnd;
}

} // namespace qel

/*
 * Converts outline codes between their 32 text units and OutlineCodeRec, builds the labels items
 * show, and carries the numbering from one code to the next. The formatting functions wrap the
 * caller's label in a LabelWriter and pass it to the put helpers, so the length limit and the
 * terminator are kept in one place. fmtOutlineNum chooses the helper from the style: bullets, user
 * format, counter path or predefined style. stepOutlineNum works on a running record shared by the
 * whole pass, so codes have to reach it in document order.
 */
#include "core/outline_num.h"

#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "base/wide_string.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "render/text_line_draw.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qel {

namespace {

constexpr int kKindUnit = 1;
constexpr int kStyleUnit = 2;
constexpr int kFirstCounterUnit = 3;
constexpr int kFirstFormatUnit = 10;
// Prefixes and suffixes alternate from here: level 2 has its prefix in unit 21 and its suffix in
// unit 22.
constexpr int kFirstDecorUnit = 17;

// Appends to a label and never writes past its room. Control values (a prefix, suffix or bullet
// from a damaged file) are left out: a label holds characters only.
class LabelWriter {
public:
    // The label is terminated at once, so a caller that adds nothing still hands back an empty
    // one.
    explicit LabelWriter(OutlineLabel& out) : m_out(out) { m_out[0] = 0; }

    void put(TextCode code) {
        // The array has one element more than the room: the 63rd character goes to index 62 and
        // its terminator to 63, and later ones are dropped without notice.
        if (code >= kFirstCharCode && m_length < kOutlineLabelRoom) {
            m_out[static_cast<std::size_t>(m_length++)] = code;
            m_out[static_cast<std::size_t>(m_length)] = 0;
        }
    }
    void putAscii(std::string_view text) {
        // Going through unsigned char keeps a negative char from being sign-extended into a large
        // code.
        for (char c : text)
            put(static_cast<TextCode>(static_cast<unsigned char>(c)));
    }
    void putDecimal(unsigned number) { putAscii(std::to_string(number)); }
    // Roman numerals, in capitals when asked: the letters are upper-cased as 16-bit text.
    void putRoman(int number, bool capitals) {
        // The start is remembered so that only the numeral is upper-cased, not a prefix already in
        // the label.
        const int from = m_length;
        putAscii(formatRoman(number));
        if (capitals)
            upperWstr(m_out.data() + from);
    }
    int length() const { return m_length; }

private:
    OutlineLabel& m_out;
    int m_length = 0;
};

constexpr std::u32string_view kHangulSyllables = U"가나다라마바사아자차카타파하";
constexpr std::u32string_view kHangulConsonants = U"ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";
constexpr std::u32string_view kHanjaNumerals = U"一二三四五六七八九十";

// A character of a repeating sequence, the n-th counted from 1.
TextCode cycleCode(std::u32string_view sequence, int n) {
    // Expects n of 1 or more and wraps at the end of the sequence: the 15th of 14 syllables is the
    // first again, and 11 in the ten numerals gives the first.
    const char32_t ch = sequence[static_cast<std::size_t>(n - 1) % sequence.size()];
    const TextCode hangul = johabOfCodePoint(ch);
    // Characters for which johabOfCodePoint gives 0 go through the general conversion.
    return hangul ? hangul : unicodeToTextCode(ch);
}

// The characters of formats 5 to 11: listed, or a run of `count` consecutive characters.
struct CharSequence {
    // When this is empty, first and count describe the characters instead.
    std::u32string_view listed;
    char32_t first = 0;
    int count = 0;
};
// The order has to follow the format values, because sequenceCode indexes the table with format -
// 5; format 8, for example, takes the run of 15 circled digits.
constexpr std::array<CharSequence, 7> kCharSequences = {{
    {kHangulSyllables},
    {kHangulConsonants},
    {kHanjaNumerals},
    {{}, U'①', 15},
    {{}, U'ⓐ', 26},
    {{}, U'㉮', 14},
    {{}, U'㉠', 14},
}};

TextCode sequenceCode(int format, int n) {
    // The format is not checked here; putFormatNumber calls this for formats 5 to 11 only.
    const CharSequence& sequence = kCharSequences[static_cast<std::size_t>(format - kFormatHangulSyllable)];
    if (!sequence.listed.empty())
        return cycleCode(sequence.listed, n);
    return unicodeToTextCode(sequence.first + static_cast<char32_t>((n - 1) % sequence.count));
}

// The counters of levels 0 to `level` joined by dots, 0 counting as 1; with `finalDot` a dot ends it.
void putCounterPath(LabelWriter& text, const OutlineCodeRec& record, int level, bool finalDot) {
    // Counters 2, 0, 3 at level 2 give 2.1.3, or 2.1.3. with the final dot. The 0 is replaced in
    // the label only, and the record keeps it.
    for (int i = 0; i <= level; ++i) {
        const uint16_t counter = record.counters[static_cast<std::size_t>(i)];
        text.putDecimal(counter ? counter : 1);
        if (i < level || finalDot)
            text.put('.');
    }
}

// The number n (from 1) in a user format; formats without a sequence of their own are decimal.
void putFormatNumber(LabelWriter& text, const OutlineCodeRec& record, int format, int level, int n) {
    switch (format) {
    case kFormatUpperRoman:
    case kFormatLowerRoman:
        text.putRoman(n, format == kFormatUpperRoman);
        break;
    case kFormatUpperLatin:
    case kFormatLowerLatin:
        // Letters wrap after 26, so 27 shows as A again.
        text.put(static_cast<TextCode>((format == kFormatUpperLatin ? 'A' : 'a') + (n - 1) % 26));
        break;
    case kFormatHangulSyllable:
    case kFormatHangulConsonant:
    case kFormatHanja:
    case kFormatCircledDigit:
    case kFormatCircledLatin:
    case kFormatCircledSyllable:
    case kFormatCircledConsonant:
        text.put(sequenceCode(format, n));
        break;
    case kFormatPath:
        // The path is taken from the record's counters, and n plays no part in it.
        putCounterPath(text, record, level, false);
        break;
    default:
        // From 15 on the format value is itself the character to show; 0, 13 and 14 end up as
        // decimal numbers.
        if (format >= kFormatFirstBullet)
            text.put(static_cast<TextCode>(format));
        else
            text.putDecimal(static_cast<unsigned>(n));
        break;
    }
}

void putLevelNum(LabelWriter& text, const OutlineCodeRec& record, int level, int n) {
    const auto at = static_cast<std::size_t>(level);
    if (record.prefixes[at])
        text.put(record.prefixes[at]);
    // Here n is one less than the number shown: 4 shows 5, and a negative n shows 1.
    putFormatNumber(text, record, record.formats[at], level, n < 0 ? 1 : n + 1);
    if (record.suffixes[at])
        text.put(record.suffixes[at]);
}

// Format bytes of the predefined styles, a row per style - 1 from 2 on, a byte per level.
enum PresetBit : uint8_t {
    // The low six bits choose the sequence and the top two the punctuation. 0xC8 is 0x80 + 0x40 +
    // 0x08, a lower-case letter in parentheses.
    kPresetUpperRoman = 0x01,
    kPresetLowerRoman = 0x02,
    kPresetUpperLatin = 0x04,
    kPresetLowerLatin = 0x08,
    kPresetHangul = 0x10,
    kPresetDecimal = 0x20,
    kPresetOpenParen = 0x40,
    kPresetCloseParen = 0x80, // clear: a full stop ends the number
};
constexpr int kFirstPresetRow = kOutlineFirstPreset - 1;
constexpr std::array<std::array<uint8_t, kOutlineLevels>, 3> kPresetFormats = {{
    {0x01, 0x10, 0x20, 0x90, 0xE0, 0xD0, 0x82}, // I. 가. 1. 가) (1) (가) i)
    {0x01, 0x04, 0x20, 0x88, 0xE0, 0xC8, 0x82}, // I. A. 1. a) (1) (a) i)
    {0x20, 0x10, 0xE0, 0xD0, 0xA0, 0x90, 0x08}, // 1. 가. (1) (가) 1) 가) a.
}};

void putPresetNum(LabelWriter& text, int row, int level, int number) {
    // Style 9 arrives as row 8, which is outside the table, and so numbers like style 3.
    if (row < kFirstPresetRow || row >= kFirstPresetRow + static_cast<int>(kPresetFormats.size()))
        row = kFirstPresetRow;
    const uint8_t format =
        kPresetFormats[static_cast<std::size_t>(row - kFirstPresetRow)][static_cast<std::size_t>(level)];
    // Row 3 at level 5 with number 28 reads format 0xC8 and gives (b), since 27 % 26 is 1.
    const int n = number < 1 ? 1 : number;
    if (format & kPresetOpenParen)
        text.put('(');
    if (format & kPresetDecimal)
        text.putDecimal(static_cast<unsigned>(n));
    if (format & (kPresetUpperRoman | kPresetLowerRoman))
        text.putRoman(n, format & kPresetUpperRoman);
    if (format & kPresetUpperLatin)
        text.put(static_cast<TextCode>('A' + (n - 1) % 26));
    if (format & kPresetLowerLatin)
        text.put(static_cast<TextCode>('a' + (n - 1) % 26));
    if (format & kPresetHangul)
        text.put(cycleCode(kHangulSyllables, n));
    text.put(format & kPresetCloseParen ? ')' : '.');
}

// The bullets of styles 129-132, level by level (○ ● ◇ ◆ □ ■ △ ▲ of the symbol rows among them).
constexpr std::array<std::array<TextCode, kOutlineLevels>, 4> kBulletStyles = {{
    {0x2219, 0x2218, 0x3150, 0x3170, 0x3441, 0x3440, 0x2043},
    {0x2219, 0x2218, 0x3441, 0x3440, 0x3443, 0x3442, 0x2043},
    {0x343F, 0x343E, 0x3441, 0x3440, 0x343C, 0x343B, 0x2043},
    {0x2219, 0x343C, 0x2218, 0x343B, 0x3441, 0x3440, 0x2043},
}};

} // namespace

// The code must have its units up to 30 readable. A level above 6 is kept unchanged, so that
// writing the record back does not alter it; levelIndex limits it where arrays are indexed.
OutlineCodeRec readOutlineCode(const TextCode* code) {
    OutlineCodeRec record;
    record.kind = code[kKindUnit];
    record.style = static_cast<uint8_t>(code[kStyleUnit] & 0xFF);
    record.level = static_cast<uint8_t>(code[kStyleUnit] >> 8);
    for (int i = 0; i < kOutlineLevels; ++i) {
        const auto at = static_cast<std::size_t>(i);
        record.counters[at] = code[kFirstCounterUnit + i];
        record.formats[at] = code[kFirstFormatUnit + i];
        record.prefixes[at] = code[kFirstDecorUnit + 2 * i];
        record.suffixes[at] = code[kFirstDecorUnit + 2 * i + 1];
    }
    return record;
}

void writeOutlineCode(const OutlineCodeRec& record, TextCode* code) {
    code[0] = kCodeOutline;
    code[kKindUnit] = record.kind;
    // Level 2 in style 3 is stored as 0x0203.
    code[kStyleUnit] = static_cast<TextCode>(record.level << 8 | record.style);
    for (int i = 0; i < kOutlineLevels; ++i) {
        const auto at = static_cast<std::size_t>(i);
        code[kFirstCounterUnit + i] = record.counters[at];
        code[kFirstFormatUnit + i] = record.formats[at];
        code[kFirstDecorUnit + 2 * i] = record.prefixes[at];
        code[kFirstDecorUnit + 2 * i + 1] = record.suffixes[at];
    }
    code[kOutlineCodeUnits - 1] = kCodeOutline;
}

// The level indexes the arrays directly and has to be 0 to 6.
int fmtOutlineLevelNum(const OutlineCodeRec& record, OutlineLabel& out, int level, int n) {
    LabelWriter text(out);
    putLevelNum(text, record, level, n);
    return text.length();
}

int fmtPresetNum(int row, int level, int number, OutlineLabel& out) {
    LabelWriter text(out);
    putPresetNum(text, row, level, number);
    return text.length();
}

int fmtOutlineNum(const OutlineCodeRec& record, OutlineLabel& out) {
    // The writer is set up before the kind is tested, so a definition leaves an empty label rather
    // than the old contents.
    LabelWriter text(out);
    if (record.kind != kOutlineItem)
        return 0;
    const int level = record.levelIndex();
    const int counter = record.counters[static_cast<std::size_t>(level)];
    const int style = record.style;
    if (style >= kOutlineFirstBullets) {
        // Styles above 132 use the last row of bullets.
        const std::size_t row =
            static_cast<std::size_t>(std::min(style, int{kOutlineLastBullets}) - kOutlineFirstBullets);
        text.put(kBulletStyles[row][static_cast<std::size_t>(level)]);
    } else if (style == kOutlineUserStyle || style == kOutlineUserBullets) {
        // putLevelNum adds the 1 back; a counter of 0 becomes -1 here and shows as 1.
        putLevelNum(text, record, level, counter - 1);
    } else if (style == kOutlineLegal || style == kOutlineLegalShort) {
        // Counters 2 and 3 at level 1 show as 2.3. in style 1 and 2.3 in style 2, which puts the
        // final dot at level 0 only.
        putCounterPath(text, record, level, style == kOutlineLegal || level == 0);
    } else {
        putPresetNum(text, style - 1, level, counter);
    }
    return text.length();
}

int getNumCodeText(const TextCode* code, OutlineLabel& out) {
    static constexpr char kBulletText[] = "=-*+.#^";
    const OutlineCodeRec record = readOutlineCode(code);
    const int level = record.levelIndex();
    // In style 128 each level decides for itself: one with a number format keeps its normal label.
    // User style 0 is not tested, so a bullet there comes out as its own character.
    const bool bullet =
        record.style >= kOutlineFirstBullets ||
        (record.style == kOutlineUserBullets && record.formats[static_cast<std::size_t>(level)] >= kFormatFirstBullet);
    if (record.kind != kOutlineItem || !bullet)
        return fmtOutlineNum(record, out);
    LabelWriter text(out);
    // There is one character per level, and levelIndex keeps the index within them; level 2 gives
    // an asterisk. A prefix or suffix is left out.
    text.put(static_cast<TextCode>(kBulletText[level]));
    return text.length();
}

int fmtFormatSample(int format, int count, OutlineLabel& out) {
    LabelWriter text(out);
    // The record stays empty, so the path format shows 1 for each entry, while format 1 with a
    // count of 3 gives I II III.
    OutlineCodeRec record;
    for (int n = 1; n <= count; ++n) {
        if (n > 1)
            text.put(' ');
        putFormatNumber(text, record, format, 0, n);
    }
    return text.length();
}

int getOutlineNumWidth(const TextCode* code, const CharShape& shape) {
    OutlineLabel label;
    fmtOutlineNum(readOutlineCode(code), label);
    return getCodeTextWidth(kCodeOutline, shape, label.data());
}

bool stepOutlineNum(OutlineRunState& state, TextCode* code) {
    const OutlineCodeRec item = readOutlineCode(code);
    OutlineCodeRec& running = state.record;
    if (item.kind == kOutlineShape) {
        // The definition's counters and level are taken over too, and the items after it count on
        // from them.
        running = item;
        state.shaped = true;
        return false;
    }
    // Only the first item of a pass that has met no definition gets here. Its style and formats
    // then apply to the following items until a definition comes, but its counters are not taken,
    // so numbering begins afresh.
    if (!state.shaped) {
        // Items before any definition keep the shape they were inserted with.
        running.style = item.style;
        running.formats = item.formats;
        running.prefixes = item.prefixes;
        running.suffixes = item.suffixes;
        state.shaped = true;
    }
    const int level = item.levelIndex();
    // After 1.2.3, an item at level 1 clears the counter of level 2 and becomes 1.3. If the last
    // code was a definition, level 0 is counted first: with zero counters, an item at level 1
    // starts as 1.1.
    if (running.level != item.level) {
        if (running.kind == kOutlineItem) {
            for (int i = level + 1; i < kOutlineLevels; ++i)
                running.counters[static_cast<std::size_t>(i)] = 0;
        } else {
            ++running.counters[0];
            for (int i = 1; i < kOutlineLevels; ++i)
                running.counters[static_cast<std::size_t>(i)] = 0;
        }
        running.level = item.level;
    }
    // The kind is set only now, because the branch above needs to know whether a definition came
    // before.
    running.kind = kOutlineItem;
    ++running.counters[static_cast<std::size_t>(level)];
    // The whole record is compared, so an item with the right number but another style or format
    // is rewritten as well.
    if (running == item)
        return false;
    writeOutlineCode(running, code);
    return true;
}

} // namespace qel

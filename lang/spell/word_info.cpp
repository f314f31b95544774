// What the information file says of a word: its blocks decoded, the citation endings that turn a
// stem into its dictionary form, and the word information the confusable-word viewer shows.
#include "base/byte_order.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "lang/spell/word_checker.h"

#include <algorithm>

namespace qel {

namespace {

// A text of up to 255 codes fits, because the decoder keeps one place for its closing 0. A longer
// one makes it return -1, and the whole block is then rejected.
constexpr std::size_t kInfoTextCodes = 256;

// The ending text of a category and the final it first merges into the stem (0 none).
struct CitationEnding {
    char32_t final = 0;
    std::u32string_view text;
};

// Only the low six bits choose the ending, so category 89 (64 + 25) reads as 25. A category not
// listed gives no final and an empty text, which leaves the stem as it is.
CitationEnding citationEnding(uint8_t category) {
    switch (category & 0x3F) {
    case 3:
        return {0, U"히"};
    case 4:
        return {0, U"이"};
    case 12:
        return {0, U"적"};
    case 16:
    case 17:
    case 18:
        return {0, U"하다"};
    case 19:
        return {0, U"답다"};
    case 20:
        return {0, U"없다"};
    case 21:
        return {0, U"있다"};
    case 22:
        return {0, U"스럽다"};
    case 23:
        return {0, U"거리다"};
    case 24:
        return {0, U"뜨리다"};
    case 25:
        return {U'ㄷ', U"다"};
    case 30:
    case 31:
        return {U'ㅂ', U"다"};
    case 32:
        return {U'ㅎ', U"다"};
    case 40:
    case 41:
        return {U'ㅅ', U"다"};
    case 42:
    case 43:
        return {U'ㄹ', U"다"};
    case 13:
    case 14:
    case 15:
    case 26:
    case 27:
    case 28:
    case 29:
    case 34:
    case 35:
    case 36:
    case 37:
    case 44:
    case 45:
    case 48:
    case 49:
    case 50:
    case 51:
        return {0, U"다"};
    default:
        return {};
    }
}

// The suffixes a citation form can end in, longest first: what getWordInfo strips to find a stem.
constexpr std::u32string_view kCitationTails[] = {U"스럽다", U"거리다", U"뜨리다", U"하다", U"답다", U"없다",
                                                  U"있다",   U"다",     U"히",     U"이",   U"적"};

// The head holds the number of items in its low four bits and the byte offset of the first in the
// other twelve: 0x0203 means 3 items from byte 32 on. An item is a length byte, a tag byte, two
// value bytes if withValue is set, then the packed text. On false, the items read so far stay in
// out.
bool decodeGroup(std::span<const uint8_t, kInfoBlockBytes> block, uint16_t head, bool withValue,
                 std::vector<InfoItem>& out) {
    const int count = head & 0x0F;
    std::size_t p = head >> 4;
    // Items cannot start among the heads at the front of the block. The offset of an empty group
    // is not looked at.
    if (count > 0 && p < 2 * kInfoGroupCount)
        return false;
    for (int i = 0; i < count; ++i) {
        if (p + 2 > block.size())
            return false;
        InfoItem item;
        const std::size_t length = block[p];
        item.tag = block[p + 1];
        item.category = block[p + 1];
        p += 2;
        if (withValue) {
            if (p + 2 > block.size())
                return false;
            // The value replaces the tag, while category keeps the tag byte. It is big-endian,
            // unlike the group heads.
            item.tag = loadBe16(&block[p]);
            p += 2;
        }
        if (p + length > block.size())
            return false;
        std::array<TextCode, kInfoTextCodes> text{};
        const int n = decodeSyllPrefix(&block[p], length, text.data(), text.size());
        if (n < 0)
            return false;
        if (n > 0 && text[0] == '&')
            text[0] = 0xB6;
        item.text.assign(text.begin(), text.begin() + n);
        out.push_back(std::move(item));
        p += length;
    }
    return true;
}

// The stem and category of a word in its dictionary form, found by taking a citation ending off
// and looking the rest up in the main dictionary.
bool findCitationStem(const std::vector<TextCode>& word, DicEntryInfo& entry, int& categoryIndex,
                      std::vector<TextCode>& stem) {
    // The word itself comes first, for categories that add no ending. One word can match several
    // tails: what ends in 스럽다 also ends in 다, and both rests become candidates.
    std::vector<std::vector<TextCode>> candidates = {word};
    for (std::u32string_view tail : kCitationTails) {
        if (word.size() <= tail.size())
            continue;
        bool ends = true;
        for (std::size_t i = 0; i < tail.size(); ++i)
            ends &= word[word.size() - tail.size() + i] == johabOfCodePoint(tail[i]);
        if (!ends)
            continue;
        std::vector<TextCode> rest(word.begin(), word.end() - static_cast<std::ptrdiff_t>(tail.size()));
        candidates.push_back(rest);
        TextCode& last = rest.back();
        // The ending may have put a final into the stem, so the rest is also tried without its
        // final: 걷다 gives 걷 and then 거, which category 25 turns back into 걷다.
        if (hangul::isHangulCode(last) && hangul::finalOf(last) != hangul::kFinalFill) {
            last = hangul::makeCode(hangul::initialOf(last), hangul::medialOf(last), hangul::kFinalFill);
            candidates.push_back(rest);
        }
    }
    for (const std::vector<TextCode>& candidate : candidates) {
        if (candidate.empty() || findMainWord(candidate.data(), static_cast<int>(candidate.size()), entry, true) != 0)
            continue;
        // A stem in the dictionary is not enough: the ending of one of its categories must rebuild
        // exactly this word. The first candidate and the lowest category index that do so win.
        for (int c = 0; c < entry.categoryCount; ++c) {
            std::vector<TextCode> form = candidate;
            attachCitationEnding(form, entry.categories[static_cast<std::size_t>(c)]);
            if (form == word) {
                categoryIndex = c;
                stem = candidate;
                return true;
            }
        }
    }
    return false;
}

} // namespace

void attachCitationEnding(std::vector<TextCode>& stem, uint8_t category) {
    const CitationEnding ending = citationEnding(category);
    // The final goes only into a last syllable that has none; otherwise it is dropped and just the
    // text is added. With category 25, 거 and 걷 both give 걷다.
    if (ending.final && !stem.empty()) {
        TextCode& last = stem.back();
        if (hangul::isHangulCode(last) && hangul::finalOf(last) == hangul::kFinalFill)
            last = hangul::makeCode(hangul::initialOf(last), hangul::medialOf(last),
                                    hangul::finalFieldOfJamo(ending.final));
    }
    for (char32_t c : ending.text)
        stem.push_back(johabOfCodePoint(c));
}

// The items of all groups except the replacements run together in out.items, in group order, so
// counts is needed to tell them apart. On false, out may be partly filled.
bool decodeInfoBlock(std::span<const uint8_t, kInfoBlockBytes> block, bool v11, InfoBlock& out) {
    out = InfoBlock{};
    for (int g = 0; g < kInfoGroupCount; ++g) {
        const uint16_t head = loadLe16(&block[static_cast<std::size_t>(2 * g)]);
        out.counts[static_cast<std::size_t>(g)] = head & 0x0F;
        const bool replacements = g == kInfoReplacements;
        if (!decodeGroup(block, head, replacements && v11, replacements ? out.replacements : out.items))
            return false;
    }
    return true;
}

// Returns -1 if no stem is found, and mode is then left untouched; otherwise the number of items,
// replacements not counted.
int getWordInfo(const TextCode* text, WordInfo& out, int& mode) {
    out = WordInfo{};
    std::vector<TextCode> word;
    // Blanks are dropped and do not count towards the limit; a longer word is cut there.
    for (; *text && word.size() < static_cast<std::size_t>(kMaxKeyCodes); ++text) {
        if (*text != ' ')
            word.push_back(*text);
    }
    DicEntryInfo entry;
    int categoryIndex = 0;
    std::vector<TextCode> stem;
    if (word.empty())
        return -1;
    if (!findCitationStem(word, entry, categoryIndex, stem)) {
        // An inflected word is read through its first lemma.
        const std::vector<TextCode> lemma = firstLemma(word.data(), static_cast<int>(word.size()));
        if (lemma.empty() || !findCitationStem(lemma, entry, categoryIndex, stem))
            return -1;
    }
    const uint8_t category = entry.categories[static_cast<std::size_t>(categoryIndex)];
    out.lemma = stem;
    attachCitationEnding(out.lemma, category);
    mode = entry.confusableLevel;
    std::array<uint8_t, kInfoBlockBytes> block{};
    // A block that cannot be read or decoded still counts as a found word: lemma and mode stay
    // set, and only the block is emptied.
    if (readInfoBlock(entry, categoryIndex, block) != 0 || !decodeInfoBlock(block, isSpellDicV11(), out.block)) {
        out.block = InfoBlock{};
        return 0;
    }
    // Replacements come out of the block without an ending, so they take that of the word's own
    // category to match the lemma.
    for (InfoItem& form : out.block.replacements)
        attachCitationEnding(form.text, category);
    return static_cast<int>(out.block.items.size());
}

} // namespace qel

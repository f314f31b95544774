/*
 * Looks up a Korean word in the thesaurus file and turns its entry into a fixed block of senses.
 * Thesaurus::read drives the rest: it finds the entry, copies it, splits off the headword's line,
 * cleans the remainder in place and parses it, one sense to a line. The cleaning must come before
 * the parsing, which looks for plain brackets and letters where the entry may have special codes.
 * Text beyond the size of a slot or list is dropped without an error.
 */
#include "lang/dict/thesaurus.h"

#include "lang/dict/compressed_dict_format.h"
#include "lang/dict/dictionary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

namespace {

constexpr TextCode kLineEnd = 13;
constexpr TextCode kDroppedPartStart = 13334;
constexpr TextCode kDroppedPartEnd = 13335;
constexpr TextCode kMovedMark = 13412;
constexpr TextCode kPassedMark = 13377;

// The relation marks and the list each fills; -1: their words are passed over.
struct RelationMark {
    TextCode code;
    int list;
};
constexpr RelationMark kRelationMarks[] = {
    {61, kThesSimilar},    {13365, kThesSimilar}, {13387, kThesSimilar}, {13386, kThesOpposite}, {13368, kThesConsult},
    {13382, kThesConsult}, {13367, kThesOtherD},  {13375, kThesWeightE}, {13378, kThesWeightE},  {13434, kThesWeightE},
    {13380, kThesWeightF}, {13432, kThesWeightF}, {13384, kThesOtherG},  {13385, kThesOtherH},   {13360, -1},
    {13366, -1},           {13409, -1},           {13458, -1},
};

const RelationMark* findRelationMark(TextCode c) {
    for (const RelationMark& m : kRelationMarks)
        if (m.code == c)
            return &m;
    return nullptr;
}

// Hangul (top bit set) or Hanja (from 0x4000 up).
bool isWordCode(TextCode c) {
    return c >= 0x4000;
}

// The bytes of the set are compared unsigned, so 0x80 to 0xFF can match too. The code 0 and codes
// above 0xFF match no set, and a null set matches nothing.
bool inSet(TextCode c, const char* set) {
    if (!set || c == 0 || c > 0xFF)
        return false;
    for (const char* p = set; *p; ++p)
        if (static_cast<unsigned char>(*p) == c)
            return true;
    return false;
}

void copyToSlot(ThesSlot& slot, const TextCode* from, const TextCode* to) {
    // The copy takes at most 27 of the 28 codes, so clearing the slot first guarantees the closing
    // 0.
    slot.fill(0);
    const auto n = std::min<std::ptrdiff_t>(to - from, kThesSlotCodes);
    std::copy_n(from, std::max<std::ptrdiff_t>(n, 0), slot.begin());
}

const TextCode* skipBlanks(const TextCode* p, const TextCode* end) {
    while (p < end && *p == ' ')
        ++p;
    return p;
}

const TextCode* findCode(const TextCode* p, const TextCode* end, TextCode c) {
    while (p < end && *p != c)
        ++p;
    return p;
}

// One sense's relation line, from p to end.
void parseRelations(const TextCode* p, const TextCode* end, ThesSense& sense) {
    // A code that fits no branch ends the parsing of the line; the other branches move p on, so
    // the loop ends. The line "A =가.나." sets marks[0] to A and puts two words in the similar list.
    for (;;) {
        p = skipBlanks(p, end);
        if (p >= end)
            return;
        const TextCode c = *p;
        if ((c >= 'A' && c <= 'Z') || c == 'f') {
            if (sense.markCount < kThesMarks)
                sense.marks[sense.markCount++] = c;
            ++p;
        } else if (c == '<' || c == '{') {
            p = findCode(p, end, c == '<' ? TextCode('>') : TextCode('}'));
            if (p < end)
                ++p;
            if (p < end && *p == '.')
                ++p;
        } else if (const RelationMark* mark = findRelationMark(c)) {
            ++p;
            for (;;) {
                p = skipBlanks(p, end);
                if (p >= end || !isWordCode(*p))
                    break;
                const TextCode* stop = findCode(p, end, '.');
                if (mark->list >= 0) {
                    uint16_t& count = sense.wordCounts[static_cast<std::size_t>(mark->list)];
                    // A full list skips the copy, but p still moves past the word, so the marks
                    // after it are reached.
                    if (count < kThesListWords)
                        copyToSlot(sense.lists[static_cast<std::size_t>(mark->list)][count++], p, stop);
                }
                p = stop < end ? stop + 1 : stop;
            }
        } else if (c == kPassedMark) {
            ++p;
        } else if (isWordCode(c)) {
            p = findCode(p, end, '.');
            if (p < end)
                ++p;
        } else {
            return;
        }
    }
}

} // namespace

// Each code read adds at most one code to the output, so out never passes p and the text can be
// rewritten in its own buffer.
void cleanThesText(TextCode* text) {
    if (!text)
        return;
    TextCode* out = text;
    const TextCode* p = text;
    while (*p && *p != kHangulEndCode) {
        const TextCode c = *p++;
        switch (c) {
        case 129:
        case 130:
            *out++ = '"';
            continue;
        case 131:
            *out++ = '`';
            continue;
        case 132:
            *out++ = '\'';
            continue;
        case 133:
            *out++ = '-';
            continue;
        case 12776:
            *out++ = '(';
            continue;
        case 12777:
            *out++ = ')';
            continue;
        case 12827:
            *out++ = '[';
            continue;
        case 12829:
            *out++ = ']';
            continue;
        case 13574:
            *out++ = 'f';
            continue;
        default:
            break;
        }
        if (c == kDroppedPartStart) {
            while (*p && *p != kHangulEndCode && *p != kDroppedPartEnd)
                ++p;
            // A part that is not closed ends the cleaning: what was written before it is kept and
            // the rest is cut off.
            if (*p != kDroppedPartEnd)
                break;
            ++p;
            if (*p == '.')
                ++p;
            continue;
        }
        if (c == kMovedMark) {
            TextCode* runStart = out;
            // The run is searched for in the output, not in the input. Reading the mark has freed
            // one place, so the shift by one fits: 가나 followed by the mark becomes the mark
            // followed by 가나.
            while (runStart > text && isWordCode(runStart[-1]))
                --runStart;
            std::move_backward(runStart, out, out + 1);
            *runStart = c;
            ++out;
            continue;
        }
        if ((c >= 0x36B1 && c <= 0x36F5) || (c >= 0x3800 && c <= 0x3FFF))
            continue;
        *out++ = c;
    }
    *out = 0;
}

// With "[" as after and "]" as until, "ab[cd]ef" gives "cd" and the position of the "]". The text
// must not be null; a null until copies up to the closing 0.
const TextCode* scanThesField(const TextCode* text, const char* after, ThesSlot& out, const char* until) {
    out.fill(0);
    const TextCode* p = text;
    while (*p == ' ')
        ++p;
    const bool afterSet = after && *after;
    const bool untilSet = until && *until;
    if (!afterSet && !untilSet)
        return p;
    if (afterSet) {
        while (*p && !inSet(*p, after))
            ++p;
        if (!*p)
            return p;
        ++p;
    }
    const TextCode* start = p;
    while (*p && !inSet(*p, until))
        ++p;
    copyToSlot(out, start, p);
    return p;
}

// The result must arrive zeroed, as Thesaurus::read hands it over, because marks and words are
// added behind the counts already there. The line "가다[x].A=나." gives the heading 가다, the note x,
// the mark A and one similar word.
int parseThesEntry(const TextCode* headword, const TextCode* text, ThesResult& result) {
    if (!text)
        return 0;
    const TextCode* end = text;
    while (*end)
        ++end;
    const TextCode* headEnd = headword;
    while (headEnd && *headEnd)
        ++headEnd;
    const TextCode* p = text;
    int senses = 0;
    while (senses < kThesSenses) {
        while (p < end && (*p == kLineEnd || *p == ' '))
            ++p;
        if (p >= end)
            break;
        ThesSense& sense = result[static_cast<std::size_t>(senses++)];
        copyToSlot(sense.headword, headword, headEnd);
        const TextCode* lineEnd = findCode(p, end, kLineEnd);
        const TextCode* stop = p;
        while (stop < lineEnd && *stop != '[' && *stop != '.')
            ++stop;
        copyToSlot(sense.heading, p, stop);
        p = stop;
        if (p < lineEnd && *p == '[') {
            // A note without its closing bracket takes the rest of the line, which leaves nothing
            // for the relations.
            const TextCode* close = findCode(p + 1, lineEnd, ']');
            copyToSlot(sense.note, p + 1, close);
            p = close < lineEnd ? close + 1 : close;
            if (p < lineEnd && *p == '.')
                ++p;
        } else if (p < lineEnd && *p == '.') {
            ++p;
        }
        // The last sense's relations are read too when the entry ends right after its line.
        parseRelations(p, lineEnd, sense);
        p = lineEnd;
    }
    return senses;
}

// The header only declares Dictionary, and unique_ptr needs the complete type to delete it, so the
// constructor and destructor are defined here.
Thesaurus::Thesaurus() : m_dict(std::make_unique<Dictionary>()) {}

Thesaurus::~Thesaurus() {
    close();
}

bool Thesaurus::open(const std::string& path) {
    return m_dict->open(static_cast<int>(DictMode::Hangul), path);
}

void Thesaurus::close() {
    closeDictionary(*m_dict);
}

bool Thesaurus::isOpen() const {
    return m_dict->isOpen();
}

bool Thesaurus::find(const TextCode* word) {
    return word && *word && m_dict->findEntry(word) == 1;
}

int Thesaurus::read(const TextCode* word, ThesResult& result) {
    if (!find(word))
        return 0;
    // The result is cleared only once the word is found; after a failed find it keeps its old
    // contents.
    result = ThesResult{};
    const TextCode* entry = m_dict->entryText(m_dict->currentEntry());
    if (!entry)
        return 0;
    std::vector<TextCode> text;
    // The entry is copied because the cleaning writes into the text and the parser needs a 0 where
    // the entry may stop at an end code.
    for (const TextCode* p = entry; *p && *p != kHangulEndCode && *p != kMoreTextCode; ++p)
        text.push_back(*p);
    text.push_back(0);
    const auto firstLineEnd = std::find(text.begin(), text.end() - 1, kLineEnd);
    std::vector<TextCode> firstLine(text.begin(), firstLineEnd);
    firstLine.push_back(0);
    std::vector<TextCode> headword = normaliseKeyWord(DictMode::Hangul, firstLine.data(), 15);
    if (headword.empty())
        return 0;
    headword.push_back(0);
    // Without a line end, rest points at the closing 0 and the entry yields no senses. Otherwise
    // it starts just behind the line end, which at the latest is that same 0.
    TextCode* rest = firstLineEnd == text.end() - 1 ? &text.back() : &*firstLineEnd + 1;
    cleanThesText(rest);
    return parseThesEntry(headword.data(), rest, result);
}

} // namespace qel

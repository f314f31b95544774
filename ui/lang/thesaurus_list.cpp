/*
 * Lays out one thesaurus step, its senses and related words, as the text lines of a list window.
 * buildThesList walks either the groups of relations or the part-of-speech letters and sends each
 * heading, sense and word through a small builder that puts prefix codes in front. The builders
 * end in makeLine, which cuts a line to its width and keeps it 0-ended. The first code tells a
 * heading or sense line from a word line, and a word's text starts at the fourth code; the window
 * code relies on both.
 */
#include "ui/lang/thesaurus_list.h"

#include "base/unicode_map.h"

#include <algorithm>

namespace qel::thes {

namespace {

// Prefix codes of the list lines.
constexpr TextCode kHeadingFill = 13793;
constexpr TextCode kOffGroupsMark = 13318;
constexpr TextCode kOnlyWord = 13316;
constexpr TextCode kFirstWordByPos = 13800;
constexpr TextCode kFirstWordByKind = 13795;
constexpr TextCode kMiddleWord = 13799;
constexpr TextCode kLastWord = 13798;
constexpr TextCode kNoteOpen = 0x321B;
constexpr TextCode kNoteClose = 0x321D;
// Kind codes of the lists A-H in the part-of-speech view.
constexpr TextCode kKindCodes[kThesLists] = {11195, 11188, 11224, 11222, 11178, 11198, 11175, 11174};

// A line of at most 26 columns.
Line makeLine(const std::vector<TextCode>& codes) {
    Line line{};
    int columns = 0;
    std::size_t n = 0;
    for (TextCode c : codes) {
        columns += columnsOf(c);
        // Stops at the first code that does not fit, so no narrower code slips in behind it. The
        // second test keeps the 27th element 0: thirteen two-column codes fill a line, or 26
        // one-column codes.
        if (columns > kLineColumns || n + 1 >= line.size())
            break;
        line[n++] = c;
    }
    return line;
}

// The groups of relations as the settings switch them: A, B, C, E+F, D+G+H.
struct RelationGroup {
    const char* heading;
    std::vector<int> lists;
};
// The position in this table is the group number that groupOn and the loops over five groups use,
// so a new order here needs the same change there.
const RelationGroup kGroups[] = {
    {"비슷한  말", {kThesSimilar}},
    {"반  대  말", {kThesOpposite}},
    {"참고할  말", {kThesConsult}},
    {"큰/작은 말", {kThesWeightE, kThesWeightF}},
    {"기      타", {kThesOtherD, kThesOtherG, kThesOtherH}},
};

bool groupOn(const ThesSettings& s, int group) {
    const uint8_t on[] = {s.similar, s.opposite, s.consult, s.weight, s.other};
    return on[group] != 0;
}

int groupOfList(int list) {
    for (int g = 0; g < 5; ++g)
        for (int l : kGroups[g].lists)
            if (l == list)
                return g;
    return 0;
}

const char* posName(TextCode letter) {
    if (letter == 'A' || letter == 'B' || letter == 'D')
        return "명사";
    if ((letter >= 'E' && letter <= 'L') || letter == 'f')
        return "동사";
    if (letter >= 'M' && letter <= 'O')
        return "형용사";
    if (letter == 'Q')
        return "부사";
    return "기타";
}

// The mark for switched-off groups comes last, so makeLine drops it when a long heading or note
// uses up the width.
Line senseLine(const ThesSense& sense, bool offGroups) {
    std::vector<TextCode> codes = {kSenseMark, kBlank};
    const std::vector<TextCode> heading = codesOf(sense.heading.data());
    codes.insert(codes.end(), heading.begin(), heading.end());
    if (sense.note[0]) {
        codes.push_back(kNoteOpen);
        const std::vector<TextCode> note = codesOf(sense.note.data());
        codes.insert(codes.end(), note.begin(), note.end());
        codes.push_back(kNoteClose);
    }
    if (offGroups)
        codes.push_back(kOffGroupsMark);
    return makeLine(codes);
}

// The three prefix codes take two columns each, which leaves 20 of the 26 for the word, or ten
// two-column codes.
Line wordLine(TextCode kind, TextCode place, const ThesSlot& word) {
    std::vector<TextCode> codes = {kBlank, kind, place};
    const std::vector<TextCode> text = codesOf(word.data());
    codes.insert(codes.end(), text.begin(), text.end());
    return makeLine(codes);
}

TextCode placeCode(int i, int n, bool byKind) {
    // A single word is both first and last, so this test has to come before the other two.
    if (n == 1)
        return kOnlyWord;
    if (i == 0)
        return byKind ? kFirstWordByKind : kFirstWordByPos;
    return i == n - 1 ? kLastWord : kMiddleWord;
}

} // namespace

std::vector<TextCode> codesOf(const TextCode* text) {
    std::vector<TextCode> out;
    for (const TextCode* p = text; p && *p; ++p)
        out.push_back(*p);
    return out;
}

int columnsOf(TextCode c) {
    return c < 256 || c == kNoteOpen || c == kNoteClose ? 1 : 2;
}

// Tests the top bit alone. The mark, place and kind codes of the lines lie below 0x8000 and fail
// it, as does ASCII.
bool isHangulCode(TextCode c) {
    return (c & 0x8000) != 0;
}

Line headingLine(const char* utf8) {
    std::vector<TextCode> codes = {kHeadingMark, kBlank};
    const std::vector<TextCode> text = utf8ToText(utf8);
    codes.insert(codes.end(), text.begin(), text.end());
    int columns = 0;
    for (TextCode c : codes)
        columns += columnsOf(c);
    // For a text of four two-column syllables and two spaces, mark, blank and text take 2 + 2 + 8
    // + 2 = 14 columns, and six fill codes bring the line to 26. An odd width ends at 25.
    while (codes.size() < static_cast<std::size_t>(kLineColumns) && columns + 2 <= kLineColumns) {
        codes.push_back(kHeadingFill);
        columns += 2;
    }
    return makeLine(codes);
}

std::vector<Line> buildThesList(const ThesResult& result, int senses, const ThesSettings& s) {
    std::vector<Line> lines;
    auto add = [&](const Line& line) {
        // Lines past the 50th are dropped without notice; the window buffers that receive the
        // result hold exactly kMaxLines.
        if (lines.size() < static_cast<std::size_t>(kMaxLines))
            lines.push_back(line);
    };
    if (s.view == 1) {
        for (int g = 0; g < 5; ++g) {
            if (!groupOn(s, g))
                continue;
            bool any = false;
            for (int i = 0; i < senses; ++i)
                for (int l : kGroups[g].lists)
                    any = any || result[static_cast<std::size_t>(i)].wordCounts[static_cast<std::size_t>(l)] > 0;
            if (!any)
                continue;
            add(headingLine(kGroups[g].heading));
            for (int i = 0; i < senses; ++i) {
                const ThesSense& sense = result[static_cast<std::size_t>(i)];
                std::vector<const ThesSlot*> words;
                for (int l : kGroups[g].lists)
                    for (int k = 0; k < sense.wordCounts[static_cast<std::size_t>(l)]; ++k)
                        words.push_back(&sense.lists[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)]);
                if (words.empty())
                    continue;
                if (s.senseLines) {
                    // Set when the sense has words in a group the settings hide; its sense line
                    // then carries the extra mark.
                    bool offGroups = false;
                    for (int l = 0; l < kThesLists; ++l)
                        offGroups = offGroups ||
                                    (!groupOn(s, groupOfList(l)) && sense.wordCounts[static_cast<std::size_t>(l)] > 0);
                    add(senseLine(sense, offGroups));
                }
                const int n = static_cast<int>(words.size());
                for (int k = 0; k < n; ++k)
                    add(wordLine(kBlank, placeCode(k, n, true), *words[static_cast<std::size_t>(k)]));
            }
        }
        return lines;
    }
    static constexpr int kPosOrder[kThesLists] = {kThesSimilar, kThesOpposite, kThesConsult, kThesWeightE,
                                                  kThesWeightF, kThesOtherD,   kThesOtherG,  kThesOtherH};
    std::vector<TextCode> letters;
    for (TextCode c = 'A'; c <= 'Z'; ++c)
        letters.push_back(c);
    letters.push_back('f');
    // A sense with several marks appears under each of its letters, and letters that share a name,
    // such as E and F, open separate sections.
    for (TextCode letter : letters) {
        const std::size_t headingAt = lines.size();
        bool headed = false;
        for (int i = 0; i < senses; ++i) {
            const ThesSense& sense = result[static_cast<std::size_t>(i)];
            if (std::find(sense.marks.begin(), sense.marks.begin() + sense.markCount, letter) ==
                sense.marks.begin() + sense.markCount)
                continue;
            if (!headed) {
                add(headingLine(posName(letter)));
                headed = true;
            }
            if (s.senseLines)
                add(senseLine(sense, false));
            std::vector<std::pair<int, const ThesSlot*>> words;
            for (int l : kPosOrder)
                if (groupOn(s, groupOfList(l)))
                    for (int k = 0; k < sense.wordCounts[static_cast<std::size_t>(l)]; ++k)
                        words.emplace_back(l, &sense.lists[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)]);
            const int n = static_cast<int>(words.size());
            for (int k = 0; k < n; ++k)
                add(wordLine(kKindCodes[words[static_cast<std::size_t>(k)].first], placeCode(k, n, false),
                             *words[static_cast<std::size_t>(k)].second));
        }
        // Takes back a heading with nothing under it. That happens when sense lines are off and
        // the groups switched on hold no words, or when the heading took the 50th line and the
        // rest was dropped.
        if (headed && lines.size() == headingAt + 1)
            lines.pop_back();
    }
    return lines;
}

} // namespace qel::thes

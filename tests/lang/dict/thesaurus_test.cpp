// The thesaurus engine: the clean-up of entry texts, the field scanner, the entry parser with its
// limits, and the built hanth.dic, whose every headword is found exactly and by prefix with its
// source's text and reads back into senses.
#include "base/unicode_map.h"
#include "devtools/dict_file_writer.h"
#include "lang/dict/dictionary.h"
#include "lang/dict/thesaurus.h"
#include "tests/lang/dict/dict_test_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qel {
namespace {

using test::zeroEnded;

// Feeds short Korean texts through the clean-up, the field scanner and the entry parser, then
// checks the built file twice, through Dictionary and through Thesaurus. Texts start as UTF-8
// literals, become codes, and get a 0 at the end where a function takes a bare pointer; results
// mostly go back to UTF-8 so that failures can be read. In these literals "@" holds the place of a
// special code and "|" that of code 13, which separates senses.
std::vector<TextCode> codes(const char* utf8) {
    return utf8ToText(utf8);
}

// The size is tested before the code, so a slot filled to its end without a 0 is not read past.
std::string slotUtf8(const ThesSlot& slot) {
    std::size_t n = 0;
    while (n < slot.size() && slot[n])
        ++n;
    return textToUtf8(slot.data(), n);
}

// A text with some codes of the system's own: each "@" of the pattern stands for the next code.
std::vector<TextCode> withCodes(const char* utf8, std::vector<TextCode> inserted) {
    std::vector<TextCode> out;
    std::size_t k = 0;
    // The codes are used up in order; an "@" beyond the last of them stays as it is.
    for (TextCode c : codes(utf8))
        out.push_back(c == '@' && k < inserted.size() ? inserted[k++] : c);
    out.push_back(0);
    return out;
}

TEST(ThesaurusText, CleanUp) {
    const struct {
        const char* what;
        std::vector<TextCode> text;
        const char* expected;
    } cases[] = {
        {"quotes, brackets and f",
         withCodes("@a@ @b@ @c@ @d@ @", {129, 130, 131, 132, 12776, 12777, 12827, 12829, 13574}),
         "\"a\" `b' (c) [d] f"},
        {"a dropped part and the full stop after it", withCodes("가@지움@.나", {13334, 13335}), "가나"},
        {"a dropped part that never ends ends the text", withCodes("가@지움", {13334}), "가"},
        {"the moved mark goes before its run", withCodes("ab 가나@다", {13412}), "ab @가나다"},
        {"dropped ranges", withCodes("가@@@나", {0x36B1, 0x36F5, 0x3800}), "가나"},
        {"the end code ends the text", withCodes("가\\나", {}), "가"},
    };
    for (const auto& c : cases) {
        std::vector<TextCode> text = c.text;
        // The clean-up works in place, hence the copy of the case's text. The result can be
        // shorter, so its length is counted anew up to the 0.
        cleanThesText(text.data());
        std::size_t n = 0;
        while (text[n])
            ++n;
        std::vector<TextCode> expected = codes(c.expected);
        // In the expected text "@" means the moved mark: in "ab 가나@다" it goes back to the start of
        // the Hangul run, before 가 and not before "ab".
        for (TextCode& e : expected)
            if (e == '@')
                e = 13412;
        EXPECT_EQ(std::vector<TextCode>(text.begin(), text.begin() + static_cast<long>(n)), expected) << c.what;
    }
}

TEST(ThesaurusText, FieldScanner) {
    const struct {
        const char* text;
        const char* after;
        const char* until;
        const char* out;
        const char* rest;
    } cases[] = {
        {"  제목[주석].", "", "[.", "제목", "[주석]."},
        {"제목[주석].", "[", "]", "주석", "]."},
        {"제목 없음", "[", "]", "", ""},
        {"   가", "", "", "", "가"},
        {"가나다", "", ".", "가나다", ""},
    };
    for (const auto& c : cases) {
        const std::vector<TextCode> text = zeroEnded(codes(c.text));
        ThesSlot out{};
        // An "after" code is looked for first, and when it is missing the field is empty and the
        // text used up. Any code of "until" stops the field, and the returned pointer stands on
        // that code, not past it. With both empty the call just skips blanks.
        const TextCode* rest = scanThesField(text.data(), c.after, out, c.until);
        EXPECT_EQ(slotUtf8(out), c.out) << c.text;
        // The 0 at the end is left out of the length.
        EXPECT_EQ(textToUtf8(rest, static_cast<std::size_t>(text.data() + text.size() - 1 - rest)), c.rest) << c.text;
    }
}

struct Parsed {
    ThesResult result{};
    int senses = 0;
};

// The headword is the same for all made-up entries and is handed over separately; the entry text
// holds only the senses.
Parsed parse(const std::string& utf8) {
    std::vector<TextCode> text;
    for (TextCode c : codes(utf8.c_str()))
        text.push_back(c == '|' ? TextCode(13) : c);
    text.push_back(0);
    Parsed p;
    const std::vector<TextCode> head = zeroEnded(codes("가다"));
    p.senses = parseThesEntry(head.data(), text.data(), p.result);
    return p;
}

// Reads just the slots that the list's count covers.
std::vector<std::string> listOf(const ThesSense& s, int list) {
    std::vector<std::string> words;
    for (int i = 0; i < s.wordCounts[static_cast<std::size_t>(list)]; ++i)
        words.push_back(slotUtf8(s.lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(i)]));
    return words;
}

TEST(ThesaurusEntry, SenseLineFillsHeadingNoteAndSimilarWords) {
    // Each full stop ends a word, and the words that follow go to the same list until another mark
    // comes. The second sense has no full stop, yet its text still becomes a heading.
    const Parsed p = parse("이동[자리를 옮김]. =떠나다.나가다.향하다.|더 있음");
    ASSERT_EQ(p.senses, 2);
    const ThesSense& s = p.result[0];
    EXPECT_EQ(slotUtf8(s.headword), "가다");
    EXPECT_EQ(slotUtf8(s.heading), "이동");
    EXPECT_EQ(slotUtf8(s.note), "자리를 옮김");
    EXPECT_EQ(listOf(s, kThesSimilar), (std::vector<std::string>{"떠나다", "나가다", "향하다"}));
    EXPECT_EQ(slotUtf8(p.result[1].heading), "더 있음");
}

TEST(ThesaurusEntry, EveryMarkFillsItsListAndLimitsCut) {
    // The marks of each list, a passed-over run and a part in angle brackets.
    const Parsed p =
        parse("뜻. E M =가.≡나.〓다. ↔라. ※마.→바. §사. ◆아.△자.▶차. ▽카.◀타. ↑파. ↓하. ∠거. <생략>. 너.|");
    // The separator at the end of the text does not open a second, empty sense.
    ASSERT_EQ(p.senses, 1);
    const ThesSense& s = p.result[0];
    EXPECT_EQ(std::vector<TextCode>(s.marks.begin(), s.marks.begin() + s.markCount), (std::vector<TextCode>{'E', 'M'}));
    // The rows stand in the order of the list numbers, one for each list. The words 거 and 너 appear
    // in none of them, since both are passed over.
    const std::vector<std::vector<std::string>> expected = {{"가", "나", "다"}, {"라"},       {"마", "바"}, {"사"},
                                                            {"아", "자", "차"}, {"카", "타"}, {"파"},       {"하"}};
    for (int l = 0; l < kThesLists; ++l)
        EXPECT_EQ(listOf(s, l), expected[static_cast<std::size_t>(l)]) << l;

    // Eleven similar words keep ten; twelve marks keep ten; a word is cut at 27 codes; the last
    // sense is read though the entry ends right after it.
    std::string eleven = "뜻. A B C D E F G H I J K L =";
    for (int i = 0; i < 11; ++i)
        eleven += std::string("낱말") + std::to_string(i) + ".";
    // Replacing nothing at position 0 inserts 가 before the thirty x, which makes a word of 31
    // codes.
    eleven += std::string(" ↔") + std::string(30, 'x').replace(0, 0, "가") + ".";
    const Parsed q = parse(eleven);
    ASSERT_EQ(q.senses, 1);
    EXPECT_EQ(q.result[0].markCount, kThesMarks);
    EXPECT_EQ(listOf(q.result[0], kThesSimilar).size(), 10u);
    // The words are numbered from 0, so the tenth and last one kept is number 9.
    EXPECT_EQ(listOf(q.result[0], kThesSimilar).back(), "낱말9");
    ASSERT_EQ(listOf(q.result[0], kThesOpposite).size(), 1u);
    // The size is in UTF-8 bytes: of the 27 codes kept, 가 takes 3 bytes and the 26 x one each.
    EXPECT_EQ(listOf(q.result[0], kThesOpposite)[0].size(), 3u + 26u);
}

TEST(ThesaurusEntry, TenSensesAtMost) {
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "뜻" + std::to_string(i) + ". =말.|";
    const Parsed p = parse(text);
    EXPECT_EQ(p.senses, kThesSenses);
    // The first ten senses are kept and the later two dropped, so the last one is number 9.
    EXPECT_EQ(slotUtf8(p.result[9].heading), "뜻9");
}

// Every headword of the source is found in the built file exactly and by prefix with its text,
// and reads back into senses with it as the headword.
TEST(ThesaurusData, EveryHeadwordIsFoundAndRead) {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/dict/hanth.txt");
    std::string error;
    const std::vector<DictSourceEntry> entries = parseDictSource(in, DictMode::Hangul, error);
    ASSERT_TRUE(error.empty()) << error;
    // The floor keeps the loops below from passing with little or nothing to check.
    ASSERT_GE(entries.size(), 300u);
    const std::string path = std::string(QEL_INSTALL_DIR) + "/lib/hanth.dic";
    {
        // The block ends this dictionary's life before the thesaurus opens the same file.
        Dictionary dict;
        ASSERT_TRUE(dict.open(static_cast<int>(DictMode::Hangul), path));
        for (const DictSourceEntry& e : entries) {
            const std::vector<TextCode> key = zeroEnded(e.headword);
            const std::string name = textToUtf8(e.headword.data(), e.headword.size());
            const int exact = findKey(dict.index(), key.data(), false);
            ASSERT_GT(exact, 0) << name;
            const TextCode* text = dict.entryText(exact);
            std::vector<TextCode> got;
            // Reading stops one code beyond the expected length: a text that is too long still
            // compares unequal, and a lost end code cannot make the loop run on.
            while (*text != kHangulEndCode && got.size() <= e.text.size())
                got.push_back(*text++);
            EXPECT_EQ(got, e.text) << name;
            ASSERT_EQ(dict.findEntry(key.data()), 1) << name;
            // The search that sets the current entry must land on the same leaf as the exact one,
            // not on a longer word with the same beginning.
            EXPECT_EQ(dict.currentEntry(), exact) << name;
        }
    }
    Thesaurus thesaurus;
    ASSERT_TRUE(thesaurus.open(path));
    for (const DictSourceEntry& e : entries) {
        const std::vector<TextCode> key = zeroEnded(e.headword);
        // A new result for each word, so senses read for an earlier one cannot pass for this
        // one's.
        auto result = std::make_unique<ThesResult>();
        EXPECT_TRUE(thesaurus.find(key.data()));
        // An assertion, because the next line reads the first sense.
        ASSERT_GT(thesaurus.read(key.data(), *result), 0);
        EXPECT_EQ(slotUtf8((*result)[0].headword), textToUtf8(e.headword.data(), e.headword.size()));
    }
    const std::vector<TextCode> none = zeroEnded(codes("뷁뷁"));
    EXPECT_FALSE(thesaurus.find(none.data()));
    // An empty key is the beginning of every headword, yet the search must refuse it.
    const std::vector<TextCode> empty = {0};
    EXPECT_FALSE(thesaurus.find(empty.data()));
    thesaurus.close();
    EXPECT_FALSE(thesaurus.isOpen());
}

} // namespace
} // namespace qel

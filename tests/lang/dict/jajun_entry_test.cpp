// The Hanja character dictionary's entries: keys, fields, tone marks for insertion and the cut
// explanation, on made-up texts and on the built jajun.dic.
#include "base/unicode_map.h"
#include "lang/dict/dictionary.h"
#include "lang/dict/jajun_entry.h"
#include "tests/lang/dict/dict_test_words.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Runs the entry functions first on short literals and then, chained, on a real entry: character
// to code, code to key, key to leaf, leaf to text, text to fields. The literals are copied unit by
// unit with no conversion, so plain letters and digits keep their values, while the system's own
// codes are written as numbers. The entry texts carry an end code because the parser gets only a
// pointer and no length.
std::vector<TextCode> codes(std::u16string_view text) {
    return {text.begin(), text.end()};
}

TEST(JajunEntry, KeysSpellTheCodeInLetters) {
    // Each hexadecimal digit becomes one letter counted from A, highest digit first: 7, 13, 9, 7
    // of 0x7D97 give H, N, J, H.
    EXPECT_EQ(jajunKey(0x4E00), codes(u"EOAA"));
    EXPECT_EQ(jajunKey(0x4000), codes(u"EAAA"));
    EXPECT_EQ(jajunKey(0x7D97), codes(u"HNJH"));
}

TEST(JajunEntry, ToneDigitsAfterVowelsBecomeMarkedCodes) {
    struct Case {
        std::u16string_view pinyin;
        std::vector<TextCode> inserted;
    };
    // Digits vanish into the code of the vowel before them, and two may act together: in "lu64"
    // the 6 and the 4 turn u into the single code 476, which is U+01DC.
    const Case cases[] = {
        {u"yi1", {'y', 299}},
        {u"zho1ng", {'z', 'h', 333, 'n', 'g'}},
        {u"lu64", {'l', 476}},
        {u"nu63", {'n', 474}},
        {u"ma5", {'m', 1003}},
        {u"e71", {741}},
        {u"e75", {234, '5'}}, // e with circumflex has no neutral-tone code
        {u"m2", {'m', '2'}},  // a digit after a consonant stays
        {u"hao3re2n", {'h', 'a', 466, 'r', 233, 'n'}},
        {u"ren2", {'r', 'e', 'n', '2'}}, // the digit belongs right after the vowel
        {u"xue2 xi2", {'x', 'u', 233, ' ', 'x', 237}},
        {u"u6", {252}},
        {u"a", {'a'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markPinyinTones(codes(c.pinyin)), c.inserted) << textToUtf8(codes(c.pinyin).data(), c.pinyin.size());
}

TEST(JajunEntry, FieldsOfAnEntryText) {
    const TextCode radical = 0x4123;
    // The order is fixed: radical, strokes up to the first tilde, pinyin up to the second, reading
    // up to the colon, then the explanation.
    std::vector<TextCode> text = {radical, '1', '2', '~', 'y', 'i', '1', '~'};
    for (TextCode c : codes(u"reading,more:one,two;three"))
        text.push_back(c);
    // These two codes come back as round brackets, and a space is put after each comma but not
    // after the semicolon.
    text.push_back(12776);
    text.push_back('x');
    text.push_back(12777);
    text.push_back(kLatinEndCode);
    const JajunEntry entry = parseJajunEntry(text.data());
    EXPECT_EQ(entry.radical, radical);
    EXPECT_EQ(entry.strokes, codes(u"12"));
    EXPECT_EQ(entry.pinyin, codes(u"yi1"));
    EXPECT_EQ(entry.reading, codes(u"reading, more"));
    EXPECT_EQ(entry.explanation, codes(u"one, two;three(x)"));
    // Missing fields stay empty.
    const std::vector<TextCode> bare = {radical, '3', kLatinEndCode};
    // The end code right after the strokes must stop the parser before it looks for the tildes.
    const JajunEntry short_ = parseJajunEntry(bare.data());
    EXPECT_EQ(short_.strokes, codes(u"3"));
    EXPECT_TRUE(short_.pinyin.empty() && short_.reading.empty() && short_.explanation.empty());
}

TEST(JajunEntry, ExplanationsAreCutBackAtCommas) {
    struct Case {
        std::u16string_view text;
        int columns;
        std::u16string_view cut;
    };
    // The cut drops the comma it falls on: at 10 columns "one, two, three" keeps the 8 columns of
    // "one, two". A comma at the very end goes even when the text fits.
    const Case cases[] = {
        {u"short", 65, u"short"},        {u"one, two, three", 10, u"one, two"},
        {u"one, two, three", 4, u"one"}, {u"abcdefghij", 4, u"abcd"}, // no comma: cut at the columns
        {u"one,", 65, u"one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutExplanation(codes(c.text), c.columns), codes(c.cut)) << c.columns;
    // Hangul counts two columns.
    const std::vector<TextCode> hangul(40, 0xB461);
    // Forty codes would take 80 columns; the default width keeps 32 whole ones, 64 columns.
    EXPECT_EQ(textColumns(cutExplanation(hangul)), 64);
}

TEST(JajunEntry, BuiltDictionaryGivesTheEntryOfOne) {
    Dictionary dict;
    ASSERT_TRUE(dict.open(255, std::string(QEL_INSTALL_DIR) + "/lib/jajun.dic"));
    const TextCode one = unicodeToTextCode(U'一');
    ASSERT_GE(one, kFirstJajunCode);
    const std::vector<TextCode> key = test::zeroEnded(jajunKey(one));
    const int leaf = findKey(dict.index(), key.data(), false);
    ASSERT_GT(leaf, 0);
    const JajunEntry entry = parseJajunEntry(dict.entryText(leaf));
    EXPECT_EQ(entry.radical, one); // the radical of "one" is itself
    EXPECT_EQ(entry.strokes, codes(u"1"));
    EXPECT_EQ(markPinyinTones(entry.pinyin), (std::vector<TextCode>{'y', 299}));
    EXPECT_EQ(textToUtf8(entry.reading.data(), entry.reading.size()), "한 일");
    EXPECT_EQ(textToUtf8(entry.explanation.data(), entry.explanation.size()), "one; a, an; alone");
    // Every explanation of the dictionary fits the line once cut.
    ASSERT_TRUE(dict.index().loadBlock(0));
    ASSERT_EQ(dict.findEntry(key.data()), 1);
    // The entry found above is checked before the first move, and the loop ends when moveEntry no
    // longer returns 1.
    do {
        const JajunEntry e = parseJajunEntry(dict.entryText(dict.currentEntry()));
        EXPECT_LE(textColumns(cutExplanation(e.explanation)), kJajunExplanationColumns);
    } while (dict.moveEntry(1) == 1);
}

} // namespace
} // namespace qel

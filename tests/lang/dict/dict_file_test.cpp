// The compressed dictionary files: our writer and reader against each other and against an
// independent writer and reader on python3's zlib (dict_oracle.py), the key normaliser's cases,
// searches across blocks and texts across pages, and damaged files.
#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/unicode_map.h"
#include "devtools/dict_file_writer.h"
#include "lang/dict/dictionary.h"
#include "tests/lang/dict/dict_test_words.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace qel {
namespace {

using test::zeroEnded;

// Writes dictionary files from generated or hand-made entries, opens them through Dictionary and
// compares what the index and the text window give back with the source. Our own writer and the
// python script feed the same check, checkEveryHeadword, so either side's mistakes show against
// the other. The damage tests keep one good file image in memory and spoil copies of it, or the
// file on disk one byte at a time. Opening a dictionary sets the shared g_dictModeState and
// closing it puts the Latin mode back, so the tests work with one open dictionary at a time.
std::vector<TextCode> codesOf(std::u16string_view text) {
    return {text.begin(), text.end()};
}

// The text at a pointer up to and including the end code, or up to where the window ends.
std::vector<TextCode> textUpToEnd(const TextCode* p, TextCode end) {
    std::vector<TextCode> out;
    // Each code is stored before it is tested, so the end code or kMoreTextCode that stops the
    // loop is the last one in the result. The size limit stops a text that has neither.
    do
        out.push_back(*p);
    while (*p != kMoreTextCode && *p++ != end && out.size() < 2 * kDictPageCodes);
    return out;
}

// Distinct Latin headwords of 1 to 12 letters and texts of varied length, so that entries cross
// pages and the index needs several blocks.
std::vector<DictSourceEntry> latinEntries(int count) {
    std::vector<DictSourceEntry> entries;
    std::set<std::vector<TextCode>> seen;
    // A fixed seed gives the same entries on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps without harm.
    uint32_t state = 12345;
    while (static_cast<int>(entries.size()) < count) {
        state = state * 1103515245u + 12345u;
        DictSourceEntry e;
        // The shift leaves 24 bits, so the int cannot be negative and the result stays within 1 to
        // 12.
        const int letters = 1 + static_cast<int>(state >> 8) % 12;
        for (int k = 0; k < letters; ++k) {
            state = state * 1103515245u + 12345u;
            e.headword.push_back(static_cast<TextCode>('a' + (state >> 16) % 26));
        }
        // One-letter words soon repeat. A repeated headword would leave two texts under one key,
        // so it is dropped and the loop runs on until count distinct ones exist.
        if (!seen.insert(e.headword).second)
            continue;
        const int length = 1 + static_cast<int>(state >> 4) % 400;
        // Every seventh code lies in 16 to 31, the others from 0xAC00 up: k = 0 gives 16, k = 7
        // gives 23, and k = 1 in a three-letter entry gives 0xAC00 + 34.
        for (int k = 0; k < length; ++k)
            e.text.push_back(static_cast<TextCode>(k % 7 == 0 ? 16 + k % 16 : 0xAC00 + (k * 31 + letters) % 2000));
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<DictSourceEntry> hangulEntries(int count) {
    std::vector<DictSourceEntry> entries;
    std::set<std::vector<TextCode>> seen;
    uint32_t state = 777;
    while (static_cast<int>(entries.size()) < count) {
        DictSourceEntry e;
        state = state * 1103515245u + 12345u;
        const int syllables = 1 + static_cast<int>(state >> 8) % 4;
        for (int k = 0; k < syllables; ++k) {
            state = state * 1103515245u + 12345u;
            // Drawing from just 300 syllables makes many headwords share their beginnings.
            e.headword.push_back(getKsSyllJohab(static_cast<int>((state >> 16) % 300)));
        }
        if (!seen.insert(e.headword).second)
            continue;
        // Starting with the headword keeps the text from being empty even when the loop below adds
        // nothing.
        e.text = e.headword;
        for (int k = 0; k < static_cast<int>(state % 200); ++k)
            e.text.push_back(static_cast<TextCode>(k % 5 == 0 ? 1136 + k % 16 : 'a' + k % 26));
        entries.push_back(std::move(e));
    }
    return entries;
}

class DictFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = test::makePrivateDir("dict");
        // With an empty directory name, path() would point into the root directory, so the test
        // stops here.
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { test::removePrivateDir(m_dir); }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    std::string writeOurs(DictMode mode, const std::vector<DictSourceEntry>& entries, const std::string& name) {
        std::string error;
        // A failed write is recorded but does not stop the test; the caller's open of the returned
        // path is what ends it.
        EXPECT_TRUE(writeDictFile(path(name), mode, entries, error)) << error;
        return path(name);
    }

    // One line per entry: the headword's codes as numbers with a blank after each, a tab, then the
    // text's codes in the same way. The headword "ab" with the text "x" becomes "97 98 ", a tab
    // and "120 ". readEntriesFile takes the same form back.
    static void writeEntriesFile(const std::string& file, const std::vector<DictSourceEntry>& entries) {
        std::ofstream out(file);
        for (const DictSourceEntry& e : entries) {
            for (TextCode c : e.headword)
                out << c << ' ';
            out << '\t';
            for (TextCode c : e.text)
                out << c << ' ';
            out << '\n';
        }
    }

    static std::vector<DictSourceEntry> readEntriesFile(const std::string& file) {
        std::vector<DictSourceEntry> entries;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            // Numbers and blanks contain no tab, so the first one is the border between headword
            // and text.
            const auto tab = line.find('\t');
            DictSourceEntry e;
            std::istringstream head(line.substr(0, tab)), text(line.substr(tab + 1));
            for (unsigned c; head >> c;)
                e.headword.push_back(static_cast<TextCode>(c));
            for (unsigned c; text >> c;)
                e.text.push_back(static_cast<TextCode>(c));
            entries.push_back(std::move(e));
        }
        return entries;
    }

    static std::string modeName(DictMode mode) { return mode == DictMode::Latin ? "latin" : "hangul"; }

    static void needPython() {
        // A python3 that lacks zlib fails this probe as well, since the oracle script is built on
        // that module.
        if (std::system("/usr/bin/python3 -c 'import zlib' 2>/dev/null") != 0)
            QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    }

    // The arguments reach the shell as one unquoted string, so file names in them must contain no
    // blanks. An exit status other than 0 fails the assertion.
    static void runOracle(const std::string& arguments) {
        const std::string command =
            "/usr/bin/python3 " + std::string(QEL_SOURCE_DIR) + "/tests/lang/dict/dict_oracle.py " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::string m_dir;
};

// The letters a headword keys as, lower-case as the index gives them back.
std::vector<TextCode> keyLetters(DictMode mode, const std::vector<TextCode>& word) {
    std::vector<TextCode> out;
    // The index keeps no blanks, so "salt and pepper" is compared as "saltandpepper". For Latin,
    // setting bit 0x20 turns 'A' (0x41) into 'a' (0x61).
    for (TextCode c : normaliseKeyWord(mode, zeroEnded(word).data()))
        if (c != ' ')
            out.push_back(mode == DictMode::Latin ? static_cast<TextCode>(c | 0x20) : c);
    return out;
}

// Every headword is found exactly and by prefix, gives back its letters, and reads its text.
void checkEveryHeadword(Dictionary& dict, DictMode mode, const std::vector<DictSourceEntry>& entries) {
    const TextCode end = endCodeOf(mode);
    for (const DictSourceEntry& e : entries) {
        const std::vector<TextCode> word = zeroEnded(e.headword);
        // The number is a position within the block now loaded, so it is used up before findEntry
        // below, which may bring in another block.
        const int exact = findKey(dict.index(), word.data(), false);
        ASSERT_GT(exact, 0) << textToUtf8(e.headword.data(), e.headword.size());
        EXPECT_EQ(entryHeadword(dict.index(), exact), keyLetters(mode, e.headword));
        std::vector<TextCode> expected = e.text;
        // The writer closes a text with the end code unless it already ends in one, and the
        // expected text follows the same rule.
        if (expected.empty() || expected.back() != end)
            expected.push_back(end);
        EXPECT_EQ(textUpToEnd(dict.entryText(exact), end), expected)
            << textToUtf8(e.headword.data(), e.headword.size());

        ASSERT_EQ(dict.findEntry(word.data()), 1);
        const std::vector<TextCode> found = entryHeadword(dict.index(), dict.currentEntry());
        const std::vector<TextCode> letters = keyLetters(mode, e.headword);
        // The prefix search may stop at the word itself or at a longer one it begins. The
        // three-iterator std::equal reads as many codes from found as letters has, so the size
        // test has to come before it.
        EXPECT_TRUE(std::equal(letters.begin(), letters.end(), found.begin(), found.end()) ||
                    (found.size() > letters.size() && std::equal(letters.begin(), letters.end(), found.begin())));
    }
}

TEST_F(DictFileTest, OurFilesReadBackThroughEveryHeadwordInBothModes) {
    struct Case {
        DictMode mode;
        std::vector<DictSourceEntry> entries;
    };
    // The counts are large enough for the three blocks and ten pages demanded below; smaller lists
    // would leave moves across blocks untested.
    const Case cases[] = {{DictMode::Latin, latinEntries(2500)}, {DictMode::Hangul, hangulEntries(1500)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(modeName(c.mode));
        const std::string file = writeOurs(c.mode, c.entries, modeName(c.mode) + ".dic");
        Dictionary dict;
        // The mode's numeric value is the key mode that open takes: 255 for Latin, 256 for Hangul.
        ASSERT_TRUE(dict.open(static_cast<int>(c.mode), file));
        EXPECT_EQ(g_dictModeState.mode, c.mode);
        EXPECT_EQ(g_dictModeState.endCode, endCodeOf(c.mode));
        // Several blocks, so block-first headwords (equal to a directory pair) are among them.
        EXPECT_GE(dict.index().blockCount(), 3);
        EXPECT_GE(dict.pageCount(), 10u);
        checkEveryHeadword(dict, c.mode, c.entries);

        // From the first leaf, forward moves visit every entry once, in key order, across blocks;
        // past the last leaf nothing moves.
        ASSERT_TRUE(dict.index().loadBlock(0));
        // Entry 1 may be an inner node whose letters are just the start of a word. Going through
        // findEntry turns them into the first headword they begin.
        ASSERT_EQ(dict.findEntry(zeroEnded(entryHeadword(dict.index(), 1)).data()), 1);
        // Starts at 1 because the first headword is already current before any move.
        int visited = 1;
        while (dict.moveEntry(1) == 1)
            ++visited;
        EXPECT_EQ(visited, static_cast<int>(c.entries.size()));
        const int last = dict.currentEntry();
        const int lastBlock = dict.index().currentBlock();
        EXPECT_EQ(dict.moveEntry(5), 0);
        EXPECT_EQ(dict.currentEntry(), last);
        EXPECT_EQ(dict.index().currentBlock(), lastBlock);
        // moveEntry answers with the number of entries passed, without a sign: from the last of
        // 2500, a move of -2499 gives 2499 and ends on the first.
        EXPECT_EQ(dict.moveEntry(-(visited - 1)), visited - 1);
        EXPECT_EQ(dict.index().currentBlock(), 0);
        EXPECT_EQ(dict.moveEntry(-1), 0);

        closeDictionary(dict);
        // The Hangul round is the one that shows this, as its mode has to change back.
        EXPECT_EQ(g_dictModeState.mode, DictMode::Latin);
        EXPECT_EQ(g_dictModeState.endCode, kLatinEndCode);
    }
}

TEST_F(DictFileTest, EntriesNearAPageEndReadAcrossBothHalves) {
    // Texts of 1000 codes: the fifth starts at 4000 and runs 904 codes into the next page.
    std::vector<DictSourceEntry> entries;
    for (int k = 0; k < 12; ++k) {
        DictSourceEntry e{codesOf(std::u16string(1, static_cast<char16_t>(u'a' + k))), {}};
        // 999 letters and the end code added by the writer make 1000 codes. Shifting the alphabet
        // by k makes neighbouring texts differ, so a read from the wrong place shows.
        for (int n = 0; n < 999; ++n)
            e.text.push_back(static_cast<TextCode>('A' + (n + k) % 26));
        entries.push_back(e);
    }
    const std::string file = writeOurs(DictMode::Latin, entries, "pages.dic");
    Dictionary dict;
    ASSERT_TRUE(dict.open(255, file));
    // Read in an order that finds the page in either half and in neither.
    for (int k : {4, 0, 8, 11, 4, 11, 5, 3, 9, 4}) {
        SCOPED_TRACE(k);
        const int leaf = findKey(dict.index(), zeroEnded(entries[static_cast<std::size_t>(k)].headword).data(), false);
        ASSERT_GT(leaf, 0);
        std::vector<TextCode> expected = entries[static_cast<std::size_t>(k)].text;
        expected.push_back(kLatinEndCode);
        EXPECT_EQ(textUpToEnd(dict.entryText(leaf), kLatinEndCode), expected);
    }
    // Page moves: the window walks forward to the last page and back to the first.
    while (dict.nextPage())
        ;
    // Twelve texts of 1000 codes are 12000, which at 4096 codes a page fills two pages and part of
    // a third.
    ASSERT_EQ(dict.pageCount(), 3u);
    // The window holds two neighbouring pages, so on the last page its halves are pages 1 and 2,
    // not 2 and an empty one.
    EXPECT_EQ(dict.halfPage(0), 1);
    EXPECT_EQ(dict.halfPage(1), 2);
    // Page 2 starts at code 8192: code 192 of the ninth entry's text.
    EXPECT_EQ(dict.window()[kDictPageCodes], 'A' + (192 + 8) % 26);
    while (dict.prevPage())
        ;
    EXPECT_EQ(dict.halfPage(0), 0);
    EXPECT_EQ(dict.halfPage(1), 1);
}

TEST_F(DictFileTest, PrefixSearchFindsTheFirstHeadwordTheWordBegins) {
    const TextCode ga = getKsSyllJohab(0), na = getKsSyllJohab(300), da = getKsSyllJohab(500), ra = getKsSyllJohab(700);
    struct Case {
        DictMode mode;
        std::vector<std::vector<TextCode>> headwords;
        std::vector<TextCode> typed;
        std::vector<TextCode> exact;    // empty: no exact headword
        std::vector<TextCode> byPrefix; // empty: nothing found
    };
    // "cb" sorts between "cab" and "dog" but begins neither, so a search that merely gave the next
    // key would fail. "ca" and "cath" have no exact headword, yet they find the first one they
    // begin.
    const Case cases[] = {
        {DictMode::Latin, {codesOf(u"cab"), codesOf(u"cabin"), codesOf(u"cat")}, codesOf(u"ca"), {}, codesOf(u"cab")},
        {DictMode::Latin,
         {codesOf(u"cat"), codesOf(u"cats"), codesOf(u"dog")},
         codesOf(u"cat"),
         codesOf(u"cat"),
         codesOf(u"cat")},
        {DictMode::Latin, {codesOf(u"cathedral"), codesOf(u"dog")}, codesOf(u"cath"), {}, codesOf(u"cathedral")},
        {DictMode::Latin, {codesOf(u"cab"), codesOf(u"dog")}, codesOf(u"cb"), {}, {}},
        {DictMode::Hangul, {{ga, na, da}, {ga, na, ra}, {na}}, {ga, na}, {}, {ga, na, da}},
        {DictMode::Hangul, {{ga, na, da}, {ga, na, ra}, {na}}, {ga}, {}, {ga, na, da}},
        {DictMode::Hangul, {{ga, na, da}, {ga, na, ra}, {na}}, {ga, na, ra}, {ga, na, ra}, {ga, na, ra}},
        {DictMode::Hangul, {{ga, na}, {na}}, {da}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(textToUtf8(c.typed.data(), c.typed.size()));
        std::vector<DictSourceEntry> entries;
        for (const auto& word : c.headwords)
            entries.push_back({word, word});
        Dictionary dict;
        ASSERT_TRUE(dict.open(static_cast<int>(c.mode), writeOurs(c.mode, entries, "prefix.dic")));
        const std::vector<TextCode> typed = zeroEnded(c.typed);
        const int exact = findKey(dict.index(), typed.data(), false);
        // An empty list stands for a miss, so one comparison covers hits and misses alike.
        EXPECT_EQ(exact > 0 ? entryHeadword(dict.index(), exact) : std::vector<TextCode>{}, c.exact);
        const int found = dict.findEntry(typed.data());
        EXPECT_EQ(found == 1 ? entryHeadword(dict.index(), dict.currentEntry()) : std::vector<TextCode>{}, c.byPrefix);
    }
}

TEST_F(DictFileTest, KeyNormaliserFollowsTheLetterTable) {
    // The codes of the special letters are the system's own, written here by value.
    struct Case {
        std::u16string_view word;
        std::u16string_view keyedAs;
    };
    const Case cases[] = {
        {u"na\u00EFve", u"naive"},                    // i with diaeresis keys as i
        {u"\u00C6sop", u"AEsop"},                     // AE ligature at the start: two letters
        {u"salt&pepper", u"salt and pepper"},         // ampersand: " and " within the budget
        {u"one two three four", u"one two three"},    // the third blank ends the word
        {u"  lead", u"lead"},                         // leading blanks skipped
        {u"abcdefghijklmnopqrs", u"abcdefghijklmno"}, // 15 letters at most
        {u"gar\u00E7on, boy", u"garcon"},             // c cedilla; a comma ends the key
        {u"x2-y", u"xy"},                             // other codes are dropped
        {u"\u0153uvre", u"oeuvre"},                   // oe ligature
    };
    for (const Case& c : cases) {
        const std::vector<TextCode> word = zeroEnded(codesOf(c.word));
        // The message leaves out the closing zero, hence the size less one.
        EXPECT_EQ(normaliseKeyWord(DictMode::Latin, word.data()), codesOf(c.keyedAs))
            << textToUtf8(word.data(), word.size() - 1);
    }
    // A bracketed note is skipped in both modes; Hangul keeps syllables and blanks only.
    const TextCode latin[] = {'a', 'b', 0x321B, 'x', 'y', 0x321D, 'c', 0};
    EXPECT_EQ(normaliseKeyWord(DictMode::Latin, latin), codesOf(u"abc"));
    const TextCode ga = getKsSyllJohab(0), na = getKsSyllJohab(300);
    const TextCode hangul[] = {'.', ga, 'x', '{', na, '}', ' ', na, '.', ga, 0};
    // The stop before the first syllable is passed over, while the one after na ends the key, so
    // the last ga is missing. 'x' is dropped and the braced na is skipped as a note.
    EXPECT_EQ(normaliseKeyWord(DictMode::Hangul, hangul), (std::vector<TextCode>{ga, ' ', na}));
    // Prefix masks of one, two and three letters in the last unit; Hangul's keeps all but bit 0.
    EXPECT_EQ(makeKey(DictMode::Latin, zeroEnded(codesOf(u"abcd")).data()).prefixMask(), 0xF800);
    EXPECT_EQ(makeKey(DictMode::Latin, zeroEnded(codesOf(u"ab")).data()).prefixMask(), 0xFFC0);
    EXPECT_EQ(makeKey(DictMode::Latin, zeroEnded(codesOf(u"abc")).data()).prefixMask(), 0xFFFE);
    EXPECT_EQ(makeKey(DictMode::Hangul, hangul).prefixMask(), 0xFFFE);
    // Digits are no letters, so the key comes out with no units at all.
    EXPECT_EQ(makeKey(DictMode::Latin, zeroEnded(codesOf(u"12")).data()).count, 0);
}

TEST_F(DictFileTest, FilesOfTheIndependentWriterReadCorrectly) {
    needPython();
    struct Case {
        DictMode mode;
        std::vector<DictSourceEntry> entries;
        int blockLimit; // small limits force many blocks
    };
    std::vector<DictSourceEntry> special = latinEntries(300);
    // These reach the letter table's special cases, which the generated words of plain a to z do
    // not.
    for (std::u16string_view word : {u"na\u00EFve", u"\u00C6sop", u"salt&pepper", u"one two three four"})
        special.push_back({codesOf(word), codesOf(u"text")});
    const Case cases[] = {{DictMode::Latin, special, 40},
                          {DictMode::Latin, latinEntries(1200), 681},
                          {DictMode::Hangul, hangulEntries(800), 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(modeName(c.mode) + " " + std::to_string(c.blockLimit));
        // The script reads its entries from this file, so it must be written before the script
        // runs.
        writeEntriesFile(path("source.txt"), c.entries);
        runOracle("write " + modeName(c.mode) + " " + std::to_string(c.blockLimit) + " " + path("source.txt") + " " +
                  path("theirs.dic"));
        Dictionary dict;
        ASSERT_TRUE(dict.open(static_cast<int>(c.mode), path("theirs.dic")));
        checkEveryHeadword(dict, c.mode, c.entries);
        // The Part's letter cases find what the plain spelling keys as.
        if (c.mode == DictMode::Latin && c.blockLimit == 40) {
            // The list with the special words is recognised by its limit of 40. Change that number
            // in the table alone and these look-ups no longer run.
            for (auto [typed, stored] :
                 {std::pair{"naive", "naive"}, std::pair{"aesop", "aesop"},
                  std::pair{"salt and pepper", "saltandpepper"}, std::pair{"onetwothree", "onetwothree"}}) {
                const int leaf = findKey(dict.index(), zeroEnded(utf8ToText(typed)).data(), false);
                ASSERT_GT(leaf, 0) << typed;
                // The stored spelling has no blanks, and "one two three four" comes back as
                // "onetwothree" because its key ends at the third blank.
                const std::vector<TextCode> head = entryHeadword(dict.index(), leaf);
                EXPECT_EQ(textToUtf8(head.data(), head.size()), stored);
            }
        }
    }
}

TEST_F(DictFileTest, OurFilesReadCorrectlyInTheIndependentReader) {
    needPython();
    for (DictMode mode : {DictMode::Latin, DictMode::Hangul}) {
        SCOPED_TRACE(modeName(mode));
        const std::vector<DictSourceEntry> entries = mode == DictMode::Latin ? latinEntries(1500) : hangulEntries(900);
        const std::string file = writeOurs(mode, entries, "ours.dic");
        runOracle("read " + modeName(mode) + " " + file + " " + path("read.txt"));
        const std::vector<DictSourceEntry> read = readEntriesFile(path("read.txt"));
        // The reader gives the entries in key order; ours are in source order.
        std::map<std::vector<TextCode>, std::vector<TextCode>> expected;
        for (const DictSourceEntry& e : entries) {
            std::vector<TextCode> text = e.text;
            text.push_back(endCodeOf(mode));
            // The reader gives back key letters, not source spellings, so the map is keyed the
            // same way. Generated headwords have at most 12 letters, below the 15 a key can take,
            // so no two of them fall together.
            expected[keyLetters(mode, e.headword)] = text;
        }
        // The loop below looks just at entries that were read, so a lost one would pass unnoticed
        // without this count.
        ASSERT_EQ(read.size(), entries.size());
        for (const DictSourceEntry& e : read) {
            // Asked before the look-up, because operator[] on a map would add an empty text for an
            // unknown headword.
            ASSERT_TRUE(expected.count(e.headword));
            EXPECT_EQ(e.text, expected[e.headword]);
        }
    }
}

class DamagedDictTest : public DictFileTest {
protected:
    void SetUp() override {
        // The base class makes the directory that the damaged files are written to.
        DictFileTest::SetUp();
        m_entries = latinEntries(1200);
        std::string error;
        m_bytes = buildDictFile(DictMode::Latin, m_entries, error);
        ASSERT_FALSE(m_bytes.empty()) << error;
    }

    // Opens the bytes and looks every headword up and reads its text: whatever the damage, this
    // ends and stays within bounds (the sanitizer build checks). True when the open succeeded.
    bool openAndReadAll(const std::vector<uint8_t>& bytes) {
        {
            // The inner block closes the stream, so the bytes are on disk before readAll opens the
            // file.
            std::ofstream out(path("damaged.dic"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return readAll();
    }
    // Works on damaged.dic as it lies in the directory, which lets a test change the file in place
    // and call this without writing it anew. A failed open gives false; failed look-ups after it
    // do not.
    bool readAll() {
        Dictionary dict;
        if (!dict.open(255, path("damaged.dic")))
            return false;
        // Takes every 61st entry, 20 of the 1200, which keeps the many repeated runs short.
        for (std::size_t k = 0; k < m_entries.size(); k += 61) {
            const std::vector<TextCode> word = zeroEnded(m_entries[k].headword);
            const int leaf = findKey(dict.index(), word.data(), false);
            if (leaf > 0)
                textUpToEnd(dict.entryText(leaf), kLatinEndCode);
            if (dict.findEntry(word.data()) == 1) {
                // The two moves differ in length, so the entry whose pages are loaded next is
                // usually not the one just found.
                dict.moveEntry(3);
                dict.moveEntry(-5);
                dict.loadEntryPages();
            }
        }
        return true;
    }

    // Counts back from the end of the file: 2 bytes of block count, 4 bytes per block for the
    // directory, then the blocks of 4096 bytes. With 3 blocks the first starts 2 + 12 + 12288 =
    // 12302 bytes before the end.
    long blockBase() const {
        const int n = static_cast<int16_t>(loadLe16(&m_bytes[m_bytes.size() - 2]));
        return static_cast<long>(m_bytes.size()) - 2 - 4L * n - 4096L * n;
    }
    // The offset is stored little-endian in bytes 30 to 33, combined with the mask by XOR;
    // applying the mask again gives the plain value.
    uint32_t tableOffset() const { return loadLe32(&m_bytes[30]) ^ kDictMask32; }

    std::vector<DictSourceEntry> m_entries;
    std::vector<uint8_t> m_bytes;
};

TEST_F(DamagedDictTest, BadTailsAndPageTablesFailTheOpenWithError71) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // XOR masking keeps bit positions, so a flipped bit in the file flips the same bit of the
    // plain value. 0x40 in byte 33 moves the table offset by 2^30, and 0x80 in the third byte of
    // the table's second entry moves that entry by 2^23. A block count of 0x7000 would need over
    // 100 MB of blocks, and 0xFFFF reads as -1.
    const Case cases[] = {
        {"block count beyond the file", [](auto& b) { storeLe16(&b[b.size() - 2], 0x7000); }},
        {"negative block count", [](auto& b) { storeLe16(&b[b.size() - 2], 0xFFFF); }},
        {"truncated by one byte", [](auto& b) { b.pop_back(); }},
        {"truncated to the header", [](auto& b) { b.resize(40); }},
        {"page-table offset beyond the blocks", [](auto& b) { b[33] ^= 0x40; }},
        {"page count beyond the table", [](auto& b) { b[35] ^= 0x10; }},
        {"page-table entries out of order", [this](auto& b) { b[tableOffset() + 6] ^= 0x80; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = m_bytes;
        c.damage(bytes);
        // Clears what an earlier case left behind, so the code checked below comes from this open.
        resetErrorState();
        EXPECT_FALSE(openAndReadAll(bytes)) << c.what;
        EXPECT_EQ(g_errorState.code, kErrDamagedFile) << c.what;
    }
}

TEST_F(DamagedDictTest, BadBlocksAndPagesFailTheirLookUpOnly) {
    // The first headword of the first block, and where its page lies.
    std::vector<TextCode> first;
    uint32_t pageStart = 0, pageEnd = 0;
    {
        // Besides proving the image good, this leaves it on disk as damaged.dic, which the next
        // open reads.
        ASSERT_TRUE(openAndReadAll(m_bytes));
        Dictionary clean;
        ASSERT_TRUE(clean.open(255, path("damaged.dic")));
        ASSERT_TRUE(clean.index().loadBlock(0));
        int leaf = 1;
        // Bit 0 of a unit marks an inner node, so the loop passes those and stops at the first
        // leaf.
        while (clean.index().block()[static_cast<std::size_t>(leaf)].unit & 1)
            ++leaf;
        first = zeroEnded(entryHeadword(clean.index(), leaf));
        // The upper 16 bits of a leaf's value are the number of the page its text starts on.
        const uint32_t page = clean.index().block()[static_cast<std::size_t>(leaf)].value >> 16;
        // The table has one masked 4-byte offset per page start, and the next entry marks where
        // the page ends.
        pageStart = loadLe32(&m_bytes[tableOffset() + 4 * page]) ^ kDictMask32;
        pageEnd = loadLe32(&m_bytes[tableOffset() + 4 * page + 4]) ^ kDictMask32;
    }
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool textDamaged; // else the block is bad
    };
    // Taken from the good image but right for each damaged copy, as the cases change bytes in
    // place and never the length.
    const long base = blockBase();
    // A block entry is 6 bytes, a 2-byte unit and a 4-byte value, so entry e lies at base + 6 * e
    // with its value 2 bytes further on. In entry 0, the root, the value is the span, and the end
    // mark stands at the entry with that number. A span of 5000 entries would take 30000 bytes,
    // far past the 4096 of a block.
    const Case cases[] = {
        {"root span beyond the block", [&](auto& b) { storeLe32(&b[base + 2], 5000); }, false},
        {"an inner span of 0 (a cycle)",
         [&](auto& b) {
             // The search has no upper limit: it relies on the block having an inner node after
             // the root.
             for (long e = 1;; ++e)
                 if (b[base + 6 * e] & 1) {
                     storeLe32(&b[base + 6 * e + 2], 0);
                     break;
                 }
         },
         false},
        {"an inner span past its parent",
         [&](auto& b) {
             for (long e = 1;; ++e)
                 if (b[base + 6 * e] & 1) {
                     storeLe32(&b[base + 6 * e + 2], 600);
                     break;
                 }
         },
         false},
        {"the end mark overwritten", [&](auto& b) { storeLe16(&b[base + 6 * loadLe32(&b[base + 2])], 0x1234); }, false},
        {"a page CRC flipped", [&](auto& b) { b[pageEnd - 8] ^= 1; }, true},
        {"a page length flipped", [&](auto& b) { b[pageEnd - 4] ^= 1; }, true},
        {"deflate data flipped", [&](auto& b) { b[pageStart + 20] ^= 0xFF; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = m_bytes;
        c.damage(bytes);
        // The open still succeeds, because this damage comes to light when the block or page
        // itself is read.
        ASSERT_TRUE(openAndReadAll(bytes));
        Dictionary dict;
        ASSERT_TRUE(dict.open(255, path("damaged.dic")));
        // The run above has met the same damage already, so the state is cleared to check the
        // error of the look-up alone.
        resetErrorState();
        const int leaf = findKey(dict.index(), first.data(), false);
        if (!c.textDamaged) {
            // The word lies in block 0, the one damaged, and the search answers -1 rather than a
            // position.
            EXPECT_EQ(leaf, -1);
            EXPECT_EQ(g_errorState.code, kErrDamagedFile);
            continue;
        }
        // The index is intact in these cases, so the headword is still found and the damage shows
        // when its text is fetched.
        ASSERT_GT(leaf, 0);
        const TextCode* text = dict.entryText(leaf);
        EXPECT_EQ(g_errorState.code, kErrDamagedFile);
        // The text ends at the damaged page.
        EXPECT_EQ(*text, kLatinEndCode);
    }
}

TEST_F(DamagedDictTest, AnyFlippedByteOrTruncationEndsCleanly) {
    // One byte changed in place and put back: the header, page table, blocks and tail closely,
    // the pages more sparsely.
    ASSERT_TRUE(openAndReadAll(m_bytes));
    const std::string file = path("damaged.dic");
    auto flipAt = [&](std::size_t at) {
        // Opening for both reading and writing keeps the rest of the file; writing alone would
        // empty it. The stream closes on return, so the change is on disk before readAll.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        // XOR with a value other than 0 makes sure that the byte really changes.
        f.put(static_cast<char>(m_bytes[at] ^ 0xA5));
    };
    auto restoreAt = [&](std::size_t at) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        f.put(static_cast<char>(m_bytes[at]));
    };
    // The step is 13 bytes in the header and from the page table to the end, and 211 within the
    // pages. Both bounds come from the good image, so the flips do not disturb them.
    for (std::size_t at = 0; at < m_bytes.size(); at += at < kDictPagesOffset || at >= tableOffset() ? 13 : 211) {
        flipAt(at);
        // The result is not checked, as a flip may or may not spoil the open; what counts is that
        // the call ends.
        readAll();
        // Without this the damage would pile up, and later rounds would test more than one changed
        // byte.
        restoreAt(at);
    }
    // Unlike a flip, a cut must always be refused. The sizes 0, 997, 1994 and so on stay below the
    // full length, so the whole file is never among them.
    for (std::size_t size = 0; size < m_bytes.size(); size += 997)
        EXPECT_FALSE(openAndReadAll(std::vector<uint8_t>(m_bytes.begin(), m_bytes.begin() + static_cast<long>(size))));
}

TEST_F(DictFileTest, OpenRefusesBadModesAndMissingFiles) {
    const std::string file = writeOurs(DictMode::Latin, latinEntries(10), "small.dic");
    Dictionary dict;
    EXPECT_FALSE(dict.open(254, file));
    EXPECT_FALSE(dict.open(257, file));
    EXPECT_FALSE(dict.open(255, path("missing.dic")));
    EXPECT_FALSE(dict.isOpen());
    // A file written for Latin opens under 256 too, and the end code follows the mode asked for,
    // not the one it was written in.
    EXPECT_TRUE(dict.open(256, file));
    EXPECT_EQ(g_dictModeState.endCode, kHangulEndCode);
    dict.close();
    EXPECT_EQ(g_dictModeState.endCode, kLatinEndCode);
    // The writer refuses what cannot make a file.
    std::string error;
    // Neither an empty list nor a headword of digits, which yields no key, gives any bytes.
    EXPECT_TRUE(buildDictFile(DictMode::Latin, {}, error).empty());
    EXPECT_TRUE(buildDictFile(DictMode::Latin, {{codesOf(u"123"), codesOf(u"x")}}, error).empty());
}

TEST_F(DictFileTest, ATextLongerThanAPageIsReadByMovingTheWindowOn) {
    // 2 * 4096 + 808 is 9000 codes: the text fills the two pages of a window and goes on for 808
    // codes in a third.
    std::vector<TextCode> text(2 * kDictPageCodes + 808);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<TextCode>('a' + i % 26);
    const std::string file =
        writeOurs(DictMode::Latin, {{codesOf(u"long"), text}, {codesOf(u"next"), codesOf(u"x")}}, "long.dic");
    Dictionary dict;
    ASSERT_TRUE(dict.open(255, file));
    ASSERT_TRUE(dict.findEntry(zeroEnded(codesOf(u"long")).data()));
    const TextCode* start = dict.entryText(dict.currentEntry());
    // "long" sorts before "next" and its text comes first, so it starts at the very beginning of
    // page 0.
    ASSERT_EQ(start, dict.window());
    EXPECT_TRUE(std::equal(start, start + 2 * kDictPageCodes, text.begin()));
    // The place just past the two pages belongs to the window as well and holds the mark that more
    // text follows.
    EXPECT_EQ(start[2 * kDictPageCodes], kMoreTextCode) << "the window says that text follows";
    ASSERT_TRUE(dict.nextPage());
    // The window now holds pages 1 and 2, so code 8192 of the text is the first of the second
    // half. The position is taken from window() anew, since start was worked out for the earlier
    // pages.
    const TextCode* rest = dict.window() + kDictPageCodes;
    EXPECT_TRUE(std::equal(text.begin() + 2 * kDictPageCodes, text.end(), rest));
    // The end code follows the remaining 808 codes directly.
    EXPECT_EQ(rest[text.size() - 2 * kDictPageCodes], kLatinEndCode);
    ASSERT_TRUE(dict.prevPage());
    EXPECT_TRUE(std::equal(dict.window(), dict.window() + 2 * kDictPageCodes, text.begin()));
}

} // namespace
} // namespace qel

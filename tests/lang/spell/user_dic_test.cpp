// The user dictionary: typed words turned into records (marks, 하다, 's, scripts, limits), the
// sorted records added, replaced, deleted and listed, the file written byte for byte as an
// independent Python writer of the layout writes it, older versions and damaged records read, and
// the Hanja words kept in step with the Hanja word dictionary.
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/spell_fixture.h"
#include "tests/support/subprocess.h"

#include "base/install_dirs.h"
#include "lang/hanja/hanja_dic.h"
#include "lang/hanja/hanja_reading.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::test {
namespace {

// Fixture with a small main dictionary and an empty warning dictionary. SetUp opens the main
// dictionary but leaves the user dictionary closed, because some tests must first write a user
// file into its slot; each test that needs one calls openUserDic itself. The main dictionary must
// be open beforehand, since making a record consults it for known words and for the length limit.
class UserDicTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        // The tests rely on these stems: 공부 has category 16, which makes 공부하다 a known word, while
        // 학교 has only 5. All have two codes, which sets the limit for a typed Hangul word at 2 + 4
        // = 6.
        writeMain({{stem("사과", {5}), stem("공부", {16, 5}), stem("학교", {5})}, {}});
        writeWarn({});
        ASSERT_EQ(openMainDic(), 0);
    }

    static std::vector<TextCode> listText(int n) {
        std::array<TextCode, kUserItemCodes> out{};
        getUserDicItem(n, out.data());
        return codesOf(out.data());
    }
    // The first character tells how the word is kept, a blank for a permanent word and * for a
    // temporary one. A test that compares words alone has to drop it.
    static std::string listed(int n) { return utf8Of(listText(n)); }

    // Reads in binary mode so that bytes resembling line ends arrive unchanged; the comparison
    // with the Python output depends on that. A file that cannot be opened gives an empty string.
    std::string readFile(int slot) const {
        std::ifstream in(path(slot), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// A mark byte holds its kind in the top bits and the number of codes before it in the low bits. In
// 한 글+날 the blank stands after one code, giving 0x41, and the + after two, giving 0x82; the full
// stop in 새.말 has no kind bits and gives 0x01. In U.S.A the stops stay part of the word and make
// no marks.
TEST_F(UserDicTest, TypedWordsBecomeRecords) {
    struct Case {
        const char* typed;
        int result; // 0, or the error
        const char* stored;
        std::vector<uint8_t> categories;
        std::vector<uint8_t> marks;
    };
    // A stripped 하다 is remembered as category 16 placed before 5, so 운동하다 is stored as 운동 with
    // {16, 5}. The 's of John's is dropped without leaving a category or a mark.
    const std::vector<Case> cases = {
        {"공부하다", kErrSpellKnownWord, "", {}, {}}, // the main dictionary has 공부 (16, 5)
        {"운동하다", 0, "운동", {16, 5}, {}},
        {"한 글+날", 0, "한글날", {5}, {0x41, 0x82}},
        {"새.말", 0, "새말", {5}, {0x01}},
        {"John's", 0, "John", {5}, {}},
        {"U.S.A", 0, "U.S.A", {5}, {}},
        {"하다", 0, "하다", {5}, {}}, // two codes keep their 하다
        {"사과", kErrSpellKnownWord, "", {}, {}},
        {"", kErrBadEntry, "", {}, {}},
        {"가1", kErrBadEntry, "", {}, {}},
        {"a가", kErrBadEntry, "", {}, {}},
        {"가a", kErrBadEntry, "", {}, {}},
        {" 가나", kErrBadEntry, "", {}, {}},
        {"가나 ", kErrBadEntry, "", {}, {}},
        {"ab cd", kErrBadEntry, "", {}, {}},
        {"가 나 다 라 마 바", kErrBadEntry, "", {}, {}}, // five marks
        {"abcdefghijklmnopqrstu", kErrBadEntry, "", {}, {}},
        {"abcdefghijklmnopqrst", 0, "abcdefghijklmnopqrst", {5}, {}},
        {"가나다라마바", 0, "가나다라마바", {5}, {}}, // the longest word (2) plus 4
        {"가나다라마바사", kErrBadEntry, "", {}, {}},
        {"1월", kErrBadEntry, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The error code outlives a call, so without this reset a valid word after a refused one
        // would still show the old error instead of 0.
        resetErrorState();
        UserDicRecord r;
        // The last argument asks for the check against the main dictionary, which is what refuses
        // 사과 here. Tests that need a record for a known word pass false.
        const int made = makeUserRecord(terminated(c.typed).data(), r, true, true);
        EXPECT_EQ(made, c.result == 0 ? 0 : -1);
        EXPECT_EQ(g_errorState.code, c.result);
        if (made != 0)
            continue;
        EXPECT_EQ(utf8Of(std::vector<TextCode>(r.word.begin(), r.word.begin() + r.length())), c.stored);
        EXPECT_EQ(std::vector<uint8_t>(r.categories.begin(), r.categories.begin() + r.categoryCount()), c.categories);
        EXPECT_EQ(std::vector<uint8_t>(r.marks.begin(), r.marks.begin() + r.markCount()), c.marks);
        EXPECT_TRUE(r.permanent());
    }
}

TEST_F(UserDicTest, WordsAreListedWithTheirMarksAndCitationEndings) {
    ASSERT_EQ(openUserDic(), 0);
    ASSERT_GE(addUserDicWord(terminated("운동하다").data(), true), 0);
    ASSERT_GE(addUserDicWord(terminated("한 글+날").data(), true), 0);
    ASSERT_GE(addUserDicWord(terminated("새.말").data(), false), 0);
    ASSERT_EQ(userDicCount(), 3);
    std::vector<std::string> items;
    for (int n = 0; n < userDicCount(); ++n)
        items.push_back(listed(n));
    // Sorting the UTF-8 text frees the test from the dictionary's own order. The blank (0x20)
    // sorts before * (0x2A), so the permanent words come first.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{" 운동하다", " 한 글+날", "*새.말"}));
    // With three records the valid numbers are 0 to 2. A number on either side of that range lists
    // as a single blank, with no error to check for.
    EXPECT_EQ(listed(3), " ");
    EXPECT_EQ(listed(-1), " ");
}

TEST_F(UserDicTest, AddingTwiceOverwritesAndTheOrderHolds) {
    ASSERT_EQ(openUserDic(), 0);
    for (const char* word : {"하늘", "바다", "Zebra", "apple", "나무", "Mango", "가지"})
        ASSERT_GE(addUserDicWord(terminated(word).data(), false), 0) << word;
    const int count = userDicCount();
    // The call returns the record's position, for an overwritten word too. Here only the
    // permanence changes, from temporary to permanent.
    const int at = addUserDicWord(terminated("바다").data(), true);
    EXPECT_EQ(userDicCount(), count) << "overwritten, not added";
    EXPECT_EQ(listed(at), " 바다") << "now permanent";
    EXPECT_EQ(findUserDicWord(terminated("APPLE").data()), findUserDicWord(terminated("apple").data()));
    // The two failures differ: -2 means a valid word that is not stored, -1 a text that cannot be
    // a user word at all.
    EXPECT_EQ(findUserDicWord(terminated("없음").data()), -2);
    EXPECT_EQ(findUserDicWord(terminated("가1").data()), -1);
    std::vector<std::string> order;
    for (int n = 0; n < userDicCount(); ++n)
        order.push_back(listed(n).substr(1));
    // The order ignores case: by plain character codes Mango and Zebra would come before apple.
    // Hangul follows the Latin words.
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "Mango", "Zebra", "가지", "나무", "바다", "하늘"}));
}

TEST_F(UserDicTest, EntriesForTheAnalyserAreCompletedFromTheMainDictionary) {
    ASSERT_EQ(openUserDic(), 0);
    setSpellErrorReport(false);
    // 학교 is known, so it is stored unchecked as the file would hold it.
    UserDicRecord r;
    ASSERT_EQ(makeUserRecord(terminated("학교하다").data(), r, true, false), 0);
    ASSERT_GE(addUserDicWord(terminated("한 글+날").data(), true), 0);
    ASSERT_EQ(delUserDicItem(0, false), 1);
    // Putting the record straight into the engine state goes round the known-word check that
    // addUserDicWord makes, and leaves 학교 as the sole record, at number 0.
    spellEngine().userDic.records = {r};
    DicEntryInfo entry;
    const std::vector<TextCode> key = codes("학교");
    ASSERT_EQ(findUserEntry(key.data(), 2, entry), 0);
    EXPECT_EQ(entry.source, kFromUserDic);
    EXPECT_EQ(entry.categoryCount, 2) << "16 and 5 already there";
    // The low half of counts is the number of categories and the high half the number of marks, so
    // 1 means one category and no marks.
    spellEngine().userDic.records[0].counts = 1; // only 16 stored
    // The flag says that the categories have already been completed. It must be cleared, or the
    // next lookup would take the single category as final and not append 5.
    spellEngine().userDic.records[0].lengthFlags &= static_cast<uint8_t>(~kUserCompleted);
    ASSERT_EQ(findUserEntry(key.data(), 2, entry), 0);
    EXPECT_EQ(entry.categoryCount, 2) << "5 appended from the main dictionary";
    EXPECT_EQ(entry.categories[1], 5);
    // Switching the user dictionary off hides its entries from the analyser although the record is
    // still in memory.
    setUserDicUse(false);
    EXPECT_EQ(findUserEntry(key.data(), 2, entry), -1);
}

// The file of permanent words equals what an independent writer of the layout in Python writes.
TEST_F(UserDicTest, TheFileEqualsAnIndependentPythonWriter) {
    ASSERT_EQ(openUserDic(), 0);
    for (const char* word : {"운동하다", "한 글+날", "NASA", "바다"})
        ASSERT_GE(addUserDicWord(terminated(word).data(), true), 0) << word;
    ASSERT_GE(addUserDicWord(terminated("임시").data(), false), 0);
    ASSERT_EQ(saveUserDic(), 0);
    std::string input;
    // Each record becomes one line of decimal numbers: flags and codes, then categories, then
    // marks, parted by slashes. For 한 글+날 the last two parts are 5 and 65 130, the marks 0x41 and
    // 0x82.
    for (int n = 0; n < userDicCount(); ++n) {
        const UserDicRecord& r = spellEngine().userDic.records[static_cast<std::size_t>(n)];
        // Temporary words are skipped before the script numbers the records, because the
        // scrambling key depends on the place in the file. 임시 sorts before 한글날, so 한글날 is number 4
        // in memory but 3 in the file, with the key 0x6B1D ^ 3 = 0x6B1E.
        if (!r.permanent())
            continue;
        input += std::to_string(r.lengthFlags);
        for (int i = 0; i < r.length(); ++i)
            input += " " + std::to_string(r.word[static_cast<std::size_t>(i)]);
        input += " /";
        for (int i = 0; i < r.categoryCount(); ++i)
            input += " " + std::to_string(r.categories[static_cast<std::size_t>(i)]);
        input += " /";
        for (int i = 0; i < r.markCount(); ++i)
            input += " " + std::to_string(r.marks[static_cast<std::size_t>(i)]);
        input += "\n";
    }
    // A record takes 2 + 40 + 10 + 4 = 56 bytes: flags and counts, 20 codes, 10 categories, 4
    // marks, with unused places zero. It is scrambled as 28 little-endian 16-bit words. The header
    // is padded to 128 bytes and has the record count at byte 48.
    const char* script = R"(
import struct, sys
records = []
for line in sys.stdin:
    head, cats, marks = line.split('/')
    head = [int(x) for x in head.split()]
    cats = [int(x) for x in cats.split()]
    marks = [int(x) for x in marks.split()]
    word = head[1:] + [0] * (20 - len(head) + 1)
    raw = struct.pack('<BB20H10B4B', head[0], len(cats) | len(marks) << 4, *word,
                      *(cats + [0] * (10 - len(cats))), *(marks + [0] * (4 - len(marks))))
    key = 0x6B1D ^ len(records)
    words = struct.unpack('<28H', raw)
    records.append(struct.pack('<28H', *[w ^ key for w in words]))
magic = b'QEL Speller User Dictionary File v2.0' + bytes([0x1A, 0x01, 0xAB, 0x02, 0xCD, 0x03])
header = magic.ljust(48, b'\0') + struct.pack('<H', len(records))
sys.stdout.buffer.write(header.ljust(128, b'\0') + b''.join(records))
)";
    const ProgramResult python = runProgram({"python3", "-c", script}, input);
    ASSERT_EQ(python.exitCode, 0);
    EXPECT_EQ(python.output.size(), 128u + 4 * kUserRecordSize) << "the temporary word is not written";
    EXPECT_TRUE(python.output == readFile(kSlotUserDic)) << "byte for byte";

    // Closing first drops the records in memory, so the list below can come only from the file.
    closeUserDic();
    ASSERT_EQ(openUserDic(), 0);
    ASSERT_EQ(userDicCount(), 4) << "read back: the permanent words";
    std::vector<std::string> items;
    for (int n = 0; n < userDicCount(); ++n)
        items.push_back(listed(n));
    EXPECT_EQ(items, (std::vector<std::string>{" NASA", " 바다", " 운동하다", " 한 글+날"}));
}

TEST_F(UserDicTest, OlderVersionsAreRead) {
    UserDicRecord r;
    ASSERT_EQ(makeUserRecord(terminated("한 글+날").data(), r, true, false), 0);
    // Writes a user file with one record under the given version. The record must already be
    // scrambled as number 0, because the helper copies its bytes unchanged.
    const auto write = [&](const char* version, const std::vector<uint8_t>& record) {
        DicHeader h;
        h.magic = dicMagicWithVersion(DicKind::User, version);
        h.recordCount = 1;
        const auto head = packDicHeader(DicKind::User, h);
        std::vector<uint8_t> file(head.begin(), head.end());
        file.insert(file.end(), record.begin(), record.end());
        writeBytes(kSlotUserDic, file);
    };
    auto packed = packUserRecord(r);
    // Version 1.2 is tested with today's record layout and the older scrambling. As the function
    // undoes itself, applying it to a plain record yields the stored form.
    unscrambleOldUserRecord(packed, 0); // its own inverse
    write("1.2", std::vector<uint8_t>(packed.begin(), packed.end()));
    ASSERT_EQ(openUserDic(), 0);
    EXPECT_EQ(listed(0), " 한 글+날");
    closeUserDic();

    // The version 1.0 record is 40 bytes long: flags, counts, codes from byte 2, categories from
    // 26 and marks from 36. That leaves room for (26 - 2) / 2 = 12 codes instead of 20.
    std::vector<uint8_t> old(40, 0);
    old[0] = static_cast<uint8_t>(r.lengthFlags);
    old[1] = r.counts;
    for (int i = 0; i < 3; ++i) {
        old[2 + 2 * static_cast<std::size_t>(i)] = static_cast<uint8_t>(r.word[static_cast<std::size_t>(i)]);
        old[3 + 2 * static_cast<std::size_t>(i)] = static_cast<uint8_t>(r.word[static_cast<std::size_t>(i)] >> 8);
    }
    old[26] = 5;
    old[36] = r.marks[0];
    old[37] = r.marks[1];
    unscrambleOldUserRecord(old, 0);
    write("1.0", old);
    ASSERT_EQ(openUserDic(), 0);
    EXPECT_EQ(listed(0), " 한 글+날");
    closeUserDic();
    // The record is the one just read under 1.0, so the version text alone causes the refusal.
    write("1.1", old);
    EXPECT_EQ(openUserDic(), -1) << "an unknown version";
}

// A damaged record fails the open with 74 instead of reading past its word.
TEST_F(UserDicTest, DamagedRecordsFailTheOpen) {
    struct Case {
        const char* what;
        uint8_t byte0;
        uint8_t byte1;
        std::array<uint8_t, 4> marks;
    };
    // In byte0 the low bits are the length, at most 20. In byte1 the low half counts categories,
    // at most 10, and the high half marks, at most 4: 0x0B is 11 categories, 0x51 is 5 marks and
    // one category. A mark must lie inside the word, so with length 3 both 0 and 3 are refused.
    const Case cases[] = {
        {"a length of 63", 0x80 | 63, 0x01, {}},     {"a length of 21", 0x80 | 21, 0x01, {}},
        {"a length of 0", 0x80, 0x01, {}},           {"11 categories", 0x83, 0x0B, {}},
        {"5 marks", 0x83, 0x51, {1, 1, 1, 1}},       {"a mark past the word", 0x83, 0x11, {3}},
        {"a mark before the word", 0x83, 0x11, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<uint8_t, kUserRecordSize> record{};
        record[0] = c.byte0;
        record[1] = c.byte1;
        // Sets the high byte of all 20 codes, making each 0x8800, so that no code in the word is
        // zero.
        for (int i = 0; i < 20; ++i)
            record[2 + 2 * static_cast<std::size_t>(i) + 1] = 0x88;
        // The marks begin at 2 + 40 + 10 = 52. They must be in place before the scrambling, which
        // covers the whole record.
        std::copy(c.marks.begin(), c.marks.end(), record.begin() + 52);
        scrambleUserRecord(record, 0);
        DicHeader h;
        h.magic = dicMagic(DicKind::User);
        h.recordCount = 1;
        const auto head = packDicHeader(DicKind::User, h);
        std::vector<uint8_t> file(head.begin(), head.end());
        file.insert(file.end(), record.begin(), record.end());
        writeBytes(kSlotUserDic, file);
        resetErrorState();
        EXPECT_EQ(openUserDic(), -1);
        EXPECT_EQ(g_errorState.code, kErrDamagedDict);
        // A failed open must leave no records behind, not even part of the file.
        EXPECT_EQ(userDicCount(), 0);
    }
}

TEST_F(UserDicTest, AFullDictionaryRefusesANewWordWith81) {
    DicHeader h;
    h.magic = dicMagic(DicKind::User);
    h.recordCount = kMaxUserRecords;
    const auto head = packDicHeader(DicKind::User, h);
    std::vector<uint8_t> file(head.begin(), head.end());
    file.reserve(file.size() + kMaxUserRecords * kUserRecordSize);
    for (int n = 0; n < kMaxUserRecords; ++n) {
        UserDicRecord r;
        r.lengthFlags = kUserPermanent | 2;
        r.counts = 1;
        // Splitting n over two codes makes every word different and keeps the file in ascending
        // order: n = 0x0123 gives 0x9001 and 0x9023.
        r.word[0] = static_cast<TextCode>(0x9000 + (n >> 8));
        r.word[1] = static_cast<TextCode>(0x9000 + (n & 0xFF));
        r.categories[0] = 5;
        auto packed = packUserRecord(r);
        // Each record is scrambled with its own number, as the reader expects; one shared number
        // would garble the records after the first.
        scrambleUserRecord(packed, static_cast<uint16_t>(n));
        file.insert(file.end(), packed.begin(), packed.end());
    }
    writeBytes(kSlotUserDic, file);
    ASSERT_EQ(openUserDic(), 0);
    ASSERT_EQ(userDicCount(), kMaxUserRecords);
    resetErrorState();
    EXPECT_EQ(addUserDicWord(terminated("하늘").data(), true), -1);
    EXPECT_EQ(g_errorState.code, kErrSpellDicFull);
    UserDicRecord r;
    r.lengthFlags = 2;
    r.word = {static_cast<TextCode>(0x9000), static_cast<TextCode>(0x9005)};
    EXPECT_EQ(findUserDicWord(terminated("하늘").data()), -2);
}

// Adds a Hanja word dictionary on disk, reached through the global directory table, and a two-code
// Hanja word with its reading. The file must exist before a Hanja word is added, because the add
// stores the word there too.
class UserDicHanjaTest : public UserDicTest {
protected:
    void SetUp() override {
        UserDicTest::SetUp();
        std::filesystem::create_directories(m_dir + "/user");
        std::filesystem::create_directories(m_dir + "/dict");
        g_dirTable.dirs[kDirUser] = m_dir + "/user/";
        g_dirTable.dirs[kDirDict] = m_dir + "/dict/";
        // An empty version-3 Hanja word dictionary: 4 buckets for each length, the overflow pool.
        std::vector<uint8_t> file(static_cast<std::size_t>(1 + 4 * 12 + kHanjaOverflowBlocks) * kHanjaBlockSize);
        const auto magic = hanjaDicMagic();
        std::copy(magic.begin(), magic.end(), file.begin());
        file[kHanjaVersionAt] = 3;
        // One bucket count for each of the 12 word lengths. They must agree with the file size
        // above: one header block, 12 * 4 = 48 bucket blocks, then the overflow pool.
        std::fill_n(file.begin() + kHanjaBucketsAt, 12, 4);
        // The unnamed stream closes at the end of this statement, so the whole file is on disk
        // before anything opens it.
        std::ofstream(m_dir + "/dict/hanja.dic", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        m_word = {0x4000, 0x4001};
        for (TextCode c : m_word)
            m_reading.push_back(getHanjaReading(c));
        ASSERT_NE(m_reading[0], 0);
        ASSERT_EQ(openUserDic(), 0);
    }

    // The lookup takes the reading and returns the matching words run together, two codes each,
    // with a zero at the end; hence the step of 2. No result at all counts as not found.
    bool inHanjaDic() const {
        const auto found = lookupHanjaWords(m_reading.data(), 2);
        for (int i = 0; found && found[static_cast<std::size_t>(i)]; i += 2)
            if (found[static_cast<std::size_t>(i)] == m_word[0] && found[static_cast<std::size_t>(i) + 1] == m_word[1])
                return true;
        return false;
    }
    // The user dictionary calls take a text ending in zero, while the Hanja calls take a length,
    // so m_word itself has no terminator.
    std::vector<TextCode> word() const { return {m_word[0], m_word[1], 0}; }

    std::vector<TextCode> m_word, m_reading;
};

TEST_F(UserDicHanjaTest, HanjaWordsStayInStepBothWays) {
    ASSERT_GE(addUserDicWord(word().data(), true), 0);
    EXPECT_TRUE(inHanjaDic()) << "added to the Hanja word dictionary";
    ASSERT_TRUE(delHanjaWord(m_reading.data(), m_word.data(), 2));
    EXPECT_EQ(findUserDicWord(word().data()), -2) << "deleted there, gone here";

    ASSERT_GE(addUserDicWord(word().data(), true), 0);
    ASSERT_EQ(delUserDicItem(findUserDicWord(word().data()), true), 1);
    EXPECT_FALSE(inHanjaDic()) << "deleted here, gone there";

    ASSERT_GE(addUserDicWord(word().data(), false), 0);
    EXPECT_TRUE(inHanjaDic());
    ASSERT_EQ(saveUserDic(), 0);
    EXPECT_FALSE(inHanjaDic()) << "a temporary Hanja word leaves at the save";
    EXPECT_EQ(findUserDicWord(word().data()), -2);
}

TEST_F(UserDicHanjaTest, AFailedReplaceKeepsTheOldWord) {
    const int at = addUserDicWord(terminated("나무").data(), true);
    ASSERT_GE(at, 0);
    // Without the file the new Hanja word fails only when it is stored, not when it is parsed, so
    // this reaches a later failure than 가1 below. In both cases 나무 must still be there.
    std::filesystem::remove(m_dir + "/dict/hanja.dic"); // the Hanja word cannot be stored
    EXPECT_EQ(replaceUserDicWord(at, word().data()), -1);
    EXPECT_EQ(userDicCount(), 1);
    EXPECT_EQ(listed(0), " 나무");
    EXPECT_EQ(replaceUserDicWord(0, terminated("가1").data()), -1) << "an invalid new word";
    EXPECT_EQ(listed(0), " 나무");
    // A Hangul word does not need the Hanja file, so this replacement succeeds although the file
    // is gone.
    EXPECT_EQ(replaceUserDicWord(0, terminated("소나무").data()), 0);
    EXPECT_EQ(listed(0), " 소나무");
}

} // namespace
} // namespace qel::test

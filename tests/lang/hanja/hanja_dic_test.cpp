#include "lang/hanja/hanja_dic.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "devtools/hanja_dic_writer.h"
#include "tests/lang/spell/hunspell_ko_oracle.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace qel {
namespace {

using Codes = std::vector<TextCode>;

Codes text(std::string_view utf8) {
    return utf8ToText(utf8);
}

// A reading of n syllables and a word of n Hanja made from a number, for runs of many words.
Codes readingOf(int n, int number) {
    Codes r(static_cast<std::size_t>(n), getKsSyllJohab(0));
    r.back() = getKsSyllJohab(number);
    return r;
}
Codes wordOf(int n, int number) {
    Codes w(static_cast<std::size_t>(n), 0x4000);
    w.back() = static_cast<TextCode>(0x4000 + number);
    return w;
}

std::vector<Codes> splitWords(const TextCode* found, int n) {
    std::vector<Codes> words;
    for (int i = 0; found && found[i]; i += n)
        words.emplace_back(found + i, found + i + n);
    return words;
}

class HanjaDicTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = test::makePrivateDir("hanjadic");
        ASSERT_FALSE(m_dir.empty());
        std::filesystem::create_directories(m_dir + "/user");
        std::filesystem::create_directories(m_dir + "/dict");
        g_dirTable.dirs[kDirUser] = m_dir + "/user/";
        g_dirTable.dirs[kDirDict] = m_dir + "/dict/";
    }
    void TearDown() override {
        setFdCalls(nullptr);
        test::removePrivateDir(m_dir);
    }
    std::string systemFile() const { return m_dir + "/dict/hanja.dic"; }
    std::string userFile() const { return m_dir + "/user/hanja.dic"; }
    // F9's list for each reading, a line each, from the built hanja_words over the installed
    // dictionaries: the candidates space-separated in the list's order.
    std::vector<std::string> f9Lists(const std::vector<std::string>& readings) const {
        ChildSpec spec;
        spec.argv = {HANJA_WORDS_PATH};
        spec.extraEnv = {std::string("QELDIR=") + QEL_INSTALL_DIR, "QELUSERDIR=" + m_dir + "/user"};
        return test::linesFrom(m_dir, spec, readings);
    }
    // F9's list of each case's reading, split into its words.
    template <typename Case, std::size_t N>
    std::vector<std::vector<std::string>> f9ListsOf(const Case (&cases)[N]) const {
        std::vector<std::string> readings;
        for (const Case& c : cases)
            readings.push_back(c.reading);
        const std::vector<std::string> lines = f9Lists(readings);
        EXPECT_EQ(lines.size(), N) << "hanja_words answers a line a word";
        std::vector<std::vector<std::string>> lists(N);
        for (std::size_t i = 0; i < N && i < lines.size(); ++i) {
            std::istringstream in(lines[i]);
            lists[i].assign(std::istream_iterator<std::string>(in), {});
        }
        return lists;
    }

    // An empty dictionary in the dictionary directory: the buckets of each length, all blocks present.
    void writeEmpty(int version, std::array<uint8_t, 12> buckets, int overflow = kHanjaOverflowBlocks) {
        int total = 0;
        for (uint8_t b : buckets)
            total += b;
        std::vector<uint8_t> file(static_cast<std::size_t>(1 + total + overflow) * kHanjaBlockSize);
        const auto magic = hanjaDicMagic();
        std::copy(magic.begin(), magic.end(), file.begin());
        file[kHanjaVersionAt] = static_cast<uint8_t>(version);
        std::copy(buckets.begin(), buckets.end(), file.begin() + kHanjaBucketsAt);
        writeBytes(systemFile(), file);
    }
    static void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::vector<Codes> lookup(const Codes& reading) {
        auto found = lookupHanjaWords(reading.data(), static_cast<int>(reading.size()));
        return splitWords(found.get(), static_cast<int>(reading.size()));
    }
    static bool add(const Codes& reading, const Codes& word) {
        return addHanjaWord(reading.data(), word.data(), static_cast<int>(reading.size()));
    }
    static bool del(const Codes& reading, const Codes& word) {
        return delHanjaWord(reading.data(), word.data(), static_cast<int>(reading.size()));
    }

    std::string m_dir;
};

TEST_F(HanjaDicTest, AddsLooksUpAndDeletes) {
    writeEmpty(3, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(add(text("한자"), text("漢字")));
    EXPECT_TRUE(add(text("한자"), text("韓子")));
    EXPECT_TRUE(add(text("한자"), text("漢字")));
    EXPECT_EQ(lookup(text("한자")), (std::vector<Codes>{text("漢字"), text("韓子"), text("漢字")}));
    EXPECT_TRUE(del(text("한자"), text("漢字")));
    EXPECT_EQ(lookup(text("한자")), (std::vector<Codes>{text("韓子"), text("漢字")}));
    EXPECT_FALSE(del(text("한자"), text("韓國")));
    EXPECT_TRUE(del(text("한자"), text("韓子")));
    EXPECT_TRUE(del(text("한자"), text("漢字")));
    EXPECT_TRUE(lookup(text("한자")).empty());
    const auto user = readBytes(userFile());
    ASSERT_GE(user.size(), 2 * kHanjaBlockSize);
    EXPECT_EQ(loadLe32(user.data() + kHanjaWordCountAt), 0u);
}

TEST_F(HanjaDicTest, LookupsThatFindNothing) {
    // A one-syllable reading in a version 2 file (lengths 2 to 13).
    writeEmpty(2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(add(text("한자"), text("漢字")));
    EXPECT_TRUE(lookup(text("한")).empty());
    EXPECT_FALSE(add(text("한"), text("漢")));
    EXPECT_EQ(lookup(text("한자")).size(), 1u);
    // A reading with a non-Hangul code finds nothing without opening the file.
    std::filesystem::remove(userFile());
    std::filesystem::remove(systemFile());
    setError(kErrNone);
    EXPECT_TRUE(lookup(text("한A")).empty());
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_TRUE(lookup(text("한자")).empty());
    EXPECT_EQ(g_errorState.code, kErrHanjaDicOpen);
    EXPECT_TRUE(lookup(Codes{}).empty());
}

TEST_F(HanjaDicTest, FullBlockGetsANewGroupInAnOverflowBlock) {
    constexpr int n = 12; // 42 slots a block
    writeEmpty(3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    const Codes a = readingOf(n, 1);
    const Codes b = readingOf(n, 2);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(add(b, wordOf(n, i)));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(add(a, wordOf(n, 100 + i)));
    ASSERT_TRUE(add(a, wordOf(n, 110)));
    const auto user = readBytes(userFile());
    EXPECT_EQ(loadLe16(user.data() + kHanjaBlockSize), 42);    // the bucket block is full
    EXPECT_EQ(loadLe16(user.data() + kHanjaBlockSize + 2), 2); // its chain goes on in block 2
    EXPECT_EQ(loadLe16(user.data() + 2 * kHanjaBlockSize), 2); // the reading and the word
    EXPECT_EQ(user[kHanjaFlagsAt], kHanjaFlagUsed);
    std::vector<Codes> expected;
    for (int i = 0; i <= 10; ++i)
        expected.push_back(wordOf(n, 100 + i));
    EXPECT_EQ(lookup(a), expected);
    // The result holds at most 400 / n words.
    EXPECT_EQ(lookup(b).size(), 30u);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(add(b, wordOf(n, 200 + i)));
    EXPECT_EQ(lookup(b).size(), static_cast<std::size_t>(kHanjaResultCodes / n));
}

TEST_F(HanjaDicTest, EmptiedMiddleBlockIsUnlinkedAndFreed) {
    constexpr int n = 12;
    writeEmpty(3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // Three blocks of one chain, each holding one reading's group of 40 words.
    for (int r = 1; r <= 3; ++r)
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(add(readingOf(n, r), wordOf(n, r * 100 + i)));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(del(readingOf(n, 2), wordOf(n, 200 + i)));
    // Reading 2 filled overflow block 0 (block 2), between blocks 1 and 3.
    const auto user = readBytes(userFile());
    EXPECT_EQ(user[kHanjaFlagsAt], 0);
    EXPECT_EQ(user[kHanjaFlagsAt + 1], kHanjaFlagUsed);
    EXPECT_EQ(loadLe16(user.data() + kHanjaBlockSize + 2), 3);
    EXPECT_EQ(lookup(readingOf(n, 3)).size(), 33u);
    EXPECT_EQ(lookup(readingOf(n, 1)).size(), 33u);
    EXPECT_TRUE(lookup(readingOf(n, 2)).empty());
    // The freed block is taken again by the next block a chain needs.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(add(readingOf(n, 4), wordOf(n, 400 + i)));
    EXPECT_EQ(readBytes(userFile())[kHanjaFlagsAt], kHanjaFlagUsed);
    EXPECT_EQ(lookup(readingOf(n, 4)).size(), 33u);
}

TEST_F(HanjaDicTest, FirstWriteCopiesTheInstalledFile) {
    writeEmpty(3, {0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const auto installed = readBytes(systemFile());
    EXPECT_TRUE(lookup(text("한자")).empty());
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    ASSERT_TRUE(add(text("한자"), text("漢字")));
    EXPECT_EQ(readBytes(systemFile()), installed);
    // Later reads go to the user's copy even when the installed file changes.
    writeEmpty(3, {0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(lookup(text("한자")), std::vector<Codes>{text("漢字")});
}

ssize_t diskFullWrite(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(HanjaDicTest, FullDiskInTheFirstCopyLeavesNoUserFile) {
    writeEmpty(3, {0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    static const FdCalls failing{::read, diskFullWrite, ::close};
    setFdCalls(&failing);
    EXPECT_FALSE(add(text("한자"), text("漢字")));
    setFdCalls(nullptr);
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir + "/user"), {}), 0);
}

TEST_F(HanjaDicTest, DamagedFilesFailInBoundedTime) {
    const Codes reading = text("한자");
    const auto base = [&] {
        writeEmpty(3, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 4);
        std::filesystem::remove(userFile());
        return readBytes(systemFile());
    };
    const std::size_t bucket = kHanjaBlockSize; // block 1: the only bucket of length 2
    const struct {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, std::size_t);
        int error;
        bool addFails; // an add stops at the first block with room and may never meet the damage
    } cases[] = {
        {"wrong magic", [](std::vector<uint8_t>& f, std::size_t) { f[0] = 'X'; }, kErrHanjaDicOpen, true},
        {"version 4", [](std::vector<uint8_t>& f, std::size_t) { f[kHanjaVersionAt] = 4; }, kErrHanjaDicOpen, true},
        {"short header", [](std::vector<uint8_t>& f, std::size_t) { f.resize(100); }, kErrHanjaDicOpen, true},
        {"chain cycle", [](std::vector<uint8_t>& f, std::size_t b) { storeLe16(f.data() + b + 2, 1); },
         kErrHanjaDicRead, false},
        {"next block outside the file",
         [](std::vector<uint8_t>& f, std::size_t b) { storeLe16(f.data() + b + 2, 60000); }, kErrHanjaDicRead, false},
        {"slot count past 510 / n", [](std::vector<uint8_t>& f, std::size_t b) { storeLe16(f.data() + b, 256); },
         kErrHanjaDicRead, true},
        {"bucket block outside the file", [](std::vector<uint8_t>& f, std::size_t) { f.resize(kHanjaBlockSize); },
         kErrHanjaDicRead, true},
    };
    for (const auto& c : cases) {
        auto file = base();
        c.damage(file, bucket);
        writeBytes(systemFile(), file);
        setError(kErrNone);
        EXPECT_TRUE(lookup(reading).empty()) << c.what;
        EXPECT_EQ(g_errorState.code, c.error) << c.what;
        std::filesystem::remove(userFile());
        setError(kErrNone);
        EXPECT_EQ(add(reading, text("漢字")), !c.addFails) << c.what;
        EXPECT_EQ(g_errorState.code, c.addFails ? c.error : kErrNone) << c.what;
    }
    // A full bucket block whose chain runs in a circle: the add fails after as many steps as blocks.
    auto cycle = base();
    storeLe16(cycle.data() + bucket, 255);
    storeLe16(cycle.data() + bucket + 2, 1);
    for (int i = 0; i < 255; ++i)
        storeLe16(cycle.data() + bucket + 4 + 4 * static_cast<std::size_t>(i), static_cast<uint16_t>(0x9000 + i));
    writeBytes(systemFile(), cycle);
    EXPECT_FALSE(add(reading, text("漢字")));
    EXPECT_EQ(g_errorState.code, kErrHanjaDicRead);
    // A length without buckets holds no words and takes none.
    auto file = base();
    file[kHanjaBucketsAt + 1] = 0;
    writeBytes(systemFile(), file);
    EXPECT_TRUE(lookup(reading).empty());
    EXPECT_FALSE(add(reading, text("漢字")));
    EXPECT_EQ(g_errorState.code, kErrHanjaDicFull);
}

TEST_F(HanjaDicTest, NoFreeOverflowBlockIsFull) {
    constexpr int n = 12;
    writeEmpty(3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1);
    auto file = readBytes(systemFile());
    std::fill(file.begin() + kHanjaFlagsAt + 1, file.begin() + kHanjaFlagsAt + kHanjaOverflowBlocks, 1);
    writeBytes(systemFile(), file);
    // 41 words in the bucket block, 41 in the one free overflow block.
    for (int i = 0; i < 82; ++i)
        ASSERT_TRUE(add(readingOf(n, 1), wordOf(n, i))) << i;
    EXPECT_FALSE(add(readingOf(n, 1), wordOf(n, 82)));
    EXPECT_EQ(g_errorState.code, kErrHanjaDicFull);
}

TEST_F(HanjaDicTest, RandomRunsAgreeWithAMultimap) {
    writeEmpty(3, {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 40);
    std::multimap<Codes, Codes> model;
    uint32_t state = 58;
    auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    for (int step = 0; step < 600; ++step) {
        const int n = 2 + static_cast<int>(next(3));
        const Codes reading = readingOf(n, static_cast<int>(next(6)));
        const Codes word = wordOf(n, static_cast<int>(next(5)));
        if (next(3) != 0) {
            ASSERT_TRUE(add(reading, word)) << step;
            model.emplace(reading, word);
        } else {
            auto range = model.equal_range(reading);
            auto found = std::find_if(range.first, range.second, [&](const auto& e) { return e.second == word; });
            ASSERT_EQ(del(reading, word), found != range.second) << step;
            if (found != range.second)
                model.erase(found);
        }
        if (step % 25 == 0 || step == 599) {
            for (int r = 0; r < 6; ++r) {
                for (int len = 2; len <= 4; ++len) {
                    const Codes key = readingOf(len, r);
                    std::vector<Codes> expected;
                    auto range = model.equal_range(key);
                    for (auto it = range.first; it != range.second; ++it)
                        expected.push_back(it->second);
                    std::sort(expected.begin(), expected.end());
                    auto got = lookup(key);
                    std::sort(got.begin(), got.end());
                    expected.resize(std::min(expected.size(), static_cast<std::size_t>(kHanjaResultCodes / len)));
                    if (got.size() < static_cast<std::size_t>(kHanjaResultCodes / len)) {
                        EXPECT_EQ(got, expected) << step;
                    }
                }
            }
        }
    }
    EXPECT_EQ(loadLe32(readBytes(userFile()).data() + kHanjaWordCountAt), model.size());
}

TEST_F(HanjaDicTest, ReorderKeepsTheWordsAndFailingKeepsTheOldOrder) {
    constexpr int n = 12;
    writeEmpty(3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    const Codes a = readingOf(n, 1);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(add(readingOf(n, 2), wordOf(n, i)));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(add(a, wordOf(n, 100 + i))); // a group in each of two blocks
    std::vector<Codes> order = lookup(a);
    std::rotate(order.begin(), order.begin() + 3, order.end());
    Codes flat;
    for (const Codes& w : order)
        flat.insert(flat.end(), w.begin(), w.end());
    const auto before = readBytes(userFile());
    static const FdCalls failing{::read, diskFullWrite, ::close};
    setFdCalls(&failing);
    EXPECT_FALSE(reorderHanjaWords(a.data(), flat.data(), static_cast<int>(order.size()), n));
    setFdCalls(nullptr);
    EXPECT_EQ(readBytes(userFile()), before);
    ASSERT_TRUE(reorderHanjaWords(a.data(), flat.data(), static_cast<int>(order.size()), n));
    EXPECT_EQ(lookup(a), order);
    // Other words than the stored ones are refused.
    flat[0] = 0x4FFF;
    EXPECT_FALSE(reorderHanjaWords(a.data(), flat.data(), static_cast<int>(order.size()), n));
    EXPECT_EQ(lookup(a), order);
}

// The installed dictionary the build compiles from hanja.txt, read through the engine.
TEST_F(HanjaDicTest, InstalledDictionaryHoldsCommonWords) {
    std::filesystem::copy_file(std::string(QEL_INSTALL_DIR) + "/lib/hanja.dic", systemFile());
    const struct {
        const char* reading;
        const char* word;
    } cases[] = {{"한자", "漢字"}, {"대한민국", "大韓民國"}, {"학교", "學校"}, {"사전", "辭典"}};
    for (const auto& c : cases) {
        const auto found = lookup(text(c.reading));
        EXPECT_NE(std::find(found.begin(), found.end(), text(c.word)), found.end()) << c.reading;
    }
    const auto file = readBytes(systemFile());
    EXPECT_EQ(file[kHanjaVersionAt], 3);
    EXPECT_EQ(std::count(file.begin() + kHanjaFlagsAt, file.begin() + kHanjaFlagsAt + kHanjaOverflowBlocks, 0),
              kHanjaOverflowBlocks);
}

// The lines of hanja.txt the build leaves out because their Hanja do not read so, as checked in
// (data/hanja/unreadable_pairs.txt): a new source that changes them shows here.
std::vector<std::string> checkedInUnreadable() {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/hanja/unreadable_pairs.txt");
    EXPECT_TRUE(in);
    std::vector<std::string> pairs;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            pairs.push_back(line);
    return pairs;
}

// The dictionary compiled from hanja.txt leaves out exactly the checked-in lines: wrong pairs such as
// 하위:和解 (和解 reads 화해), while words of special readings, readings under the initial-sound rule
// and compounds with ㅅ are kept.
TEST_F(HanjaDicTest, LinesWhoseHanjaDoNotReadSoAreLeftOut) {
    spellwriter::HanjaDicStats stats;
    std::string error;
    ASSERT_TRUE(
        spellwriter::writeHanjaDic(QEL_HANJA_TXT, QEL_HANJA_WORD_COUNTS, {}, m_dir + "/hanja.dic", stats, error))
        << error;
    const std::vector<std::string> expected = checkedInUnreadable();
    EXPECT_EQ(stats.unreadable, expected);
    const std::set<std::string> left(stats.unreadable.begin(), stats.unreadable.end());
    for (const char* wrong : {"하위:和解", "계시:揭示", "모욕:沐浴", "영령:冷冷"})
        EXPECT_TRUE(left.count(wrong)) << wrong;
    for (const char* kept : {"하위:下位", "거란:契丹", "유월:六月", "시월:十月", "모과:木瓜", "보리:菩提", "노인:老人",
                             "여자:女子", "이론:理論", "남녀:男女", "비율:比率", "선열:先烈", "곳간:庫間", "찻잔:茶盞"})
        EXPECT_FALSE(left.count(kept)) << kept;
}

// F9's list through the built hanja_words: 하위 offers its own Hanja 下位 first and 和解 not at all,
// 계시 not 揭示 (게시); words of special readings keep theirs.
TEST_F(HanjaDicTest, F9ListsWordsTheirOwnHanjaFirst) {
    const struct {
        const char* reading;
        const char* word;
        bool first;
        const char* absent;
    } cases[] = {{"하위", "下位", true, "和解"}, {"계시", "啓示", true, "揭示"}, {"거란", "契丹", true, ""},
                 {"유월", "六月", false, ""},    {"시월", "十月", true, ""},     {"모과", "木瓜", true, ""},
                 {"보리", "菩提", true, ""},     {"노인", "老人", true, ""},     {"곳간", "庫間", true, ""}};
    const std::vector<std::vector<std::string>> lists = f9ListsOf(cases);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const auto& c = cases[i];
        const std::vector<std::string>& listed = lists[i];
        ASSERT_FALSE(listed.empty()) << c.reading;
        EXPECT_TRUE(!c.first || listed.front() == c.word) << c.reading << ": " << testing::PrintToString(listed);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), c.word), 1) << c.reading;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), c.absent), 0) << c.reading;
    }
}

// F9's list puts the common word of a reading first, checked against rime-essay's word-frequency
// list read here on its own: where hanja.txt puts first a word the list does not count and that no
// longer word holds (色傷, 怡愉), the first word after it the list counts goes ahead; where the main
// dictionary builds three times as many words on a later word (四角 of 사각형, 사각뿔 …) and the list
// counts it at least half as often, that word goes ahead; and the list's counts alone move nothing
// (意思 counts fifteen times 醫師 in texts of another language, 修道 and 理想 stay behind).
TEST_F(HanjaDicTest, F9ListsTheCommonWordFirst) {
    const struct {
        const char* reading;
        const char* first;
        const char* sourceFirst;
        bool uncounted; // the list does not count the source's first
    } cases[] = {
        {"색상", "色相", "色傷", true},  {"요리", "料理", "要利", true},  {"이유", "理由", "怡愉", true},
        {"표준", "標準", "瓢樽", true},  {"수채", "水彩", "收採", true},  {"당연", "當然", "唐硯", true},
        {"규모", "規模", "規摹", true},  {"허약", "虛弱", "許約", true},  {"역사", "歷史", "驛舍", true},
        {"제품", "製品", "題品", true},  {"사각", "四角", "死角", false}, {"연습", "練習", "沿襲", false},
        {"의사", "醫師", "醫師", false}, {"수도", "首都", "首都", false}, {"이상", "以上", "以上", false},
        {"시장", "市場", "市場", false},
    };
    std::map<std::string, long> counts;
    std::ifstream list(QEL_HANJA_WORD_COUNTS);
    ASSERT_TRUE(list) << QEL_HANJA_WORD_COUNTS;
    for (std::string line; std::getline(list, line);)
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
            counts[line.substr(0, tab)] += std::stol(line.substr(tab + 1));
    const auto countOf = [&](const std::string& w) { return counts.count(w) ? counts[w] : 0L; };
    std::map<std::string, std::string> sourceFirst;
    std::ifstream source(QEL_HANJA_TXT);
    for (std::string line; std::getline(source, line);)
        if (const std::size_t a = line.find(':'), b = line.find(':', a + 1); line[0] != '#' && b != std::string::npos)
            sourceFirst.try_emplace(line.substr(0, a), line.substr(a + 1, b - a - 1));
    const std::vector<std::vector<std::string>> lists = f9ListsOf(cases);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const auto& c = cases[i];
        ASSERT_FALSE(lists[i].empty()) << c.reading;
        EXPECT_EQ(lists[i].front(), c.first) << c.reading << ": " << testing::PrintToString(lists[i]);
        EXPECT_EQ(sourceFirst[c.reading], c.sourceFirst) << c.reading;
        EXPECT_GT(countOf(c.first), 0) << c.reading << " " << c.first;
        EXPECT_EQ(countOf(c.sourceFirst) == 0, c.uncounted) << c.reading << " " << c.sourceFirst;
        if (!c.uncounted && std::string(c.first) != c.sourceFirst) {
            EXPECT_GE(2 * countOf(c.first), countOf(c.sourceFirst)) << c.reading;
        }
    }
    EXPECT_GT(countOf("意思"), 15 * countOf("醫師"));
}

// Every word-Hanja pair of hanja.txt that our code table can write (2 to 12 syllables, as the
// dictionary is built from it) is in F9's list for its reading, asked of the built hanja_words for
// all readings in one run; the lines left out for their readings are not.
TEST_F(HanjaDicTest, EveryWordOfTheSourceIsInF9sList) {
    std::map<std::string, std::set<std::string>> expected;
    std::vector<std::string> readings;
    const std::vector<std::string> checkedIn = checkedInUnreadable();
    const std::set<std::string> unreadable(checkedIn.begin(), checkedIn.end());
    std::map<std::string, std::set<std::string>> leftOut;
    std::ifstream in(QEL_HANJA_TXT);
    ASSERT_TRUE(in) << QEL_HANJA_TXT;
    int pairs = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (line.empty() || line[0] == '#' || second == std::string::npos)
            continue;
        const std::string reading = line.substr(0, first);
        const Codes r = text(reading), w = text(line.substr(first + 1, second - first - 1));
        if (r.size() < 2 || r.size() > 12 || w.size() != r.size() ||
            !std::all_of(r.begin(), r.end(), [](TextCode c) { return isHangulSyllable(c); }) ||
            !std::all_of(w.begin(), w.end(), [](TextCode c) { return c >= 0x4000 && c < 0x8000; }))
            continue;
        if (unreadable.count(line.substr(0, second))) {
            leftOut[reading].insert(line.substr(first + 1, second - first - 1));
            if (expected.try_emplace(reading).second)
                readings.push_back(reading);
            continue;
        }
        auto [at, fresh] = expected.try_emplace(reading);
        if (fresh)
            readings.push_back(reading);
        pairs += at->second.insert(textToUtf8(w.data(), w.size())).second ? 1 : 0;
    }
    EXPECT_GT(pairs, 200000);
    const std::vector<std::string> lines = f9Lists(readings);
    ASSERT_EQ(lines.size(), readings.size()) << "hanja_words answers a line a word";
    int missing = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        std::istringstream words(lines[i]);
        const std::set<std::string> listed{std::istream_iterator<std::string>(words), {}};
        for (const std::string& word : expected[readings[i]])
            if (!listed.count(word) && ++missing <= 10)
                ADD_FAILURE() << readings[i] << " " << word << " is not in F9's list: " << lines[i];
        for (const std::string& word : leftOut[readings[i]])
            EXPECT_FALSE(listed.count(word) && !expected[readings[i]].count(word))
                << readings[i] << " " << word << " is in F9's list: " << lines[i];
    }
    EXPECT_EQ(missing, 0) << "of " << pairs << " pairs";
}

} // namespace
} // namespace qel

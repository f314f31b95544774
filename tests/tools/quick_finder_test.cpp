// The quick-finder word index: the words it keeps, what a search finds against a scan of the
// documents themselves, the file as an independent reader (python, from the layout) sees it, and
// damaged index files.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/python_oracle.h"
#include "tools/quick_finder.h"
#include "tools/word_index_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/time.h>
#include <unistd.h>

namespace qel {
namespace {

using test::Units;

std::string hexWord(const IndexWord& word) {
    std::string out;
    char part[8];
    for (int i = 0; i < word.length; ++i) {
        std::snprintf(part, sizeof part, "%s%04X", i ? "." : "", word.codes[static_cast<std::size_t>(i)]);
        out += part;
    }
    return out;
}

std::string hexOf(const char* utf8) {
    IndexWord word;
    for (TextCode code : test::unitsFromUtf8(utf8))
        word.codes[static_cast<std::size_t>(word.length++)] = code;
    return hexWord(word);
}

std::vector<std::string> wordsOf(const Units& units) {
    ParaNode* ring = test::ringOf({test::buildPara(units, test::ParaLook{})});
    std::vector<std::string> words;
    collectDocWords(
        ring,
        [&](const IndexWord& word) {
            words.push_back(hexWord(word));
            return true;
        },
        [] { return true; });
    freeParaList(ring, kOwnerNone);
    return words;
}

TEST(IndexWords, RunsOfOneClassLettersAsCapitalsParticlesCut) {
    const std::string forty = [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += "한";
        return s;
    }();
    const std::string thirtyTwo = forty.substr(0, 32 * 3);
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"학교에서", {hexOf("학교")}},
        {"ABCabc", {hexOf("ABCABC")}},
        {"ab1cd", {hexOf("AB"), hexOf("CD")}},
        {forty, {hexOf(thirtyTwo.c_str())}},
        {"나는", {hexOf("나")}},
        {"a b 가", {}},                                 // single codes are no words
        {"학교에게서", {hexOf("학교")}},                // three syllables are tried first
        {"Seoul에서 x", {hexOf("SEOUL"), hexOf("에")}}, // a particle never takes the whole word
        {"로부터", {hexOf("로")}},
        {"abc-def", {hexOf("ABC"), hexOf("DEF")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordsOf(test::unitsFromUtf8(c.text)), c.words) << c.text;
    // Hanja and Hangul are classes of their own: a change of class starts the next word.
    Units mixed = {0x4E21, 0x4E22};
    for (TextCode code : test::unitsFromUtf8("한강"))
        mixed.push_back(code);
    mixed.insert(mixed.end(), {'.', 0x4E21, 'Q', 'q'});
    EXPECT_EQ(wordsOf(mixed), (std::vector<std::string>{"4E21.4E22", hexOf("한강"), hexOf("QQ")}));
    // A control code ends a word as any classless code does.
    Units withTab = test::unitsFromUtf8("ab");
    const Units tab = test::codeUnits(kCodeTab);
    withTab.insert(withTab.end(), tab.begin(), tab.end());
    withTab.push_back('c');
    withTab.push_back('d');
    EXPECT_EQ(wordsOf(withTab), (std::vector<std::string>{hexOf("AB"), hexOf("CD")}));
}

// An index in a scratch user directory over documents saved there; the directory's path is short
// enough for the documents' paths to fit the index's records.
class QuickFinderTest : public test::DocFileFixture {
protected:
    QuickFinderTest() { m_rootMaxBytes = 40; }

    void SetUp() override {
        test::DocFileFixture::SetUp();
        m_index = installDir(kDirUser) + kIndexFileName;
    }
    void TearDown() override {
        quickFinder().close();
        test::DocFileFixture::TearDown();
    }

    // Saves a document of these paragraphs under `name` with the modification time `when`.
    std::string saveDoc(const std::string& name, const std::vector<std::string>& paras, time_t when = 1700000000) {
        std::vector<ParaNode*> nodes;
        for (const std::string& p : paras)
            nodes.push_back(test::buildPara(test::unitsFromUtf8(p), test::ParaLook{}));
        test::installDocRing(test::ringOf(nodes));
        EXPECT_TRUE(save(name)) << name;
        setTime(path(name), when);
        return path(name);
    }
    static void setTime(const std::string& file, time_t when) {
        timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes(file.c_str(), times), 0) << file;
    }

    void makeIndex() { ASSERT_EQ(quickFinder().create(m_index), 0); }
    void reopen() {
        ASSERT_EQ(quickFinder().writeHeader(), 0);
        quickFinder().close();
        ASSERT_EQ(quickFinder().open(m_index), 0);
        ASSERT_EQ(quickFinder().readHeader(), 0);
    }

    std::set<std::string> find(const char* utf8, bool part = false, DateRange range = {}) {
        const Units query = test::unitsFromUtf8(std::string(utf8) + std::string(1, '\0'));
        std::set<std::string> found;
        const auto report = [&](const std::string& p) { return found.insert(p), true; };
        const int result = part ? quickFinder().findWordPart(query.data(), range, report)
                                : quickFinder().findWord(query.data(), range, report);
        EXPECT_EQ(result, 0) << utf8 << " error " << g_errorState.code;
        return found;
    }

    // What python reads from the file: the lines of qqf_reader.py.
    std::vector<std::string> pythonRead() {
        // The system's interpreter starts at once where a version manager's wrapper is slow.
        static const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        const test::ProgramResult result =
            test::runProgram({python, std::string(QEL_SOURCE_DIR) + "/tests/tools/qqf_reader.py", m_index});
        EXPECT_TRUE(result.started && result.exitCode == 0) << result.output;
        std::vector<std::string> lines;
        std::istringstream in(result.output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::map<std::string, std::string> pythonWords() {
        std::map<std::string, std::string> words;
        for (const std::string& line : pythonRead())
            if (line.rfind("word ", 0) == 0) {
                const std::size_t space = line.find(' ', 5);
                std::string& lists = words[line.substr(5, space - 5)];
                lists += (lists.empty() ? "" : " | ") + line.substr(space + 1);
            }
        return words;
    }

    std::string m_index;
};

TEST_F(QuickFinderTest, SearchesEqualAScanOfTheDocuments) {
    const std::vector<std::vector<std::string>> docs = {
        {"학교에서 공부를 한다", "Apple banana"},
        {"학교가 크다", "바나나와 사과"},
        {"APPLE은 과일", "공부한다"},
        {"학교 Schule", "banana split"},
    };
    makeIndex();
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        paths.push_back(saveDoc("doc" + std::to_string(i) + ".qel", docs[i]));
        ASSERT_EQ(quickFinder().indexDocFile(paths.back()), 1) << paths.back() << " error " << g_errorState.code;
    }
    reopen();
    // The scan: each document's words as the index keeps them.
    std::vector<std::set<std::string>> scanned;
    for (const auto& paras : docs) {
        std::set<std::string> words;
        for (const std::string& p : paras)
            for (const std::string& w : wordsOf(test::unitsFromUtf8(p)))
                words.insert(w);
        scanned.push_back(words);
    }
    // Hex words are 4-digit codes joined by '.': a part matches on a code boundary.
    const auto holds = [](const std::string& word, const std::string& part) {
        for (std::size_t at = word.find(part); at != std::string::npos; at = word.find(part, at + 1))
            if (at % 5 == 0)
                return true;
        return false;
    };
    for (const char* query : {"학교", "학교에서", "apple", "BANANA", "공부", "과일", "없는말", "사과", "NAN", "교"}) {
        IndexWord asked = normaliseQuery(test::unitsFromUtf8(std::string(query) + '\0').data());
        IndexWord cut = asked;
        cutParticle(cut);
        std::set<std::string> expected, expectedPart;
        for (std::size_t i = 0; i < docs.size(); ++i) {
            if (scanned[i].count(hexWord(asked)) || scanned[i].count(hexWord(cut)))
                expected.insert(paths[i]);
            for (const std::string& w : scanned[i])
                if (holds(w, hexWord(cut)))
                    expectedPart.insert(paths[i]);
        }
        EXPECT_EQ(find(query), expected) << query;
        EXPECT_EQ(find(query, true), expectedPart) << query;
    }
    // Indexed again unchanged, nothing is added.
    ASSERT_EQ(quickFinder().indexDocFile(paths[0]), 1);
    EXPECT_EQ(quickFinder().fileCount(), docs.size());
}

TEST_F(QuickFinderTest, EveryEmbeddedTextIsIndexed) {
    test::buildFixtureDoc();
    ASSERT_TRUE(save("fixture.qel"));
    makeIndex();
    ASSERT_EQ(quickFinder().indexDocFile(path("fixture.qel")), 1) << g_errorState.code;
    reopen();
    // Cells, a box caption, notes, a hidden comment, header and footer, picture captions.
    for (const char* word : {"CELL", "ONE", "캡션", "각주", "미주", "설명", "머리말", "꼬리말", "그림"})
        EXPECT_EQ(find(word), std::set<std::string>{path("fixture.qel")}) << word;
}

TEST_F(QuickFinderTest, PythonReadsTheSameFilesDatesAndWords) {
    makeIndex();
    // Times across the year and the day, seconds odd and even.
    const time_t times[] = {315532800 + 86400 * 3 + 7, 1000000001, 1700000000, 4102444799 - 86400};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(times); ++i) {
        paths.push_back(saveDoc("t" + std::to_string(i) + ".qel", {"날짜" + std::to_string(i) + " 시간"}, times[i]));
        ASSERT_EQ(quickFinder().indexDocFile(paths.back()), 1);
    }
    reopen();
    int filesSeen = 0;
    for (const std::string& line : pythonRead()) {
        if (line.rfind("file ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(5));
        int number = 0;
        std::string date, time, pyDate, pyTime, name;
        fields >> number >> date >> time >> pyDate >> pyTime >> name;
        ++filesSeen;
        ASSERT_GE(number, 1);
        ASSERT_LE(number, static_cast<int>(paths.size()));
        EXPECT_EQ(name, paths[static_cast<std::size_t>(number - 1)]);
        // The DOS words as python's time module makes them from the file's modification time.
        EXPECT_EQ(date, pyDate) << name;
        EXPECT_EQ(time, pyTime) << name;
        IndexFileRec record;
        ASSERT_EQ(quickFinder().readFileRecord(number, record), 0);
        EXPECT_EQ(std::to_string(record.date), date);
    }
    EXPECT_EQ(filesSeen, static_cast<int>(paths.size()));
    const auto words = pythonWords();
    EXPECT_EQ(words.at(hexOf("날짜")), "1 2 3 4");
    EXPECT_EQ(words.at(hexOf("시간")), "1 2 3 4");
}

TEST_F(QuickFinderTest, AChangedFileLeavesFreeSlotsTheNextFileTakes) {
    makeIndex();
    const std::string a = saveDoc("a.qel", {"딸기 참외"}, 1600000000);
    const std::string b = saveDoc("b.qel", {"딸기 자두"}, 1600000000);
    ASSERT_EQ(quickFinder().indexDocFile(a), 1);
    ASSERT_EQ(quickFinder().indexDocFile(b), 1);
    reopen();
    EXPECT_EQ(pythonWords().at(hexOf("딸기")), "1 2");
    // a changed: its record and postings go, its number becomes free.
    saveDoc("a.qel", {"수박"}, 1600000100);
    EXPECT_EQ(quickFinder().isFileIndexed(a, 0, 0), 0);
    reopen();
    auto words = pythonWords();
    EXPECT_EQ(words.at(hexOf("딸기")), "0 2");
    EXPECT_EQ(words.at(hexOf("참외")), "0");
    EXPECT_EQ(find("딸기"), std::set<std::string>{b});
    // The next file takes number 1 and the freed slot; a itself comes back later as number 3.
    const std::string c = saveDoc("c.qel", {"딸기 참외"}, 1600000000);
    ASSERT_EQ(quickFinder().indexDocFile(c), 1);
    ASSERT_EQ(quickFinder().indexDocFile(a), 1);
    reopen();
    words = pythonWords();
    EXPECT_EQ(words.at(hexOf("딸기")), "1 2");
    EXPECT_EQ(words.at(hexOf("참외")), "1");
    EXPECT_EQ(words.at(hexOf("수박")), "3");
    EXPECT_EQ(find("참외"), std::set<std::string>{c});
}

TEST_F(QuickFinderTest, AFullListContinuesInANewEntry) {
    makeIndex();
    ParaNode* ring = test::textRing("공통 낱말");
    std::set<std::string> all;
    for (int i = 1; i <= 130; ++i) {
        const std::string name = "/docs/f" + std::to_string(i);
        ASSERT_EQ(quickFinder().indexFile(name, static_cast<uint16_t>(i), 0, ring), 1);
        all.insert(name);
    }
    freeParaList(ring, kOwnerNone);
    reopen();
    const std::string lists = pythonWords().at(hexOf("공통"));
    EXPECT_EQ(std::count(lists.begin(), lists.end(), '|'), 1) << lists;
    // Every file is listed; a search stops at 100, and a date range picks from both entries.
    std::set<std::string> found = find("공통");
    EXPECT_EQ(found.size(), 100u);
    found = find("공통", false, DateRange{true, 95, 105});
    EXPECT_EQ(found.size(), 11u);
    EXPECT_TRUE(found.count("/docs/f105"));
    EXPECT_TRUE(found.count("/docs/f95"));
}

TEST_F(QuickFinderTest, FileLimitAndLongPaths) {
    makeIndex();
    ParaNode* ring = test::textRing("x");
    for (int i = 1; i <= kMaxIndexedFiles; ++i)
        ASSERT_EQ(quickFinder().indexFile("/f/" + std::to_string(i), 1, 1, ring), 1) << i;
    g_errorState.code = kErrNone;
    EXPECT_EQ(quickFinder().indexFile("/f/one-more", 1, 1, ring), -1);
    EXPECT_EQ(g_errorState.code, kErrTooManyToIndex);
    reopen();
    IndexFileRec last;
    ASSERT_EQ(quickFinder().readFileRecord(kMaxIndexedFiles, last), 0);
    EXPECT_EQ(last.path, "/f/6048"); // the last group's records survive closing the index
    // A freed number is used again.
    ASSERT_EQ(quickFinder().removeFileRecord(17), 0);
    EXPECT_EQ(quickFinder().indexFile("/f/again", 1, 1, ring), 1);
    ASSERT_EQ(quickFinder().readFileRecord(17, last), 0);
    EXPECT_EQ(last.path, "/f/again");
    // A path of 80 bytes or more has no room: nothing is added.
    const int before = quickFinder().fileCount();
    ASSERT_EQ(quickFinder().removeFileRecord(18), 0);
    EXPECT_EQ(quickFinder().indexFile("/" + std::string(79, 'p'), 1, 1, ring), 0);
    IndexFileRec free;
    ASSERT_EQ(quickFinder().readFileRecord(18, free), 0);
    EXPECT_TRUE(free.path.empty());
    EXPECT_EQ(quickFinder().fileCount(), before);
    freeParaList(ring, kOwnerNone);
}

// Damaged index files: each gives error 96 from whatever reads the damage, never a crash or a
// search that does not end.
TEST_F(QuickFinderTest, DamagedIndexGivesError96) {
    makeIndex();
    ParaNode* ring = test::textRing("가나다 라마바");
    ASSERT_EQ(quickFinder().indexFile("/d/one", 1, 1, ring), 1);
    ASSERT_EQ(quickFinder().indexFile("/d/two", 1, 1, ring), 1);
    freeParaList(ring, kOwnerNone);
    reopen();
    quickFinder().close();
    std::vector<uint8_t> good;
    {
        std::ifstream in(m_index, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(good.size(), 2048u + 3 * 1024u);
    const int bucket = [&] {
        for (int b = 0; b < kIndexBuckets; ++b)
            if (loadLe16(good.data() + 42 + 2 * b) != 0)
                return b;
        return -1;
    }();
    ASSERT_GE(bucket, 0);
    const std::size_t head = loadLe16(good.data() + 42 + 2 * bucket);
    const std::size_t block = 1024 * (head + 1);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"truncated header", [](auto& f) { f.resize(1000); }},
        {"signature", [](auto& f) { f[4] = 'x'; }},
        {"block count over 20000", [](auto& f) { storeLe16(f.data() + 32, 20001); }},
        {"posting counter over a million", [](auto& f) { storeLe32(f.data() + 36, 1000001); }},
        {"file count over the limit", [](auto& f) { storeLe16(f.data() + 40, kMaxIndexedFiles + 1); }},
        {"bucket head past the blocks", [&](auto& f) { storeLe16(f.data() + 42 + 2 * bucket, 900); }},
        {"chain loops", [&](auto& f) { storeLe16(f.data() + block, static_cast<uint16_t>(head)); }},
        {"used count over 510", [&](auto& f) { storeLe16(f.data() + block + 2, 511); }},
        {"list length 0", [&](auto& f) { storeLe16(f.data() + block + 4, 0); }},
        {"file number past the limit", [&](auto& f) { storeLe16(f.data() + block + 6, 7000); }},
        {"word of 40 codes",
         [&](auto& f) { storeLe16(f.data() + block + 4 + 2 * loadLe16(f.data() + block + 4), 41); }},
        {"blocks cut off", [&](auto& f) { f.resize(block); }},
        {"record group past the blocks", [](auto& f) { storeLe16(f.data() + 1040, 700); }},
    };
    const Units query = test::unitsFromUtf8(std::string("가나다") + '\0');
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ASSERT_TRUE(test::writeBytes(m_index, bytes));
        ASSERT_EQ(quickFinder().open(m_index), 0);
        g_errorState.code = kErrNone;
        int result = quickFinder().readHeader();
        const auto none = [](const std::string&) { return true; };
        if (result == 0)
            result = std::min({quickFinder().findWord(query.data(), {}, none),
                               quickFinder().findWordPart(query.data(), {}, none),
                               quickFinder().isFileIndexed("/d/three", 1, 1), quickFinder().removeFilePostings(2)});
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(g_errorState.code, kErrIndexDamaged) << c.what;
        quickFinder().close();
    }
}

TEST_F(QuickFinderTest, SavedDocumentsAreQueuedAndTheTidyRunIndexesThem) {
    // A queue in the system directory is not this user's: it is never read.
    std::filesystem::create_directories(installDir(kDirSystem));
    const std::string systemQueue = installDir(kDirSystem) + kIndexQueueName;
    ASSERT_TRUE(test::writeBytes(systemQueue, std::string("/etc/passwd\n").data(), 12));
    ASSERT_EQ(quickFinder().findLists(), 0);
    EXPECT_EQ(quickFinder().queueList(), installDir(kDirUser) + kIndexQueueName);
    EXPECT_TRUE(quickFinder().copyList().empty());
    const std::string a = saveDoc("queued.qel", {"대기열 문서"});
    // Documents whose paths do not fit a record are left out and counted: one of 100 bytes, and
    // one whose line is longer than the queue reads (its start is not taken for a path).
    for (const std::string& dir : {std::string(90, 'd'), std::string(250, 'z')}) {
        std::filesystem::create_directories(path(dir));
        saveDoc(dir + "/long.qel", {"대기열 긴경로"});
    }
    makeIndex();
    quickFinder().clearLongPathsLeftOut();
    ASSERT_EQ(quickFinder().indexQueuedDocs(), 0) << g_errorState.code;
    EXPECT_EQ(find("대기열"), std::set<std::string>{a});
    EXPECT_EQ(quickFinder().longPathsLeftOut(), 2);
    std::ifstream queue(quickFinder().queueList());
    EXPECT_TRUE(queue.good());
    EXPECT_EQ(queue.peek(), std::char_traits<char>::eof()) << "the queue is emptied";
}

} // namespace
} // namespace qel

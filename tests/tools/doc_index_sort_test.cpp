#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "core/ctrl_codes.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"
#include "tests/support/python_oracle.h"
#include "tests/support/subprocess.h"
#include "tools/doc_index_make.h"
#include "tools/doc_index_sort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

// An index record with the keys (UTF-8) and the page.
IndexRec makeRec(const std::string& main, const std::string& sub, int page) {
    std::vector<TextCode> mark(kIndexMarkUnits, 0);
    mark.front() = mark.back() = kCodeIndexMark;
    const std::vector<TextCode> mainCodes = utf8ToText(main);
    const std::vector<TextCode> subCodes = utf8ToText(sub);
    std::copy(mainCodes.begin(), mainCodes.end(), mark.begin() + kIndexMainKey);
    std::copy(subCodes.begin(), subCodes.end(), mark.begin() + kIndexSubKey);
    return makeIndexRec(mark.data(), static_cast<int>(mark.size()), page);
}

class IndexSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp = makePrivateDir("index-sort");
        ASSERT_FALSE(m_temp.empty());
        g_dirTable.dirs[kDirTemp] = m_temp + "/";
    }
    void TearDown() override { removePrivateDir(m_temp); }

    bool tempDirEmpty() const { return std::filesystem::is_empty(m_temp); }

    std::string m_temp;
};

TEST(IndexOrderTest, KeysCompareCodeByCodeSteppingOverHyphensAndBlanks) {
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of compare(a, b)
    };
    const Case cases[] =
        {
            {"e-mail", "email", 0}, {"e mail", "e-mail", 0}, {"-email", "email ", 0},
            {"가", "나", -1},       {"가나", "가", 1},       {"", "a", -1},
            {"Z", "a", -1},         {"z", "가", -1}, // Hangul codes have bit 15 set: unsigned order puts them last
            {"a-b", "ab-c", -1},                     // "ab" ends first
            {"사과", "사과", 0},
        };
    for (const Case& c : cases) {
        const IndexRec a = makeRec(c.a, "", 1);
        const IndexRec b = makeRec(c.b, "", 1);
        const int got = compareIndexKeys(a.data() + kIndexMainKey, b.data() + kIndexMainKey);
        EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ((compareIndexRecs(b, a) > 0) - (compareIndexRecs(b, a) < 0), -c.order) << c.b << " vs " << c.a;
    }
    // Main keys first, then sub-keys, then pages.
    EXPECT_LT(compareIndexRecs(makeRec("가", "다", 1), makeRec("나", "", 1)), 0);
    EXPECT_LT(compareIndexRecs(makeRec("가", "", 9), makeRec("가", "나", 1)), 0);
    EXPECT_LT(compareIndexRecs(makeRec("가", "나", 3), makeRec("가", "나", 7)), 0);
    // A key of all 60 units has no 0 of its own: it ends there, not in the sub-key.
    const std::string full(kIndexKeyUnits, 'k');
    EXPECT_EQ(compareIndexRecs(makeRec(full, "a", 1), makeRec(full, "a", 1)), 0);
    EXPECT_LT(compareIndexRecs(makeRec(full, "a", 1), makeRec(full, "b", 1)), 0);
}

TEST(IndexOrderTest, HeadingsAreLoneInitialJamoAlsoForDoubleInitials) {
    struct Case {
        const char* key;
        char32_t heading;
    };
    const Case cases[] = {
        {"가", U'\u3131'}, {"까", U'\u3132'}, {"똥", U'\u3138'},   {"빵", U'\u3143'},
        {"쌀", U'\u3146'}, {"짜", U'\u3149'}, {"하늘", U'\u314E'}, {"apple", U'a'},
    };
    for (const Case& c : cases) {
        const TextCode heading = getIndexHeading(utf8ToText(c.key).front());
        std::string utf8;
        appendUtf8(utf8, c.heading);
        EXPECT_EQ(textToUtf8(&heading, 1), utf8) << c.key;
    }
}

// The order of index records, written from the rule and not from the code: hyphens and blanks
// do not count, the rest compares code by code, main key before sub-key before page.
constexpr const char* kPythonIndexOrder = R"(
import sys
def key_of(codes):
    return [c for c in codes if c not in (32, 45)]
recs = []
for line in sys.stdin:
    number, main, sub, page = line.split(';')
    parse = lambda t: [int(x) for x in t.split(',') if x]
    recs.append((int(number), parse(main), parse(sub), int(page)))
for r in sorted(recs, key=lambda r: (key_of(r[1]), key_of(r[2]), r[3])):
    print(r[0])
)";

std::string joinCodes(const IndexRec& record, int at) {
    std::string out;
    for (int i = 0; i < kIndexKeyUnits && record[static_cast<std::size_t>(at + i)]; ++i)
        out += (i ? "," : "") + std::to_string(record[static_cast<std::size_t>(at + i)]);
    return out;
}

// 2,000 records over several runs come out of the run file in the order python sorts them.
TEST_F(IndexSortTest, RandomKeysMergeInThePythonOrder) {
    const std::string python = findPythonWith("sys");
    if (python.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    std::mt19937 random(20240607);
    const std::vector<TextCode> alphabet = utf8ToText("abcdeABC-  가각나다까라마바사아자하힣");
    auto randomKey = [&](int most) {
        std::vector<TextCode> key(static_cast<std::size_t>(random() % most + 1));
        for (TextCode& code : key)
            code = alphabet[random() % alphabet.size()];
        return key;
    };
    std::vector<IndexRec> records;
    std::set<std::vector<TextCode>> seen; // distinct under the rule, so the order is total
    while (records.size() < 2000) {
        std::vector<TextCode> mark(kIndexMarkUnits, 0);
        const std::vector<TextCode> main = randomKey(8);
        const std::vector<TextCode> sub = random() % 2 ? randomKey(kIndexKeyUnits) : std::vector<TextCode>{};
        std::copy(main.begin(), main.end(), mark.begin() + kIndexMainKey);
        std::copy(sub.begin(), sub.end(), mark.begin() + kIndexSubKey);
        const int page = static_cast<int>(random() % 300) + 1;
        std::vector<TextCode> canonical;
        for (const std::vector<TextCode>* key : {&main, &sub}) {
            for (TextCode code : *key)
                if (code != ' ' && code != '-')
                    canonical.push_back(code);
            canonical.push_back(0);
        }
        canonical.push_back(static_cast<TextCode>(page));
        if (seen.insert(canonical).second)
            records.push_back(makeIndexRec(mark.data(), static_cast<int>(mark.size()), page));
    }
    std::ostringstream input;
    for (std::size_t i = 0; i < records.size(); ++i)
        input << i << ';' << joinCodes(records[i], kIndexMainKey) << ';' << joinCodes(records[i], kIndexSubKey) << ';'
              << records[i][kIndexPageUnit] << '\n';
    const ProgramResult sorted = runProgram({python, "-c", kPythonIndexOrder}, input.str());
    ASSERT_TRUE(sorted.started && sorted.exitCode == 0);

    // Each record carries its number in a unit of the text after the mark, which no order reads.
    constexpr int kNumberUnit = kIndexMarkUnits;
    IndexCollector collector;
    ASSERT_TRUE(collector.open());
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i][kNumberUnit] = static_cast<TextCode>(i);
        ASSERT_TRUE(collector.addRecord(records[i]));
    }
    ASSERT_TRUE(collector.finish());
    std::ostringstream merged;
    ASSERT_TRUE(collector.merge([&](const IndexRec& r) {
        merged << r[kNumberUnit] << '\n';
        return true;
    }));
    EXPECT_EQ(merged.str(), sorted.output);
    collector.close();
    EXPECT_TRUE(tempDirEmpty());
}

// The run file holds 239 runs of 240 records: the mark that fills the 239th run while marks are
// still being collected is one too many; one mark less fits, its last run written at the end.
TEST_F(IndexSortTest, TheRunFileHoldsAtMost57359Marks) {
    const IndexRec record = makeRec("key", "", 1);
    constexpr int kMostMarks = kMaxIndexRuns * kIndexRunRecs - 1;
    {
        IndexCollector collector;
        ASSERT_TRUE(collector.open());
        for (int i = 0; i < kMostMarks; ++i)
            ASSERT_TRUE(collector.addRecord(record)) << i;
        ASSERT_TRUE(collector.finish());
        EXPECT_EQ(std::filesystem::file_size(collector.runFileName()),
                  static_cast<std::uintmax_t>(kMostMarks) * kIndexRecBytes);
    }
    EXPECT_TRUE(tempDirEmpty());
    IndexCollector collector;
    ASSERT_TRUE(collector.open());
    for (int i = 0; i < kMostMarks; ++i)
        ASSERT_TRUE(collector.addRecord(record));
    EXPECT_FALSE(collector.addRecord(record));
    EXPECT_EQ(g_errorState.code, kErrCustom);
    collector.close();
    EXPECT_TRUE(tempDirEmpty());
}

} // namespace
} // namespace qel::test

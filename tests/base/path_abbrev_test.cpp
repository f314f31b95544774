// Paths shortened for titles and lists with "...", never cutting a two-byte character, and
// numbers with thousands separators checked against python's own grouping.
#include "base/byte_text.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace qel {
namespace {

using namespace literals;

TEST(AbbrevPath, KeepsTheDriveAndTheTailFromASlash) {
    struct Case {
        std::string path;
        std::size_t n;
        std::string shortened;
    };
    const Case cases[] = {
        {"/home/user/docs", 15, "/home/user/docs"},     // fits: unchanged
        {"/home/user/docs/letters", 15, ".../letters"}, // the tail from the first '/' that fits
        {"/home/user/docs/letters", 16, ".../docs/letters"},
        {"/home/user/docs/letters", 18, ".../docs/letters"},      // "/user/docs/letters" would need 21
        {"c:/qel/docs/letters/a.qel", 16, "c:.../a.qel"},         // a drive stays in front
        {"/home/user/averyveryverylongname", 12, "...ylongname"}, // no '/' in the tail: cut anyway
    };
    for (const Case& c : cases) {
        EXPECT_EQ(abbrevPath(c.path, c.n), c.shortened) << c.path << " " << c.n;
        EXPECT_LE(abbrevPath(c.path, c.n).size(), c.n);
    }
    // A tail without '/' starts at a character boundary: never the second byte of a syllable.
    const std::string name = "~/"_jh + std::string("가나다라마바사"_jh);
    for (std::size_t n = 4; n < name.size(); ++n) {
        const std::string shortened = abbrevPath(name, n);
        EXPECT_LE(shortened.size(), n);
        const std::string tail = shortened.substr(3);
        EXPECT_EQ(name.compare(name.size() - tail.size(), tail.size(), tail), 0) << n;
        EXPECT_EQ((name.size() - tail.size()) % 2, 0u) << "cut inside a character at n = " << n;
    }
}

TEST(FormatThousands, GroupsLikePython) {
    std::vector<long long> numbers = {
        0, 7, 999, 1000, 12345, 999999, 1000000, -1234567, 9223372036854775807LL, -9223372036854775807LL - 1};
    std::mt19937_64 random(33);
    for (int k = 0; k < 40; ++k)
        numbers.push_back(static_cast<long long>(random() >> (k % 60)));
    std::string script = "python3 -c 'import sys\nfor n in sys.argv[1:]:\n  print(\"{:,}\".format(int(n)))'";
    for (long long n : numbers)
        script += " " + std::to_string(n);
    std::istringstream expected(test::runAndRead(script));
    for (long long n : numbers) {
        std::string line;
        ASSERT_TRUE(std::getline(expected, line));
        EXPECT_EQ(formatThousands(n), line) << n;
    }
}

} // namespace
} // namespace qel

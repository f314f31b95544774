// KS text as other programs write it today (iconv's code page 949: KS C 5601 with the extended
// code's further syllables), opened by the built program under its own Xvfb as a user opens it,
// typed into and saved: every syllable is read as itself and written back in the same code.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/qel_window_session.h"
#include "tests/support/storage_test_support.h"

#include <algorithm>

namespace qel::test {
namespace {

using qel::test::QelRun;

class QelKsTextTest : public DocFileFixture {};

// iconv's code page 949 form of a UTF-8 text.
std::string extendedKs(const std::string& utf8) {
    const std::optional<std::string> bytes = IconvOracle("CP949", "UTF-8").convert(utf8);
    EXPECT_TRUE(bytes) << "iconv refused the text";
    return bytes.value_or("");
}

// The 11172 modern syllables in their order, 100 to a line.
std::string everySyllable() {
    std::string text;
    for (char32_t syllable = 0xAC00; syllable <= 0xD7A3; ++syllable) {
        text += utf8FromCodePoint(syllable);
        if ((syllable - 0xAC00) % 100 == 99)
            text += '\n';
    }
    return text + '\n';
}

// Where two byte strings part, for a message that does not print 22 KB.
std::string firstDifference(const std::string& got, const std::string& expected) {
    const auto [at, _] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    const auto offset = static_cast<std::size_t>(at - got.begin());
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at " + std::to_string(offset);
}

// The example of a text written on a Korean system: 똠, 됬 and 햏 lie outside KS C 5601's 2350
// syllables. Opened from the command line in the reading method and code the open offers (line
// by line, KS), " ok" typed at the end and saved with Alt+S: the file holds the whole text and
// the two letters in the code it came in.
TEST_F(QelKsTextTest, ATextOfTheExtendedCodeIsTypedIntoAndSavedInIt) {
    QelRun qel;
    const std::string file = qel.workDir() + "/b.txt";
    writeFile(file, extendedKs("똠방각하 일이 잘 됬다. 햏자\n"));
    QelWindowSession session(qel, {"b.txt"});
    ASSERT_TRUE(session.hasWindow());
    session.keys({"Return", "Return", "End", "shift+space"});
    session.type(" ok");
    session.keys({"shift+space", "alt+s"});
    EXPECT_EQ(readFile(file), extendedKs("똠방각하 일이 잘 됬다. 햏자 ok\n"));
}

// Every syllable in the extended code: opened and saved unchanged, the file is byte for byte what
// it was; a word typed at its start and saved again, it is iconv's form of the text with the word.
TEST_F(QelKsTextTest, EverySyllableOfTheExtendedCodeIsSavedBackAsItCame) {
    QelRun qel;
    const std::string file = qel.workDir() + "/all.txt";
    const std::string original = extendedKs(everySyllable());
    ASSERT_EQ(original.size(), 2u * 11172 + 112);
    writeFile(file, original);
    QelWindowSession session(qel, {"all.txt"});
    ASSERT_TRUE(session.hasWindow());
    session.keys({"Return", "Return", "alt+s"});
    const std::string unchanged = readFile(file);
    EXPECT_TRUE(unchanged == original) << "saved unchanged: " << firstDifference(unchanged, original);
    session.keys({"shift+space"});
    session.type("word ");
    session.keys({"shift+space", "alt+s"});
    const std::string typed = readFile(file);
    const std::string expected = extendedKs("word " + everySyllable());
    EXPECT_TRUE(typed == expected) << "saved with a word typed: " << firstDifference(typed, expected);
}

} // namespace
} // namespace qel::test

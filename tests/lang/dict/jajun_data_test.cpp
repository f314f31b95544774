// The built Hanja character dictionary: every entry of its generated source is found exactly and
// by prefix with the source's text, and sampled pinyin readings, written back with tone marks,
// equal Unihan's kMandarin as python3 reads it.
#include "base/unicode_map.h"
#include "devtools/dict_file_writer.h"
#include "lang/dict/dictionary.h"
#include "tests/lang/dict/dict_test_words.h"
#include "tests/lang/dict/source_lookup.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qel {
namespace {

// Ties the built dictionary to two outside references: the generated source it was compiled from,
// and Unihan. One test passes all source entries to the shared lookup helper. The other takes a
// sample, turns each headword back into a character, and hands characters and pinyin to a Python
// script through files in a private directory. The script's exit status decides the result, and
// its log becomes the failure message.
const std::string kJajunDic = std::string(QEL_INSTALL_DIR) + "/lib/jajun.dic";
const std::string kJajunSource = std::string(QEL_GENERATED_DIR) + "/jajun.txt";

// The mode must match the one given to the lookup helper, which takes the end code of the entry
// texts from it.
std::vector<DictSourceEntry> jajunSource() {
    return test::readDictSource(kJajunSource, DictMode::Latin);
}

TEST(JajunData, EveryHanjaCodeIsFoundWithItsSourceText) {
    const std::vector<DictSourceEntry> entries = jajunSource();
    // Both levels: from 0x4000 past the 4888 codes of level 1.
    ASSERT_GT(entries.size(), 10000u);
    Dictionary dict;
    ASSERT_TRUE(dict.open(255, kJajunDic));
    test::expectEverySourceEntryFound(dict, entries, DictMode::Latin);
}

TEST(JajunData, PinyinDigitsGiveUnihansToneMarks) {
    if (std::system("/usr/bin/python3 -c 'import bz2, unicodedata' 2>/dev/null") != 0)
        QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    const std::string dir = test::makePrivateDir("jajun");
    ASSERT_FALSE(dir.empty());
    // Every 50th code: its character (through the program's map) and the pinyin field.
    {
        std::ofstream out(dir + "/samples.txt");
        const std::vector<DictSourceEntry> entries = jajunSource();
        // More than 10000 entries, as the test above demands, give at least 201 samples; the
        // script fails when it has checked fewer than 200.
        for (std::size_t k = 0; k < entries.size(); k += 50) {
            const std::vector<TextCode>& key = entries[k].headword;
            int code = 0;
            // Headword letters are hexadecimal digits, A to J for 0 to 9 and K to P for 10 to 15,
            // so EOAA gives 4, 14, 0, 0, which is 0x4E00.
            for (TextCode c : key)
                code = code * 16 + (c >= 'K' ? c - 'K' + 10 : c - 'A');
            const std::vector<TextCode>& text = entries[k].text;
            const auto first = std::find(text.begin(), text.end(), TextCode('~'));
            const auto second = std::find(first + 1, text.end(), TextCode('~'));
            if (first == text.end() || second == text.end())
                continue;
            out << std::hex << static_cast<uint32_t>(textCodeToUnicode(static_cast<TextCode>(code))) << '\t'
                << textToUtf8(&*(first + 1), static_cast<std::size_t>(second - first - 1)) << '\n';
        }
    }
    // Each digit becomes a combining mark and NFC joins it to the vowel before it: in "lu64" the 6
    // adds the diaeresis and the 4 the grave, giving "lǜ". NFC on the character turns a
    // compatibility ideograph into its unified one.
    const std::string script = R"(
import bz2, sys, unicodedata
marks = {"1": "\u0304", "2": "\u0301", "3": "\u030c", "4": "\u0300", "6": "\u0308", "7": "\u0302"}
mandarin = {}
for line in bz2.open(sys.argv[1] + "/Unihan_Readings.txt.bz2", "rt", encoding="utf-8"):
    f = line.rstrip("\n").split("\t")
    if len(f) == 3 and f[1] == "kMandarin":
        mandarin[int(f[0][2:], 16)] = f[2].split(" ")[0]
bad = 0
checked = 0
for line in open(sys.argv[2], encoding="utf-8"):
    u, pinyin = line.rstrip("\n").split("\t")
    u = ord(unicodedata.normalize("NFC", chr(int(u, 16))))
    marked = unicodedata.normalize("NFC", "".join(marks.get(c, c) for c in pinyin))
    checked += 1
    if marked != mandarin.get(u, ""):
        bad += 1
        print("U+%04X: %r from %r, Unihan %r" % (u, marked, pinyin, mandarin.get(u)))
print(checked, "checked")
sys.exit(1 if bad or checked < 200 else 0)
)";
    {
        std::ofstream out(dir + "/check.py");
        out << script;
    }
    // Standard error follows standard output into the log, so a Python traceback shows in the
    // failure message too.
    const std::string command = "/usr/bin/python3 " + dir + "/check.py " + std::string(QEL_UNIHAN_DIR) + " " + dir +
                                "/samples.txt > " + dir + "/log 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(dir + "/log");
    const std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // An expectation and not an assertion, so the directory is removed after a failure as well.
    EXPECT_EQ(status, 0) << output;
    test::removePrivateDir(dir);
}

} // namespace
} // namespace qel

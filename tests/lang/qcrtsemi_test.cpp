// The installed semi dictionary "qcrtsemi.dic": its entries as a reader of its own in python3 lists
// them are found by our look-up at the end of a word, and turned into the Hangul that libhangul
// composes from the same keys; the look-up's conditions (keyboards, case, whole words, the
// automatic switching); a missing, foreign or short file gives no look-up.
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "lang/quick_correct.h"
#include "storage/config.h"
#include "tests/support/libhangul_text.h"
#include "tests/support/private_dir.h"
#include "tests/support/subprocess.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// Reads a semi dictionary: checks the magic, descrambles both sections and walks each trie from
// its index, listing every stored key sequence in typing order with its flag. Prints per section
// "section <number> <entries>", then a spread of entries and every flagged one as
// "<number> <keys> <flag>".
constexpr const char* kPythonReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic = b'QEL QCorrect Semi Dictionary File v1.6' + bytes([0x1A, 0x11, 0x22, 0x11, 0x22])
assert data[:54] == magic.ljust(54, b'\0'), 'magic'
counts = struct.unpack_from('<15H', data, 54)
offsets = struct.unpack_from('<5I', data, 84)
key = ((0x2E5B * 0x9E5B + 0x3C71) & 0xFFFF) ^ 0xA5C3
def words(block):
    return [v ^ key for v in struct.unpack('<%dH' % (len(block) // 2), block)]
for s in (0, 1):
    at = offsets[s]
    index = words(data[at:at + counts[10 + s] * 4])
    nodes = words(data[at + counts[10 + s] * 4:at + counts[10 + s] * 4 + counts[5 + s] * 4])
    units, links = nodes[0::2], nodes[1::2]
    entries = []
    def walk(i, before, top):
        while True:
            unit, link = units[i], links[i]
            keys = before + chr(unit >> 8) + ('' if unit & 0xFF == 0x25 else chr(unit & 0xFF))
            if not link & 0x8000:
                entries.append((keys[::-1], 1 if link & 0x2000 else 0))
            if i + 1 < len(units) and not links[i + 1] & 0x4000:
                walk(i + 1, keys, False)
            if top or not link & 0x1FFF:
                return
            i += link & 0x1FFF
    firsts = index[0::2]
    assert firsts == sorted(firsts), 'index order'
    for first, node in zip(firsts, index[1::2]):
        assert units[node] == first, 'index node'
        walk(node, '', True)
    print('section', s, len(entries))
    step = max(1, len(entries) // 150)
    for n, (keys, flag) in enumerate(entries):
        if n % step == 0 or flag:
            print(s, keys, flag)
)";

std::string utf8Of(const std::u32string& text) {
    std::vector<TextCode> codes;
    for (char32_t c : text)
        codes.push_back(unicodeToTextCode(c));
    return textToUtf8(codes.data(), codes.size());
}

std::string installedSemiDic() {
    return std::string(QEL_INSTALL_DIR) + "/lib/" + kQcorrSemiFileName;
}

class SemiDicTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = makePrivateDir("qcrtsemi");
        ASSERT_FALSE(m_dir.empty());
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
        // Only the semi dictionary answers: quick correction's own rules are off.
        g_config.set(cfg::kQuickCorrection, 0);
        g_config.set(cfg::kAutoHangulEnglish, 1);
        useKeyboards(kKbdHangul2, kKbdEnglish);
        setQcorrKeyConverter(convKeysToHangul);
    }
    void TearDown() override { removePrivateDir(m_dir); }

    // Pair A, pair B the same, and the current keyboard.
    static void useKeyboards(int hangulKeyboard, int current) {
        for (int slot : {0, 2})
            setKeyboardSlot(slot, hangulKeyboard);
        for (int slot : {1, 3})
            setKeyboardSlot(slot, kKbdEnglish);
        g_config.set(cfg::kCurrentKeyboard, static_cast<uint8_t>(current));
    }

    // The tail found at the end of the word as "keys=Hangul", or "" for none.
    static std::string tailOf(std::string_view word, int tailLimit = 0) {
        const std::vector<TextCode> text = utf8ToText(word);
        QcorrEntry entry;
        if (lookupQcorrTail(text.data(), static_cast<int>(text.size()), entry, tailLimit) != 0)
            return "";
        EXPECT_EQ(entry.right[0], '-');
        EXPECT_EQ(entry.right[entry.rightLength + 1u], 0);
        return std::string(word.substr(word.size() - entry.wrongLength)) + "=" +
               textToUtf8(entry.right.data() + 1, entry.rightLength);
    }

    // The dictionary directory holds the bytes as its semi dictionary.
    void installSemiBytes(const std::string& bytes) {
        std::ofstream(m_dir + "/" + kQcorrSemiFileName, std::ios::binary) << bytes;
        g_dirTable.dirs[kDirDict] = m_dir + "/";
        g_qcorr.semi = QcorrSemiDic{};
    }

    std::string m_dir;
};

// Every flagged entry and a spread of the others, as the python reader lists them: our look-up
// finds each after a Hangul syllable (which ends the keys it reads) and makes of an unflagged one
// the Hangul that libhangul types from its keys; a flagged one is never taken.
TEST_F(SemiDicTest, ThePythonReadersEntriesAreFoundAndConverted) {
    const ProgramResult r = runProgram({"python3", "-c", kPythonReader, installedSemiDic()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    std::string word;
    int sections = 0;
    int checked = 0;
    int flagged = 0;
    while (lines >> word) {
        if (word == "section") {
            int number = 0;
            int entries = 0;
            lines >> number >> entries;
            EXPECT_GT(entries, 10000) << "section " << number;
            ++sections;
            continue;
        }
        const int section = std::stoi(word);
        std::string keys;
        int flag = 0;
        lines >> keys >> flag;
        SCOPED_TRACE(keys);
        useKeyboards(section == kQcorrSemiThreeSet ? kKbdHangul3 : kKbdHangul2, kKbdEnglish);
        const std::string found = tailOf("한" + keys);
        if (flag) {
            EXPECT_EQ(found, "");
            ++flagged;
        } else {
            const std::u32string hangul = libhangulText(section == kQcorrSemiThreeSet ? "39" : "2", keys);
            EXPECT_EQ(found, keys + "=" + utf8Of(hangul));
        }
        ++checked;
    }
    EXPECT_EQ(sections, 2);
    EXPECT_GT(checked, 200);
    EXPECT_GT(flagged, 0) << "keys that end English words such as network";
}

// The look-up's conditions, each on the same words.
TEST_F(SemiDicTest, TheLookupTakesOnlyTailsOfWordsTypedInEnglish) {
    const struct {
        const char* what;
        int hangulKeyboard;
        int current;
        bool autoSwitch;
        const char* word;
        int tailLimit;
        const char* found;
    } cases[] = {
        {"2-set keys after a Latin word", kKbdHangul2, kKbdEnglish, true, "linuxdkssud", 0, "dkssud=안녕"},
        {"typed with Caps Lock on", kKbdHangul2, kKbdEnglish, true, "linuxDKSSUD", 0, "DKSSUD=안녕"},
        {"capitals only", kKbdHangul2, kKbdEnglish, true, "LINUXDKSSUD", 0, ""},
        {"the whole word", kKbdHangul2, kKbdEnglish, true, "dkssud", 0, ""},
        {"3-set keys", kKbdHangul3, kKbdEnglish, true, "linuxjfshea", 0, "jfshea=안녕"},
        {"the 2-set keys with a 3-set pair", kKbdHangul3, kKbdEnglish, true, "linuxdkssud", 0, ""},
        {"the 2-set with doubled finals", kKbdHangul2Doubles, kKbdHangul2, true, "linuxdkssud", 0, "dkssud=안녕"},
        {"the current keyboard Dvorak", kKbdHangul2, kKbdDvorak, true, "linuxdkssud", 0, "dkssud=안녕"},
        {"the current keyboard romaja", kKbdHangul2, kKbdHangulRomaja, true, "linuxdkssud", 0, ""},
        {"the current keyboard Hiragana", kKbdHangul2, kKbdHiragana, true, "linuxdkssud", 0, ""},
        {"the romaja keyboard configured", kKbdHangulRomaja, kKbdEnglish, true, "linuxdkssud", 0, ""},
        {"automatic switching off", kKbdHangul2, kKbdEnglish, false, "linuxdkssud", 0, ""},
        {"a tail limit", kKbdHangul2, kKbdEnglish, true, "linuxdkssud", 3, ""},
        {"keys that end an English word", kKbdHangul2, kKbdEnglish, true, "network", 0, ""},
        {"keys of no word", kKbdHangul2, kKbdEnglish, true, "linuxqqqq", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useKeyboards(c.hangulKeyboard, c.current);
        g_config.set(cfg::kAutoHangulEnglish, c.autoSwitch ? 1 : 0);
        EXPECT_EQ(tailOf(c.word, c.tailLimit), c.found);
    }
}

// Without a usable file nothing is found and nothing breaks; the section read is dropped with it.
TEST_F(SemiDicTest, AMissingForeignOrShortFileGivesNoLookup) {
    ASSERT_EQ(tailOf("linuxdkssud"), "dkssud=안녕");
    std::ifstream in(installedSemiDic(), std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    std::string foreign = whole;
    foreign[4] = 'X';
    std::string otherTag = whole;
    otherTag[kQcorrSemiMagicText.size() + 4] = 0x12;
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"a foreign magic", foreign},
        {"another tag byte", otherTag},
        {"the header cut", whole.substr(0, 100)},
        {"the header alone", whole.substr(0, kQcorrSemiHeaderSize)},
        {"the trie cut", whole.substr(0, whole.size() / 4)},
        {"empty", ""},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        installSemiBytes(f.bytes);
        EXPECT_EQ(tailOf("linuxdkssud"), "");
        EXPECT_FALSE(g_qcorr.semi.usable);
        EXPECT_TRUE(g_qcorr.semi.trie.empty());
    }
    fs::remove(m_dir + "/" + kQcorrSemiFileName);
    g_qcorr.semi = QcorrSemiDic{};
    EXPECT_EQ(tailOf("linuxdkssud"), "");
    installSemiBytes(whole);
    EXPECT_EQ(tailOf("linuxdkssud"), "dkssud=안녕");
}

} // namespace
} // namespace qel::test

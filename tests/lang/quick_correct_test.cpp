// The quick-correction dictionary file: older versions read and saved in the current one, checked
// by a reader of its own in python3; damaged files give way to the installation's list and stay as
// they were; the pairs a user may add; the ".QCR" lines.
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "lang/quick_correct.h"
#include "storage/config.h"
#include "tests/support/private_dir.h"
#include "tests/support/stalling_fifo.h"
#include "tests/support/subprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// Writes files of versions 1.0 and 1.5 from "wrong|right" lines on its input (python3's own Johab
// codec gives the codes), or prints a file of the current version: its magic, reserved value,
// group ends and count, whether the suffix rules stand in the order of their reversed jamo bytes,
// then each entry as "wrong length|wrong|right length|right".
constexpr const char* kPythonDic = R"(
import sys, struct
def code(ch):
    return ord(ch) if ord(ch) < 128 else int.from_bytes(ch.encode('johab'), 'big')
def text(codes):
    out = ''
    for c in codes:
        if c == 0:
            break
        out += chr(c) if c < 128 else c.to_bytes(2, 'big').decode('johab')
    return out
def jamo(codes):
    out = b''
    for c in codes:
        if c == 0:
            break
        if c & 0x8000:
            out += bytes([0x80 | (c >> 10) & 31, 0xA0 | (c >> 5) & 31, 0xC0 | c & 31])
        else:
            out += bytes([c & 0x7F, 0xFE, 0xFF])
    return out[::-1]
mode, path = sys.argv[1], sys.argv[2]
if mode != 'read':
    pairs = [l.rstrip('\n').split('|') for l in sys.stdin if l.strip()]
    suffix = sum(1 for w, r in pairs if w.startswith('-'))
    latin = suffix + sum(1 for w, r in pairs if w[0].isascii() and w[0].isalpha())
    magic = b'QEL QCorrect Dictionary File v' + mode.encode() + bytes([0x1A, 0x11, 0x22, 0x11, 0x12])
    out = magic.ljust(48, b'\0') + struct.pack('<4H', len(pairs), 0x1234, suffix, latin) + bytes(72)
    for w, r in pairs:
        wc = [code(c) for c in w]
        rc = [code(c) for c in r]
        if mode == '1.0' and w.startswith('-'):
            wc = wc[:1] + wc[1:][::-1]
            rc = rc[:1] + rc[1:][::-1]
        for t, s in ((wc, w), (rc, r)):
            out += struct.pack('<H11H', len(t) - s.startswith('-'), *(t + [0] * (11 - len(t))))
    open(path, 'wb').write(out)
else:
    data = open(path, 'rb').read()
    n, reserved, suffix, latin = struct.unpack_from('<4H', data, 48)
    entries = [struct.unpack_from('<H16HH16H', data, 128 + 68 * i) for i in range(n)]
    keys = [jamo(e[2:17]) for e in entries[:suffix]]
    print(data[:48].rstrip(b'\0').hex(), reserved, suffix, latin, n, keys == sorted(keys), len(data))
    for e in entries:
        print(e[0], text(e[1:17]), e[17], text(e[18:34]), sep='|')
)";

std::vector<TextCode> codes(std::string_view utf8) {
    std::vector<TextCode> text = utf8ToText(utf8);
    text.push_back(0);
    return text;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class QuickCorrectTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = makePrivateDir("qcorr");
        ASSERT_FALSE(m_root.empty());
        fs::create_directories(m_root + "/user");
        fs::create_directories(m_root + "/dic");
        g_dirTable.dirs[kDirUser] = m_root + "/user/";
        g_dirTable.dirs[kDirDict] = m_root + "/dic/";
        g_config.set(cfg::kQuickCorrection, 1);
    }
    void TearDown() override { removePrivateDir(m_root); }

    std::string userDic() const { return m_root + "/user/" + kQcorrFileName; }

    // Runs the python reader or writer over the file.
    static std::string python(const std::string& mode, const std::string& path, const std::string& input = {}) {
        const ProgramResult r = runProgram(
            {"env", "LC_ALL=C.UTF-8", "PYTHONIOENCODING=utf-8", "python3", "-c", kPythonDic, mode, path}, input);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }

    static std::string corrected(std::string_view typed) {
        const std::vector<TextCode> text = utf8ToText(typed);
        std::vector<TextCode> out(4096, 0);
        int start = 0;
        int length = 0;
        if (!applyQuickCorr(text.data(), static_cast<int>(text.size()), out.data(), 4096, start, length))
            return std::string(typed);
        std::vector<TextCode> result(text.begin(), text.begin() + start);
        for (int i = 0; out[static_cast<std::size_t>(i)]; ++i)
            result.push_back(out[static_cast<std::size_t>(i)]);
        result.insert(result.end(), text.begin() + start + length, text.end());
        return textToUtf8(result.data(), result.size());
    }

    std::string m_root;
};

// A file of an older version loads, is marked changed and is saved at exit in the current version,
// its suffix rules in suffix order and read forwards (version 1.0 stores them backwards).
TEST_F(QuickCorrectTest, OlderVersionsAreSavedInTheCurrentOne) {
    // The suffix rules out of suffix order: 다 (medial ㅏ) ends before 요 (medial ㅛ).
    const std::string pairs = "-구요|-고요\n-읍니다|-습니다\nteh|the\n몇일|며칠\n";
    for (const std::string version : {"1.0", "1.5"}) {
        python(version, userDic(), pairs);
        ASSERT_EQ(loadQcorrDic(), 0) << version;
        EXPECT_TRUE(g_qcorr.changed) << version;
        EXPECT_EQ(corrected("하였읍니다"), "하였습니다") << version;
        EXPECT_EQ(corrected("몇일,"), "며칠,") << version;
        ASSERT_TRUE(closeQcorrDic()) << version;
        std::istringstream saved(python("read", userDic()));
        std::string magic;
        int reserved = 0, suffixEnd = 0, latinEnd = 0, count = 0, size = 0;
        std::string suffixSorted;
        saved >> magic >> reserved >> suffixEnd >> latinEnd >> count >> suffixSorted >> size;
        EXPECT_EQ(magic, "51454c2051436f727265637420446963"
                         "74696f6e6172792046696c652076312e361a11221112")
            << version;
        EXPECT_EQ(reserved, 0x1234) << version;
        EXPECT_EQ(suffixEnd, 2) << version;
        EXPECT_EQ(latinEnd, 3) << version;
        EXPECT_EQ(count, 4) << version;
        EXPECT_EQ(suffixSorted, "True") << version;
        EXPECT_EQ(size, 128 + 4 * 68) << version;
        std::string line;
        std::vector<std::string> entries;
        std::getline(saved, line);
        while (std::getline(saved, line))
            entries.push_back(line);
        EXPECT_EQ(entries,
                  (std::vector<std::string>{"3|-읍니다|3|-습니다", "2|-구요|2|-고요", "3|teh|3|the", "2|몇일|2|며칠"}))
            << version;
        // Read back as it was written: nothing changed, nothing written.
        ASSERT_EQ(loadQcorrDic(), 0);
        EXPECT_FALSE(g_qcorr.changed);
        EXPECT_EQ(getQcorrCount(), 4);
        resetQuickCorrect();
    }
}

// A damaged or foreign user file gives way to the installation's list and stays as it was at
// exit; why it was passed over is kept for start-up to say, naming it. A pair the user adds then
// goes with the installation's into the user's file, which takes the damaged one's place. Without
// an installation's list the dictionary is empty.
TEST_F(QuickCorrectTest, ADamagedUserFileGivesWayToTheInstallationsList) {
    python("1.5", userDic(), "-구요|-고요\nteh|the\n몇일|며칠\n");
    ASSERT_EQ(loadQcorrDic(), 0);
    ASSERT_TRUE(closeQcorrDic());
    const std::string good = readBytes(userDic());
    ASSERT_EQ(good.size(), 128u + 3 * 68);
    const std::string installed = m_root + "/dic/" + kQcorrFileName;
    python("1.5", installed, "adn|and\n");
    ASSERT_EQ(loadQcorrDic(), 0);
    ASSERT_TRUE(closeQcorrDic());
    const struct {
        const char* what;
        std::size_t offset;
        std::string bytes;
        std::size_t keep; // the file cut to this size; 0 keeps it whole
    } cases[] = {
        {"a short header", 0, "", 100},
        {"short entries", 0, "", 128 + 2 * 68 + 10},
        {"a foreign magic", 0, "XEL", 0},
        {"a count past the file", 48, std::string("\x04\x00", 2), 0},
        {"a count below the group ends", 48, std::string("\x01\x00", 2), 0},
        {"group ends out of order", 52, std::string("\x02\x00\x01\x00", 4), 0},
        {"an unterminated wrong text", 128 + 2, std::string(32, 'a'), 0},
        {"a length that is not the text's", 128, std::string("\x05\x00", 2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        if (c.keep)
            bytes.resize(c.keep);
        std::ofstream(userDic(), std::ios::binary) << bytes;
        EXPECT_EQ(loadQcorrDic(), -1);
        EXPECT_EQ(g_qcorr.unread.code, kErrDamagedFile);
        EXPECT_EQ(g_qcorr.unread.fileName, userDic());
        EXPECT_EQ(getQcorrCount(), 1);
        EXPECT_EQ(corrected("adn"), "and");
        EXPECT_EQ(corrected("몇일"), "몇일");
        ASSERT_TRUE(closeQcorrDic());
        EXPECT_EQ(readBytes(userDic()), bytes);
    }
    ASSERT_EQ(loadQcorrDic(), -1);
    ASSERT_GE(addQcorrPair(codes("teh").data(), codes("the").data()), 0);
    ASSERT_TRUE(closeQcorrDic());
    ASSERT_EQ(loadQcorrDic(), 0);
    EXPECT_EQ(g_qcorr.unread.code, kErrNone);
    EXPECT_EQ(getQcorrCount(), 2);

    fs::remove(installed);
    std::ofstream(userDic(), std::ios::binary) << good.substr(0, 100);
    EXPECT_EQ(loadQcorrDic(), -1);
    EXPECT_EQ(getQcorrCount(), 0);
}

// A user dictionary that is no file (a FIFO nobody writes to, a device, a directory) or larger than
// its 16-bit count of entries can make is not read: the installation's list is used, why the file
// was passed over names it, and the file stays.
TEST_F(QuickCorrectTest, ADictionaryThatIsNoFileOrTooLargeIsNotRead) {
    python("1.5", m_root + "/dic/" + kQcorrFileName, "adn|and\n");
    const auto expectRefused = [this](int code) {
        resetErrorState();
        EXPECT_EQ(loadQcorrDic(), -1);
        EXPECT_EQ(g_errorState.code, code);
        EXPECT_EQ(g_errorState.fileName, userDic());
        EXPECT_EQ(g_qcorr.unread.code, code);
        EXPECT_EQ(g_qcorr.unread.fileName, userDic());
        EXPECT_EQ(getQcorrCount(), 1);
        EXPECT_EQ(corrected("adn"), "and");
        ASSERT_TRUE(closeQcorrDic());
        EXPECT_TRUE(fs::exists(fs::symlink_status(userDic()))) << "the file stays";
    };
    {
        SCOPED_TRACE("a FIFO");
        const StallingFifo pipe(userDic());
        ASSERT_TRUE(pipe.made());
        expectRefused(kErrNotRegularFile);
        EXPECT_FALSE(pipe.released()) << "the load waited on the FIFO";
    }
    fs::remove(userDic());
    {
        SCOPED_TRACE("a device");
        fs::create_symlink("/dev/zero", userDic());
        expectRefused(kErrNotRegularFile);
    }
    fs::remove(userDic());
    {
        SCOPED_TRACE("a directory");
        fs::create_directory(userDic());
        expectRefused(kErrNotRegularFile);
    }
    fs::remove(userDic());
    {
        SCOPED_TRACE("a byte more than the largest");
        std::ofstream(userDic()).close();
        fs::resize_file(userDic(), kQcorrHeaderSize + std::size_t{0xFFFF} * kQcorrEntrySize + 1);
        expectRefused(kErrFileTooLarge);
    }
}

// The user directory's file comes before the installed one; without either nothing is loaded.
TEST_F(QuickCorrectTest, TheUserFileComesFirst) {
    EXPECT_EQ(loadQcorrDic(), 0);
    EXPECT_EQ(getQcorrCount(), 0);
    python("1.5", m_root + "/dic/" + kQcorrFileName, "teh|the\nadn|and\n");
    EXPECT_EQ(loadQcorrDic(), 0);
    EXPECT_EQ(getQcorrCount(), 2);
    python("1.5", userDic(), "teh|the\n");
    EXPECT_EQ(loadQcorrDic(), 0);
    EXPECT_EQ(getQcorrCount(), 1);
}

// The pairs a user may add, each into its group; a refused one sets error 80 unless reporting is
// off, and an added wrong text already there replaces its pair.
TEST_F(QuickCorrectTest, PairsAreCheckedAndKeptInTheirGroups) {
    const struct {
        const char* wrong;
        const char* right;
        bool valid;
    } cases[] = {
        {"teh", "the", true},
        {"몇일", "며칠", true},
        {"-읍니다", "-습니다", true},
        {"할수 있다", "할 수 있다", true},
        {"a1", "b", true},
        {"漢字", "한자", true},
        {"-읍니다", "습니다", false},
        {"읍니다", "-습니다", false},
        {"a b c", "abc", false},
        {"teh.", "the", false},
        {"abcdefghijklmnop", "x", false},
        {"x", "abcdefghijklmnop", false},
        {"-", "-", false},
        {"", "x", false},
    };
    for (const auto& c : cases) {
        resetErrorState();
        const int before = getQcorrCount();
        const int index = addQcorrPair(codes(c.wrong).data(), codes(c.right).data());
        EXPECT_EQ(index >= 0, c.valid) << c.wrong;
        EXPECT_EQ(g_errorState.code, c.valid ? kErrNone : kErrBadEntry) << c.wrong;
        EXPECT_EQ(getQcorrCount(), before + (c.valid ? 1 : 0)) << c.wrong;
    }
    resetErrorState();
    EXPECT_LT(addQcorrPair(codes("teh.").data(), codes("x").data(), false), 0);
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_EQ(g_qcorr.suffixEnd, 1);
    EXPECT_EQ(g_qcorr.latinEnd, 3);
    const int replaced = addQcorrPair(codes("teh").data(), codes("then").data());
    EXPECT_EQ(getQcorrCount(), 6);
    EXPECT_EQ(textToUtf8(g_qcorr.entries[static_cast<std::size_t>(replaced)].right.data(), 4), "then");
    for (int i = 0; i < getQcorrCount(); ++i) {
        const QcorrGroup group = qcorrGroupOf(g_qcorr.entries[static_cast<std::size_t>(i)].wrong.data());
        EXPECT_EQ(group, i < g_qcorr.suffixEnd ? kQcorrSuffixes : i < g_qcorr.latinEnd ? kQcorrLatin : kQcorrOther);
    }
    ASSERT_TRUE(delQcorrItem(0));
    EXPECT_EQ(g_qcorr.suffixEnd, 0);
    EXPECT_EQ(g_qcorr.latinEnd, 2);
    EXPECT_FALSE(delQcorrItem(getQcorrCount()));
}

// ".QCR" lines: split at the first "|", bytes below 32 dropped, lines of at most 150 bytes; the
// written line is the pair in Johab.
TEST_F(QuickCorrectTest, QcrLinesSplitAndJoinPairs) {
    const std::vector<std::string> lines = splitQcrLines("teh|the\r\nno bar\n" + std::string(160, 'x') + "\nlast|one");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "teh|the");
    EXPECT_EQ(lines[2], std::string(150, 'x'));
    EXPECT_EQ(lines[3], std::string(10, 'x'));
    std::vector<TextCode> wrong;
    std::vector<TextCode> right;
    EXPECT_FALSE(parseQcrLine(lines[1], wrong, right));
    ASSERT_TRUE(parseQcrLine("a|b|c", wrong, right));
    EXPECT_EQ(wrong, codes("a"));
    EXPECT_EQ(right, codes("b|c"));
    ASSERT_EQ(addQcorrPair(codes("몇일").data(), codes("며칠").data()), 0);
    const std::string line = qcrLineOf(0);
    const ProgramResult iconv = runProgram({"iconv", "-f", "JOHAB", "-t", "UTF-8"}, line);
    ASSERT_EQ(iconv.exitCode, 0);
    EXPECT_EQ(iconv.output, "몇일|며칠");
}

} // namespace
} // namespace qel::test

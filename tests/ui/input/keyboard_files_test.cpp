// Keyboard files: the ones the build compiles from data/keyboards read back through the program's
// readers and compared with their sources, damaged files refused, a loaded layout driving
// keyboard 3; and the character-code prompt's text.
#include <gtest/gtest.h>

#include "base/error_state.h"
#include "base/install_dirs.h"
#include "tests/support/input_method_driver.h"
#include "tests/support/private_dir.h"
#include "ui/input/code_input.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace qel {
namespace {

using test::hangulCode;
using test::InputMethodFixture;
using test::InputResult;

// The trailing slash matters: file names are appended directly, and the loading test puts this
// string into g_dirTable as it stands.
const std::string kDriverDir = std::string(QEL_INSTALL_DIR) + "/drv/";
const std::string kSourceDir = std::string(QEL_SOURCE_DIR) + "/data/keyboards/";

// key -> character of a user page source.
std::map<char, char32_t> readUserSource(const std::string& path) {
    // A source line is a one-byte key, a tab and the character in UTF-8. A key listed twice keeps
    // its last character.
    std::map<char, char32_t> page;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // The length test must come before line[1] is read. An entry for the key '%' itself
        // survives, since it starts with '%' and a tab, not with "%%".
        if (line.rfind("%%", 0) == 0 || line.size() < 3 || line[1] != '\t')
            continue;
        std::vector<TextCode> codes = utf8ToText(line.substr(2));
        // A gtest ASSERT can't be used in a function that returns a value, so a bad line is
        // reported here and reading goes on, with 0 stored for an empty entry.
        EXPECT_EQ(codes.size(), 1u) << line;
        page[line[0]] = codes.empty() ? 0 : textCodeToUnicode(codes[0]);
    }
    return page;
}

std::string bytesOf(const std::string& path) {
    // A file that can't be opened gives an empty string, so callers check the size or the read
    // result that follows.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before a
    // reader opens it. An existing file is truncated.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(KeyboardFilesTest, TheCompiledThreeSetFileIsTheBuiltInLayout) {
    // Starts as true so that the false expected below can only come from the reader.
    bool oldHangul = true;
    std::array<Jamo, kThreeSetKeyCount> layout{};
    ASSERT_TRUE(readKbdFile(kDriverDir + "3final.kbd", oldHangul, layout));
    EXPECT_FALSE(oldHangul);
    const auto& builtin = builtinThreeSetLayout();
    for (int k = 0; k < kThreeSetKeyCount; ++k) {
        // Index 0 is the key '!', so key k is the character '!' + k; 'a' (97) is at index 64.
        EXPECT_EQ(layout[k].kind, builtin[k].kind) << static_cast<char>('!' + k);
        EXPECT_EQ(layout[k].number, builtin[k].number) << static_cast<char>('!' + k);
    }
}

TEST(KeyboardFilesTest, TheCompiledUserPagesHoldTheirSourceCharacters) {
    for (const char* name : {"user1", "user2"}) {
        SCOPED_TRACE(name);
        std::map<char, char32_t> source = readUserSource(kSourceDir + name + ".keysrc");
        ASSERT_FALSE(source.empty());
        std::array<TextCode, kThreeSetKeyCount> codes{};
        ASSERT_TRUE(readUserKbdFile(kDriverDir + name + ".key", codes));
        for (int k = 0; k < kThreeSetKeyCount; ++k) {
            char key = static_cast<char>('!' + k);
            auto at = source.find(key);
            // A key that the source leaves out is compiled as a blank, not as 0.
            if (at == source.end())
                EXPECT_EQ(codes[k], ' ') << key;
            else
                EXPECT_EQ(textCodeToUnicode(codes[k]), at->second) << key;
        }
    }
}

TEST(KeyboardFilesTest, DamagedFilesAreRefusedAndChangeNothing) {
    std::string kbd = bytesOf(kDriverDir + "3final.kbd");
    std::string key = bytesOf(kDriverDir + "user1.key");
    // The exact sizes are settled first, because the edits and cuts below rely on these offsets
    // being inside the files.
    ASSERT_EQ(kbd.size(), kFileSignatureSize + kKbdFileBodySize);
    ASSERT_EQ(key.size(), kFileSignatureSize + kUserKbdFileBodySize);
    std::string badKind = kbd, badSignature = kbd;
    // The body has one leading byte, then two bytes for each key, the number before the kind. Key
    // '!' therefore has its number at body offset 1 and its kind at 2.
    badKind[kFileSignatureSize + 2] = 7; // the kind of key '!'
    badSignature[4] = 'k';
    struct Case {
        const char* name;
        std::string bytes;
        bool userFile;
    };
    // The last member picks the reader, not the sort of bytes: two cases hand an intact file to
    // the wrong reader.
    const Case cases[] = {
        {"short keyboard file", kbd.substr(0, kbd.size() - 1), false},
        {"unknown kind", badKind, false},
        {"other signature", badSignature, false},
        {"user table read as keyboard file", key, false},
        {"keyboard file read as user table", kbd, true},
        {"short user table", key.substr(0, 100), true},
        {"empty", "", true},
    };
    const test::PrivateDir dir("kbd");
    ASSERT_TRUE(dir.made());
    const std::string path = dir.file("damaged.kbd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.bytes);
        if (c.userFile) {
            std::array<TextCode, kThreeSetKeyCount> codes{};
            // A filler that the reader would have to overwrite: finding 7 afterwards shows that a
            // refused file leaves the caller's array alone.
            codes.fill(7);
            EXPECT_FALSE(readUserKbdFile(path, codes));
            EXPECT_EQ(codes[0], 7);
        } else {
            bool oldHangul = true;
            std::array<Jamo, kThreeSetKeyCount> layout{};
            EXPECT_FALSE(readKbdFile(path, oldHangul, layout));
            EXPECT_TRUE(oldHangul);
            EXPECT_EQ(layout[0].kind, kJamoNone);
        }
    }
    bool flag = false;
    std::array<Jamo, kThreeSetKeyCount> unused{};
    EXPECT_FALSE(readKbdFile(dir.file("missing.kbd"), flag, unused));
}

// A control code on a user page would reach the text as a command: it reads as a blank.
TEST(KeyboardFilesTest, UserPageCodesBelowThirtyTwoReadAsBlanks) {
    // A user page has no leading byte: its codes start right after the signature, two bytes each
    // with the low byte first, so 1F 00 is code 31.
    std::string key = bytesOf(kDriverDir + "user1.key");
    key[kFileSignatureSize] = 0x1F; // key '!'
    key[kFileSignatureSize + 1] = 0;
    key[kFileSignatureSize + 2] = 0x00; // key '"': code 0
    key[kFileSignatureSize + 3] = 0;
    const test::PrivateDir dir("kbd");
    ASSERT_TRUE(dir.made());
    writeFile(dir.file("ctrl.key"), key);
    std::array<TextCode, kThreeSetKeyCount> codes{};
    // Control codes don't make the file invalid; it is still accepted and only those keys turn
    // blank.
    ASSERT_TRUE(readUserKbdFile(dir.file("ctrl.key"), codes));
    EXPECT_EQ(codes[0], ' ');
    EXPECT_EQ(codes[1], ' ');
}

TEST(KeyboardFilesTest, LoadingNamesTheUserPagesAndFallsBackQuietly) {
    InputMethodFixture fixture;
    g_dirTable.dirs[kDirDriver] = kDriverDir;
    KeyboardFileState& files = g_keyboardFiles;
    g_config.set(cfg::kKeyboardFile, "nothere.kbd");
    g_config.set(cfg::kUserKeyboard1, "user2.key");
    g_config.set(cfg::kUserKeyboard2, "gone.key");
    // Stale content for the second page, whose file is missing: the blank expected at the end
    // shows that loading clears the page rather than keeping the old one.
    files.userPages[1].fill(0x3501);
    // An error set beforehand must still be there after loading, although two of the three
    // configured files don't exist.
    setError(kErrNotFound);
    loadKeyboardFiles();
    EXPECT_EQ(g_errorState.code, kErrNotFound);
    EXPECT_EQ(files.layout3[0].number, builtinThreeSetLayout()[0].number);
    // The names come from the settings, so even a page whose file is missing is listed under its
    // file name.
    EXPECT_EQ(std::string(keyboardName(kKbdUser1)), "user2.key");
    EXPECT_EQ(std::string(keyboardName(kKbdUser2)), "gone.key");
    EXPECT_EQ(textCodeToUnicode(files.userPages[0]['a' - '!']), U'α');
    EXPECT_EQ(files.userPages[1][0], ' ');
}

TEST(KeyboardFilesTest, ALoadedLayoutDrivesKeyboardThree) {
    // The 3-set file with k and h swapped: k types ㄴ.
    std::string kbd = bytesOf(kDriverDir + "3final.kbd");
    // 'k' - '!' is 74, so the number of k is at body offset 149. The kind in the next byte stays
    // as it was.
    std::size_t at = kFileSignatureSize + 1 + 2 * ('k' - '!');
    kbd[at] = 4; // ㄴ
    // The first byte of the file may differ and the layout still loads, whereas a changed byte 4
    // is refused in the damaged-files test.
    kbd[0] = 'Q';
    const test::PrivateDir files("kbd");
    ASSERT_TRUE(files.made());
    const std::string dir = files.path() + "/";
    writeFile(dir + "swapped.kbd", kbd);
    InputMethodFixture fixture(kKbdHangul3File);
    g_dirTable.dirs[kDirDriver] = dir;
    g_config.set(cfg::kKeyboardFile, "swapped.kbd");
    loadKeyboardFiles();
    // The first key opens a composition with ㄴ alone; the vowel then joins it, so the second
    // result changes the same syllable to 나.
    EXPECT_EQ(fixture.type("kf"),
              (std::vector<InputResult>{{hangulCode(U'ㄴ'), kCompStarted}, {hangulCode(U'나'), kCompChanged}}));
}

TEST(CodeInputTest, TextAtTheCodePrompt) {
    struct Case {
        const char* text;
        int code;
    };
    // Mnemonics win over hexadecimal: "AE" gives 198, not 0xAE. Digits are text codes rather than
    // Unicode, so 가 is 8861. Reading stops at the first other character ("41z" is 0x41), and
    // control codes or values above 16 bits give 0.
    const Case cases[] = {
        {"AC00", 0xAC00}, {"ac00", 0xAC00}, {"8861", hangulCode(U'가')},
        {"41", 'A'},      {"1F", 0},        {"", 0},
        {"ss", 223},      {"!", 161},       {".", 133},
        {"AE", 198},      {"ae", 230},      {"'o", 240},
        {"?", 191},       {"y\"", 255},     {"P", 254},
        {"p", 222},       {"10000", 0},     {"41z", 'A'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCodeText(c.text), c.code) << c.text;
    EXPECT_FALSE(isPrintableCode(31));
    EXPECT_TRUE(isPrintableCode(32));
}

TEST(CodeInputTest, PagesAndSetsOfTheCodeTable) {
    // Stepping stops at the first and last page instead of wrapping round.
    EXPECT_EQ(stepCodePage(0, -1), 0);
    EXPECT_EQ(stepCodePage(0x3F, 1), 0x3F);
    EXPECT_EQ(stepCodePage(0x34, 1), 0x35);
    EXPECT_EQ(codeSets()[static_cast<std::size_t>(codeSetOfPage(0x34))].firstPage, 0x34);
    // A page inside a set maps to the set that starts at or before it: page 6 belongs to the set
    // beginning at page 5.
    EXPECT_EQ(codeSets()[static_cast<std::size_t>(codeSetOfPage(0x06))].firstPage, 0x05);
    EXPECT_EQ(codeSetOfPage(0x3F), kCodeSetCount - 1);
}

TEST(CodeInputTest, TheHanjaKeyboardNeedsItsMeaningDictionary) {
    const test::PrivateDir dict("hjdict");
    ASSERT_TRUE(dict.made());
    const std::string dir = dict.path() + "/";
    g_dirTable.dirs[kDirDict] = dir;
    resetHanjaMeaningCheck();
    resetErrorState();
    EXPECT_FALSE(checkHanjaMeaningFile());
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
    using namespace qel::literals;
    EXPECT_EQ(std::string(g_errorState.fileName.data()), std::string(" 확장팩에 있는 hjmean.dat"_jh));
    // One byte is enough, as the contents aren't examined. The check succeeds without another
    // resetHanjaMeaningCheck, so an earlier failure doesn't stick.
    writeFile(dir + kHanjaMeaningFile, "x");
    resetErrorState();
    EXPECT_TRUE(checkHanjaMeaningFile());
    EXPECT_EQ(g_errorState.code, kErrNone);
}

} // namespace
} // namespace qel

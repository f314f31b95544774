#include "tests/support/hex_text.h"
#include "tests/support/storage_test_support.h"

#include "base/dir_scan.h"
#include "base/errno_map.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace qel {
namespace {

using qel::test::hexOf;

using namespace literals;
using test::readFile;
using test::runAndRead;
using test::trimmed;
using test::writeFile;

class FileSystemTest : public test::StorageFixture {};

// Raw on-disk names of a directory as python3 sees them, in hex, sorted, one per line.
std::string diskNamesHex(const std::string& dir) {
    return runAndRead(
        "python3 -c \"import os,sys; print('\\n'.join(sorted(n.hex() for n in os.listdir(sys.argv[1].encode()))))\" " +
        dir);
}

std::string encodeWithPython(const char* utf8, const char* codec) {
    return trimmed(
        runAndRead(std::string("python3 -c \"import sys; print('") + utf8 + "'.encode('" + codec + "').hex())\""));
}

struct DiskCodeCase {
    const char* what;
    uint8_t diskCode;
    const char* pythonCodec;
};

const DiskCodeCase kDiskCodes[] = {
    {"UTF-8", kDiskNamesUtf8, "utf-8"},
    {"EUC-KR", kDiskNamesEucKr, "euc_kr"},
};

TEST_F(FileSystemTest, HangulNamesAreInTheDiskCodeOnDiskAndJohabWhenListed) {
    for (const DiskCodeCase& c : kDiskCodes) {
        SCOPED_TRACE(c.what);
        g_fileSysState.diskNameCode = c.diskCode;
        const std::string dir = path(std::string("h-") + c.pythonCodec);
        std::filesystem::create_directories(dir);
        const std::string name = std::string("한글 문서"_jh) + ".qel";
        int fd = createFile(dir + "/" + name);
        ASSERT_GE(fd, 0);
        close(fd);
        EXPECT_EQ(g_errorState.code, 0);

        // What the disk holds, read by python3 and compared with its own encoding.
        const std::string onDisk = encodeWithPython("한글 문서.qel", c.pythonCodec);
        ASSERT_FALSE(onDisk.empty());
        EXPECT_EQ(trimmed(diskNamesHex(dir)), onDisk);

        // Listed back in Johab: the same bytes python3's Johab codec gives.
        FindRec rec;
        ASSERT_EQ(findFirstFile(dir + "/*.qel", rec, 0), 0);
        EXPECT_EQ(hexOf(rec.name), encodeWithPython("한글 문서.qel", "johab"));
        EXPECT_EQ(rec.name, name);
        EXPECT_EQ(findNextFile(rec), -1);
        freeFindRec(rec);

        // The current directory comes back in Johab too.
        const std::string sub = dir + "/" + std::string("자료"_jh);
        ASSERT_EQ(makeDir(sub), 0);
        ASSERT_EQ(changeDir(sub + "/"), 0);
        std::string cwd;
        ASSERT_TRUE(getCwdForShow(cwd));
        EXPECT_EQ(cwd, sub);
        std::filesystem::current_path(m_root);
    }
}

TEST_F(FileSystemTest, EveryNameOnDiskListsAndOpensAgain) {
    // Names other programs made: valid in neither code, valid UTF-8 without a Johab form, and the
    // other code's Hangul. Each is listed under some name that opens the same file.
    struct Made {
        const char* what;
        std::string bytes;
    };
    const Made made[] = {
        {"KS C 5601 Hangul", "\xC7\xD1\xB1\xDB.qel"},
        {"Latin letter", "caf\xC3\xA9.qel"},
        {"emoji", "\xF0\x9F\x98\x80.qel"},
        {"broken sequence", "x\xE2\x82.qel"},
        {"UTF-8 Hangul", "\xEA\xB0\x80 \xEB\x82\x98.qel"},
        {"lone high bytes", "\x80\xFF\xFE.qel"},
    };
    for (const DiskCodeCase& c : kDiskCodes) {
        SCOPED_TRACE(c.what);
        g_fileSysState.diskNameCode = c.diskCode;
        const std::string dir = path(std::string("any-") + c.pythonCodec);
        std::filesystem::create_directories(dir);
        for (const Made& m : made)
            writeFile(dir + "/" + m.bytes, m.what);
        FindRec rec;
        int listed = 0;
        for (int found = findFirstFile(dir + "/*.qel", rec, 0); found == 0; found = findNextFile(rec)) {
            ++listed;
            const int fd = openFile(dir + "/" + rec.name, O_RDONLY);
            ASSERT_GE(fd, 0) << hexOf(rec.name);
            char text[32] = {};
            EXPECT_GT(read(fd, text, sizeof text - 1), 0);
            close(fd);
            // The listed name opens the file that carries it.
            std::string disk;
            ASSERT_TRUE(normFilePath(rec.name, disk));
            EXPECT_EQ(readFile(dir + "/" + disk), text);
        }
        freeFindRec(rec);
        EXPECT_EQ(listed, static_cast<int>(std::size(made)));
    }
}

TEST_F(FileSystemTest, ArchaicSyllableRoundTripsThroughItsUserDefinedKsCode) {
    g_fileSysState.diskNameCode = kDiskNamesEucKr;
    std::filesystem::create_directories(path("h"));
    std::string name = "\xD3\xC5.txt";
    int fd = createFile(path("h/" + name));
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(trimmed(diskNamesHex(path("h"))), "c9f82e747874");
    FindRec rec;
    ASSERT_EQ(findFirstFile(path("h/*.txt"), rec, 0), 0);
    EXPECT_EQ(rec.name, name);
}

struct BadName {
    const char* what;
    std::string name;
    bool badInUtf8;
    bool badInEucKr;
};

TEST_F(FileSystemTest, NamesWithoutADiskFormFailWith92WithoutTouchingTheDisk) {
    const BadName cases[] = {
        {"control character", "a\tb.txt", true, true},
        {"component too long", std::string(300, 'a'), true, true},
        {"invalid Johab code", "\x80\x41.txt", true, true},
        {"escape of an ASCII byte", "\xFF\x41.txt", true, true},
        {"archaic syllable", "\xD3\xC5.txt", true, false}, // no Unicode form; a KS place of its own
        {"syllable outside KS", std::string("똠"_jh), false, true},
        {"hanja", "\xE0\x31.txt", false, false},
    };
    for (const DiskCodeCase& code : kDiskCodes) {
        g_fileSysState.diskNameCode = code.diskCode;
        for (const BadName& c : cases) {
            SCOPED_TRACE(std::string(code.what) + ": " + c.what);
            resetErrorState();
            const bool bad = code.diskCode == kDiskNamesEucKr ? c.badInEucKr : c.badInUtf8;
            if (!bad) {
                std::string disk;
                EXPECT_TRUE(normFilePath(path(c.name), disk));
                continue;
            }
            EXPECT_EQ(createFile(path(c.name)), -1);
            EXPECT_EQ(g_errorState.code, kErrBadFileName);
            EXPECT_EQ(removeFile(path(c.name)), -1);
            EXPECT_EQ(g_errorState.code, kErrBadFileName);
        }
    }
    // Only the user directory the fixture made is there.
    EXPECT_EQ(trimmed(diskNamesHex(m_root)), hexOf("user"));
}

TEST_F(FileSystemTest, NormalisationKeepsInnerBlanksAndDropsLoneLeadBytes) {
    std::string out;
    EXPECT_TRUE(normFilePath("  /x/my file.txt   ", out));
    EXPECT_EQ(out, "/x/my file.txt");
    EXPECT_TRUE(normFilePath("/x\x88/y\x88", out)); // a lead byte before '/' and at the end
    EXPECT_EQ(out, "/x/y");
    // Paths are as long as the system takes them, and no longer.
    const std::string deep = "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/doc.qel";
    EXPECT_TRUE(normFilePath(deep, out));
    EXPECT_EQ(out, deep);
    std::string tooLong;
    for (int i = 0; i < 20; ++i)
        tooLong += "/" + std::string(250, 'c');
    EXPECT_FALSE(normFilePath(tooLong, out));
    EXPECT_EQ(g_errorState.code, kErrBadFileName);
    g_fileSysState.hangulNameMode = kHangulNamesOff;
    EXPECT_TRUE(normFilePath("\xE0\x31", out)); // bytes pass unchanged with Hangul names off
    EXPECT_EQ(out, "\xE0\x31");
}

TEST_F(FileSystemTest, TildeExpandsToHomeOrThroughThePasswordDatabase) {
    // getent reads the same database independently of this process.
    std::string rootHome = trimmed(runAndRead("getent passwd root | cut -d: -f6"));
    std::string myHome = m_root + "/" + std::string("집"_jh);
    ASSERT_FALSE(rootHome.empty());
    // HOME names the user's own home, in the disk code like every name the system gives.
    test::EnvOverride env;
    env.set("HOME", m_root + "/집");
    struct Case {
        const char* in;
        std::string out;
        bool expanded;
    };
    const Case cases[] = {
        {"~/doc.qel", myHome + "/doc.qel", true},
        {"~root/x", rootHome + "/x", true},
        {"~root", rootHome, true},
        {"~nosuchuser12345/x", "~nosuchuser12345/x", false},
        {"/plain/x", "/plain/x", false},
    };
    for (const Case& c : cases) {
        std::string path = c.in;
        EXPECT_EQ(expandTilde(path), c.expanded) << c.in;
        EXPECT_EQ(path, c.out) << c.in;
    }
    std::string normalised;
    ASSERT_TRUE(normFilePath("~root/file", normalised));
    EXPECT_EQ(normalised, rootHome + "/file");
    ASSERT_TRUE(normFilePath("~/doc.qel", normalised));
    EXPECT_EQ(normalised, m_root + "/집/doc.qel");

    // Without HOME, or with an empty one, the password entry names the home.
    const std::string passwordHome = trimmed(runAndRead("getent passwd $(id -u) | cut -d: -f6"));
    for (const std::optional<std::string>& value : {std::optional<std::string>(""), std::optional<std::string>()}) {
        env.set("HOME", value);
        EXPECT_EQ(getHomeDirOnDisk(), passwordHome);
    }
    env.set("HOME", m_root + "/집");

    std::string home = myHome;
    EXPECT_TRUE(abbrevHomeDir(home));
    EXPECT_EQ(home, "~/");
    std::string below = myHome + "/docs/a.qel";
    EXPECT_TRUE(abbrevHomeDir(below));
    EXPECT_EQ(below, "~/docs/a.qel");
    std::string sibling = myHome + "x/docs";
    EXPECT_FALSE(abbrevHomeDir(sibling));
}

TEST_F(FileSystemTest, FailingCallsReportTheMappedErrno) {
    struct Case {
        const char* what;
        int (*call)(const std::string&);
        std::string name;
        int code;
    };
    writeFile(path("plain"), "x");
    const Case cases[] = {
        {"open missing", [](const std::string& n) { return openFile(n, O_RDONLY); }, path("missing.qel"),
         kErrFileMissing},
        {"remove missing", [](const std::string& n) { return removeFile(n); }, path("missing.qel"), kErrFileMissing},
        {"file used as a directory", [](const std::string& n) { return createFile(n); }, path("plain/x"), ENOTDIR},
        {"change into a file", [](const std::string& n) { return changeDir(n); }, path("plain"), ENOTDIR},
        {"remove a non-empty directory", [](const std::string& n) { return removeDir(n); }, m_root, ENOTEMPTY},
    };
    for (const Case& c : cases) {
        resetErrorState();
        errno = 0;
        EXPECT_EQ(c.call(c.name), -1) << c.what;
        EXPECT_EQ(g_errorState.code, c.code) << c.what;
        EXPECT_EQ(errno, 0) << c.what;
    }
    // A success clears an earlier error code.
    setError(kErrDamagedFile);
    int fd = openFile(path("plain"), O_RDONLY);
    EXPECT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(g_errorState.code, 0);
}

TEST_F(FileSystemTest, PermissionDeniedGivesCode13ForAnUnprivilegedUser) {
    // Root passes every permission check, so the check runs in a child that became "nobody".
    writeFile(path("secret"), "x");
    writeFile(path("public"), "x");
    chmod(path("secret").c_str(), 0600);
    chmod(path("public").c_str(), 0644);
    chmod(m_root.c_str(), 0755);
    // Names relative to the working directory (the scratch directory): the directories above it
    // may be closed to "nobody", so only the files' own modes decide.
    int status = test::runAsNobody([&] {
        resetErrorState();
        const int open = openFile("public", O_RDONLY);
        if (open < 0)
            return 4;
        close(open);
        if (openFile("secret", O_RDONLY) != -1)
            return 1;
        if (g_errorState.code != EACCES)
            return 2;
        resetErrorState();
        return fileAccessible("secret", R_OK) || g_errorState.code != 0 ? 3 : 0;
    });
    if (status < 0)
        GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(status, 0);
}

TEST_F(FileSystemTest, ExistenceTestsKeepTheErrorCode) {
    setError(kErrDamagedFile);
    EXPECT_FALSE(fileExists(path("none")));
    EXPECT_FALSE(fileExists(""));
    EXPECT_EQ(g_errorState.code, kErrDamagedFile);
    writeFile(path("user/conf.ini"), "");
    EXPECT_TRUE(fileExistsInDir("conf.ini", kDirUser));
    EXPECT_FALSE(requireFile(path("none")));
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
}

TEST_F(FileSystemTest, ChangeDirStripsOneSlashButKeepsTheRoot) {
    std::string withSlash = "/a/b/";
    EXPECT_EQ(stripDirSlash(withSlash), 4u);
    std::string root = "/";
    EXPECT_EQ(stripDirSlash(root), 1u);
    std::string drive = "C:/";
    EXPECT_EQ(stripDirSlash(drive), 3u);
    ASSERT_EQ(makeDir(path("sub/")), 0);
    ASSERT_EQ(changeDir(path("sub/")), 0);
    EXPECT_EQ(std::filesystem::current_path(), path("sub"));
    ASSERT_EQ(changeDir("/"), 0);
    EXPECT_EQ(std::filesystem::current_path(), "/");
}

TEST_F(FileSystemTest, CopyFileReplacesOnlyWhenComplete) {
    std::string big(100000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    writeFile(path("src"), big);
    writeFile(path("empty"), "");
    EXPECT_TRUE(copyFile(path("dst"), path("src")));
    EXPECT_EQ(readFile(path("dst")), big);
    EXPECT_TRUE(copyFile(path("dst2"), path("empty")));
    EXPECT_TRUE(std::filesystem::exists(path("dst2")));
    EXPECT_EQ(std::filesystem::file_size(path("dst2")), 0u);
    // A file copied onto itself keeps its bytes.
    EXPECT_TRUE(copyFile(path("src"), path("src")));
    EXPECT_EQ(readFile(path("src")), big);
    // A missing source leaves the destination as it was, and no temporary beside it.
    writeFile(path("keep"), "old");
    EXPECT_FALSE(copyFile(path("keep"), path("missing")));
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
    EXPECT_EQ(readFile(path("keep")), "old");
    EXPECT_EQ(trimmed(runAndRead("ls -A " + m_root + " | grep -c XXX; ls -A " + m_root + " | grep -c 'keep\\.'")),
              "0\n0");
    EXPECT_TRUE(g_fileSysState.fileListChanged);
}

// The one open of files the program reads never waits: only a regular file opens (also through a
// symbolic link, also for reading and writing); anything else under the name is refused at once
// with error 106 naming it, and a missing file is error 65 as for every open.
TEST_F(FileSystemTest, OnlyARegularFileOpensForReadingAndNothingElseIsWaitedOn) {
    writeFile(path("plain.qel"), "a document");
    ASSERT_EQ(mkfifo(path("pipe.qel").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_symlink(path("pipe.qel"), path("to-pipe.qel"));
    std::filesystem::create_symlink(path("plain.qel"), path("to-plain.qel"));
    struct Case {
        const char* what;
        std::string name;
        int access;
        int result; // >= 0: a descriptor
        int code;
    };
    const Case cases[] = {
        {"a regular file", path("plain.qel"), O_RDONLY, 0, kErrNone},
        {"a regular file to read and change", path("plain.qel"), O_RDWR, 0, kErrNone},
        {"a link to a regular file", path("to-plain.qel"), O_RDONLY, 0, kErrNone},
        {"a FIFO without a writer", path("pipe.qel"), O_RDONLY, kNotRegularFile, kErrNotRegularFile},
        {"a FIFO to read and change", path("pipe.qel"), O_RDWR, kNotRegularFile, kErrNotRegularFile},
        {"a link to a FIFO", path("to-pipe.qel"), O_RDONLY, kNotRegularFile, kErrNotRegularFile},
        {"a directory", path("folder"), O_RDONLY, kNotRegularFile, kErrNotRegularFile},
        {"a device that never ends", "/dev/zero", O_RDONLY, kNotRegularFile, kErrNotRegularFile},
        {"a missing file", path("missing.qel"), O_RDONLY, -1, kErrFileMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetErrorState();
        setError(kErrDamagedFile);
        const int fd = openRegularFile(c.name, c.access);
        EXPECT_EQ(g_errorState.code, c.code);
        if (c.result >= 0) {
            ASSERT_GE(fd, 0);
            // Reads wait for data as ever; the descriptor goes to no child.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, c.access);
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            char bytes[16] = {};
            EXPECT_EQ(read(fd, bytes, sizeof bytes), 10);
            close(fd);
            continue;
        }
        EXPECT_EQ(fd, c.result);
        if (c.code == kErrNotRegularFile) {
            EXPECT_EQ(g_errorState.fileName, c.name) << "the message names the file";
        }
    }
    // The messages name the file and say what it is not, or that it is too large.
    static std::vector<std::string> shown;
    shown.clear();
    setMsgBoxHook([](const char* text, int, int, int) {
        shown.push_back(johabToUtf8(text));
        return 0;
    });
    for (const int code : {kErrNotRegularFile, kErrFileTooLarge}) {
        setErrorFileName("pipe.qel");
        setError(code);
        reportError();
    }
    resetErrorReport();
    EXPECT_EQ(shown,
              (std::vector<std::string>{"pipe.qel 는 일반 파일이 아닙니다.", "pipe.qel 는 너무 큰 파일입니다."}));
}

// A whole file read at once stops at a limit fitted to its format: a larger file (even a sparse
// one of 2 GB) is refused before a byte is read, with error 107 naming it; /dev/zero, a FIFO and a
// directory are refused by the open.
TEST_F(FileSystemTest, AWholeFileIsReadOnlyWithinItsLimit) {
    writeFile(path("small"), "twelve bytes");
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    writeFile(path("huge"), "");
    ASSERT_EQ(truncate(path("huge").c_str(), off_t{2} << 30), 0);
    struct Case {
        const char* what;
        std::string name;
        std::size_t limit;
        bool read;
        int code;
    };
    const Case cases[] = {
        {"a file within the limit", path("small"), 12, true, kErrNone},
        {"a file one byte over", path("small"), 11, false, kErrFileTooLarge},
        {"a sparse file of 2 GB", path("huge"), 1 << 20, false, kErrFileTooLarge},
        {"a device that never ends", "/dev/zero", 1 << 20, false, kErrNotRegularFile},
        {"a FIFO", path("pipe"), 1 << 20, false, kErrNotRegularFile},
        {"a missing file", path("missing"), 1 << 20, false, kErrFileMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetErrorState();
        std::string out = "left over";
        EXPECT_EQ(readRegularFile(c.name, c.limit, out), c.read);
        EXPECT_EQ(out, c.read ? "twelve bytes" : "");
        EXPECT_EQ(g_errorState.code, c.code);
        if (c.code == kErrFileTooLarge || c.code == kErrNotRegularFile) {
            EXPECT_EQ(g_errorState.fileName, c.name);
        }
    }
}

// The file layer's question names the file without its directory; a name too long for the line
// gives up its end, never the question, and never half a two-byte character.
TEST_F(FileSystemTest, AskFileQuestionNamesTheFileAndKeepsTheQuestionWhole) {
    static std::string asked;
    static int answer;
    g_fileUiHooks.askYesNo = [](const std::string& question, int defaultItem) {
        asked = question;
        EXPECT_EQ(defaultItem, 1);
        return answer;
    };
    const std::string question = " 파일을 덮어쓸까요?"_jh;
    for (int given : {0, 1, -1}) {
        answer = given;
        EXPECT_EQ(askFileQuestion(path("doc.qel"), question, 1), given);
        EXPECT_EQ(asked, "doc.qel" + question);
    }
    std::string longName;
    for (int i = 0; i < 40; ++i)
        longName += "가"_jh;
    askFileQuestion(path(longName + ".qel"), question, 1);
    EXPECT_LE(asked.size(), 79u);
    ASSERT_GT(asked.size(), question.size() + 3);
    EXPECT_EQ(asked.substr(asked.size() - question.size()), question);
    const std::string name = asked.substr(0, asked.size() - question.size());
    EXPECT_EQ(name.substr(name.size() - 3), "...");
    EXPECT_EQ((name.size() - 3) % 2, 0u) << "whole two-byte characters only";
    EXPECT_EQ(name.substr(0, name.size() - 3), longName.substr(0, name.size() - 3));
    // Without an interface nobody says yes.
    resetFileUiHooks();
    EXPECT_EQ(askFileQuestion(path("doc.qel"), question, 1), -1);
}

TEST_F(FileSystemTest, CompareFileTimes) {
    writeFile(path("old"), "");
    writeFile(path("new"), "");
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path("old").c_str(), times, 0);
    EXPECT_EQ(compareFileTimes(path("new"), path("old")), 1);
    EXPECT_EQ(compareFileTimes(path("old"), path("new")), -1);
    EXPECT_EQ(compareFileTimes(path("old"), path("old")), 0);
    setError(kErrDamagedFile);
    EXPECT_EQ(compareFileTimes(path("none"), path("old")), -1);
    EXPECT_EQ(g_errorState.code, 0);
    EXPECT_EQ(compareFileTimes(path("old"), path("none")), 1);
}

TEST_F(FileSystemTest, DescriptorLengthAndEndOfFile) {
    writeFile(path("f"), "abc");
    int fd = openFile(path("f"), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(getFileLength(fd), 3);
    EXPECT_FALSE(isFdAtEof(fd));
    char buffer[3];
    ASSERT_EQ(read(fd, buffer, 3), 3);
    EXPECT_TRUE(isFdAtEof(fd));
    close(fd);
    EXPECT_EQ(getFileLength(-1), 0);
}

TEST_F(FileSystemTest, RemoveMatchingFilesAndRename) {
    for (const char* name : {"_0P00001.$$$", "_0P00002.$$$", "_1P00001.$$$", "keep.txt"})
        writeFile(path(name), "");
    EXPECT_EQ(removeMatchingFiles(m_root + "/", "_0P*.*"), 2);
    EXPECT_TRUE(std::filesystem::exists(path("_1P00001.$$$")));
    EXPECT_EQ(renameFile(path("keep.txt"), path("kept.txt")), 0);
    EXPECT_TRUE(std::filesystem::exists(path("kept.txt")));
    EXPECT_EQ(renameFile(path("none"), path("x")), -1);
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
}

TEST_F(FileSystemTest, FileNameCaseStepsOverTwoByteCharacters) {
    // The second byte of 가 (0x88 0x61) is the letter 'a' and must stay lower case.
    std::string name = std::string("가"_jh) + "Ab.QEL";
    upperFileName(name);
    EXPECT_EQ(name, std::string("가"_jh) + "AB.QEL");
    lowerFileName(name);
    EXPECT_EQ(name, std::string("가"_jh) + "ab.qel");
    g_fileSysState.hangulNameMode = kHangulNamesOff;
    std::string plain = "\x88\x61";
    upperFileName(plain);
    EXPECT_EQ(plain, "\x88\x41");
}

TEST(ErrnoCodeMap, MapsErrnoAndClearsIt) {
    struct Case {
        int err;
        int expected;
    };
    // A number keeps its code where the table's text of it says its cause; errno 0 changes nothing.
    const Case cases[] = {{ENOENT, kErrFileMissing},
                          {EACCES, 13},
                          {EPERM, 1},
                          {EFBIG, 27},
                          {EROFS, 30},
                          {EXDEV, 22},
                          {EIO, kErrIo},
                          {EEXIST, kErrFileExists},
                          {0, 77},
                          {49, kErrCustom},
                          {ESRCH, kErrCustom},
                          {200, kErrCustom}};
    for (const Case& c : cases) {
        setError(77);
        errno = c.err;
        setErrFromErrno();
        EXPECT_EQ(g_errorState.code, c.expected) << c.err;
        EXPECT_EQ(errno, 0);
    }
}

} // namespace
} // namespace qel

/*
 * Checks how the program names and finds files: temporary and untitled names, descriptions from a
 * side file, full paths, and the search for a data file that ends in a question to the user. The
 * functions under test keep state in globals such as g_fileNameState, g_docWindows and
 * g_curDirState, and some depend on the process's current directory. The steps within a test
 * therefore run in a fixed order: a counter, a flag or a file left by one step decides what a
 * later one expects.
 */
#include "tests/support/storage_test_support.h"

#include "base/johab_literal.h"
#include "base/temp_registry.h"
#include "core/doc_slot.h"
#include "storage/file_history.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace qel {
namespace {

using namespace literals;
using test::runAndRead;
using test::trimmed;
using test::writeFile;

class FileNamesTest : public test::StorageFixture {};

TEST_F(FileNamesTest, TemporariesAreUniqueExclusiveAndPrivate) {
    const std::string temp = installDir(kDirTemp);
    EXPECT_EQ(trimmed(runAndRead("stat -c %a " + temp)), "700");
    std::string first;
    std::string second;
    ASSERT_EQ(makeTempName(temp, first), 0);
    ASSERT_EQ(makeTempName(temp, second), 0);
    // The name is an underscore, the window number, P and the counter as five hex digits. The
    // expected values need a counter that starts at 0 and window 0 as the current one.
    EXPECT_EQ(first, temp + "_0P00000.$$$");
    EXPECT_EQ(second, temp + "_0P00001.$$$");
    // They are the program's own, so a document may have them deleted.
    EXPECT_TRUE(isOwnTempFile(first));
    // Both exist already, readable by their owner only, so nobody can take the name in between.
    EXPECT_EQ(trimmed(runAndRead("stat -c %a '" + first + "' '" + second + "'")), "600\n600");

    // An existing name is skipped; the extension asked for is kept.
    writeFile(temp + "_0P00002.pcx", "");
    std::string third;
    ASSERT_EQ(makeTempName(temp, third, ".pcx"), 0);
    EXPECT_EQ(third, temp + "_0P00003.pcx");

    // The counter wraps after fffff; the window number comes from the document windows.
    g_fileNameState.tempCounter = 0xFFFFF;
    // Window 1 changes the prefix to _1P, so the wrapped counter finds 00000 free although
    // _0P00000.$$$ exists.
    g_docWindows.curWin = 1;
    std::string wrapped;
    ASSERT_EQ(makeTempName(temp, wrapped), 0);
    EXPECT_EQ(wrapped, temp + "_1Pfffff.$$$");
    ASSERT_EQ(makeTempName(temp, wrapped), 0);
    EXPECT_EQ(wrapped, temp + "_1P00000.$$$");

    // A directory that cannot take files is a failure, not an endless search.
    std::string none;
    EXPECT_EQ(makeTempName(path("missing/"), none), -1);
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
}

TEST_F(FileNamesTest, TwoRunsMakingTemporariesAtOnceNeverShareAName) {
    const std::string temp = installDir(kDirTemp);
    // The child starts with a copy of the parent's counter, so both try the same names, and the
    // creation of the file has to decide who gets each one.
    pid_t pid = fork();
    if (pid == 0) {
        std::string name;
        for (int i = 0; i < 200; ++i)
            if (makeTempName(temp, name) != 0)
                _exit(1);
        // Leaving by _exit keeps the child out of the rest of the test and the framework's own
        // cleanup.
        _exit(0);
    }
    std::string name;
    int made = 0;
    for (int i = 0; i < 200; ++i)
        made += makeTempName(temp, name) == 0;
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(made, 200);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(trimmed(runAndRead("ls " + temp + " | wc -l")), "400");
}

// An empty description also means that the read must return false.
struct DescriptionCase {
    const char* file;
    const char* description;
};

TEST_F(FileNamesTest, DescriptionsAreReadFromDescriptIon) {
    std::filesystem::create_directories(path("docs"));
    // The lines cover CRLF and bare LF endings, a name without a description, one followed by a
    // blank only, and a byte 4, at which the description ends.
    writeFile(path("docs/descript.ion"), "report.qel Annual report\r\n"
                                         "nodesc\n"
                                         "Letter.qel Capitalised\n"
                                         "page.html Web page\x04 rest\n"
                                         "empty.qel \n");
    const DescriptionCase cases[] = {
        {"report.qel", "Annual report"}, {"letter.qel", ""}, // names compare exactly
        {"page.html", "Web page"},       {"empty.qel", ""},  {"nodesc", ""}, {"missing.qel", ""},
    };
    for (const DescriptionCase& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(readFileDescription(path("docs/") + c.file, out), *c.description != '\0') << c.file;
        EXPECT_EQ(out, c.description) << c.file;
    }
    // A directory without a description file costs one failed open, then none until re-armed.
    std::filesystem::create_directories(path("bare"));
    std::string out;
    EXPECT_FALSE(readFileDescription(path("bare/a.qel"), out));
    EXPECT_FALSE(g_fileNameState.descriptionFlag);
    // This directory has a description for the file, but the flag cleared by the failed open above
    // keeps it from being read.
    EXPECT_FALSE(readFileDescription(path("docs/report.qel"), out));
    g_fileNameState.descriptionFlag = true;
    EXPECT_TRUE(readFileDescription(path("docs/report.qel"), out));
}

TEST_F(FileNamesTest, UntitledNamesAlternateBetweenTheWindows) {
    auto setOtherName = [](const char* name) { g_docWindows.slots[1].fileName = name; };
    g_docWindows.curWin = 0;
    std::string cwd = std::filesystem::current_path().string();
    setOtherName("");
    EXPECT_EQ(makeNonameName(), cwd + "/noname01.qel");
    // Another directory and capitals still count as the same name: only the file name is compared,
    // without regard to case.
    setOtherName("/x/NONAME01.QEL");
    EXPECT_EQ(makeNonameName(), cwd + "/noname02.qel");
    setOtherName("/x/noname02.qel");
    EXPECT_EQ(makeNonameName(), cwd + "/noname01.qel");

    // A name a file, an auto-save copy or a copy waiting to be offered back has is passed over:
    // the new document's copy would take that one's place.
    setOtherName("");
    writeFile(cwd + "/noname01.qel", "a file of that name");
    EXPECT_EQ(makeNonameName(), cwd + "/noname02.qel");
    writeFile(cwd + "/noname02.asv", "a copy the user kept");
    EXPECT_EQ(makeNonameName(), cwd + "/noname03.qel");
    // No file is made here: the history entry alone rules out 03, as the file did 01 and the .asv
    // copy 02. The other window then takes 04, which leaves 05.
    addToHistory(cwd + "/noname03.qel", kHistoryAutoSaved);
    EXPECT_EQ(makeNonameName(), cwd + "/noname04.qel");
    setOtherName((cwd + "/noname04.qel").c_str());
    EXPECT_EQ(makeNonameName(), cwd + "/noname05.qel");
}

TEST_F(FileNamesTest, FullPathsAndTheRememberedCurrentDirectory) {
    std::string cwd = std::filesystem::current_path().string();
    std::string relative = "sub/page.html";
    EXPECT_EQ(makeFullPath(relative), cwd + "/sub/page.html");
    std::string absolute = "/etc/x.conf";
    EXPECT_EQ(makeFullPath(absolute), "/etc/x.conf");
    std::string home = "~/x.qel";
    EXPECT_EQ(makeFullPath(home), "~/x.qel");

    std::filesystem::create_directories(path("docs"));
    ASSERT_TRUE(setCurDir("", path("docs")));
    EXPECT_EQ(g_curDirState.curDirStr, path("docs/"));
    // Moving the process to / separates two notions: makePathInCurDir goes by the remembered
    // directory, fetchCurDir by the process's own.
    std::filesystem::current_path("/");
    std::string name = "a.qel";
    EXPECT_EQ(makePathInCurDir(name), path("docs/a.qel"));
    std::string root;
    ASSERT_TRUE(fetchCurDir("", root));
    EXPECT_EQ(root, "/");
    EXPECT_FALSE(setCurDir("", path("none")));
    EXPECT_EQ(g_curDirState.curDirStr, path("docs/"));
}

TEST_F(FileNamesTest, EnterAndLeaveTheDirectoryOfASideFile) {
    std::filesystem::create_directories(path("pics"));
    std::string start = std::filesystem::current_path().string();
    // The first path's directory wins over the default's. Enter has to come before leave, since
    // leave returns to the directory that was current then and stores the chosen file's directory
    // as the new default.
    ASSERT_TRUE(enterFileDir(path("pics/a.pcx"), path("other/b.pcx")));
    EXPECT_EQ(std::filesystem::current_path(), path("pics"));
    std::string defaultPath = path("other/b.pcx");
    leaveFileDir(path("pics/chosen.pcx"), defaultPath);
    EXPECT_EQ(defaultPath, path("pics/"));
    EXPECT_EQ(std::filesystem::current_path(), start);
}

TEST_F(FileNamesTest, FindAndOpenFileTriesThePlacesInOrderThenAsks) {
    std::filesystem::create_directories(path("docdir"));
    std::filesystem::create_directories(path("given"));
    std::filesystem::create_directories(path("typed"));
    writeFile(path("typed/merge.dbf"), "typed");
    // Static, so that the lambda can use them without a capture.
    static std::vector<std::string> questions;
    static std::string typedDir;
    g_fileUiHooks.promptDir = [](const std::string& question, std::string& dir, int helpTopic) {
        EXPECT_EQ(helpTopic, 77);
        questions.push_back(question);
        if (typedDir.empty())
            return false;
        dir = typedDir;
        return true;
    };
    // Only the directory of this name matters to the search; the letter itself is not created.
    g_docWindows.slots[0].fileName = path("docdir/letter.qel");

    // Found in the given directory, with the name lower-cased on the way.
    writeFile(path("given/merge.dbf"), "given");
    std::string dir = path("given/");
    std::string name = "MERGE.DBF";
    int fd = findAndOpenFile(dir, name, "%s%s?", 77);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(name, path("given/merge.dbf"));
    EXPECT_TRUE(questions.empty());

    // The document's directory comes first.
    writeFile(path("docdir/merge.dbf"), "doc");
    // A successful search replaced the name with the full path, so it is set again before the next
    // one.
    name = "merge.dbf";
    fd = findAndOpenFile(dir, name, "%s%s?", 77);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(name, path("docdir/merge.dbf"));

    // Nowhere known: the user is asked; a typed file name counts as its directory.
    std::filesystem::remove(path("docdir/merge.dbf"));
    std::filesystem::remove(path("given/merge.dbf"));
    typedDir = path("typed/merge.dbf");
    name = "merge.dbf";
    fd = findAndOpenFile(dir, name, "%s%s?", 77);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(name, path("typed/merge.dbf"));
    // The directory is an output too: it now holds the place of the typed file, so it is set back
    // before the next search.
    EXPECT_EQ(dir, path("typed/"));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "merge.dbf?");

    // Esc gives up; locateFile reports the same without a descriptor.
    typedDir.clear();
    name = "absent.dbf";
    dir = path("given/");
    // An old error is planted, so the check for 0 at the end shows that giving up clears it.
    setError(kErrDamagedFile);
    EXPECT_EQ(findAndOpenFile(dir, name, "%s%s?", 77), -1);
    EXPECT_FALSE(locateFile(dir, name, "%s%s?", 77));
    EXPECT_EQ(g_errorState.code, 0);
}

} // namespace
} // namespace qel

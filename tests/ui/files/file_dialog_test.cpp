// The file dialog on a fixture directory: the five sort orders, the name comparison behind them,
// sorting from the dialog itself, and the copy, rename and delete actions on a listed file.
#include "base/ini_reader.h"
#include "core/bridge/help_topic_ids.h"
#include "tests/support/file_cmd_fixture.h"

#include "ui/menus/menu_engine.h"

namespace qel::test {
namespace {

// Checks the file dialog against real files in a scratch directory. Some tests call the listing
// and file actions directly, while others run the whole dialog or the open command. Both routes
// leave their rows in the shared g_fileDlg, which the helpers here read back. Input is scripted,
// so keys are queued before the call that reads them, and the key queue is then checked for reads
// past its end or for leftovers. A listing must be read before a row is looked up in it, and the
// actions take that row's index.
class FileDialogTest : public FileCmdFixture {
protected:
    // Files of known sizes, dates and descriptions, and two directories.
    void makeFixtureDir() {
        // The names are chosen so that the sort orders differ: b2 and b10 separate number order
        // from plain character order, and c.dat and descript.ion get no description. zdir is made
        // before adir, so creation order cannot pass for name order.
        std::filesystem::create_directory(path("list"));
        struct File {
            const char* name;
            std::size_t size;
            int year, month, day;
        };
        const File files[] = {
            {"b2.txt", 3000, 2021, 5, 1},
            {"b10.txt", 500, 2023, 1, 1},
            {"a.dat", 10000, 2022, 6, 15},
            {"c.dat", 2048, 2020, 1, 1},
        };
        for (const File& f : files) {
            writeFile(path("list/") + f.name, std::string(f.size, 'x'));
            // The date is set after the contents are written, because writing a file moves its
            // modification time to the present.
            setFileTime(path("list/") + f.name, f.year, f.month, f.day);
        }
        writeFile(path("list/descript.ion"), "b2.txt Beta\nb10.txt Alpha\na.dat Gamma\n");
        // 2019 makes the list file itself the oldest, and its 38 bytes make it the smallest, so it
        // is the last file by date and by size.
        setFileTime(path("list/descript.ion"), 2019, 3, 3);
        std::filesystem::create_directory(path("list/zdir"));
        std::filesystem::create_directory(path("list/adir"));
    }

    // The rows are one packed buffer of fixed-size records without separators, so row i starts at
    // i * kFileRowSize. Names come back as displayed, with "/" before a directory.
    static std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < g_fileDlg.rowCount; ++i) {
            std::string name;
            rowName(g_fileDlg.rows.data() + kFileRowSize * static_cast<std::size_t>(i), name);
            names.push_back(name);
        }
        return names;
    }

    // Searches the full names, which run parallel to the rows, so the index found serves for both.
    // Gives -1 when the name is not listed; a caller that turns the result into a buffer offset
    // has to rule that out first.
    static int rowOf(const std::string& fullName) {
        for (int i = 0; i < g_fileDlg.rowCount; ++i)
            if (g_fileDlg.fullNames[static_cast<std::size_t>(i)] == fullName)
                return i;
        return -1;
    }
};

TEST_F(FileDialogTest, TheFiveSortOrdersGiveTheirRowOrders) {
    makeFixtureDir();
    struct Case {
        int order;
        std::vector<std::string> rows;
    };
    // The parent stays first and the directories last in every order; only the files between them
    // move. Size runs from the largest down (10000, 3000, 2048, 500, 38) and date from the newest
    // down. Files without a description precede Alpha, Beta and Gamma, and files with the same
    // extension fall back to name order, b2 before b10.
    const Case cases[] = {
        {kSortByName, {"/..", "a.dat", "b2.txt", "b10.txt", "c.dat", "descript.ion", "/adir", "/zdir"}},
        {kSortByDescription, {"/..", "c.dat", "descript.ion", "b10.txt", "b2.txt", "a.dat", "/adir", "/zdir"}},
        {kSortByExtension, {"/..", "a.dat", "c.dat", "descript.ion", "b2.txt", "b10.txt", "/adir", "/zdir"}},
        {kSortBySize, {"/..", "a.dat", "b2.txt", "c.dat", "b10.txt", "descript.ion", "/adir", "/zdir"}},
        {kSortByDate, {"/..", "b10.txt", "a.dat", "b2.txt", "c.dat", "descript.ion", "/adir", "/zdir"}},
    };
    for (const Case& c : cases) {
        g_config.set(cfg::kFileSortOrder, static_cast<uint8_t>(c.order));
        ASSERT_TRUE(readFileListing(path("list/*.*"), true));
        EXPECT_EQ(listedNames(), c.rows) << "order " << c.order;
    }
    // The rows carry size, date and description in their columns.
    const int row = rowOf("b2.txt");
    ASSERT_GE(row, 0);
    // The whole record is compared, padding included, so a column that shifts by one byte fails.
    // The 3000 bytes of b2.txt appear as 3.
    EXPECT_EQ(std::string(g_fileDlg.rows.data() + kFileRowSize * static_cast<std::size_t>(row), kFileRowSize),
              "b2.txt          3 21/05/01 12:00 Beta                   ");
}

// The file dialog with titles shows the descriptions of "descript.ion", which is read only up to
// 1 MiB like the other text lists: a larger one (a byte more, or 2 GB) is damaged at once and the
// files are listed without descriptions, even when the description asked for stands in its first
// line.
TEST_F(FileDialogTest, ADescriptionListLargerThanOneMebibyteIsNotRead) {
    makeFixtureDir();
    // The dialog is given the bare pattern "*.*", so the current directory decides what it lists.
    setCurDir("", path("list"));
    const std::string list = path("list/descript.ion");
    const struct {
        const char* what;
        std::uintmax_t size;
        const char* shown; // the description column of b2.txt
    } cases[] = {
        {"1 MiB", kIniFileMaxBytes, "Beta                   "},
        {"a byte more", kIniFileMaxBytes + 1, "                       "},
        {"2 GB", std::uintmax_t{2} << 30, "                       "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(list, "b2.txt Beta\nb10.txt Alpha\na.dat Gamma\n");
        // Growing the file pads it with zero bytes after the three lines. The Beta entry therefore
        // stays intact at the front, and only the size can make the description disappear.
        std::filesystem::resize_file(list, c.size);
        g_config.set(cfg::kShowFileTitles, 1);
        // The list file changes behind the dialog's back between cases, so the listing is flagged
        // as changed to keep rows from an earlier case out of this one.
        g_fileSysState.fileListChanged = true;
        type("\x1b");
        std::string name = "*.*";
        std::string pattern;
        EXPECT_EQ(runFileDlg(0, 0, "?", name, pattern, false, help_topic::kDocFileDialog), kFileDlgCancelled);
        EXPECT_EQ(keys().overruns(), 0);
        const int row = rowOf("b2.txt");
        ASSERT_GE(row, 0);
        // The description column starts at offset 33, after the name, size, date and time, and its
        // 23 bytes run to the end of the 56-byte row.
        EXPECT_EQ(std::string(g_fileDlg.rows.data() + kFileRowSize * static_cast<std::size_t>(row) + 33, 23), c.shown);
    }
}

TEST_F(FileDialogTest, NamesCompareWithTheirNumbersAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Digit runs compare by value: 2 is below 10, 02 equals 2, and in x9y against x10a the 9 and
    // 10 decide before y and a are reached. A prefix sorts before the longer name. Byte 0xB0 must
    // count as 176, above 'a' at 97; read as a signed char it would be -80 and sort first.
    const Case cases[] = {
        {"file2", "file10", -1}, {"file10", "file2", 1}, {"file02", "file2", 0}, {"abc", "abd", -1},
        {"ab", "abc", -1},       {"x9y", "x10a", -1},    {"\xB0", "a", 1},       {"same", "same", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(natCompare(c.a, c.b, 56), c.expected) << c.a << " " << c.b;
    // The third argument limits the comparison: with 3, the differing X and Y in fourth place are
    // not looked at.
    EXPECT_EQ(natCompare("abcX", "abcY", 3), 0);
}

// Choosing an order re-sorts the list but leaves the dialog open, hence the separate Esc.
// Cancelling the dialog does not undo the choice: the configuration still holds the size order
// afterwards.
TEST_F(FileDialogTest, TheSortMenuReordersTheListAndIsRemembered) {
    makeFixtureDir();
    setCurDir("", path("list"));
    press(XK_Tab, kModShift); // the sort menu
    press(XK_Down);
    press(XK_Down);
    press(XK_Down);
    type("\r"); // by size
    type("\x1b");
    std::string name = "*.*";
    std::string pattern;
    EXPECT_EQ(runFileDlg(0, 0, "?", name, pattern, false, help_topic::kDocFileDialog), kFileDlgCancelled);
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_EQ(g_config.get(cfg::kFileSortOrder), kSortBySize);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"/..", "a.dat", "b2.txt", "c.dat", "b10.txt", "descript.ion",
                                                       "/adir", "/zdir"}));
}

// The name argument works both ways: it brings in the field's text and takes back the full path. A
// name that matches no file is still a valid result, told apart from an existing one by the return
// code.
TEST_F(FileDialogTest, ANameWithoutWildcardEndsTheDialogAtOnce) {
    makeFixtureDir();
    setCurDir("", path("list"));
    struct Case {
        const char* field;
        int result;
        std::string chosen;
    };
    const Case cases[] = {
        {"a.dat", kFileDlgExisting, path("list/a.dat")},
        {"new.dat", kFileDlgNewName, path("list/new.dat")},
        {"report", kFileDlgNewName, path("list/report.qel")}, // the default extension
    };
    for (const Case& c : cases) {
        std::string name = c.field;
        std::string pattern;
        EXPECT_EQ(runFileDlg(0, 0, "?", name, pattern, false, help_topic::kDocFileDialog), c.result) << c.field;
        EXPECT_EQ(name, c.chosen);
    }
    // No key was scripted, so a dialog that had stopped to wait for input would show up here as an
    // overrun.
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(FileDialogTest, AUtf8NameAnotherProgramMadeIsListedInJohabAndOpens) {
    std::filesystem::create_directory(path("py"));
    saveSampleDoc("py/letter.qel", "named by python");
    // python3 gives the document a Hangul name with a blank, written as its UTF-8 bytes.
    const std::string rename = "python3 -c \"import os,sys; d=sys.argv[1].encode(); os.rename(d+b'/letter.qel', "
                               "d+'/\\uc548\\ub155 \\ud558\\uc138\\uc694.qel'.encode('utf-8'))\" " +
                               path("py");
    // The script works on byte paths, so the name on disk is exact UTF-8 whatever the locale. A
    // machine without python3 fails here.
    ASSERT_EQ(std::system(rename.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(path("py/안녕 하세요.qel")));
    // With the sample closed first, the window name and text checked below have to come from the
    // open.
    ASSERT_TRUE(closeDocCmd());
    ASSERT_TRUE(setCurDir("", path("py")));
    press(XK_Right); // the parent, then the document
    type("\r");
    ASSERT_TRUE(openDocCmd(nullptr)) << g_errorState.code;
    EXPECT_EQ(keys().overruns(), 0);
    // Inside the program the Hangul part is held in Johab, although the directory entry is UTF-8;
    // the listing and the window name are both compared in that form.
    const std::string name = johab("안녕 하세요") + ".qel";
    EXPECT_EQ(rowOf(name), 1);
    EXPECT_EQ(winName(), path("py/") + name);
    EXPECT_EQ(ringTexts(curDocSlot().paraList)[0], "named by python");
}

// The name must reach the open whole: cut at its first blank it would be "my", which is not the
// saved file.
TEST_F(FileDialogTest, ANameWithBlanksTypedInTheDialogOpens) {
    saveSampleDoc("my letter.qel", "blanks in the name");
    ASSERT_TRUE(closeDocCmd());
    press(XK_o, kModAlt); // the name prompt
    type("my letter.qel\r");
    ASSERT_TRUE(openDocCmd(nullptr)) << g_errorState.code;
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(winName(), path("my letter.qel"));
    EXPECT_EQ(ringTexts(curDocSlot().paraList)[0], "blanks in the name");
}

TEST_F(FileDialogTest, CopyingAFileOntoItselfIsRefused) {
    writeFile(path("x"), "the only copy");
    ASSERT_TRUE(readFileListing(path("*.*"), false));
    const int row = rowOf("x");
    ASSERT_GE(row, 0);
    MenuDesc list;
    // "./x" is spelled differently from "x" but leads to the same file, so comparing the two names
    // as text would not catch it.
    type("./x\r");
    EXPECT_FALSE(copyListedFile(list, row));
    EXPECT_EQ(g_errorState.code, kErrFileExists);
    EXPECT_EQ(readFile(path("x")), "the only copy");
    EXPECT_EQ(keys().overruns(), 0);
    // Looks for leftovers: a refused copy must not leave a partial or temporary file beside the
    // original. Directories are let through.
    for (const auto& entry : std::filesystem::directory_iterator(m_root))
        EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "x") << entry.path();
}

TEST_F(FileDialogTest, CopyingOverAnotherFileAsksFirst) {
    writeFile(path("x"), "source");
    struct Case {
        const char* answer;
        bool copied;
    };
    for (const Case& c : {Case{"n", false}, Case{"y", true}}) {
        // The target is written anew for each answer, so the "yes" round starts from "target"
        // again.
        writeFile(path("y"), "target");
        ASSERT_TRUE(readFileListing(path("*.*"), false));
        MenuDesc list;
        type("y\r");
        // The answer is queued behind the target name, since the question comes once the name is
        // known to be taken.
        type(c.answer);
        EXPECT_EQ(copyListedFile(list, rowOf("x")), c.copied) << c.answer;
        EXPECT_EQ(readFile(path("y")), c.copied ? "source" : "target") << c.answer;
        EXPECT_TRUE(keys().empty());
    }
    // Into another directory: the copy exists, but this listing does not show it.
    std::filesystem::create_directory(path("other"));
    ASSERT_TRUE(readFileListing(path("*.*"), false));
    MenuDesc list;
    type("other/\r"); // relative to the working directory, the scratch directory
    // False does not mean failure here, as the next check finds the copy. A target ending in "/"
    // keeps the source's name, giving other/x.
    EXPECT_FALSE(copyListedFile(list, rowOf("x")));
    EXPECT_EQ(readFile(path("other/x")), "source");
}

TEST_F(FileDialogTest, RenamingOntoAnExistingFileLeavesBoth) {
    writeFile(path("x"), "first");
    writeFile(path("y"), "second");
    ASSERT_TRUE(readFileListing(path("*.*"), false));
    MenuDesc list;
    // Unlike a copy, a rename onto a taken name asks nothing: it fails with an error, so no answer
    // is scripted.
    type("y\r");
    EXPECT_FALSE(renameListedFile(list, rowOf("x")));
    EXPECT_EQ(g_errorState.code, kErrFileExists);
    EXPECT_EQ(readFile(path("x")), "first");
    EXPECT_EQ(readFile(path("y")), "second");
    setError(kErrNone); // reported before the next key is read

    // The refused rename left x in place, so the same listing still serves for this second try.
    type("z\r");
    EXPECT_TRUE(renameListedFile(list, rowOf("x")));
    EXPECT_EQ(readFile(path("z")), "first");
    EXPECT_FALSE(std::filesystem::exists(path("x")));

    // A new name with blanks is taken as typed.
    ASSERT_TRUE(readFileListing(path("*.*"), false));
    type("new name z\r");
    EXPECT_TRUE(renameListedFile(list, rowOf("z")));
    EXPECT_EQ(readFile(path("new name z")), "first");
}

TEST_F(FileDialogTest, DeletingAsksWithNoPreselected) {
    writeFile(path("x"), "keep me");
    ASSERT_TRUE(readFileListing(path("*.*"), false));
    MenuDesc list;
    type("\r"); // the highlighted answer: no
    EXPECT_FALSE(deleteListedFile(list, rowOf("x")));
    EXPECT_TRUE(std::filesystem::exists(path("x")));
    // The letter answers by itself, without Enter. The earlier "no" changed nothing, so the row is
    // still valid.
    type("y");
    EXPECT_TRUE(deleteListedFile(list, rowOf("x")));
    EXPECT_FALSE(std::filesystem::exists(path("x")));
    // Directory rows are never acted on.
    std::filesystem::create_directory(path("d"));
    ASSERT_TRUE(readFileListing(path("*.*"), false));
    EXPECT_FALSE(deleteListedFile(list, rowOf("d")));
    EXPECT_TRUE(std::filesystem::exists(path("d")));
}

} // namespace
} // namespace qel::test

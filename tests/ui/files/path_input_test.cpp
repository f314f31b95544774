/*
 * Runs checkPathInput over a table of typed paths for fields that write, open or name a directory,
 * against real files and directories made by the fixture. The function edits the text in place and
 * answers whether it is accepted, so a row gives the answer and, where it matters, the text left
 * behind. docs, docs/a.qel and .hidden have to exist before the loop, since the same path can be
 * accepted or refused by what stands on the disk.
 */
#include "tests/support/storage_test_support.h"

#include "ui/files/path_input.h"

namespace qel {
namespace {

using test::writeFile;

class PathInputTest : public test::StorageFixture {};

struct PathInputCase {
    const char* what;
    std::string field;
    int kind;
    bool accepted;
    std::string after; // empty: not checked
};

TEST_F(PathInputTest, CheckPathInputTable) {
    std::filesystem::create_directories(path("docs"));
    std::filesystem::create_directories(path(".hidden"));
    writeFile(path("docs/a.qel"), "");
    std::string home = getHomeDir();
    // The kind decides: docs is refused as a file to write, yet becomes docs/ when opened or named
    // as a directory. Blanks at the end go, those inside a name stay.
    const PathInputCase cases[] = {
        {"empty", "   ", kPathInputWrite, true, ""},
        {"root", "/", kPathInputOpen, true, "/"},
        {"home", "~/", kPathInputDir, true, home + "/"},
        {"parent", "..", kPathInputDir, true, "../"},
        {"existing file to write", path("docs/a.qel"), kPathInputWrite, true, ""},
        {"directory to write", path("docs"), kPathInputWrite, false, ""},
        {"new file to write", path("docs/new.qel"), kPathInputWrite, true, ""},
        {"directory to open", path("docs"), kPathInputOpen, true, path("docs/")},
        {"extension after directory", path("docs/.qel"), kPathInputOpen, true, path("docs/*.qel")},
        {"bare extension", ".qel", kPathInputOpen, true, "*.qel"},
        {"open in missing directory", path("none/x.qel"), kPathInputOpen, false, ""},
        {"open new name in existing directory", path("docs/b.qel"), kPathInputOpen, true, ""},
        {"relative parent path", "../x.qel", kPathInputOpen, true, "../x.qel"},
        {"existing directory", path("docs"), kPathInputDir, true, path("docs/")},
        {"hidden directory", path(".hidden"), kPathInputDir, true, path(".hidden/")},
        {"missing directory", path("none"), kPathInputDir, false, ""},
        {"blank inside", path("docs/two words.qel") + "  ", kPathInputWrite, true, path("docs/two words.qel")},
        {"blank inside a directory to open", path("docs/my dir"), kPathInputOpen, true, path("docs/my dir")},
        {"trailing blanks vanish", path("docs") + "  ", kPathInputDir, true, path("docs/")},
    };
    for (const PathInputCase& c : cases) {
        // Set afresh for each row, so that an error pending from earlier work is seen to survive
        // both accepted and refused input.
        setError(kErrDamagedFile);
        std::string field = c.field;
        EXPECT_EQ(checkPathInput(field, c.kind), c.accepted) << c.what;
        if (!c.after.empty()) {
            EXPECT_EQ(field, c.after) << c.what;
        }
        EXPECT_EQ(g_errorState.code, kErrDamagedFile) << c.what;
    }
    // The creatability probe leaves nothing behind in the user directory.
    EXPECT_TRUE(std::filesystem::is_empty(path("user")));
}

} // namespace
} // namespace qel

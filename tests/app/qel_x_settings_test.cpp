// The built program under its own Xvfb with settings files no command could have written: a zoom
// of 32767 layout units a pixel in the user's settings or in the working directory's still opens
// the window at once, and standard error names the field; a working directory's settings file
// that names a shared directory to start in does not move the untitled document's auto-save copy
// there.
#include "tests/support/app_test_support.h"
#include "tests/support/qel_window_session.h"

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qel::test {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(QelSettingsWindowTest, AZoomNoCommandCouldSetStillOpensTheWindow) {
    for (const bool inWorkDir : {false, true}) {
        SCOPED_TRACE(inWorkDir ? "the working directory's settings" : "the user's settings");
        QelRun qel;
        const std::string settings = (inWorkDir ? qel.workDir() : qel.userDir()) + "/qel.cfg";
        writeSettingsFile(settings, {{"zoom", "32767"}, {"clock", "0"}});
        ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
        const std::string errors = qel.rootDir() + "/errors.txt";
        {
            QelWindowSession session(qel, {}, errors);
            ASSERT_TRUE(session.hasWindow()) << "the window never appeared";
            session.keys({"alt+x"});
            ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
        }
        EXPECT_NE(readText(errors).find("qel.cfg: zoom = 32767 is out of range: 15 is used"), std::string::npos)
            << readText(errors);
    }
}

// The settings file beside a received document names a directory anybody may write to as the one
// to start in: an untitled document made after the start and typed into is saved aside (on
// SIGTERM) in the directory the user started in, nothing goes to the named one, and standard error
// names the fields.
TEST(QelSettingsWindowTest, AWorkingDirectorySettingsFileDoesNotMoveTheAutoSaveCopy) {
    QelRun qel;
    const std::string shared = qel.rootDir() + "/shared";
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
    const std::string local = qel.workDir() + "/qel.cfg";
    writeSettingsFile(local, {{"autosave_idle_seconds", "0"},
                              {"autosave_minutes", "0"},
                              {"start_dir_drive", "1"},
                              {"start_directory", "../shared"}});
    ASSERT_EQ(::chmod(local.c_str(), 0600), 0);
    const std::string errors = qel.rootDir() + "/errors.txt";
    {
        QelWindowSession session(qel, {}, errors);
        ASSERT_TRUE(session.hasWindow()) << "the window never appeared";
        // Ctrl+W V splits the screen: the second window holds a new untitled document.
        session.keys({"ctrl+w", "v"});
        session.type("An untitled letter");
        ASSERT_TRUE(session.program().sendSignal(SIGTERM));
        ASSERT_TRUE(session.waitForExit()) << "the signal did not end the program";
    }
    EXPECT_TRUE(QelRun::filesIn(shared).empty()) << "written into the named directory: " << QelRun::filesIn(shared)[0];
    bool savedAside = false;
    for (const std::string& name : QelRun::filesIn(qel.workDir()))
        savedAside = savedAside || std::filesystem::path(name).extension() == ".asv";
    EXPECT_TRUE(savedAside) << "no auto-save copy in the directory the user started in";
    EXPECT_NE(readText(errors).find("qel.cfg: not used: start_dir_drive, start_directory;"), std::string::npos)
        << readText(errors);
}

} // namespace
} // namespace qel::test

// The built program with its window under its own Xvfb: a termination signal (SIGTERM, SIGHUP)
// saves the changed document aside to its auto-save copy before the program ends, as losing the
// X server does; a batch print started where a display is open reports its errors on the
// standard error without waiting for a key that no script will press, and leaves the window
// settings alone, which only a window session writes, into the user directory.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/qel_window_session.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qel::test {
namespace {

using qel::test::QelRun;

bool contains(const Units& haystack, const Units& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class QelSignalTest : public DocFileFixture {};

TEST_F(QelSignalTest, ATerminationSignalSavesTheChangedDocumentAsideAndEnds) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        QelRun qel;
        const std::string doc = qel.workDir() + "/letter.qel";
        installDocRing(textRing("Hello QEL"));
        ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        // No auto-save of its own: the copy can only come from the signal.
        writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
        const std::string asv = std::filesystem::path(doc).replace_extension(".asv").string();
        {
            QelWindowSession session(qel, {doc});
            ASSERT_TRUE(session.hasWindow());
            session.keys({"End", "shift+space"});
            session.type(" signal");
            ASSERT_FALSE(std::filesystem::exists(asv));
            ASSERT_TRUE(session.program().sendSignal(signal));
            ASSERT_TRUE(session.waitForExit()) << "the signal did not end the program";
            EXPECT_TRUE(WIFSIGNALED(session.program().waitStatus()) &&
                        WTERMSIG(session.program().waitStatus()) == signal)
                << "wait status " << session.program().waitStatus();
        }
        ASSERT_TRUE(std::filesystem::exists(asv)) << "the changed document was not saved aside";
        ASSERT_EQ(loadDocFile(asv.c_str(), kLoadOpen), 1);
        EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("Hello QEL signal")));
        ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
        EXPECT_FALSE(contains(docUnits(), unitsFromUtf8("signal"))) << "the document itself is as it was saved";
        // The run was cleaned up: nothing of it is left in the temporary directory.
        std::vector<std::string> left = QelRun::filesIn(qel.tempDir());
        std::erase(left, std::string("qel.fsv"));
        EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? "" : left.front());
    }
}

TEST_F(QelSignalTest, ABatchPrintWithADisplayReportsItsErrorsWithoutWaitingForAKey) {
    const struct {
        const char* what;
        std::function<void(const QelRun&)> prepare;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {"a missing document", [](const QelRun&) {}, {"-b", "missing.qel"}, "missing.qel 파일이 없습니다."},
        {"a damaged document",
         [](const QelRun& qel) {
             installDocRing(textRing("A letter cut short"));
             const std::string letter = qel.workDir() + "/letter.qel";
             ASSERT_EQ(saveDocFile(letter.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
             std::ifstream in(letter, std::ios::binary);
             const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             std::ofstream(qel.workDir() + "/damaged.qel", std::ios::binary) << whole.substr(0, whole.size() / 2);
         },
         {"-b", "damaged.qel"},
         "damaged.qel 는 손상된 파일입니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        c.prepare(qel);
        const std::string errorFile = qel.workDir() + "/../stderr.txt";
        std::vector<std::string> argv = {"sh", "-c", "errors=$1; shift; exec \"$@\" 2>\"$errors\"", "sh", errorFile};
        const std::vector<std::string> run = qel.command(c.args);
        argv.insert(argv.end(), run.begin(), run.end());
        const ProgramResult result = runProgram(argv, {}, {}, 300000);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the error waited for a key";
        EXPECT_EQ(result.exitCode, 1);
        std::ifstream in(errorFile);
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A batch print with a display, started in a working directory, writes no window settings: none
// appears there, and the user's own stay as they were or absent. The window session's close
// writes them into the user directory and nowhere else.
TEST_F(QelSignalTest, OnlyAWindowSessionWritesTheWindowSettingsAndOnlyIntoTheUserDirectory) {
    const std::string settings = std::string(kXIniHeader) + "\ntipswhen = 3\n";
    const struct {
        const char* what;
        const char* option;
        bool userHasSettings;
    } batches[] = {
        {"-b, which reads no window settings, the user without any", "-b", false},
        {"-b, the user with window settings", "-b", true},
        {"-bx, which reads the user's window settings", "-bx", true},
    };
    for (const auto& c : batches) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        const std::string userIni = qel.userDir() + "/" + kXIniName;
        if (c.userHasSettings)
            std::ofstream(userIni) << settings;
        else
            std::filesystem::remove(userIni);
        installDocRing(textRing("A letter to print"));
        ASSERT_EQ(saveDocFile((qel.workDir() + "/letter.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        // A stand-in spooler first on the PATH notes the print.
        const std::string bin = qel.rootDir() + "/bin";
        const std::string spooled = qel.rootDir() + "/spooled.log";
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/lp") << "#!/bin/sh\necho \"$@\" >> '" << spooled << "'\n";
        std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        const ProgramResult result = runProgram(
            qel.command({c.option, "letter.qel"}, true, {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")}), {},
            {}, 300000);
        ASSERT_TRUE(result.started);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(std::filesystem::exists(spooled)) << "the batch print printed nothing";
        EXPECT_EQ(QelRun::filesIn(qel.workDir()), std::vector<std::string>{"letter.qel"});
        if (c.userHasSettings)
            EXPECT_EQ(fileText(userIni), settings) << "the batch print rewrote the user's window settings";
        else
            EXPECT_FALSE(std::filesystem::exists(userIni)) << "the batch print wrote window settings";
    }

    QelRun qel;
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }
    const std::string written = fileText(qel.userDir() + "/" + kXIniName);
    EXPECT_EQ(written.rfind(std::string(kXIniHeader) + "\nx = ", 0), 0u) << written;
    EXPECT_NE(written.find("\nwidth = "), std::string::npos) << written;
    EXPECT_NE(written.find("\ntipswhen = 3\n"), std::string::npos) << written;
    EXPECT_TRUE(QelRun::filesIn(qel.workDir()).empty());
}

} // namespace
} // namespace qel::test

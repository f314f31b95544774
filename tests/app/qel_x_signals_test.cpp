// The built program with its window under its own Xvfb: a termination signal (SIGTERM, SIGHUP)
// saves the changed document aside to its auto-save copy before the program ends, as losing the
// X server does; and a batch print started where a display is open reports its errors on the
// standard error without waiting for a key that no script will press.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/qel_window_session.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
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

// A FIFO typed in the open dialog while the window holds changes: the program says at once that
// it is no regular file (it used to wait in open() for a writer, where no signal could end it), and
// a termination signal then still saves the changes aside before the program ends.
TEST_F(QelSignalTest, AfterAFifoWasRefusedATerminationSignalStillSavesTheChangesAside) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/letter.qel";
    installDocRing(textRing("Hello QEL"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
    ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.qel").c_str(), 0600), 0);
    const std::string asv = std::filesystem::path(doc).replace_extension(".asv").string();
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"End", "shift+space"});
        session.type(" kept");
        // The open dialog's name field, the FIFO's name typed.
        session.keys({"alt+o", "alt+o"});
        session.type("pipe.qel");
        session.keys({"Return"});
        ASSERT_FALSE(HasFailure()) << "the program waited on the FIFO";
        ASSERT_TRUE(session.program().sendSignal(SIGTERM));
        ASSERT_TRUE(session.waitForExit()) << "the signal did not end the program";
        EXPECT_TRUE(WIFSIGNALED(session.program().waitStatus()) && WTERMSIG(session.program().waitStatus()) == SIGTERM)
            << "wait status " << session.program().waitStatus();
    }
    ASSERT_TRUE(std::filesystem::exists(asv)) << "the changes were not saved aside";
    ASSERT_EQ(loadDocFile(asv.c_str(), kLoadOpen), 1);
    EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("Hello QEL kept")));
}

// A termination signal while the program waits for the print command, which never ends: the wait
// gives up, the command and its process group are stopped, and the changes are saved aside before
// the program ends, where the signal's flag waited behind the command for ever.
TEST_F(QelSignalTest, ATerminationSignalEndsAWaitForThePrintCommand) {
    QelRun qel;
    const std::string bin = qel.rootDir() + "/bin";
    std::filesystem::create_directories(bin);
    const std::string started = qel.rootDir() + "/lp.pid";
    std::ofstream(bin + "/lp") << "#!/bin/sh\necho $$ > '" << started << ".new'\nmv '" << started << ".new' '"
                               << started << "'\nexec sleep 600\n";
    std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    m_env.set("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
    const std::string doc = qel.workDir() + "/letter.qel";
    installDocRing(textRing("Hello QEL"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
    const std::string asv = std::filesystem::path(doc).replace_extension(".asv").string();
    pid_t command = 0;
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"End", "shift+space"});
        session.type(" printed");
        // Alt+P opens the print dialog on its first item, which starts the print.
        session.keys({"alt+p"});
        session.pressWithoutWaiting("Return");
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(started); }, QelWindowSession::kExitSeconds))
            << "the print command did not start";
        std::ifstream(started) >> command;
        ASSERT_GT(command, 0);
        ASSERT_TRUE(session.program().sendSignal(SIGTERM));
        EXPECT_TRUE(session.waitForExit()) << "the signal did not end the wait for the print command";
    }
    // The command's group is gone, or is ended here so nothing outlives the test.
    const bool commandLeft = kill(command, 0) == 0;
    kill(-command, SIGKILL);
    EXPECT_FALSE(commandLeft) << "the print command still runs";
    ASSERT_TRUE(std::filesystem::exists(asv)) << "the changes were not saved aside";
    ASSERT_EQ(loadDocFile(asv.c_str(), kLoadOpen), 1);
    EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("Hello QEL printed")));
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
        // Nothing but a regular file is read, where a FIFO's open waited for a writer for ever.
        {"a FIFO named as the document",
         [](const QelRun& qel) { ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.qel").c_str(), 0600), 0); },
         {"-b", "pipe.qel"},
         "pipe.qel 는 일반 파일이 아닙니다."},
        {"a link to a FIFO named as the document",
         [](const QelRun& qel) {
             ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.qel").c_str(), 0600), 0);
             std::filesystem::create_symlink("pipe.qel", qel.workDir() + "/link.qel");
         },
         {"-b", "link.qel"},
         "link.qel 는 일반 파일이 아닙니다."},
        {"a chained document that is a FIFO",
         [](const QelRun& qel) {
             installDocRing(textRing("A letter that goes on in another"));
             std::strcpy(curDocSlot().pageSetup.nextDoc.data(), "pipe.qel");
             const std::string letter = qel.workDir() + "/letter.qel";
             ASSERT_EQ(saveDocFile(letter.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
             curDocSlot().pageSetup.nextDoc.fill(0);
             ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.qel").c_str(), 0600), 0);
         },
         {"-b", "--p", "out.ps", "letter.qel"},
         "pipe.qel 는 일반 파일이 아닙니다."},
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

} // namespace
} // namespace qel::test

// The built program with its window under its own Xvfb: a termination signal (SIGTERM, SIGHUP)
// saves every changed document aside to its auto-save copy before the program ends, as losing the
// X server does, and the next start offers each back; a batch print started where a display is
// open reports its errors on the standard error without waiting for a key that no script will
// press (every question it meets takes its Esc answer), and leaves the window settings alone,
// which only a window session writes, into the user directory.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/qel_window_session.h"
#include "tests/support/storage_test_support.h"
#include "tests/support/xvfb_server.h"

#include "base/install_dirs.h"
#include "storage/doc_password.h"
#include "storage/file_history.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Both windows hold changed documents, the second opened with the keys a user presses (Ctrl+W V
// splits the screen, Alt+O Alt+O opens a file by name) or left untitled: a termination signal, or
// the X server going away, saves each document aside, readable by its owner only, and the next
// start offers both back. Taken back and saved on the way out, both documents hold their edits.
TEST_F(QelSignalTest, EveryChangedWindowIsSavedAsideAndBothAreOfferedBack) {
    const struct {
        const char* what;
        int signal; // 0: the X server goes away
        bool untitledSecond;
    } cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP, the second window untitled", SIGHUP, true},
        {"the X server going away", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        const std::string first = qel.workDir() + "/first.qel";
        const std::string second = c.untitledSecond ? qel.workDir() + "/noname01.qel" : qel.workDir() + "/second.qel";
        installDocRing(textRing("First letter"));
        ASSERT_EQ(saveDocFile(first.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        if (!c.untitledSecond) {
            installDocRing(textRing("Second letter"));
            ASSERT_EQ(saveDocFile(second.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        }
        // No auto-save of its own: the copies can only come from the end of the run.
        writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
        const auto asvOf = [](const std::string& doc) {
            return std::filesystem::path(doc).replace_extension(".asv").string();
        };
        {
            std::optional<XvfbServer> server;
            const std::string outer = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
            if (c.signal == 0) {
                server.emplace();
                ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
                setenv("DISPLAY", server->display().c_str(), 1);
            }
            QelWindowSession session(qel, {first});
            setenv("DISPLAY", outer.c_str(), 1);
            ASSERT_TRUE(session.hasWindow());
            session.keys({"End", "shift+space"});
            session.type(" one");
            session.keys({"ctrl+w", "v"});
            if (!c.untitledSecond) {
                session.keys({"alt+o", "alt+o"});
                session.type("second.qel\n");
                session.keys({"End"});
                session.type(" two");
            } else {
                session.type("Second draft two");
            }
            ASSERT_TRUE(session.program().running());
            if (c.signal != 0) {
                ASSERT_TRUE(session.program().sendSignal(c.signal));
            } else {
                session.disconnect();
                server->stop();
            }
            ASSERT_TRUE(session.waitForExit()) << "the program did not end";
        }
        for (const auto& [doc, text] : {std::pair<std::string, std::string>{first, "First letter one"},
                                        {second, c.untitledSecond ? "Second draft two" : "Second letter two"}}) {
            SCOPED_TRACE(doc);
            const std::string asv = asvOf(doc);
            ASSERT_TRUE(std::filesystem::exists(asv)) << "the changed document was not saved aside";
            EXPECT_EQ(std::filesystem::status(asv).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            ASSERT_EQ(loadDocFile(asv.c_str(), kLoadOpen), 1);
            EXPECT_TRUE(contains(docUnits(), unitsFromUtf8(text)));
        }

        // The next start asks about each copy in a box in the middle of the screen; yes (the
        // default) takes it back into a window of its own. Leaving then asks to save each, and yes
        // saves it; the untitled one under the name its form offers.
        {
            QelWindowSession session(qel, {});
            ASSERT_TRUE(session.hasWindow());
            // The splitter of the two windows the copies are taken back into runs down the middle.
            const auto questionShown = [&session] {
                const PixelImage shown = session.capture();
                int dark = 0;
                for (int y = shown.height / 2 - 40; y < shown.height / 2 + 40; ++y)
                    for (int x = 0; x < shown.width; ++x)
                        dark += std::abs(x - shown.width / 2) > 8 && (shown.at(x, y) & 0xFFFFFF) < 0x404040;
                return dark > 100;
            };
            for (int question = 0; question < 2; ++question) {
                EXPECT_TRUE(questionShown()) << "no question about copy " << question + 1;
                session.keys({"Return"});
            }
            EXPECT_FALSE(questionShown()) << "a third question";
            session.keys({"alt+x"});
            for (int answers = 0; answers < 6 && session.program().running(); ++answers)
                session.keys({"Return"});
            ASSERT_TRUE(session.waitForExit()) << "the second run did not end";
        }
        ASSERT_EQ(loadDocFile(first.c_str(), kLoadOpen), 1);
        EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("First letter one")));
        ASSERT_EQ(loadDocFile(second.c_str(), kLoadOpen), 1);
        EXPECT_TRUE(contains(docUnits(), unitsFromUtf8(c.untitledSecond ? "Second draft two" : "Second letter two")));
    }
}

// A copy taken back at the next start goes into the window as a changed document under the
// document's name and kind, and the document's file stays byte for byte as it was until the user
// saves; the save then writes it in its own kind. A plain text opened as KS text is saved aside by
// a termination signal, taken back (yes) and saved with Alt+S: the file holds the edited text in
// KS code, never a document of this program it never was.
TEST_F(QelSignalTest, ATextTakenBackFromItsCopyStaysTextAndIsWrittenOnlyBySaving) {
    QelRun qel;
    const std::string notes = qel.workDir() + "/notes.txt";
    const std::string asv = qel.workDir() + "/notes.asv";
    IconvOracle toKs("EUC-KR", "UTF-8");
    IconvOracle fromKs("UTF-8", "EUC-KR");
    const std::string original = toKs.convert("한글로 적은 메모입니다\n").value_or("");
    ASSERT_FALSE(original.empty());
    std::ofstream(notes, std::ios::binary) << original;
    writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
    {
        QelWindowSession session(qel, {"notes.txt"});
        ASSERT_TRUE(session.hasWindow());
        // Read line by line, in the code the guess preselects: KS.
        session.keys({"Return", "Return"});
        session.keys({"End", "shift+space"});
        session.type(" edited");
        ASSERT_TRUE(session.program().sendSignal(SIGTERM));
        ASSERT_TRUE(session.waitForExit()) << "the signal did not end the program";
    }
    ASSERT_TRUE(std::filesystem::exists(asv)) << "the changes were not saved aside";
    ASSERT_EQ(readFile(notes), original);
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"Return"}); // "read the auto-saved copy?": yes
        EXPECT_EQ(readFile(notes), original) << "the text was overwritten before the user saved";
        EXPECT_EQ(copiesOnOffer(qel), std::vector<std::string>{notes}) << "the copy is still all there is of it";
        session.keys({"alt+s", "alt+x"});
        // A text saved as text still counts as changed: the quit asks again, answered no.
        for (int answers = 0; answers < 2 && session.program().running(); ++answers)
            session.keys({"n"});
        ASSERT_TRUE(session.waitForExit()) << "the program did not end";
    }
    EXPECT_EQ(fromKs.convert(readFile(notes)).value_or("<not KS text>"), "한글로 적은 메모입니다 edited\n");
    EXPECT_FALSE(std::filesystem::exists(asv)) << "the saved document's copy is left";
    EXPECT_TRUE(copiesOnOffer(qel).empty());
}

// A copy that is no document of this program (here a text in its place) is refused with a message
// when it is to be taken back: the document and the copy stay byte for byte as they were, and the
// copy is offered again at the next start.
TEST_F(QelSignalTest, ACopyThatIsNoDocumentIsRefusedAndBothFilesStay) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/d.qel";
    const std::string asv = qel.workDir() + "/d.asv";
    installDocRing(textRing("A letter kept on disk"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const std::string original = readFile(doc);
    const std::string copy = "plain text where the copy should be\n";
    std::ofstream(asv, std::ios::binary) << copy;
    std::filesystem::last_write_time(doc, std::filesystem::last_write_time(asv) - std::chrono::hours(1));
    putCopiesOnOffer(qel, {doc});
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"Return"}); // yes
        // Whatever comes next takes its default: the message closes.
        session.keys({"Return", "Return"});
        EXPECT_EQ(readFile(doc), original) << "the document was overwritten by the copy";
        session.keys({"alt+x"});
        for (int answers = 0; answers < 3 && session.program().running(); ++answers)
            session.keys({"n"});
        ASSERT_TRUE(session.waitForExit()) << "the program did not end";
    }
    EXPECT_EQ(readFile(doc), original);
    EXPECT_EQ(readFile(asv), copy);
    EXPECT_EQ(copiesOnOffer(qel), std::vector<std::string>{doc});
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

TEST_F(QelSignalTest, ABatchPrintWithADisplayNeverWaitsForAKey) {
    const auto letter = [](const QelRun& qel) {
        installDocRing(textRing("A letter"));
        const std::string file = qel.workDir() + "/letter.qel";
        ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    };
    const struct {
        const char* what;
        std::function<void(const QelRun&)> prepare;
        std::vector<std::string> args;
        std::string error; // empty: the run prints
    } cases[] = {
        {"a missing document", [](const QelRun&) {}, {"-b", "missing.qel"}, "missing.qel 파일이 없습니다."},
        // Every question a batch run meets takes its Esc answer, with the window open too.
        {"a password document",
         [](const QelRun& qel) {
             DocSlot& slot = curDocSlot();
             installDocRing(textRing("A secret letter"));
             setPasswordText(slot.password, "secret1");
             slot.pageSetup.passwordMarker = hashPassword(slot.password.text.data());
             slot.pageSetup.blockFlag = makeScrambleKey(slot.password.text.data());
             const std::string file = qel.workDir() + "/secret.qel";
             ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
             slot.password = DocPassword{};
             slot.pageSetup.passwordMarker = 0;
             slot.pageSetup.blockFlag = 0;
         },
         {"-b", "secret.qel"},
         "secret.qel 파일을 열려면 대답이 필요합니다."},
        {"a text file, whose reading method is asked",
         [](const QelRun& qel) { std::ofstream(qel.workDir() + "/notes.txt") << "plain text\n"; },
         {"-b", "notes.txt"},
         "notes.txt 파일을 열려면 대답이 필요합니다."},
        {"a pending auto-save copy, whose reading is asked",
         [letter](const QelRun& qel) {
             letter(qel);
             const std::string doc = qel.workDir() + "/letter.qel";
             ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc | kSaveAutoFlag, kFileKindDocV300, false, false), 1);
             putCopiesOnOffer(qel, {doc});
             // The print goes into the file named, with no spooler.
             writeSettingsFile(qel.workDir() + "/file.cfg", {{"output_port", "4"}});
         },
         {"-c", "file.cfg", "-b", "--p", "out.ps", "letter.qel"},
         ""},
        // The output is named where the command was given, whatever directory start-up then
        // enters for the document.
        {"a relative output name and a document in another directory",
         [](const QelRun& qel) {
             installDocRing(textRing("A letter in a folder"));
             std::filesystem::create_directories(qel.workDir() + "/docs");
             const std::string file = qel.workDir() + "/docs/letter.qel";
             ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
             writeSettingsFile(qel.workDir() + "/file.cfg", {{"output_port", "4"}});
         },
         {"-c", "file.cfg", "-b", "--p", "out.ps", "docs/letter.qel"},
         ""},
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
        const QelRun::Outcome result = qel.runWithDisplay(c.args);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the run waited for a key";
        if (c.error.empty()) {
            EXPECT_EQ(result.status, 0) << result.errors;
            EXPECT_NE(readFile(qel.workDir() + "/out.ps").find("%%EOF"), std::string::npos);
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.errors.find(c.error), std::string::npos) << result.errors;
        }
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

// The built program printing, as a user runs it from a script, documents whose pictures cannot be
// read: a picture file that is missing, one that is no picture, and a FIFO under a picture's name
// (which must never be waited on). PostScript and page images alike print every page with those
// frames as the window shows them, and the run ends with status 1 naming the pictures. And page
// images are made durable once, when the job's files are complete, not page by page.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/oracle.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/storage_test_support.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::test {
namespace {

using qel::test::ProgramResult;
using qel::test::QelRun;

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class QelBatchPicturesTest : public DocFileFixture {
protected:
    // A letter of `paras` paragraphs with a frame of each picture named before its text.
    void saveLetter(const std::string& file, const std::vector<std::string>& pictures, int paras) {
        std::vector<std::string> texts;
        for (int i = 0; i < paras; ++i)
            texts.push_back("그림이 든 문서를 끝까지 인쇄합니다. Every page of a letter with pictures, line " +
                            std::to_string(i) + ".");
        setDocText(texts);
        curDocSlot().pageSetup = makeDefaultPageSetup();
        for (const std::string& name : pictures)
            ASSERT_NE(insertPictureFirst(newPictureFrame(name, 100, 100, 900, 600)), nullptr) << name;
        ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1) << file;
    }
};

// A stand-in spooler on PATH that takes the print and notes its arguments.
std::string spoolerDir(const QelRun& qel) {
    const std::string dir = qel.workDir() + "/../bin";
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/lp";
    std::ofstream(script) << "#!/bin/sh\necho \"lp $*\" >> '" << qel.workDir() << "/../spool.log'\n";
    chmod(script.c_str(), 0755);
    return dir;
}

TEST_F(QelBatchPicturesTest, PicturesThatCannotBeReadLeaveTheirFramesAndEveryPagePrints) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::function<int(const QelRun&)> pages; // the pages printed
    } outputs[] = {
        {"PostScript",
         {"--b", "--p", "out.ps", "letter.qel"},
         [](const QelRun& qel) {
             const std::string ps = readFile(qel.workDir() + "/out.ps");
             EXPECT_NE(ps.find("%%EOF"), std::string::npos) << "the print went on to its end";
             return static_cast<int>(countOf(ps, "%%Page: "));
         }},
        {"page images",
         {"--b=pcx100", "letter.qel"},
         [](const QelRun& qel) {
             int pages = 0;
             while (std::filesystem::exists(qel.workDir() + "/000" + std::to_string(pages + 1) + ".pcx"))
                 ++pages;
             return pages;
         }},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.what);
        QelRun qel;
        // No picture at all, a file of another kind, and a FIFO nobody writes to.
        std::ofstream(qel.workDir() + "/notes.pcx") << "these are notes, not a picture\n";
        ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.pcx").c_str(), 0600), 0);
        saveLetter(qel.workDir() + "/letter.qel", {"gone.bmp", "notes.pcx", "pipe.pcx"}, 80);
        const std::string bin = spoolerDir(qel);
        const char* path = std::getenv("PATH");
        const QelRun::Outcome result =
            qel.runWithoutDisplay(output.args, {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the FIFO was waited on";
        EXPECT_EQ(result.status, 1) << result.errors;
        EXPECT_NE(result.errors.find("qel: 그림을 읽지 못한 틀은 비워 두고 인쇄했습니다. ("), std::string::npos)
            << result.errors;
        for (const char* name : {"gone.bmp", "notes.pcx", "pipe.pcx"})
            EXPECT_NE(result.errors.find(name), std::string::npos) << name << " is not named in: " << result.errors;
        EXPECT_GE(output.pages(qel), 2) << "every page of the letter";
    }
}

// Every page image used to be synced on its own: thousands of pages waited for the disk thousands
// of times. strace watches the run: no page file is synced by itself, and the file system is
// synced once, at the end.
TEST_F(QelBatchPicturesTest, PageImagesAreSyncedOnceWhenTheJobIsComplete) {
    if (std::system("strace -V > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("strace is not installed");
    QelRun qel;
    saveLetter(qel.workDir() + "/letter.qel", {}, 120);
    const std::string log = qel.workDir() + "/../syncs.log";
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-y", "-e", "trace=fsync,fdatasync,syncfs", "-o", log};
    // A sanitizer build's leak check cannot run under a tracer: it is left out of this run.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string leaks = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
    const std::vector<std::string> run = qel.command({"--b=pcx100", "letter.qel"}, false, {leaks});
    argv.insert(argv.end(), run.begin(), run.end());
    const ProgramResult result = runProgram(argv, {}, {}, 120000);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(qel.workDir() + "/0003.pcx")) << "a job of several pages";
    std::istringstream calls(readFile(log));
    const std::string work = std::filesystem::canonical(qel.workDir()).string() + "/";
    int fileSyncs = 0, systemSyncs = 0;
    for (std::string line; std::getline(calls, line);) {
        // The pages and their temporaries are the work directory's files.
        if (line.find(work) != std::string::npos)
            fileSyncs += line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos;
        systemSyncs += line.find("syncfs(") != std::string::npos;
    }
    EXPECT_EQ(fileSyncs, 0) << readFile(log);
    EXPECT_EQ(systemSyncs, 1) << readFile(log);
}

} // namespace
} // namespace qel::test

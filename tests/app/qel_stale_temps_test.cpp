// The built program leaves nothing behind for good when a copy of it is killed: the copy's
// temporaries (a document's data and pictures and the print file in the temporary directory, the
// page image it was writing beside the finished ones) stay only while another copy runs, which may
// own them, and go with the next copy that runs alone. Files of the user's there stay, and so does
// a print file a spooler refused.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/wait_state.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace qel::test {
namespace {

using qel::test::BackgroundProgram;
using qel::test::QelRun;
namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& dir, const std::string& prefix, const std::string& suffix) {
    std::vector<std::string> found;
    for (const std::string& name : QelRun::filesIn(dir))
        if (name.starts_with(prefix) && name.ends_with(suffix))
            found.push_back(name);
    return found;
}

// Whether the process holds a shared lock (/proc/locks): it joined the running copies.
bool holdsSharedLock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode;
        pid_t owner = 0;
        if (fields >> number >> kind >> advisory >> mode >> owner && kind == "FLOCK" && mode == "READ" && owner == pid)
            return true;
    }
    return false;
}

class QelStaleTempsTest : public DocFileFixture {
protected:
    // The fixture document (its pictures and data come into the temporary directory when it is
    // opened) and enough text after it for a print of many pages.
    void saveLongFixture(const std::string& file) {
        buildFixtureDoc();
        ParaNode* head = curDocSlot().paraList;
        for (int i = 0; i < 400; ++i)
            linkParaAfter(head->prev,
                          buildPara(unitsFromUtf8("쪽이 많은 문서를 그림 파일로 인쇄합니다. Line " + std::to_string(i)),
                                    ParaLook{}));
        renumberParas(head, head);
        g_config.set(cfg::kCompress, 0);
        ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    }
};

TEST_F(QelStaleTempsTest, TemporariesOfAKilledCopyGoWithTheNextCopyThatRunsAlone) {
    QelRun qel;
    const std::string work = qel.workDir();
    const std::string temp = qel.tempDir();
    saveLongFixture(work + "/long.qel");
    // The user's own files in both directories, and a print file a spooler refused.
    std::ofstream(temp + "/notes.txt") << "mine";
    std::ofstream(temp + "/p_0P00007.prn") << "%!PS kept for the user";
    std::ofstream(work + "/draft.$$$") << "mine too";

    // A copy that runs all along (stopped here once it joined the running copies).
    std::unique_ptr<BackgroundProgram> running;
    for (int attempt = 0; attempt < 5 && !running; ++attempt) {
        auto copy = std::make_unique<BackgroundProgram>(
            qel.command({"--b=pcx100", "--p", "c" + std::to_string(attempt) + ".pcx", "long.qel"}, false),
            std::string{});
        ASSERT_TRUE(copy->started());
        ASSERT_TRUE(waitUntil([&] { return holdsSharedLock(copy->pid()) || !copy->running(); }, 60));
        copy->sendSignal(SIGSTOP);
        if (copy->running() && holdsSharedLock(copy->pid()))
            running = std::move(copy);
        else
            copy->sendSignal(SIGKILL);
    }
    ASSERT_TRUE(running) << "no copy was caught running";

    // A copy killed while it writes a page: its temporary page is left beside the finished ones.
    bool caught = false;
    std::vector<std::string> finished;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        const std::string prefix = "a" + std::to_string(attempt) + "_";
        BackgroundProgram killed(qel.command({"--b=pcx300", "--p", prefix + ".pcx", "long.qel"}, false), {});
        ASSERT_TRUE(killed.started());
        while (!caught && killed.running()) {
            if (!waitUntil([&] { return !namesIn(work, prefix, ".$$$").empty() || !killed.running(); }, 60))
                break;
            killed.sendSignal(SIGSTOP);
            caught = !namesIn(work, prefix, ".$$$").empty();
            finished = namesIn(work, prefix, ".pcx");
            killed.sendSignal(caught ? SIGKILL : SIGCONT);
        }
        ASSERT_TRUE(waitUntil([&] { return !killed.running(); }, 30));
    }
    if (!caught)
        running->sendSignal(SIGKILL);
    ASSERT_TRUE(caught) << "no copy was caught writing a page";
    const auto leftovers = [&] {
        std::vector<std::string> left = namesIn(temp, "qel_", "");
        for (const std::string& name : namesIn(temp, "copy_", ".jnl"))
            left.push_back(name);
        for (const std::string& name : namesIn(work, "a", ".$$$"))
            left.push_back(name);
        return left;
    };
    const std::vector<std::string> left = leftovers();
    EXPECT_FALSE(namesIn(temp, "qel_", "").empty()) << "the killed copy's pictures and data";
    EXPECT_FALSE(namesIn(temp, "copy_", ".jnl").empty()) << "the killed copy's journal";

    // While the other copy runs, a copy that runs and ends leaves them: they may be that copy's.
    // (Every run prints the fixture, whose pictures are not there: it ends with status 1 saying so.)
    const QelRun::Outcome other = qel.runWithoutDisplay({"--b=pcx100", "--p", "d.pcx", "long.qel"});
    EXPECT_EQ(other.status, 1) << other.errors;
    EXPECT_EQ(leftovers(), left) << "another copy may own them";

    // The copy that ran all along goes on and ends alone: it removes what the killed one left.
    running->sendSignal(SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return !running->running(); }, 120));
    EXPECT_TRUE(WIFEXITED(running->waitStatus()) && WEXITSTATUS(running->waitStatus()) == 1);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(temp + "/qel.run")) << "the last copy took its lock file along";
    for (const char* kept : {"notes.txt", "p_0P00007.prn"})
        EXPECT_TRUE(fs::exists(temp + "/" + kept)) << kept;
    EXPECT_TRUE(fs::exists(work + "/draft.$$$")) << "a file no copy made stays";
    for (const std::string& page : finished)
        EXPECT_TRUE(fs::exists(work + "/" + page)) << "a page the killed copy finished stays: " << page;
}

// A batch print killed while it writes the print file the spooler would get leaves that file,
// still empty, beside its incomplete replacement in the temporary directory; the next copy that
// runs alone removes both, and a print file a spooler refused earlier, which the user was told
// to take from there, stays.
TEST_F(QelStaleTempsTest, ThePrintFileOfAKilledBatchPrintGoesWithTheNextCopy) {
    QelRun qel;
    const std::string temp = qel.tempDir();
    saveLongFixture(qel.workDir() + "/long.qel");
    // A raster printer, and a print command that takes the file and does nothing.
    writeSettingsFile(qel.userDir() + "/qel.cfg",
                      {{"printer_file", "dj500.pdr"}, {"output_port", "2"}, {"port_text", "true"}});
    std::ofstream(temp + "/p_0P00007.prn") << "%!PS kept for the user";

    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        BackgroundProgram killed(qel.command({"--b", "long.qel"}, false), {});
        ASSERT_TRUE(killed.started());
        while (!caught && killed.running()) {
            if (!waitUntil([&] { return !namesIn(temp, "p_", ".$$$").empty() || !killed.running(); }, 60))
                break;
            killed.sendSignal(SIGSTOP);
            caught = !namesIn(temp, "p_", ".$$$").empty();
            killed.sendSignal(caught ? SIGKILL : SIGCONT);
        }
        ASSERT_TRUE(waitUntil([&] { return !killed.running(); }, 30));
    }
    ASSERT_TRUE(caught) << "no copy was caught writing its print file";
    ASSERT_EQ(namesIn(temp, "p_", ".prn").size(), 2u) << "the killed copy's print file beside the user's";

    const QelRun::Outcome next = qel.runWithoutDisplay({"--b", "missing.qel"});
    EXPECT_EQ(next.status, 1) << next.errors;
    std::vector<std::string> left = QelRun::filesIn(temp);
    std::erase(left, std::string("qel.fsv"));
    EXPECT_EQ(left, std::vector<std::string>{"p_0P00007.prn"});
}

} // namespace
} // namespace qel::test

// The built program under its own Xvfb: start with a fresh user directory, type Hangul with the
// 2-beolsik keyboard and English through xdotool, save under a new name, quit with Alt+X, and read
// the saved document back with the program's own reader.
#include "tests/app/app_test_support.h"
#include "tests/storage/doc_file_support.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace qel::test {
namespace {

using qel::testing::BackgroundProgram;
using qel::testing::ProgramResult;
using qel::testing::QelRun;

std::string xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return qel::testing::runProgram(argv).output;
}

// The id of the program's window once it is mapped; empty when it never appears.
std::string waitForWindow(BackgroundProgram& program) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && program.running()) {
        std::string found = xdotool({"search", "--onlyvisible", "--name", "QEL/X"});
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

bool waitForExit(BackgroundProgram& program, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (program.running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

Units docUnits() {
    Units all;
    const ParaNode* head = curDocSlot().paraList;
    const ParaNode* node = head;
    do {
        Units units = paraUnits(node);
        all.insert(all.end(), units.begin(), units.end());
        node = node->next;
    } while (node != head);
    return all;
}

bool contains(const Units& haystack, const Units& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class QelWindowTest : public DocFileFixture {};

TEST_F(QelWindowTest, TypeSaveQuitAndReadBack) {
    QelRun qel;
    const std::string saved = qel.workDir() + "/greeting.qel";
    BackgroundProgram program(qel.command({}), {});
    ASSERT_TRUE(program.started());
    std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty()) << "the window never appeared (or the program ended first)";
    xdotool({"windowfocus", "--sync", window});
    // Dialogs drop keys typed ahead of them, and a sanitizer build on a busy machine is slow: each
    // step waits generously for the program to be ready for the next one.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };
    settle();
    // The first keyboard of the settings is the 2-beolsik Hangul one; Shift+Space toggles English.
    xdotool({"type", "--window", window, "--delay", "40", "dkssudgktpdy"});
    xdotool({"key", "--window", window, "shift+space"});
    xdotool({"type", "--window", window, "--delay", "40", " Hello QEL"});
    settle();
    xdotool({"key", "--window", window, "alt+s"});
    settle();
    xdotool({"type", "--window", window, "--delay", "20", saved});
    // Enter moves from the name to the title field; Enter in the title field saves.
    xdotool({"key", "--window", window, "Return"});
    settle();
    xdotool({"key", "--window", window, "Return"});
    settle();
    xdotool({"key", "--window", window, "alt+x"});
    ASSERT_TRUE(waitForExit(program, 20)) << "Alt+X did not end the program";

    ASSERT_TRUE(std::filesystem::exists(saved));
    ASSERT_EQ(loadDocFile(saved.c_str(), kLoadOpen), 1);
    Units text = docUnits();
    EXPECT_TRUE(contains(text, unitsFromUtf8("안녕하세요")));
    EXPECT_TRUE(contains(text, unitsFromUtf8("Hello QEL")));
    // Nothing of the run stays in the temporary directory but the font cache the next start reads;
    // no setting changed, so none was saved.
    std::vector<std::string> left = QelRun::filesIn(qel.tempDir());
    std::erase(left, std::string("qel.fsv"));
    EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? "" : left.front());
    EXPECT_FALSE(std::filesystem::exists(qel.userDir() + "/qel.cfg"));
}

} // namespace
} // namespace qel::test

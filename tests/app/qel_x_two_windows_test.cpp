// The built program with its two windows under its own Xvfb, as a user splits the screen and opens
// files: a file is edited in one window at a time (opening the file the other window holds goes
// to that window), no two documents' auto-save copies share a name, a termination signal and the
// next start lose no window's edits, and two documents taken back at one start each get a window
// of their own that is drawn and takes keys.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/qel_window_session.h"
#include "tests/support/storage_test_support.h"

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace qel::test {
namespace {

// Whether the document file (or auto-save copy) holds each of the texts, read by the program's own reader.
bool docHolds(const std::string& file, const std::vector<std::string>& texts) {
    if (loadDocFile(file.c_str(), kLoadOpen) != 1)
        return false;
    const Units units = docUnits();
    return std::all_of(texts.begin(), texts.end(), [&units](const std::string& text) {
        const Units wanted = unitsFromUtf8(text);
        return std::search(units.begin(), units.end(), wanted.begin(), wanted.end()) != units.end();
    });
}

std::vector<std::string> copiesIn(const std::string& dir) {
    std::vector<std::string> copies;
    for (const std::string& name : QelRun::filesIn(dir))
        if (std::filesystem::path(name).extension() == ".asv")
            copies.push_back(dir + "/" + name);
    std::sort(copies.begin(), copies.end());
    return copies;
}

// The dark pixels of a captured window in a box.
int inkInBox(const PixelImage& image, int left, int top, int right, int bottom) {
    int pixels = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width); ++x)
            pixels += (image.at(x, y) & 0xFFFFFF) < 0x404040;
    return pixels;
}

// Leaves the program with Alt+X, answering yes to every question (each save in its own kind, an
// untitled document's under the name its form offers).
void quitSavingAll(QelWindowSession& session) {
    session.keys({"alt+x"});
    for (int answers = 0; answers < 6 && session.program().running(); ++answers)
        session.keys({"Return"});
}

class QelTwoWindowsTest : public DocFileFixture {};

// The left window holds doc.qel, changed; the screen is split (Ctrl+W V) and the right window
// opens doc.qel again, or doc.txt, a text of the same stem, and is changed. The run ends by a
// termination signal, and the next start takes every copy back and saves it; or both windows are
// saved on leaving. No edit is lost, and each changed document has its own copy.
TEST_F(QelTwoWindowsTest, AFileIsEditedInOneWindowAndNoTwoCopiesShareAName) {
    const struct {
        const char* what;
        const char* second;    // the file the right window opens
        bool signal;           // ended by SIGTERM (then taken back at the next start) or saved on leaving
        std::size_t questions; // reading-method questions of the second file's open
    } cases[] = {
        {"doc.qel opened again, then SIGTERM", "doc.qel", true, 0},
        {"doc.qel opened again, then saved", "doc.qel", false, 0},
        {"doc.txt beside doc.qel, then SIGTERM", "doc.txt", true, 2},
        {"doc.txt beside doc.qel, then saved", "doc.txt", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        const std::string doc = qel.workDir() + "/doc.qel";
        const std::string text = qel.workDir() + "/doc.txt";
        installDocRing(textRing("Letter"));
        ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        std::ofstream(text) << "Notes\n";
        // No auto-save of its own: the copies can only come from the signal.
        writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
        const bool sameFile = std::string(c.second) == "doc.qel";
        {
            QelWindowSession session(qel, {doc});
            ASSERT_TRUE(session.hasWindow());
            session.keys({"shift+space", "End"});
            session.type(" AAAA");
            session.keys({"ctrl+w", "v", "alt+o", "alt+o"});
            session.type(std::string(c.second) + "\n");
            for (std::size_t i = 0; i < c.questions; ++i)
                session.keys({"Return"});
            session.keys({"End"});
            session.type(" BBBB");
            if (c.signal) {
                ASSERT_TRUE(session.program().sendSignal(SIGTERM));
                ASSERT_TRUE(session.waitForExit()) << "the signal did not end the program";
            } else {
                quitSavingAll(session);
                ASSERT_TRUE(session.waitForExit()) << "leaving with both windows saved did not end the program";
            }
        }
        if (c.signal) {
            // One copy for each changed document, each holding that document's edits alone.
            const std::vector<std::string> copies = copiesIn(qel.workDir());
            ASSERT_EQ(copies.size(), sameFile ? 1u : 2u);
            if (sameFile) {
                EXPECT_TRUE(docHolds(copies[0], {"Letter AAAA", "BBBB"})) << "an edit is missing from the copy";
            } else {
                const bool firstIsDoc = docHolds(copies[0], {"Letter AAAA"});
                EXPECT_TRUE(docHolds(copies[firstIsDoc ? 0 : 1], {"Letter AAAA"}));
                EXPECT_TRUE(docHolds(copies[firstIsDoc ? 1 : 0], {"Notes BBBB"}));
            }
            QelWindowSession session(qel, {});
            ASSERT_TRUE(session.hasWindow());
            for (std::size_t i = 0; i < copies.size(); ++i)
                session.keys({"Return"}); // "read the auto-saved copy?": yes
            quitSavingAll(session);
            ASSERT_TRUE(session.waitForExit()) << "the second run did not end";
        }
        if (sameFile) {
            EXPECT_TRUE(docHolds(doc, {"Letter AAAA", "BBBB"})) << "one window's edits replaced the other's";
        } else {
            EXPECT_TRUE(docHolds(doc, {"Letter AAAA"}));
            EXPECT_NE(readFile(text).find("Notes BBBB"), std::string::npos) << readFile(text);
        }
        EXPECT_TRUE(copiesIn(qel.workDir()).empty()) << "a saved document's copy is left";
        EXPECT_TRUE(copiesOnOffer(qel).empty());
    }
}

// doc.qel changed, an untitled document typed in the right window, a termination signal; the next
// start takes both back (yes, yes): each is in a window of its own on the split screen, drawn, and
// takes the keys typed there, the current one's first and the other's after Alt+W. Leaving saves
// both (the untitled one under the name its form offers) with everything typed.
TEST_F(QelTwoWindowsTest, TwoDocumentsTakenBackAtOneStartAreEachDrawnAndTakeKeys) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/doc.qel";
    const std::string untitled = qel.workDir() + "/noname01.qel";
    installDocRing(textRing("First"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"shift+space", "End"});
        session.type(" letter");
        session.keys({"ctrl+w", "v"});
        session.type("Second draft");
        ASSERT_TRUE(session.program().sendSignal(SIGTERM));
        ASSERT_TRUE(session.waitForExit()) << "the signal did not end the program";
    }
    ASSERT_EQ(copiesIn(qel.workDir()).size(), 2u);
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"Return", "Return"});
        // Below the menu bar and the rulers, each half of the screen shows its document's line.
        const auto halves = [&session] {
            const PixelImage shown = session.capture();
            const int middle = shown.width / 2;
            return std::pair{inkInBox(shown, 0, 40, middle - 16, shown.height - 40),
                             inkInBox(shown, middle + 16, 40, shown.width, shown.height - 40)};
        };
        const auto [left, right] = halves();
        EXPECT_GT(left, 100) << "the first document is not drawn";
        EXPECT_GT(right, 100) << "the second document's window is not drawn";
        // The second document taken back is current, on the right.
        session.keys({"shift+space", "End"});
        session.type(" more");
        const auto [leftTyped, rightTyped] = halves();
        EXPECT_EQ(leftTyped, left);
        EXPECT_GT(rightTyped, right) << "what was typed in the second window is not shown";
        session.keys({"alt+w", "End"});
        session.type(" again");
        EXPECT_GT(halves().first, leftTyped) << "what was typed in the first window after Alt+W is not shown";
        quitSavingAll(session);
        ASSERT_TRUE(session.waitForExit()) << "the second run did not end";
    }
    // Each window took its own keys: one document holds the words typed on the right, the other
    // those typed on the left after Alt+W.
    const bool docRight = docHolds(doc, {"First letter more"});
    EXPECT_TRUE(docHolds(doc, {docRight ? "First letter more" : "First letter again"}));
    EXPECT_TRUE(docHolds(untitled, {docRight ? "Second draft again" : "Second draft more"}));
    EXPECT_TRUE(copiesIn(qel.workDir()).empty()) << "a saved document's copy is left";
    EXPECT_TRUE(copiesOnOffer(qel).empty());
}

} // namespace
} // namespace qel::test

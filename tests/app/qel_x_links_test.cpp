// A document reached through a symbolic link, in the built program under its own Xvfb: opened by
// the link's name, typed into and saved, and saved again after its auto-saved copy was taken back
// at the next start. Each save writes the file the link names, its backup beside that file, and
// the link stays a link.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/qel_window_session.h"
#include "tests/support/storage_test_support.h"
#include "tests/support/stream_test_support.h"

#include "storage/doc_writer.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace qel::test {
namespace {

namespace fs = std::filesystem;
using qel::test::QelRun;

class QelLinkTest : public DocFileFixture {
protected:
    // Whether a saved document reads and holds the text.
    static bool holds(const std::string& doc, const char* text) {
        if (loadDocFile(doc.c_str(), kLoadOpen) != 1)
            return false;
        const Units units = docUnits();
        const Units wanted = unitsFromUtf8(text);
        return std::search(units.begin(), units.end(), wanted.begin(), wanted.end()) != units.end();
    }
};

TEST_F(QelLinkTest, ASaveThroughALinkWritesTheFileItNamesAndTheLinkStays) {
    QelRun qel;
    fs::create_directories(qel.workDir() + "/real");
    const std::string file = qel.workDir() + "/real/letter.qel";
    const std::string link = qel.workDir() + "/link.qel";
    installDocRing(textRing("Hello"));
    ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    // Named from the link's own directory, as links usually are.
    fs::create_symlink("real/letter.qel", link);
    // No auto-save of its own: the copy can only come from the signal.
    writeSettingsFile(qel.userDir() + "/qel.cfg", {{"autosave_idle_seconds", "0"}, {"autosave_minutes", "0"}});
    const auto expectSavedThroughTheLink = [&](const char* text, const char* backupText) {
        EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(link), "real/letter.qel");
        EXPECT_TRUE(holds(file, text));
        EXPECT_TRUE(holds(qel.workDir() + "/real/letter.bak", backupText)) << "the backup is not beside the file";
        EXPECT_FALSE(fs::exists(qel.workDir() + "/link.bak"));
        EXPECT_TRUE(tempFilesIn(qel.workDir()).empty());
        EXPECT_TRUE(tempFilesIn(qel.workDir() + "/real").empty());
    };
    {
        QelWindowSession session(qel, {"link.qel"});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"End", "shift+space"});
        session.type(" saved");
        session.keys({"alt+s"});
        expectSavedThroughTheLink("Hello saved", "Hello");
        session.type(" recovered");
        ASSERT_TRUE(session.program().sendSignal(SIGTERM));
        ASSERT_TRUE(session.waitForExit()) << "the signal did not end the program";
    }
    ASSERT_TRUE(fs::exists(getAsvName(link))) << "the changed document was not saved aside";
    {
        // The next start offers the copy back; yes (the default) takes it, Alt+S saves it.
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"Return", "alt+s"});
    }
    expectSavedThroughTheLink("Hello saved recovered", "Hello saved");
    EXPECT_FALSE(fs::exists(getAsvName(link))) << "the copy stays after the save";
}

} // namespace
} // namespace qel::test

// Saving as KS-code text the way a user does it: Alt+V, the last entry of the save-format menu and
// the proposed name, on a headless screen with scripted keys.
#include "gfx/key_code.h"
#include "tests/support/file_cmd_fixture.h"

#include "edit/command_dispatch.h"
#include "storage/ks_text_export.h"
#include "ui/menus/menu_bar.h"

#include <filesystem>

namespace qel::test {
namespace {

constexpr int kKsFormatDowns = 5; // the sixth and last format

class KsTextSaveTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        initMenus();
    }
    void chooseKsFormat() {
        for (int i = 0; i < kKsFormatDowns; ++i)
            press(XK_Down);
        type("\r");
    }
};

TEST_F(KsTextSaveTest, SaveAsWritesTheKsTextUnderTheProposedNameAndKeepsTheDocument) {
    setDocText({"first @ paragraph", "second"});
    setDocModified(kDocModified);
    setWinName(path("report.qel"));

    chooseKsFormat();
    type("\r"); // the proposed name, with the extension ".kwp"
    ASSERT_TRUE(runCmdKey(kKeyAltV));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_EQ(g_errorState.code, kErrNone);

    const std::string bytes = readFile(path("report.kwp"));
    ASSERT_GT(bytes.size(), kKsHeaderSize);
    EXPECT_EQ(bytes.substr(0, 2), "\x1A\x1A");
    EXPECT_EQ(bytes.substr(kKsHeaderSize), "first @@ paragraph\r\nsecond\r\n");
    // The document itself is not saved: its name, kind and changed state stay.
    EXPECT_EQ(winName(), path("report.qel"));
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_EQ(curDocFileKind().kind, kDocKindNative);
    EXPECT_FALSE(std::filesystem::exists(path("report.qel")));
}

TEST_F(KsTextSaveTest, EscAtTheNameWritesNothing) {
    setDocText({"text"});
    setWinName(path("report.qel"));
    chooseKsFormat();
    press(XK_Escape);
    EXPECT_FALSE(saveDocCmd(kSaveHowAs));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_FALSE(std::filesystem::exists(path("report.kwp")));
}

} // namespace
} // namespace qel::test

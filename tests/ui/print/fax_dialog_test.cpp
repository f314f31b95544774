// The fax dialog and its settings box as the user runs them: the Document menu's fax command
// driven by scripted keys on the memory screen, the fax settings kept in the window settings file
// of a private user directory, the printer's paper on every way out, and golden images of both
// boxes.
#include "app/start_services.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "render/paper_sizes.h"
#include "render/print/fax_device.h"
#include "render/print/page_output.h"
#include "render/print/print_ui_hooks.h"
#include "storage/config.h"
#include "tests/support/golden_image.h"
#include "tests/support/private_dir.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/window_fixture.h"
#include "ui/print/fax_dialog.h"
#include "ui/print/print_dialog.h"
#include "ui/toolkit/message_box.h"
#include "ui/x11/x_settings.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr const char* kGoldenFolder = "tests/ui/print/golden";
constexpr int kFaxMenu = 1;
constexpr int kFaxItem = 14;

// The printer's paper: kind, width and length.
struct Paper {
    int kind;
    int width;
    int length;
    bool operator==(const Paper&) const = default;
};

Paper printerPaper() {
    return {g_config.get(cfg::kPrinterPaperKind), g_config.get(cfg::kPrinterPaperWidth),
            g_config.get(cfg::kPrinterPaperLength)};
}

// What the preview was shown on, and whether the fax dialog's flag was still up.
std::vector<Paper> g_previewPapers;

class FaxDialogTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        m_root = makePrivateDir("fax-dialog");
        ASSERT_FALSE(m_root.empty());
        g_xSettings.userDir = m_root;
        installRenderHooks();
        g_previewPapers.clear();
        g_printUiHooks.runPreview = [](bool) {
            g_previewPapers.push_back(printerPaper());
            return kPreviewClosed;
        };
        // The printer feeds a user size, the fax takes B4.
        g_config.set(cfg::kPrinterPaperKind, 0);
        g_config.set(cfg::kPrinterPaperWidth, 18000);
        g_config.set(cfg::kPrinterPaperLength, 25000);
        g_config.set(cfg::kFaxPaperKind, 6);
        g_config.set(cfg::kFaxPaperWidth, 0);
        g_config.set(cfg::kFaxPaperLength, 0);
        g_config.set(cfg::kFaxFine, 0);
        setFaxSettings("sendfax", "-d ##", "");
        setDocParas({"가나다 라마바", "둘째 문단"});
    }
    void TearDown() override {
        MenuWindowTest::TearDown();
        removePrivateDir(m_root);
    }

    // The settings as the window settings hold them and start-up copies them.
    void setFaxSettings(const std::string& command, const std::string& phone, const std::string& extra) {
        setXIniValue("faxcmd", command);
        setXIniValue("faxphone", phone);
        setXIniValue("faxetc", extra);
        takeFaxSettings();
    }

    std::string iniPath() const { return m_root + "/qelx.ini"; }
    // The value of a key in the window settings file; nullopt when the file or the key is missing.
    std::optional<std::string> iniValue(const std::string& key) const {
        std::ifstream in(iniPath());
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key + " = ", 0) == 0)
                return line.substr(key.size() + 3);
        return std::nullopt;
    }

    // The fax dialog through the Document menu, with the keys scripted after this call.
    void openFaxDialog() { menuCommand(kFaxMenu, kFaxItem, -1); }
    // The settings box from the fax dialog.
    void openSettings() {
        openFaxDialog();
        down(3);
        press(XK_Return);
    }
    // Leaves the settings box and the fax dialog and runs the command.
    void closeSettingsAndRun() {
        afterPause(XK_Escape);
        afterPause(XK_Escape);
        run();
        expectScriptUsed();
    }

    std::string m_root;
};

// A command that names no program and a number form without the number's place are replaced by
// the defaults as the box opens, in the file at once; settings that can send stay, and nothing is
// written for them.
TEST_F(FaxDialogTest, MissingCommandOrNumberPlaceBecomeTheDefaultsInTheFile) {
    struct Case {
        const char* command;
        const char* phone;
        const char* wantCommand;
        const char* wantPhone;
        bool written;
    };
    const std::vector<Case> cases = {
        {"", "", "sendfax", "-d ##", true},
        {"myfax -v", "-n", "myfax -v", "-d ##", true},
        {"", "-n##", "sendfax", "-n##", true},
        {"myfax", "#", "myfax", "-d ##", true},
        {"myfax", "--to=##", "myfax", "--to=##", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + c.phone);
        std::filesystem::remove(iniPath());
        setFaxSettings(c.command, c.phone, "-m");
        openSettings();
        closeSettingsAndRun();
        EXPECT_EQ(g_faxState.settings.command, c.wantCommand);
        EXPECT_EQ(g_faxState.settings.phone, c.wantPhone);
        std::string value;
        getXIniValue("faxphone", value);
        EXPECT_EQ(value, c.wantPhone);
        EXPECT_EQ(std::filesystem::exists(iniPath()), c.written);
        if (c.written) {
            EXPECT_EQ(iniValue("faxcmd"), c.wantCommand);
            EXPECT_EQ(iniValue("faxphone"), c.wantPhone);
            EXPECT_EQ(iniValue("faxetc"), "-m");
        }
    }
}

// The prompts start from the whole value (all 19 characters the file keeps), so that Enter keeps
// it; what is typed replaces it, cut to 19; Esc keeps the old value.
TEST_F(FaxDialogTest, ThePromptsStartFromTheWholeValue) {
    const std::string command = "myfax -o abcdefghij";
    const std::string phone = "--dial-to-number=##";
    const std::string extra = "-o abcdefghijklmnop";
    ASSERT_EQ(command.size(), 19u);
    ASSERT_EQ(phone.size(), 19u);
    ASSERT_EQ(extra.size(), 19u);
    struct Case {
        const char* what;
        int row;
        std::string typed; // then Enter; Esc when empty
        std::string command;
        std::string phone;
        std::string extra;
    };
    const std::vector<Case> cases = {
        {"Enter keeps the command", 0, "\n", command, phone, extra},
        {"Enter keeps the number form", 1, "\n", command, phone, extra},
        {"Enter keeps the options", 2, "\n", command, phone, extra},
        {"typing replaces", 2, "-x 1\n", command, phone, "-x 1"},
        {"longer text is cut", 0, "0123456789012345678901\n", "0123456789012345678", phone, extra},
        {"Esc keeps the value", 2, "", command, phone, extra},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFaxSettings(command, phone, extra);
        openSettings();
        down(c.row);
        press(XK_Return);
        if (c.typed.empty()) {
            keys().pause(10).text("zz");
            press(XK_Escape);
        } else {
            keys().pause(10).text(c.typed);
        }
        closeSettingsAndRun();
        EXPECT_EQ(g_faxState.settings.command, c.command);
        EXPECT_EQ(g_faxState.settings.phone, c.phone);
        EXPECT_EQ(g_faxState.settings.extra, c.extra);
        std::string kept;
        getXIniValue("faxetc", kept);
        EXPECT_EQ(kept, c.extra);
    }
    EXPECT_EQ(iniValue("faxcmd"), "0123456789012345678") << "each Enter wrote the file";
}

// The resolution row toggles the fine switch; the paper row sets the fax paper, never the
// printer's.
TEST_F(FaxDialogTest, ResolutionTogglesAndThePaperRowSetsTheFaxPaper) {
    const Paper printer = printerPaper();
    openSettings();
    down(3);
    press(XK_Return); // fine
    keys().pause(10);
    press(XK_Return); // standard
    keys().pause(10);
    press(XK_Return); // fine
    keys().pause(10);
    down(1);
    press(XK_Return); // the paper menu
    keys().pause(10);
    press(XK_Home);
    down(2);
    press(XK_Return); // A4
    closeSettingsAndRun();
    EXPECT_EQ(g_config.get(cfg::kFaxFine), 1);
    EXPECT_EQ(g_config.get(cfg::kFaxPaperKind), kPaperKindA4);
    EXPECT_EQ(g_config.get(cfg::kFaxPaperWidth), paperSizes[kPaperKindA4].width);
    EXPECT_EQ(g_config.get(cfg::kFaxPaperLength), paperSizes[kPaperKindA4].length);
    EXPECT_EQ(printerPaper(), printer);

    // The user row asks the size; Esc there keeps the paper.
    openSettings();
    down(4);
    press(XK_Return);
    keys().pause(10);
    press(XK_End);
    press(XK_Return);
    afterPause(XK_Escape);
    closeSettingsAndRun();
    EXPECT_EQ(g_config.get(cfg::kFaxPaperKind), kPaperKindA4);
}

// The rows of how the fax dials: the passes and the prefix are asked (Esc keeps the value, a
// prefix with anything a fax number cannot hold is refused with a notice), tone or pulse and the
// exchange toggle, the port goes round COM1 to COM4.
TEST_F(FaxDialogTest, TheDiallingRowsSetHowTheFaxDials) {
    struct Case {
        const char* what;
        int row;
        const char* typed; // nullptr: Enter toggles; "\x1b": Esc in the prompt
        int times;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"passes", 5, "3\n", 1, [] { EXPECT_EQ(g_config.get(cfg::kFaxPasses), 3); }},
        {"passes kept on Esc", 5, "\x1b", 1, [] { EXPECT_EQ(g_config.get(cfg::kFaxPasses), 1); }},
        {"prefix", 6, "9,\n", 1, [] { EXPECT_EQ(g_config.get(cfg::kFaxPrefix), "9,"); }},
        {"prefix refused", 6, "9p\n", 1, [] { EXPECT_EQ(g_config.get(cfg::kFaxPrefix), ""); }},
        {"prefix with a leading dash", 6, "-9\n", 1, [] { EXPECT_EQ(g_config.get(cfg::kFaxPrefix), ""); }},
        {"pulse", 7, nullptr, 1, [] { EXPECT_EQ(g_config.get(cfg::kFaxPulseDialling), 1); }},
        {"tone again", 7, nullptr, 2, [] { EXPECT_EQ(g_config.get(cfg::kFaxPulseDialling), 0); }},
        {"mechanical exchange", 8, nullptr, 1, [] { EXPECT_EQ(g_config.get(cfg::kFaxMechanicalExchange), 1); }},
        {"port round", 9, nullptr, 5, [] { EXPECT_EQ(g_config.get(cfg::kFaxPort), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto field : {cfg::kFaxPulseDialling, cfg::kFaxMechanicalExchange, cfg::kFaxPort})
            g_config.set(field, 0);
        g_config.set(cfg::kFaxPasses, 1);
        g_config.set(cfg::kFaxPrefix, "");
        static std::vector<std::string> notices;
        notices.clear();
        g_messageBox.hooks.echoMessage = [](const char* text) { notices.emplace_back(text); };
        openSettings();
        down(c.row);
        for (int i = 0; i < c.times; ++i) {
            press(XK_Return);
            keys().pause(10);
        }
        if (c.typed && std::string(c.typed) == "\x1b") {
            press(XK_Escape);
        } else if (c.typed) {
            keys().text(c.typed);
            if (std::string(c.what).starts_with("prefix "))
                afterPause(XK_Escape); // the notice
        }
        closeSettingsAndRun();
        g_messageBox.hooks.echoMessage = nullptr;
        c.check();
        const std::string what = c.what;
        const std::vector<std::string> expected =
            what == "prefix refused" ? std::vector<std::string>{"앞번호에는 숫자와 , * # + - 만 쓸 수 있습니다."_jh}
            : what == "prefix with a leading dash" ? std::vector<std::string>{"앞번호는 - 로 시작할 수 없습니다."_jh}
                                                   : std::vector<std::string>{};
        EXPECT_EQ(notices, expected);
    }
}

// The rows that print put the fax paper in the printer's place; however the dialog ends, the
// printer's own paper is back.
TEST_F(FaxDialogTest, ThePrinterPaperIsBackOnEveryWayOut) {
    const Paper printer = printerPaper();
    const Paper fax{g_config.get(cfg::kFaxPaperKind), g_config.get(cfg::kFaxPaperWidth),
                    g_config.get(cfg::kFaxPaperLength)};
    struct Case {
        const char* what;
        int row;
        std::vector<uint32_t> keys; // after the row's Enter
        bool preview;
        int error; // left by the row: no phone book in the user directory is a missing file
    };
    const std::vector<Case> cases = {
        {"Esc on the dialog", -1, {}, false, 0},
        {"Esc on the number", 0, {XK_Escape}, false, 0},
        {"an empty number", 0, {XK_Return}, false, 0},
        {"the phone book without one", 1, {}, false, kErrFileMissing},
        {"the range menu, then Esc", 2, {XK_Escape, XK_Escape}, false, 0},
        {"the settings, then Esc", 3, {XK_Escape, XK_Escape}, false, 0},
        {"the fax merge's dialog, then Esc", 4, {XK_Escape}, false, 0},
        {"the preview", 5, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetErrorState();
        g_previewPapers.clear();
        openFaxDialog();
        if (c.row < 0) {
            afterPause(XK_Escape);
        } else {
            down(c.row);
            press(XK_Return);
            for (const uint32_t key : c.keys)
                afterPause(key);
        }
        run();
        expectScriptUsed();
        EXPECT_EQ(printerPaper(), printer);
        EXPECT_EQ(printDlgOpen, 0);
        if (c.preview) {
            ASSERT_EQ(g_previewPapers.size(), 1u);
            EXPECT_EQ(g_previewPapers[0], fax) << "the preview shows the fax paper";
        } else {
            EXPECT_TRUE(g_previewPapers.empty());
        }
        EXPECT_EQ(g_errorState.code, c.error);
    }
}

// The range row is the print dialog's range menu, and the row shows the chosen range.
TEST_F(FaxDialogTest, TheRangeRowChoosesThePrintRange) {
    openFaxDialog();
    down(2);
    press(XK_Return);
    keys().pause(10);
    press(XK_Home);
    down(5);
    press(XK_Return); // "현재 면"
    afterPause(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(g_printOptions.rangeFirst, kRangeCurrentPage);
}

// --- Golden images --------------------------------------------------------------------------------

class FaxDialogGoldenTest : public FaxDialogTest {
protected:
    void SetUp() override {
        FaxDialogTest::SetUp();
        useInstalledFonts();
    }
    void armShot() { m_shot.arm(m_ui->screen, m_ui->keys); }
    void expectGolden(const char* name) {
        EXPECT_TRUE(m_shot.matches(name, kGoldenFolder));
        expectScriptUsed();
    }

private:
    IdleBoxShot m_shot;
};

TEST_F(FaxDialogGoldenTest, FaxSendDialog) {
    g_printOptions.rangeFirst = 3;
    g_printOptions.rangeLast = 12;
    armShot();
    afterPause(XK_Escape);
    faxSendDlg();
    expectGolden("fax_send_dialog");
}

TEST_F(FaxDialogGoldenTest, FaxSettingsBox) {
    setFaxSettings("sendfax -v", "-d ##", "-m -l abcdefghij");
    g_config.set(cfg::kFaxFine, 1);
    g_config.set(cfg::kFaxPasses, 3);
    g_config.set(cfg::kFaxPrefix, "00700,");
    g_config.set(cfg::kFaxPulseDialling, 1);
    g_config.set(cfg::kFaxMechanicalExchange, 1);
    g_config.set(cfg::kFaxPort, 1);
    armShot();
    afterPause(XK_Escape);
    faxSettingsDlg(20, 120);
    expectGolden("fax_settings_box");
}

// The dialling prompts read whole: the question of each, with the box as wide as it needs.
TEST_F(FaxDialogGoldenTest, DiallingPrompts) {
    const struct {
        int row;
        const char* golden;
    } prompts[] = {{5, "fax_passes_prompt"}, {6, "fax_prefix_prompt"}};
    for (const auto& prompt : prompts) {
        SCOPED_TRACE(prompt.golden);
        openSettings();
        down(prompt.row);
        press(XK_Return);
        armShot();
        afterPause(XK_Escape);
        closeSettingsAndRun();
        expectGolden(prompt.golden);
    }
}

} // namespace
} // namespace qel::test

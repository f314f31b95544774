// The printer set-up and the page set-up as the user runs them: the Document menu's printer set-up
// (Ctrl+P) and the Format menu's page set-up (F7) driven by scripted keys on the memory screen,
// the printer description list read from a private driver directory, the settings written at exit
// and read back by the next start, and golden images of every box.
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "edit/command_dispatch.h"
#include "gfx/key_code.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/print_job.h"
#include "storage/config.h"
#include "storage/settings_files.h"
#include "tests/support/golden_image.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/window_fixture.h"
#include "ui/print/page_setup_dialog.h"
#include "ui/print/printer_setup.h"
#include "ui/screen/ui_screen.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr const char* kGoldenFolder = "tests/ui/print/golden";

std::vector<std::string> g_notices;

// The paper feed and angle byte: continuous feed and the angle in bits 1-2.
uint8_t feedAngle(bool continuous, int angle) {
    return static_cast<uint8_t>((continuous ? 1 : 0) | angle << 1);
}

class PrinterSetupTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        g_notices.clear();
        g_messageBox.hooks.echoMessage = [](const char* text) { g_notices.emplace_back(text); };
        m_root = makePrivateDir("setup");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::create_directories(driverDir());
        g_dirTable.dirs[kDirDriver] = driverDir() + "/";
        Config& c = g_config;
        c.set(cfg::kPrinterFile, "ps2.pdr");
        c.set(cfg::kOutputPort, kPortLp);
        c.set(cfg::kPortText, "Ulp1");
        c.set(cfg::kDirectOutput, 0);
        c.set(cfg::kPaperFeedAngle, feedAngle(false, 1));
        c.set(cfg::kPrinterPaperKind, kPaperKindA4);
        c.set(cfg::kPrinterPaperWidth, paperSizes[kPaperKindA4].width);
        c.set(cfg::kPrinterPaperLength, paperSizes[kPaperKindA4].length);
        c.set(cfg::kCopiesByCommand, 0);
        setDocParas({"가나다 라마바", "둘째 문단"});
    }
    void TearDown() override {
        MenuWindowTest::TearDown();
        removePrivateDir(m_root);
    }

    std::string driverDir() const { return m_root + "/drv"; }

    // A description file: version 2 and whole unless told otherwise.
    void writeDescription(const std::string& name, const std::string& description, int version = kPrnDescVersion,
                          std::size_t keep = 0) {
        PrnDescription desc;
        desc.description = description;
        desc.driverName = "ps2.pds";
        std::vector<uint8_t> bytes = makePrnDescription(desc);
        bytes[34] = static_cast<uint8_t>(version);
        if (keep)
            bytes.resize(keep);
        std::ofstream(driverDir() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

public:
    // Script helpers, also for the cases of a table.
    ScriptedKeyboard& script() { return keys(); }
    void hit(uint32_t keysym) { press(keysym); }
    using MenuWindowTest::afterPause;
    using MenuWindowTest::down;

protected:
    void expectScriptUsed() {
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }
    // The printer set-up through the Document menu's hot key, with the script given so far.
    void runPrinterSetup() {
        ASSERT_TRUE(runCmdKey(kKeyCtrlP));
        expectScriptUsed();
    }

    std::string m_root;
};

// The ellipsis mark in Johab, which the list draws as the ellipsis.
const std::string kCutMark = {static_cast<char>(kJohabEllipsisMark >> 8), static_cast<char>(kJohabEllipsisMark & 0xFF)};

std::string driverRow(const std::string& description, const std::string& file) {
    std::string row = description;
    row.resize(37, ' ');
    return row + file;
}

// Only files whose head carries the signature and version 2 are listed, sorted by their bytes,
// a longer description cut to 34 columns without splitting a Hangul syllable and ended by the
// ellipsis mark (two columns), so that a blank stands before the file name in column 37.
TEST_F(PrinterSetupTest, TheDriverListHoldsTheValidDescriptionsSorted) {
    const std::string hangul = "한글"_jh;
    std::string longHangul;
    for (int i = 0; i < 20; ++i)
        longHangul += hangul.substr(0, 2);
    writeDescription("b.pdr", "Beta printer");
    writeDescription("a.pdr", "Alpha printer");
    writeDescription("old.pdr", "Version one", 1);
    writeDescription("cut.pdr", "Cut short", kPrnDescVersion, kPrnDescListHeadSize - 1);
    writeDescription("head.pdr", "Only the head", kPrnDescVersion, kPrnDescListHeadSize);
    writeDescription("long.pdr", std::string(60, 'X'));
    writeDescription("kor.pdr", longHangul);
    writeDescription("other.prn", "Another extension");
    writeDescription("muchtoolong.pdr", "A name the setting cannot hold");
    std::ofstream(driverDir() + "/bad.pdr") << std::string(200, 'Q');
    std::ofstream(driverDir() + "/empty.pdr");

    const std::vector<std::string> expected = {
        driverRow("Alpha printer", "a.pdr"),
        driverRow("Beta printer", "b.pdr"),
        driverRow("Only the head", "head.pdr"),
        driverRow(std::string(34, 'X') + kCutMark, "long.pdr"),
        driverRow(longHangul.substr(0, 34) + kCutMark, "kor.pdr"),
    };
    EXPECT_EQ(listPrnDriverFiles(driverDir() + "/", ".pdr"), expected);
    EXPECT_EQ(g_errorState.code, 0);
}

TEST_F(PrinterSetupTest, TheDriverRowChoosesADescriptionFileAndEscKeepsIt) {
    writeDescription("b.pdr", "Beta printer");
    writeDescription("a.pdr", "Alpha printer");
    writeDescription("old.pdr", "Version one", 1);
    press(XK_Return);
    down(1);
    press(XK_Return);
    afterPause(XK_Escape);
    runPrinterSetup();
    EXPECT_EQ(g_config.get(cfg::kPrinterFile), "b.pdr");

    press(XK_Return);
    afterPause(XK_Escape); // the list
    afterPause(XK_Escape);
    runPrinterSetup();
    EXPECT_EQ(g_config.get(cfg::kPrinterFile), "b.pdr");

    // Without a single valid file the row does nothing.
    std::filesystem::remove(driverDir() + "/a.pdr");
    std::filesystem::remove(driverDir() + "/b.pdr");
    press(XK_Return);
    afterPause(XK_Escape);
    runPrinterSetup();
    EXPECT_EQ(g_config.get(cfg::kPrinterFile), "b.pdr");
}

// The ports: the spooler commands take a printer name and the mail question, another command its
// text, a device file a path that exists, and Esc anywhere keeps port and text.
TEST_F(PrinterSetupTest, ThePortMenuAndItsPromptsSetPortAndText) {
    // Names relative to the private directory: the prompt holds 40 columns, and $TMPDIR may be long.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
    const std::string device = "device";
    const std::string missing = "no-device";
    std::ofstream(device) << "";
    struct Case {
        const char* name;
        std::function<void(PrinterSetupTest&)> keys;
        int port;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"lp keeps the name offered, no mail",
         [](PrinterSetupTest& t) {
             t.hit(XK_Return); // lp, the current port
             t.afterPause(XK_Return);
             t.afterPause(XK_Return); // the default answer: no mail
         },
         kPortLp, "Ulp1"},
        {"lpr with a new name and mail",
         [](PrinterSetupTest& t) {
             t.down(1);
             t.hit(XK_Return);
             t.script().pause(10).text("laser\n");
             t.script().pause(10).text("y");
         },
         kPortLpr, "Mlaser"},
        {"Esc at the mail question",
         [](PrinterSetupTest& t) {
             t.down(1);
             t.hit(XK_Return);
             t.script().pause(10).text("laser\n");
             t.afterPause(XK_Escape);
         },
         kPortLp, "Ulp1"},
        {"another command",
         [](PrinterSetupTest& t) {
             t.down(2);
             t.hit(XK_Return);
             t.script().pause(10).text("cat >/dev/null\n");
         },
         kPortCommand, "cat >/dev/null"},
        {"Esc at the command",
         [](PrinterSetupTest& t) {
             t.down(2);
             t.hit(XK_Return);
             t.afterPause(XK_Escape);
         },
         kPortLp, "Ulp1"},
        {"a device file is asked again until it exists",
         [&device, &missing](PrinterSetupTest& t) {
             t.down(3);
             t.hit(XK_Return);
             t.script().pause(10).text(missing + "\n");
             t.script().pause(10).text(device + "\n");
         },
         kPortDevice, device},
        {"Esc at the repeated device question",
         [&missing](PrinterSetupTest& t) {
             t.down(3);
             t.hit(XK_Return);
             t.script().pause(10).text(missing + "\n");
             t.afterPause(XK_Escape);
         },
         kPortLp, "Ulp1"},
        {"a file named at print time",
         [](PrinterSetupTest& t) {
             t.down(4);
             t.hit(XK_Return);
         },
         kPortFile, "Ulp1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_config.set(cfg::kOutputPort, kPortLp);
        g_config.set(cfg::kPortText, "Ulp1");
        down(1);
        press(XK_Return);
        keys().pause(10);
        c.keys(*this);
        afterPause(XK_Escape);
        runPrinterSetup();
        EXPECT_EQ(g_config.get(cfg::kOutputPort), c.port);
        EXPECT_EQ(g_config.get(cfg::kPortText), c.text);
    }
    std::filesystem::current_path(cwd);
}

// The switch rows toggle and the angle row cycles straight, turned, automatic.
TEST_F(PrinterSetupTest, SwitchRowsToggleAndTheAngleCycles) {
    struct Case {
        int row;
        int presses;
        CfgField<CfgKind::Byte> field;
        uint8_t expected;
    };
    const std::vector<Case> cases = {
        {2, 1, cfg::kDirectOutput, 1},
        {2, 2, cfg::kDirectOutput, 0},
        {3, 1, cfg::kPaperFeedAngle, feedAngle(true, 1)},
        {3, 2, cfg::kPaperFeedAngle, feedAngle(false, 1)},
        {5, 1, cfg::kPaperFeedAngle, feedAngle(false, 3)},
        {5, 2, cfg::kPaperFeedAngle, feedAngle(false, 2)},
        {5, 3, cfg::kPaperFeedAngle, feedAngle(false, 1)},
        {6, 1, cfg::kCopiesByCommand, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " chosen " << c.presses << " times");
        g_config.set(cfg::kDirectOutput, 0);
        g_config.set(cfg::kPaperFeedAngle, feedAngle(false, 1));
        g_config.set(cfg::kCopiesByCommand, 0);
        down(c.row);
        for (int i = 0; i < c.presses; ++i)
            press(XK_Return);
        press(XK_Escape);
        runPrinterSetup();
        EXPECT_EQ(g_config.get(c.field), c.expected);
    }
    // From automatic without the landscape request the next is straight.
    g_config.set(cfg::kPaperFeedAngle, feedAngle(true, 0));
    down(5);
    press(XK_Return);
    press(XK_Escape);
    runPrinterSetup();
    EXPECT_EQ(g_config.get(cfg::kPaperFeedAngle), feedAngle(true, 1));
}

TEST_F(PrinterSetupTest, ThePaperRowTakesANamedPaperOrAUserSizeInRange) {
    // A3: from A4 (row 2) five rows down.
    down(4);
    press(XK_Return);
    down(5);
    press(XK_Return);
    press(XK_Escape);
    runPrinterSetup();
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperKind), 8);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperWidth), paperSizes[8].width);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperLength), paperSizes[8].length);

    // The user row, below A3: a width of 1419 units is refused, and Esc leaves the paper as it was.
    down(4);
    press(XK_Return);
    down(1);
    press(XK_Return);
    keys().pause(10).text("1419b\n");
    afterPause(XK_Escape); // closes the refusal
    afterPause(XK_Escape); // leaves the form
    afterPause(XK_Escape);
    runPrinterSetup();
    EXPECT_EQ(g_notices, std::vector<std::string>(1, "입력한 값이 범위를 벗어납니다."_jh));
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperKind), 8);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperWidth), paperSizes[8].width);

    // 1420 units and 300 mm (21260 units) are taken: kind 0 with that size, shown on the user row.
    down(4);
    press(XK_Return);
    down(1);
    press(XK_Return);
    keys().pause(10).text("1420b\n21260b\n");
    afterPause(XK_Escape);
    runPrinterSetup();
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperKind), 0);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperWidth), 1420);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperLength), 21260);
    EXPECT_EQ(paperName(0, kPaperOfPrinter), "사용자정의 20x300 mm   "_jh);
}

TEST_F(PrinterSetupTest, PaperNamesAreTheMenuRows) {
    EXPECT_EQ(paperName(3, kPaperOfPrinter), " A4        210x297 mm  ");
    EXPECT_EQ(paperName(1, kPaperOfDoc), "프린트 80  8.5x11 인치 "_jh);
    g_config.set(cfg::kFaxPaperWidth, 14882);
    g_config.set(cfg::kFaxPaperLength, 21047);
    EXPECT_EQ(paperName(0, kPaperOfFax), "사용자정의 210x296 mm  "_jh);
    curDocSlot().pageSetup.paperWidth = 12898;
    curDocSlot().pageSetup.paperLength = 31950;
    EXPECT_EQ(paperName(0, kPaperOfDoc), "사용자정의 182x450 mm  "_jh);
}

// --- The page set-up ------------------------------------------------------------------------------

TEST_F(PrinterSetupTest, PageSetupTogglesTheOrientationAndLaysTheDocumentOutAgain) {
    PageSetup& setup = curDocSlot().pageSetup;
    setup.paperKind = kPaperKindA4;
    setup.landscape = 0;
    ASSERT_TRUE(loadPageSetup());
    curDocSlot().modified = kDocSaved;

    // Twice is no change.
    down(1);
    press(XK_Return);
    press(XK_Return);
    press(XK_Escape);
    EXPECT_FALSE(pageSetupDlg());
    expectScriptUsed();
    EXPECT_EQ(setup.landscape, 0);

    // Once, through the menu: the page is laid out turned.
    down(1);
    press(XK_Return);
    press(XK_Escape);
    ASSERT_TRUE(runCmdKey(kKeyF7));
    expectScriptUsed();
    EXPECT_EQ(setup.landscape, 1);
    EXPECT_EQ(g_pageGeom.pageWidth, paperSizes[kPaperKindA4].length);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(PrinterSetupTest, PageSetupPaperAndTheSameUserSizeReportNoChange) {
    PageSetup& setup = curDocSlot().pageSetup;
    setup.paperKind = 0;
    setup.paperWidth = 15000;
    setup.paperLength = 20000;
    // The user row is current: Enter opens the form, which keeps both values.
    press(XK_Return);
    press(XK_Return);
    keys().pause(10);
    press(XK_Return);
    press(XK_Return);
    afterPause(XK_Escape);
    EXPECT_FALSE(pageSetupDlg());
    expectScriptUsed();
    EXPECT_EQ(setup.paperWidth, 15000);
    EXPECT_EQ(g_paperState.userPaperSize.width, 15000);
    EXPECT_EQ(g_paperState.userPaperSize.length, 20000);

    // B5 (kind 5) stands four rows above the user row.
    press(XK_Return);
    for (int i = 0; i < 4; ++i)
        press(XK_Up);
    press(XK_Return);
    press(XK_Escape);
    ASSERT_TRUE(runCmdKey(kKeyF7));
    expectScriptUsed();
    EXPECT_EQ(setup.paperKind, 5);
    EXPECT_EQ(g_pageGeom.pageWidth, paperSizes[5].width);
}

// The margins: each up to a third of the paper length, the binding up to 7090 units. The number
// prompt refuses an entry past its limit with a message naming the range, and asks again.
TEST_F(PrinterSetupTest, MarginsAreLimitedToAThirdOfThePaperAndTheBindingTo7090) {
    PageSetup& setup = curDocSlot().pageSetup;
    setup.paperKind = kPaperKindA4;
    const auto before = setup.margins;
    const int third = paperSizes[kPaperKindA4].length / 3;
    down(2);
    press(XK_Return); // the margin list
    keys().pause(10);
    press(XK_Return); // the top margin
    keys().pause(10).text(std::to_string(third + 1) + "b\n");
    afterPause(XK_Escape); // closes the refusal
    afterPause(XK_Escape); // leaves the prompt asked again
    afterPause(XK_Escape); // the list
    afterPause(XK_Escape);
    EXPECT_FALSE(pageSetupDlg());
    expectScriptUsed();
    EXPECT_EQ(setup.margins, before);

    // A third is taken on top; the binding refuses 7091 and takes 7090, past a third.
    down(2);
    press(XK_Return);
    keys().pause(10);
    press(XK_Return);
    keys().pause(10).text(std::to_string(third) + "b\n");
    keys().pause(10);
    down(6);
    press(XK_Return);
    keys().pause(10).text("7091b\n");
    afterPause(XK_Escape); // the refusal naming the range
    keys().text("7090b\n");
    afterPause(XK_Escape);
    afterPause(XK_Escape);
    EXPECT_TRUE(pageSetupDlg());
    expectScriptUsed();
    EXPECT_EQ(setup.margins[kMarginTop], third);
    EXPECT_EQ(setup.margins[kMarginBinding], 7090);
    EXPECT_EQ(setup.margins[kMarginLeft], before[kMarginLeft]);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

// --- Settings at exit -----------------------------------------------------------------------------

class PrinterSettingsTest : public PrinterSetupTest {
protected:
    void SetUp() override {
        PrinterSetupTest::SetUp();
        std::filesystem::create_directories(m_root + "/user");
        std::filesystem::create_directories(m_root + "/work");
        m_cwd = std::filesystem::current_path();
        std::filesystem::current_path(m_root + "/work");
        for (const char* name : kDirVariables)
            m_env.set(name, std::nullopt);
        m_env.set("QELDIR", std::string(QEL_INSTALL_DIR));
        m_env.set("QELUSERDIR", m_root + "/user");
        start();
    }
    void TearDown() override {
        std::filesystem::current_path(m_cwd);
        PrinterSetupTest::TearDown();
    }
    // What a start of the program reads.
    void start() {
        initInstallDirs();
        ASSERT_TRUE(loadSettings());
        g_dirTable.dirs[kDirDriver] = driverDir() + "/";
    }
    std::string userConfig() const { return m_root + "/user/qel.cfg"; }

    EnvOverride m_env;
    std::filesystem::path m_cwd;
};

TEST_F(PrinterSettingsTest, ChangedSettingsAreWrittenAtExitAndReadByTheNextStart) {
    writeDescription("mine.pdr", "My printer");
    const uint8_t feed = g_config.get(cfg::kPaperFeedAngle);
    press(XK_Return); // the description file
    press(XK_Return);
    down(2);
    press(XK_Return); // the transfer switch
    down(1);
    press(XK_Return); // the feed
    press(XK_Escape);
    runPrinterSetup();
    saveSettings();
    ASSERT_TRUE(std::filesystem::exists(userConfig()));

    resetConfig();
    start();
    EXPECT_EQ(g_settings.path, userConfig());
    EXPECT_EQ(g_config.get(cfg::kPrinterFile), "mine.pdr");
    EXPECT_EQ(g_config.get(cfg::kDirectOutput), 1);
    EXPECT_EQ(g_config.get(cfg::kPaperFeedAngle), feed ^ 1);
}

TEST_F(PrinterSettingsTest, SettingsTurnedBackWriteNothing) {
    // The transfer, feed and copies switches, each twice.
    for (const int row : {2, 3, 6}) {
        down(row);
        press(XK_Return);
        press(XK_Return);
        press(XK_Escape);
        runPrinterSetup();
    }
    saveSettings();
    EXPECT_FALSE(std::filesystem::exists(userConfig()));
}

// --- Golden images --------------------------------------------------------------------------------

class PrinterSetupGoldenTest : public PrinterSetupTest {
protected:
    void SetUp() override {
        PrinterSetupTest::SetUp();
        useInstalledFonts();
    }
    void expectGolden(const char* name) { MenuWindowTest::expectGolden(name, kGoldenFolder); }
};

TEST_F(PrinterSetupGoldenTest, PrinterSetupDialog) {
    g_config.set(cfg::kPaperFeedAngle, feedAngle(true, 3));
    armSnapshot();
    afterPause(XK_Escape);
    printerSetupDlg();
    expectGolden("printer_setup_dialog");
}

TEST_F(PrinterSetupGoldenTest, PrinterPaperMenuWithTheUserRow) {
    down(4);
    press(XK_Return);
    armSnapshot();
    afterPause(XK_Escape);
    afterPause(XK_Escape);
    printerSetupDlg();
    expectGolden("printer_paper_menu");
}

TEST_F(PrinterSetupGoldenTest, UserPaperSizeForm) {
    g_config.set(cfg::kPrinterPaperKind, 0);
    g_config.set(cfg::kPrinterPaperWidth, 18000);
    g_config.set(cfg::kPrinterPaperLength, 25000);
    down(4);
    press(XK_Return);
    press(XK_Return);
    armSnapshot();
    afterPause(XK_Escape);
    afterPause(XK_Escape);
    printerSetupDlg();
    expectGolden("user_paper_form");
}

TEST_F(PrinterSetupGoldenTest, PrinterDriverList) {
    writeDescription("ps2.pdr", "PostScript Level 2, 300 dpi");
    writeDescription("ps1.pdr", "PostScript Level 1");
    writeDescription("dj.pdr", "잉크젯 프린터"_jh);
    press(XK_Return);
    armSnapshot();
    afterPause(XK_Escape);
    afterPause(XK_Escape);
    printerSetupDlg();
    expectGolden("printer_driver_list");
}

TEST_F(PrinterSetupGoldenTest, PortMenu) {
    down(1);
    press(XK_Return);
    armSnapshot();
    afterPause(XK_Escape);
    afterPause(XK_Escape);
    printerSetupDlg();
    expectGolden("port_menu");
}

TEST_F(PrinterSetupGoldenTest, PageSetupDialog) {
    curDocSlot().pageSetup.paperKind = 4;
    curDocSlot().pageSetup.landscape = 1;
    armSnapshot();
    afterPause(XK_Escape);
    pageSetupDlg();
    expectGolden("page_setup_dialog");
}

TEST_F(PrinterSetupGoldenTest, PageMarginList) {
    curDocSlot().pageSetup.margins = {1417, 1417, 2126, 2126, 1063, 1063, 709};
    down(2);
    press(XK_Return);
    armSnapshot();
    afterPause(XK_Escape);
    afterPause(XK_Escape);
    pageSetupDlg();
    expectGolden("page_margins");
}

} // namespace
} // namespace qel::test

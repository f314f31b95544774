// Where a page smaller than the printer's sheet goes on it, through the editing loop: the print
// dialog's options box shows the centring switch, the pages spooled through a recording `lp` sit
// where the switch puts them (as Ghostscript renders the PostScript), the print preview lays them
// on its paper at the same place, and the switch is kept in the settings file.
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/page_output.h"
#include "storage/config.h"
#include "storage/settings_files.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"
#include "ui/input/input_method.h"
#include "ui/print/print_preview.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// The box around the black dots of a page.
struct InkBox {
    int left = -1, top = -1;
};

InkBox inkBox(const PageRaster& page) {
    InkBox box;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) == 1) {
                if (box.top < 0)
                    box.top = y;
                if (box.left < 0 || x < box.left)
                    box.left = x;
            }
    return box;
}

// The first ink of a preview page on the screen: the page's inside, less the two pixels next to
// its edge, searched for any colour but the sheet's white.
InkBox previewInk(const PixelImage& screen, const PreviewLayout& l) {
    const uint32_t white = MemoryVideo::kPcColours[15];
    InkBox box;
    const int bottom = std::min(l.top + l.pageHeight - 2, l.keyLineTop - 1);
    for (int y = l.top + 2; y < bottom; ++y)
        for (int x = l.left + 2; x < l.left + l.pageWidth - 2; ++x)
            if (screen.contains(x, y) && screen.at(x, y) != white) {
                if (box.top < 0)
                    box.top = y;
                if (box.left < 0 || x < box.left)
                    box.left = x;
            }
    return box;
}

class PrintPlacingTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        m_temp = makePrivateDir("print-temp");
        ASSERT_FALSE(m_temp.empty());
        g_dirTable.dirs[kDirTemp] = m_temp.string() + "/";
        useInstalledSettings();
        setCurrentKeyboard(kKbdEnglish);
        // The installation prints on A4 through `lp`: this one keeps a copy of each spooled file.
        const fs::path bin = m_user / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "lp") << "#!/bin/sh\nfor last; do :; done\nn=$(ls '" << m_user.string()
                                  << "' | grep -c '^spooled')\ncp \"$last\" '" << m_user.string() << "/spooled'$n.ps\n";
        fs::permissions(bin / "lp", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_env.set("PATH", bin.string() + ":" + (path ? path : ""));
        // A B5 page, narrower and shorter than the A4 sheet, two pages long, set as the page set-up
        // dialog sets it.
        PageSetup& setup = curDocSlot().pageSetup;
        setup.paperKind = 5;
        setup.paperWidth = static_cast<int16_t>(paperSizes[5].width);
        setup.paperLength = static_cast<int16_t>(paperSizes[5].length);
        ASSERT_TRUE(loadPageSetup());
        makeLongDoc(70);
        ASSERT_GE(g_editState.lastPage, 1);
    }

    void TearDown() override {
        EXPECT_TRUE(fs::is_empty(m_temp)) << "a temporary file was left behind";
        removePrivateDir(m_temp.string());
        MainLoopTest::TearDown();
    }

    // Alt+P, and Down to the print dialog's options row, opening the box.
    void openOptionsBox() {
        keys().pause(kSettleMs).key(XK_p, kModAlt);
        keys().pause(kSettleMs);
        for (int i = 0; i < 5; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return);
    }

    // The options box's centring row: Down to it from the top and Enter.
    void toggleCentring() {
        keys().pause(kSettleMs).key(XK_Home);
        for (int i = 0; i < 7; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return);
    }

    // "인쇄 시작" from the dialog's top row, the pages spooled; the first two pages as rendered.
    std::vector<PageRaster> printFirstTwoPages(const fs::path& spooled) {
        keys().pause(kSettleMs).key(XK_Home);
        keys().key(XK_Return);
        runThenQuit();
        EXPECT_EQ(g_errorState.code, 0);
        std::vector<PageRaster> pages;
        if (!fs::exists(spooled)) {
            ADD_FAILURE() << "nothing spooled";
            return pages;
        }
        const fs::path out = m_user / "gs";
        fs::create_directories(out);
        const std::string command = "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r300 -dFirstPage=1 -dLastPage=2 " +
                                    std::string("-sOutputFile=") + (out / "p%d.pbm").string() + " " + spooled.string() +
                                    " > " + (m_user / "gs.log").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readFile((m_user / "gs.log").string());
        for (int i = 1; i <= 2; ++i) {
            PageRaster page;
            EXPECT_TRUE(readPbm(out / ("p" + std::to_string(i) + ".pbm"), page)) << i;
            pages.push_back(page);
            fs::remove(out / ("p" + std::to_string(i) + ".pbm"));
        }
        return pages;
    }

    // The print options byte of the user's settings file: the body follows the 30-byte signature.
    int keptOptionsByte() const {
        const std::string file = readFile((m_user / "qel.cfg").string());
        constexpr std::size_t kAt = 30 + 536;
        return file.size() > kAt ? static_cast<uint8_t>(file[kAt]) : -1;
    }

    fs::path m_temp;
};

// What the preview showed of each page: the screen and where the paper and the page lay on it.
struct PreviewShot {
    PixelImage screen;
    PreviewLayout layout;
};

// The options box with the centring row, switched off from the installation's "on".
TEST_F(PrintPlacingTest, TheOptionsBoxShowsTheCentringSwitch) {
    EXPECT_TRUE(g_printOptions.centre) << "the installation centres";
    openOptionsBox();
    toggleCentring();
    LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
    keys().pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_FALSE(g_printOptions.centre);
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(matchesGolden(*LoopShot::image, "print_options_centring", "tests/edit/golden"));
}

// Off, every page starts at the sheet's top left corner; on, the odd page goes to the sheet's
// right end and the even one stays left, both centred down. The choice made in the box is what
// the settings file keeps, and what the next start reads.
TEST_F(PrintPlacingTest, TheSwitchPlacesTheSmallPageAndIsKept) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    // Off through the box, and printed.
    openOptionsBox();
    toggleCentring();
    keys().pause(kSettleMs).key(XK_Escape);
    const std::vector<PageRaster> off = printFirstTwoPages(m_user / "spooled0.ps");
    EXPECT_FALSE(g_printOptions.centre);
    saveSettings();
    EXPECT_EQ(keptOptionsByte() & 1, 0) << "kept off";

    // The next start reads it off; switched on again and printed.
    g_printOptions.centre = true;
    ASSERT_TRUE(loadSettings());
    EXPECT_FALSE(g_printOptions.centre);
    g_mainLoop.quit = false;
    openOptionsBox();
    toggleCentring();
    keys().pause(kSettleMs).key(XK_Escape);
    const std::vector<PageRaster> on = printFirstTwoPages(m_user / "spooled1.ps");
    EXPECT_TRUE(g_printOptions.centre);
    ASSERT_EQ(off.size(), 2U);
    ASSERT_EQ(on.size(), 2U);

    // 300 dots an inch: the sheet is 14882 - 12898 units wider and 21047 - 18213 longer.
    const int across = (14882 - 12898) * 300 / 1800;
    const int down = (21047 - 18213) / 2 * 300 / 1800;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page + 1);
        const InkBox a = inkBox(off[static_cast<std::size_t>(page)]);
        const InkBox b = inkBox(on[static_cast<std::size_t>(page)]);
        ASSERT_GE(a.left, 0);
        ASSERT_GE(b.left, 0);
        EXPECT_NEAR(b.left - a.left, page == 0 ? across : 0, 1);
        EXPECT_NEAR(b.top - a.top, down, 1);
    }
    saveSettings();
    EXPECT_EQ(keptOptionsByte() & 1, 1) << "kept on";
}

// The preview lays each page on its paper where the print puts it, with the switch off and on: the
// first ink of the text, measured from the paper's top left corner in parts of the paper, is where
// Ghostscript finds it on the printed sheet.
TEST_F(PrintPlacingTest, ThePreviewLaysThePageWhereThePrintPutsIt) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    static std::map<int, PreviewShot>* shots = nullptr;
    static MemoryVideo* screen = nullptr;
    static ScriptedKeyboard* keyboard = nullptr;
    screen = &ui->screen;
    keyboard = &keys();
    g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
        if (g_previewRun.active)
            (*shots)[g_previewRun.page] = PreviewShot{screen->image(), g_previewRun.layout};
        return keyboard->wait(timeoutMs);
    };
    // The installation centres: the first round switches it off, the second on again.
    for (const bool centre : {false, true}) {
        SCOPED_TRACE(centre ? "centred" : "at the top left");
        std::map<int, PreviewShot> shown;
        shots = &shown;
        g_mainLoop.quit = false;
        openOptionsBox();
        toggleCentring();
        keys().pause(kSettleMs).key(XK_Escape);
        // "화면 인쇄", the first page and the next one, and back to the text.
        keys().pause(kSettleMs).key(XK_Home);
        for (int i = 0; i < 7; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs).key(XK_Next).pause(kSettleMs).key(XK_Escape);
        keys().pause(kSettleMs).key(XK_p, kModAlt);
        const std::vector<PageRaster> printed =
            printFirstTwoPages(m_user / ("spooled" + std::to_string(centre ? 1 : 0) + ".ps"));
        EXPECT_EQ(g_printOptions.centre, centre);
        ASSERT_EQ(printed.size(), 2U);
        ASSERT_EQ(shown.size(), 2U) << "the preview showed the first two pages";
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page + 1);
            const PageRaster& sheet = printed[static_cast<std::size_t>(page)];
            const PreviewShot& shot = shown[page];
            const PreviewLayout& l = shot.layout;
            ASSERT_TRUE(l.paperShown);
            const InkBox print = inkBox(sheet);
            const InkBox preview = previewInk(shot.screen, l);
            ASSERT_GE(print.left, 0);
            ASSERT_GE(preview.left, 0);
            EXPECT_NEAR(preview.left - l.paperLeft, static_cast<double>(print.left) * l.paperWidth / sheet.width, 1.5);
            EXPECT_NEAR(preview.top - l.paperTop, static_cast<double>(print.top) * l.paperHeight / sheet.height, 1.5);
        }
    }
}

} // namespace
} // namespace qel::test

// What the interface shows with the installed fonts and settings, as a new user sees it through the
// editing loop: every character of every pull-down and sub-menu text drawn in its cell (the
// hot-key column included), whole names in the file manager, and golden images of the menu bar,
// one pull-down of each menu, the file manager and the status line.
#include "tests/support/golden_image.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/picture_doc_support.h"
#include "ui/menus/menu_bar.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/ui_screen.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGoldenFolder = "tests/edit/golden";

// One character of an interface text and the pixels its cell spans.
struct TextCell {
    int offset = 0; // pixels from the text's start
    int width = 8;
    bool blank = false;
    std::string what; // the bytes, for messages
};

// The cells of a menu text: a check mark ('@') or its blank ('$') first, ASCII in 8-pixel cells,
// two-byte characters and the ellipsis mark in 16-pixel cells.
std::vector<TextCell> cellsOf(const MenuText& text) {
    std::vector<TextCell> cells;
    int offset = 0;
    for (std::size_t i = 0; i < text.size() && text[i];) {
        const auto byte = static_cast<uint8_t>(text[i]);
        TextCell cell{offset, byte >= 0x80 ? 16 : 8, byte == ' ' || (i == 0 && byte == '$'),
                      std::string(text.data() + i, byte >= 0x80 ? 2 : 1)};
        cells.push_back(cell);
        offset += cell.width;
        i += byte >= 0x80 ? 2 : 1;
    }
    return cells;
}

// Every cell of a text drawn at (x, y) that holds a character shows ink inside its own cell.
void expectEveryCharacterShown(const PixelImage& image, int x, int y, const MenuText& text, const std::string& where) {
    for (const TextCell& cell : cellsOf(text)) {
        if (cell.blank)
            continue;
        EXPECT_GT(inkIn(image, x + cell.offset, y, cell.width, kUiCellHeight), 0)
            << where << ": \"" << johabToUtf8(cell.what) << "\" at byte offset " << cell.offset / 8 << " of \""
            << johabToUtf8(text.data()) << "\" is not drawn";
    }
}

// The ink of an area black on white, whether the area was drawn highlighted or not: the pixels
// that differ from its most frequent colour.
PixelImage inkOf(const PixelImage& area) {
    std::map<uint32_t, int> counts;
    for (uint32_t pixel : area.pixels)
        ++counts[pixel];
    uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    PixelImage ink(area.width, area.height, 0xFFFFFF);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (area.at(x, y) != background)
                ink.at(x, y) = 0;
    return ink;
}

// A 4 x 4 grey picture as an uncompressed 24-bit BMP file.
void writeSmallBmp(const std::string& file) {
    constexpr int kSide = 4;
    constexpr int kRowBytes = kSide * 3;
    std::string bytes(54 + kSide * kRowBytes, '\x80');
    auto put = [&](std::size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(0, 0x4D42, 2);
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kSide, 4);
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::size_t at = 30; at < 54; ++at)
        bytes[at] = 0;
    std::ofstream(file, std::ios::binary) << bytes;
}

class InterfaceTextTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        useInstalledSettings();
        installDoc({"The quick brown fox", "jumps over the lazy dog"});
        redrawScreen();
    }

    // Opens menu `menu` with F10 and its digit, steps Down to `item` (counting the choosable items
    // before it), shows what the loop draws at a pause and closes the menus again.
    void showPullDown(int menu, int item) {
        updateMenuStates(true);
        g_menuBar.menus[static_cast<std::size_t>(menu)].current = 0;
        keys().key(XK_F10).text(std::to_string((menu + 1) % 10)).key(XK_Home);
        for (int i = 0; i < item; ++i)
            if (isMenuItemEnabled(menu, i) && isMenuItemVisible(menu, i) &&
                std::string(g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, i))].data()) != "-")
                keys().key(XK_Down);
        LoopShot::arm(ui->screen, keys());
        keys().pause(kSettleMs).key(XK_Escape).key(XK_Escape);
        runThenQuit();
        ASSERT_TRUE(LoopShot::image.has_value());
    }
};

// Each pull-down of the full menus, and each sub-menu beside its item: every character of every
// text is drawn, the hot keys at the right end ("@N", "~F10", "^QF") to their last letter.
TEST_F(InterfaceTextTest, EveryMenuTextShowsEveryCharacter) {
    g_editorModes.settings.shortMenus = false;
    g_config.set(cfg::kShortcutMenu, 0);
    for (int menu = 0; menu < kShownMenuCount; ++menu) {
        for (int item = 0; item < menuItemCount(menu); ++item) {
            const int sub = findSubMenu(menu, item);
            if (item > 0 && sub < 0)
                continue; // the pull-down alone is checked once, with its first item current
            updateMenuStates(true);
            if (!isMenuItemEnabled(menu, item))
                continue;
            SCOPED_TRACE(::testing::Message() << "menu " << menu << " item " << item);
            showPullDown(menu, item);
            const std::vector<PopupEntry>& boxes = LoopShot::popups;
            ASSERT_EQ(boxes.size(), sub < 0 ? 1u : 2u);
            const PixelImage& image = *LoopShot::image;
            // The pull-down's texts start 12 pixels right of its frame, a row of 16 pixels each.
            int row = 0;
            for (int i = 0; i < menuItemCount(menu); ++i) {
                if (!isMenuItemVisible(menu, i))
                    continue;
                const MenuText& text = g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, i))];
                if (std::string(text.data()) != "-")
                    expectEveryCharacterShown(image, boxes[0].x + 12, boxes[0].y + 2 + 16 * row, text,
                                              "pull-down " + std::to_string(menu));
                ++row;
            }
            if (sub < 0)
                continue;
            // A sub-menu's texts start 10 pixels right of its frame.
            const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(sub)];
            for (int i = 0; i < sm.count; ++i)
                expectEveryCharacterShown(image, boxes[1].x + 10, boxes[1].y + 2 + 16 * i,
                                          g_menuBar.subTexts[static_cast<std::size_t>(sm.firstText + i)],
                                          "sub-menu of " + std::to_string(menu) + "," + std::to_string(item));
        }
    }
}

// The menu bar as the installed settings show it, and the pull-down of each menu with its first
// item current, cut to the boxes the loop drew.
TEST_F(InterfaceTextTest, MenuBarAndPullDownsLookAsDrawnBefore) {
    const PixelImage bar = ui->screen.image().crop(0, 0, kScreenWidth, kMenuTitleHeight + 1);
    EXPECT_TRUE(matchesGolden(bar, "menu_bar", kGoldenFolder));
    for (int menu = 0; menu < kShownMenuCount; ++menu) {
        SCOPED_TRACE(menu);
        showPullDown(menu, 0);
        const PopupEntry& box = LoopShot::popups.at(0);
        int width = box.width;
        int height = box.height;
        if (LoopShot::popups.size() > 1) {
            const PopupEntry& sub = LoopShot::popups[1];
            width = sub.x + sub.width - box.x;
            height = std::max(height, sub.y + sub.height - box.y);
        }
        EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, 0, width, box.y + height),
                                  "pull_down_" + std::to_string(menu), kGoldenFolder));
    }
}

// The file manager over a home holding the directories "a" and "docs": both names are drawn whole,
// one level right of the home's own name.
TEST_F(InterfaceTextTest, FileManagerShowsWholeNames) {
    const fs::path home = m_user / "home";
    fs::create_directories(home / "a");
    fs::create_directories(home / "docs");
    m_env.set("HOME", home.string());
    const fs::path cwd = fs::current_path();
    fs::current_path(home);
    // Shift+F10 opens the file manager; its first run tells that it reads the tree (a key goes on).
    keys().key(XK_F10, kModShift).pause(kSettleMs).key(XK_space);
    shotOfOpenBox();
    fs::current_path(cwd);
    ASSERT_TRUE(LoopShot::image.has_value());
    const PixelImage& image = *LoopShot::image;
    ASSERT_FALSE(LoopShot::popups.empty());
    const PopupEntry& box = LoopShot::popups.back();
    // The tree's cells are 8 x 16 pixels from (4, 20) inside the box; the children of the home
    // start in cell 18, the first on the home's row, the next below it.
    const int left = box.x + 1 + 4;
    const int top = box.y + 1 + 20;
    struct Name {
        const char* text;
        int row;
    };
    for (const Name name : {Name{"a", 0}, Name{"docs", 1}}) {
        for (int i = 0; name.text[i]; ++i)
            EXPECT_GT(inkIn(image, left + 8 * (18 + i), top + 16 * name.row, 8, 16), 0)
                << "\"" << name.text << "\" loses its character " << i;
        EXPECT_EQ(inkIn(image, left + 8 * (18 + static_cast<int>(std::strlen(name.text))), top + 16 * name.row, 8, 16),
                  0)
            << "nothing after \"" << name.text << "\"";
    }
    EXPECT_TRUE(matchesGolden(image.crop(box.x, box.y, box.width, 72), "file_manager", kGoldenFolder));
}

// The status line of the installed settings: keyboard, insert mode, the page, line and column, the
// style's name, and the clock at the right end.
TEST_F(InterfaceTextTest, StatusLineLooksAsDrawnBefore) {
    keys().key(XK_Down).key(XK_End);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLast);
    keys().pause(1000);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    const int top = g_graphics.statusLineTop;
    EXPECT_TRUE(
        matchesGolden(LoopShot::image->crop(0, top, kScreenWidth, kScreenHeight - top), "status_line", kGoldenFolder));
}

// The picture dialog (Ctrl+K on a picture) shows its size as width x height, each number cut to
// the value column, and shows it the same way after the size form was accepted unchanged.
TEST_F(InterfaceTextTest, PictureDialogShowsTheSizeAsWidthByHeight) {
    const std::string file = (m_user / "pic.bmp").string();
    writeSmallBmp(file);
    // 10.15 x 6.773 mm.
    ASSERT_NE(insertPictureFirst(newPictureFrame(file, 100, 100, 719, 480)), nullptr);
    curDocSlot().modified = kDocSaved;
    scrollToCursor();
    struct Case {
        const char* what;
        void (*keys)(ScriptedKeyboard&);
    };
    const Case cases[] = {
        {"opened", [](ScriptedKeyboard& k) { k.key(XK_n, kModCtrl).key(XK_k); }},
        {"after the size form",
         [](ScriptedKeyboard& k) {
             k.key(XK_n, kModCtrl).key(XK_k).pause(kSettleMs).key(XK_s).pause(kSettleMs).key(XK_Return);
             k.pause(kSettleMs).key(XK_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.keys(keys());
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_FALSE(LoopShot::popups.empty());
        const PopupEntry& box = LoopShot::popups.back();
        // The size is the second item; its value starts after the 11-cell label column.
        const int left = box.x + 6 + 8 * 11;
        const int top = box.y + 1 + 16 + 16;
        EXPECT_TRUE(
            matchesGolden(inkOf(LoopShot::image->crop(left, top, 8 * 12, 16)), "picture_dialog_size", kGoldenFolder));
    }
}

// The page-number prompts (Ctrl+N P) say what their numbers stand for: under each prompt a box as
// wide as the prompt's holds a legend, one line of text in each of its rows (the places on the
// page for the position, the ways of writing the number for the style).
TEST_F(InterfaceTextTest, PageNumberPromptsShowALegend) {
    struct Case {
        const char* golden;
        int lines;
        void (*keys)(ScriptedKeyboard&);
    };
    const Case cases[] = {
        {"page_number_position_prompt", 5, [](ScriptedKeyboard& k) { k.key(XK_n, kModCtrl).key(XK_p); }},
        {"page_number_style_prompt", 3,
         [](ScriptedKeyboard& k) { k.key(XK_n, kModCtrl).key(XK_p).pause(kSettleMs).key(XK_Return); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        c.keys(keys());
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_EQ(LoopShot::popups.size(), 2u) << "the prompt and its legend";
        const PopupEntry& legend = LoopShot::popups[0];
        const PopupEntry& prompt = LoopShot::popups[1];
        EXPECT_EQ(legend.x, prompt.x);
        EXPECT_EQ(legend.width, prompt.width);
        EXPECT_EQ(legend.y, prompt.y + prompt.height - 2) << "the legend shares the prompt's bottom frame line";
        EXPECT_EQ(legend.height, kUiCellHeight * c.lines + 10);
        for (int line = 0; line < c.lines; ++line)
            EXPECT_GT(inkIn(*LoopShot::image, legend.x + 8, legend.y + 5 + kUiCellHeight * line, legend.width - 16,
                            kUiCellHeight),
                      0)
                << "legend line " << line;
        EXPECT_TRUE(
            matchesGolden(LoopShot::image->crop(prompt.x, prompt.y, prompt.width, legend.y + legend.height - prompt.y),
                          c.golden, kGoldenFolder));
    }
}

// A picture file name longer than the dialog's 13-column name value is cut there and ends in the
// ellipsis (the value's columns 14 and 15), which shows that it was cut; a name that fits has none.
TEST_F(InterfaceTextTest, PictureDialogMarksACutFileName) {
    const struct {
        const char* name;
        bool cut;
    } cases[] = {{"a_long_picture_name.bmp", true}, {"pic.bmp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installDoc({"text"});
        const std::string file = (m_user / c.name).string();
        writeSmallBmp(file);
        ASSERT_NE(insertPictureFirst(newPictureFrame(file, 100, 100, 719, 480)), nullptr);
        curDocSlot().modified = kDocSaved;
        scrollToCursor();
        keys().key(XK_n, kModCtrl).key(XK_k);
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_FALSE(LoopShot::popups.empty());
        const PopupEntry& box = LoopShot::popups.back();
        // The name is the first item, highlighted, 7 pixels right of the box's edge and 19 below
        // it; its value starts after the 11-cell label column. The ellipsis' dots lie in the
        // first 14 of its 16 pixels; the highlight bar ends after them.
        const PixelImage mark = inkOf(LoopShot::image->crop(box.x + 7 + 8 * (11 + 13), box.y + 19, 14, 16));
        int dots = 0, elsewhere = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 14; ++x)
                if (mark.at(x, y) == 0)
                    ++(y == 13 || y == 14 ? dots : elsewhere);
        if (c.cut) {
            EXPECT_EQ(dots, 12) << "the cut name does not end in the ellipsis";
            EXPECT_EQ(elsewhere, 0);
        } else {
            EXPECT_EQ(dots + elsewhere, 0);
        }
    }
}

} // namespace
} // namespace qel::test

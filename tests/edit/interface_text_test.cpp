// What the interface shows with the installed fonts and settings, as a new user sees it through the
// editing loop: every character of every pull-down and sub-menu text drawn in its cell (the
// hot-key column included), whole names in the file manager, and golden images of the menu bar,
// one pull-down of each menu, the file manager and the status line.
#include "tests/support/golden_image.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/picture_doc_support.h"
#include "ui/menus/menu_bar.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/win_frame.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The ink of the 16-pixel cell at (x, y) where the ellipsis would stand: its dots lie in rows 13
// and 14 of its first 14 columns, six pixels each.
struct MarkInk {
    int dots = 0;
    int elsewhere = 0;
    bool isEllipsis() const { return dots == 12 && elsewhere == 0; }
};

MarkInk markInkAt(const PixelImage& image, int x, int y) {
    const PixelImage ink = inkOf(image.crop(x, y, 14, 16));
    MarkInk mark;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 14; ++column)
            if (ink.at(column, row) == 0)
                ++(row == 13 || row == 14 ? mark.dots : mark.elsewhere);
    return mark;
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

// The menu bar with the toolbox under it, and the file menu's pull-down of the short and of the
// full menus.
TEST_F(InterfaceTextTest, MenuBarWithToolboxAndShortAndFullPullDownsLookAsDrawnBefore) {
    g_config.set(cfg::kToolbox, 1);
    loadToolbox(); // the installation's buttons, as start-up loads them
    calcTextWin();
    redrawScreen();
    ASSERT_GT(getToolboxRows(), 0);
    const int height = kMenuBarRows + getToolboxRows() * kToolboxRowHeight + 2;
    EXPECT_TRUE(matchesGolden(ui->screen.image().crop(0, 0, kScreenWidth, height), "menu_bar_toolbox", kGoldenFolder));
    for (const bool shortMenus : {true, false}) {
        g_editorModes.settings.shortMenus = shortMenus;
        showPullDown(1, 0);
        const PopupEntry& box = LoopShot::popups.at(0);
        EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, box.y, box.width, box.height),
                                  shortMenus ? "pull_down_short_1" : "pull_down_full_1", kGoldenFolder));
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
        const MarkInk mark = markInkAt(*LoopShot::image, box.x + 7 + 8 * (11 + 13), box.y + 19);
        if (c.cut) {
            EXPECT_TRUE(mark.isEllipsis()) << "the cut name does not end in the ellipsis";
        } else {
            EXPECT_EQ(mark.dots + mark.elsewhere, 0);
        }
    }
}

// A length too long for its column in a list of values, as the box margins list (Ctrl+N K on a
// picture, O) shows it after the left margin was typed as 12000 bu: the column of four shows "12"
// and the ellipsis (columns 9 and 10 of the row), never a shorter number such as "1200".
TEST_F(InterfaceTextTest, AMarginListMarksANumberCutAtItsColumn) {
    const std::string file = (m_user / "pic.bmp").string();
    writeSmallBmp(file);
    ASSERT_NE(insertPictureFirst(newPictureFrame(file, 100, 100, 719, 480)), nullptr);
    curDocSlot().modified = kDocSaved;
    scrollToCursor();
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().key(XK_n, kModCtrl).key(XK_k).pause(kSettleMs).key(XK_o).pause(kSettleMs).key(XK_Return);
    keys().pause(kSettleMs).text("12000b").key(XK_Return).pause(kSettleMs).key(XK_Escape).key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_EQ(LoopShot::popups.size(), 2u) << "the picture box and its margins list";
    const PopupEntry& list = LoopShot::popups.back();
    // The first row, highlighted, starts 7 pixels right of the list's edge and 2 below it; its
    // value after the 7-byte label column.
    const int valueX = list.x + 7 + 8 * 7;
    const int top = list.y + 2;
    EXPECT_TRUE(markInkAt(*LoopShot::image, valueX + 16, top).isEllipsis()) << "the cut number shows no mark";
    EXPECT_GT(inkIn(*LoopShot::image, valueX, top, 16, kUiCellHeight), 0) << "the number's first digits";
    EXPECT_TRUE(matchesGolden(LoopShot::image->crop(list.x, list.y, list.width, list.height), "margin_list_cut_number",
                              kGoldenFolder));
}

// The save-as form (Alt+V, the native format) with a path wider than its name field: while the
// title is edited the name field shows the path's start cut before the ellipsis, in its last two
// cells; a path that fits shows none.
TEST_F(InterfaceTextTest, AFormFieldMarksAPathCutAtItsEnd) {
    const struct {
        std::string name;
        bool cut;
    } cases[] = {{"/" + std::string(60, 'a') + "/letter.qel", true}, {"/short.qel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installDoc({"text"});
        curDocSlot().fileName = c.name;
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        keys().key(XK_v, kModAlt).pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_FALSE(LoopShot::popups.empty());
        const PopupEntry& form = LoopShot::popups.back();
        // The name field: 50 cells 88 pixels into the box, below its 30-row title.
        const int fieldX = form.x + 1 + 88;
        const int top = form.y + 1 + 30;
        const MarkInk mark = markInkAt(*LoopShot::image, fieldX + 8 * 48, top);
        if (c.cut) {
            EXPECT_TRUE(mark.isEllipsis()) << "the cut path does not end in the ellipsis";
            EXPECT_GT(inkIn(*LoopShot::image, fieldX, top, 8 * 48, kUiCellHeight), 0);
            EXPECT_TRUE(matchesGolden(LoopShot::image->crop(form.x, form.y, form.width, form.height),
                                      "save_as_form_cut_path", kGoldenFolder));
        } else {
            EXPECT_EQ(mark.dots + mark.elsewhere, 0);
        }
    }
}

// Watches what the interface draws in its 16-row cells while it is alive: the rows of each
// font-drawn character's glyph ink against its cell's as the screen placed it (the glyph fits, it
// is not cut), and every pixel the memory screen is given while the character is drawn (in copy
// mode its whole box, else its ink).
class CellWatch {
public:
    CellWatch() {
        s_self = this;
        g_uiScreen.glyphWatch = &CellWatch::glyphDrawn;
        m_putBits = g_graphics.video.vdPutBits;
        g_graphics.video.vdPutBits = &CellWatch::putBits;
    }
    ~CellWatch() {
        g_graphics.video.vdPutBits = m_putBits;
        g_uiScreen.glyphWatch = nullptr;
        s_self = nullptr;
    }
    CellWatch(const CellWatch&) = delete;
    CellWatch& operator=(const CellWatch&) = delete;

    int glyphs() const { return m_glyphs; }
    // The characters whose ink does not fit their cell, and those that put pixels outside it.
    std::string unfit() const { return list(m_unfit); }
    std::string outside() const { return list(m_outside); }
    // Where the walk is, for the messages.
    void setWhere(std::string where) { m_where = std::move(where); }

private:
    static bool inside(const Rect& r, const Rect& cell) {
        return r.x >= cell.x && r.y >= cell.y && r.x + r.w <= cell.x + cell.w && r.y + r.h <= cell.y + cell.h;
    }

    static void glyphDrawn(TextCode code, const Rect* cell, const Rect& ink) {
        CellWatch& w = *s_self;
        w.m_current = cell ? std::optional<Rect>(*cell) : std::nullopt;
        w.m_code = code;
        if (!cell)
            return;
        ++w.m_glyphs;
        if (ink.w > 0 && (ink.y < cell->y || ink.y + ink.h > cell->y + cell->h))
            w.note(w.m_unfit, code,
                   "ink rows " + std::to_string(ink.y - cell->y) + ".." + std::to_string(ink.y + ink.h - 1 - cell->y) +
                       " of the cell's 0..15");
    }

    static int putBits(void* ctx, const DrawState* st, const uint8_t* bits, int x, int y, int w, int h) {
        CellWatch& self = *s_self;
        if (self.m_current) {
            const Rect& cell = *self.m_current;
            bool out = false;
            if (st->mode != kDrawTransparent) {
                out = !inside(Rect{x, y, w, h}, cell);
            } else {
                const int rowBytes = (w + 7) / 8;
                for (int r = 0; r < h && !out; ++r)
                    for (int c = 0; c < w && !out; ++c)
                        out =
                            (bits[r * rowBytes + c / 8] & (0x80 >> (c % 8))) && !inside(Rect{x + c, y + r, 1, 1}, cell);
            }
            if (out)
                self.note(self.m_outside, self.m_code, "a pixel put outside its cell");
        }
        return self.m_putBits(ctx, st, bits, x, y, w, h);
    }

    void note(std::map<TextCode, std::string>& into, TextCode code, const std::string& what) {
        if (!into.count(code))
            into[code] = m_where + ": " + what;
    }

    static std::string list(const std::map<TextCode, std::string>& codes) {
        std::string out;
        int shown = 0;
        for (const auto& [code, what] : codes)
            if (++shown <= 12)
                out += "\n  \"" + textToUtf8(&code, 1) + "\" " + what;
        if (shown > 12)
            out += "\n  and " + std::to_string(shown - 12) + " more characters";
        return out;
    }

    static inline CellWatch* s_self = nullptr;
    int (*m_putBits)(void*, const DrawState*, const uint8_t*, int, int, int, int) = nullptr;
    std::optional<Rect> m_current;
    TextCode m_code = 0;
    int m_glyphs = 0;
    std::string m_where;
    std::map<TextCode, std::string> m_unfit;
    std::map<TextCode, std::string> m_outside;
};

// Closes whatever a menu choice opened. A script ends with a pause; when the loop waits in it with
// nothing else left, Esc follows while a box is open, else the quit command.
struct CloseWhatOpens {
    static constexpr int kPauseMs = 50;
    static inline ScriptedKeyboard* keys = nullptr;
    static inline int escapes = 0;

    static void arm(ScriptedKeyboard& keyboard) {
        keys = &keyboard;
        escapes = 0;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (keys->pending() == 1) {
                keys->clear();
                if (++escapes > 24) {
                    ADD_FAILURE() << "the loop does not end";
                    g_mainLoop.quit = true;
                }
                keys->key(XK_Escape);
                if (g_popups.depth < 0)
                    keys->key(XK_x, kModAlt); // a mode the choice entered ends with Esc first
                keys->pause(kPauseMs);
            }
            return keys->wait(timeoutMs);
        };
    }
};

// The pull-downs of the short and of the full menus, their sub-menus, and every box an item of
// the full menus opens (chosen with F10, the menu's digit, Home, Down and Enter, then closed with
// Esc): the ink of every font-drawn interface character lies in its 16-row cell as placed, so no
// two rows of labels share a pixel row, and nothing is put on the screen outside the cell.
TEST_F(InterfaceTextTest, EveryMenuAndBoxKeepsItsTextInItsCells) {
    g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; }; // the quit saves nothing
    CellWatch watch;
    const auto run = [&](const std::string& where, const std::function<void(ScriptedKeyboard&)>& script) {
        watch.setWhere(where);
        installDoc({"The quick brown fox", "jumps over the lazy dog"});
        keys().clear();
        script(keys());
        keys().pause(kSettleMs);
        CloseWhatOpens::arm(keys());
        g_mainLoop.quit = false;
        mainLoop();
        keys().clear();
    };
    for (const bool shortMenus : {true, false}) {
        g_editorModes.settings.shortMenus = shortMenus;
        const std::string mode = shortMenus ? "short menus" : "full menus";
        // Each pull-down with each of its sub-menus shown beside its item.
        run(mode + ", the pull-downs", [](ScriptedKeyboard& k) {
            updateMenuStates(true);
            for (int menu = 0; menu < kShownMenuCount; ++menu) {
                k.key(XK_F10).text(std::to_string((menu + 1) % 10)).key(XK_Home).pause(kSettleMs);
                for (int item = 0; item < menuItemCount(menu); ++item)
                    k.key(XK_Down).pause(kSettleMs);
                k.key(XK_Escape).key(XK_Escape);
            }
        });
        if (shortMenus)
            continue; // the short menus' items are among the full menus'
        updateMenuStates(true);
        for (int menu = 0; menu < kShownMenuCount; ++menu) {
            if (!isMenuShown(menu) || !g_menuBar.menus[static_cast<std::size_t>(menu)].enabled)
                continue;
            int downs = 0;
            for (int item = 0; item < menuItemCount(menu); ++item) {
                const MenuText& text = g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, item))];
                if (!isMenuItemVisible(menu, item) || !isMenuItemEnabled(menu, item) || std::string(text.data()) == "-")
                    continue;
                const int sub = findSubMenu(menu, item);
                const int subs = sub < 0 ? 1 : g_menuBar.subMenus[static_cast<std::size_t>(sub)].count;
                for (int s = 0; s < subs; ++s) {
                    const std::string where = mode + ", menu " + std::to_string(menu) + " " + johabToUtf8(text.data()) +
                                              (sub < 0 ? "" : " sub-item " + std::to_string(s));
                    run(where, [&](ScriptedKeyboard& k) {
                        updateMenuStates(true);
                        k.key(XK_F10).text(std::to_string((menu + 1) % 10)).key(XK_Home);
                        for (int d = 0; d < downs; ++d)
                            k.key(XK_Down);
                        k.key(XK_Return);
                        if (sub >= 0) {
                            k.key(XK_Home);
                            for (int d = 0; d < s; ++d)
                                k.key(XK_Down);
                            k.key(XK_Return);
                        }
                    });
                    g_editorModes.settings.shortMenus = false;
                    if (!g_keyInput.options.menuBarShown)
                        showMenuBar();
                }
                ++downs;
            }
        }
    }
    EXPECT_GT(watch.glyphs(), 1000);
    EXPECT_EQ(watch.unfit(), "") << "glyph ink beyond the cell:";
    EXPECT_EQ(watch.outside(), "") << "pixels put outside the cell:";
}

// An underscore in interface text shows in its cell: the name "file_order.wk1" typed at the open
// command's name prompt (Alt+O, Alt+O).
TEST_F(InterfaceTextTest, AnUnderscoreShowsInItsCell) {
    static std::vector<Rect> underscores;
    underscores.clear();
    g_uiScreen.glyphWatch = [](TextCode code, const Rect* cell, const Rect&) {
        if (cell && code == '_') // on the screen: the drawing origin moves the cell
            underscores.push_back(
                Rect{cell->x + g_graphics.current.originX, cell->y + g_graphics.current.originY, cell->w, cell->h});
    };
    const fs::path cwd = fs::current_path();
    fs::current_path(m_user);
    keys().key(XK_o, kModAlt).pause(kSettleMs).key(XK_o, kModAlt).text("file_order.wk1").pause(kSettleMs);
    // The screen at the pause after the name, with the prompt up: the script then holds Esc, a
    // pause, Esc and the quit's pause and key.
    static ScriptedKeyboard* script = nullptr;
    static MemoryVideo* screen = nullptr;
    static std::optional<PixelImage> shot;
    script = &keys();
    screen = &ui->screen;
    shot.reset();
    g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
        if (script->pending() == 6)
            shot = screen->image();
        return script->wait(timeoutMs);
    };
    keys().key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    fs::current_path(cwd);
    g_uiScreen.glyphWatch = nullptr;
    ASSERT_TRUE(shot.has_value());
    ASSERT_FALSE(underscores.empty());
    // The underscore's rows: those of its cell below the baseline, the pen's row.
    const Rect& cell = underscores.back();
    EXPECT_GT(inkIn(*shot, cell.x, cell.y + kUiPenRow, cell.w, kUiCellHeight - kUiPenRow), 0)
        << "the underscore is not drawn in its cell";
}

} // namespace
} // namespace qel::test

// Objects made through the menus stand where the user made them: a line, a table, a text box and
// an equation made with Ctrl+N at the top, in the middle and near the bottom of a page, in the
// second of two columns and inside a table cell. The document is printed through the band device
// and its view drawn before and after: the first place where either changed is the cursor's
// line, and the object's own ink (a long horizontal stroke for lines, tables and boxes) lies there.
// Objects wider than their column stay clear of the text of the columns they reach into, on the
// screen, in the preview and in print alike.
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/frame_layout.h"
#include "core/line_chars.h"
#include "core/main_text_scope.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "edit/edit_ctx.h"
#include "objects/table_cells.h"
#include "render/frame_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "tests/support/golden_image.h"
#include "tests/support/idle_probe.h"
#include "tests/support/menu_keys.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/print_fixture.h"
#include "tests/support/screen_session_fixture.h"
#include "ui/menus/menu_commands.h"
#include "ui/print/print_preview.h"

#include <X11/keysym.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace qel::test {
namespace {

constexpr int kDpi = 300;

enum class Place { Top, Middle, NearBottom, SecondColumn, InCell };

// Where something first differs between two renderings, in reading order: the page (0 for the
// view) and the row; page -1 when nothing does.
struct Change {
    int page = -1;
    int row = 0;
};

Change firstChange(const std::vector<PageRaster>& before, const std::vector<PageRaster>& after) {
    for (std::size_t p = 0; p < std::max(before.size(), after.size()); ++p) {
        if (p >= before.size() || p >= after.size())
            return {static_cast<int>(p), 0};
        const PageRaster& a = before[p];
        const PageRaster& b = after[p];
        for (int y = 0; y < std::min(a.height, b.height); ++y)
            for (int x = 0; x < std::min(a.width, b.width); ++x)
                if (a.at(x, y) != b.at(x, y))
                    return {static_cast<int>(p), y};
    }
    return {};
}

// The longest run of ink in the rows from `top` on, `rows` of them.
int longestRun(const PageRaster& page, int top, int rows) {
    int longest = 0;
    for (int y = std::max(top, 0); y < std::min(top + rows, page.height); ++y) {
        int run = 0;
        for (int x = 0; x < page.width; ++x) {
            run = page.at(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The view as a one-page raster: any colour but the paper is ink.
PageRaster viewRaster(const PixelImage& screen) {
    const DocView& view = g_docView;
    PageRaster page;
    page.width = view.width;
    page.height = view.height;
    page.pixels.resize(static_cast<std::size_t>(view.width) * view.height);
    const uint32_t paper = MemoryVideo::kPcColours[15];
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            page.pixels[static_cast<std::size_t>(y) * view.width + x] =
                screen.at(view.x + x, view.y + y) != paper ? 1 : 0;
    return page;
}

// The smallest rectangle holding all ink; empty (width 0) for none.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
};

InkBox inkBox(const PageRaster& page) {
    InkBox box{page.width, page.height, -1, -1};
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box.right < 0 ? InkBox{} : box;
}

// Checks that a drawn bracket (a top and a bottom side joined by a left side) is whole: the left
// side (the column richest in ink) is a stroke, or two, without a gap, each row between the top
// and bottom sides holds that side and nothing else, and both sides run most of the bracket's width.
void expectBracket(const PageRaster& page, int stroke) {
    const InkBox box = inkBox(page);
    ASSERT_GT(box.width(), 4 * stroke) << "a bracket is drawn";
    int side = box.left, most = 0;
    for (int x = box.left; x <= box.right; ++x) {
        int count = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            count += page.at(x, y);
        if (count > most) {
            most = count;
            side = x;
        }
    }
    int gaps = 0, strays = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
        bool ink = false;
        for (int x = std::max(side - stroke, 0); x <= side + stroke; ++x)
            ink = ink || page.at(x, y);
        gaps += ink ? 0 : 1;
    }
    for (int y = box.top + 2 * stroke; y <= box.bottom - 2 * stroke; ++y) {
        bool stray = false;
        for (int x = box.left; x <= box.right; ++x)
            stray = stray || (page.at(x, y) && std::abs(x - side) > 2 * stroke);
        strays += stray ? 1 : 0;
    }
    EXPECT_EQ(gaps, 0) << "rows where the left side has no ink";
    EXPECT_EQ(strays, 0) << "rows with ink away from the left side";
    EXPECT_GT(longestRun(page, box.top, 2 * stroke), box.width() * 3 / 4) << "the top side";
    EXPECT_GT(longestRun(page, box.bottom - 2 * stroke, 2 * stroke + 1), box.width() * 3 / 4) << "the bottom side";
}

class ObjectsInPlaceTest : public ScreenSessionTest {
protected:
    void SetUp() override {
        ScreenSessionTest::SetUp();
        MemoryPrinter::get() = MemoryPrinter{};
        g_config.set(cfg::kPrinterPaperKind, kPaperKindA4);
        installRenderHooks();
    }

    // Forty paragraphs over two pages, all in two columns for the column case.
    void makeDoc(Place place) {
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i)
            texts.push_back("paragraph " + std::to_string(i) + " with enough words to fill most of a line here");
        ParaNode* head = setDocParas(texts);
        if (place == Place::SecondColumn) {
            ParaShape shape = baseParaShape();
            shape.columns = 2;
            shape.columnGap = 600;
            const int index = internParaShape(shape);
            for (ParaNode* para = head;;) {
                setParaShape(para, index);
                para = para->next;
                if (para == head)
                    break;
            }
            relayoutAll();
        }
        if (place == Place::InCell) {
            setCursor(paraAt(10), 0);
            const int32_t widths[] = {4000, 4000};
            ASSERT_NE(insTableByWidths(2, 2, widths), nullptr);
            relayoutAll();
        }
        paginateUpTo(-1, false);
        setCursor(g_editState.curText, 0);
        calcTextWin();
    }

    // Two columns chosen in the columns box for the whole document.
    void chooseTwoColumns() {
        const MenuPlace columns = menuPlaceOf(MenuCmd::kColumns);
        pressMenuChoice(keys(), columns.menu, columns.item, columns.sub);
        keys().pause(m_pauseMs).key(XK_Home).key(XK_Return).pause(m_pauseMs).text("2\r");
        keys().pause(m_pauseMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    }

    // A column break through the layout menu after the cursor's paragraph.
    void breakColumn() {
        const MenuPlace columnBreak = menuPlaceOf(MenuCmd::kColumnBreak);
        pressMenuChoice(keys(), columnBreak.menu, columnBreak.item, columnBreak.sub);
        keys().pause(m_pauseMs);
    }

    // A text box of "boxed words" made with Ctrl+N B at the cursor, and a new paragraph after it.
    void makeTextBoxLine() {
        key(XK_n, kModCtrl);
        key(XK_b);
        text("boxed words");
        key(XK_Escape, kModShift);
        key(XK_End);
        key(XK_Return);
    }

    // A table of three by three cells, "cell" in the first, made with Ctrl+N T at the cursor, and a
    // new paragraph after it.
    void makeTableLine() {
        key(XK_n, kModCtrl);
        key(XK_t);
        text("3\n3\n");
        text("cell");
        key(XK_Escape, kModShift);
        key(XK_End);
        key(XK_Return);
    }

    // The first page in two columns with a text box and a table of three by three cells as wide as
    // the text in its first column, made through the menus as a user makes them; the second page
    // starts with a line of text. The cursor at the document's start.
    void makeColumnsPage() {
        startDoc({""});
        makeTextBoxLine();
        makeTableLine();
        text("under the objects");
        key(XK_Return, kModCtrl);
        text("on the second page");
        chooseTwoColumns();
        key(XK_Home, kModCtrl);
        runLoop();
        g_mainLoop.quit = false;
    }

    // To the end of the first column's last line, and a column break there: the cursor starts the
    // first page's second column.
    void breakToSecondColumn() {
        ASSERT_EQ(g_editState.pagination.colCount, 2);
        key(XK_End, kModCtrl);
        key(XK_Up);
        key(XK_End);
        breakColumn();
        runLoop();
        g_mainLoop.quit = false;
        const ColumnRec& second = getPageTable()[0].columns[1];
        ASSERT_EQ(second.firstPara, g_editState.cursorPara) << "the cursor starts the first page's second column";
    }

    // Down from the text's start to the paragraph.
    void downTo(const ParaNode* target) {
        ASSERT_NE(target, nullptr);
        int count = 0;
        for (const ParaNode* para = g_editState.curText; para != target && count < 100; para = para->next)
            ++count;
        ASSERT_LT(count, 100);
        for (int i = 0; i < count; ++i)
            key(XK_Down);
    }

    // The cursor's paragraph for a place, and the keys that bring the cursor there from the start.
    void moveTo(Place place) {
        switch (place) {
        case Place::Top:
            break;
        case Place::Middle:
            for (int i = 0; i < 12; ++i)
                key(XK_Down);
            break;
        case Place::NearBottom: {
            // Four lines above the last line of the first page.
            downTo(getPageTable()[0].columns[0].lastPara);
            for (int i = 0; i < 4; ++i)
                key(XK_Up);
            break;
        }
        case Place::SecondColumn: {
            downTo(getPageTable()[0].columns[1].firstPara);
            key(XK_Down);
            break;
        }
        case Place::InCell:
            for (int i = 0; i < 11; ++i)
                key(XK_Down);
            break;
        }
        key(XK_Home);
    }

    // The document's pages through the band device on A4 at 300 dpi, no key waiting meanwhile.
    std::vector<PageRaster> printPages() {
        PrintPaper a4{kPaperKindA4, paperSizes[kPaperKindA4].width, paperSizes[kPaperKindA4].length};
        g_config.set(cfg::kPrinterPaperWidth, a4.width);
        g_config.set(cfg::kPrinterPaperLength, a4.length);
        keys().setExhaustedWord(0);
        std::vector<PageRaster> pages = renderDocThroughBands(a4, false, kDpi);
        keys().setExhaustedWord(0x2D00);
        return pages;
    }

    // The screen with the preview of the first page, opened from the print dialog, and where the
    // page lies on it; nothing when the preview never showed it.
    std::optional<std::pair<PixelImage, PreviewLayout>> previewFirstPage() {
        std::optional<std::pair<PixelImage, PreviewLayout>> sheet;
        IdleProbe::arm(keys(), [&sheet, this] {
            if (g_previewRun.active && g_previewRun.page == 0)
                sheet = {m_ui->screen.image(), g_previewRun.layout};
        });
        key(XK_p, kModAlt);
        key(XK_Up); // the preview item, last of the dialog
        key(XK_Return);
        key(XK_Escape);
        runLoop();
        g_mainLoop.quit = false;
        IdleProbe::look = nullptr;
        return sheet;
    }

    // The view from a fixed top (document units over the stacked pages), drawn whole.
    PageRaster drawView(int top) {
        MainTextScope mainText;
        setViewTop(top);
        invalidateView(kRepaintViewBackground, nullptr, 0);
        repaintView(false);
        return viewRaster(m_ui->screen.image());
    }
};

TEST_F(ObjectsInPlaceTest, ObjectsMadeByTheMenusStandAtTheCursor) {
    struct Case {
        const char* what;
        Place place;
        std::function<void()> make;
        bool stroke; // the object draws a long horizontal stroke
    };
    const auto line = [this] {
        key(XK_n, kModCtrl);
        key(XK_l);
        key(XK_d); // done, as the dialog offers it
    };
    const auto table = [this] {
        key(XK_n, kModCtrl);
        key(XK_t);
        text("2\n2\n");
        text("cell");
        key(XK_Escape, kModShift);
    };
    const auto textBox = [this] {
        key(XK_n, kModCtrl);
        key(XK_b);
        text("boxed");
        key(XK_Escape, kModShift);
    };
    const auto equation = [this] {
        key(XK_n, kModCtrl);
        key(XK_m);
        text("x over y");
        key(XK_Escape, kModShift);
    };
    const auto lineInCell = [this] {
        key(XK_n, kModCtrl);
        key(XK_l);
        key(XK_d);
        key(XK_Escape, kModShift);
    };
    const std::vector<Case> cases = {
        {"a line at the top", Place::Top, line, true},
        {"a line in the middle", Place::Middle, line, true},
        {"a line near the bottom", Place::NearBottom, line, true},
        {"a line in the second column", Place::SecondColumn, line, true},
        {"a line in a table cell", Place::InCell, lineInCell, true},
        {"a table in the middle", Place::Middle, table, true},
        {"a table near the bottom", Place::NearBottom, table, true},
        {"a text box in the middle", Place::Middle, textBox, true},
        {"an equation in the middle", Place::Middle, equation, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDoc(c.place);
        moveTo(c.place);
        runLoop();
        g_mainLoop.quit = false;
        ASSERT_EQ(g_docWindows.editCtx, kEditMainText);
        scrollToCursor();
        // Where the cursor's line stands on its page, in dots, and how tall it is.
        const LinePos at = g_editState.cursorPos;
        const int lineDots = getLineHeight(g_editState.cursorPara, g_editState.cursorLine) * kDpi / 1800;
        const int cursorRow = (g_pageGeom.textTop + at.y) * kDpi / 1800;
        const int viewTop = at.page * g_pageGeom.pageLength + g_pageGeom.textTop + at.y - 3000;
        const std::vector<PageRaster> printedBefore = printPages();
        const PageRaster viewBefore = drawView(viewTop);

        c.make();
        runLoop();
        g_mainLoop.quit = false;
        ASSERT_EQ(g_docWindows.editCtx, kEditMainText);
        const std::vector<PageRaster> printedAfter = printPages();
        const PageRaster viewAfter = drawView(viewTop);

        const Change printed = firstChange(printedBefore, printedAfter);
        EXPECT_EQ(printed.page, at.page) << "printed on the cursor's page";
        EXPECT_NEAR(printed.row, cursorRow, 2 * lineDots) << "printed at the cursor's line";
        const Change shown = firstChange({viewBefore}, {viewAfter});
        ASSERT_EQ(shown.page, 0) << "drawn in the view";
        const int upp = std::max(g_graphics.unitsPerPixel, 1);
        EXPECT_NEAR(shown.row, 3000 / upp, 2 * lineDots * 1800 / kDpi / upp) << "drawn at the cursor's line";
        if (c.stroke && printed.page >= 0 && printed.page < static_cast<int>(printedAfter.size())) {
            const PageRaster& page = printedAfter[static_cast<std::size_t>(printed.page)];
            EXPECT_GT(longestRun(page, printed.row, 4 * lineDots), page.width / 6) << "its stroke is printed there";
            EXPECT_GT(longestRun(viewAfter, shown.row, 4 * lineDots * 1800 / kDpi / upp), viewAfter.width / 6)
                << "its stroke is drawn there";
        }
    }
}

// Rows of a raster that hold a run of ink as long as a picture of `width` pixels (a fifth either
// way): the picture's rows, not text, rules or page edges. Consecutive rows make one group; each
// group is given as its first row and its height.
std::vector<std::pair<int, int>> pictureRowGroups(const PageRaster& page, int width) {
    std::vector<std::pair<int, int>> groups;
    int previous = -2;
    for (int y = 0; y < page.height; ++y) {
        const int run = longestRun(page, y, 1);
        if (run < width * 4 / 5 || run > width * 6 / 5)
            continue;
        if (y == previous + 1)
            ++groups.back().second;
        else
            groups.emplace_back(y, 1);
        previous = y;
    }
    return groups;
}

// The part of a screen in a rectangle, black pixels as ink.
PageRaster blackRaster(const PixelImage& screen, int left, int top, int width, int height) {
    PageRaster page;
    page.width = width;
    page.height = height;
    page.pixels.resize(static_cast<std::size_t>(width) * height);
    const uint32_t black = MemoryVideo::kPcColours[0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.pixels[static_cast<std::size_t>(y) * width + x] =
                screen.contains(left + x, top + y) && screen.at(left + x, top + y) == black ? 1 : 0;
    return page;
}

// A black picture two inches wide and one high, near the bottom of the first page, is pushed to
// the second by keys above it: all of it stands at the top of the second page and nothing of it
// stays above the break, in print, in the preview and in the page view on the screen.
TEST_F(ObjectsInPlaceTest, APicturePushedToTheNextPageLeavesNothingAbove) {
    // In document units (1800 an inch); at 100 percent a pixel of the picture is a printer dot, 6.
    constexpr int kPictureWidth = 3600, kPictureHeight = 1800;
    const std::string file = m_user + "/black.bmp";
    {
        std::ofstream out(m_user + "/black.pbm", std::ios::binary);
        out << "P4\n"
            << kPictureWidth / 6 << " " << kPictureHeight / 6 << "\n"
            << std::string(kPictureWidth / 6 / 8 * (kPictureHeight / 6), '\xFF');
    }
    ASSERT_EQ(std::system(("ppmtobmp '" + m_user + "/black.pbm' > '" + file + "' 2>/dev/null").c_str()), 0);
    std::filesystem::remove(m_user + "/black.pbm");

    const auto picturePara = [] {
        for (ParaNode* para = g_editState.curText;;) {
            const TextCode* units = paraText(para);
            for (int i = 0; i < para->length - 1; i += getCodeLength(units[i]))
                if (units[i] == kCodePicture)
                    return para;
            para = para->next;
            if (para == g_editState.curText)
                return static_cast<ParaNode*>(nullptr);
        }
    };
    const auto onFirstPage = [](const ParaNode* target) {
        paginateUpTo(-1, false);
        const ColumnRec& column = getPageTable()[0].columns[0];
        for (const ParaNode* para = column.firstPara; para; para = para->next) {
            if (para == target)
                return true;
            if (para == column.lastPara)
                break;
        }
        return false;
    };
    const auto keyAndRun = [this](uint32_t keysym, unsigned modifiers) {
        key(keysym, modifiers);
        runLoop();
        g_mainLoop.quit = false;
    };
    const struct {
        const char* what;
        bool pageBreak; // else lines typed at the top of the document
    } cases[] = {{"lines typed above it", false}, {"a page break above it", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeDoc(Place::Top);
        // Eight paragraphs above the first page's end, where the picture still fits.
        ParaNode* below = getPageTable()[0].columns[0].lastPara;
        for (int i = 0; i < 8; ++i)
            below = below->prev;
        ASSERT_TRUE(insertPictureBefore(below, newPictureFrame(file, 100, 100, kPictureWidth, kPictureHeight)));
        ParaNode* picture = picturePara();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(onFirstPage(picture)) << "the picture starts on the first page";
        setCursor(g_editState.curText, 0);
        calcTextWin();
        redrawScreen();
        if (c.pageBreak) {
            ParaNode* above = picture->prev;
            int count = 0;
            for (const ParaNode* para = g_editState.curText; para != above; para = para->next)
                ++count;
            for (int i = 0; i < count; ++i)
                key(XK_Down);
            keyAndRun(XK_Return, kModCtrl);
        } else {
            for (int i = 0; i < 30 && onFirstPage(picture); ++i)
                keyAndRun(XK_Return, 0);
        }
        ASSERT_FALSE(onFirstPage(picture)) << "the picture went on to the second page";
        ASSERT_EQ(g_docWindows.editCtx, kEditMainText);

        // Print.
        const std::vector<PageRaster> printed = printPages();
        ASSERT_GE(printed.size(), 2u);
        const int printedWidth = kPictureWidth * kDpi / 1800;
        EXPECT_EQ(pictureRowGroups(printed[0], printedWidth).size(), 0u) << "printed on the first page";
        const auto printedGroups = pictureRowGroups(printed[1], printedWidth);
        ASSERT_EQ(printedGroups.size(), 1u) << "printed on the second page in one piece";
        EXPECT_NEAR(printedGroups[0].second, kPictureHeight * kDpi / 1800, 3) << "printed whole";

        // The page view around the break: the end of the first page, the picture on the second.
        const int upp = std::max(g_graphics.unitsPerPixel, 1);
        const int viewTop = g_pageGeom.pageLength - 1200;
        ASSERT_GE(g_docView.height * upp, 1200 + g_pageGeom.textTop + 2 * kPictureHeight) << "the view shows it";
        drawView(viewTop);
        const PageRaster view =
            blackRaster(m_ui->screen.image(), g_docView.x, g_docView.y, g_docView.width, g_docView.height);
        // The picture itself, or the box that stands for it until it is drawn in idle time.
        const auto shownGroups = pictureRowGroups(view, kPictureWidth / upp);
        ASSERT_FALSE(shownGroups.empty()) << "shown";
        EXPECT_GT(shownGroups.front().first, (1200 + g_pageGeom.textTop) / upp - 3) << "nothing shown above its place";
        EXPECT_NEAR(shownGroups.back().first + shownGroups.back().second - shownGroups.front().first,
                    kPictureHeight / upp, 2)
            << "shown at its height";

        // The preview of the first page, then of the second.
        std::map<int, std::pair<PixelImage, PreviewLayout>> sheets;
        IdleProbe::arm(keys(), [&sheets, this] {
            if (g_previewRun.active)
                sheets[g_previewRun.page] = {m_ui->screen.image(), g_previewRun.layout};
        });
        key(XK_Home, kModCtrl);
        key(XK_p, kModAlt);
        key(XK_Up); // the preview item, last of the dialog
        key(XK_Return);
        key(XK_Next);
        key(XK_Escape);
        runLoop();
        g_mainLoop.quit = false;
        IdleProbe::look = nullptr;
        ASSERT_TRUE(sheets.count(0) && sheets.count(1)) << "both pages were previewed";
        for (const auto& [page, sheet] : sheets) {
            const PreviewLayout& l = sheet.second;
            const PageRaster shown = blackRaster(sheet.first, l.left, l.top, l.pageWidth, l.keyLineTop - 1 - l.top);
            const auto groups = pictureRowGroups(shown, printedWidth * l.pageWidth / printed[0].width);
            EXPECT_EQ(groups.size(), page == 0 ? 0u : 1u) << "the preview of page " << page + 1;
        }
    }
}

// A bracket drawn in line-drawing mode over four lines, in each of the pen's sets: the pieces of
// one line join those of the next on paper and on screen, the corners and the side drawn as
// strokes (a glyph missing from the fonts would print as a box of its own).
TEST_F(ObjectsInPlaceTest, LineDrawingJoinsAcrossLines) {
    for (int set = 0; set < 7; ++set) {
        SCOPED_TRACE("set " + std::to_string(set));
        startDoc({""});
        g_lineDraw.pen = set; // the pen as the set popup leaves it
        key(XK_d, kModAlt);
        for (int i = 0; i < 8; ++i)
            key(XK_Right);
        key(XK_F2); // back to the start without drawing
        key(XK_Home);
        key(XK_F4);
        for (int i = 0; i < 3; ++i)
            key(XK_Down);
        for (int i = 0; i < 8; ++i)
            key(XK_Right);
        key(XK_Escape);
        runLoop();
        g_mainLoop.quit = false;
        ASSERT_EQ(g_editState.curText->next->next->next->next, g_editState.curText) << "four lines";
        const std::vector<PageRaster> printed = printPages();
        ASSERT_EQ(printed.size(), 1u);
        {
            SCOPED_TRACE("printed");
            expectBracket(printed[0], kDpi / 30);
        }
        SCOPED_TRACE("on screen");
        expectBracket(drawView(0), 4);
    }
}

// The box of the long strokes in a raster (runs of ink at least `length` long): the borders and
// rules of the tables and boxes it shows; width 0 for none.
InkBox strokeBox(const PageRaster& page, int length) {
    InkBox box{page.width, page.height, -1, -1};
    for (int y = 0; y < page.height; ++y) {
        int run = 0;
        for (int x = 0; x <= page.width; ++x) {
            if (x < page.width && page.at(x, y)) {
                ++run;
                continue;
            }
            if (run >= length) {
                box.left = std::min(box.left, x - run);
                box.right = std::max(box.right, x - 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
            run = 0;
        }
    }
    return box.right < 0 ? InkBox{} : box;
}

// A page with a text box and a table of three by three cells as wide as the text, a page break,
// and two columns chosen in the columns box: the objects stay as wide as they were made and run
// across their column's edge in print, in the preview and on the screen alike.
TEST_F(ObjectsInPlaceTest, ObjectsWiderThanTheirColumnAreDrawnAsTheyPrint) {
    makeColumnsPage();
    ASSERT_EQ(g_editState.pagination.colCount, 2);
    const std::vector<PageRaster> printed = printPages();
    ASSERT_EQ(printed.size(), 2u);
    const PageRaster view = drawView(0);
    // The document view alone: the status line names the working directory.
    EXPECT_TRUE(matchesGolden(m_ui->screen.image().crop(g_docView.x, g_docView.y, g_docView.width, g_docView.height),
                              "columns_page", "tests/ui/objects/golden"));

    // The first page in the preview.
    const std::optional<std::pair<PixelImage, PreviewLayout>> sheet = previewFirstPage();
    ASSERT_TRUE(sheet) << "the first page was previewed";
    const PreviewLayout& l = sheet->second;
    // Inside the sheet's edge, which the preview draws.
    constexpr int kEdge = 3;
    const PageRaster previewed = blackRaster(sheet->first, l.left + kEdge, l.top + kEdge, l.pageWidth - 2 * kEdge,
                                             std::min(l.pageHeight, l.keyLineTop - 1 - l.top) - 2 * kEdge);

    // The boxes of the objects' strokes, in document units.
    const int upp = std::max(g_graphics.unitsPerPixel, 1);
    const int columnDots = g_editState.colWidth * kDpi / 1800;
    const InkBox inPrint = strokeBox(printed[0], columnDots / 2);
    ASSERT_GT(inPrint.width(), columnDots * 3 / 2) << "printed wider than the column";
    const struct {
        const char* what;
        InkBox box;
        int unitsPerDot;
    } shown[] = {
        {"on the screen", strokeBox(view, columnDots / 2 * 1800 / kDpi / upp), upp},
        {"in the preview", strokeBox(previewed, columnDots / 2 * l.pageWidth / printed[0].width),
         1800 * printed[0].width / kDpi / l.pageWidth},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.what);
        EXPECT_NEAR(s.box.width() * s.unitsPerDot, inPrint.width() * 1800 / kDpi, 2 * s.unitsPerDot) << "as wide";
        EXPECT_NEAR((s.box.bottom - s.box.top) * s.unitsPerDot, (inPrint.bottom - inPrint.top) * 1800 / kDpi,
                    2 * s.unitsPerDot)
            << "as tall";
    }
}

// Typing in the second column beside the objects that run across it from the first: each line
// typed is cleared and drawn again on its own, and the objects' parts over it stay drawn, as a full
// repaint of the page draws them.
TEST_F(ObjectsInPlaceTest, TypingBesideObjectsWiderThanTheirColumnKeepsThemWhole) {
    makeColumnsPage();
    breakToSecondColumn();
    // Lines beside the text box, then beside the table.
    for (int i = 0; i < 12; ++i) {
        text("beside " + std::to_string(i));
        key(XK_Return);
    }
    key(XK_BackSpace);
    key(XK_Up);
    key(XK_BackSpace);
    runChecked("past_columns");
}

// A box in text-area units (from the text area's top left corner), its ends included.
struct UnitBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A rendering of the first page and where its text area lies in it: the dot (x, y) shows the text
// area's point (x * unitsX - left, y * unitsY - top), in document units.
struct PageRendering {
    const char* what;
    PageRaster raster;
    double unitsX = 1, unitsY = 1;
    int left = 0, top = 0;

    int dotX(int x) const { return static_cast<int>(std::floor((x + left) / unitsX)); }
    int dotY(int y) const { return static_cast<int>(std::floor((y + top) / unitsY)); }
    int unitsAtY(int dot) const { return static_cast<int>(std::lround(dot * unitsY)) - top; }
};

// The rows of a rendering that hold text (or lines drawn with line-drawing characters) in the
// column from `columnLeft` to `columnRight` (text-area units) down to `bottom`: the ink there, less
// the rules of the objects over the column (in each object's part of the column, a row inked across
// it or a dot column inked down half its height). Each run of such rows as a box of its top and
// bottom in units.
std::vector<UnitBox> textRowsInColumn(const PageRendering& r, int columnLeft, int columnRight, int bottom,
                                      const std::vector<UnitBox>& objects) {
    const PageRaster& page = r.raster;
    const int x0 = std::max(r.dotX(columnLeft) + 2, 0), x1 = std::min(r.dotX(columnRight) - 2, page.width - 1);
    const int y0 = std::max(r.dotY(0), 0), y1 = std::min(r.dotY(bottom), page.height - 1);
    if (x1 < x0 || y1 < y0)
        return {};
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<uint8_t> ink(static_cast<std::size_t>(w) * h);
    const auto at = [&](int x, int y) -> uint8_t& { return ink[static_cast<std::size_t>(y - y0) * w + (x - x0)]; };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            at(x, y) = static_cast<uint8_t>(page.at(x, y) != 0);
    for (const UnitBox& object : objects) {
        const int ox0 = std::max(x0, r.dotX(object.left)), ox1 = std::min(x1, r.dotX(object.right));
        // Rules on the frame's edge may round a dot outside it.
        const int oy0 = std::max(y0, r.dotY(object.top) - 2), oy1 = std::min(y1, r.dotY(object.bottom) + 2);
        if (ox1 < ox0 || oy1 < oy0)
            continue;
        std::vector<int> ruleRows, ruleColumns;
        for (int y = oy0; y <= oy1; ++y) {
            int count = 0;
            for (int x = ox0; x <= ox1; ++x)
                count += at(x, y);
            if (count * 10 >= (ox1 - ox0 + 1) * 9)
                ruleRows.push_back(y);
        }
        for (int x = ox0; x <= ox1; ++x) {
            int count = 0;
            for (int y = oy0; y <= oy1; ++y)
                count += at(x, y);
            if (count * 2 >= oy1 - oy0 + 1)
                ruleColumns.push_back(x);
        }
        for (int y : ruleRows)
            for (int x = ox0; x <= ox1; ++x)
                at(x, y) = 0;
        for (int x : ruleColumns)
            for (int y = oy0; y <= oy1; ++y)
                at(x, y) = 0;
    }
    std::vector<UnitBox> rows;
    int previous = -2;
    for (int y = y0; y <= y1; ++y) {
        bool any = false;
        for (int x = x0; x <= x1 && !any; ++x)
            any = at(x, y) != 0;
        if (!any)
            continue;
        if (y == previous + 1)
            rows.back().bottom = r.unitsAtY(y + 1) - 1;
        else
            rows.push_back({columnLeft, r.unitsAtY(y), columnRight, r.unitsAtY(y + 1) - 1});
        previous = y;
    }
    return rows;
}

// Each row of `shown` has a printed row within `reach` units, and so has each printed row above
// `shownBottom` (where the rendering of `shown` ends) a row of `shown`.
void expectSameRows(const std::vector<UnitBox>& shown, const std::vector<UnitBox>& printed, int reach,
                    int shownBottom) {
    const auto near = [reach](const UnitBox& row, const std::vector<UnitBox>& others) {
        return std::any_of(others.begin(), others.end(), [&](const UnitBox& other) {
            return overlapsRange(row.top - reach, row.bottom + reach, other.top, other.bottom);
        });
    };
    for (const UnitBox& row : shown)
        EXPECT_TRUE(near(row, printed)) << "the row at " << row.top << ".." << row.bottom << " is not printed";
    for (const UnitBox& row : printed) {
        if (row.top >= shownBottom - reach)
            continue;
        EXPECT_TRUE(near(row, shown)) << "the printed row at " << row.top << ".." << row.bottom << " is not shown";
    }
}

// A title, a table of three by three cells and a text box as wide as the text, a line under them,
// two columns and a column break: what is then typed goes to the second column, which the objects
// reach into from the first. Its lines (and a box drawn there with Alt+D, the title carrying a
// footnote) go below those objects, as they go below a frame of their own column, and the screen,
// the preview and the 300 dpi print hold them at the same places.
TEST_F(ObjectsInPlaceTest, TextInTheSecondColumnGoesBelowObjectsReachingIntoIt) {
    const struct {
        const char* what;
        bool footnote;
        bool drawBox; // else lines typed
        const char* golden;
    } cases[] = {
        {"lines typed beside the objects", false, false, "columns_beside_objects"},
        {"a box drawn with Alt+D, a footnote in the title", true, true, "columns_box_drawn_beside_objects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startDoc({""});
        text("title");
        if (c.footnote) {
            key(XK_n, kModCtrl);
            key(XK_n);
            text("a note");
            key(XK_Escape, kModShift);
        }
        key(XK_End);
        key(XK_Return);
        makeTableLine();
        makeTextBoxLine();
        text("under the objects");
        chooseTwoColumns();
        breakColumn();
        int lines = 0;
        if (c.drawBox) {
            // A line, and the box drawn on the four lines under it.
            text("beside the title");
            for (int i = 0; i < 5; ++i)
                key(XK_Return);
            for (int i = 0; i < 4; ++i)
                key(XK_Up);
            key(XK_d, kModAlt);
            for (const auto& [step, count] : {std::pair{XK_Right, 8}, {XK_Down, 3}, {XK_Left, 8}, {XK_Up, 3}})
                for (int i = 0; i < count; ++i)
                    key(step);
            key(XK_Escape);
            lines = 2; // the box's strokes join across its lines
        } else {
            for (lines = 0; lines < 14; ++lines) {
                text("beside " + std::to_string(lines));
                key(XK_Return);
            }
        }
        runLoop();
        g_mainLoop.quit = false;
        ASSERT_EQ(g_docWindows.editCtx, kEditMainText);
        ASSERT_EQ(getPageColumnCount(0), 2);
        const ColumnRec& second = getPageTable()[0].columns[1];
        ASSERT_NE(second.lastPara, nullptr) << "the second column holds what was typed";

        const std::vector<PageRaster> printed = printPages();
        ASSERT_FALSE(printed.empty());
        drawView(0);
        const PixelImage screen = m_ui->screen.image();
        EXPECT_TRUE(matchesGolden(screen.crop(g_docView.x, g_docView.y, g_docView.width, g_docView.height), c.golden,
                                  "tests/ui/objects/golden"));
        const std::optional<std::pair<PixelImage, PreviewLayout>> sheet = previewFirstPage();
        ASSERT_TRUE(sheet) << "the first page was previewed";

        // The objects of the first column that reach into the second, where the page put them.
        const PageColumns columns = getPageColumns(0);
        std::vector<UnitBox> objects;
        for (const FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame)
            if (frame->anchorKind == kAnchorChar && frame->placedX + frame->outerWidth > columns.pitch)
                objects.push_back({frame->placedX, frame->placedY, frame->placedX + frame->outerWidth - 1,
                                   frame->placedY + frame->outerHeight - 1});
        ASSERT_EQ(objects.size(), 2u) << "the table and the text box reach into the second column";
        // No line of the second column stands beside them.
        for (ParaNode* para = second.firstPara;;) {
            for (int line = para == second.firstPara ? second.firstLine : 0; line < para->lineCount; ++line) {
                const LineRec* record = getLineRec(para, line);
                const int bottom = record->y + std::max<int>(getLineHeight(para, line), record->tallest) - 1;
                for (const UnitBox& object : objects)
                    EXPECT_FALSE(overlapsRange(record->y, bottom, object.top, object.bottom))
                        << "a line at " << record->y << " beside the object at " << object.top;
                if (para == second.lastPara && line == second.lastLine)
                    break;
            }
            if (para == second.lastPara || para->next == g_editState.curText)
                break;
            para = para->next;
        }

        // The renderings: the screen's view from the page's top, the preview sheet and the print.
        const PageSetup& setup = curDocSlot().pageSetup;
        const int textLeft =
            setup.margins[kMarginLeft] + (getPageTable()[0].pageNumber & 1 ? setup.margins[kMarginBinding] : 0);
        const int upp = std::max(g_graphics.unitsPerPixel, 1);
        const PreviewLayout& l = sheet->second;
        const PageRendering renderings[] = {
            {"on the screen", viewRaster(screen), static_cast<double>(upp), static_cast<double>(upp),
             g_pageGeom.viewLeft - g_editState.viewLeft, g_pageGeom.textTop},
            {"in the preview",
             blackRaster(sheet->first, l.left, l.top, l.pageWidth, std::min(l.pageHeight, l.keyLineTop - 1 - l.top)),
             static_cast<double>(g_pageGeom.pageWidth) / l.pageWidth,
             static_cast<double>(g_pageGeom.pageLength) / l.pageHeight, textLeft, g_pageGeom.textTop},
            {"in print", printed[0], static_cast<double>(g_pageGeom.pageWidth) / printed[0].width,
             static_cast<double>(g_pageGeom.pageLength) / printed[0].height, textLeft, g_pageGeom.textTop},
        };
        const int columnLeft = columns.pitch, columnRight = columns.pitch + columns.width - 1;
        const int bottom = getBodyHeight() - 1;
        const PageRendering& print = renderings[2];
        const std::vector<UnitBox> printedRows = textRowsInColumn(print, columnLeft, columnRight, bottom, objects);
        EXPECT_GE(static_cast<int>(printedRows.size()), lines) << "every line printed";
        for (const PageRendering& r : renderings) {
            SCOPED_TRACE(r.what);
            const std::vector<UnitBox> rows = textRowsInColumn(r, columnLeft, columnRight, bottom, objects);
            EXPECT_FALSE(rows.empty());
            // A dot's rounding either way.
            const int dot = static_cast<int>(std::ceil(r.unitsY));
            for (const UnitBox& row : rows)
                for (const UnitBox& object : objects)
                    EXPECT_FALSE(overlapsRange(row.top, row.bottom, object.top + dot, object.bottom - dot))
                        << "ink at " << row.top << ".." << row.bottom << " over the object at " << object.top << ".."
                        << object.bottom;
            if (&r != &print)
                expectSameRows(rows, printedRows, 2 * dot, r.unitsAtY(r.raster.height));
        }
    }
}

// A block marked in the second column beside the objects that run across it from the first: each
// key draws again the lines whose highlight changes, and the objects' parts over them stay drawn,
// as a full repaint of the page draws them.
TEST_F(ObjectsInPlaceTest, MarkingABlockBesideObjectsWiderThanTheirColumnKeepsThemWhole) {
    makeColumnsPage();
    breakToSecondColumn();
    for (int i = 0; i < 8; ++i) {
        text("beside " + std::to_string(i));
        key(XK_Return);
    }
    runLoop();
    g_mainLoop.quit = false;
    key(XK_F3);
    for (int i = 0; i < 6; ++i)
        key(XK_Up);
    key(XK_Down);
    key(XK_End);
    key(XK_Escape);
    runChecked("block_past_columns");
}

// The index of the last paragraph of the document's start whose first line's top stands at least
// `room` document units above the view's bottom, the view at the document's top.
int lastParaAbove(int room) {
    int index = 0, last = 0;
    for (const ParaNode* para = g_editState.curText;; para = para->next, ++index) {
        if (g_pageGeom.textTop + getLineRec(para, 0)->y > getViewHeightUnits() - room)
            break;
        last = index;
        if (para->next == g_editState.curText)
            break;
    }
    return last;
}

// The status line's right end, where the clock stands, which its repaint leaves to the clock.
constexpr int kClockRoom = 80;

// The status line as a repaint of it alone draws it, without the clock's cells: the rows below the
// view cleared in the screen's background and the line drawn again. The screen is left as it was.
PixelImage statusLineAlone(MemoryVideo& screen) {
    const PixelImage before = screen.image();
    const ScreenSave saved = screen.saveRect(0, 0, before.width, before.height);
    const int top = g_docView.y + g_docView.height;
    pushDrawCtx();
    g_graphics.current = g_graphics.defaultState;
    vdFillRect(0, top, before.width, before.height - top, g_graphics.current.bg);
    popDrawCtx(0);
    redrawStatusLine();
    PixelImage alone = screen.image().crop(0, top, before.width - kClockRoom, before.height - top);
    screen.restoreRect(saved, 0, 0, before.width, before.height);
    return alone;
}

// An equation of six rows made with Ctrl+N M on the last line the view shows whole makes that
// line taller than the room below it: leaving the equation editor scrolls the view so that the
// whole equation shows, and nothing of it stands in the status line.
TEST_F(ObjectsInPlaceTest, LeavingTheEquationEditorShowsTheWholeEquation) {
    makeDoc(Place::Top);
    const int lineHeight = getLineHeight(g_editState.curText, 0);
    const int target = lastParaAbove(lineHeight + lineHeight / 2);
    ASSERT_GT(target, 3);
    for (int i = 0; i < target; ++i)
        key(XK_Down);
    key(XK_End);
    key(XK_n, kModCtrl);
    key(XK_m);
    text("pile{a # b # c # d # e # f}");
    key(XK_Escape, kModShift);
    std::optional<PixelImage> shown, alone;
    IdleProbe::arm(keys(), [&] {
        if (openPopupCount() > 0 || g_docWindows.editCtx != kEditMainText)
            return;
        shown = m_ui->screen.image();
        alone = statusLineAlone(m_ui->screen);
    });
    runLoop();
    g_mainLoop.quit = false;
    IdleProbe::look = nullptr;
    ASSERT_EQ(g_docWindows.editCtx, kEditMainText);

    // The equation's frame in the cursor's paragraph, and where the view last drew it (on the
    // first page, which the view shows).
    ParaNode* para = g_editState.cursorPara;
    const FrameObj* equation = nullptr;
    for (int i = 0; i < para->length - 1 && !equation; i += getCodeLength(paraText(para)[i]))
        if (paraText(para)[i] == kCodeBox)
            equation = getCodeFrame(paraText(para) + i);
    ASSERT_NE(equation, nullptr) << "the equation stands in the cursor's paragraph";
    ASSERT_EQ(g_docView.topPage, 0);
    ASSERT_GT(equation->outerHeight, 2 * lineHeight) << "taller than the room it was made in";
    const int top = g_pageGeom.textTop - g_docView.topOffset + equation->placedY;
    EXPECT_GE(top, 0) << "its top in the view";
    EXPECT_LE(top + equation->outerHeight, getViewHeightUnits()) << "its bottom in the view";

    ASSERT_TRUE(shown && alone);
    const int viewBottom = g_docView.y + g_docView.height;
    EXPECT_TRUE(shown->crop(0, viewBottom, shown->width - kClockRoom, shown->height - viewBottom).pixels ==
                alone->pixels)
        << "the status line shows nothing of it";
}

} // namespace
} // namespace qel::test

// The print preview shows what the printer prints: a document holding every kind of object, on
// portrait and on landscape paper, previewed page by page, each sheet compared with our band
// rendering of the same page at 300 dpi brought down to the preview's resolution; and the same
// comparison at every zoom step the preview offers.
#include "core/code_pass.h"
#include "core/frame_size.h"
#include "core/line_breaker.h"
#include "objects/eqn_format.h"
#include "objects/object_services.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/print_fixture.h"
#include "ui/print/print_preview.h"

#include <map>

namespace qel::test {
namespace {

constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 64;
constexpr int kSheetColour = 15;
constexpr uint16_t kPreviewPgDn = 0x5100;
constexpr uint16_t kPreviewCtrlPgUp = 0x6425;
constexpr uint16_t kPreviewEsc = 0x011B;

// A preview sheet as drawn: the screen and where the page lay on it.
struct Sheet {
    PixelImage screen;
    PreviewLayout layout;
};

// How a sheet differs from the printed page: preview ink with no page ink within two pixels, page
// ink (at least half of a pixel's dots) with no preview ink within two pixels, and the preview's
// ink. Glyphs rasterised at the two resolutions, shade patterns and sampled pictures differ in their
// grain, which the two pixels of reach take in.
struct SheetDifference {
    long extra = 0;
    long missing = 0;
    long ink = 0;
};

// A page the printer turned onto upright paper (the page's top along the paper's left edge), turned
// back.
PageRaster turnedBack(const PageRaster& page) {
    PageRaster back;
    back.width = page.height;
    back.height = page.width;
    back.pixels.resize(page.pixels.size());
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x)
            back.pixels[static_cast<std::size_t>(y) * back.width + x] =
                static_cast<uint8_t>(page.at(y, page.height - 1 - x));
    return back;
}

// The dots of the page under one preview pixel, and their share of black.
double coverage(const PageRaster& page, int px, int py, int pageWidth, int pageHeight) {
    const int x1 = static_cast<int>(static_cast<int64_t>(px) * page.width / pageWidth);
    const int x2 = std::max(static_cast<int>(static_cast<int64_t>(px + 1) * page.width / pageWidth), x1 + 1);
    const int y1 = static_cast<int>(static_cast<int64_t>(py) * page.height / pageHeight);
    const int y2 = std::max(static_cast<int>(static_cast<int64_t>(py + 1) * page.height / pageHeight), y1 + 1);
    long black = 0, all = 0;
    for (int y = y1; y < std::min(y2, page.height); ++y)
        for (int x = x1; x < std::min(x2, page.width); ++x) {
            black += page.at(x, y);
            ++all;
        }
    return all ? static_cast<double>(black) / static_cast<double>(all) : 0.0;
}

// Compares the visible part of a sheet with the printed page: above the key line and the row its
// text may reach into.
SheetDifference compareSheet(const Sheet& sheet, const PageRaster& page) {
    const PreviewLayout& l = sheet.layout;
    const int w = l.pageWidth, h = l.pageHeight;
    std::vector<double> cover(static_cast<std::size_t>(w) * h);
    std::vector<uint8_t> ink(static_cast<std::size_t>(w) * h);
    const uint32_t white = MemoryVideo::kPcColours[kSheetColour];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            cover[static_cast<std::size_t>(y) * w + x] = coverage(page, x, y, w, h);
            const int sx = l.left + x, sy = l.top + y;
            const bool visible = sheet.screen.contains(sx, sy) && sy < l.keyLineTop - 1;
            ink[static_cast<std::size_t>(y) * w + x] = visible ? (sheet.screen.at(sx, sy) != white ? 1 : 0) : 2;
        }
    const auto near = [&](const auto& test, int x, int y, int reach) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && test(static_cast<std::size_t>(ny) * w + nx))
                    return true;
            }
        return false;
    };
    SheetDifference d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (ink[i] == 1) {
                ++d.ink;
                if (!near([&](std::size_t j) { return cover[j] > 0; }, x, y, 2))
                    ++d.extra;
            } else if (ink[i] == 0 && cover[i] >= 0.5 && !near([&](std::size_t j) { return ink[j] == 1; }, x, y, 2)) {
                ++d.missing;
            }
        }
    return d;
}

class PreviewPrintTest : public PrintTest {
protected:
    // A black-and-white BMP of an asymmetric pattern, written by netpbm.
    std::string makePictureFile() {
        const std::filesystem::path pbm = m_user / "pattern.pbm";
        {
            std::ofstream out(pbm, std::ios::binary);
            out << "P4\n" << kPictureWidth << " " << kPictureHeight << "\n";
            for (int y = 0; y < kPictureHeight; ++y)
                for (int x = 0; x < kPictureWidth; x += 8) {
                    uint8_t byte = 0;
                    for (int b = 0; b < 8; ++b)
                        if (x + b < 8 || (y >= 20 && y < 28) || (x + b + y) % 19 < 3)
                            byte |= static_cast<uint8_t>(0x80 >> b);
                    out.put(static_cast<char>(byte));
                }
        }
        const std::filesystem::path bmp = m_user / "pattern.bmp";
        const std::string command = "ppmtobmp '" + pbm.string() + "' > '" + bmp.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return bmp.string();
    }

    static ParaNode* paraNumber(int n) {
        ParaNode* para = g_editState.curText;
        for (int i = 0; i < n; ++i)
            para = para->next;
        return para;
    }

    // The print document with every kind of object: a text box and a table with a caption first,
    // then text; in the text an equation placed as a character, a picture in a paragraph of its
    // own and a line anchored to a paragraph, on later pages too.
    void buildObjectDoc(bool landscape) {
        buildPrintDoc(landscape, 14);
        const std::string picture = makePictureFile();
        // From the last place on, so that the earlier paragraphs keep their numbers.
        placeLine(paraNumber(9));
        placePicture(paraNumber(6), picture);
        placeEquation(paraNumber(3), "{a+b} over {c+g} + sqrt {x^2}");
        placePicture(paraNumber(1), picture);
        addPrintObjects();
        captionFirstTable("표 캡션 caption");
        renumberDoc();
        layoutWholeDoc();
        g_editState.cursorPara = g_editState.curText;
        g_editState.cursorIndex = 0;
        ASSERT_EQ(g_errorState.code, 0);
    }

    static void placeAt(ParaNode* para, int index) {
        g_editState.cursorPara = para;
        g_editState.cursorIndex = index;
        g_editState.cursorLine = 0;
    }

    static void placeEquation(ParaNode* para, const char* script) {
        placeAt(para, 4);
        BoxObj built;
        initNewFrame(&built, kCodeBox, kBoxEquation);
        BoxObj* box = initBoxCells(built, kBoxEquation, 1, 1);
        ASSERT_NE(box, nullptr);
        box->anchorKind = kAnchorChar;
        ASSERT_TRUE(fillCellFromText(box, 0, unitsOf(script)));
        ASSERT_EQ(formatEqnObj(box, nullptr), 0);
        refreshEquationSize(box);
        relayoutPara(para, 0);
    }

    static void placePicture(ParaNode* para, const std::string& file) {
        placeAt(para, 0);
        ASSERT_TRUE(insCodeAtCursor(kCodePicture));
        auto* picture = getCodePayload<PictureObj>(paraText(para));
        ASSERT_NE(picture, nullptr);
        ParaNode* caption = picture->caption;
        *picture = newPictureFrame(file, 100, 100, kPictureWidth * 6, kPictureHeight * 6);
        picture->caption = caption;
        picture->anchorKind = kAnchorChar;
        picture->placement = -1;
        picture->keepLineSpacing = 0;
        calcFrameSize(picture);
        ASSERT_TRUE(isolateFrameCode());
    }

    static void placeLine(ParaNode* para) {
        placeAt(para, 0);
        ASSERT_TRUE(insCodeAtCursor(kCodeLine));
        auto* line = getCodePayload<LineObj>(paraText(para));
        ASSERT_NE(line, nullptr);
        line->anchorKind = kAnchorPara;
        line->wrapKind = kFlowTransparent;
        line->x1 = 200;
        line->y1 = 0;
        line->x2 = 3000;
        line->y2 = 300;
        line->thickness = 30;
        line->shade = 100;
        line->hPos = 200;
        line->vPos = 0;
        line->contentWidth = 2801;
        line->contentHeight = 301;
        line->placement = -1;
        calcFrameSize(line);
    }

    static void captionFirstTable(const char* text) {
        for (ParaNode* para = g_editState.curText;;) {
            const TextCode* units = paraText(para);
            for (int i = 0; i < para->length - 1; i += getCodeLength(units[i]))
                if (units[i] == kCodeBox) {
                    auto* box = getCodePayload<BoxObj>(units + i);
                    if (box && box->boxKind == kBoxTable) {
                        const Units caption = unitsOf(text);
                        ASSERT_TRUE(insParaBlanks(box->caption, 0, 0, static_cast<int>(caption.size()), 0));
                        std::copy(caption.begin(), caption.end(), paraText(box->caption));
                        layoutParaChain(box->caption, box->outerWidth);
                        calcFrameTextSize(box);
                        relayoutPara(para, 0);
                        return;
                    }
                }
            para = para->next;
            if (para == g_editState.curText)
                break;
        }
        FAIL() << "no table";
    }

    // The preview run over the keys: the sheet as it stood when the preview waited for the next
    // key, after each key read.
    std::vector<Sheet> previewSheets(const std::vector<uint16_t>& words) {
        static std::map<int, Sheet>* sheets = nullptr;
        static MemoryVideo* screen = nullptr;
        static ScriptedKeyboard* keyboard = nullptr;
        std::map<int, Sheet> shown;
        sheets = &shown;
        screen = &ui->screen;
        keyboard = &ui->keys;
        const int before = ui->keys.wordsRead();
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (g_previewRun.active)
                (*sheets)[keyboard->wordsRead()] = Sheet{screen->image(), g_previewRun.layout};
            return keyboard->wait(timeoutMs);
        };
        for (const uint16_t word : words)
            ui->keys.word(word).pause(10);
        ui->keys.word(kPreviewEsc);
        // As the print dialog's preview item starts it: the job turns the paper for a landscape
        // document as printing does.
        g_printJob.mode = kPrintPreview;
        EXPECT_TRUE(runPrintJob());
        EXPECT_EQ(g_errorState.code, 0);
        std::vector<Sheet> inOrder;
        for (auto& [read, sheet] : shown)
            if (read >= before)
                inOrder.push_back(std::move(sheet));
        return inOrder;
    }
};

// In page view and in the shortened pages of the normal view alike.
TEST_F(PreviewPrintTest, EachSheetIsThePrintedPage) {
    for (const int pageView : {1, 0})
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE(landscape ? "landscape" : "portrait");
            SCOPED_TRACE(pageView ? "page view" : "normal view");
            g_config.set(cfg::kPageOutline, pageView);
            buildObjectDoc(landscape);
            const std::vector<PageRaster> printed = renderThroughBands(landscape);
            ASSERT_GE(printed.size(), 2u);
            std::vector<uint16_t> pages(printed.size() - 1, kPreviewPgDn);
            pages.insert(pages.begin(), kPreviewCtrlPgUp);
            const std::vector<Sheet> sheets = previewSheets(pages);
            ASSERT_EQ(sheets.size(), printed.size());
            for (std::size_t i = 0; i < printed.size(); ++i) {
                const PageRaster page = landscape ? turnedBack(printed[i]) : printed[i];
                const SheetDifference d = compareSheet(sheets[i], page);
                EXPECT_GT(d.ink, 500) << "page " << i + 1;
                EXPECT_LE(d.extra + d.missing, d.ink / 100)
                    << "page " << i + 1 << ": " << d.extra << " pixels of ink where the page has none, " << d.missing
                    << " of the page's ink missing, of " << d.ink;
            }
        }
}

// Without the paper the preview zooms from 90 to 250 percent in steps of 10: at every step the
// sheet grows by the step and what it shows of the page is still the printed page.
TEST_F(PreviewPrintTest, EveryZoomStepShowsThePrintedPage) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        resetPreviewState();
        buildObjectDoc(landscape);
        const std::vector<PageRaster> printed = renderThroughBands(landscape);
        ASSERT_FALSE(printed.empty());
        const PageRaster page = landscape ? turnedBack(printed[0]) : printed[0];
        std::vector<uint16_t> keys = {kPreviewCtrlPgUp, ',', '-'};
        keys.insert(keys.end(), 16, '+');
        const std::vector<Sheet> sheets = previewSheets(keys);
        ASSERT_EQ(sheets.size(), keys.size());
        const int fitted = sheets[1].layout.pageWidth; // 100 percent, the paper put away
        for (std::size_t i = 2; i < sheets.size(); ++i) {
            const int zoom = 90 + 10 * static_cast<int>(i - 2);
            const Sheet& sheet = sheets[i];
            SCOPED_TRACE(zoom);
            EXPECT_NEAR(sheet.layout.pageWidth, fitted * zoom / 100, 1);
            const SheetDifference d = compareSheet(sheet, page);
            EXPECT_GT(d.ink, 500);
            EXPECT_LE(d.extra + d.missing, d.ink / 100) << d.extra << " pixels of ink where the page has none, "
                                                        << d.missing << " of the page's ink missing, of " << d.ink;
        }
    }
}

} // namespace
} // namespace qel::test

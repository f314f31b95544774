// Presses in the document view through the editing loop: the silent repaint finds what lies under
// the pointer and the cursor goes to the text there, into a header, a footnote or a caption, or onto
// the code of the frame pressed; a press on nothing leaves the cursor. Typing after the press shows
// where the cursor went. The keyboard pointer reaches a frame the same way.
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "edit/pointer_pick.h"
#include "edit/sub_text.h"
#include "objects/frame_obj.h"
#include "objects/table_draw.h"
#include "render/dev_scale.h"
#include "render/hit_test.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "tests/support/table_loop_fixture.h"
#include "ui/input/key_input.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <utility>

namespace qel::test {
namespace {

constexpr int kPictureSize = 900; // content width and height of the test pictures

class PointerPickTest : public TableLoopTest {
protected:
    void SetUp() override {
        TableLoopTest::SetUp();
        // Page view, the page short enough for its notes to show on the screen.
        g_config.set(cfg::kPageOutline, 1);
        PageSetup& setup = curDocSlot().pageSetup;
        setup.paperKind = 0;
        setup.paperWidth = 9000;
        setup.paperLength = 7000;
        ASSERT_TRUE(loadPageSetup());
    }

    void TearDown() override {
        leaveSubText(true);
        TableLoopTest::TearDown();
    }

    static void setRingText(ParaNode* ring, const std::string& text) {
        const Units units = unitsOf(text);
        ASSERT_TRUE(insParaBlanks(ring, 0, 0, static_cast<int>(units.size()), 0));
        std::copy(units.begin(), units.end(), paraText(ring));
    }

    TextCode* insertCode(ParaNode* para, int index, int code) {
        setCursor(para, index);
        EXPECT_TRUE(insCodeAtCursor(code));
        return paraText(para) + index;
    }

    PictureObj* insertPicture(ParaNode* para, int index, uint8_t anchor) {
        auto* picture = getCodePayload<PictureObj>(insertCode(para, index, kCodePicture));
        EXPECT_NE(picture, nullptr);
        if (!picture)
            return nullptr;
        picture->anchorKind = anchor;
        picture->contentWidth = kPictureSize;
        picture->contentHeight = kPictureSize;
        picture->flags = kFramePictureBorder;
        calcFrameSize(picture);
        return picture;
    }

    // Four paragraphs: P0 holds a header and a footer, P1 a footnote, P2 a picture placed as a character with
    // a caption below it between "ab" and "cd", P3 the code of a picture placed on the page at its
    // top right, over no text. The cursor starts at the end of P3.
    void buildDoc() {
        ParaNode* head = setDocParas({"first line", "with a note", "abcd", "last"});
        header = getCodePayload<HeaderPayload>(insertCode(head, 0, kCodeHeader));
        ASSERT_NE(header, nullptr);
        header->kind = kHeaderKind;
        setRingText(header->text, "running head");
        footer = getCodePayload<HeaderPayload>(insertCode(head, CtrlCodeLengths[kCodeHeader], kCodeHeader));
        ASSERT_NE(footer, nullptr);
        footer->kind = kFooterKind;
        setRingText(footer->text, "running foot");
        note = getCodePayload<NotePayload>(insertCode(paraAt(1), 4, kCodeNote));
        ASSERT_NE(note, nullptr);
        setRingText(note->text, "note text");
        inlinePicture = insertPicture(paraAt(2), 2, kAnchorChar);
        ASSERT_NE(inlinePicture, nullptr);
        setRingText(inlinePicture->caption, "caption");
        inlinePicture->hasCaption = 1;
        pagePicture = insertPicture(paraAt(3), 2, kAnchorPage);
        ASSERT_NE(pagePicture, nullptr);
        // At the top right, over no text.
        pagePicture->wrapKind = kFlowTransparent;
        pagePicture->hPos = 1900;
        pagePicture->vPos = 100;
        renumberDoc();
        layoutParaChain(header->text, g_editState.colWidth);
        layoutParaChain(footer->text, g_editState.colWidth);
        layoutParaChain(note->text, g_editState.colWidth);
        layoutFrameText(inlinePicture);
        relayoutAll();
        paginateUpTo(-1, false);
        setCursor(paraAt(3), paraAt(3)->length - 1);
        redrawCurWin();
        ASSERT_EQ(g_docView.topPage, 0);
        ASSERT_GT(inlinePicture->captionBand, 0);
    }

public:
    using LayoutTest::paraAt;

    // The screen pixel of a point in document units from the top left of the first page's text
    // (its first page has an odd number: no binding margin).
    static std::pair<int, int> textPixel(int x, int y) {
        return {g_docView.x + docToDevX(g_pageGeom.viewLeft - g_docView.scrollX + x),
                g_docView.y + docToDevY(g_pageGeom.textTop - g_docView.topOffset + y)};
    }

    static std::pair<int, int> caretPixel(ParaNode* para, int index) {
        setCursor(para, index);
        scrollToCursor();
        return {g_docView.x + docToDevX(g_editState.caretScreenX),
                g_docView.y + docToDevY(g_editState.caretScreenY) + 2};
    }

    // The middle of a frame's part from `top` down `height` units (the frame as last drawn).
    static std::pair<int, int> framePixel(const FrameObj* frame, int top, int height) {
        return textPixel(frame->placedX + frame->outerWidth / 2, frame->placedY + top + height / 2);
    }

    // A press picking a frame holds it in its band until a key lets it go: Esc does, first.
    void runClick(std::pair<int, int> at, const char* typed, bool picksFrame = false) {
        keys().click(at.first, at.second);
        if (picksFrame)
            keys().key(XK_Escape);
        keys().text(typed);
        g_mainLoop.quit = false;
        runLoop();
    }

    HeaderPayload* header = nullptr;
    HeaderPayload* footer = nullptr;
    NotePayload* note = nullptr;
    PictureObj* inlinePicture = nullptr;
    PictureObj* pagePicture = nullptr;
};

std::string code(int n) {
    return "<" + std::to_string(n) + ">";
}

// Each press, then "Z" typed: the text that got it tells where the cursor went.
TEST_F(PointerPickTest, APressPutsTheCursorWhereThePointerIs) {
    using Point = std::pair<int, int> (*)(PointerPickTest&);
    using Ring = ParaNode* (*)(PointerPickTest&);
    struct Case {
        const char* what;
        Point point;
        Ring ring;            // the sub-text that gets the key, or null: the main text
        std::string subText;  // its text afterwards
        std::string mainText; // P0 to P3 of the main text afterwards, by "|"
        bool picksFrame = false;
    };
    const std::string head = code(kCodeHeader) + code(kCodeHeader) + "first line|with" + code(kCodeNote) + " a note|";
    const std::string pictures = "ab" + code(kCodePicture) + "cd|la" + code(kCodePicture) + "st";
    const std::string unchanged = head + pictures;
    const Case cases[] = {
        {"text",
         [](PointerPickTest& t) {
             const auto [x, y] = caretPixel(t.paraAt(0), 2 * CtrlCodeLengths[kCodeHeader] + 3);
             return std::pair{x + 1, y};
         },
         nullptr, "",
         code(kCodeHeader) + code(kCodeHeader) + "firZst line|with" + code(kCodeNote) + " a note|" + pictures},
        {"header band", [](PointerPickTest&) { return textPixel(200, -g_pageGeom.headerMargin / 2); },
         [](PointerPickTest& t) { return t.header->text; }, "Zrunning head", unchanged},
        {"footer band",
         [](PointerPickTest&) {
             const PageGeometry& geom = g_pageGeom;
             return textPixel(200, geom.pageLength - geom.bottomMargin - geom.textTop - 100);
         },
         [](PointerPickTest& t) { return t.footer->text; }, "Zrunning foot", unchanged},
        {"footnote area",
         [](PointerPickTest&) {
             const ColumnRec& column = getPageTable()[0].columns[0];
             const int textHeight = g_pageGeom.textBottom - g_pageGeom.textTop;
             return textPixel(60, textHeight - column.noteHeight + column.noteHeight / 4);
         },
         [](PointerPickTest& t) { return t.note->text; }, "Znote text", unchanged},
        {"picture caption",
         [](PointerPickTest& t) {
             const FrameObj* f = t.inlinePicture;
             const int captionHeight = f->captionBand - kCaptionGap;
             return textPixel(f->placedX + 30, f->placedY + f->outerHeight - captionHeight / 2);
         },
         [](PointerPickTest& t) { return t.inlinePicture->caption; }, "Zcaption", unchanged},
        {"picture placed as a character",
         [](PointerPickTest& t) { return framePixel(t.inlinePicture, 0, kPictureSize); }, nullptr, "",
         head + "abZ" + code(kCodePicture) + "cd|la" + code(kCodePicture) + "st", true},
        {"picture placed on the page", [](PointerPickTest& t) { return framePixel(t.pagePicture, 0, kPictureSize); },
         nullptr, "", head + "ab" + code(kCodePicture) + "cd|laZ" + code(kCodePicture) + "st", true},
        {"left margin: nothing", [](PointerPickTest&) { return textPixel(-g_pageGeom.viewLeft / 2, 100); }, nullptr, "",
         unchanged + "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildDoc();
        ASSERT_FALSE(HasFatalFailure());
        runClick(c.point(*this), "Z", c.picksFrame);
        leaveSubText(true);
        if (c.ring) {
            const ParaNode* ring = c.ring(*this);
            EXPECT_EQ(textOf(paraText(ring), ring->length), c.subText);
        }
        std::string text;
        for (const std::string& para : curTextParaTexts())
            text += (text.empty() ? "" : "|") + para;
        EXPECT_EQ(text, c.mainText);
    }
}

// The keyboard pointer starts at the cursor; arrows move it onto the picture and Enter picks it:
// the cursor goes onto the picture's code and the picture's dialog opens (Esc closes it).
TEST_F(PointerPickTest, TheKeyboardPointerPicksAFrameWithEnter) {
    buildDoc();
    const auto [startX, startY] = caretPixel(paraAt(2), 0);
    const auto [frameX, frameY] = framePixel(inlinePicture, 0, kPictureSize);
    ungetKey(584);
    for (int x = startX; x < frameX; x += kPointerStep)
        keys().key(XK_Right);
    for (int y = startY; y < frameY; y += kPointerStep)
        keys().key(XK_Down);
    keys().key(XK_Return).key(XK_Escape).text("Z");
    runLoop();
    EXPECT_EQ(textOf(paraText(paraAt(2)), paraAt(2)->length), "abZ" + code(kCodePicture) + "cd");
}

// A press on a picture picks it; a second press and release on it opens the picture's dialog, whose
// letters then act on the picture: L flips keeping the line spacing, D ends the dialog.
TEST_F(PointerPickTest, ASecondClickOnAPictureOpensItsDialog) {
    buildDoc();
    const auto [x, y] = framePixel(pagePicture, 0, kPictureSize);
    const int kept = pagePicture->keepLineSpacing;
    keys().click(x, y).pause(10).click(x, y).pause(10).key(XK_l).pause(10).key(XK_d);
    runLoop();
    EXPECT_NE(pagePicture->keepLineSpacing, kept);
}

// While a footnote is edited the view shows its text alone: a press on it moves the cursor within
// it.
TEST_F(PointerPickTest, APressInANoteBeingEditedMovesTheCursorInIt) {
    buildDoc();
    setCursor(paraAt(1), 4);
    ASSERT_TRUE(editFootnote(kFootnote, false));
    const auto [x, y] = caretPixel(note->text, 3);
    setCursor(note->text, 0);
    keys().click(x + 1, y).text("Z");
    runLoop();
    leaveSubText(true);
    EXPECT_EQ(textOf(paraText(note->text), note->text->length), "notZe text");
}

// In a hit-test pass the cells of a table draw nothing and report the cell under the pointer and
// where in it the pointer lies.
TEST_F(PointerPickTest, TheCellDrawingReportsTheCellUnderThePointer) {
    BoxObj* box = makeDocWithTable(2);
    ASSERT_NE(box, nullptr);
    redrawCurWin();
    const PixelImage before = m_ui->screen.image();
    const int unit = docToDevX(1000) > 0 ? 1000 / docToDevX(1000) : 1; // units per pixel
    for (int i = 0; i < box->cellCount; ++i) {
        SCOPED_TRACE(i);
        const CellRec& cell = box->cells[i];
        const int x = cell.x + cell.width / 3;
        const int y = cell.y + cell.height / 2;
        beginHitTest(g_docView.x + docToDevX(x), g_docView.y + docToDevY(y));
        drawTable(box, 0, 0, false, kTableDrawAsAsked);
        const HitTestState hit = g_hitTest;
        endHitTest(0);
        EXPECT_EQ(hit.kind, kHitCell);
        EXPECT_EQ(hit.object, box);
        EXPECT_EQ(hit.offset, i);
        EXPECT_NEAR(hit.cellX, x - cell.x, unit);
        EXPECT_NEAR(hit.cellY, y - cell.y, unit);
    }
    // Right of the table: no cell.
    beginHitTest(g_docView.x + docToDevX(box->contentWidth + 300), g_docView.y + docToDevY(100));
    drawTable(box, 0, 0, false, kTableDrawAsAsked);
    EXPECT_EQ(g_hitTest.kind, kHitNone);
    endHitTest(0);
    EXPECT_TRUE(m_ui->screen.image() == before) << "the pass drew on the screen";
}

} // namespace
} // namespace qel::test

// A picked frame's rubber band, driven by scripted mouse events read through key input as a user
// makes them: the press that picked the frame is followed by its release, then presses on the
// band's handles, drags and releases move and resize frames placed on the page or the paper, and
// a press and release without a drag opens the object.
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/para_node.h"
#include "core/payloads.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/frame_drag.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/table_cells.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "tests/support/table_loop_fixture.h"
#include "ui/input/key_input.h"
#include "ui/screen/mode_answers.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace qel::test {
namespace {

constexpr const char* kGoldenFolder = "tests/edit/golden";
constexpr int kUpp = 15; // document units per pixel at 100 %

// A point of the screen.
struct Point {
    int x = 0;
    int y = 0;
};

class FrameDragTest : public TableLoopTest {
protected:
    void SetUp() override {
        TableLoopTest::SetUp();
        g_graphics.unitsPerPixel = kUpp;
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
        // A page with room to move frames about: 10000 x 14000 units of text area.
        PageSetup& setup = curDocSlot().pageSetup;
        setup.paperWidth = 12000;
        setup.paperLength = 16000;
    }

    // An empty document of two paragraphs; a frame of `code` (boxes of `kind`) at the start of the
    // second, placed by `anchor` at (hPos, vPos) with the given content size, laid out and shown.
    FrameObj* makeFrame(int code, int kind, int anchor, int hPos, int vPos, int width, int height) {
        ParaNode* head = setDocParas({"", ""});
        setCursor(head->next, 0);
        FrameObj* frame = nullptr;
        if (code == kCodeBox && kind == kBoxTable) {
            frame = insTableByWidths(1, 2, std::array<int32_t, 2>{width / 2, width / 2});
        } else if (code == kCodeBox) {
            BoxObj built;
            initNewFrame(&built, kCodeBox, kind);
            built.contentWidth = static_cast<int16_t>(width);
            built.contentHeight = static_cast<int16_t>(height);
            frame = initBoxCells(built, kind, 1, 1);
        } else {
            // Without margins the band is the content's rectangle.
            frame = insertFrameCode(code);
            frame->outerMargins = {};
            frame->innerMargins = {};
            frame->contentWidth = static_cast<int16_t>(width);
            frame->contentHeight = static_cast<int16_t>(height);
        }
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        frame->anchorKind = static_cast<uint8_t>(anchor);
        frame->wrapKind = kFlowTransparent;
        frame->hPos = static_cast<int16_t>(hPos);
        frame->vPos = static_cast<int16_t>(vPos);
        frame->placement = -1;
        frame->page = static_cast<int16_t>(kFramePlaceAgain);
        calcFrameSize(frame);
        layOutAndShow();
        return frame;
    }

    // A line from (x1, y1) to (x2, y2), offsets from the anchor, the frame its bounding box.
    LineObj* makeLine(int anchor, int x1, int y1, int x2, int y2) {
        auto* line = static_cast<LineObj*>(makeFrame(kCodeLine, 0, anchor, std::min(x1, x2), std::min(y1, y2),
                                                     std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1));
        if (line) {
            line->x1 = static_cast<int16_t>(x1);
            line->y1 = static_cast<int16_t>(y1);
            line->x2 = static_cast<int16_t>(x2);
            line->y2 = static_cast<int16_t>(y2);
        }
        return line;
    }

    // Inserts a picture or line code at the cursor; its payload has the defaults of a new object.
    static FrameObj* insertFrameCode(int code) {
        PictureObj picture;
        LineObj line;
        FrameObj* built = code == kCodeLine ? static_cast<FrameObj*>(&line) : &picture;
        initNewFrame(built, code, -1);
        if (!insCodeAtCursor(code))
            return nullptr;
        TextCode* at = paraText(g_editState.cursorPara) + g_editState.cursorIndex;
        FrameObj* frame = getCodeFrame(at);
        ParaNode* caption = frame->caption;
        if (code == kCodeLine)
            *static_cast<LineObj*>(frame) = line;
        else
            *static_cast<PictureObj*>(frame) = picture;
        frame->caption = caption;
        frame->nextFrame = nullptr;
        frame->nextCaptioned = nullptr;
        return frame;
    }

    // Leaves a table the band opened, so that the next case starts in the main text.
    static void leaveTableIfEntered() {
        if (g_docWindows.editCtx == kEditTable)
            leaveSubText(true);
    }

    void layOutAndShow() {
        renumberDoc();
        relayoutAll();
        redrawCurWin();
    }

    // The cursor on the frame's code, as the pick leaves it, and the pointer where it pressed.
    static void pickAt(const FrameObj* frame, Point at) {
        bool found = false;
        ParaNode* para = g_editState.curText;
        do {
            const TextCode* text = paraText(para);
            for (int i = 0; i < para->length - 1 && !found; i += getCodeLength(text[i]))
                if (getCodeFrame(text + i) == frame) {
                    setCursor(para, i);
                    found = true;
                }
            para = para->next;
        } while (!found && para != g_editState.curText);
        ASSERT_TRUE(found);
        g_keyInput.shiftByte = kMouseShiftByte;
        g_keyInput.mouseX = at.x;
        g_keyInput.mouseY = at.y;
    }

    // A band point in screen pixels.
    static Point onScreen(int x, int y) { return {g_docView.x + x, g_docView.y + y}; }

    // The click that picked the frame at `at` (its release is still to come), then the script.
    void pickAndDrag(FrameObj* frame, int code, Point at) {
        pickAt(frame, at);
        dragFrame(frame, code, kKeyMousePress);
        expectScriptUsed();
    }

    // The press and release of the picking click inside the band, a press on the handle point,
    // drags to it moved by (dx, dy) in two steps, and the release there.
    void scriptHandleDrag(const FrameBand& band, Point handle, int dx, int dy) {
        const Point inside = onScreen((band.x1 + band.x2) / 2, (band.y1 + band.y2) / 2);
        keys().mouse(kEvButton1Release, inside.x, inside.y);
        keys().mouse(kEvButton1Press, handle.x, handle.y);
        keys().mouse(kEvDrag1, handle.x + dx / 2, handle.y + dy / 2);
        keys().mouse(kEvDrag1, handle.x + dx, handle.y + dy);
        keys().mouse(kEvButton1Release, handle.x + dx, handle.y + dy);
    }
};

// The handles by a table of points around a band from (10, 20) to (50, 60), and around a line
// from (50, 20) to (10, 60), whose first end is top right.
TEST(FrameHandleTest, PointsGiveTheirHandles) {
    const FrameBand frame{10, 20, 50, 60};
    const FrameBand line{50, 20, 10, 60};
    struct Case {
        int x, y;
        bool isLine;
        int handle;
    } cases[] = {
        {10, 20, false, kHandleTopLeft},     {12, 18, false, kHandleTopLeft},  {50, 60, false, kHandleBottomRight},
        {48, 62, false, kHandleBottomRight}, {50, 20, false, kHandleTopRight}, {10, 60, false, kHandleBottomLeft},
        {30, 20, false, kHandleTop},         {30, 22, false, kHandleTop},      {30, 60, false, kHandleBottom},
        {10, 40, false, kHandleLeft},        {8, 40, false, kHandleLeft},      {50, 40, false, kHandleRight},
        {30, 40, false, kHandleMove},        {52, 40, false, kHandleRight},    {53, 40, false, kHandleNone},
        {52, 38, false, kHandleRight},       {30, 18, false, kHandleTop},      {30, 17, false, kHandleNone},
        {13, 20, false, kHandleTop},         {10, 23, false, kHandleLeft},     {50, 20, true, kHandleTopLeft},
        {10, 60, true, kHandleBottomRight},  {10, 20, true, kHandleMove},      {30, 20, true, kHandleMove},
        {30, 40, true, kHandleMove},         {8, 18, true, kHandleMove},       {7, 40, true, kHandleNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") line " << c.isLine);
        EXPECT_EQ(hitFrameHandle(c.x, c.y, c.isLine ? line : frame, c.isLine), c.handle);
    }
}

// The band of a picture placed on the page lies on the border the view drew for it: each corner
// of the band is ink, the pixel diagonally outside it is paper.
TEST_F(FrameDragTest, BandLiesOnTheDrawnBorder) {
    FrameObj* picture = makeFrame(kCodePicture, 0, kAnchorPage, 300, 600, 1200, 600);
    ASSERT_NE(picture, nullptr);
    ASSERT_GE(picture->page, 0) << "the frame was placed";
    const FrameBand band = getFrameBand(*picture, kCodePicture);
    const PixelImage screen = m_ui->screen.image();
    const auto at = [&](int x, int y) { return screen.at(g_docView.x + x, g_docView.y + y); };
    const auto paper = at(band.x1 - 10, band.y1 - 10);
    for (const Point& corner :
         {Point{band.x1, band.y1}, Point{band.x2, band.y1}, Point{band.x1, band.y2}, Point{band.x2, band.y2}}) {
        SCOPED_TRACE(testing::Message() << corner.x << ", " << corner.y);
        const int outX = corner.x == band.x1 ? -1 : 1, outY = corner.y == band.y1 ? -1 : 1;
        EXPECT_NE(at(corner.x, corner.y), paper);
        EXPECT_NE(at(corner.x - 3 * outX, corner.y), paper) << "the border runs along the band";
        EXPECT_EQ(at(corner.x + outX, corner.y + outY), paper);
        EXPECT_EQ(at(corner.x + outX, corner.y - 3 * outY), paper);
    }
    EXPECT_EQ(band.x2 - band.x1, picture->outerWidth / kUpp);
}

// A line away from its anchor's origin is drawn inside its frame: both drawn ends are the band's
// ends, and the pixel beyond each end along the line is paper.
TEST_F(FrameDragTest, LineIsDrawnWhereItsBandIs) {
    LineObj* line = makeLine(kAnchorPage, 1200, 900, 3000, 900);
    ASSERT_NE(line, nullptr);
    layOutAndShow();
    ASSERT_GE(line->page, 0) << "the frame was placed";
    const FrameBand band = getFrameBand(*line, kCodeLine);
    const PixelImage screen = m_ui->screen.image();
    const auto at = [&](int x, int y) { return screen.at(g_docView.x + x, g_docView.y + y); };
    const auto paper = at(band.x1, band.y1 - 10);
    EXPECT_NE(at(band.x1, band.y1), paper);
    EXPECT_NE(at(band.x2, band.y2), paper);
    EXPECT_NE(at((band.x1 + band.x2) / 2, band.y1), paper);
    EXPECT_EQ(at(band.x1 - 2, band.y1), paper);
    EXPECT_EQ(at(band.x2 + 2, band.y2), paper);
}

// The picked picture shows its band and eight handles over the frame; the drawing is XOR, so
// leaving with Esc gives the view back as it was. The image holds no text, only the band and
// handles at their pixels, so the test font stays.
TEST_F(FrameDragTest, PickedFrameShowsBandAndHandles) {
    FrameObj* picture = makeFrame(kCodePicture, 0, kAnchorPage, 300, 600, 1200, 600);
    ASSERT_NE(picture, nullptr);
    const FrameBand band = getFrameBand(*picture, kCodePicture);
    const Point inside = onScreen(band.x1 + 10, band.y1 + 10);
    const PixelImage before = m_ui->screen.image();
    keys().pause(10).mouse(kEvButton1Release, inside.x, inside.y).key(XK_Escape);
    armSnapshot();
    pickAndDrag(picture, kCodePicture, inside);
    expectGolden("picked_frame", kGoldenFolder);
    EXPECT_TRUE(m_ui->screen.image() == before) << "the band was not erased";
}

// Dragging a corner keeps the picture's width-to-height ratio with the opposite corner in place;
// dragging an edge moves that edge alone.
TEST_F(FrameDragTest, CornersKeepTheAspectEdgesDoNot) {
    struct Case {
        const char* what;
        int handle;
        int dx, dy;
        int widthPixels, heightPixels; // the content's change
        int leftPixels, topPixels;     // the position's change
    } cases[] = {
        {"bottom right, wider than the ratio", kHandleBottomRight, 40, 10, 20, 10, 0, 0},
        {"bottom right, taller than the ratio", kHandleBottomRight, 10, 30, 10, 5, 0, 0},
        {"top left, smaller", kHandleTopLeft, 20, 4, -20, -10, 20, 10},
        {"top right", kHandleTopRight, 20, -20, 20, 10, 0, -10},
        {"bottom left", kHandleBottomLeft, -20, 20, 20, 10, -20, 0},
        {"right edge", kHandleRight, 40, 10, 40, 0, 0, 0},
        {"bottom edge", kHandleBottom, 15, 12, 0, 12, 0, 0},
        {"left edge", kHandleLeft, -10, 5, 10, 0, -10, 0},
        {"top edge", kHandleTop, 0, 8, 0, -8, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A band 80 x 40 pixels from edge to edge: the ratio is 2.
        FrameObj* picture = makeFrame(kCodePicture, 0, kAnchorPage, 450, 900, 80 * kUpp, 40 * kUpp);
        ASSERT_NE(picture, nullptr);
        const FrameBand band = getFrameBand(*picture, kCodePicture);
        ASSERT_EQ(band.x2 - band.x1, 2 * (band.y2 - band.y1));
        const int width = picture->contentWidth, height = picture->contentHeight;
        const int hPos = picture->hPos, vPos = picture->vPos;
        const Point handle = onScreen(c.handle & kHandleLeft    ? band.x1
                                      : c.handle & kHandleRight ? band.x2
                                                                : (band.x1 + band.x2) / 2,
                                      c.handle & kHandleTop      ? band.y1
                                      : c.handle & kHandleBottom ? band.y2
                                                                 : (band.y1 + band.y2) / 2);
        scriptHandleDrag(band, handle, c.dx, c.dy);
        curDocSlot().modified = kDocSaved;
        pickAndDrag(picture, kCodePicture, handle);
        EXPECT_EQ(curDocSlot().modified, kDocModified) << "the change is saved on quitting";
        EXPECT_EQ(picture->contentWidth, width + c.widthPixels * kUpp);
        EXPECT_EQ(picture->contentHeight, height + c.heightPixels * kUpp);
        EXPECT_EQ(picture->hPos, hPos + c.leftPixels * kUpp);
        EXPECT_EQ(picture->vPos, vPos + c.topPixels * kUpp);
    }
}

// The window system may fold the motions of a drag into its release: a press on a corner released
// away from it without drag events in between resizes the frame as the drag would have.
TEST_F(FrameDragTest, AReleaseAwayFromThePressDragsThere) {
    FrameObj* picture = makeFrame(kCodePicture, 0, kAnchorPage, 450, 900, 80 * kUpp, 40 * kUpp);
    ASSERT_NE(picture, nullptr);
    const FrameBand band = getFrameBand(*picture, kCodePicture);
    const Point corner = onScreen(band.x2, band.y2);
    const Point inside = onScreen(band.x1 + 10, band.y1 + 10);
    keys().mouse(kEvButton1Release, inside.x, inside.y);
    keys().mouse(kEvButton1Press, corner.x, corner.y).mouse(kEvButton1Release, corner.x + 40, corner.y + 10);
    pickAndDrag(picture, kCodePicture, inside);
    EXPECT_EQ(picture->contentWidth, 100 * kUpp);
    EXPECT_EQ(picture->contentHeight, 50 * kUpp);
}

// A table placed on the page moves when dragged by its body but keeps its size when dragged by
// its handles; a table standing in its paragraph does not move.
TEST_F(FrameDragTest, TablesMoveOnThePageButDoNotResize) {
    struct Case {
        const char* what;
        int anchor;
        bool byCorner;
        bool moves;
    } cases[] = {
        {"on the page, by its body", kAnchorPage, false, true},
        {"on the paper, by its body", kAnchorPaper, false, true},
        {"on the page, by its corner", kAnchorPage, true, false},
        {"in its paragraph, by its body", kAnchorPara, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameObj* table = makeFrame(kCodeBox, kBoxTable, c.anchor, 600, 900, 3000, 0);
        ASSERT_NE(table, nullptr);
        const FrameBand band = getFrameBand(*table, kCodeBox);
        const int width = table->contentWidth, height = table->contentHeight;
        const int hPos = table->hPos, vPos = table->vPos;
        const Point at = c.byCorner ? onScreen(band.x2, band.y2) : onScreen(band.x1 + 20, band.y1 + 5);
        scriptHandleDrag(band, at, 30, 20);
        pickAndDrag(table, kCodeBox, at);
        EXPECT_EQ(table->contentWidth, width);
        EXPECT_EQ(table->contentHeight, height);
        EXPECT_EQ(table->hPos, c.moves ? hPos + 30 * kUpp : hPos);
        EXPECT_EQ(table->vPos, c.moves ? vPos + 20 * kUpp : vPos);
        leaveTableIfEntered();
    }
}

// A line dragged by one end keeps the other where it was, also when the dragged end passes it;
// dragged by its body it moves whole. The frame stays the line's bounding box.
TEST_F(FrameDragTest, LineDraggedByOneEndKeepsTheOther) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2; // units
        int end;            // 1 or 2 the end dragged, 0 the body
        int dx, dy;         // pixels
    } cases[] = {
        {"second end", 1500, 3000, 4500, 4500, 2, 20, -10},
        {"second end past the first", 1500, 3000, 4500, 4500, 2, -250, -150},
        {"first end", 1500, 3000, 4500, 4500, 1, 10, 10},
        {"second end of a line drawn leftwards", 4500, 3000, 1500, 4500, 2, -10, 10},
        {"second end of a level line", 1500, 3000, 4500, 3000, 2, 30, 0},
        {"the body", 1500, 3000, 4500, 4500, 0, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineObj* line = makeLine(kAnchorPage, c.x1, c.y1, c.x2, c.y2);
        ASSERT_NE(line, nullptr);
        const FrameBand band = getFrameBand(*line, kCodeLine);
        const Point at = c.end == 1   ? onScreen(band.x1, band.y1)
                         : c.end == 2 ? onScreen(band.x2, band.y2)
                                      : onScreen((band.x1 + band.x2) / 2, (band.y1 + band.y2) / 2);
        scriptHandleDrag(band, at, c.dx, c.dy);
        pickAndDrag(line, kCodeLine, at);
        const int dx = c.dx * kUpp, dy = c.dy * kUpp;
        EXPECT_EQ(line->x1, c.x1 + (c.end != 2 ? dx : 0));
        EXPECT_EQ(line->y1, c.y1 + (c.end != 2 ? dy : 0));
        EXPECT_EQ(line->x2, c.x2 + (c.end != 1 ? dx : 0));
        EXPECT_EQ(line->y2, c.y2 + (c.end != 1 ? dy : 0));
        EXPECT_EQ(line->hPos, std::min(line->x1, line->x2));
        EXPECT_EQ(line->vPos, std::min(line->y1, line->y2));
        EXPECT_EQ(line->contentWidth, std::abs(line->x2 - line->x1) + 1);
        EXPECT_EQ(line->contentHeight, std::abs(line->y2 - line->y1) + 1);
    }
}

// A frame moved past an edge of the page stops at it: the text area for a frame placed on the
// page, the paper for one placed on the paper.
TEST_F(FrameDragTest, MovedFrameStaysOnThePage) {
    const int width = 81 * kUpp, height = 41 * kUpp;
    struct Case {
        const char* what;
        int anchor;
        int dx, dy;
        int hPos, vPos;
    } cases[] = {
        {"page, up and left", kAnchorPage, -200, -200, 0, 0},
        {"page, down and right", kAnchorPage, 900, 1200, 10000 - width, 14000 - height},
        {"paper, up and left", kAnchorPaper, -300, -300, 0, 0},
        {"paper, down and right", kAnchorPaper, 900, 1200, 12000 - width, 16000 - height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameObj* picture = makeFrame(kCodePicture, 0, c.anchor, 1500, 1500, width, height);
        ASSERT_NE(picture, nullptr);
        const FrameBand band = getFrameBand(*picture, kCodePicture);
        scriptHandleDrag(band, onScreen(band.x1 + 20, band.y1 + 20), c.dx, c.dy);
        pickAndDrag(picture, kCodePicture, onScreen(band.x1 + 20, band.y1 + 20));
        EXPECT_EQ(picture->hPos, c.hPos);
        EXPECT_EQ(picture->vPos, c.vPos);
        EXPECT_EQ(picture->contentWidth, width) << "a move keeps the size";
    }
}

// What ends the band besides a drag: a press and release without a drag opens a box for editing;
// a press away from the band lets the frame go and is read again by the loop; any other key
// leaves everything as it was.
TEST_F(FrameDragTest, ClicksOpenOrLetGoAndKeysLeave) {
    struct Case {
        const char* what;
        int kind;
        int pressX, pressY; // from the band's top left, pixels
        bool key;           // a key after a drag instead of the release
        bool entered;
        bool pressAgain;
    } cases[] = {
        {"a table clicked again", kBoxTable, 20, 5, false, true, false},
        {"a text box clicked again", kBoxTextBox, 20, 5, false, true, false},
        {"a press away from the table", kBoxTable, -40, -40, false, false, true},
        {"a key after a drag", kBoxTextBox, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameObj* box = makeFrame(kCodeBox, c.kind, kAnchorPage, 600, 900, 3000, 600);
        ASSERT_NE(box, nullptr);
        const FrameBand band = getFrameBand(*box, kCodeBox);
        const Point inside = onScreen(band.x1 + 20, band.y1 + 5);
        const Point press = onScreen(band.x1 + c.pressX, band.y1 + c.pressY);
        const int width = box->contentWidth, hPos = box->hPos;
        keys().mouse(kEvButton1Release, inside.x, inside.y).mouse(kEvButton1Press, press.x, press.y);
        if (c.key)
            keys().mouse(kEvDrag1, press.x + 30, press.y + 30).key(XK_a);
        else if (!c.pressAgain)
            keys().mouse(kEvButton1Release, press.x, press.y);
        pickAt(box, inside);
        dragFrame(box, kCodeBox, kKeyMousePress);
        EXPECT_TRUE(keys().empty());
        EXPECT_EQ(g_docWindows.editCtx == kEditTable, c.entered);
        EXPECT_EQ(box->contentWidth, width);
        EXPECT_EQ(box->hPos, hPos);
        if (c.pressAgain) {
            ASSERT_TRUE(isKeyPending());
            EXPECT_EQ(getKey(0, 0, kCaretNone), kKeyMousePress);
            EXPECT_EQ(g_keyInput.mouseX, press.x);
            EXPECT_EQ(g_keyInput.mouseY, press.y);
        }
        leaveTableIfEntered();
    }
}

// Enter from the keyboard pointer opens the box at once; in the read-only state nothing happens
// and no event is read.
TEST_F(FrameDragTest, EnterOpensAtOnceAndReadOnlyDoesNothing) {
    FrameObj* box = makeFrame(kCodeBox, kBoxTable, kAnchorPage, 600, 900, 3000, 0);
    ASSERT_NE(box, nullptr);
    const FrameBand band = getFrameBand(*box, kCodeBox);
    const Point inside = onScreen(band.x1 + 20, band.y1 + 5);
    scriptHandleDrag(band, inside, 30, 30);
    const std::size_t scripted = keys().pending();
    curDocSlot().readOnly = true;
    pickAt(box, inside);
    dragFrame(box, kCodeBox, kKeyMousePress);
    curDocSlot().readOnly = false;
    EXPECT_EQ(keys().pending(), scripted);
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
    EXPECT_EQ(getFrameBand(*box, kCodeBox).x1, band.x1);
    keys().clear();

    pickAt(box, inside);
    dragFrame(box, kCodeBox, kKeyReturn);
    EXPECT_EQ(g_docWindows.editCtx, kEditTable);
    leaveTableIfEntered();
}

} // namespace
} // namespace qel::test

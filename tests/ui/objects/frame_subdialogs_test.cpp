// The sub-dialogs of the frame dialogs as a user answers them: scripted keys on the menu keys
// (Down, Enter, Esc), values typed with their unit letter ("b": document units), the menus' item
// texts read while each waits for a key.
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_layout.h"
#include "core/frame_size.h"
#include "core/para_node.h"
#include "objects/frame_obj.h"
#include "objects/frame_offsets.h"
#include "render/page_setup.h"
#include "tests/support/table_loop_fixture.h"
#include "ui/menus/menu_engine.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/objects/frame_subdialogs.h"
#include "ui/screen/ui_screen.h"

#include <X11/keysym.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr int kX = 10; // where the dialogs open: 8-pixel column and pixel row
constexpr int kY = 80;

// The menus that waited for a key, with their help topic and item texts (Johab bytes).
struct MenuProbe {
    struct Seen {
        int help = 0;
        std::vector<std::string> items;
        bool operator==(const Seen&) const = default;
    };
    static inline std::vector<Seen> seen;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(ScriptedKeyboard& keyboard) {
        seen.clear();
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (const MenuDesc* d = g_menuState.published) {
                Seen now{d->helpTopic, {}};
                for (int i = 0; i <= d->last; ++i) {
                    const char* item = static_cast<const char*>(d->items) + static_cast<std::ptrdiff_t>(d->stride) * i;
                    now.items.emplace_back(item, strnlen(item, static_cast<std::size_t>(d->stride)));
                }
                if (seen.empty() || !(seen.back() == now))
                    seen.push_back(now);
            }
            return keys->wait(timeoutMs);
        };
    }
    static const Seen* find(int help) {
        for (const Seen& s : seen)
            if (s.help == help)
                return &s;
        return nullptr;
    }
};

// A key step of a script: a key, or text typed into a prompt.
struct Key {
    uint32_t keysym = 0;
    const char* text = nullptr;
};
constexpr Key kDown{XK_Down};
constexpr Key kEnter{XK_Return};
constexpr Key kEsc{XK_Escape};
constexpr Key kUp{XK_Up};
Key typed(const char* text) {
    return Key{0, text};
}

class FrameSubDialogTest : public TableLoopTest {
protected:
    void SetUp() override {
        TableLoopTest::SetUp();
        MenuProbe::arm(keys());
    }
    void TearDown() override {
        g_docWindows.editCtx = kEditMainText;
        TableLoopTest::TearDown();
    }

    // Each step after a short pause, so that it reaches the box or prompt the step before opened.
    void script(const std::vector<Key>& steps) {
        for (const Key& k : steps) {
            keys().pause(10);
            if (k.text)
                type(k.text);
            else
                press(k.keysym);
        }
    }

    // A frame as a new object of the code has it, its outer size computed.
    static BoxObj makeBox(int kind) {
        BoxObj box;
        box.ownerCode = kCodeBox;
        box.boxKind = static_cast<uint8_t>(kind);
        box.contentWidth = 3000;
        box.contentHeight = 1800;
        box.outerMargins = {213, 213, 213, 213};
        box.cellMargins = {35, 35, 35, 35};
        calcFrameSize(&box);
        return box;
    }
};

// ---- the caption menu ----

TEST_F(FrameSubDialogTest, CaptionPositionsAndTheSideCaptionWidth) {
    struct Case {
        const char* name;
        int16_t sideWidth; // before
        int16_t position;
        std::vector<Key> keys;
        int result;
        int16_t expectPosition;
        int16_t expectSideWidth;
    };
    // The position list opens on the current position; Down moves through the eight names.
    const std::vector<Case> cases = {
        // No side caption before: the width field starts at 1063, stored with the 213 gap.
        {"side position, width as offered",
         0,
         0,
         {kDown, kEnter, kDown, kDown, kDown, kDown, kEnter, kEnter},
         0x08,
         4,
         1276},
        {"side position, width typed",
         0,
         1,
         {kDown, kEnter, kDown, kDown, kDown, kDown, kEnter, typed("2000b\n")},
         0x08,
         5,
         2213},
        // A side caption's width is offered without the gap and kept exactly when accepted (1287
        // units show as 18.2 mm, which read back would be 1290).
        {"side to side keeps the width", 1500, 6, {kDown, kEnter, kDown, kEnter, kEnter}, 0x08, 7, 1500},
        {"position list Esc", 1500, 6, {kDown, kEnter, kEsc, kEsc}, 0, 6, 1500},
        // Esc in the width field goes back to the menu and changes nothing.
        {"width Esc", 0, 0, {kDown, kEnter, kDown, kDown, kDown, kDown, kEnter, kEsc, kEsc}, 0, 0, 0},
        {"edit the caption", 0, 2, {kEnter}, 0x04, 2, 0},
        {"Esc", 0, 2, {kEsc}, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxObj box = makeBox(kBoxTable);
        box.sideCaptionWidth = c.sideWidth;
        box.captionPos = c.position;
        box.captionBand = c.sideWidth ? 0 : 400;
        calcFrameSize(&box);
        script(c.keys);
        EXPECT_EQ(captionDlg(&box, kX, kY), c.result);
        expectScriptUsed();
        EXPECT_EQ(box.captionPos, c.expectPosition);
        EXPECT_EQ(box.sideCaptionWidth, c.expectSideWidth);
        if (c.expectSideWidth != c.sideWidth && c.expectSideWidth) {
            EXPECT_EQ(box.captionBand, 0);
        }
        EXPECT_EQ(box.outerWidth, box.contentWidth + box.sideCaptionWidth + frameMarginsH(box));
    }
}

TEST_F(FrameSubDialogTest, CaptionTopPositionClearsTheSideWidth) {
    // From "오른/위" (7) up six names to "바깥/위" (1): the side width goes.
    BoxObj box = makeBox(kBoxTable);
    box.captionPos = 7;
    box.sideCaptionWidth = 1500;
    calcFrameSize(&box);
    std::vector<Key> steps = {kDown, kEnter};
    for (int i = 0; i < 6; ++i)
        steps.push_back(Key{XK_Up});
    steps.push_back(kEnter);
    script(steps);
    EXPECT_EQ(captionDlg(&box, kX, kY), kFrameDlgResized);
    expectScriptUsed();
    EXPECT_EQ(box.captionPos, 1);
    EXPECT_EQ(box.sideCaptionWidth, 0);
    EXPECT_EQ(box.outerWidth, box.contentWidth + frameMarginsH(box));
}

TEST_F(FrameSubDialogTest, CaptionMenuNamesThePositions) {
    BoxObj box = makeBox(kBoxTable);
    box.captionPos = 5;
    script({kDown, kEnter, kEsc, kEsc});
    EXPECT_EQ(captionDlg(&box, kX, kY), 0);
    expectScriptUsed();
    const MenuProbe::Seen* menu = MenuProbe::find(859);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items, (std::vector<std::string>{"편집"_jh, "위치 왼쪽/위"_jh}));
    const MenuProbe::Seen* list = MenuProbe::find(858);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items, (std::vector<std::string>{"바깥/아래"_jh, "바깥/위"_jh, "안쪽/아래"_jh, "안쪽/위"_jh,
                                                     "왼쪽/아래"_jh, "왼쪽/위"_jh, "오른/아래"_jh, "오른/위"_jh}));
}

// ---- the placement menu ----

TEST_F(FrameSubDialogTest, PlacementShowsNamesAndPresets) {
    // "자리차지" does not fit the 17-cell row after its label: it is cut before the ellipsis.
    const std::string occupyCut = std::string("틀피함     자리"_jh) + kEllipsisMarkText;
    struct Case {
        uint8_t anchor;
        int16_t hPos;
        int16_t vPos;
        uint8_t wrap;
        std::array<const char*, 4> items;
    };
    const std::vector<Case> cases = {
        {kAnchorPage,
         kAlignFrameCentre,
         900,
         kFlowWrap,
         {"기준위치   쪽  "_jh, "가로위치   가운데"_jh, "세로위치   12.7"_jh, "틀피함     어울림"_jh}},
        {kAnchorPara,
         0,
         kAlignFrameLeft,
         kFlowOccupy,
         {"기준위치   문단"_jh, "가로위치   0"_jh, "세로위치   위"_jh, occupyCut.c_str()}},
        {kAnchorPaper,
         kAlignFrameRight,
         kAlignFrameRight,
         kFlowTransparent,
         {"기준위치   종이"_jh, "가로위치   오른쪽"_jh, "세로위치   아래"_jh, "틀피함     투명"_jh}},
        {kAnchorChar,
         0,
         0,
         kFlowOccupy,
         {"기준위치   글자"_jh, "가로위치   0"_jh, "세로위치   0"_jh, occupyCut.c_str()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items[0]);
        MenuProbe::seen.clear();
        BoxObj box = makeBox(kBoxTextBox);
        box.anchorKind = c.anchor;
        box.hPos = c.hPos;
        box.vPos = c.vPos;
        box.wrapKind = c.wrap;
        script({kEsc});
        EXPECT_EQ(placementDlg(&box, kX, kY, 0), 0);
        expectScriptUsed();
        const MenuProbe::Seen* menu = MenuProbe::find(869);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->items, std::vector<std::string>(c.items.begin(), c.items.end()));
    }
}

TEST_F(FrameSubDialogTest, PlacementListsAndAnswers) {
    BoxObj box = makeBox(kBoxTextBox);
    box.anchorKind = kAnchorPage;
    box.placedX = 500;
    box.placedY = 700;
    // Horizontal: centred; vertical: free position 600 units; wrap: transparent; anchor: paper.
    script({kDown, kEnter, kDown, kDown, kDown, kEnter, // 가로위치 -> 가운데
            kDown, kEnter, kEnter, typed("600b\n"),     // 세로위치 -> 임의위치, 600
            kDown, kEnter, kDown, kEnter,               // 틀피함 -> 투명
            kEsc});
    EXPECT_EQ(placementDlg(&box, kX, kY, 0), kFrameDlgAccepted);
    expectScriptUsed();
    EXPECT_EQ(box.hPos, kAlignFrameCentre);
    EXPECT_EQ(box.vPos, 600);
    EXPECT_EQ(box.wrapKind, kFlowTransparent);
    const MenuProbe::Seen* horizontal = MenuProbe::find(864);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->items, (std::vector<std::string>{"임의위치"_jh, "왼쪽"_jh, "오른쪽"_jh, "가운데"_jh}));
    const MenuProbe::Seen* wrap = MenuProbe::find(867);
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->items, (std::vector<std::string>{"자리차지"_jh, "투명"_jh, "어울림"_jh}));

    // The anchor list; the character anchor also takes the wrap back to "자리차지" and the
    // offsets to 0, and then the other three items do nothing.
    MenuProbe::seen.clear();
    script({kEnter, kUp, kUp, kEnter, kDown, kEnter, kDown, kEnter, kDown, kEnter, kEsc});
    EXPECT_EQ(placementDlg(&box, kX, kY, 0), kFrameDlgAccepted);
    expectScriptUsed();
    EXPECT_EQ(box.anchorKind, kAnchorChar);
    EXPECT_EQ(box.wrapKind, kFlowOccupy);
    EXPECT_EQ(box.hPos, 0);
    EXPECT_EQ(box.vPos, 0);
    const MenuProbe::Seen* anchors = MenuProbe::find(861);
    ASSERT_NE(anchors, nullptr);
    EXPECT_EQ(anchors->items, (std::vector<std::string>{"글자"_jh, "문단"_jh, "쪽  "_jh, "종이"_jh}));
    EXPECT_EQ(MenuProbe::find(864), nullptr) << "no position list under the character anchor";
    EXPECT_EQ(MenuProbe::find(867), nullptr);
}

// The paragraph of the document holding the table's code.
ParaNode* tablePara() {
    ParaNode* head = g_editState.curText;
    for (ParaNode* p = head->next; p != head; p = p->next)
        if (p->codeMask & (1u << kCodeBox))
            return p;
    return nullptr;
}

TEST_F(FrameSubDialogTest, AnchorForcedToCharacterInsideACellOrSubText) {
    struct Case {
        const char* name;
        uint8_t editCtx;
        bool onCode;
        int mode;
        bool forced;
    };
    const std::vector<Case> cases = {
        {"box code in a table cell", kEditTable, true, 0, true},
        {"box code in a sub-text", kEditSubText, true, 0, true},
        {"mode 2 in a table cell", kEditTable, false, 2, true},
        {"no code, mode 0, in a cell", kEditTable, false, 0, false},
        {"box code in the main text", kEditMainText, true, 0, false},
        {"mode 2 in the main text", kEditMainText, false, 2, false},
    };
    makeDocWithTable();
    ParaNode* codePara = tablePara();
    ASSERT_NE(codePara, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuProbe::seen.clear();
        setCursor(c.onCode ? codePara : g_editState.curText, 0);
        g_docWindows.editCtx = c.editCtx;
        BoxObj box = makeBox(kBoxTextBox);
        box.anchorKind = kAnchorPara;
        box.placement = -1;
        // Forced: the anchor item and the position item do nothing. Otherwise the anchor list
        // opens on "문단" and Down, Enter chooses "쪽".
        script({kEnter, kDown, kEnter, kEsc});
        const int result = placementDlg(&box, kX, kY, c.mode);
        expectScriptUsed();
        if (c.forced) {
            EXPECT_EQ(result, kFrameDlgAccepted);
            EXPECT_EQ(box.anchorKind, kAnchorChar);
            EXPECT_EQ(MenuProbe::find(861), nullptr) << "the anchor list opened";
            EXPECT_EQ(MenuProbe::find(864), nullptr) << "the position list opened";
        } else {
            EXPECT_EQ(box.anchorKind, kAnchorPage);
        }
        g_docWindows.editCtx = kEditMainText;
    }
}

// ---- recomputing the offsets ----

TEST(FrameOffsets, RecomputedFromThePlacedPositionForEachAnchor) {
    struct Case {
        const char* name;
        uint8_t anchor;
        uint8_t editCtx;
        int16_t placedX;
        int16_t placedY;
        int16_t hPos; // expected
        int16_t vPos;
    };
    // Cursor in column 1 of a 3000-unit pitch, its line at y 500; margins left 1000, top 1200,
    // header 300.
    const std::vector<Case> cases = {
        {"character", kAnchorChar, kEditMainText, 4000, 2000, 0, 0},
        {"paragraph", kAnchorPara, kEditMainText, 4000, 2000, 1000, 1500},
        {"paragraph, left of the column", kAnchorPara, kEditMainText, 2000, 300, 0, 0},
        {"page", kAnchorPage, kEditMainText, 4000, 2000, 4000, 2000},
        {"paper", kAnchorPaper, kEditMainText, 4000, 2000, 5000, 3500},
        {"paper at the text area's corner", kAnchorPaper, kEditMainText, 0, 0, 1000, 1500},
        {"page in a sub-text keeps its offsets", kAnchorPage, kEditSubText, 4000, 2000, 77, 88},
        {"character in a sub-text", kAnchorChar, kEditSubText, 4000, 2000, 0, 0},
    };
    PageSetup& setup = curDocSlot().pageSetup;
    const PageSetup keptSetup = setup;
    const PaginationState keptPagination = g_editState.pagination;
    const LinePos keptCursor = g_editState.cursorPos;
    setup.margins[kMarginLeft] = 1000;
    setup.margins[kMarginTop] = 1200;
    setup.margins[kMarginHeader] = 300;
    g_editState.pagination.colPitch = 3000;
    g_editState.cursorPos.column = 1;
    g_editState.cursorPos.y = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_docWindows.editCtx = c.editCtx;
        FrameObj frame;
        frame.anchorKind = c.anchor;
        frame.placedX = c.placedX;
        frame.placedY = c.placedY;
        frame.placement = -1;
        frame.hPos = 77;
        frame.vPos = 88;
        recomputeFrameOffsets(&frame);
        EXPECT_EQ(frame.hPos, c.hPos);
        EXPECT_EQ(frame.vPos, c.vPos);
    }
    g_docWindows.editCtx = kEditMainText;
    setup = keptSetup;
    g_editState.pagination = keptPagination;
    g_editState.cursorPos = keptCursor;
}

// Pagination places the frame again with the offsets recomputed for its new anchor: it stays
// where it stood.
TEST_F(FrameSubDialogTest, NewOffsetsKeepTheFrameWherePaginationPlacedIt) {
    struct Case {
        uint8_t from;
        int16_t hPos;
        int16_t vPos;
        uint8_t to;
    };
    const std::vector<Case> cases = {
        {kAnchorPage, 1000, 2000, kAnchorPaper},
        {kAnchorPage, kAlignFrameCentre, kAlignFrameRight, kAnchorPaper},
        {kAnchorPaper, 4000, 5000, kAnchorPage},
        {kAnchorPaper, 3000, kAlignFrameCentre, kAnchorPage},
        {kAnchorPage, 500, 700, kAnchorPara},
        {kAnchorPara, 400, 300, kAnchorPage},
        {kAnchorPara, kAlignFrameCentre, 300, kAnchorPaper},
        {kAnchorPaper, 4000, 5000, kAnchorPara},
    };
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    ParaNode* codePara = tablePara();
    ASSERT_NE(codePara, nullptr);
    setCursor(codePara, 0);
    // A paragraph frame is placed from the top of the line holding its code, where the cursor is.
    g_editState.pagination.columnY = g_editState.cursorPos.y;
    const auto place = [&] {
        box->page = -1; // marked for placing again
        int y = 0;
        placeFrame(0, g_editState.cursorPos.column, box,
                   box->anchorKind == kAnchorPara ? kScanParaFrames : kScanPageFrames, &y);
        return std::array<int, 3>{box->placedX, box->placedY, box->page};
    };
    box->wrapKind = kFlowTransparent;
    box->placement = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " " << c.hPos << "," << c.vPos << " -> " << int(c.to));
        box->anchorKind = c.from;
        box->hPos = c.hPos;
        box->vPos = c.vPos;
        const std::array<int, 3> placed = place();
        ASSERT_EQ(placed[2], 0);
        box->anchorKind = c.to;
        recomputeFrameOffsets(box);
        EXPECT_GE(box->hPos, 0);
        EXPECT_GE(box->vPos, 0);
        EXPECT_EQ(place(), placed);
    }
}

// ---- margins ----

TEST_F(FrameSubDialogTest, CellMarginsLimitedByTheTableSize) {
    struct Case {
        const char* name;
        int which;
        std::vector<Key> keys;
        bool changed;
        std::array<int16_t, 4> expected;
    };
    // Table 3000 x 1800, every margin 35 at first. An entry past the limit is refused with a
    // message naming the range (the first Esc closes it) and asked again; Esc then leaves the
    // side as it was.
    const std::vector<Case> cases = {
        {"left up to width less right", 2, {kEnter, typed("2965b\n"), kEsc}, true, {2965, 35, 35, 35}},
        {"left past width less right", 2, {kEnter, typed("2966b\n"), kEsc, kEsc, kEsc}, false, {35, 35, 35, 35}},
        {"right after a wide left",
         2,
         {kEnter, typed("2000b\n"), kDown, kEnter, typed("1001b\n"), kEsc, kEsc, kEsc},
         true,
         {2000, 35, 35, 35}},
        {"right fits beside the left",
         2,
         {kEnter, typed("2000b\n"), kDown, kEnter, typed("1000b\n"), kEsc},
         true,
         {2000, 1000, 35, 35}},
        {"bottom limited by the height",
         2,
         {kDown, kDown, kDown, kEnter, typed("1766b\n"), kEsc, kEsc, kEsc},
         false,
         {35, 35, 35, 35}},
        // After an entry in inches the next side is shown in inches (35 units: "0.01"); accepted
        // untouched it keeps its exact value.
        {"accepted as shown in another unit",
         2,
         {kEnter, typed("1i\n"), kDown, kEnter, kEnter, kEsc},
         true,
         {1800, 35, 35, 35}},
        {"outer margins are not limited", 0, {kEnter, typed("5000b\n"), kEsc}, true, {5000, 213, 213, 213}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxObj box = makeBox(kBoxTable);
        script(c.keys);
        EXPECT_EQ(frameMarginsDlg(&box, kX, kY, c.which), c.changed);
        expectScriptUsed();
        EXPECT_EQ(c.which == 2 ? box.cellMargins : box.outerMargins, c.expected);
        EXPECT_LE(box.cellMargins[kFrameLeft] + box.cellMargins[kFrameRight], box.contentWidth);
        EXPECT_EQ(box.outerWidth, box.contentWidth + frameMarginsH(box));
    }
}

// ---- size ----

TEST_F(FrameSubDialogTest, SizeFormReportsWidthAndHeightChanges) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int result;
        int16_t width;
        int16_t height;
    };
    // The form starts on "가로"; Enter goes on to "세로" and Enter there ends it.
    const std::vector<Case> cases = {
        {"width", {typed("2000b\n"), kEnter}, kFrameDlgResized, 2000, 1800},
        {"height", {kEnter, typed("900b\n")}, kFrameDlgResized, 3000, 900},
        {"both", {typed("71b\n"), typed("27000b\n")}, kFrameDlgResized, 71, 27000},
        {"unchanged", {kEnter, kEnter}, 0, 3000, 1800},
        {"Esc after typing", {typed("2000b\n"), kEsc}, 0, 3000, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<CellRec, 1> cells{};
        BoxObj box = makeBox(kBoxTextBox);
        box.cells = cells.data();
        box.cellCount = 1;
        script(c.keys);
        EXPECT_EQ(frameSizeDlg(&box, kX, kY, false), c.result);
        expectScriptUsed();
        EXPECT_EQ(box.contentWidth, c.width);
        EXPECT_EQ(box.contentHeight, c.height);
        EXPECT_EQ(box.outerWidth, c.width + frameMarginsH(box));
        EXPECT_EQ(box.outerHeight, c.height + frameMarginsV(box));
        if (c.result) {
            EXPECT_EQ(cells[0].setHeight, c.height) << "the text box's cell keeps the height";
            EXPECT_EQ(cells[0].width, c.width);
        }
        box.cells = nullptr;
    }
}

TEST_F(FrameSubDialogTest, SizeOutsideTheRangeIsAskedAgain) {
    BoxObj box = makeBox(kBoxTable);
    script({typed("70b\n")});
    keys().pause(10);
    press(XK_Escape); // closes the refusal
    script({kEsc});
    EXPECT_EQ(frameSizeDlg(&box, kX, kY, false), 0);
    expectScriptUsed();
    EXPECT_EQ(box.contentWidth, 3000);
}

TEST_F(FrameSubDialogTest, EquationFormToggles) {
    BoxObj box = makeBox(kBoxEquation);
    EXPECT_EQ(frameSizeDlg(&box, kX, kY, true), kFrameDlgResized);
    EXPECT_EQ(box.flags & kFrameFitToLine, kFrameFitToLine);
    EXPECT_EQ(frameSizeDlg(&box, kX, kY, true), kFrameDlgResized);
    EXPECT_EQ(box.flags & kFrameFitToLine, 0);
    EXPECT_EQ(box.contentWidth, 3000);
    expectScriptUsed();
}

// ---- the values shown in a dialog's items ----

TEST(FrameValues, ShownAsShortLengthLists) {
    struct Case {
        const char* name;
        int code;
        int kind;
        bool useInner;
        FrameValueTexts expected;
    };
    // 1800 units are 25.4 mm, 900 12.7, 709 10.0, 213 3.0, 35 0.49; 3600 (50.8) shows as formatLen
    // writes it, 50.79, cut to 50.7.
    const std::vector<Case> cases = {
        {"table: cell margins", kCodeBox, kBoxTable, false, {"50.7x25.4", "0.4,0.4,0.4,0.4", "3,3,3,3", "문단 "_jh}},
        {"text box asked for inner", kCodeBox, kBoxTextBox, true, {"50.7x25.4", "10,12,0,25", "3,3,3,3", "문단 "_jh}},
        {"equation: inner", kCodeBox, kBoxEquation, false, {"50.7x25.4", "10,12,0,25", "3,3,3,3", "문단 "_jh}},
        {"picture: inner", kCodePicture, 0, false, {"50.7x25.4", "10,12,0,25", "3,3,3,3", "문단 "_jh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxObj frame;
        frame.ownerCode = static_cast<int16_t>(c.code);
        frame.boxKind = static_cast<uint8_t>(c.kind);
        frame.contentWidth = 3600;
        frame.contentHeight = 1800;
        frame.anchorKind = kAnchorPara;
        frame.outerMargins = {213, 213, 213, 213};
        frame.innerMargins = {709, 900, 0, 1800};
        frame.cellMargins = {35, 35, 35, 35};
        FrameValueTexts texts;
        showFrameValues(texts, frame, c.useInner);
        EXPECT_EQ(texts.size, c.expected.size);
        EXPECT_EQ(texts.inner, c.expected.inner);
        EXPECT_EQ(texts.outer, c.expected.outer);
        EXPECT_EQ(texts.anchor, c.expected.anchor);
    }
}

} // namespace
} // namespace qel::test

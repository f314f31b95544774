// Making and editing frames as a user does it: Ctrl+N and the object's letter (or the menu bar)
// in the editing loop, the table size typed into its form, the box dialog's letters, Esc.
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/shape_pool.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "gfx/popup_stack.h"
#include "objects/frame_obj.h"
#include "objects/table_ctx.h"
#include "tests/support/failing_heap.h"
#include "tests/support/private_dir.h"
#include "tests/support/table_loop_fixture.h"
#include "ui/objects/frame_dialogs.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qel::test {
namespace {

constexpr const char* kGoldenFolder = "tests/ui/objects/golden";

// The screen at the first idle wait with a box open, cut to the open boxes.
struct BoxShot {
    static inline std::optional<PixelImage> shot;
    static inline ScriptedKeyboard* keys = nullptr;
    static inline MemoryVideo* screen = nullptr;
    static void arm(ScriptedKeyboard& keyboard, MemoryVideo& video) {
        shot.reset();
        keys = &keyboard;
        screen = &video;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (openPopupCount() > 0 && !shot)
                shot = openBoxesImage(*screen);
            return keys->wait(timeoutMs);
        };
    }
};

class FrameDialogsTest : public TableLoopTest {
protected:
    void SetUp() override {
        TableLoopTest::SetUp();
        m_head = setDocParas({"above", "below"});
        setCursor(m_head->next, 0);
        relayoutAll();
    }

    void ctrlN(uint32_t letter) {
        press(XK_n, kModCtrl);
        press(letter);
    }

    // The next key after the box the keys before it opened is drawn.
    void answer(const char* text) {
        keys().pause(10);
        type(text);
    }
    void answerKey(uint32_t keysym) {
        keys().pause(10);
        press(keysym);
    }

    // The script, then Alt+X; the loop may run again afterwards.
    void runLoop() {
        TableLoopTest::runLoop();
        g_mainLoop.quit = false;
    }

    // The main text's paragraphs, wherever the cursor is.
    static std::vector<std::string> mainParas() {
        std::vector<std::string> texts;
        const ParaNode* head = curDocSlot().paraList;
        if (g_docWindows.editCtx == kEditMainText)
            head = g_editState.curText;
        const ParaNode* para = head;
        do {
            texts.push_back(textOf(paraText(para), para->length));
            para = para->next;
        } while (para != head);
        return texts;
    }

    // The payload of the first code `code` of the main text; null when none.
    template <class Payload>
    static Payload* firstPayload(TextCode code) {
        const ParaNode* head = g_docWindows.editCtx == kEditMainText ? g_editState.curText : curDocSlot().paraList;
        const ParaNode* para = head;
        do {
            const TextCode* units = paraText(para);
            for (int i = 0; i < para->length - 1; i += getCodeLength(units[i]))
                if (units[i] == code)
                    return getCodePayload<Payload>(units + i);
            para = para->next;
        } while (para != head);
        return nullptr;
    }
    static BoxObj* firstBox() { return firstPayload<BoxObj>(kCodeBox); }

    static std::string cellText(const BoxObj* box, int cell) {
        const ParaNode* para = box->cells[cell].text;
        return para ? textOf(paraText(para), para->length) : std::string();
    }

    // A text box made at the cursor and left again, the cursor on its code.
    BoxObj* makeTextBox() {
        EXPECT_TRUE(editFrame(nullptr, kCodeBox, kBoxTextBox));
        leaveDocSubText(true);
        BoxObj* box = firstBox();
        EXPECT_NE(box, nullptr);
        return box;
    }

    // The table size form answered once with the given size, so that it is offered next.
    void askTableSizeAnswers(int cols, int rows) {
        keys().pause(10).text(std::to_string(cols) + "\n" + std::to_string(rows) + "\n");
        int r = 0, c = 0;
        ASSERT_TRUE(askTableSize(r, c));
        ASSERT_EQ(r, rows);
        ASSERT_EQ(c, cols);
    }

    // The box Ctrl+N and the letter open, as drawn while it waits for a key, against a golden
    // image; Esc closes it.
    void expectBoxGolden(uint32_t letter, const char* name) {
        useInstalledFonts();
        ctrlN(letter);
        keys().pause(10);
        press(XK_Escape);
        BoxShot::arm(keys(), m_ui->screen);
        runLoop();
        ASSERT_TRUE(BoxShot::shot.has_value());
        EXPECT_TRUE(matchesGolden(*BoxShot::shot, name, kGoldenFolder));
    }

    ParaNode* m_head = nullptr;
};

// A new table asks its columns and rows, stands in a paragraph of its own and is entered at its
// top-left cell, where typing goes.
TEST_F(FrameDialogsTest, NewTableHasTheAskedSizeAndIsEnteredTopLeft) {
    struct Case {
        const char* what;
        const char* answers;
        int cols;
        int rows;
    };
    const std::vector<Case> cases = {
        {"three columns, two rows", "3\n2\n", 3, 2},
        {"the size answered last is offered again", "\n\n", 3, 2},
        {"one cell", "1\n1\n", 1, 1},
        {"the largest table", "35\n35\n", 35, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDocParas({"above", "below"});
        setCursor(g_editState.curText->next, 0);
        relayoutAll();
        ctrlN(XK_t);
        answer(c.answers);
        type("x");
        runLoop();
        EXPECT_EQ(mainParas(), (std::vector<std::string>{"above", "<10>", "below"}));
        BoxObj* box = firstBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->boxKind, kBoxTable);
        std::set<int> xs, ys;
        for (int i = 0; i < box->cellCount; ++i)
            if (box->cells[i].live) {
                xs.insert(box->cells[i].x);
                ys.insert(box->cells[i].y);
            }
        EXPECT_EQ(static_cast<int>(xs.size()), c.cols);
        EXPECT_EQ(static_cast<int>(ys.size()), c.rows);
        // What was typed went into the top-left cell and nowhere else.
        for (int i = 0; i < box->cellCount; ++i)
            EXPECT_EQ(cellText(box, i), box->cells[i].x == 0 && box->cells[i].y == 0 ? "x" : "") << i;
    }
}

// A value outside 1 to 35 is refused and asked again; the table gets the corrected value.
TEST_F(FrameDialogsTest, TableSizeOutsideItsRangeIsRefused) {
    ctrlN(XK_t);
    answer("36\n");
    answer("x"); // closes the refusal
    answer("4\n2\n");
    runLoop();
    BoxObj* box = firstBox();
    ASSERT_NE(box, nullptr);
    std::set<int> xs;
    for (int i = 0; i < box->cellCount; ++i)
        xs.insert(box->cells[i].x);
    EXPECT_EQ(xs.size(), 4u);
}

// Boxes other than tables show no dialog: a text box and a text button are entered at once, an
// equation opens its script; only the text box leaves the line it was made in.
TEST_F(FrameDialogsTest, BoxesWithoutDialogAreEnteredAtOnce) {
    struct Case {
        const char* what;
        int kind;
        std::vector<std::string> paras;
    };
    const std::vector<Case> cases = {
        {"text box", kBoxTextBox, {"above", "<10>", "below"}},
        {"equation", kBoxEquation, {"above", "<10>below"}},
        {"text button", kBoxTextButton, {"above", "<10>below"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDocParas({"above", "below"});
        setCursor(g_editState.curText->next, 0);
        relayoutAll();
        if (c.kind == kBoxTextBox) {
            ctrlN(XK_b);
        } else if (c.kind == kBoxEquation) {
            ctrlN(XK_m);
        } else {
            // The text button has no hot key: F10, the objects menu, its sixth item.
            press(XK_F10);
            for (int i = 0; i < 6; ++i)
                press(XK_Right);
            for (int i = 0; i < 5; ++i)
                press(XK_Down);
            press(XK_Return);
        }
        type("hi");
        runLoop();
        EXPECT_EQ(mainParas(), c.paras);
        BoxObj* box = firstBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->boxKind, c.kind);
        EXPECT_EQ(box->ownerCode, kCodeBox);
        EXPECT_EQ(box->placement, -1);
        EXPECT_EQ(cellText(box, 0), "hi");
    }
}

// Esc in the table size form makes nothing; the size typed before Esc is not remembered.
TEST_F(FrameDialogsTest, EscInTheTableSizeFormMakesNothing) {
    const int payloads = countLivePayloads();
    ctrlN(XK_t);
    keys().pause(10).text("7");
    press(XK_Escape);
    runLoop();
    EXPECT_EQ(mainParas(), (std::vector<std::string>{"above", "below"}));
    EXPECT_EQ(countLivePayloads(), payloads);
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
    ctrlN(XK_t);
    answer("\n\n");
    runLoop();
    BoxObj* box = firstBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->cellCount, kFirstNewTableSide * kFirstNewTableSide);
}

// A picture and a line made from the menu through their dialogs: the picture named by its typed
// path and sized from its pixels (6 units a pixel), the line given its two ends. Esc in either
// dialog makes nothing.
TEST_F(FrameDialogsTest, PicturesAndLinesAreMadeThroughTheirDialogs) {
    PrivateDir dir("frames");
    const std::string pbm = dir.path() + "/dots.pbm";
    const std::string pcx = dir.path() + "/dots.pcx";
    {
        std::ofstream out(pbm, std::ios::binary);
        out << "P4\n30 20\n" << std::string(4 * 20, '\x55');
    }
    const std::string command = "ppmtopcx < '" + pbm + "' > '" + pcx + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const int payloads = countLivePayloads();
    ctrlN(XK_i);
    answerKey(XK_Escape);
    ctrlN(XK_l);
    answerKey(XK_Escape);
    runLoop();
    EXPECT_EQ(mainParas(), (std::vector<std::string>{"above", "below"}));
    EXPECT_EQ(countLivePayloads(), payloads);

    ctrlN(XK_i);
    answerKey(XK_n);
    answer((pcx + "\n").c_str());
    answerKey(XK_d);
    ctrlN(XK_l);
    answerKey(XK_s);
    answer("1i\n1i\n");
    answerKey(XK_e);
    answer("2i\n0.5i\n");
    answerKey(XK_d);
    runLoop();
    std::string text;
    for (const std::string& para : mainParas())
        text += para + "|";
    EXPECT_NE(text.find("<11>"), std::string::npos) << text;
    EXPECT_NE(text.find("<14>"), std::string::npos) << text;
    const PictureObj* picture = firstPayload<PictureObj>(kCodePicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::string(picture->fileName.data()), pcx);
    EXPECT_EQ(picture->contentWidth, 180);
    EXPECT_EQ(picture->contentHeight, 120);
    const LineObj* line = firstPayload<LineObj>(kCodeLine);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x1, 1800);
    EXPECT_EQ(line->y1, 1800);
    EXPECT_EQ(line->x2, 3600);
    EXPECT_EQ(line->y2, 900);
    EXPECT_EQ(line->contentWidth, 1801);
    EXPECT_EQ(line->contentHeight, 901);
}

// A heap that fails at each allocation in turn leaves neither a code nor a payload behind, until
// the budget is large enough for the object to be made.
TEST_F(FrameDialogsTest, FailingHeapLeavesNoCodeBehind) {
    // The table size form takes Return for each of its fields: a 2 x 2 table.
    keys().setExhaustedWord(0x1C0D);
    askTableSizeAnswers(2, 2);
    for (int kind : {kBoxTable, kBoxTextBox, kBoxEquation, kBoxTextButton}) {
        SCOPED_TRACE(kind);
        bool made = false;
        int budget = 0;
        for (; !made && budget < 2000; ++budget) {
            setDocParas({"above", "below"});
            setCursor(g_editState.curText->next, 2);
            relayoutAll();
            const int payloads = countLivePayloads();
            made = withHeapBudget(budget, [&] { return editFrame(nullptr, kCodeBox, kind); });
            if (!made) {
                EXPECT_EQ(curTextParaTexts(), (std::vector<std::string>{"above", "below"})) << budget;
                EXPECT_EQ(countLivePayloads(), payloads) << budget;
            }
            leaveDocSubText(true);
        }
        EXPECT_TRUE(made);
        EXPECT_GT(budget, 1) << "the object was made without any allocation failing";
        EXPECT_NE(firstBox(), nullptr);
    }
}

// The box dialog on an existing text box: its letters toggle size protection and keeping line
// spacing; done writes them back, Esc drops them, 편집 enters the box.
TEST_F(FrameDialogsTest, BoxDialogTogglesAndEnds) {
    struct Case {
        const char* what;
        std::vector<uint32_t> letters;
        int16_t sizeProtected;
        uint8_t keepSpacing;
        const char* typedAfter; // the text of the box after "q" was typed
    };
    const std::vector<Case> cases = {
        {"size protection on", {XK_t, XK_d}, 1, 0, ""},        {"keep line spacing off", {XK_l, XK_d}, 0, 1, ""},
        {"both, then Esc", {XK_t, XK_l, XK_Escape}, 0, 0, ""}, {"twice is as before", {XK_t, XK_t, XK_d}, 0, 0, ""},
        {"toggle, then edit", {XK_t, XK_e}, 1, 0, "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDocParas({"above", "below"});
        setCursor(g_editState.curText->next, 0);
        relayoutAll();
        BoxObj* box = makeTextBox();
        ASSERT_NE(box, nullptr);
        const uint8_t keepBefore = box->keepLineSpacing;
        ctrlN(XK_k);
        for (uint32_t letter : c.letters)
            answerKey(letter);
        type("q");
        runLoop();
        EXPECT_EQ(box->sizeProtected, c.sizeProtected);
        EXPECT_EQ(box->keepLineSpacing, c.keepSpacing ? (keepBefore == 1 ? 0 : 1) : keepBefore);
        EXPECT_EQ(cellText(box, 0), c.typedAfter);
    }
}

// The dialog's answer: 편집 gives "enter", done only "accepted", Esc nothing.
TEST_F(FrameDialogsTest, BoxDialogResultBits) {
    struct Case {
        uint32_t letter;
        int result;
    };
    for (const Case& c : std::vector<Case>{{XK_e, kFrameDlgAccepted | kFrameDlgEnter},
                                           {XK_d, kFrameDlgAccepted},
                                           {XK_c, kFrameDlgAccepted | kFrameDlgCaption},
                                           {XK_Escape, 0}}) {
        SCOPED_TRACE(c.letter);
        BoxObj* box = makeTextBox();
        ASSERT_NE(box, nullptr);
        keys().pause(10);
        press(c.letter);
        EXPECT_EQ(boxDlg(box), c.result);
        expectScriptUsed();
    }
}

// The table's own frame menu and the equation's: 틀보호 only where the kind has it.
TEST_F(FrameDialogsTest, TableAndEquationMenusHaveTheirItems) {
    setCursor(g_editState.curText->next, 0);
    ASSERT_TRUE(editFrame(nullptr, kCodeBox, kBoxEquation));
    leaveDocSubText(true);
    BoxObj* equation = firstBox();
    ASSERT_NE(equation, nullptr);
    // The equation's menu has no size protection: T is no letter of it and the menu stays open.
    keys().pause(10);
    press(XK_t);
    press(XK_d);
    EXPECT_EQ(boxDlg(equation), kFrameDlgAccepted);
    EXPECT_EQ(equation->sizeProtected, 0);
    expectScriptUsed();

    BoxObj* table = makeDocWithTable();
    ASSERT_NE(table, nullptr);
    keys().pause(10);
    press(XK_t);
    press(XK_d);
    EXPECT_EQ(tableFrameDlg(table), kFrameDlgAccepted);
    EXPECT_EQ(table->sizeProtected, 1);
    expectScriptUsed();
}

TEST_F(FrameDialogsTest, GoldenTableSizeForm) {
    expectBoxGolden(XK_t, "table_size_form");
}

TEST_F(FrameDialogsTest, GoldenTextBoxDialog) {
    ASSERT_NE(makeTextBox(), nullptr);
    relayoutAll();
    expectBoxGolden(XK_k, "text_box_dialog");
}

TEST_F(FrameDialogsTest, GoldenTableFrameDialog) {
    ASSERT_NE(makeDocWithTable(), nullptr);
    setCursor(g_editState.curText->next, 0);
    expectBoxGolden(XK_k, "table_frame_dialog");
}

// A hypertext button's two looks: the cell's borders and colour, the text's character shape and
// the centred paragraph.
TEST_F(FrameDialogsTest, LinkButtonStyles) {
    struct Case {
        int style;
        std::array<uint8_t, 4> borders;
        int16_t cellColour;
        uint8_t shading;
        uint8_t charColour;
        uint8_t shadeColour;
        bool underlined;
    };
    const CharShape plain = makeDefaultCharShape();
    const std::vector<Case> cases = {
        {1, {0, 0, 0, 0}, 0, 0, 2, 2, true},
        {2, {1, 2, 1, 2}, 6, 10, 0, plain.shadeColour, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        BoxObj* box = makeTextBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(styleLinkButton(box, c.style));
        const CellRec& cell = box->cells[0];
        EXPECT_EQ(cell.borders, c.borders);
        EXPECT_EQ(cell.colour, c.cellColour);
        EXPECT_EQ(cell.shading, c.shading);
        const CharShape& chars = getCharShape(cell.text->charShape);
        EXPECT_EQ(chars.charColour, c.charColour);
        EXPECT_EQ(chars.shadeColour, c.shadeColour);
        EXPECT_EQ((chars.attributes & kAttrUnderline) != 0, c.underlined);
        EXPECT_EQ(chars.size, plain.size);
        EXPECT_EQ(getParaShape(cell.text->paraShape).alignment, kAlignCentre);
    }
}

} // namespace
} // namespace qel::test

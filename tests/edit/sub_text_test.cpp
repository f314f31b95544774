// Sub-texts: a new note's title and automatic start, returning to its anchor, headers opened as
// what their payload says, the minimum layout width, the help topic, the page of its own, and
// places inside sub-texts ordered like their codes.
#include "core/cursor.h"
#include "core/frame_size.h"
#include "core/payload_registry.h"
#include "edit/edit_ctx.h"
#include "edit/sub_text.h"
#include "objects/frame_obj.h"
#include "tests/support/window_fixture.h"

namespace qel::test {
namespace {

// Tests that enter and leave the notes, headers and captions attached to a document's codes or to
// a frame, and check the editor state on both sides of that move. Tests of notes and headers put a
// code at the main text's cursor, open it through the edit functions, and reach its payload
// through the paragraph that holds it. Entering swaps the text, title, column width and cursor in
// the shared globals, so main-text values are saved before entering and compared after leaving.
// Caption tests use a frame on the stack instead, with a paragraph ring that the test must free
// itself.
class SubTextTest : public WindowTest {
protected:
    // The main text with the cursor after "abc" in its second paragraph.
    void setUpMainText() {
        // Index 3 falls between "abc" and "def", so a code inserted there starts at index 3 and
        // "def" moves behind it.
        ParaNode* head = setDocParas({"first", "abcdef", "last"});
        setCursor(head->next, 3);
    }

    // The payload of the code at index `at` of the paragraph.
    template <class T>
    T* payloadAt(ParaNode* para, int at) {
        // The index counts text units, not visible characters: a control code takes
        // CtrlCodeLengths units, and `at` must be the code's first one.
        return getCodePayload<T>(paraText(para) + at);
    }
};

TEST_F(SubTextTest, NewFootnotesAreTitledWithTheirNumberAndStartWithTheirNumberCode) {
    setUpMainText();
    ParaNode* anchor = g_editState.cursorPara;
    ParaNode* mainText = g_editState.curText;

    ASSERT_TRUE(editFootnote(kFootnote, true));
    EXPECT_EQ(g_docWindows.editCtx, kEditSubText);
    EXPECT_EQ(g_docWindows.title, johabFromUtf8("각주-1 (~Esc)"));
    auto* note = payloadAt<NotePayload>(anchor, 3);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(g_editState.curText, note->text);
    // The note's text: the automatic footnote number, then the cursor.
    const TextCode* text = paraText(note->text);
    // The number code holds its own identifier in unit 0, the kind of number in unit 1 and the
    // number itself in unit 2.
    EXPECT_EQ(text[0], kCodeAutoNumber);
    EXPECT_EQ(text[1], kNumFootnote);
    EXPECT_EQ(text[2], 1);
    EXPECT_EQ(g_editState.cursorPara, note->text);
    EXPECT_EQ(g_editState.cursorIndex, CtrlCodeLengths[kCodeAutoNumber]);
    EXPECT_EQ(currentHelpTopic(), 314 + 5 * kSubFootnote);

    leaveSubText(false);
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
    EXPECT_EQ(g_editState.curText, mainText);
    EXPECT_EQ(g_editState.cursorPara, anchor);
    // The cursor comes back behind the note's code, not on it, so the next new footnote lands
    // after this one and gets number 2.
    EXPECT_EQ(g_editState.cursorIndex, 3 + CtrlCodeLengths[kCodeNote]);
    EXPECT_EQ(g_docWindows.title, std::string(curDocSlot().fileName.data()));
    EXPECT_EQ(currentHelpTopic(), 0);
    EXPECT_EQ(curDocSlot().modified, kDocModified);

    // A second footnote after the first is number 2; an endnote counts on its own.
    ASSERT_TRUE(editFootnote(kFootnote, true));
    EXPECT_EQ(g_docWindows.title, johabFromUtf8("각주-2 (~Esc)"));
    EXPECT_EQ(paraText(g_editState.curText)[2], 2);
    leaveSubText(false);
    ASSERT_TRUE(editFootnote(kEndnote, true));
    EXPECT_EQ(g_docWindows.title, johabFromUtf8("미주-1 (~Esc)"));
    EXPECT_EQ(paraText(g_editState.curText)[1], kNumEndnote);
    leaveSubText(false);
}

TEST_F(SubTextTest, AFootnoteBeforeAnotherTakesNumberOneAndPushesTheOtherOn) {
    setUpMainText();
    ParaNode* para = g_editState.cursorPara;
    ASSERT_TRUE(editFootnote(kFootnote, true));
    leaveSubText(false);
    setCursor(para, 1);
    ASSERT_TRUE(editFootnote(kFootnote, true));
    EXPECT_EQ(g_docWindows.title, johabFromUtf8("각주-1 (~Esc)"));
    leaveSubText(false);
    // The new code stands at index 1 and "bc" follows it, so the older note, once at 3, is found
    // at 1 + the code's length + 2.
    auto* later = payloadAt<NotePayload>(para, 1 + CtrlCodeLengths[kCodeNote] + 2);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->number, 2);
}

TEST_F(SubTextTest, AnExistingNoteIsEnteredWithoutANewStart) {
    setUpMainText();
    ParaNode* para = g_editState.cursorPara;
    ASSERT_TRUE(editFootnote(kFootnote, true));
    leaveSubText(false);
    setCursor(para, 3);
    ASSERT_TRUE(editFootnote(kFootnote, false));
    // A new note puts the cursor behind its number code; an existing one is entered at its very
    // start.
    EXPECT_EQ(g_editState.cursorIndex, 0);
    // An empty paragraph has length 1, so this is one number code and nothing else: a second
    // automatic start would make it longer.
    EXPECT_EQ(g_editState.curText->length, 1 + CtrlCodeLengths[kCodeAutoNumber]);
    leaveSubText(true);

    setCursor(para, 0); // a character, not a note
    EXPECT_FALSE(editFootnote(kFootnote, false));
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
}

TEST_F(SubTextTest, AHeaderWhosePayloadSaysFooterOpensAsAFooter) {
    setUpMainText();
    ParaNode* para = g_editState.cursorPara;
    ASSERT_TRUE(insCodeAtCursor(kCodeHeader));
    auto* header = payloadAt<HeaderPayload>(para, 3);
    // Only the payload changes: the code in the text is still a header code, and the call below
    // still asks for a header.
    header->kind = kFooterKind;
    // With false as its second argument the edit function opens the code at the cursor, so the
    // cursor must stand on the code's first unit.
    setCursor(para, 3);
    ASSERT_TRUE(editHeaderFooter(kHeaderKind, false));
    EXPECT_EQ(g_docWindows.subText.kind, kSubFooter);
    EXPECT_EQ(g_docWindows.title, johabFromUtf8("꼬리말 (~Esc)"));
    EXPECT_EQ(g_editState.curText, header->text);
    // A footer is shown as a page as long as the footer space.
    EXPECT_EQ(getBodyHeight(), curDocSlot().pageSetup.margins[kMarginFooter]);
    leaveSubText(false);
    EXPECT_EQ(getBodyHeight(), kTestBodyHeight);
}

TEST_F(SubTextTest, ANoteNarrowerThan360UnitsIsLaidOutAt360) {
    setUpMainText();
    ParaNode* para = g_editState.cursorPara;
    ASSERT_TRUE(editFootnote(kFootnote, true));
    leaveSubText(false);
    // The width is changed while the note is closed; entering it again is what applies the
    // minimum, so 100 becomes 360.
    payloadAt<NotePayload>(para, 3)->width = 100;
    setCursor(para, 3);
    // Read before entering, because the note's width replaces this same field until the note is
    // left.
    const int mainWidth = g_editState.colWidth;
    ASSERT_TRUE(editFootnote(kFootnote, false));
    EXPECT_EQ(g_editState.colWidth, 360);
    leaveSubText(false);
    EXPECT_EQ(g_editState.colWidth, mainWidth);
}

TEST_F(SubTextTest, CaptionsStartWithTheirWordAndNumberExceptATextBoxCaption) {
    setUpMainText();
    struct Case {
        const char* what;
        int16_t ownerCode;
        uint8_t boxKind;
        int kind;
        const char* title;
        std::string start; // the text before the number code, in the tests' notation
        bool numbered;
    };
    // The three box captions share one sub-text kind, so their titles and starts can differ only
    // through boxKind.
    const Case cases[] = {
        {"picture caption", kCodePicture, 0, kSubPictureCaption, "그림캡션 (~Esc)", "그림 ", true},
        {"table caption", kCodeBox, kBoxTable, kSubTableCaption, "표캡션 (~Esc)", "표 ", true},
        {"equation caption", kCodeBox, kBoxEquation, kSubTableCaption, "수식캡션 (~Esc)", "", true},
        {"text box caption", kCodeBox, kBoxTextBox, kSubTableCaption, "글상자캡션 (~Esc)", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxObj frame;
        frame.ownerCode = c.ownerCode;
        frame.boxKind = c.boxKind;
        frame.number = 7;
        frame.outerWidth = 3000;
        frame.caption = newParaRing();
        ASSERT_NE(frame.caption, nullptr);
        ASSERT_TRUE(enterSubText(&frame, c.kind, kEnterNew, false));
        EXPECT_EQ(g_docWindows.title, johabFromUtf8(c.title));
        const ParaNode* text = frame.caption;
        EXPECT_EQ(g_editState.colWidth, 3000);
        int at = static_cast<int>(unitsOf(c.start).size());
        EXPECT_EQ(textOf(paraText(text), at), c.start);
        if (c.numbered) {
            EXPECT_EQ(paraText(text)[at], kCodeAutoNumber);
            // Two units past the code is its number, taken here from the frame's own number, 7.
            EXPECT_EQ(paraText(text)[at + 2], 7);
        } else {
            // Length 1 is a paragraph with no text, so nothing was put in for the text box.
            EXPECT_EQ(text->length, 1);
        }
        // The owner code is tested too, because the picture's row fills boxKind with a bare 0 that
        // says nothing about a box.
        if (c.boxKind == kBoxEquation && c.ownerCode == kCodeBox) {
            EXPECT_EQ(getParaShapeOf(text).alignment, kAlignRight);
        }
        leaveSubText(true);
        // The unnumbered caption is still empty on leaving and so gets no height; the others hold
        // at least their number code.
        EXPECT_EQ(frame.captionBand > 0, c.numbered) << "the caption's height follows its text on leaving";
        // Freed only after leaving, since until then the editor is working in this ring.
        freeParaList(frame.caption, kOwnerNone);
    }
}

TEST_F(SubTextTest, PlacesInsideANoteOrderLikeTheNotesCode) {
    setUpMainText();
    ParaNode* para = g_editState.cursorPara;
    ASSERT_TRUE(editFootnote(kFootnote, true));
    SubTextPos inNote;
    // Taken while the note is open: it records the paragraph and index of the note's code, which
    // lets the place be compared and revisited later.
    getSubTextLoc(inNote);
    EXPECT_EQ(inNote.kind, kSubFootnote);
    EXPECT_EQ(inNote.holderPara, para);
    EXPECT_EQ(inNote.holderIndex, 3);
    ParaNode* noteText = g_editState.curText;
    // A default-constructed place stands for the main text.
    const SubTextPos mainPlace;

    struct Case {
        const char* what;
        const ParaNode* mainPara;
        int mainIndex;
        int expected; // sign of compare(note place, main place)
    };
    // The note's code is at index 3, so main index 2 comes before it (1), 3 is equal (0) and 4
    // comes after (-1). Index 40 in the earlier paragraph still comes first, because paragraph
    // order decides before the index does.
    const Case cases[] = {{"before the code", para, 2, 1},
                          {"at the code", para, 3, 0},
                          {"after the code", para, 4, -1},
                          {"an earlier paragraph", para->prev, 40, 1},
                          {"a later paragraph", para->next, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Index 9 inside the note must not affect the result: against a main-text place only the
        // position of the note's code counts.
        int order = compareEditPos(inNote, noteText, 9, mainPlace, c.mainPara, c.mainIndex);
        EXPECT_EQ(order > 0 ? 1 : order < 0 ? -1 : 0, c.expected);
        // Swapping the arguments must flip the sign; otherwise the order of two places would
        // depend on which is passed first.
        int reverse = compareEditPos(mainPlace, c.mainPara, c.mainIndex, inNote, noteText, 9);
        EXPECT_EQ(reverse > 0 ? 1 : reverse < 0 ? -1 : 0, -c.expected);
    }
    // Inside the same note, places compare by their own paragraph and index.
    EXPECT_LT(compareEditPos(inNote, noteText, 1, inNote, noteText, 2), 0);

    leaveSubText(true);
    // The saved place outlives leaving the note: going to it opens the same note text again, and
    // going to the main place closes it.
    gotoSubTextLoc(inNote);
    EXPECT_EQ(g_docWindows.editCtx, kEditSubText);
    EXPECT_EQ(g_editState.curText, noteText);
    gotoSubTextLoc(mainPlace);
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
}

TEST_F(SubTextTest, ACaptionWithOneEmptyParagraphGivesTheFrameNoCaptionHeight) {
    FrameObj frame;
    frame.contentWidth = 1000;
    frame.contentHeight = 500;
    frame.outerMargins = {10, 20, 30, 40};
    frame.innerMargins = {1, 2, 3, 4};
    frame.caption = newParaRing();
    ASSERT_NE(frame.caption, nullptr);
    calcFrameTextSize(&frame);
    EXPECT_EQ(frame.captionBand, 0);
    EXPECT_EQ(frame.captionTextHeight, 0);
    // The first two margins of both sets add to the width, 10 + 20 + 1 + 2 = 33, and the last two
    // to the height, 30 + 40 + 3 + 4 = 77.
    EXPECT_EQ(frame.outerWidth, 1000 + 33);
    EXPECT_EQ(frame.outerHeight, 500 + 77);

    setParaShape(frame.caption, m_paraShapeIndex);
    ParaNode* filled = makeTextPara("caption");
    // The ring now holds the empty paragraph and the filled one, and freeing the ring at the end
    // releases both.
    linkParaAfter(frame.caption, filled);
    layoutParaChain(frame.caption, 1000);
    calcFrameTextSize(&frame);
    EXPECT_GT(frame.captionTextHeight, 0);
    // The gap is added only when the caption has text; the empty caption above had a band of 0,
    // not of kCaptionGap.
    EXPECT_EQ(frame.captionBand, frame.captionTextHeight + kCaptionGap);
    EXPECT_EQ(frame.outerHeight, 500 + 77 + frame.captionBand);
    freeParaList(frame.caption, kOwnerNone);
}

} // namespace
} // namespace qel::test

// Property: after any sequence of edits (typing, deleting, splitting, joining, shape and paragraph
// flag changes), interleaved with the partial runs the program makes (up to a paragraph, the
// cursor's page, the background run cut short by a key), the incrementally kept line tables and
// page table equal those of a layout and pagination from scratch. Fixed seeds; the document has
// footnotes, an endnote, a protected block, widow/orphan paragraphs, page and column breaks, a
// two-column section and a wrapping frame.
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/doc_ui_hooks.h"
#include "core/editor_services.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "tests/support/layout_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace qel {
namespace {

using test::LayoutTest;
using test::PaginationShot;
using test::syllables;
using test::takePaginationShot;
using test::Units;
using test::unitsOf;

class PaginationPropertyTest : public LayoutTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void TearDown() override {
        g_docUiHooks.keyWaiting = nullptr;
        LayoutTest::TearDown();
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    std::string randomText(int units) {
        std::string text;
        for (int i = 0; i < units; ++i) {
            int kind = pick(0, 9);
            if (kind < 5)
                text += syllables(1, pick(0, 2000));
            else if (kind < 8)
                text += static_cast<char>('a' + pick(0, 25));
            else
                text += ' ';
        }
        return text;
    }

    void insertCodeAt(ParaNode* para, int index, int code) {
        setCursor(para, index);
        ASSERT_TRUE(insCodeAtCursor(code));
    }

    void buildDocument() {
        std::vector<std::string> texts;
        for (int i = 0; i < 24; ++i)
            texts.push_back(randomText(pick(0, 140)));
        setDocParas(texts);
        paraAt(3)->flags = kParaWidowOrphan;
        paraAt(5)->flags = kParaProtFirst | kParaProtInside;
        paraAt(6)->flags = kParaProtInside;
        paraAt(7)->flags = kParaProtInside | kParaProtLast;
        paraAt(9)->flags = kParaPageBreak;
        paraAt(12)->flags = kParaWidowOrphan;
        // A two-column section from paragraph 14, with a column break in it, back to one column at 19.
        ParaShape columns = baseParaShape();
        columns.columns = 2;
        columns.columnGap = 200;
        int twoColumns = internParaShape(columns);
        for (int i = 14; i < 19; ++i)
            setParaShape(paraAt(i), twoColumns);
        paraAt(14)->flags = kParaLayoutBreak;
        paraAt(16)->flags = kParaColumnBreak;
        paraAt(19)->flags = kParaLayoutBreak;

        for (int k = 0; k < 2; ++k) {
            ParaNode* para = paraAt(k == 0 ? 2 : 11);
            insertCodeAt(para, 0, kCodeNote);
            NotePayload* note = getCodePayload<NotePayload>(paraText(para));
            Units units = unitsOf(randomText(pick(10, 200)));
            ASSERT_TRUE(insParaBlanks(note->text, 0, 0, static_cast<int>(units.size()), 0));
            std::copy(units.begin(), units.end(), paraText(note->text));
            setParaShape(note->text, m_paraShapeIndex);
        }
        insertCodeAt(paraAt(21), 0, kCodeNote);
        NotePayload* endnote = getCodePayload<NotePayload>(paraText(paraAt(21)));
        endnote->kind = kEndnote;
        Units units = unitsOf(randomText(60));
        ASSERT_TRUE(insParaBlanks(endnote->text, 0, 0, static_cast<int>(units.size()), 0));
        std::copy(units.begin(), units.end(), paraText(endnote->text));

        insertCodeAt(paraAt(10), 0, kCodeBox);
        FrameObj* frame = getCodeFrame(paraText(paraAt(10)));
        frame->anchorKind = kAnchorPara;
        frame->wrapKind = kFlowWrap;
        frame->hPos = kAlignFrameRight;
        frame->vPos = 200;
        frame->outerWidth = 900;
        frame->outerHeight = 1200;

        renumberDoc();
        relayoutAll();
        resetPageTable();
        paginateUpTo(-1, false);
    }

    int countParas() {
        int count = 0;
        ParaNode* para = g_editState.curText;
        do {
            ++count;
            para = para->next;
        } while (para != g_editState.curText);
        return count;
    }

    ParaNode* randomPara() { return paraAt(pick(0, countParas() - 1)); }

    // A unit index on a code boundary, the paragraph end included.
    int randomBoundary(const ParaNode* para) {
        std::vector<int> boundaries;
        for (int i = 0; i < para->length; i += getCodeLength(paraText(para)[i]))
            boundaries.push_back(i);
        return boundaries[static_cast<std::size_t>(pick(0, static_cast<int>(boundaries.size()) - 1))];
    }

    int lineOfIndex(const ParaNode* para, int index) {
        int line = 0;
        while (line + 1 < para->lineCount && getLineRec(para, line + 1)->start <= index)
            ++line;
        return line;
    }

    void editOnce() {
        ParaNode* para = randomPara();
        int index = randomBoundary(para);
        setCursor(para, index);
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2: {
            if (para->length > 600)
                break;
            Units text = unitsOf(randomText(pick(1, 30)));
            insTextRunAtCursor(text.data(), static_cast<int>(text.size()));
            break;
        }
        case 3:
        case 4:
            if (index < para->length - 1)
                delAtCursor(pick(1, 20), false, true, false);
            break;
        case 5:
            if (countParas() < 40)
                splitParaAtCursor();
            break;
        case 6:
            if (para->next != g_editState.curText && para->length + para->next->length < 700)
                joinParaWithNext(para, kOwnerDocument);
            break;
        case 7: {
            // A taller shape on a range, as the character shape command sets it.
            CharShape shape = makeDefaultCharShape();
            shape.size = static_cast<int16_t>(pick(0, 1) ? 400 : 250);
            int shapeIndex = internShape(shape);
            int end = std::min(para->length - 1, index + pick(1, 12));
            for (int i = index; i < end; ++i)
                setCharShapeAt(para, i, shapeIndex);
            relayoutPara(para, lineOfIndex(para, index));
            break;
        }
        case 8: {
            // The paragraph flag commands: a page break or widow/orphan protection on or off.
            if (para->flags & (kParaProtFirst | kParaProtInside | kParaProtLast | kParaLayoutBreak))
                break;
            para->flags ^= pick(0, 1) ? kParaPageBreak : kParaWidowOrphan;
            markPagesDirty(para, 0);
            break;
        }
        default:
            break;
        }
    }

    // What the program does between edits: the renderer and the cursor ask for pages, the idle
    // loop paginates until a key arrives.
    void paginatePartly() {
        switch (pick(0, 4)) {
        case 0:
            paginateUpTo(randomPara()->number, false);
            break;
        case 1: {
            LinePos pos = makeTextPos(g_editState.cursorPara, g_editState.cursorLine);
            findPosPage(pos);
            break;
        }
        case 2: {
            static int polls;
            static int allowed;
            polls = 0;
            allowed = pick(1, 200);
            g_docUiHooks.keyWaiting = [] { return ++polls > allowed; };
            paginateInBackground();
            g_docUiHooks.keyWaiting = nullptr;
            break;
        }
        default:
            break;
        }
    }

    // Every paragraph laid out from its first line at its place, then pagination from scratch.
    PaginationShot paginateFromScratch() {
        ParaNode* head = g_editState.curText;
        ParaNode* para = head;
        do {
            LinePos pos = makeTextPos(para, 0);
            searchPageTable(pos);
            layoutParaLines(para, 0, pos.page, pos.column, getLineRec(para, 0)->y);
            para = para->next;
        } while (para != head);
        resetPageTable();
        paginateUpTo(-1, false);
        return takePaginationShot();
    }

    std::mt19937 m_random;
};

TEST_P(PaginationPropertyTest, IncrementalPaginationEqualsPaginationFromScratch) {
    m_random.seed(GetParam());
    test::g_questionLog.answer = 0; // deleting a note or frame code is confirmed
    buildDocument();
    for (int step = 0; step < 150; ++step) {
        editOnce();
        paginatePartly();
        if (step % 10 == 9) {
            paginateUpTo(-1, false);
            ASSERT_FALSE(g_editState.pagination.pending);
            PaginationShot incremental = takePaginationShot();
            PaginationShot scratch = paginateFromScratch();
            ASSERT_TRUE(incremental == scratch)
                << "seed " << GetParam() << " step " << step << ": " << test::describeDifference(incremental, scratch);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PaginationPropertyTest, ::testing::Range(1u, 101u));

} // namespace
} // namespace qel

// Property: after any sequence of edits (typing, deleting, splitting, joining, shape and paragraph
// flag changes), interleaved with the partial runs the program makes (up to a paragraph, the
// cursor's page, the background run cut short by a key), the incrementally kept line tables and
// page table equal those of a layout and pagination from scratch. Fixed seeds, three documents:
// - mixed: footnotes, an endnote, a protected block, widow/orphan paragraphs, page and column
//   breaks, a two-column section and a wrapping frame;
// - sections: the same things spread over sections that each end in a page break, where the page
//   breaks after an edit fall back in line with the old ones and runs keep the pages after that;
// - flowing text: paragraphs without breaks, notes or frames, where an edit that changes a line
//   count moves every later page break and the run lays out every page to the end.
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "tests/support/layout_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace qel {
namespace {

using test::LayoutTest;
using test::PaginationShot;
using test::syllables;
using test::takePaginationShot;
using test::Units;
using test::unitsOf;

enum class Document { Mixed, Sections, FlowingText };

class PaginationPropertyTest : public LayoutTest, public ::testing::WithParamInterface<std::tuple<unsigned, Document>> {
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

    // Where the document's special paragraphs stand.
    struct Layout {
        int paras;
        std::vector<int> pageBreaks;
        int widowOrphan[2];
        int protectedBlock; // three paragraphs from here
        int columnSection;  // two columns for five paragraphs from here, a column break in the third
        int footnotes[2];
        int endnote;
        int frame;
    };

    // A note of random text at the paragraph's start; footnotes take the test paragraph shape,
    // endnotes keep the default one.
    void addNote(ParaNode* para, NoteKind kind, int units) {
        insertCodeAt(para, 0, kCodeNote);
        NotePayload* note = getCodePayload<NotePayload>(paraText(para));
        note->kind = kind;
        Units text = unitsOf(randomText(units));
        ASSERT_TRUE(insParaBlanks(note->text, 0, 0, static_cast<int>(text.size()), 0));
        std::copy(text.begin(), text.end(), paraText(note->text));
        if (kind == kFootnote)
            setParaShape(note->text, m_paraShapeIndex);
    }

    void buildDocument(Document kind) {
        const Layout mixed{24, {9}, {3, 12}, 5, 14, {2, 11}, 21, 10};
        // Sections of six paragraphs; the frame stands early, so that later edits keep pages.
        const Layout sections{60, {5, 11, 17, 23, 29, 35, 41, 47, 53}, {14, 38}, 19, 31, {8, 44}, 50, 2};
        std::vector<std::string> texts;
        const int paras = kind == Document::Sections ? sections.paras : 24;
        for (int i = 0; i < paras; ++i)
            texts.push_back(randomText(pick(0, 140)));
        setDocParas(texts);
        if (kind != Document::FlowingText)
            setSpecialParas(kind == Document::Mixed ? mixed : sections);
        relayoutAll();
        resetPageTable();
        paginateUpTo(-1, false);
    }

    void setSpecialParas(const Layout& at) {
        for (int para : at.pageBreaks)
            paraAt(para)->flags = kParaPageBreak;
        for (int para : at.widowOrphan)
            paraAt(para)->flags = kParaWidowOrphan;
        paraAt(at.protectedBlock)->flags = kParaProtFirst | kParaProtInside;
        paraAt(at.protectedBlock + 1)->flags = kParaProtInside;
        paraAt(at.protectedBlock + 2)->flags = kParaProtInside | kParaProtLast;
        // A two-column section, with a column break in it, and one column again after it.
        ParaShape columns = baseParaShape();
        columns.columns = 2;
        columns.columnGap = 200;
        int twoColumns = internParaShape(columns);
        for (int i = at.columnSection; i < at.columnSection + 5; ++i)
            setParaShape(paraAt(i), twoColumns);
        paraAt(at.columnSection)->flags = kParaLayoutBreak;
        paraAt(at.columnSection + 2)->flags = kParaColumnBreak;
        paraAt(at.columnSection + 5)->flags = kParaLayoutBreak;

        for (int para : at.footnotes)
            addNote(paraAt(para), kFootnote, pick(10, 200));
        addNote(paraAt(at.endnote), kEndnote, 60);

        insertCodeAt(paraAt(at.frame), 0, kCodeBox);
        FrameObj* frame = getCodeFrame(paraText(paraAt(at.frame)));
        frame->anchorKind = kAnchorPara;
        frame->wrapKind = kFlowWrap;
        frame->hPos = kAlignFrameRight;
        frame->vPos = 200;
        frame->outerWidth = 900;
        frame->outerHeight = 1200;
        renumberDoc();
    }

    // Whether the run that completed the table kept its last page as an earlier run left it.
    static bool keptTheLastPage() {
        return getPageTable()[g_editState.lastPage].runStamp != g_editState.pagination.runStamp;
    }

    // How pagination ended, for comparing with the end of a run from scratch. Where the endnotes
    // begin counts only while there are endnotes.
    static std::vector<int> progress() {
        const PaginationState& state = g_editState.pagination;
        std::vector<int> values = {state.pagesDone, state.lastPageCols, g_editState.lastPage};
        for (const NotePayload* note = g_editState.endnotes; note; note = note->nextNote) {
            if (note->text) {
                values.push_back(state.endnoteStartPage);
                values.push_back(state.endnoteStartCol);
                break;
            }
        }
        return values;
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
        const bool pending = g_editState.pagination.pending;
        runPartly();
        m_keptRuns += pending && !g_editState.pagination.pending && keptTheLastPage();
    }

    void runPartly() {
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
    int m_keptRuns = 0; // runs that completed the table by keeping pages of the one before
};

TEST_P(PaginationPropertyTest, IncrementalPaginationEqualsPaginationFromScratch) {
    const auto [seed, document] = GetParam();
    m_random.seed(seed);
    test::g_questionLog.answer = 0; // deleting a note or frame code is confirmed
    buildDocument(document);
    for (int step = 0; step < 150; ++step) {
        editOnce();
        paginatePartly();
        if (step % 10 == 9) {
            const bool pending = g_editState.pagination.pending;
            paginateUpTo(-1, false);
            ASSERT_FALSE(g_editState.pagination.pending);
            m_keptRuns += pending && keptTheLastPage();
            const PaginationShot incremental = takePaginationShot();
            const std::vector<int> incrementalEnd = progress();
            const PaginationShot scratch = paginateFromScratch();
            ASSERT_TRUE(incremental == scratch)
                << "seed " << seed << " step " << step << ": " << test::describeDifference(incremental, scratch);
            ASSERT_EQ(incrementalEnd, progress()) << "seed " << seed << " step " << step;
        }
    }
    if (document == Document::Sections) {
        EXPECT_GT(m_keptRuns, 0) << "no run kept pages";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PaginationPropertyTest,
                         ::testing::Combine(::testing::Range(1u, 101u),
                                            ::testing::Values(Document::Mixed, Document::Sections,
                                                              Document::FlowingText)));

} // namespace
} // namespace qel

// Code-position lists: codes found inside the texts nested in frames and notes, a range that
// stops inside a paragraph, and running out of memory reported instead of a shortened list.
#include "base/memory.h"
#include "core/code_list.h"
#include "core/cursor.h"
#include "core/payload_registry.h"
#include "edit/edit_ctx.h"
#include "edit/sub_text.h"
#include "objects/frame_obj.h"
#include "tests/support/window_fixture.h"

#include <cstdlib>

namespace qel::test {
namespace {

// A heap that refuses every request after the first `allowed`.
struct RationedHeap {
    static inline int allowed = 0;
    static void* allocate(std::size_t size) { return allowed-- > 0 ? std::malloc(size) : nullptr; }
    static void* resize(void* block, std::size_t size) { return std::realloc(block, size); }
    static void release(void* block) { std::free(block); }
};

class CodeListTest : public WindowTest {
protected:
    void TearDown() override {
        freeCodeList(m_list);
        WindowTest::TearDown();
    }

    // "ab<tab>cd" with a footnote after "ab" whose text holds two tabs; another tab in the last
    // paragraph.
    void buildDoc() {
        ParaNode* head = setDocParas({"ab<t>cd", "x<t>"});
        setCursor(head, 2);
        ASSERT_TRUE(editFootnote(kFootnote, true));
        ASSERT_TRUE(insCodeAtCursor(kCodeTab));
        ASSERT_TRUE(insCodeAtCursor(kCodeTab));
        leaveSubText(true);
    }

    int listLength() const {
        int n = 0;
        for (const CodePosNode* node = m_list; node; node = node->next)
            ++n;
        return n;
    }

    CodePosNode* m_list = nullptr;
};

TEST_F(CodeListTest, FindsCodesInsideNotesAndOverRanges) {
    buildDoc();
    ParaNode* head = g_editState.curText;
    EXPECT_EQ(collectCodes(m_list, kCodeTab, head, 0, nullptr, 0), 4);
    EXPECT_EQ(listLength(), 4);
    for (const CodePosNode* node = m_list; node; node = node->next)
        EXPECT_EQ(*node->code, kCodeTab);
    freeCodeList(m_list);

    // Up to the note's code only: the tab in front of it is past the range, nothing inside the note.
    EXPECT_EQ(collectCodesInPara(m_list, kCodeTab, head, 0, 2), 0);
    EXPECT_EQ(collectCodes(m_list, kCodeTab, head, 0, head, 3), 2);
    EXPECT_EQ(collectCodes(m_list, kCodeNote, head, 0, nullptr, 0), 1);
    EXPECT_EQ(listLength(), 3);
}

TEST_F(CodeListTest, FindsCodesInEveryCellAndTheCaptionOfATable) {
    ParaNode* head = setDocParas({"a"});
    setCursor(head, 0);
    ASSERT_TRUE(insCodeAtCursor(kCodeBox));
    auto* box = getCodePayload<BoxObj>(paraText(head));
    ASSERT_NE(box, nullptr);
    box->cells = static_cast<CellRec*>(allocMem(2 * sizeof(CellRec)));
    ASSERT_NE(box->cells, nullptr);
    box->cellCount = 2;
    for (int cell = 0; cell < 2; ++cell) {
        new (&box->cells[cell]) CellRec{};
        box->cells[cell].text = makeTextPara("<t>");
        initParaRing(box->cells[cell].text);
    }
    ParaNode* caption = makeTextPara("<t><t>");
    ParaNode* oldCaption = box->caption;
    box->caption = caption;
    initParaRing(caption);
    freeParaList(oldCaption, kOwnerNone);
    EXPECT_EQ(collectCodes(m_list, kCodeTab, head, 0, nullptr, 0), 4);
}

TEST_F(CodeListTest, RunningOutOfMemoryIsReportedAndLeavesNoList) {
    buildDoc();
    ParaNode* head = g_editState.curText;
    static const HeapFunctions rationed{RationedHeap::allocate, RationedHeap::resize, RationedHeap::release};
    for (int allowed = 0; allowed < 4; ++allowed) {
        SCOPED_TRACE(allowed);
        resetErrorState();
        RationedHeap::allowed = allowed;
        setHeapFunctions(&rationed);
        EXPECT_EQ(collectCodes(m_list, kCodeTab, head, 0, nullptr, 0), -1);
        setHeapFunctions(nullptr);
        EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
        EXPECT_EQ(m_list, nullptr);
    }
}

} // namespace
} // namespace qel::test

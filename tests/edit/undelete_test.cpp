/*
 * Runs deletion keys and block deletion on small documents, checks what lands in the undelete
 * buffers, then puts it back through restoreDeleted(). The fixture sends editing keys through the
 * key table, while the answers to the undelete prompt wait in m_ui->keys and so must be queued
 * before restoreDeleted() runs. Buffer 0 holds the newest deletion. The buffers in g_undelete
 * outlive a call to setDocParas(), which lets one set of deletions be restored into several fresh
 * texts.
 */
#include "tests/support/editing_test_support.h"

namespace qel::test {
namespace {

class UndeleteTest : public EditingTest {
protected:
    void key(KeyCode code) {
        ASSERT_TRUE(runKeyTable(code)) << code;
        scrollToCursor();
    }
    void keys(KeyCode code, int times) {
        for (int i = 0; i < times; ++i)
            key(code);
    }
    // Ctrl+Z pressed `cycles` times, then the closing key.
    void undelete(int cycles, unsigned closing) {
        // The call to restoreDeleted() itself stands for the first press, so only cycles - 1 are
        // queued: 3 cycles queue two Ctrl+Z and the closing key.
        for (int i = 1; i < cycles; ++i)
            m_ui->keys.key(XK_z, kModCtrl);
        m_ui->keys.key(closing);
        restoreDeleted();
    }
    std::vector<std::string> bufferTexts(int i) {
        std::vector<std::string> texts;
        // The ring node is the list's head and carries no text; the walk starts after it and ends
        // on coming back to it, so an empty ring gives no texts.
        const ParaNode* ring = g_undelete.bufs[static_cast<std::size_t>(i)].ring;
        for (const ParaNode* p = ring->next; p != ring; p = p->next)
            texts.push_back(textOf(paraText(p), p->length));
        return texts;
    }
};

TEST_F(UndeleteTest, BackspacesAndDeletesCollectInReadingOrder) {
    setDocParas({"xabcx"});
    placeAt(docHead(), 4);
    // Backspace takes c, b, a in that order, so each character must go in front of those already
    // kept to read "abc"; Del further down takes a, b, c and must append.
    keys(kKeyBackspace, 3);
    EXPECT_EQ(docTexts(), std::vector<std::string>{"xx"});
    EXPECT_EQ(g_undelete.count, 1);
    EXPECT_EQ(bufferTexts(0), std::vector<std::string>{"abc"});
    undelete(1, XK_Return);
    EXPECT_EQ(docTexts(), std::vector<std::string>{"xabcx"});

    setDocParas({"xabcx"});
    placeAt(docHead(), 1);
    keys(kKeyDel, 3);
    EXPECT_EQ(bufferTexts(0), std::vector<std::string>{"abc"});
}

TEST_F(UndeleteTest, CtrlZCyclesNewestFirstAndEscRestoresTheText) {
    setDocParas({"one two three four", "five six"});
    placeAt(paraAt(0), 0);
    keys(kKeyDel, 3); // "one"
    key(kKeyEnd);
    keys(kKeyBackspace, 4); // "four"
    key(kKeyHome);
    // Ctrl+T and Ctrl+Y continue one run with no move between them, so their text shares a buffer;
    // the deleted break shows as its empty second paragraph.
    keys(kCtrlT, 2); // " " and "two "
    key(kCtrlY);     // "three ", the last line: the break goes too
    ASSERT_EQ(docTexts(), std::vector<std::string>{"five six"});
    ASSERT_EQ(g_undelete.count, 3);
    EXPECT_EQ(bufferTexts(0), (std::vector<std::string>{" two three ", ""}));
    EXPECT_EQ(bufferTexts(1), std::vector<std::string>{"four"});
    EXPECT_EQ(bufferTexts(2), std::vector<std::string>{"one"});

    // Each Ctrl+Z shows the next buffer; after the oldest, the text as it was.
    const std::vector<std::vector<std::string>> shown = {
        {" two three ", "five six"}, {"fourfive six"}, {"onefive six"}, {"five six"}, {" two three ", "five six"}};
    // Round 4 goes past the three buffers and shows the plain text; round 5 starts again at the
    // newest.
    for (std::size_t n = 1; n <= shown.size(); ++n) {
        m_ui->keys.clear();
        for (std::size_t i = 1; i < n; ++i)
            m_ui->keys.key(XK_z, kModCtrl);
        // Enter keeps what the last Ctrl+Z showed.
        m_ui->keys.key(XK_Return);
        restoreDeleted();
        EXPECT_EQ(docTexts(), shown[n - 1]) << n << " presses";
        // Put the text back as it was for the next round.
        setDocParas({"five six"});
        placeAt(paraAt(0), 0);
    }
    // The third press shows "onefive six"; Esc must take that out again and leave no block marked.
    undelete(3, XK_Escape);
    EXPECT_EQ(docTexts(), std::vector<std::string>{"five six"});
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
}

TEST_F(UndeleteTest, AMoveBetweenDeletionsOpensANewBufferAndOnlyThreeStay) {
    setDocParas({"abcdefgh"});
    placeAt(docHead(), 0);
    for (int i = 0; i < 4; ++i) {
        key(kKeyDel);
        // After a is deleted the cursor stands before b; Right steps over it, so the next Del
        // takes c.
        key(kKeyRight);
    }
    // Deleted a, c, e, g; the oldest (a) is gone.
    EXPECT_EQ(g_undelete.count, 3);
    EXPECT_EQ(bufferTexts(0), std::vector<std::string>{"g"});
    EXPECT_EQ(bufferTexts(1), std::vector<std::string>{"e"});
    EXPECT_EQ(bufferTexts(2), std::vector<std::string>{"c"});
}

TEST_F(UndeleteTest, ARestoredParagraphBreakBringsBothShapesBack) {
    ParaShape wide = baseParaShape();
    wide.leftMargin = 300;
    int wideShape = internParaShape(wide);
    setDocParas({"abc", "def"});
    // Only the second paragraph gets the wide shape, so a restored break that copied one shape to
    // both halves would fail.
    setParaShape(paraAt(1), wideShape);
    relayoutAll();
    int firstShape = paraAt(0)->paraShape;
    placeAt(paraAt(0), 3);
    key(kKeyDel);
    ASSERT_EQ(docTexts(), std::vector<std::string>{"abcdef"});
    placeAt(paraAt(0), 3);
    undelete(1, XK_Return);
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(paraAt(0)->paraShape, firstShape);
    EXPECT_EQ(paraAt(1)->paraShape, wideShape);
}

TEST_F(UndeleteTest, ABookmarkCodeAloneIsNotKept) {
    setDocParas({"ab"});
    placeAt(docHead(), 1);
    ASSERT_TRUE(insCodeAtCursor(kCodeBookmark));
    relayoutAll();
    placeAt(docHead(), 1);
    key(kKeyDel);
    // Had Del taken the letter after the code, this would read "a".
    EXPECT_EQ(docTexts(), std::vector<std::string>{"ab"});
    EXPECT_EQ(g_undelete.count, 0);
}

TEST_F(UndeleteTest, ADeletedBlockFillsABufferOfItsOwn) {
    setDocParas({"abcd", "efgh", "ijkl"});
    g_editState.blockMode = kBlockOrdinary;
    g_editState.blockStartPara = paraAt(0);
    g_editState.blockStartIndex = 2;
    g_editState.blockEndPara = paraAt(1);
    // The end index is exclusive: "ef" goes and the g at index 2 stays, joined to "ab".
    g_editState.blockEndIndex = 2;
    ASSERT_TRUE(deleteBlockToBuffers());
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abgh", "ijkl"}));
    EXPECT_EQ(g_undelete.bufs[0].kind, kDeletedBlock);
    EXPECT_EQ(bufferTexts(0), (std::vector<std::string>{"cd", "ef"}));
    // Restoring between "ij" and "kl" splits the paragraph at the kept break: "cd" ends the first
    // half and "ef" begins the second.
    placeAt(paraAt(1), 2);
    undelete(1, XK_Return);
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abgh", "ijcd", "efkl"}));
    EXPECT_FALSE(deleteBlockToBuffers()) << "no block is marked after the undelete was kept";
}

} // namespace
} // namespace qel::test

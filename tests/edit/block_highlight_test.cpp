// The block highlight as a user sees it: blocks marked through the editing loop with the user's keys
// and the mouse, the screen compared with a full repaint after every key, the highlighted cells read
// off the screen and compared with what the block's copy puts in the scrap; and how many lines the
// view draws again as a block grows.
#include "base/unicode_map.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "gfx/popup_stack.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "tests/support/idle_probe.h"
#include "tests/support/screen_session_fixture.h"
#include "ui/input/key_input.h"
#include "ui/toolkit/win_frame.h"

#include <X11/keysym.h>

#include <map>
#include <string>
#include <vector>

namespace qel::test {
namespace {

const std::vector<std::string> kThreeLines = {"가나다 first line", "second 라마바 line", "third line 사아"};

// A key or a mouse event of a user's script.
struct Step {
    enum Kind { kKey, kPress, kDrag, kRelease } kind = kKey;
    uint32_t keysym = 0;
    unsigned modifiers = 0;
    int para = 0; // mouse events: the code whose cell the pointer is in
    int index = 0;
};

Step key(uint32_t keysym, unsigned modifiers = 0) {
    return {Step::kKey, keysym, modifiers};
}
Step mouse(Step::Kind kind, int para, int index) {
    return {kind, 0, 0, para, index};
}

class BlockHighlightTest : public ScreenSessionTest {
protected:
    // Where the caret of each code of the current text stands on the screen (the cell of code i
    // runs from its caret to the next code's). The cursor goes back where it was.
    std::vector<std::vector<Rect>> caretRects() {
        ParaNode* cursorPara = g_editState.cursorPara;
        const int cursorIndex = g_editState.cursorIndex;
        std::vector<std::vector<Rect>> rects;
        ParaNode* para = g_editState.curText;
        do {
            rects.emplace_back();
            for (int i = 0; i < para->length; ++i) {
                setCursor(para, i);
                scrollToCursor();
                Rect caret;
                EXPECT_TRUE(getTextCaretRect(kCaretText, caret));
                rects.back().push_back(caret);
            }
            para = para->next;
        } while (para != g_editState.curText);
        setCursor(cursorPara, cursorIndex);
        scrollToCursor();
        return rects;
    }

    void script(const std::vector<Step>& steps) {
        const std::vector<std::vector<Rect>> rects = caretRects();
        for (const Step& step : steps) {
            if (step.kind == Step::kKey) {
                ScreenSessionTest::key(step.keysym, step.modifiers);
                continue;
            }
            const Rect& cell = rects.at(static_cast<std::size_t>(step.para)).at(static_cast<std::size_t>(step.index));
            const int x = cell.x + 1, y = cell.y + cell.h / 2;
            const int kind = step.kind == Step::kPress  ? kEvButton1Press
                             : step.kind == Step::kDrag ? kEvDrag1
                                                        : kEvButton1Release;
            keys().mouse(kind, x, y).pause(m_pauseMs);
        }
    }

    // From now on the screen is taken at every wait of the editor for a key while a block is
    // marked, the repaint done; and the lines the view has drawn so far, at every wait after a key.
    void watchScreens() {
        m_blockShot = PixelImage{};
        m_linesAtWait.clear();
        IdleProbe::arm(keys(), [this] {
            if (g_keyInput.caretKind != kCaretText || openPopupCount() > 0 || isRepaintPending())
                return;
            m_linesAtWait[keys().wordsRead()] = g_repaint.linesDrawn;
            if (g_editState.blockMode == kBlockNone)
                return;
            const bool caretShown = g_keyInput.caretVisible;
            if (caretShown)
                flipCaret(true);
            m_blockShot = m_ui->screen.image();
            m_blockShotTop = getViewTop();
            if (caretShown)
                flipCaret(false);
        });
    }

    // The lines drawn for each key read, in the order of the keys.
    std::vector<int> linesDrawnPerKey() const {
        std::vector<int> counts;
        int previous = -1;
        for (const auto& [word, lines] : m_linesAtWait) {
            if (previous >= 0)
                counts.push_back(lines - previous);
            previous = lines;
        }
        return counts;
    }

    // The text under the highlighted cells of the last screen taken with a block: a stream block's
    // cells in reading order, a highlighted paragraph end as a line break; an area's cells line by
    // line, from its first line with highlighted cells to its last.
    std::string highlightedText(bool area) {
        const PixelImage& shot = m_blockShot;
        if (shot.pixels.empty()) {
            ADD_FAILURE() << "no screen was taken while the block was marked";
            return {};
        }
        EXPECT_EQ(getViewTop(), m_blockShotTop) << "the view still shows what it showed then";
        const uint32_t paper = shot.at(g_docView.x + 2, g_docView.y + 2);
        // A cell is highlighted when most of its pixels are not the paper's: the highlight turns
        // the paper to the ink's colour, the ink to the paper's.
        auto highlighted = [&](int left, int right, const Rect& caret) {
            int total = 0, dark = 0;
            for (int y = caret.y; y < caret.y + caret.h; ++y)
                for (int x = left; x < right; ++x) {
                    ++total;
                    dark += shot.at(x, y) != paper;
                }
            return total > 0 && dark * 2 > total;
        };
        const std::vector<std::vector<Rect>> rects = caretRects();
        std::vector<std::string> lines;
        std::string stream;
        ParaNode* para = g_editState.curText;
        for (const std::vector<Rect>& cells : rects) {
            std::string line;
            for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
                if (highlighted(cells[i].x + 1, cells[i + 1].x - 1, cells[i]))
                    line += textToUtf8(paraText(para) + i, 1);
            }
            const Rect& end = cells.back();
            const bool breakMarked = highlighted(end.x + 1, end.x + 3, end);
            stream += line + (breakMarked ? "\n" : "");
            lines.push_back(line);
            para = para->next;
        }
        if (!area)
            return stream;
        std::size_t first = 0, last = lines.size();
        while (first < lines.size() && lines[first].empty())
            ++first;
        while (last > first && lines[last - 1].empty())
            --last;
        std::string text;
        for (std::size_t i = first; i < last; ++i)
            text += (i > first ? "\n" : "") + lines[i];
        return text;
    }

    static std::string scrapText() {
        const ParaNode* ring = getScrapRing();
        std::string text;
        for (const ParaNode* para = ring->next; para != ring; para = para->next)
            text += (para != ring->next ? "\n" : "") +
                    textToUtf8(paraText(para), static_cast<std::size_t>(para->length - 1));
        return text;
    }

    PixelImage m_blockShot;
    int m_blockShotTop = 0;
    std::map<int, int> m_linesAtWait;
};

// The highlight of a block marked with the user's keys or the mouse covers exactly the cells that
// the block's copy (Ctrl+C) takes, and the screen equals a full repaint after every key.
struct HighlightCase {
    const char* name;
    bool area;
    std::vector<Step> steps; // before Ctrl+C
    const char* copied;      // what the copy takes, as the user reads it
};

class BlockHighlightCaseTest : public BlockHighlightTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(BlockHighlightCaseTest, TheHighlightShowsWhatTheCopyTakes) {
    const HighlightCase& c = GetParam();
    startDoc(kThreeLines);
    script(c.steps);
    ScreenSessionTest::key(XK_c, kModCtrl);
    watchScreens();
    runChecked(std::string("block-highlight-") + c.name);
    EXPECT_EQ(scrapText(), c.copied) << "the copy takes the block";
    EXPECT_EQ(highlightedText(c.area), scrapText()) << "the screen highlights what the copy took";
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockHighlightCaseTest,
    ::testing::Values(
        HighlightCase{"document_forwards",
                      false,
                      {key(XK_Prior, kModCtrl), key(XK_F3), key(XK_Next, kModCtrl)},
                      "가나다 first line\nsecond 라마바 line\nthird line 사아"},
        HighlightCase{"document_backwards",
                      false,
                      {key(XK_Next, kModCtrl), key(XK_F3), key(XK_Prior, kModCtrl)},
                      "가나다 first line\nsecond 라마바 line\nthird line 사아"},
        HighlightCase{"down_and_back",
                      false,
                      {key(XK_Right), key(XK_Right), key(XK_F3), key(XK_Down), key(XK_Down), key(XK_Up), key(XK_Right)},
                      "다 first line\nseco"},
        HighlightCase{"across_the_anchor",
                      false,
                      {key(XK_Down), key(XK_Right), key(XK_Right), key(XK_Right), key(XK_F3), key(XK_Down), key(XK_Up),
                       key(XK_Up), key(XK_Left)},
                      "가나다 first line\nsec"},
        HighlightCase{"page_down",
                      false,
                      {key(XK_Right), key(XK_Right), key(XK_Right), key(XK_Right), key(XK_F3), key(XK_Next)},
                      "first line\nsecond 라마바 line\nthird l"},
        HighlightCase{"page_up",
                      false,
                      {key(XK_Next, kModCtrl), key(XK_Left), key(XK_Left), key(XK_F3), key(XK_Prior)},
                      "t line\nsecond 라마바 line\nthird line "},
        HighlightCase{"area_forwards",
                      true,
                      {key(XK_Right), key(XK_Right), key(XK_F4), key(XK_Down), key(XK_Down), key(XK_Right),
                       key(XK_Right), key(XK_Right)},
                      "다\non\nd l"},
        HighlightCase{"area_backwards",
                      true,
                      {key(XK_Down), key(XK_Down), key(XK_End), key(XK_F4), key(XK_Up), key(XK_Up), key(XK_Left),
                       key(XK_Left), key(XK_Left)},
                      "lin\n마바\n사아"},
        HighlightCase{"area_to_the_document_end",
                      true,
                      {key(XK_Right), key(XK_Right), key(XK_Right), key(XK_Right), key(XK_Right), key(XK_Right),
                       key(XK_Right), key(XK_Right), key(XK_F4), key(XK_Next, kModCtrl)},
                      "t lin\n마바\n 사아"},
        HighlightCase{"area_page_up",
                      true,
                      {key(XK_Next, kModCtrl), key(XK_Home), key(XK_Right), key(XK_Right), key(XK_Right), key(XK_Right),
                       key(XK_F4), key(XK_Prior), key(XK_Right), key(XK_Right)},
                      "나다\no\nd"},
        HighlightCase{"mouse_drag",
                      false,
                      {mouse(Step::kPress, 0, 2), mouse(Step::kDrag, 1, 4), mouse(Step::kDrag, 2, 5),
                       mouse(Step::kRelease, 2, 5)},
                      "다 first line\nsecond 라마바 line\nthird"},
        HighlightCase{"mouse_drag_backwards",
                      false,
                      {mouse(Step::kPress, 2, 6), mouse(Step::kDrag, 1, 3), mouse(Step::kDrag, 0, 1),
                       mouse(Step::kRelease, 0, 1)},
                      "나다 first line\nsecond 라마바 line\nthird "}),
    [](const auto& info) { return std::string(info.param.name); });

// A growing block draws again only the lines whose highlight changes: a block or an area grown or
// shrunk by a line draws the cursor's line before and after the key (an area every line from its
// anchor down to its lower end, as its columns may change on all of them); the screen equals a
// full repaint after every key.
struct GrowCase {
    const char* name;
    uint32_t blockKey;
    std::vector<Step> steps; // after the block key
    std::vector<int> counts; // the lines drawn for each of them
};

class BlockRepaintReachTest : public BlockHighlightTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(BlockRepaintReachTest, AGrowingBlockDrawsOnlyTheLinesItChanges) {
    const GrowCase& c = GetParam();
    startDoc({"line zero", "line one", "line two", "line three", "line four", "line five", "line six"}, 2);
    ScreenSessionTest::key(XK_Right);
    ScreenSessionTest::key(c.blockKey);
    script(c.steps);
    ScreenSessionTest::key(XK_Escape);
    watchScreens();
    runChecked(std::string("block-reach-") + c.name);
    // The keys after the block key, before Esc.
    const std::vector<int> perKey = linesDrawnPerKey();
    const auto steps = static_cast<std::ptrdiff_t>(c.steps.size());
    ASSERT_GT(std::ssize(perKey), steps);
    EXPECT_EQ(std::vector<int>(perKey.end() - 1 - steps, perKey.end() - 1), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockRepaintReachTest,
                         ::testing::Values(GrowCase{"block",
                                                    XK_F3,
                                                    {key(XK_Down), key(XK_Down), key(XK_Up), key(XK_Up), key(XK_Up),
                                                     key(XK_Up), key(XK_Down), key(XK_Right), key(XK_Left)},
                                                    {2, 2, 2, 2, 2, 2, 2, 1, 1}},
                                           GrowCase{"area",
                                                    XK_F4,
                                                    {key(XK_Down), key(XK_Down), key(XK_Right), key(XK_Up), key(XK_Up),
                                                     key(XK_Up)},
                                                    {2, 3, 3, 3, 2, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qel::test

// Equations drawn in the installed equation fonts, placed as characters in lines of text: a page
// of them on the screen at 100 % and 200 % against golden images, and printed through the Level 2
// PostScript driver, where Ghostscript's rendering must match our band rendering.
#include "core/bridge/editor_services.h"
#include "core/line_breaker.h"
#include "objects/eqn_format.h"
#include "objects/object_services.h"
#include "objects/table_cells.h"
#include "tests/support/golden_image.h"
#include "tests/support/oracle.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/print_fixture.h"

namespace qel::test {
namespace {

// Fractions, scripts and limits, an integral, a root, Greek letters, brackets from one glyph and
// from pieces, a matrix, cases, accents and descenders (g, y, p, j).
const std::vector<std::string> kEquations = {
    "x^2 + y^2 = r^2",
    "{a+b} over {c+g}",
    "sum from {i=1} to n i = {n(n+1)} over 2",
    "int from 0 to 1 f(x) dx",
    "sqrt {x+1} + alpha beta gamma",
    "LEFT ( pile{a#b} RIGHT ) LEFT [ pile{a#b#c#d#e} RIGHT ]",
    "matrix{a & b # c & d} cases{1 & x>0 # 0 & x=0}",
    "hat {abcdef} + vec v + p_j",
};

class EqnPrintTest : public PrintTest {
protected:
    // One paragraph per equation: "식 ", the equation placed as a character, then the text. Unless
    // the line keeps its spacing it is as tall as the equation with the spacing to match.
    void buildEquationDoc(const std::vector<std::string>& equations = kEquations, bool keepSpacing = false,
                          const std::string& text = "식 다음에 글이 이어집니다.") {
        buildPrintDoc(false, static_cast<int>(equations.size()), {text});
        std::vector<ParaNode*> paras;
        for (ParaNode* para = g_editState.curText;;) {
            paras.push_back(para);
            para = para->next;
            if (para == g_editState.curText)
                break;
        }
        ASSERT_EQ(paras.size(), equations.size());
        for (std::size_t i = 0; i < equations.size(); ++i) {
            BoxObj* box = insertEquation(paras[i], 2, unitsOf(equations[i]), keepSpacing);
            ASSERT_NE(box, nullptr) << equations[i];
            m_boxes.push_back(box);
            m_paras.push_back(paras[i]);
        }
        // The lines holding the equations take their heights, as leaving an equation's text does.
        for (ParaNode* para : paras)
            relayoutPara(para, 0);
        layoutWholeDoc();
        g_editState.cursorPara = g_editState.curText;
        g_editState.cursorIndex = 0;
    }

    std::vector<BoxObj*> m_boxes;
    std::vector<ParaNode*> m_paras;
};

TEST_F(EqnPrintTest, EquationsOnTheScreenAt100And200Percent) {
    buildEquationDoc();
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const BoxObj* box = m_boxes[i];
        SCOPED_TRACE(kEquations[i]);
        EXPECT_GT(box->contentWidth, 0);
        EXPECT_GT(box->baseline, 0);
        EXPECT_GT(box->contentHeight, box->baseline) << "the equation reaches below its baseline";
        // The equation's line is as tall as the equation above and below the baseline.
        int above = 0, below = 0;
        const TextCode* code = paraText(m_paras[i]) + 2;
        ASSERT_TRUE(getInlineEqnMetrics(code, &above, &below));
        EXPECT_GE(getLineHeight(m_paras[i], 0), above + below);
    }
    struct Case {
        const char* name;
        int unitsPerPixel;
    };
    for (const Case& c : {Case{"eqn_100", 15}, Case{"eqn_200", 7}}) {
        setZoom(c.unitsPerPixel);
        EXPECT_TRUE(matchesGolden(renderView(), c.name, "tests/render/golden")) << c.name;
    }
}

// A line that keeps the text's spacing is still drawn as tall as its equation: the equation of a
// one-line paragraph shows the same whichever way the line is spaced, on the screen and in print.
TEST_F(EqnPrintTest, ALineKeepingItsSpacingDrawsItsEquationWhole) {
    const std::vector<std::string> equation = {"{a+b} over {c+g} + sum from {i=1} to n p_j"};
    buildEquationDoc(equation, false, "식 끝");
    const PixelImage roomy = renderView();
    const std::vector<PageRaster> roomyPages = renderThroughBands(false);
    ASSERT_EQ(roomyPages.size(), 1u);
    m_boxes.clear();
    m_paras.clear();
    buildEquationDoc(equation, true, "식 끝");
    ASSERT_LT(getLineHeight(m_paras[0], 0), getLineRec(m_paras[0], 0)->tallest) << "the line keeps the text's spacing";
    EXPECT_TRUE(renderView().pixels == roomy.pixels) << "the equation is cut on the screen";
    const std::vector<PageRaster> keptPages = renderThroughBands(false);
    ASSERT_EQ(keptPages.size(), 1u);
    EXPECT_TRUE(keptPages[0].pixels == roomyPages[0].pixels) << "the equation is cut in print";
}

TEST_F(EqnPrintTest, GhostscriptRendersEquationsAsTheBandDeviceDoes) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    buildEquationDoc();
    const std::vector<PageRaster> reference = renderThroughBands(false);
    ASSERT_FALSE(reference.empty());
    const std::filesystem::path psFile = printToFile("Level2", "ps2.pds", "-r0 -m4");
    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    // Glyphs and straight bars match to the dot; the diagonal strokes of a radical or an arrowhead
    // may fall a dot apart in the two rasterisers, a few dozen dots where a page set a dot aside
    // would differ in thousands.
    expectGhostscriptMatchesBands(reference, rendered, 199);
}

} // namespace
} // namespace qel::test

// A document formatted only through the Format menu, as a user types its keys: the character and
// paragraph shape dialogs and the paragraph border. It is saved, opened again with the same
// shapes, and printed to PostScript that Ghostscript renders as our band device does.
#include "core/edit_state.h"
#include "edit/block_select.h"
#include "edit/command_dispatch.h"
#include "gfx/key_code.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"
#include "ui/files/doc_commands.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"

#include <X11/keysym.h>

namespace qel::test {
namespace {

// Every paragraph's text with the full character shape of each unit, and its paragraph shape.
struct FormattedPara {
    std::vector<TextCode> text;
    std::vector<CharShape> charShapes;
    ParaShape paraShape;

    bool operator==(const FormattedPara&) const = default;
};

std::vector<FormattedPara> formattedParas(const ParaNode* head) {
    std::vector<FormattedPara> paras;
    const ParaNode* para = head;
    do {
        FormattedPara p;
        p.text.assign(para->block, para->block + para->length);
        for (int i = 0; i < para->length; ++i)
            p.charShapes.push_back(getCharShape(getCharShapeAt(para, i)));
        p.paraShape = getParaShapeOf(para);
        paras.push_back(p);
        para = para->next;
    } while (para != head);
    return paras;
}

class FormattedDocTest : public PrintTest {};

TEST_F(FormattedDocTest, AFormattedDocumentSavesReopensEqualAndPrintsAsItIsDrawn) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    buildPrintDoc(false, 8);
    initMenus();
    setCurrentKeyboard(kKbdEnglish);
    ScriptedKeyboard& keys = ui->keys;

    // Bold and 12 points over the start of the first paragraph.
    markOrdinaryBlock(paraAt(0), 0, paraAt(0), 12);
    keys.text("bz12p\nd");
    ASSERT_TRUE(runCmdKey(kKeyAltL));
    endBlockMode();
    // The second paragraph: 4 characters of left margin, centred, 200 % line spacing.
    placeCursor(paraAt(1), 0);
    keys.text("L4\nS200\nACD");
    ASSERT_TRUE(runCmdKey(kKeyAltT));
    // The third: shading and a thin border through the menu bar's Format menu.
    g_keyInput.options.menuBarShown = true;
    placeCursor(paraAt(2), 0);
    for (uint32_t keysym : {XK_5, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return})
        keys.key(keysym);
    keys.key(XK_Down);
    keys.key(XK_Return); // 선
    keys.key(XK_Down);
    keys.key(XK_Return); // the thin line
    keys.key(XK_Home);
    keys.key(XK_Return); // 음  영
    keys.text("30\n");
    keys.key(XK_End);
    keys.key(XK_Return); // - 완료 -
    ASSERT_TRUE(runCmdKey(kKeyF10));
    g_keyInput.options.menuBarShown = false;
    EXPECT_TRUE(keys.empty()) << keys.pending() << " keys left";

    const std::vector<FormattedPara> formatted = formattedParas(curDocSlot().paraList);
    EXPECT_EQ(formatted[0].charShapes[0].attributes & kAttrBold, kAttrBold);
    EXPECT_EQ(formatted[0].charShapes[0].size, 300);
    EXPECT_EQ(formatted[1].paraShape.leftMargin, 4 * 125);
    EXPECT_EQ(formatted[1].paraShape.alignment, kAlignCentre);
    EXPECT_EQ(formatted[1].paraShape.lineSpacing, 200);
    EXPECT_EQ(formatted[2].paraShape.borderLine, 1);
    EXPECT_EQ(formatted[2].paraShape.shadeRatio, 30);

    const std::string file = (m_user / "formatted.qel").string();
    ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    ASSERT_TRUE(openDocNamed(file.c_str())) << g_errorState.code;
    EXPECT_EQ(formattedParas(curDocSlot().paraList), formatted);

    const std::vector<PageRaster> reference = renderThroughBands(false);
    ASSERT_FALSE(reference.empty());
    const std::vector<PageRaster> rendered = renderWithGhostscript(printToFile("Level2", "ps2.pds", "-r0 -m4"));
    ASSERT_EQ(rendered.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        expectSamePage(reference[i], rendered[i], static_cast<int>(i));
}

} // namespace
} // namespace qel::test

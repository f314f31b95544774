// A document view for renderer tests: the memory video driver, the installed fonts of the build,
// and a fixture document on a small user-size page: mixed Hangul, Hanja and Latin text in two
// fonts and sizes with bold, italic and underline, a tab with a dot leader, a footnote, a header
// and a footer, page numbers in style 4 and a marked block. The page is laid out and paginated as
// the editor leaves it.
#pragma once

#include "app/start_services.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/payloads.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/out_device.h"
#include "render/print/print_ui_hooks.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "tests/support/headless_editor.h"
#include "tests/support/headless_ui.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace qel::test {

using namespace qel::literals;

// Sets up a document view that draws into a headless screen, and gives tests the helpers to fill
// it and read the pixels back. Setup prepares the screen, hooks, private user directory, fonts,
// colours and scale. A test then builds paragraphs from interned shapes, links them into the
// document ring, inserts codes and lays everything out before asking for an image. The helpers
// share the program's global state (edit state, view, configuration, scale), so the order of these
// steps matters.
inline constexpr int kViewWidth = 640;
inline constexpr int kViewHeight = 480;
inline constexpr int kTextColour = 0;
inline constexpr int kBackgroundColour = 15;
inline constexpr int kCodeColour = 4;

// SetUp does not build the fixture document; a test that wants it calls buildFixtureDoc itself.
class RenderTest : public test::DocModelTest {
protected:
    void SetUp() override {
        test::DocModelTest::SetUp();
        ui = std::make_unique<HeadlessUi>(kViewWidth, kViewHeight);
        // The model's questions go unanswered here: they get Esc.
        resetDocUiHooks();
        installRenderHooks();
        m_user = qel::test::makePrivateDir("render");
        // A failure here leaves SetUp before a path is made from the empty name; googletest then
        // skips the test body but still runs TearDown.
        ASSERT_FALSE(m_user.empty());
        g_dirTable.dirs[kDirUser] = m_user.string() + "/";
        useInstalledFonts();
        g_config.set(cfg::kTextColour, kTextColour);
        g_config.set(cfg::kBackgroundColour, kBackgroundColour);
        g_config.set(cfg::kHighlightColours, 0, kCodeColour);
        g_config.set(cfg::kPageOutline, 1);
        // Same width and height as the headless screen created above, so the view covers the whole
        // captured image.
        g_docView = DocView{true, 0, 0, kViewWidth, kViewHeight, 0, 0, 0};
        // At 15 units a pixel the fixture's 9000 by 7000 page is 600 by about 467 pixels, which
        // fits the 640 by 480 view.
        setZoom(15);
    }

    void TearDown() override {
        ui.reset();
        qel::test::removePrivateDir(m_user.string());
        test::DocModelTest::TearDown();
    }

    // setDevScale takes no arguments, so both globals must hold their new values before it is
    // called.
    static void setZoom(int unitsPerPixel) {
        g_graphics.unitsPerPixel = unitsPerPixel;
        g_devScaleSource.mode = kPrintNone;
        setDevScale();
    }

    // A font that is not found fails the test without stopping it: the negative index is raised to
    // 0, so the callers still get an index they can store.
    static int fontOf(const char* name, int language) {
        const int font = findFontIndex(name, language);
        EXPECT_GE(font, 0) << name;
        OpenFont0(std::max(font, 0), language);
        return std::max(font, 0);
    }

    // A character shape of a size in one font for every script group.
    static CharShape shapeIn(const char* fontName, int size, uint8_t attributes = 0) {
        CharShape shape = makeDefaultCharShape();
        shape.size = static_cast<int16_t>(size);
        // The font is looked up by name in each script group separately, because an index belongs
        // to one group's list.
        for (int language = 0; language < kScriptGroups; ++language)
            shape.fonts[static_cast<std::size_t>(language)] = static_cast<uint8_t>(fontOf(fontName, language));
        shape.attributes = attributes;
        return shape;
    }

    // A paragraph of the notation's text in one shape; `runs` give other shapes to unit ranges.
    struct Run {
        // Runs are half-open and count text units, not bytes: {0, 2} covers units 0 and 1. They
        // must lie within the paragraph.
        int from;
        int to;
        int shape;
    };
    ParaNode* makeShapedPara(const std::string& text, int shape, int paraShape, const std::vector<Run>& runs = {}) {
        test::Units units = test::unitsOf(text);
        ParaNode* para = test::makePara(units, !runs.empty());
        para->charShape = static_cast<int16_t>(shape);
        // The per-unit shapes are asked for only when there are runs; without them charShape alone
        // covers the text. The base shape is filled in first, so units between runs have one too,
        // and where runs overlap the later one wins.
        if (int16_t* shapes = paraShapes(para)) {
            std::fill(shapes, shapes + para->length, static_cast<int16_t>(shape));
            for (const Run& run : runs)
                std::fill(shapes + run.from, shapes + run.to, static_cast<int16_t>(run.shape));
        }
        setParaShape(para, paraShape);
        updateCodeMask(para);
        return para;
    }

    // Inserts through the editor's cursor, which it moves. The text pointer is fetched after the
    // insertion, since growing the text may move it; pointers taken earlier should not be reused.
    TextCode* insertCode(ParaNode* para, int index, int code) {
        g_editState.cursorPara = para;
        g_editState.cursorIndex = index;
        g_editState.cursorLine = 0;
        EXPECT_TRUE(insCodeAtCursor(code));
        return paraText(para) + index;
    }

    void setRingText(ParaNode* ring, const std::string& text, int shape, int paraShape) {
        test::Units units = test::unitsOf(text);
        // Opens a gap at the front of the payload's existing paragraph and copies the units over
        // the blanks. On failure only this helper returns; buildFixtureDoc goes on.
        ASSERT_TRUE(insParaBlanks(ring, 0, 0, static_cast<int>(units.size()), 0));
        std::copy(units.begin(), units.end(), paraText(ring));
        ring->charShape = static_cast<int16_t>(shape);
        setParaShape(ring, paraShape);
    }

    // The fixture document, laid out and paginated.
    void buildFixtureDoc() {
        PageSetup setup = makeDefaultPageSetup();
        setup.paperKind = 0;
        setup.paperWidth = 9000;
        setup.paperLength = 7000;
        setup.margins = {450, 450, 600, 600, 600, 600, 0};
        setup.footnoteSuffix = ')';
        setup.footnoteGaps = {150, 100, 60};
        // The setup has to be in the document slot before loadPageSetup, which is passed nothing.
        curDocSlot().pageSetup = setup;
        ASSERT_TRUE(loadPageSetup());

        const int body = internShape(shapeIn("신명조"_jh, 250));
        const int large = internShape(shapeIn("고딕"_jh, 350));
        const int bold = internShape(shapeIn("신명조"_jh, 250, kAttrBold));
        const int italic = internShape(shapeIn("고딕"_jh, 350, kAttrItalic));
        const int underline = internShape(shapeIn("신명조"_jh, 250, kAttrUnderline));
        const int small = internShape(shapeIn("신명조"_jh, 200));

        TabSet tabs = makeDefaultTabSet();
        tabs.stops = {};
        tabs.stops[0] = TabStop{kTabLeft, 1, 4200};
        ParaShape paraShape = makeDefaultParaShape();
        paraShape.alignment = kAlignLeft;
        paraShape.lineSpacing = 160;
        // The tab set is interned before the paragraph shape, which stores only its index.
        paraShape.tabSet = static_cast<int16_t>(internShape(tabs));
        const int plain = internShape(paraShape);

        ParaNode* head = makeShapedPara(
            "한글과 漢字와 Latin letters가 섞인 문단은 여러 줄에 걸쳐 이어지며 글자마다 너비가 다릅니다. "
            "文書 편집기는 줄을 나누고 쪽을 나눕니다.",
            body, plain);
        initParaRing(head);
        // For example, {13, 19} is the six letters of "italic"; the commas and spaces stay in the
        // large shape. Bold and underline use size 250, so this paragraph mixes sizes.
        ParaNode* second = makeShapedPara(
            "굵게 bold, 기울임 italic, 밑줄 underline 글자", large, plain,
            {{0, 2, bold}, {3, 7, bold}, {9, 12, italic}, {13, 19, italic}, {21, 23, underline}, {24, 33, underline}});
        linkParaAfter(head, second);
        ParaNode* third = makeShapedPara("차례<t>12쪽", body, plain);
        linkParaAfter(second, third);
        ParaNode* fourth = makeShapedPara("각주가 붙은 문장입니다.", body, plain);
        linkParaAfter(third, fourth);

        setDocRing(head);

        // Unit 5 lies between 붙 and 은, so the note's code sits inside a word.
        NotePayload* note = getCodePayload<NotePayload>(insertCode(fourth, 5, kCodeNote));
        ASSERT_NE(note, nullptr);
        setRingText(note->text, "각주의 글 footnote 本文", small, plain);
        HeaderPayload* header = getCodePayload<HeaderPayload>(insertCode(head, 0, kCodeHeader));
        ASSERT_NE(header, nullptr);
        header->kind = kHeaderKind;
        setRingText(header->text, "머리말 Header 頭", small, plain);
        HeaderPayload* footer = getCodePayload<HeaderPayload>(insertCode(head, 0, kCodeHeader));
        ASSERT_NE(footer, nullptr);
        footer->kind = kFooterKind;
        setRingText(footer->text, "꼬리말 Footer", small, plain);
        // Each of the three codes goes in at index 0, so the paragraph finally starts with the
        // page number position, then the footer, then the header. The parameters are written at
        // once, before another insertion can move the text.
        TextCode* numberPos = insertCode(head, 0, kCodePageNumPos);
        numberPos[1] = 5; // bottom centre
        numberPos[2] = 4; // "- XIV -"
        renumberDoc();

        // 9000 less the two side margins of 600 gives 7800. The header and footer are separate
        // paragraph chains, laid out here to that width ahead of the main text.
        const int textWidth = 9000 - 600 - 600;
        layoutParaChain(header->text, textWidth);
        layoutParaChain(footer->text, textWidth);
        layoutWholeDoc();
        g_editState.cursorPara = head;
        g_editState.cursorIndex = 0;
        g_editState.cursorLine = 0;
        g_docWindows.editCtx = kEditMainText;
        // Catches an error that a step above recorded without returning it.
        ASSERT_EQ(g_errorState.code, 0);
    }

    // Only sets the block's state; call renderView afterwards to see it drawn.
    void markBlock(ParaNode* first, int from, ParaNode* last, int to) {
        g_editState.blockMode = 1;
        g_editState.blockStartPara = first;
        g_editState.blockStartIndex = from;
        g_editState.blockEndPara = last;
        g_editState.blockEndIndex = to;
    }

    // Repaints the whole view and returns the window's image.
    PixelImage renderView() {
        // Marks the whole view for repainting, background included, so the image does not depend
        // on what was drawn before.
        invalidateView(kRepaintViewBackground, nullptr, 0);
        repaintView(false);
        return ui->screen.image();
    }

    // Counts from 0 along the current text without a bounds check; the fixture document has
    // paragraphs 0 to 3.
    ParaNode* paraAt(int n) {
        ParaNode* para = g_editState.curText;
        for (int i = 0; i < n; ++i)
            para = para->next;
        return para;
    }

    std::unique_ptr<HeadlessUi> ui;
    std::filesystem::path m_user;
};

} // namespace qel::test

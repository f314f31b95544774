/*
 * Carries out the items of four menus: input, shape, layout and frames. Each menu function first
 * asks whether the choice is a command at all, then switches on chosenCmd() and hands over to the
 * editor, dialog or code pass that does the work. Items that differ only in kind share one
 * handler, which gets the sub-item number from g_menuChoice to tell them apart. A command the
 * switch does not know is reported to the user as not available.
 */
#include "edit/command_dispatch.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/keyboard_macro.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/layout_commands.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "core/search.h"
#include "core/sel_text.h"
#include "core/style_table.h"
#include "edit/block_select.h"
#include "edit/code_commands.h"
#include "edit/edit_ctx.h"
#include "edit/line_draw_mode.h"
#include "edit/main_loop.h"
#include "edit/options_commands.h"
#include "edit/sub_text.h"
#include "edit/table_edit.h"
#include "edit/text_tools.h"
#include "edit/typing.h"
#include "gfx/graphics.h"
#include "objects/frame_obj.h"
#include "objects/table_rows.h"
#include "render/view_services.h"
#include "tools/generated_docs_output.h"
#include "ui/codes/code_editors.h"
#include "ui/format/border_dialog.h"
#include "ui/format/char_shape_dialog.h"
#include "ui/format/layout_dialogs.h"
#include "ui/format/outline_dialog.h"
#include "ui/format/para_shape_dialog.h"
#include "ui/format/quick_shape.h"
#include "ui/format/style_dialog.h"
#include "ui/format/tab_editor.h"
#include "ui/input/keyboard_dialogs.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/spell_check.h"
#include "ui/macros/macro_editor.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_commands.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/print/page_setup_dialog.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"

namespace qel {

using namespace literals;

namespace {

// A date code at the cursor, showing the date in the format of the date-format code before it.
void insDateCodeCmd() {
    // When no code went in, there is nothing to renumber or to redraw.
    if (!insCodeAtCursor(kCodeDate))
        return;
    renumberDoc();
    refreshAfterCodeEdit(true);
}

// The code pass over the text being edited with the given flags, and the pages laid out again.
void refreshTextCodes(int flags) {
    // The pass covers only the text being edited, which need not be the main text; with no text
    // open nothing happens.
    ParaNode* top = g_editState.curText;
    if (!top)
        return;
    // The codes come first, because a changed date or note can alter the length of the text; the
    // pages are marked dirty after that, and the view is repainted last.
    refreshCodes(top, flags, kTextTopLevel, 0);
    markPagesDirty(top, 0);
    invalidateView(kRepaintView, nullptr, 0);
}

} // namespace

// The input menu: keyboards, glossary, macros, line drawing, special characters, outline numbers,
// dates and the file name.
void inputMenuCmd() {
    if (!isCommandItem())
        return;
    // Taken before any handler runs, so the handlers below get the sub-item of this choice even if
    // they open menus of their own.
    const int sub = g_menuChoice.sub;
    switch (chosenCmd()) {
    case MenuCmd::kChooseKeyboard:
        keyboardChoiceDlg(0, 0, nullptr);
        break;
    case MenuCmd::kAssignKeyboard:
        keyboardAssignDlg();
        break;
    case MenuCmd::kGlossaryList:
        glossaryCmd(kGlossaryListKey);
        break;
    case MenuCmd::kGlossaryRun:
        // With a block marked the command collects the block as a new entry instead.
        if (isBlockMarked()) {
            // The block is collected while it is still marked; ending the block mode first would
            // leave nothing to collect.
            addBlockToGlossary();
            endBlockMode();
        } else {
            // The same command serves the list item above: there it gets the list key, here 0 for
            // a plain run.
            glossaryCmd(0);
        }
        break;
    // Defining and playing share one handler, which learns from sub which of the two was chosen.
    case MenuCmd::kMacroDefine:
    case MenuCmd::kMacroPlay:
        macroCmd(sub);
        break;
    case MenuCmd::kMacroEdit:
        editMacrosCmd();
        break;
    case MenuCmd::kLineDraw:
        runLineDrawMode();
        break;
    case MenuCmd::kRuledLineGuard:
        flipRuledLineGuard();
        break;
    case MenuCmd::kCodeTable:
        codeTableInsertCmd();
        break;
    case MenuCmd::kOverlapChars:
        editOverlapChars(true);
        break;
    case MenuCmd::kCaseConv:
        caseConvCmd();
        break;
    // The five outline items go to one handler and differ only in sub.
    case MenuCmd::kOutlineShape:
    case MenuCmd::kOutlineInsert:
    case MenuCmd::kOutlineDeeper:
    case MenuCmd::kOutlineShallower:
    case MenuCmd::kOutlineTab:
        outlineNumCmd(sub);
        break;
    case MenuCmd::kDateText:
        // This is the one item of the menu for which the read-only state is asked before the call;
        // in read-only text it does nothing and reports nothing.
        if (!isReadOnlyState())
            insDateText();
        break;
    case MenuCmd::kDateCode:
        insDateCodeCmd();
        break;
    case MenuCmd::kDateFormat:
        editDateFormat(true);
        break;
    case MenuCmd::kDateRefresh:
        // kPassRefreshDates makes this pass renew the dates; the note swap of the layout menu runs
        // the same helper with another flag.
        refreshTextCodes(kPassForce | kPassRefreshDates);
        break;
    case MenuCmd::kFileNameCode:
        insFileNameCode();
        break;
    default:
        reportCmdNotAvailable();
    }
}

// The shape menu: characters, paragraphs, tabs, page, borders and styles. Only the character and
// paragraph shape items choose their handler here by whether a block is marked.
void shapeMenuCmd() {
    if (!isCommandItem())
        return;
    const int sub = g_menuChoice.sub;
    const bool block = g_editState.blockMode != kBlockNone;
    switch (chosenCmd()) {
    case MenuCmd::kCharShape:
        // The conditional is used as a statement: one of the two calls runs, and no value is kept.
        block ? setBlockCharShape() : setCursorCharShape();
        break;
    case MenuCmd::kParaShape:
        block ? blockParaShapeCmd() : paraShapeCmd();
        break;
    case MenuCmd::kTabStops:
        tabSetCmd();
        break;
    case MenuCmd::kPageSetup:
        pageSetupCmd();
        break;
    case MenuCmd::kParaBorder:
        // The flag tells the two border items apart: false for the paragraph's border, true for
        // the page's.
        borderCmd(false);
        break;
    case MenuCmd::kPageBorder:
        borderCmd(true);
        break;
    // The character attributes from here to the spacing items need no dialog choice in this
    // switch; sub carries the attribute to charAttrCmd.
    case MenuCmd::kItalic:
    case MenuCmd::kBold:
    case MenuCmd::kUnderline:
    case MenuCmd::kSuperscript:
    case MenuCmd::kSubscript:
    case MenuCmd::kPlainChars:
    case MenuCmd::kLarger:
    case MenuCmd::kSmaller:
    case MenuCmd::kTaller:
    case MenuCmd::kFlatter:
    case MenuCmd::kWiderSpacing:
    case MenuCmd::kNarrowerSpacing:
        charAttrCmd(sub);
        break;
    // Indents, margins and line spacing go the same way through paraAttrCmd, again with sub as the
    // only difference.
    case MenuCmd::kQuickHangingIndent:
    case MenuCmd::kLeftMarginLess:
    case MenuCmd::kLeftMarginMore:
    case MenuCmd::kRightMarginMore:
    case MenuCmd::kRightMarginLess:
    case MenuCmd::kFirstLineOutdent:
    case MenuCmd::kFirstLineIndent:
    case MenuCmd::kBothMarginsMore:
    case MenuCmd::kBothMarginsLess:
    case MenuCmd::kLineSpacingLess:
    case MenuCmd::kLineSpacingMore:
        paraAttrCmd(sub);
        break;
    case MenuCmd::kShapeCopy:
        shapeCopyCmd();
        break;
    case MenuCmd::kStyles:
        styleDlg();
        break;
    default:
        reportCmdNotAvailable();
    }
}

// The layout menu: headers, notes, numbering, hiding, protection, breaks and columns.
void layoutMenuCmd() {
    if (!isCommandItem())
        return;
    const int sub = g_menuChoice.sub;
    switch (chosenCmd()) {
    case MenuCmd::kHeader:
        editHeaderFooter(kHeaderKind, true);
        break;
    case MenuCmd::kFooter:
        editHeaderFooter(kFooterKind, true);
        break;
    case MenuCmd::kFootnote:
    case MenuCmd::kEndnote:
        editFootnote(sub, true);
        break;
    case MenuCmd::kSwapNotes:
        // Swapping the notes rewrites codes throughout the text being edited, so it goes through
        // the code pass and lays the pages out again.
        refreshTextCodes(kPassForce | kPassSwapNotes);
        break;
    case MenuCmd::kSaveNotes:
        saveNotesList();
        break;
    case MenuCmd::kHiddenComment:
        // A hidden comment can be started only from the main text; elsewhere, as inside a note,
        // the item does nothing, without a message.
        if (g_docWindows.editCtx == kEditMainText)
            editHiddenComment(true);
        break;
    // The six items that start a new number share one editor, and sub says which counter is meant.
    // The items that insert a number, further down, follow the same pattern.
    case MenuCmd::kNewPageNumber:
    case MenuCmd::kNewFootnoteNumber:
    case MenuCmd::kNewEndnoteNumber:
    case MenuCmd::kNewPictureNumber:
    case MenuCmd::kNewTableNumber:
    case MenuCmd::kNewEquationNumber:
        editNewNumber(sub, true);
        break;
    case MenuCmd::kOddPageStart:
        // Starting on an odd page and hiding things on a page use the same code editor, told apart
        // by the first argument.
        editHideCode(kOddPageStart, true);
        break;
    case MenuCmd::kPageNumPos:
        editPageNumPos(true);
        break;
    case MenuCmd::kHideOnPage:
        editHideCode(kHideOnPage, true);
        break;
    case MenuCmd::kNumberPage:
    case MenuCmd::kNumberFootnote:
    case MenuCmd::kNumberEndnote:
    case MenuCmd::kNumberPicture:
    case MenuCmd::kNumberTable:
    case MenuCmd::kNumberEquation:
        insNumberCode(sub);
        break;
    case MenuCmd::kProtectBlock:
        // The argument picks the kind of protection: 0 for the block itself, 1 for widow lines.
        // Protecting and unprotecting must pass the same value to act on the same kind.
        protectBlockParas(0);
        break;
    case MenuCmd::kUnprotectBlock:
        unprotectBlockParas(0);
        break;
    case MenuCmd::kProtectWidows:
        protectBlockParas(1);
        break;
    case MenuCmd::kUnprotectWidows:
        unprotectBlockParas(1);
        break;
    case MenuCmd::kPageBreak:
        // The three breaks differ only in the paragraph flag handed to insParaBreak.
        insParaBreak(kParaPageBreak);
        break;
    case MenuCmd::kColumnBreak:
        insParaBreak(kParaColumnBreak);
        break;
    case MenuCmd::kLayoutBreak:
        insParaBreak(kParaLayoutBreak);
        break;
    case MenuCmd::kNoteOptions:
        footnoteLayoutDlg();
        break;
    case MenuCmd::kColumns:
        columnsDlg();
        break;
    default:
        reportCmdNotAvailable();
    }
}

// The frame menu: new pictures, tables, equations, lines and text boxes, and work on the object or
// table at the cursor.
void frameMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kPicture:
        // A null frame means there is no existing frame to edit. The code names the kind of frame,
        // and the last argument the kind of box; pictures and lines are not boxes and pass -1.
        editFrame(nullptr, kCodePicture, -1);
        break;
    case MenuCmd::kTable:
        editFrame(nullptr, kCodeBox, kBoxTable);
        break;
    case MenuCmd::kEquation:
        editFrame(nullptr, kCodeBox, kBoxEquation);
        break;
    case MenuCmd::kLine:
        editFrame(nullptr, kCodeLine, -1);
        break;
    case MenuCmd::kTextBox:
        editFrame(nullptr, kCodeBox, kBoxTextBox);
        break;
    case MenuCmd::kTextButton:
        editFrame(nullptr, kCodeBox, kBoxTextButton);
        break;
    case MenuCmd::kEditObject:
        // Unlike the items above, this one names no kind: what is edited depends on the code at
        // the cursor.
        editCodeAtCursor();
        break;
    case MenuCmd::kEditCells:
        runTableEdit();
        break;
    case MenuCmd::kSplitTable:
        splitTableAtRow();
        break;
    case MenuCmd::kJoinTables:
        joinNextTable();
        break;
    default:
        reportCmdNotAvailable();
    }
}

} // namespace qel

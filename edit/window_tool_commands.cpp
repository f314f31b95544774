/*
 * Carries out the choices of the window, tools, options and hidden menus. Each handler first lets
 * isCommandItem decide whether there is anything to run, then switches on chosenCmd() and hands
 * the work to the module concerned, with g_menuChoice supplying the item and sub-item numbers
 * where a callee wants them. The handlers themselves add what surrounds the work: read-only and
 * main-text checks, the layout changes around the spelling menu, and the repaint afterwards.
 */
#include "edit/command_dispatch.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/block_calc.h"
#include "core/bridge/editor_services.h"
#include "core/code_edit.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "edit/block_select.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/options_commands.h"
#include "edit/typing.h"
#include "gfx/graphics.h"
#include "objects/frame_obj.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "tools/bookmarks.h"
#include "tools/generated_docs_output.h"
#include "tools/hyperlinks.h"
#include "ui/codes/code_editors.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/hanja_char_window.h"
#include "ui/lang/qcorr_dialogs.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/thesaurus_window.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_commands.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/options/option_dialogs.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/search/search_commands.h"
#include "ui/toolkit/win_frame.h"
#include "ui/tools/cross_ref_dialogs.h"
#include "ui/tools/dbf_browser.h"
#include "ui/tools/merge_dialog.h"
#include "ui/tools/sort_dialog.h"

#include <optional>

namespace qel {

using namespace literals;

void windowMenuCmd() {
    if (!isCommandItem())
        return;
    // The first four change what the current window shows; the others the whole screen's layout.
    bool wholeScreen = true;
    switch (chosenCmd()) {
    case MenuCmd::kSplitVertical:
        splitWindow(kSplitLeft);
        wholeScreen = false;
        break;
    case MenuCmd::kSplitHorizontal:
        splitWindow(kSplitTop);
        wholeScreen = false;
        break;
    case MenuCmd::kCloseWindow:
        closeWindow();
        wholeScreen = false;
        break;
    case MenuCmd::kNextWindow:
        switchWindow();
        wholeScreen = false;
        break;
    case MenuCmd::kFlipSplit:
        flipSplit();
        break;
    case MenuCmd::kResizeSplit:
        resizeSplit();
        break;
    case MenuCmd::kZoomWindow:
        // The new state is the opposite of the current one, so the same command zooms and unzooms.
        zoomWindow(!g_docWindows.winZoomed);
        break;
    default:
        // Leaves before the redraw and the line count below, since nothing has changed.
        return;
    }
    if (wholeScreen)
        redrawScreen();
    else
        redrawCurWin();
    calcCursorLineNo(false);
}

void toolsMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kSpellCheck:
    case MenuCmd::kSpellLanguage:
    case MenuCmd::kSpellMethod:
    case MenuCmd::kSpellDictionary:
    case MenuCmd::kUserDictionary:
    case MenuCmd::kExtraDictionaries:
    case MenuCmd::kSpellSymbols: {
        // The pane's key help needs the status row: a hidden status line shows meanwhile.
        const bool hidden = !g_graphics.statusLineShown;
        // An optional lets the guard exist only when the line was hidden, and lets it end before
        // the block does.
        std::optional<StatusLineShown> shown;
        if (hidden) {
            // The guard changes just the shown flag and the line's top row, so the text window has
            // to be calculated again and the screen redrawn after it starts, and once more after
            // it ends.
            shown.emplace();
            calcTextWin();
            redrawScreen();
        }
        runSpellMenu();
        if (hidden) {
            // Runs the guard's destructor now. Left to the end of the block, it would hide the
            // line only after the layout below had been calculated with the line still shown.
            shown.reset();
            calcTextWin();
            redrawScreen();
        }
        break;
    }
    case MenuCmd::kMarkHeadingContents:
    case MenuCmd::kMarkTableContents:
    case MenuCmd::kMarkPictureContents:
        // Commands that share a case are told apart by the sub-item number alone, so the order of
        // the menu's sub-items and the callee's reading of that number have to agree.
        insContentsMark(g_menuChoice.sub);
        break;
    case MenuCmd::kMakeHeadingContents:
    case MenuCmd::kMakeTableContents:
    case MenuCmd::kMakePictureContents:
        makeContents(g_menuChoice.sub);
        break;
    case MenuCmd::kIndexMark:
        editIndexMark(true);
        break;
    case MenuCmd::kMakeIndex:
        makeIndex();
        break;
    case MenuCmd::kMergeField:
        editMergeField(true);
        break;
    case MenuCmd::kLinkMake:
        // Outside the main text, or in the read-only state, the command does nothing and gives no
        // message.
        if (!isReadOnlyState() && g_docWindows.editCtx == kEditMainText)
            editFrame(nullptr, kCodeBox, kBoxHyperText);
        break;
    case MenuCmd::kLinkFollow: {
        // Starts as null so that a search which sets no frame fails the test below.
        FrameObj* frame = nullptr;
        // The cast to BoxObj rests on both checks: the code found is a box and the frame itself
        // says that a box code owns it.
        if (findCodeToEdit(&frame) == kCodeBox && frame && frame->ownerCode == kCodeBox)
            followLink(static_cast<BoxObj*>(frame));
        // Asked for whether or not a link was followed.
        invalidateView(kRepaintView, nullptr, 0);
        break;
    }
    case MenuCmd::kLinkBack:
        goLinkBack();
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kLinkEditMode:
        g_links.followingOn = !g_links.followingOn;
        break;
    case MenuCmd::kRefTargetMake:
        insCrossRef(0);
        break;
    case MenuCmd::kRefTargets:
        browseRefTargets();
        break;
    case MenuCmd::kRefMake:
        insCrossRef(1);
        break;
    case MenuCmd::kRefUpdate:
        makeCrossRefs();
        break;
    case MenuCmd::kSort:
        if (!isReadOnlyState())
            runSortDlg();
        break;
    case MenuCmd::kBlockSum:
    case MenuCmd::kBlockAverage:
        blockCalcCmd(g_menuChoice.sub);
        // Block mode ends after the calculation because the mark has to stand while blockCalcCmd
        // runs; the test skips this when no block is marked by then.
        if (isBlockMarked())
            endBlockMode();
        break;
    case MenuCmd::kMakeMerge:
        if (g_docWindows.editCtx == kEditMainText)
            runMergeDlg();
        break;
    case MenuCmd::kDbfView:
        viewDbfFile();
        break;
    case MenuCmd::kQuickCorrectList:
    case MenuCmd::kQuickCorrectBeep:
    case MenuCmd::kQuickCorrectOn:
    case MenuCmd::kQuickCorrectSwitch:
        runQcorrMenu(g_menuChoice.sub);
        break;
    case MenuCmd::kEnglishDictionary:
        engKorDictCmd();
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kHanjaDictionary:
        hanjaCharCmd();
        break;
    case MenuCmd::kThesaurusLookup:
    case MenuCmd::kThesaurusSetup:
        runThesaurus(g_menuChoice.sub);
        break;
    default:
        // An unhandled command is reported here, where windowMenuCmd returns silently.
        reportCmdNotAvailable();
    }
}

void optionsMenuCmd() {
    if (!isCommandItem())
        return;
    // Passes the raw menu numbers on instead of a MenuCmd, so the choice among the options is made
    // entirely in runOptionsItem.
    runOptionsItem(g_menuChoice.item, g_menuChoice.sub);
}

void hiddenMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kFindBackward:
        findAgainReverse();
        break;
    case MenuCmd::kPreviousPlace:
        goSavedPos(0);
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kGoToPlace1:
    case MenuCmd::kGoToPlace2:
    case MenuCmd::kGoToPlace3:
    case MenuCmd::kGoToPlace4:
        // Turns the command into a mark number from 1 to 4: kGoToPlace3 lies 2 after kGoToPlace1,
        // and 2 + 1 gives 3. This holds only while the four enumerators stay consecutive and in
        // order.
        goQuickMark(static_cast<int>(chosenCmd()) - static_cast<int>(MenuCmd::kGoToPlace1) + 1);
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kRememberPlace1:
    case MenuCmd::kRememberPlace2:
    case MenuCmd::kRememberPlace3:
    case MenuCmd::kRememberPlace4:
        // Uses the same numbering as the go-to commands, so that place 2 is stored and found under
        // the same number; a change to one calculation needs the same change in the other.
        setQuickMark(static_cast<int>(chosenCmd()) - static_cast<int>(MenuCmd::kRememberPlace1) + 1);
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kEditScreenOnly:
        // The present state is read from the configuration bit: bit clear passes true, bit set
        // passes false, so the command toggles.
        setEditScreenOnly(!(g_config.get(cfg::kScreenElements) & kCfgElementsHidden));
        break;
    case MenuCmd::kCodePage:
        codeInputInsertCmd();
        break;
    default:
        reportCmdNotAvailable();
    }
}

} // namespace qel

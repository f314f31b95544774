/*
 * Carries out the commands of the view options menu and the zoom keys. A menu item is turned into
 * a command, which flips a config field, a flag of the document's page setup or the zoom, and
 * reports whether the text window must be laid out and drawn again; commands that report false
 * draw what they need themselves. Zoom is held as units per pixel, with 1500 divided by it giving
 * the percentage. The elements remembered for edit-screen-only mode are shared through g_settings,
 * so switching a single element on also has to drop them.
 */
#include "edit/options_commands.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/typing_state.h"
#include "edit/doc_windows.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "render/dev_scale.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "storage/config_ranges.h"
#include "storage/settings_files.h"
#include "ui/files/autosave_recovery.h"
#include "ui/files/doc_commands.h"
#include "ui/input/input_method.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_commands.h"
#include "ui/options/option_dialogs.h"
#include "ui/options/screen_options.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/toolbox.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/screen_colours.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>

namespace qel {

using namespace literals;

namespace {

constexpr int kMaxZoomPercent = 250;
constexpr int kZoomUnitsScreen = 30000; // units per pixel times the screen width stays below this

// Any nonzero value becomes 0, so this suits plain on/off fields only; a field that packs several
// bits goes through flipBits, which leaves the other bits alone.
void flip(CfgField<CfgKind::Byte> field) {
    g_config.set(field, g_config.get(field) ? 0 : 1);
}

bool inMainText() {
    return g_docWindows.editCtx == kEditMainText;
}

void flipBits(CfgField<CfgKind::Byte> field, uint8_t bits) {
    g_config.set(field, static_cast<uint8_t>(g_config.get(field) ^ bits));
}

// A screen element switched on ends edit-screen-only mode: the next "편집화면만" enters it again.
void endEditScreenOnlyIfShown(bool shown) {
    if (!shown)
        return;
    g_config.set(cfg::kScreenElements, static_cast<uint8_t>(g_config.get(cfg::kScreenElements) & ~kCfgElementsHidden));
    // With the remembered set dropped, leaving the mode later cannot write old values over the
    // element just switched on.
    g_settings.elementsKept = false;
}

void flipScreenElement(uint8_t bit) {
    if (!inMainText())
        return;
    flipBits(cfg::kScreenElements, bit);
    // The field is read again after the flip, so the test sees the new state: only switching on
    // ends the mode.
    endEditScreenOnlyIfShown(g_config.get(cfg::kScreenElements) & bit);
}

void flipRuler(uint8_t bit) {
    flipBits(cfg::kRulers, bit);
    endEditScreenOnlyIfShown(g_config.get(cfg::kRulers) & bit);
}

// The flag belongs to the current document's page setup, not to the config, so the pages are
// marked for recomputing from the head of its paragraph list.
void flipPageFlag(uint8_t PageSetup::*flag) {
    PageSetup& setup = curDocSlot().pageSetup;
    setup.*flag = setup.*flag ? 0 : 1;
    markPagesDirty(curDocSlot().paraList, 0);
}

// Switching the option on leaves the guard's state to applyAutoRuleGuard; switching it off lifts a
// guard in force at once and redraws the status line, since the caller refreshes nothing for this
// command.
void flipRuleGuard() {
    flip(cfg::kBorderProtection);
    if (g_config.get(cfg::kBorderProtection)) {
        applyAutoRuleGuard();
        return;
    }
    g_typing.mode &= static_cast<uint8_t>(~kTypingProtected);
    g_typing.ruledBoxState = kRuledBoxNone;
    drawStatusLine();
}

} // namespace

// Flipping the guard by hand also clears the kBorderProtection option, whichever way the guard
// goes.
void flipRuledLineGuard() {
    g_typing.mode ^= kTypingProtected;
    g_config.set(cfg::kBorderProtection, 0);
    g_typing.ruledBoxState = kRuledBoxNone;
    drawStatusLine();
}

namespace {

// Runs an option command; returns whether the view is refreshed afterwards.
bool runOptionCmd(MenuCmd cmd, int sub) {
    switch (cmd) {
    case MenuCmd::kShowCodes:
        flipBits(cfg::kMarksShown, 0x02);
        return true;
    case MenuCmd::kShowParaMarks:
        // This works on the whole byte, unlike the code marks' single bit: 0 becomes 1, but 3,
        // with both kinds shown, becomes 0.
        g_config.set(cfg::kMarksShown, g_config.get(cfg::kMarksShown) ? 0 : 1);
        return true;
    case MenuCmd::kShowPictures:
        flip(cfg::kShowPictures);
        return true;
    case MenuCmd::kShowGuides:
        flip(cfg::kGuideLines);
        return true;
    case MenuCmd::kEnterTables:
        flip(cfg::kEnterTables);
        return false;
    case MenuCmd::kMoveFrames:
        flipPageFlag(&PageSetup::moveFrames);
        return true;
    case MenuCmd::kHideBlankLines:
        flipPageFlag(&PageSetup::hideBlankLines);
        return true;
    case MenuCmd::kAutoQuotes:
        flip(cfg::kAutoQuotes);
        syncQuoteOptions();
        return false;
    case MenuCmd::kDoubleCornerBrackets:
        flip(cfg::kDoubleCornerBrackets);
        syncQuoteOptions();
        return false;
    case MenuCmd::kInsertLock:
        flip(cfg::kInsertLock);
        return false;
    case MenuCmd::kPageMove:
        flip(cfg::kPageMove);
        return false;
    case MenuCmd::kEnlargedHanja:
        flip(cfg::kEnlargedHanja);
        return false;
    case MenuCmd::kCentreTables:
        flip(cfg::kCentreTables);
        return false;
    case MenuCmd::kBorderProtection:
        flipRuleGuard();
        return false;
    case MenuCmd::kScreenColours:
        colorDlg();
        return true;
    case MenuCmd::kMenuBarShown:
        flipScreenElement(kCfgMenuBar);
        return true;
    case MenuCmd::kAddonBar:
        flip(cfg::kAddonBar);
        return true;
    case MenuCmd::kStatusLine:
        flipScreenElement(kCfgStatusLine);
        return true;
    case MenuCmd::kShortcutMenu:
        flip(cfg::kShortcutMenu);
        return true;
    case MenuCmd::kClock:
        // The clock starts or stops at once; a stopped one leaves the line as the line draws it.
        flip(cfg::kClock);
        // The caller applies the options too, but only after this returns, and the status line
        // drawn next needs them now.
        applyScreenOptions();
        drawStatusLine();
        return false;
    case MenuCmd::kLineColumnDisplay:
        flip(cfg::kLineColumnDisplay);
        applyScreenOptions();
        calcCursorLineNo(false);
        return true;
    case MenuCmd::kAutoHelp:
        flip(cfg::kAutoHelp);
        return true;
    case MenuCmd::kWindowManagerCompatible:
        return true;
    case MenuCmd::kAutoSave:
        if (autoSaveDlg())
            applyAutoSaveTimes();
        return false;
    case MenuCmd::kSecondCopy:
        setSimulSaveFmtCmd();
        return true;
    case MenuCmd::kBackup:
        flip(cfg::kBackup);
        return false;
    case MenuCmd::kCompress:
        flip(cfg::kCompress);
        return true;
    case MenuCmd::kHorizontalRuler:
        flipRuler(kCfgHorizontalRuler);
        return true;
    case MenuCmd::kVerticalRuler:
        flipRuler(kCfgVerticalRuler);
        return true;
    case MenuCmd::kRulerUnit:
        // A cancelled choice redraws nothing; a new unit repaints the rulers and the status line
        // here because the full refresh is skipped.
        if (chooseRulerUnit()) {
            applyScreenOptions();
            invalidateView(kRepaintViewRulers, nullptr, 0);
            drawRulersAtCursor();
            drawStatusLine();
        }
        return false;
    case MenuCmd::kToolboxShown:
        flip(cfg::kToolbox);
        return true;
    case MenuCmd::kToolboxEdit:
        if (!isReadOnlyState())
            editToolbox();
        return true;
    case MenuCmd::kZoomPage:
    case MenuCmd::kZoomWidth:
    case MenuCmd::kZoom100:
    case MenuCmd::kZoom150:
    case MenuCmd::kZoom250:
    case MenuCmd::kZoomUser:
        zoomMenuCmd(sub);
        return true;
    case MenuCmd::kPageOutline:
        flip(cfg::kPageOutline);
        loadPageSetup();
        return true;
    default:
        return false;
    }
}

} // namespace

void runOptionsItem(int item, int sub) {
    // The item number counts within the menu that holds kViewOptions, so the command is looked up
    // there; the options are applied below even when no refresh follows.
    const bool refresh = runOptionCmd(menuCmdAt(menuPlaceOf(MenuCmd::kViewOptions).menu, item, sub), sub);
    applyScreenOptions();
    if (refresh) {
        // The text window follows the elements around it before the cursor is placed again.
        relayoutTextWin();
        refreshView();
    }
}

void zoomMenuCmd(int sub) {
    const MenuCmd cmd = subMenuCmdOf(MenuCmd::kZoom, sub);
    if (sub < 0 || cmd == MenuCmd::kNone)
        return;
    GraphicsState& g = g_graphics;
    EditState& state = g_editState;
    const PageGeometry& geom = g_pageGeom;
    const PageSetup& setup = curDocSlot().pageSetup;
    const int units = std::max(g.unitsPerPixel, 1);
    // The smallest percentage grows with the screen: 640 pixels give 30, 1920 give 90.
    const int minimum = g.screen.width * 3 / 64;
    const int pageWidth = std::max(geom.pageWidth - setup.margins[kMarginBinding], 1);
    // viewWidth is in units, so dividing by units gives pixels. A view of 9600 units at 15 per
    // pixel is 640 pixels; with a page 16000 wide that makes 1500 * 640 / 16000 = 60 percent.
    const int fitWidth = 1500 * (state.viewWidth / units) / pageWidth;
    int percent = 0;
    switch (cmd) {
    case MenuCmd::kZoomPage:
        // The tighter of the two fits wins, so the whole page shows; the height's fit gives up one
        // percent.
        percent = std::min((state.viewHeight / units) * 1500 / std::max(geom.pageLength, 1) - 1, fitWidth);
        break;
    case MenuCmd::kZoomWidth: {
        percent = fitWidth;
        const int textWidth =
            geom.pageWidth - setup.margins[kMarginLeft] - setup.margins[kMarginRight] - setup.margins[kMarginBinding];
        // Without the page outline the text, not the paper, is fitted: 60 percent with a page of
        // 16000 and text of 12000 becomes 80 - 5 = 75. The test on textWidth keeps margins that
        // eat up the page from giving a zero or negative divisor.
        if (!g_config.get(cfg::kPageOutline) && textWidth > 100)
            percent = fitWidth * geom.pageWidth / textWidth - 5;
        break;
    }
    case MenuCmd::kZoom100:
        percent = 100;
        break;
    case MenuCmd::kZoom150:
        percent = 150;
        break;
    case MenuCmd::kZoom250:
        percent = kMaxZoomPercent;
        break;
    default: { // MenuCmd::kZoomUser
        int16_t value = static_cast<int16_t>(1500 / units);
        NumField field{"화면 확대 비율은"_jh,   0, 0,          static_cast<int16_t>(minimum),
                       kMaxZoomPercent,         0, kUnitPlain, &value,
                       help_topic::kZoomPercent};
        // Leaving the prompt any other way changes neither the zoom nor the marked menu item.
        if (promptNumber(field) != kKeyReturn)
            return;
        percent = value;
        break;
    }
    }
    markZoomItem(sub);
    // The upper limit is applied last, so it holds even where a very wide screen puts the minimum
    // above 250.
    percent = std::min(std::max(percent, minimum), kMaxZoomPercent);
    // Whole units only, so the zoom may differ from the request: 110 percent gives 13 units, which
    // is really 115. The scale, window and page setup below are worked out from this value and
    // must follow it.
    g.unitsPerPixel = 1500 / std::max(percent, 1);
    setDevScale();
    relayoutTextWin();
    loadPageSetup();
    // The rulers' scale follows the zoom: they are drawn again with the status line.
    state.statusDirty = true;
}

// Moves the zoom by one unit per pixel, so steps in percent widen as the text grows: 15 to 14 is
// 100 to 107, 7 to 6 is 214 to 250. Returns false, changing nothing, for another key or past a
// limit.
bool stepZoom(KeyCode key) {
    GraphicsState& g = g_graphics;
    const int old = std::max(g.unitsPerPixel, 1);
    int next = old;
    if (key == kKeyShiftPadMinus)
        next = old + 1;
    else if (key == kKeyShiftPadPlus)
        next = old - 1;
    if (next == old || next > kZoomUnitsScreen / std::max(g.screen.width, 1) || next < kMinUnitsPerPixel)
        return false;
    g.unitsPerPixel = next;
    // 15, 10 and 6 units are exactly 100, 150 and 250 percent; every other step is marked as the
    // user's zoom.
    const MenuCmd shown = next == 15   ? MenuCmd::kZoom100
                          : next == 10 ? MenuCmd::kZoom150
                          : next == 6  ? MenuCmd::kZoom250
                                       : MenuCmd::kZoomUser;
    markZoomItem(menuPlaceOf(shown).sub);
    setDevScale();
    EditState& state = g_editState;
    // The view keeps its size in pixels while its size in units changes: 9600 at 15 units becomes
    // 640 * 14 = 8960. Dividing first keeps the result a whole number of pixels.
    state.viewWidth = state.viewWidth / old * next;
    state.viewHeight = state.viewHeight / old * next;
    setCursor(state.cursorPara, state.cursorIndex);
    fillDocRect(0, 0, state.viewWidth, state.viewHeight, g_graphics.defaultState.bg);
    invalidateView(kRepaintViewRulers, nullptr, 0);
    state.statusDirty = true;
    return true;
}

// Switches edit-screen-only mode, in the main text only. Leaving it puts back the remembered
// rulers, elements, toolbox and add-on bar, then forgets them so that they are restored once.
void setEditScreenOnly(bool on) {
    if (!inMainText())
        return;
    SettingsState& kept = g_settings;
    if (on) {
        hideScreenElements();
    } else if (!kept.elementsKept) {
        // Nothing remembered: the mode bit goes and the menu bar and status line come back.
        g_config.set(cfg::kScreenElements, kCfgMenuBar | kCfgStatusLine);
    } else {
        g_config.set(cfg::kRulers, kept.keptRulers);
        g_config.set(cfg::kScreenElements, kept.keptElements);
        g_config.set(cfg::kToolbox, kept.keptToolbox);
        g_config.set(cfg::kAddonBar, kept.keptAddonBar);
        kept.elementsKept = false;
    }
    // The options come first, then the window's layout, then the drawing, the same order as after
    // a menu command.
    applyScreenOptions();
    relayoutTextWin();
    refreshView();
}

} // namespace qel

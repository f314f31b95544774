/*
 * Carries display settings from g_config to the state that other code reads, and answers which
 * options are on for the check marks of the options menu. The two functions do not depend on each
 * other: the marks come from the stored settings, the current document and a few other modules,
 * not from the copies. After a display setting changes, applyScreenOptions has to run again, or
 * the copies keep the old value.
 */
#include "ui/options/screen_options.h"

#include "core/bridge/editor_modes.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "lang/quick_correct.h"
#include "storage/config.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_commands.h"

namespace qel {

namespace {

bool on(CfgField<CfgKind::Byte> field) {
    return g_config.get(field) != 0;
}

} // namespace

void applyScreenOptions() {
    const uint8_t elements = g_config.get(cfg::kScreenElements);
    g_keyInput.options.menuBarShown = elements & kCfgMenuBar;
    g_keyInput.options.clockShown = on(cfg::kClock);
    GraphicsState& g = g_graphics;
    g.statusLineShown = elements & kCfgStatusLine;
    // A hidden status line is placed just below the screen: with a height of 480 the top is 465
    // when shown and 481 when hidden. The screen height must therefore be set before this runs.
    g.statusLineTop = g.statusLineShown ? g.screen.height - 15 : g.screen.height + 1;
    EditorModeSettings& settings = g_editorModes.settings;
    settings.shortMenus = on(cfg::kShortcutMenu);
    settings.editScreenOnly = elements & kCfgElementsHidden;
    // The same remainder as in the ruler-unit list, so both read an out-of-range byte as the same
    // unit.
    settings.rulerUnit = g_config.get(cfg::kRulerUnit) % 5;
    settings.lineColumnShown = on(cfg::kLineColumnDisplay);
}

int optionCheckMark(int menu, int item, int sub) {
    const uint8_t elements = g_config.get(cfg::kScreenElements);
    const uint8_t rulers = g_config.get(cfg::kRulers);
    const PageSetup& setup = curDocSlot().pageSetup;
    // The position is first turned into a command, so the marks follow the commands when the menu
    // is rearranged.
    switch (menuCmdAt(menu, item, sub)) {
    case MenuCmd::kShowCodes:
        // Bit 0x02 alone decides this mark, while the paragraph mark below is on for any non-zero
        // byte: a value of 1 marks that one alone, 2 marks both.
        return (g_config.get(cfg::kMarksShown) & 0x02) != 0;
    case MenuCmd::kShowParaMarks:
        return on(cfg::kMarksShown);
    case MenuCmd::kShowPictures:
        return on(cfg::kShowPictures);
    case MenuCmd::kShowGuides:
        return on(cfg::kGuideLines);
    case MenuCmd::kEnterTables:
        // The stored flag has the opposite sense, so 0 shows the mark.
        return !on(cfg::kEnterTables);
    case MenuCmd::kMoveFrames:
        // This option and the hiding of blank lines belong to the current document's page setup,
        // so their marks can change with the document.
        return setup.moveFrames != 0;
    case MenuCmd::kHideBlankLines:
        return setup.hideBlankLines != 0;
    case MenuCmd::kAutoQuotes:
        return on(cfg::kAutoQuotes);
    case MenuCmd::kQuickCorrectBeep:
        return getQcorrOption(1) != 0;
    case MenuCmd::kQuickCorrectOn:
        return getQcorrOption(0) != 0;
    case MenuCmd::kQuickCorrectSwitch:
        return getQcorrOption(2) != 0;
    case MenuCmd::kDoubleCornerBrackets:
        return on(cfg::kDoubleCornerBrackets);
    case MenuCmd::kInsertLock:
        return on(cfg::kInsertLock);
    case MenuCmd::kPageMove:
        return on(cfg::kPageMove);
    case MenuCmd::kEnlargedHanja:
        return on(cfg::kEnlargedHanja);
    case MenuCmd::kCentreTables:
        return on(cfg::kCentreTables);
    case MenuCmd::kBorderProtection:
        return on(cfg::kBorderProtection);
    case MenuCmd::kMenuBarShown:
        // The comparison turns the masked bit into 1, whatever its place in the byte, as callers
        // expect 1, 0 or -1.
        return (elements & kCfgMenuBar) != 0;
    case MenuCmd::kAddonBar:
        return on(cfg::kAddonBar);
    case MenuCmd::kStatusLine:
        return (elements & kCfgStatusLine) != 0;
    case MenuCmd::kShortcutMenu:
        return on(cfg::kShortcutMenu);
    case MenuCmd::kClock:
        return on(cfg::kClock);
    case MenuCmd::kLineColumnDisplay:
        return on(cfg::kLineColumnDisplay);
    case MenuCmd::kAutoHelp:
        return on(cfg::kAutoHelp);
    case MenuCmd::kWindowManagerCompatible:
        return windowManagerCompatible();
    case MenuCmd::kAutoSave:
        // Either interval is enough: 0 idle seconds with 10 minutes still shows the mark.
        return g_config.get(cfg::kAutoSaveIdleSeconds) != 0 || g_config.get(cfg::kAutoSaveMinutes) != 0;
    case MenuCmd::kSecondCopy:
        return g_config.get(cfg::kSecondCopyFormat) != 0;
    case MenuCmd::kBackup:
        return on(cfg::kBackup);
    case MenuCmd::kCompress:
        return on(cfg::kCompress);
    case MenuCmd::kHorizontalRuler:
        return (rulers & kCfgHorizontalRuler) != 0;
    case MenuCmd::kVerticalRuler:
        return (rulers & kCfgVerticalRuler) != 0;
    case MenuCmd::kToolboxShown:
        return on(cfg::kToolbox);
    case MenuCmd::kPageOutline:
        return on(cfg::kPageOutline);
    default:
        return -1;
    }
}

} // namespace qel

#include "ui/options/screen_options.h"

#include "core/bridge/editor_modes.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "storage/config.h"
#include "ui/input/key_input.h"

namespace qel {

namespace {

constexpr int kOptionsMenu = 9;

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
    g.statusLineTop = g.statusLineShown ? g.screen.height - 15 : g.screen.height + 1;
    EditorModeSettings& settings = g_editorModes.settings;
    settings.shortMenus = on(cfg::kShortcutMenu);
    settings.editScreenOnly = elements & kCfgElementsHidden;
    settings.rulerUnit = g_config.get(cfg::kRulerUnit) % 5;
    settings.lineColumnShown = on(cfg::kLineColumnDisplay);
}

int optionCheckMark(int menu, int item, int sub) {
    if (menu != kOptionsMenu)
        return -1;
    const uint8_t elements = g_config.get(cfg::kScreenElements);
    const uint8_t rulers = g_config.get(cfg::kRulers);
    const PageSetup& setup = curDocSlot().pageSetup;
    switch (item * 16 + sub) {
    case 0x00:
        return (g_config.get(cfg::kMarksShown) & 0x02) != 0;
    case 0x01:
        return on(cfg::kMarksShown);
    case 0x02:
        return on(cfg::kShowPictures);
    case 0x03:
        return on(cfg::kGuideLines);
    case 0x10:
        return !on(cfg::kEnterTables);
    case 0x11:
        return setup.moveFrames != 0;
    case 0x12:
        return setup.hideBlankLines != 0;
    case 0x13:
        return on(cfg::kAutoQuotes);
    case 0x14:
        return on(cfg::kDoubleCornerBrackets);
    case 0x15:
        return on(cfg::kInsertLock);
    case 0x16:
        return on(cfg::kPageMove);
    case 0x17:
        return on(cfg::kEnlargedHanja);
    case 0x18:
        return on(cfg::kCentreTables);
    case 0x19:
        return on(cfg::kBorderProtection);
    case 0x21:
        return (elements & kCfgMenuBar) != 0;
    case 0x22:
        return on(cfg::kAddonBar);
    case 0x23:
        return (elements & kCfgStatusLine) != 0;
    case 0x24:
        return on(cfg::kShortcutMenu);
    case 0x25:
        return on(cfg::kClock);
    case 0x26:
        return on(cfg::kLineColumnDisplay);
    case 0x27:
        return on(cfg::kAutoHelp);
    case 0x28:
        return windowManagerCompatible();
    case 0x30:
        return g_config.get(cfg::kAutoSaveIdleSeconds) != 0 || g_config.get(cfg::kAutoSaveMinutes) != 0;
    case 0x31:
        return g_config.get(cfg::kSecondCopyFormat) != 0;
    case 0x32:
        return on(cfg::kBackup);
    case 0x33:
        return on(cfg::kCompress);
    case 0x40:
        return (rulers & kCfgHorizontalRuler) != 0;
    case 0x41:
        return (rulers & kCfgVerticalRuler) != 0;
    case 0x50:
        return on(cfg::kToolbox);
    case 0x70:
        return on(cfg::kPageOutline);
    default:
        return -1;
    }
}

} // namespace qel

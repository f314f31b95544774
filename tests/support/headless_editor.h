// The headless editor started as the program starts it: the installation's system and font
// directories and fonts, the screen scale, the menus, the document windows, the page set-up, the
// text window and the question tables and hooks of start-up.
#pragma once

#include "app/start_services.h"
#include "base/install_dirs.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/fonts/font_config.h"
#include "render/page_setup.h"
#include "ui/menus/menu_bar.h"
#include "ui/toolkit/win_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::test {

// The fonts a user sees: the font configuration of the build's installation directory, read as
// start-up reads it (the interface draws with each language's first font).
inline void useInstalledFonts() {
    g_dirTable.dirs[kDirSystem] = std::string(QEL_INSTALL_DIR) + "/sys/";
    g_dirTable.dirs[kDirFont] = std::string(QEL_INSTALL_DIR) + "/font/";
    loadFontConfig(false);
}

// The screen at unitsPerPixel and the start-up after the fonts and settings are in place; a
// failure when the page set-up cannot be read.
inline ::testing::AssertionResult startHeadlessEditor(int unitsPerPixel = 15) {
    g_graphics.unitsPerPixel = unitsPerPixel;
    g_devScaleSource.mode = kPrintNone;
    setDevScale();
    initMenus();
    initDocWins(true);
    if (!loadPageSetup())
        return ::testing::AssertionFailure() << "the page set-up was not read";
    calcTextWin();
    installQuestionTables();
    installEditorHooks();
    installRenderHooks();
    return ::testing::AssertionSuccess();
}

} // namespace qel::test

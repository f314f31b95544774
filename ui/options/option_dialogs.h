// The dialogs of the options menu and the program information box: the screen colours with their
// swatch boxes, the auto-save intervals, the ruler unit, and the list of the files and directories
// the program runs with.
#pragma once

#include <array>
#include <string>

namespace qel {

// The colours the colour dialog edits, in the order of its items.
enum ScreenColourItem : int {
    kColourText = 0,
    kColourBackground = 1,
    kColourLight = 2,
    kColourHighlight1 = 3,
    kColourHighlight2 = 4,
};
using ColourChoices = std::array<int, 5>;

// Runs the colour dialog (on a one-plane screen swaps text and background instead), applies the
// result to the colour map, resets the screen and stores the colours in the settings.
void colorDlg();
// The swatch box of one colour item beside the dialog: left edge and the item's row in pixels.
// Enter takes the highlighted colour into colours[item]; returns false for Esc.
bool pickScreenColor(int item, ColourChoices& colours, int left, int itemTop);

// The auto-save form; true when it ended with Enter and both counts were stored.
bool autoSaveDlg();
// The ruler-unit list; true when a unit was chosen and stored.
bool chooseRulerUnit();

// The files the program was started with, for the program information (the settings file is the
// one the settings were read from).
struct ProgramFiles {
    std::string fontConfig;
    std::string styleFile;
};
// One per program: the files the program was started with, as the program information shows them.
extern ProgramFiles g_programFiles;
void resetProgramFiles();

// The program information box, closed by any key.
void programInfoDlg();
// Draws one line of the box at row *row (counted from 1) with the text from its 17th byte on
// abbreviated to 42 characters, and advances the row.
void drawInfoLine(const std::string& text, int* row);

} // namespace qel

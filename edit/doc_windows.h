// The two document windows on the screen: splitting the screen, switching and closing windows,
// the splitter, zooming one window, the bottom pane, the exit check, and the redraws of a window
// and of the whole screen.
#pragma once

namespace qel {

struct FrameObj;

// Opens the second window with a new empty document (kSplitLeft: left/right halves, kSplitTop:
// top/bottom). False, with the one window kept, when memory runs out.
bool splitWindow(int kind);
// Editing moves to the other window, each keeping its own editing state.
void switchWindow();
// switchWindow, then the cursor line counted again and the new current window redrawn.
void switchWindowRedraw();
// switchWindow for a press in the other window: that window becomes current as the screen shows
// it, its view kept where it stands whether its caret is in it or not, so that the press lands on
// what the user pointed at.
void switchWindowAsShown();
// Whether a screen point lies in the half of the other window while both windows are shown (the
// splitter and the status line are no window's).
bool isInOtherWindow(int x, int y);
// Closes the current window's document after the save question: with two windows the other one
// becomes the only one, full screen; with one the document is closed as the file command does.
// False when the user kept it.
bool closeWindow();
// Swaps top/bottom and left/right halves.
void flipSplit();
// Moves the splitter with the arrow keys; Enter keeps the new position, Esc the old one.
void resizeSplit();
// Shows the current window alone (true) or both again (false).
void zoomWindow(bool zoomed);
// The exit check: the save question for each open window. True when the program may end.
bool confirmQuit();
// The 115-pixel pane at the bottom of the screen.
void openBottomPane(bool zoomSplit);
void closeBottomPane();

// The text window computed again, a full repaint asked for, the cursor set again and shown.
void refreshCurWin();
// refreshCurWin and the repaint itself.
void redrawCurWin();
// Menu bar, toolbox, splitter, the other window and the current one.
void redrawScreen();
// The cursor set again, then in the main text the whole screen redrawn; in a sub-text the view
// marked for repainting.
void refreshView();
void drawScrollArrows();

// The floating frames of a window: the current ones in its main text, else the saved ones.
FrameObj* getSlotFrames(int slot);
void setSplitPos(int x, int y);

} // namespace qel

// Key input: the one raw key source of every loop that waits for the user. It owns the pushed-back
// key, the last-input buffer that automatic Hangul/English switching retypes, the idle loop that
// keeps the screen current while nothing is typed (exposures, caret blink, status-line clock,
// background pagination, auto-save), and it plays and records keyboard macros (core/bridge/keyboard_macro.h).
#pragma once

#include "core/bridge/keyboard_macro.h"
#include "gfx/key_code.h"
#include "gfx/rect.h"

#include <cstdint>

namespace qel {

// Caret kinds of getKey: the text caret at the document cursor, the table-cell caret (and its form
// while a cell's text is edited), a 3 x 3 marker, no caret. Any other value is a caret that many
// pixels wide and 16 high at (x, y).
enum CaretKind : int {
    kCaretText = 'Q',
    kCaretCell = 'R',
    kCaretCellText = 'T',
    kCaretMarker = 'S',
    kCaretNone = 'P',
};

// The composition states handed with every key (set by key input for raw keys, by the input
// method for what it composes).
enum CompState : int {
    kCompFinished = 0,
    kCompComposing = 1,
    kCompStarted = 2,
    kCompChanged = 3,
    kCompEnded = 5,
    kCompCommand = 6,
};

// The help corner: the top-right pixels of the menu bar where a click gives F1.
inline constexpr int kHelpCornerWidth = 88;
inline constexpr int kHelpCornerHeight = 16;

// The services of modules not built yet, each a plain callback; a null member does nothing (or
// answers false, 0, -1 as its comment says).
struct KeyInputHooks {
    bool (*docModified)() = nullptr;
    void (*autoSaveDoc)() = nullptr;
    // The cursor's index in its paragraph (-1 when unknown) and the code before it (0 at the start).
    int (*cursorIndex)() = nullptr;
    int (*codeBeforeCursor)() = nullptr;
    void (*openHelp)(int ctrlF1) = nullptr;
    bool (*zoneTipShown)() = nullptr;
    void (*pointerMotion)(int x, int y) = nullptr; // the zone-tip poll
    void (*closeZoneTip)() = nullptr;
    // A button-1 press in the help corner of the menu bar: tracks it, true when released inside.
    bool (*trackHelpPress)() = nullptr;
    void (*pictureOutKey)(KeyCode key) = nullptr;
    // The input hook a loadable module may install: whether it has a key.
    bool (*moduleKeyPending)() = nullptr;
};

// Settings and flags key input reads; their owners (settings, editing loop, start-up) write them.
struct KeyInputOptions {
    bool clockShown = false;
    bool menuBarShown = true;
    int autoSaveIdleSeconds = 0; // 16-bit settings; 0 off
    int autoSaveMinutes = 0;
    bool mailMode = false; // option -e
};

struct KeyInputState {
    KeyCode pushedKey = 0;
    uint8_t shiftByte = 0; // of the last key: the PC shift byte, 255 for mouse keys
    uint16_t lastWord = 0; // the BIOS word of the last key (its scan code tells keypad keys apart)
    int compState = kCompFinished;

    // The last word's keys as the keyboard gave them, for retyping in the other keyboard.
    MacroRec lastInput;
    int keptWordKeys = 0; // the count when the word ended
    int wordStart = -1;   // cursor index where the word starts; -1 not yet known
    bool restartAfterReplay = false;
    bool restartAfterSwitch = false;
    int typedCount = 0; // characters typed since the word began; typing counts them

    bool helpPass = false;
    int listScrollHeld = 0;
    bool pointerMoved = false;
    int mouseX = 0; // position of the last mouse key, for the mouse code
    int mouseY = 0;
    int pressX = 0;
    int pressY = 0;
    int mouseClicks = 0; // the input queue's click count of the last mouse key (2 on a double click)

    // Idle loop. The blink counts the changes of bit 3 of the hundredths of a second (twelve a
    // second); times of day are counted from midnight, -1 when none was seen yet.
    int caretKind = kCaretNone;
    Rect caret;
    bool caretVisible = false;
    int blinkPhase = 4;
    int64_t lastBlinkChange = -1; // the number of such changes from midnight to the last turn
    int lastSecond = -1;
    int lastMinute = -1;
    int minuteCounter = 0;
    int idleSeconds = 0;
    int lastEventKind = 0; // of the event the last wait took
    bool lastWaitMotionOnly = false;

    KeyInputOptions options;
    KeyInputHooks hooks;
};

// One per program: the user has one keyboard and one mouse, whichever window or dialog takes the keys.
extern KeyInputState g_keyInput;

// Back to the state at start, keeping nothing; also resets the macros and registers the macro stop
// of the error reporter. Start-up calls it once before the first key is read.
void resetKeyInput();
void setKeyInputHooks(const KeyInputHooks& hooks);

// The next key (see the file comment); x, y and caretKind place the caret while it waits.
KeyCode getKey(int x, int y, int caretKind);
// Pushes one key back; 3840 also makes the shift byte the mouse's.
void ungetKey(KeyCode key);
bool isKeyPending();
// Reads keys, upper-cased, until one is key1 or key2 or Esc (key1 = -1 takes any key).
KeyCode waitForKeys(KeyCode key1, KeyCode key2, int x, int y, int caretKind);
KeyCode waitKey();
// The same, with F1 and Ctrl+F1 given to the caller instead of opening help.
KeyCode waitKeyNoHelp();

// XOR-draws the caret and flips its visible flag; with hideOnly only a visible caret is touched.
void flipCaret(bool hideOnly);

// Whether the key read last is the Esc that a press of the right mouse button stands for.
bool isRightButtonEscape(KeyCode key);
// Document units to pixels at the current zoom.
int docToPixels(int v);
// The wait until input is pending; what getKey runs when it has nothing to return. Between turns
// it sleeps in the front end's wait until input arrives or the next timed work is due: a caret
// flip, the clock's next second, a repaint or frames waiting for the next second, an auto-save.
void idleWait(int x, int y, int caretKind);

// Keyboard-driver glue: opens the input devices and ends the program with the driver's error text;
// the others call the driver's slots.
void openKeyboard();
void kbdClose();
void kbdStart();
void kbdStop();
uint16_t kbdReadKey();
bool kbdKeyWaiting();

} // namespace qel

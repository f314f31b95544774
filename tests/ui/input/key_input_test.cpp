// Key input through the scripted keyboard: pushed-back keys, keyboard macros played and recorded,
// mouse keys, the keys handled inside, errors reported before a wait, and the idle loop's clock,
// caret and auto-save on the settable clock.
#include <gtest/gtest.h>

#include "base/error_state.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/error_report.h"
#include "tests/support/input_method_driver.h"
#include "ui/x11/key_table.h"

#include <X11/keysym.h>

#include <string>

namespace qel {
namespace {

using test::HeadlessUi;
using test::InputMethodFixture;
using namespace qel::literals;

// Builds the key word of a US key with the given modifiers through the key table, so macros and
// scripted keys hold the same words as real typing.
uint16_t wordOf(uint32_t keysym, unsigned modifiers = 0) {
    return chooseKeyWord(buildKeyEntry(keysym, usShiftedKeysym(keysym)), modifiers);
}

// What the hooks saw. The members are static because the hooks capture nothing, and so they
// outlive a test: installRecordingHooks must clear them before they are counted.
struct Recorder {
    static inline std::vector<std::string> messages;
    static inline int autoSaves = 0;
    static inline bool modified = false;
    static inline std::vector<std::string> clocks;
    static inline int pictureKeys = 0;
};

void installRecordingHooks() {
    Recorder::messages.clear();
    Recorder::autoSaves = 0;
    Recorder::modified = false;
    Recorder::clocks.clear();
    Recorder::pictureKeys = 0;
    KeyInputHooks hooks;
    hooks.docModified = [] { return Recorder::modified; };
    hooks.autoSaveDoc = [] { ++Recorder::autoSaves; };
    hooks.pictureOutKey = [](KeyCode) { ++Recorder::pictureKeys; };
    setKeyInputHooks(hooks);
    // Answers a message box at once with Escape and keeps its text, so a test can go on without a
    // key for the box.
    setMsgBoxHook([](const char* text, int, int, int) {
        Recorder::messages.emplace_back(text);
        return static_cast<int>(kKeyEscape);
    });
    StatusLineHooks status;
    status.drawClock = [](const char* text) {
        Recorder::clocks.emplace_back(text);
        return true;
    };
    setStatusLineHooks(status);
}

TEST(KeyInputTest, PushedBackKeyComesFirstAndIsNotRecorded) {
    InputMethodFixture fixture;
    g_macros.mode = kMacroRecording;
    // Recording is switched on by hand, without the dialog, so the slot that takes the keys has to
    // be set along with the mode.
    g_macros.current = &g_macros.slots[0];
    ungetKey('x');
    fixture.ui.keys.text("y");
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'x');
    EXPECT_EQ(g_keyInput.compState, kCompFinished);
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'y');
    ASSERT_EQ(g_macros.slots[0].count, 1);
    // A recorded entry is a whole key word; its low byte is the character.
    EXPECT_EQ(g_macros.slots[0].keys[0] & 0xFF, 'y');
    // Pushing back a mouse key sets the shift byte to the mouse mark at once, before the key is
    // read, and the key then comes out as a command and not as a character.
    ungetKey(kKeyMousePress);
    EXPECT_EQ(g_keyInput.shiftByte, kMouseShiftByte);
    EXPECT_EQ(getKey(0, 0, kCaretNone), kKeyMousePress);
    EXPECT_EQ(g_keyInput.compState, kCompCommand);
}

TEST(KeyInputTest, AMacroOfFourKeysPlayedThreeTimesGivesTwelveKeysThenStops) {
    InputMethodFixture fixture;
    MacroRec& slot = g_macros.slots[2];
    const std::string keys = "ab1z";
    for (char c : keys) {
        // The slot is filled directly with words and shift bytes at matching places; count is
        // raised in the second statement, after both have used it as the index.
        slot.keys[static_cast<std::size_t>(slot.count)] = wordOf(static_cast<uint8_t>(c));
        slot.shiftBytes[static_cast<std::size_t>(slot.count++)] = 0;
    }
    MacroDlgHooks dialogs;
    // Playing asks for a slot with mode 1 and gets slot 2. Another mode would get -1, so the macro
    // plays only if Alt+Z asks in the right mode.
    dialogs.pickSlot = [](int mode) { return mode == 1 ? 2 : -1; };
    dialogs.askRepeatCount = [](int) { return 3; };
    setMacroDlgHooks(dialogs);
    fixture.ui.keys.key(XK_z, kModAlt).text("q");
    std::string got;
    for (int i = 0; i < 12; ++i)
        got += static_cast<char>(getKey(0, 0, kCaretNone));
    EXPECT_EQ(got, keys + keys + keys);
    // Checked before another key is read: playing ends with the twelfth key (4 keys 3 times), not
    // when the following one is asked for.
    EXPECT_EQ(g_macros.mode, kMacroIdle);
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'q'); // the keyboard again
}

TEST(KeyInputTest, RecordingStopsAtTheHundredAndFirstKeyAndKeepsTheFirstHundred) {
    InputMethodFixture fixture;
    installRecordingHooks();
    MacroDlgHooks dialogs;
    dialogs.pickSlot = [](int) { return 4; };
    setMacroDlgHooks(dialogs);
    fixture.ui.keys.key(XK_b, kModAlt);
    // One key more than a slot holds. The 101st still reaches the caller as a normal key, but it
    // ends the recording, brings up the message and is not stored.
    fixture.ui.keys.text(std::string(101, 'k'));
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(getKey(0, 0, kCaretNone), 'k');
    EXPECT_EQ(g_macros.mode, kMacroIdle);
    EXPECT_EQ(g_macros.slots[4].count, 100);
    EXPECT_TRUE(g_macros.changed);
    ASSERT_EQ(Recorder::messages.size(), 1u);
    EXPECT_EQ(Recorder::messages[0], "매크로는 100타까지만 저장됩니다."_jh);
}

TEST(KeyInputTest, AltBStopsARecordingWithoutRecordingItself) {
    InputMethodFixture fixture;
    MacroDlgHooks dialogs;
    dialogs.pickSlot = [](int) { return 0; };
    setMacroDlgHooks(dialogs);
    fixture.ui.keys.key(XK_b, kModAlt).text("ab").key(XK_b, kModAlt).text("c");
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'a');
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'b');
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'c');
    // Neither Alt+B reaches the caller, and the slot holds 'a' and 'b' alone: the stopping key is
    // not stored, nor is the 'c' typed after it.
    EXPECT_EQ(g_macros.slots[0].count, 2);
}

TEST(KeyInputTest, MacroKeysPassThroughWhereTheyMayNotAct) {
    struct Case {
        const char* name;
        bool readOnly, mailMode;
        int mode;
        KeyCode expected;
    };
    // Each case sets one condition that blocks the macro keys, with the others left at rest. Alt+B
    // must then come back to the caller as an ordinary key instead of starting a recording.
    const Case cases[] = {
        {"read-only window", true, false, kMacroIdle, kKeyAltB},
        {"e-mail mode", false, true, kMacroIdle, kKeyAltB},
        {"macro dialog", false, false, kMacroInDialog, kKeyAltB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputMethodFixture fixture;
        g_editorModes.readOnlyWindow = c.readOnly;
        g_keyInput.options.mailMode = c.mailMode;
        g_macros.mode = c.mode;
        fixture.ui.keys.key(XK_b, kModAlt);
        EXPECT_EQ(getKey(0, 0, kCaretNone), c.expected);
    }
}

TEST(KeyInputTest, MouseButtonsAndThePictureKeys) {
    InputMethodFixture fixture;
    installRecordingHooks();
    fixture.ui.keys.mouse(kEvButton3Press, 5, 6).mouse(kEvButton3Release, 5, 6);
    fixture.ui.keys.word(wordOf(XK_KP_Add, kModAlt)).click(40, 50).selectionReady();
    // Marks a button 3 release as queued before the press is read. The press still comes out as
    // Escape and the release as a key of its own.
    g_input.queuedKinds |= inputKindBit(kEvButton3Release);
    EXPECT_EQ(getKey(0, 0, kCaretNone), kKeyEscape);
    EXPECT_EQ(g_keyInput.shiftByte, kMouseShiftByte);
    EXPECT_EQ(getKey(0, 0, kCaretNone), kKeyMouse3Release);
    EXPECT_EQ(getKey(0, 0, kCaretNone), kKeyMousePress); // Alt+keypad plus never arrives
    EXPECT_EQ(Recorder::pictureKeys, 1);
    // The position comes from the click at (40, 50), read after the button 3 events at (5, 6).
    EXPECT_EQ(g_keyInput.mouseX, 40);
    EXPECT_EQ(getKey(0, 0, kCaretNone), kKeyMouseRelease);
    EXPECT_EQ(getKey(0, 0, kCaretNone), kKeySelectionReady);
}

TEST(KeyInputTest, APendingErrorIsReportedBeforeTheNextKeyAndStopsAPlayingMacro) {
    InputMethodFixture fixture;
    static std::vector<std::string> shown;
    shown.clear();
    setMsgBoxHook([](const char* text, int, int, int) {
        shown.emplace_back(text);
        return static_cast<int>(kKeyEscape);
    });
    MacroRec& slot = g_macros.slots[0];
    slot.keys[0] = 'x';
    slot.count = 1;
    g_macros.repeatCount = 5;
    // The macro has to be playing when the error is set, so that the next getKey meets both. It
    // shows the message, drops the macro with its five rounds of 'x' and returns the 'k' from the
    // keyboard.
    startMacroPlay(slot);
    setError(kErrNotFound);
    fixture.ui.keys.text("k");
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'k');
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(g_errorState.code, kErrNone);
    // A macro stopped by an error ends in the collecting mode, unlike one that has played to its
    // end, which goes to idle.
    EXPECT_EQ(g_macros.mode, kMacroCollecting);
}

TEST(KeyInputTest, TheClockShowsTwelveHourTimeOnceASecond) {
    InputMethodFixture fixture;
    installRecordingHooks();
    g_keyInput.options.clockShown = true;
    // Half a second past 13:05:09, as milliseconds of the day: 47109 * 1000 + 500. The pause of
    // one second then crosses one change of second, to 13:05:10. The hour is shown as 1 with a
    // blank in front.
    setClockMillis(((13 * 60 + 5) * 60 + 9) * 1000LL + 500);
    fixture.ui.keys.pause(1000).text("a");
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'a');
    // Fatal on purpose: the lines below index the first two entries.
    ASSERT_GE(Recorder::clocks.size(), 2u);
    EXPECT_EQ(Recorder::clocks[0], " 1:05:09");
    EXPECT_EQ(Recorder::clocks[1], " 1:05:10");
}

TEST(KeyInputTest, AutoSaveInTheThirtyFirstIdleSecondOnlyWithUnsavedChanges) {
    for (bool modified : {true, false}) {
        SCOPED_TRACE(modified ? "modified" : "unchanged");
        InputMethodFixture fixture;
        installRecordingHooks();
        Recorder::modified = modified;
        g_keyInput.options.autoSaveIdleSeconds = 30;
        setClockMillis(3'600'000);
        // 29.9 seconds stay under the limit of 30, so nothing is saved. The key ends that wait,
        // and the next one, of 30.1 seconds, goes past the limit and saves once if there are
        // unsaved changes.
        fixture.ui.keys.pause(29'900).text("a");
        getKey(0, 0, kCaretText);
        EXPECT_EQ(Recorder::autoSaves, 0);
        fixture.ui.keys.pause(30'100).text("b");
        getKey(0, 0, kCaretText);
        EXPECT_EQ(Recorder::autoSaves, modified ? 1 : 0);
    }
}

// The waits of an idle loop, counted at the front end's wait, and the caret flips seen on the
// screen at each of them (a bar caret at (10, 20)).
struct IdleWaits {
    static inline HeadlessUi* ui = nullptr;
    static inline int waits = 0;
    static inline int flips = 0;
    static inline uint32_t caretPixel = 0;

    // The point lies inside the bar caret, which starts at (10, 20), so its colour changes with
    // each flip.
    static uint32_t readCaretPixel() { return ui->screen.pixel(10, 25); }
    static void count(HeadlessUi& headless) {
        ui = &headless;
        waits = flips = 0;
        // The starting colour is taken here, so the caller must have filled the background first;
        // filling it later would count as a flip.
        caretPixel = readCaretPixel();
        // Takes the place of the front end's wait and hands the timeout on to the scripted
        // keyboard. A flip is noticed at the wait that follows it, so hiding the caret when the
        // key arrives is not counted, as no wait comes after.
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            ++waits;
            const uint32_t pixel = readCaretPixel();
            flips += pixel != caretPixel;
            caretPixel = pixel;
            return ui->keys.wait(timeoutMs);
        };
    }
};

// Two seconds without input: the loop sleeps until the next caret flip or clock second, and
// wakes for nothing else. Beside those wakings there are only the look for input on entry and
// the wait that the key ends. The caret flips every fifth change of bit 3 of the hundredths
// (twelve changes a second, the first at once): five flips in two seconds.
TEST(KeyInputTest, AnIdleWaitWakesOnlyForTheCaretBlinkAndTheClock) {
    struct Case {
        const char* name;
        int caretKind;
        bool clock;
        int flips;
        int clockDraws;
    };
    // The clock starts on a full second, so in two seconds it is drawn at 0, 1 and 2, three times.
    // With the caret as well, 5 flips and 3 draws allow at most 10 waits; with nothing timed the
    // limit is 2.
    const Case cases[] = {
        {"bar caret and clock", 2, true, 5, 3},
        {"bar caret", 2, false, 5, 0},
        {"clock", kCaretNone, true, 0, 3},
        {"nothing timed", kCaretNone, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputMethodFixture fixture;
        installRecordingHooks();
        // The two colours must differ, or swapping them would leave the pixel unchanged and no
        // flip could be seen.
        g_graphics.current.fg = 15;
        g_graphics.current.bg = 0;
        vdFillRect(0, 0, 40, 40, 0);
        g_keyInput.options.clockShown = c.clock;
        setClockMillis(10 * 3'600'000LL);
        fixture.ui.keys.pause(2000).text("a");
        IdleWaits::count(fixture.ui);
        EXPECT_EQ(getKey(10, 20, c.caretKind), 'a');
        EXPECT_EQ(IdleWaits::flips, c.flips);
        EXPECT_EQ(static_cast<int>(Recorder::clocks.size()), c.clockDraws);
        EXPECT_LE(IdleWaits::waits, IdleWaits::flips + c.clockDraws + 2);
    }
}

TEST(KeyInputTest, TheCaretIsDrawnByXorAndHiddenWhenAKeyArrives) {
    InputMethodFixture fixture;
    g_graphics.current.fg = 15; // the caret swaps the text colours
    g_graphics.current.bg = 0;
    vdFillRect(0, 0, 40, 40, 0);
    // The colour with no caret drawn; each hiding below must bring back exactly this value.
    uint32_t before = fixture.ui.screen.pixel(11, 21);
    setClockMillis(0);
    fixture.ui.keys.pause(50).text("a");
    EXPECT_EQ(getKey(10, 20, 4), 'a');
    EXPECT_FALSE(g_keyInput.caretVisible);
    EXPECT_EQ(fixture.ui.screen.pixel(11, 21), before);
    // With false the caret is flipped whatever its state, which here draws it. With true it is
    // only hidden, and drawing by XOR a second time restores the background.
    flipCaret(false);
    EXPECT_TRUE(g_keyInput.caretVisible);
    EXPECT_NE(fixture.ui.screen.pixel(11, 21), before);
    flipCaret(true);
    EXPECT_EQ(fixture.ui.screen.pixel(11, 21), before);
    flipCaret(true); // already hidden: nothing drawn
    EXPECT_EQ(fixture.ui.screen.pixel(11, 21), before);
}

// The text caret is placed in screen pixels: a drawing context left with another origin by the
// last drawing does not move it.
TEST(KeyInputTest, TheTextCaretIsDrawnAtItsScreenPlaceWhateverTheDrawingContext) {
    InputMethodFixture fixture;
    g_graphics.current.fg = 15;
    g_graphics.current.bg = 0;
    vdFillRect(0, 0, 200, 200, 0);
    pushDrawCtx();
    g_graphics.current.originX = 50;
    g_graphics.current.originY = 60;
    // The caret set below covers x 30 to 31 and y 40 to 55, so (31, 45) is inside it. With the
    // origin added it would cover (81, 105) but not (81, 125), and those two pixels would differ.
    const uint32_t before = fixture.ui.screen.pixel(31, 45);
    g_keyInput.caretKind = kCaretText;
    g_keyInput.caret = Rect{30, 40, 2, 16};
    flipCaret(false);
    EXPECT_NE(fixture.ui.screen.pixel(31, 45), before) << "the caret is not at its screen place";
    EXPECT_EQ(fixture.ui.screen.pixel(81, 105), fixture.ui.screen.pixel(81, 125)) << "drawn with the origin added";
    flipCaret(true);
    EXPECT_EQ(fixture.ui.screen.pixel(31, 45), before);
    // Takes back the changed origin, so drawing after this test does not start from (50, 60).
    popDrawCtx(0);
}

TEST(KeyInputTest, DvorakPairRemapsKeysByPosition) {
    InputMethodFixture fixture(kKbdDvorak);
    setKeyboardSlot(1, kKbdDvorak);
    fixture.ui.keys.text("sdf").key(XK_b, kModCtrl);
    std::string got;
    for (int i = 0; i < 4; ++i)
        got += static_cast<char>(getInputKey(0, 0, kCaretText));
    // The keys at s, d and f carry o, e and u on Dvorak, and the b key carries x. The control code
    // follows the remapped letter: x is the 24th letter, 0x18.
    EXPECT_EQ(got, std::string("oeu") + '\x18'); // Ctrl+B gives Ctrl+X
}

} // namespace
} // namespace qel

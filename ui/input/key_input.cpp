/*
 * Delivers the next key to the program, whether it comes from a pushed-back key, a playing macro,
 * the mouse or the keyboard, and does the timed work while it waits. getKey takes the input,
 * remaps it for Dvorak, handles macro and help keys itself and enters the rest in the macro or
 * last-word buffer. When nothing is at hand it goes through idleWait, which sleeps until input or
 * timed work is due, and then takeNextInput. The state is shared in g_keyInput and g_macros:
 * shiftByte, lastWord and compState describe the latest key, so read them before asking for
 * another.
 */
#include "ui/input/key_input.h"

#include "base/clock.h"
#include "base/error_state.h"
#include "base/fatal_exit.h"
#include "base/johab_literal.h"
#include "base/wide_string.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/popup_stack.h"
#include "render/frame_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "ui/input/auto_switch.h"
#include "ui/input/dvorak_remap.h"
#include "ui/input/input_method.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace qel {

using namespace qel::literals;

KeyInputState g_keyInput;

namespace {

constexpr int kBlinkChanges = 5;    // changes of the blink bit from one caret flip to the next
constexpr int kMouseKeyBase = 3837; // key = 3837 + event kind

// Calls a hook if it is installed and otherwise gives the fallback, so callers need no null check
// of their own.
template <typename R, typename... Params, typename... Args>
R callOr(R (*hook)(Params...), R fallback, Args&&... args) {
    return hook ? hook(std::forward<Args>(args)...) : fallback;
}

int cursorIndexNow() {
    return callOr(g_keyInput.hooks.cursorIndex, -1);
}

// This is the state of the bare key; the input method may replace it once the key has gone through
// composition.
void setCompStateOfKey(KeyCode key) {
    g_keyInput.compState = isPrintableKey(key) ? kCompFinished : kCompCommand;
}

bool caretKindShowsView(int caretKind) {
    return caretKind == kCaretText || caretKind == kCaretCell;
}

// True while the last word is being typed again from its own buffer, as opposed to a macro from a
// slot.
bool replayingLastInput() {
    return g_macros.mode == kMacroPlaying && g_macros.current == &g_keyInput.lastInput;
}

void computeCaretRect(int x, int y, int caretKind) {
    KeyInputState& k = g_keyInput;
    Rect r;
    switch (caretKind) {
    case kCaretText:
    case kCaretCell:
    case kCaretCellText:
        // Without a caret position the rectangle is empty; flipCaret then draws nothing and the
        // idle loop does not wake for a blink.
        if (!getTextCaretRect(caretKind, r))
            r = Rect{};
        break;
    case kCaretMarker:
        r = Rect{x, y, 3, 3};
        break;
    case kCaretNone:
        r = Rect{};
        break;
    default:
        // Any other caretKind is itself the caret's width in pixels: 8 gives a caret 8 wide and 16
        // high.
        r = Rect{x, y, caretKind, 16};
        break;
    }
    k.caret = r;
}

// Ends the collection of the last word: its keystroke count stays for retyping.
void endWordCollection() {
    KeyInputState& k = g_keyInput;
    // Idle mode together with a count of 0 is what makes bookkeepKey start a new word at the next
    // key.
    g_macros.mode = kMacroIdle;
    k.keptWordKeys = k.lastInput.count;
    k.lastInput.count = 0;
    g_macros.position = 0;
}

// The keystrokes the character before the cursor took; BackSpace takes them off the word.
int keysOfCodeBeforeCursor(int previousCompState) {
    KeyInputState& k = g_keyInput;
    int code = callOr(k.hooks.codeBeforeCursor, 0);
    // In an open syllable BackSpace takes off one jamo, which was one key, and a code without the
    // top bit counts as one key too. Only a finished syllable needs its keys counted.
    if (previousCompState == kCompComposing || previousCompState == kCompChanged || !(code & 0x8000))
        return 1;
    char keys[kMacroMaxKeys];
    int n = k.lastInput.count;
    for (int i = 0; i < n; ++i)
        keys[i] = static_cast<char>(k.lastInput.keys[static_cast<std::size_t>(i)] & 0xFF);
    return keysOfSyllable(keys, n, isThreeSetKeyboard(hangulKeyboardForCounting()), static_cast<TextCode>(code));
}

void showMacroFull() {
    redrawStatusLine();
    showMsgBox("매크로는 100타까지만 저장됩니다."_jh, kKeyEscape, kKeyEscape, help_topic::kMacroFull);
}

// Step 7 of getKey: the last-input buffer and the macro being recorded or played.
void bookkeepKey(uint16_t rawWord, uint16_t word, uint8_t shiftByte, int previousCompState) {
    KeyInputState& k = g_keyInput;
    MacroState& m = g_macros;
    if (k.wordStart == -1)
        k.wordStart = cursorIndexNow();
    bool restart = k.restartAfterReplay || k.restartAfterSwitch;
    // A word starts when nothing is collected and no macro runs, or at the first key after a
    // replay or a keyboard switch, whose keys must not run on into the next word.
    if ((k.lastInput.count == 0 && m.mode == kMacroIdle) || (restart && m.mode == kMacroCollecting)) {
        m.mode = kMacroCollecting;
        m.current = &k.lastInput;
        k.wordStart = cursorIndexNow();
        if (k.wordStart >= 0 && previousCompState == kCompChanged)
            ++k.wordStart;
        m.position = 0;
        k.lastInput.count = 0;
        k.restartAfterReplay = k.restartAfterSwitch = false;
        k.typedCount = 0;
    }
    bool printable = k.compState == kCompFinished;
    // While a word is collected, a command key ends it, except BackSpace, which shortens it.
    if (m.mode == kMacroCollecting && !printable) {
        KeyCode key = biosWordToKeyCode(rawWord);
        if (key == kKeyBackspace) {
            if (k.lastInput.count > 0) {
                // The limit keeps the count from going below 0 when the character before the
                // cursor took more keys than the buffer holds.
                int n = std::min<int>(keysOfCodeBeforeCursor(previousCompState), k.lastInput.count);
                k.lastInput.count = static_cast<int16_t>(k.lastInput.count - n);
                m.position = k.lastInput.count;
            } else {
                k.wordStart = -1;
            }
        } else {
            endWordCollection();
        }
        return;
    }
    // A recording takes command keys as well, while a collected word takes printable ones only.
    if (m.mode == kMacroRecording || (m.mode == kMacroCollecting && printable)) {
        MacroRec& record = *m.current;
        bool collecting = m.mode == kMacroCollecting;
        if (record.count < kMacroMaxKeys) {
            auto at = static_cast<std::size_t>(record.count);
            // The last word keeps the word as it came from the keyboard, because getKey sends it
            // through the Dvorak remap again on replay. A recorded macro keeps the remapped word
            // and is played without a remap. Storing the other form would remap twice or not at
            // all.
            record.keys[at] = collecting ? rawWord : word;
            record.shiftBytes[at] = shiftByte;
            ++record.count;
            m.position = record.count;
        } else if (!collecting) {
            m.mode = kMacroIdle;
            showMacroFull();
        }
        return;
    }
    if (m.mode == kMacroPlaying) {
        // The key at the old position has just been used. With 3 keys and a repeatCount of 2, the
        // third key sets position back to 0 and repeatsDone to 1, and the sixth ends the macro.
        if (++m.position >= m.current->count) {
            m.position = 0;
            if (++m.repeatsDone >= m.repeatCount) {
                if (m.current == &k.lastInput) {
                    // After a replay the collection goes on with the word still in the buffer; the
                    // flag makes the next key start a new one.
                    m.mode = kMacroCollecting;
                    k.restartAfterReplay = true;
                } else {
                    m.mode = kMacroIdle;
                    k.lastInput.count = 0;
                }
                redrawStatusLine();
            }
        }
    }
}

// Takes one input event, or a key pushed back meanwhile, or the keyboard's word. Returns false when
// the event was consumed here (reading goes on).
enum class Source { Keyboard, Mouse, Selection, Pushed, None };

// Events go first, then a key pushed back during the wait, then the keyboard. None means the event
// was used up here and getKey has to wait again.
Source takeNextInput(uint16_t& word, uint8_t& shiftByte) {
    KeyInputState& k = g_keyInput;
    InputEvent event;
    if (getInputEvent(&event, g_input.queuedKinds, false)) {
        k.lastEventKind = event.kind;
        // The release that ends a list scroll is swallowed once, so it does not reach the caller
        // as a click.
        if (event.kind == kEvButton1Release && k.listScrollHeld) {
            k.listScrollHeld = 0;
            return Source::None;
        }
        if (event.kind == kEvMotion) {
            g_input.pointerX = event.x;
            g_input.pointerY = event.y;
            if (auto hook = k.hooks.pointerMotion)
                hook(event.x, event.y);
            k.pointerMoved = true;
            return Source::None;
        }
        k.mouseX = event.x;
        k.mouseY = event.y;
        k.mouseClicks = event.clicks;
        // This mark tells getKey that the word is already a key code and must not be converted
        // from a keyboard word.
        shiftByte = kMouseShiftByte;
        if (event.kind == kEvSelectionReady) {
            word = kKeySelectionReady;
            return Source::Selection;
        }
        // The right button acts as Esc; isRightButtonEscape can tell the two apart afterwards.
        KeyCode key = event.kind == kEvButton3Press ? kKeyEscape : kMouseKeyBase + event.kind;
        if (event.kind == kEvButton1Press) {
            k.pressX = event.x;
            k.pressY = event.y;
            int width = g_graphics.screen.width;
            // A press in the help corner at the right end of the menu bar becomes F1 if the hook
            // confirms it, and getKey then opens help as for the key.
            if (k.options.menuBarShown && event.x >= width - kHelpCornerWidth && event.y >= 0 &&
                event.y < kHelpCornerHeight && callOr(k.hooks.trackHelpPress, false))
                key = kKeyF1;
        }
        word = static_cast<uint16_t>(key);
        return Source::Mouse;
    }
    if (k.pushedKey) {
        word = static_cast<uint16_t>(k.pushedKey);
        return Source::Pushed;
    }
    word = kbdReadKey();
    shiftByte = g_input.pcShiftByte;
    return Source::Keyboard;
}

} // namespace

void resetKeyInput() {
    // The hooks go as well, so setKeyInputHooks has to follow a reset.
    g_keyInput = KeyInputState{};
    resetMacroState();
}

void setKeyInputHooks(const KeyInputHooks& hooks) {
    g_keyInput.hooks = hooks;
}

// There is room for one key: a second call before the next read replaces the first, and 0 means
// none. getKey hands a waiting key straight back, without the macro and help keys and without
// entering it in a buffer.
void ungetKey(KeyCode key) {
    g_keyInput.pushedKey = key;
    // A pushed-back press has to look like one from the mouse to callers that check the shift
    // byte.
    if (key == kKeyMousePress)
        g_keyInput.shiftByte = kMouseShiftByte;
}

// Only asks and takes nothing. A playing macro counts as a waiting key, so idleWait returns at
// once during playback.
bool isKeyPending() {
    KeyInputState& k = g_keyInput;
    if (g_macros.mode == kMacroPlaying || kbdKeyWaiting())
        return true;
    if (peekInputEvent(nullptr, g_input.queuedKinds, false) || k.pushedKey)
        return true;
    return callOr(k.hooks.moduleKeyPending, false);
}

KeyCode getKey(int x, int y, int caretKind) {
    KeyInputState& k = g_keyInput;
    MacroState& m = g_macros;
    // Kept before the new key overwrites it: bookkeepKey needs to know whether a syllable was open
    // when BackSpace came.
    int previousCompState = k.compState;
    for (;;) {
        if (k.pushedKey) {
            KeyCode key = k.pushedKey;
            k.pushedKey = 0;
            k.lastWord = static_cast<uint16_t>(key);
            setCompStateOfKey(key);
            return key;
        }
        for (;;) {
            if (caretKindShowsView(caretKind)) {
                // A macro that runs once is shown key by key; a repeated one, or the replay of the
                // last word, asks for no repaint between its keys.
                bool repaint = !(m.mode == kMacroPlaying && m.repeatCount != 1) && !replayingLastInput();
                updateDocView(caretKind, repaint);
            }
            if (g_errorState.code != kErrNone || g_errorState.notice != kNoticeNone)
                reportError();

            uint16_t rawWord = 0;
            uint8_t shiftByte = 0;
            bool fromKeyboard = false;
            // Macro keys come without a wait, so the idle work and mouse events do not get a turn
            // between them.
            if (m.mode == kMacroPlaying && m.current && m.position < m.current->count) {
                auto at = static_cast<std::size_t>(m.position);
                rawWord = m.current->keys[at];
                shiftByte = m.current->shiftBytes[at];
                // A replayed last word holds raw keyboard words and has to pass the Dvorak remap
                // below like typed ones.
                fromKeyboard = m.current == &k.lastInput;
            } else {
                // Pointer motion is let in only while no popup is open or a zone tip shows. The
                // old set of kinds is put back after the wait, so the setting does not leak to
                // other readers.
                uint32_t savedKinds = g_input.queuedKinds;
                if (openPopupCount() == 0 || callOr(k.hooks.zoneTipShown, false))
                    g_input.queuedKinds |= inputKindBit(kEvMotion);
                Source source = Source::None;
                while (source == Source::None) {
                    if (!inputCanArrive() && !isKeyPending()) {
                        // Nobody can ever type: the wait ends at once as if Esc was pressed, so
                        // every question takes its cancel answer instead of waiting forever.
                        rawWord = kKeyEscape;
                        source = Source::Pushed;
                        break;
                    }
                    idleWait(x, y, caretKind);
                    source = takeNextInput(rawWord, shiftByte);
                    // The next idleWait reads this: after mere pointer motion it keeps the blink
                    // phase and the idle count running instead of starting afresh.
                    k.lastWaitMotionOnly = source == Source::None && k.lastEventKind == kEvMotion;
                }
                g_input.queuedKinds = savedKinds;
                if (auto hook = k.hooks.closeZoneTip)
                    hook();
                if (source == Source::Selection) {
                    k.shiftByte = kMouseShiftByte;
                    k.compState = kCompCommand;
                    return kKeySelectionReady;
                }
                if (source == Source::Pushed) {
                    k.pushedKey = 0;
                    // A key pushed back during the wait counts as a command whatever its code,
                    // unlike one found at the top of getKey, which is judged by its code.
                    k.compState = kCompCommand;
                    return rawWord;
                }
                fromKeyboard = source == Source::Keyboard;
            }

            uint16_t word = rawWord;
            if (fromKeyboard && pairUsesDvorak()) {
                int kbd = currentKeyboard();
                // Tells the remap whether printable keys are to move as well: on keyboards 5, 7,
                // 10 and 11, and wherever a key is awaited without a caret.
                bool printable = kbd == 5 || kbd == 7 || kbd == 10 || kbd == 11 || caretKind == kCaretNone;
                word = remapDvorakWord(rawWord, shiftByte, printable);
                // A remapped word of 0 stands for no key, so reading goes on.
                if (word == 0)
                    continue;
            }
            k.shiftByte = shiftByte;
            k.lastWord = word;
            KeyCode key = shiftByte == kMouseShiftByte ? word : biosWordToKeyCode(word);
            setCompStateOfKey(key);

            // A successful retype comes back as Shift+space, which getInputKey handles as a
            // keyboard switch. Otherwise the collected word is dropped and reading goes on.
            if (key == kKeyAltEquals) {
                if (retypeLastWord())
                    return kKeyShiftSpace;
                m.mode = kMacroIdle;
                k.lastInput.count = 0;
                redrawStatusLine();
                continue;
            }
            // Starting a macro returns no key; the next turn of the loop takes its first one from
            // the slot. While a macro dialog is open these keys go through to it.
            if (key >= kKeyAlt1 && key <= kKeyAltMinus && m.mode != kMacroInDialog) {
                playMacroSlot(key);
                redrawStatusLine();
                continue;
            }
            if ((key == kKeyAltB || key == kKeyAltZ) && m.mode != kMacroInDialog && !g_editorModes.readOnlyWindow &&
                !k.options.mailMode) {
                // The dialogs read keys through the input method too: the syllable the caller is
                // composing, and the key state it reads back, wait until they are closed.
                const HangulComposer composer = std::exchange(g_inputMethod.composer, HangulComposer{});
                const int compState = std::exchange(k.compState, kCompFinished);
                const uint8_t keptShift = k.shiftByte;
                const uint16_t keptWord = k.lastWord;
                macroCmd(key == kKeyAltB ? 0 : 1);
                // Put back after the dialog, which may have composed syllables of its own in the
                // same composer.
                g_inputMethod.composer = composer;
                k.compState = compState;
                k.shiftByte = keptShift;
                k.lastWord = keptWord;
                previousCompState = compState;
                redrawStatusLine();
                continue;
            }
            // With helpPass set F1 is an ordinary key, which waitKeyNoHelp uses. Otherwise help
            // opens and the outer loop looks first for a key that it pushed back.
            if ((key == kKeyF1 || key == kKeyCtrlF1) && !k.helpPass) {
                if (auto hook = k.hooks.openHelp)
                    hook(key == kKeyCtrlF1 ? 1 : 0);
                break; // back to the pushed-back key
            }

            // The keys handled above have left the loop by now, so they do not end up in a
            // recording or in the last word.
            bookkeepKey(rawWord, word, shiftByte, previousCompState);
            g_graphics.macroRepeating = m.mode == kMacroPlaying && m.repeatCount > 1;

            if (key == kKeyAltPadPlus || key == kKeyPictureOut) {
                if (auto hook = k.hooks.pictureOutKey)
                    hook(key);
                continue;
            }
            return key;
        }
    }
}

KeyCode waitForKeys(KeyCode key1, KeyCode key2, int x, int y, int caretKind) {
    for (;;) {
        KeyCode key = getKey(x, y, caretKind);
        // Letters are compared and returned in upper case, so pass capitals: typing 'y' matches
        // 'Y'. A key1 of -1 accepts any key, and Esc ends the wait in every case.
        if (key >= 0 && key < 0x10000)
            key = toUpperCode(static_cast<TextCode>(key));
        if (key1 == -1 || key == key1 || key == key2 || key == kKeyEscape)
            return key;
    }
}

KeyCode waitKey() {
    return getKey(0, 0, kCaretNone);
}

KeyCode waitKeyNoHelp() {
    KeyInputState& k = g_keyInput;
    // The old value is put back rather than false, so a call made while help is already passed
    // through leaves that setting alone.
    bool saved = k.helpPass;
    k.helpPass = true;
    KeyCode key = getKey(0, 0, kCaretNone);
    k.helpPass = saved;
    return key;
}

namespace {

bool caretInScreenPixels(int caretKind) {
    return caretKind == kCaretText || caretKind == kCaretCell || caretKind == kCaretCellText;
}

} // namespace

// Judges the latest key by what it left in g_keyInput, so call it before the next wait, which
// clears lastEventKind.
bool isRightButtonEscape(KeyCode key) {
    const KeyInputState& input = g_keyInput;
    return key == kKeyEscape && input.shiftByte == kMouseShiftByte && input.lastEventKind == kEvButton3Press;
}

// The caret is drawn by XOR: the same rectangle drawn a second time restores the picture. The
// rectangle must therefore stay the same while the caret is visible, and caretVisible must tell
// truly which of the two states is on screen.
void flipCaret(bool hideOnly) {
    KeyInputState& k = g_keyInput;
    if (hideOnly && !k.caretVisible)
        return;
    if (callOr(k.hooks.zoneTipShown, false))
        return;
    const Rect& r = k.caret;
    if (!isRectEmpty(r)) {
        // The text carets come in screen pixels, whatever drawing context the last drawing left;
        // a dialog's caret stands in the context of the dialog that asks for the key.
        const bool onScreen = caretInScreenPixels(k.caretKind);
        if (onScreen) {
            // Paired with popDrawCtx below, so that whoever was drawing finds its own origin and
            // clip again.
            pushDrawCtx();
            DrawState& state = g_graphics.current;
            const DrawState& screen = g_graphics.defaultState;
            state.originX = screen.originX;
            state.originY = screen.originY;
            setDrawClip(screen.clipX, screen.clipY, screen.clipW, screen.clipH);
        }
        vdXorRect(r.x, r.y, r.w, r.h);
        // The second XOR undoes the inside and leaves a frame 3 pixels thick: of 20 by 16 pixels,
        // 14 by 10 are restored. With 6 or less in either direction there is no inside, and the
        // block stays solid.
        if ((k.caretKind == kCaretCellText || k.caretKind == kCaretCell) && r.w > 6 && r.h > 6)
            vdXorRect(r.x + 3, r.y + 3, r.w - 6, r.h - 6);
        if (onScreen)
            popDrawCtx(0);
    }
    k.caretVisible = !k.caretVisible;
}

int docToPixels(int v) {
    // A scale not yet set, or a bad one, falls back to the default, which also rules out a
    // division by 0. The result is cut toward 0.
    int units = g_graphics.unitsPerPixel > 0 ? g_graphics.unitsPerPixel : kDefaultUnitsPerPixel;
    return v / units;
}

namespace {

void drawClock(const TimeOfDay& now) {
    if (!g_keyInput.options.clockShown || !g_graphics.statusLineShown)
        return;
    // Twelve-hour form without a mark for the half of the day: 13 shows as 1, 12 stays 12 and
    // midnight shows as 0.
    char text[40];
    std::snprintf(text, sizeof text, "%2d:%02d:%02d", now.hour > 12 ? now.hour - 12 : now.hour, now.minute % 60,
                  now.second % 60);
    drawStatusClock(text);
}

void autoSaveWhenDue(int seconds) {
    KeyInputState& k = g_keyInput;
    bool due = false;
    if (k.options.autoSaveIdleSeconds != 0) {
        k.idleSeconds += seconds;
        // Strictly more: a setting of 30 saves at the 31st idle second, and msUntilIdleWork adds 1
        // to match.
        due = k.idleSeconds > k.options.autoSaveIdleSeconds;
    }
    if (k.options.autoSaveMinutes != 0 && k.minuteCounter >= k.options.autoSaveMinutes)
        due = true;
    if (!due)
        return;
    // Both counts start again even if the document turns out unmodified, so the next check comes
    // after a full interval.
    k.idleSeconds = 0;
    k.minuteCounter = 0;
    if (callOr(k.hooks.docModified, false))
        if (auto hook = k.hooks.autoSaveDoc)
            hook();
}

// Bit 3 of the hundredths of a second changes every 80 ms from 80 to 960 ms: twelve times a
// second, the last change of a second 120 ms before the first of the next.
constexpr int kBlinkChangeMs = 80;
constexpr int kBlinkChangesPerSecond = 12;
constexpr int kSecondsPerDay = 86'400;
constexpr int kMinutesPerDay = 1'440;

int secondOfDay(const TimeOfDay& t) {
    return (t.hour * 60 + t.minute) * 60 + t.second;
}

int64_t millisOfDay(const TimeOfDay& t) {
    return int64_t{secondOfDay(t)} * 1000 + t.millis;
}

int64_t countBlinkChanges(const TimeOfDay& t) {
    // The last step of a second and the start of the next give the same count, so the numbers run
    // on without a gap: 10.970 s gives 120 + 12 = 132, and 11.000 s gives 132 + 0.
    return int64_t{secondOfDay(t)} * kBlinkChangesPerSecond +
           std::min(t.millis / kBlinkChangeMs, kBlinkChangesPerSecond);
}

// Milliseconds from t until n (>= 1) more changes of the blink bit have happened.
int64_t msUntilBlinkChanges(const TimeOfDay& t, int n) {
    // At 10.500 s the count is 126; for n = 1 the change sought is number 126, the seventh of
    // second 10, at 10.560 s, so the answer is 60.
    const int64_t change = countBlinkChanges(t) + n - 1; // counted from 0
    const int64_t second = change / kBlinkChangesPerSecond;
    return second * 1000 + (change % kBlinkChangesPerSecond + 1) * kBlinkChangeMs - millisOfDay(t);
}

// Milliseconds from t until the n-th (>= 1) next start of a second, or of a minute.
int64_t msUntilSeconds(const TimeOfDay& t, int n) {
    // At 250 ms into a second, n = 3 gives 750 + 2000 = 2750.
    return (1000 - t.millis) + int64_t{n - 1} * 1000;
}

int64_t msUntilMinutes(const TimeOfDay& t, int n) {
    // At 45.5 s into a minute, n = 2 gives 15000 - 500 + 60000 = 74500.
    return (60 - t.second) * int64_t{1000} - t.millis + int64_t{n - 1} * 60'000;
}

// Whether the work done once a second has something to do: the clock to draw, the view to
// repaint, frames to draw, the equation pane.
bool secondWorkWaits(int caretKind) {
    // These conditions mirror what runIdleWork does once a second. Work added there needs its
    // condition here, or the loop may sleep past it.
    const KeyInputState& k = g_keyInput;
    if (k.options.clockShown && g_graphics.statusLineShown)
        return true;
    if ((caretKind == kCaretText || caretKind == kCaretCell) && isRepaintPending())
        return true;
    return caretKind == kCaretText && (hasPendingFrames() || g_repaint.equationFrame);
}

// How long the idle loop may sleep before timed work is due: 0 for now, -1 when only input can
// give it work.
int msUntilIdleWork(int caretKind) {
    const KeyInputState& k = g_keyInput;
    // A fresh wait has no times to count from yet, so the first turn runs at once and sets them.
    if (k.lastBlinkChange < 0 || k.lastSecond < 0)
        return 0;
    const TimeOfDay now = readTimeOfDay();
    int64_t sleep = -1;
    // Keeps the earliest of the times given; one already past counts as 0, so it cannot be taken
    // for the -1 that means no timed work.
    const auto due = [&sleep](int64_t ms) {
        ms = std::max<int64_t>(ms, 0);
        sleep = sleep < 0 ? ms : std::min(sleep, ms);
    };
    // A caret that never shows, or a cell caret already on, has no flip to wait for.
    const bool cellCaretOn = caretKind == kCaretCell && k.caretVisible;
    // Waits for the flip, not for each change of the bit: with blinkPhase at 2, three more changes
    // are needed.
    if (caretKind != kCaretNone && !cellCaretOn && !isRectEmpty(k.caret))
        due(msUntilBlinkChanges(now, std::max(kBlinkChanges - k.blinkPhase, 1)));
    if (secondWorkWaits(caretKind))
        due(msUntilSeconds(now, 1));
    if (caretKind == kCaretText) {
        if (k.options.autoSaveIdleSeconds != 0)
            due(msUntilSeconds(now, std::max(k.options.autoSaveIdleSeconds + 1 - k.idleSeconds, 1)));
        if (k.options.autoSaveMinutes != 0) {
            const int minutes = k.options.autoSaveMinutes - k.minuteCounter;
            // When the minutes are already up, the next second is soon enough, because runIdleWork
            // looks at auto-save once a second.
            due(minutes > 0 ? msUntilMinutes(now, minutes) : msUntilSeconds(now, 1));
        }
    }
    return static_cast<int>(std::min<int64_t>(sleep, std::numeric_limits<int>::max()));
}

// The timed work of a turn at the time of day it finds: the caret blink, and once a second the
// clock, the minute count, a pending repaint, pending frames and auto-save. Counts take in every
// change since the last turn, however long the loop slept.
void runIdleWork(int x, int y, int caretKind) {
    KeyInputState& k = g_keyInput;
    const TimeOfDay now = readTimeOfDay();
    const int64_t changes = countBlinkChanges(now);
    if (changes != k.lastBlinkChange) {
        // Past midnight the count starts again from 0.
        const bool fresh = k.lastBlinkChange < 0 || changes < k.lastBlinkChange;
        const int64_t passed = fresh ? 1 : changes - k.lastBlinkChange;
        k.lastBlinkChange = changes;
        // The limit means that a long sleep brings one flip at most, and it keeps the sum small
        // before the cast.
        k.blinkPhase += static_cast<int>(std::min<int64_t>(passed, kBlinkChanges));
        if (k.blinkPhase >= kBlinkChanges) {
            k.blinkPhase = 0;
            // A cell caret is switched on once and then stays on; the others blink.
            if (caretKind != kCaretNone && !(caretKind == kCaretCell && k.caretVisible))
                flipCaret(false);
        }
    }
    const int second = secondOfDay(now);
    if (second == k.lastSecond)
        return;
    // The remainder carries the count over midnight: from second 86399 to second 1 is (1 - 86399 +
    // 86400) % 86400 = 2. The first turn of a wait counts as one second.
    const int seconds = k.lastSecond < 0 ? 1 : (second - k.lastSecond + kSecondsPerDay) % kSecondsPerDay;
    k.lastSecond = second;
    const int minute = second / 60;
    if (minute != k.lastMinute) {
        k.minuteCounter += k.lastMinute < 0 ? 1 : (minute - k.lastMinute + kMinutesPerDay) % kMinutesPerDay;
        k.lastMinute = minute;
    }
    drawClock(now);
    if ((caretKind == kCaretText || caretKind == kCaretCell) && isRepaintPending()) {
        // The caret must come off before the repaint; XORed later over the new picture, the old
        // rectangle would leave a mark instead of vanishing.
        flipCaret(true);
        repaintView(true);
        if (caretKind == kCaretCell) {
            // The repaint may have moved the cell, so the caret that is drawn next needs its new
            // place.
            computeCaretRect(x, y, caretKind);
            return;
        }
    }
    if (caretKind != kCaretText)
        return;
    drawPendingFrames();
    repaintEqnPreview();
    autoSaveWhenDue(seconds);
}

} // namespace

void idleWait(int x, int y, int caretKind) {
    KeyInputState& k = g_keyInput;
    // Starts the counts afresh after real input. A wait that ended in pointer motion alone goes on
    // with them, or moving the mouse would hold up the blink and the idle auto-save.
    if (!k.lastWaitMotionOnly) {
        k.lastBlinkChange = -1;
        k.lastSecond = -1;
        k.idleSeconds = 0;
        // One short of kBlinkChanges: the first turn counts as one change, so the caret appears at
        // once instead of after a full blink.
        k.blinkPhase = 4;
        k.caretVisible = false;
    }
    // Cleared so that, once the wait is over, getKey does not mistake the kind of an earlier event
    // for a new one.
    k.lastEventKind = 0;
    k.caretKind = caretKind;
    computeCaretRect(x, y, caretKind);
    if (caretKind == kCaretText)
        redrawStatusRight();

    bool inputArrived = false;
    for (;;) {
        copyBackExposed();
        // Checked before any sleep, since a macro or a pushed-back key gives no input event to
        // wake the loop. The caret is taken off here so that the caller draws on the bare picture.
        if (isKeyPending()) {
            closeDigitLabels();
            if (k.lastEventKind != kEvMotion)
                flipCaret(true);
            k.pointerMoved = false;
            return;
        }
        // The labels follow the Shift keys as they are held, so the state is looked at on each
        // turn and not just when a key arrives.
        if (g_input.pcShiftByte & (kPcLeftShift | kPcRightShift))
            drawDigitLabels();
        else
            closeDigitLabels();
        // After input the next turn comes without sleeping, so that what the event started (an
        // exposure to repair, a resize) is done before the loop sleeps again.
        if (!inputArrived)
            noteKeyWait();
        inputArrived = waitForInput(inputArrived ? 0 : msUntilIdleWork(caretKind)) != 0;
        runIdleWork(x, y, caretKind);
    }
}

void openKeyboard() {
    // openInput gives null on success and otherwise the message with which the program ends.
    if (const char* error = openInput())
        fatalExit(error);
}

// This and the functions below call through the driver table in g_input.kbd, passing its own ctx.
// They do not check the pointers, so the table has to be filled before the first call.
void kbdClose() {
    g_input.kbd.kdClose(g_input.kbd.ctx);
}

void kbdStart() {
    g_input.kbd.kdStart(g_input.kbd.ctx);
}

void kbdStop() {
    g_input.kbd.kdStop(g_input.kbd.ctx);
}

uint16_t kbdReadKey() {
    return static_cast<uint16_t>(g_input.kbd.kdReadKey(g_input.kbd.ctx));
}

bool kbdKeyWaiting() {
    return g_input.kbd.kdKeyWaiting(g_input.kbd.ctx) != 0;
}

} // namespace qel

/*
 * Plays a prepared queue of words, events and pauses to the program. The builder calls append to
 * it and sendKey puts a key in front; the reading side acts on the head entry, so a pause there
 * holds back what follows until wait has used it up. Words are returned to the caller with their
 * shift byte left in g_input, while events go through the input event queue. The table that open
 * fills keeps a plain pointer to this object, which must therefore outlive the table's use.
 */
#include "gfx/scripted_keyboard.h"

#include "base/clock.h"
#include "gfx/input_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qel {

namespace {

ScriptedKeyboard* self(void* ctx) {
    return static_cast<ScriptedKeyboard*>(ctx);
}

// Reads past the end of a script after which the run is ended (abort) instead of being left
// spinning in a loop that ignores the exhausted word.
constexpr int kMaxOverruns = 10000;

int noOp(void*) {
    return 0;
}

void requireLayout(const ScriptKeyboardLayout& layout) {
    if (layout.keyWord && layout.keyOfChar)
        return;
    std::fputs("ScriptedKeyboard: a key was named on a keyboard made without a layout\n", stderr);
    std::abort();
}

} // namespace

ScriptedKeyboard& ScriptedKeyboard::word(uint16_t biosWord, uint8_t shiftByte) {
    m_script.push_back(Entry{Kind::Word, biosWord, shiftByte, 0, 0, 0, 0, {}});
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::key(uint32_t keysym, unsigned modifiers) {
    requireLayout(m_layout);
    return word(m_layout.keyWord(keysym, modifiers), pcShiftByteOf(modifiers));
}

void ScriptedKeyboard::sendKey(uint32_t keysym, unsigned modifiers) {
    // The key goes ahead even of a pause at the head, so it can be read at once; of two keys sent
    // before either is read, the second comes out first.
    requireLayout(m_layout);
    m_script.push_front(
        Entry{Kind::Word, m_layout.keyWord(keysym, modifiers), pcShiftByteOf(modifiers), 0, 0, 0, 0, {}});
}

ScriptedKeyboard& ScriptedKeyboard::text(std::string_view ascii) {
    requireLayout(m_layout);
    for (char c : ascii) {
        // Both are reset for each character, so modifiers of one never carry over to the next.
        uint32_t keysym = 0;
        unsigned modifiers = 0;
        m_layout.keyOfChar(c, &keysym, &modifiers);
        key(keysym, modifiers);
    }
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::mouse(int kind, int x, int y) {
    m_script.push_back(Entry{Kind::Event, 0, 0, kind, x, y, 0, {}});
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::click(int x, int y) {
    return mouse(kEvButton1Press, x, y).mouse(kEvButton1Release, x, y);
}

ScriptedKeyboard& ScriptedKeyboard::selectionReady(std::vector<TextCode> text) {
    m_script.push_back(
        Entry{Kind::Event, 0, 0, kEvSelectionReady, g_input.pointerX, g_input.pointerY, 0, std::move(text)});
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::pause(int ms) {
    // Dropping zero and negative lengths keeps pauseMs above 0 in every queued pause, so each step
    // in wait is at least 1.
    if (ms > 0)
        m_script.push_back(Entry{Kind::Pause, 0, 0, 0, 0, 0, ms, {}});
    return *this;
}

const char* ScriptedKeyboard::open(KbdDriverOps* ops) {
    *ops = KbdDriverOps{};
    ops->ctx = this;
    ops->kdClose = noOp;
    ops->kdStart = noOp;
    ops->kdStop = noOp;
    ops->kdReadKey = [](void* ctx) { return self(ctx)->readKey(); };
    ops->kdKeyWaiting = [](void* ctx) { return self(ctx)->keyWaiting(); };
    return nullptr;
}

// Takes one event per call; with a word, a pause or nothing at the head it returns false and
// changes nothing.
bool ScriptedKeyboard::dispatchHeadEvent() {
    if (m_script.empty() || m_script.front().kind != Kind::Event)
        return false;
    Entry entry = std::move(m_script.front());
    m_script.pop_front();
    // A selection notice leaves the pointer alone, and one without text keeps the text that
    // arrived earlier.
    if (entry.eventKind == kEvSelectionReady) {
        if (!entry.pastedText.empty())
            m_pastedText = std::move(entry.pastedText);
    } else {
        g_input.pointerX = entry.x;
        g_input.pointerY = entry.y;
    }
    InputEvent event;
    event.kind = entry.eventKind;
    queueInputEvent(event);
    return true;
}

int ScriptedKeyboard::keyWaiting() {
    if (m_script.empty())
        return m_exhaustedWord != 0;
    const Entry& head = m_script.front();
    if (head.kind == Kind::Word) {
        // Looking at a word does not consume it, but its shift byte is already published for code
        // that checks the modifiers before reading.
        g_input.pcShiftByte = head.shiftByte;
        return 1;
    }
    dispatchHeadEvent(); // like the X driver: other events are handled and no key is waiting
    return 0;
}

int ScriptedKeyboard::readKey() {
    if (m_script.empty() || m_script.front().kind != Kind::Word) {
        if (m_script.empty()) {
            // A loop that ignores the exhausted word would read it for ever: end the run loudly.
            if (++m_overruns > kMaxOverruns) {
                std::fputs("ScriptedKeyboard: keys read long past the end of the script; a loop does not end\n",
                           stderr);
                std::abort();
            }
            return m_exhaustedWord;
        }
        // An event or a pause is at the head: it stays there, and 0 stands for no key.
        return 0;
    }
    Entry entry = m_script.front();
    m_script.pop_front();
    g_input.pcShiftByte = entry.shiftByte;
    ++m_wordsRead;
    return entry.biosWord;
}

void ScriptedKeyboard::discardArrived() {
    while (!m_script.empty() && m_script.front().kind != Kind::Pause) {
        const Entry& head = m_script.front();
        // dispatchHeadEvent removes the entry itself, so both branches shorten the script and the
        // loop ends.
        if (head.kind == Kind::Event && head.eventKind == kEvSelectionReady)
            dispatchHeadEvent();
        else
            m_script.pop_front();
    }
}

int ScriptedKeyboard::pollMouse() {
    return dispatchHeadEvent() ? 1 : 0;
}

std::vector<TextCode> ScriptedKeyboard::takePastedText() {
    return std::exchange(m_pastedText, {});
}

int ScriptedKeyboard::wait(int timeoutMs) {
    if (m_script.empty() || m_script.front().kind != Kind::Pause)
        return 1; // input, or the exhausted word, is there at once
    Entry& head = m_script.front();
    // With a pause of 100 and a timeout of 30 the step is 30, 70 remain and the result is 0. A
    // timeout of 0 counts as 1 ms, so a caller that only polls still gets through the pause.
    int step = timeoutMs < 0 ? head.pauseMs : std::min(std::max(timeoutMs, 1), head.pauseMs);
    // With a clock that is not manual the pause is still counted down, without sleeping here.
    if (g_clock.manual)
        advanceClock(step);
    head.pauseMs -= step;
    if (head.pauseMs <= 0)
        m_script.pop_front();
    // Looks at the new head, so a second pause directly behind the first still reports that
    // nothing has arrived.
    return m_script.empty() || m_script.front().kind != Kind::Pause;
}

} // namespace qel

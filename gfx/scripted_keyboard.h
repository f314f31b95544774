// The scripted keyboard driver: a queue of key words, mouse events, selection notices and pauses
// that a test writes beforehand and the program then reads through the keyboard table and the
// input event queue, exactly as it would read them from the X front end.
#pragma once

#include "base/text_code.h"
#include "gfx/driver_ops.h"
#include "gfx/key_code.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace qel {

// The keyboard whose keys a script names: the word a key (the keysym of the front end being
// imitated) gives with KeyModifier bits, and the key with the modifiers that types an ASCII
// character. The X front end's key table has the US keyboard it reads at run time.
struct ScriptKeyboardLayout {
    uint16_t (*keyWord)(uint32_t keysym, unsigned modifiers) = nullptr;
    void (*keyOfChar)(char ch, uint32_t* keysym, unsigned* modifiers) = nullptr;
};

class ScriptedKeyboard {
public:
    // What kdReadKey gives once the script is used up (Esc unless changed); each such read counts
    // as an overrun. With 0 an exhausted script has no key waiting.
    static constexpr uint16_t kDefaultExhaustedWord = 0x011B;

    // Without a layout a script holds words, events and pauses only: naming a key ends the program.
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(const ScriptKeyboardLayout& layout) : m_layout(layout) {}
    ScriptedKeyboard(const ScriptedKeyboard&) = delete;
    ScriptedKeyboard& operator=(const ScriptedKeyboard&) = delete;

    // A BIOS word as the keyboard driver delivers it, with the PC shift byte beside it.
    ScriptedKeyboard& word(uint16_t biosWord, uint8_t shiftByte = 0);
    // A key of the layout: keysym (XK_...) with KeyModifier bits.
    ScriptedKeyboard& key(uint32_t keysym, unsigned modifiers = 0);
    // A key the program sends to its own window (a dialog's button standing for a key): it arrives
    // before the rest of the script, as it would before keys the user had not pressed yet.
    void sendKey(uint32_t keysym, unsigned modifiers);
    // ASCII text typed on the layout ('\n' and '\r' Return, '\t' Tab, '\b' BackSpace, '\x1b' Esc).
    ScriptedKeyboard& text(std::string_view ascii);
    // A mouse event of an InputEventKind at a window position.
    ScriptedKeyboard& mouse(int kind, int x, int y);
    // Button-1 press and release at one position.
    ScriptedKeyboard& click(int x, int y);
    // The notice that text from another program arrived (kind 13). Like the X front end, the
    // keyboard keeps the last text that arrived (lines ending in 13) until the program takes it.
    ScriptedKeyboard& selectionReady(std::vector<TextCode> text = {});
    // A pause: nothing arrives until the idle loop has waited this long on the program's clock,
    // which the wait advances when the clock is manual. A wait without a time limit waits out the
    // whole pause.
    ScriptedKeyboard& pause(int ms);

    void setExhaustedWord(uint16_t biosWord) { m_exhaustedWord = biosWord; }
    bool empty() const { return m_script.empty(); }
    std::size_t pending() const { return m_script.size(); }
    // Key reads past the end of the script.
    int overruns() const { return m_overruns; }
    int wordsRead() const { return m_wordsRead; }
    void clear() { m_script.clear(); }

    // Fills the keyboard table; what FrontEnd::openKeyboard calls.
    const char* open(KbdDriverOps* ops);
    int keyWaiting();
    int readKey();
    int pollMouse();
    int wait(int timeoutMs);
    // What FrontEnd::discardInput calls: the keys and mouse events before the next pause (those that
    // have arrived) are dropped, a selection notice among them is queued as it arrives.
    void discardArrived();
    // The last text that arrived with a selection notice; forgotten once taken.
    std::vector<TextCode> takePastedText();

private:
    enum class Kind { Word, Event, Pause };
    struct Entry {
        Kind kind;
        uint16_t biosWord;
        uint8_t shiftByte;
        int eventKind;
        int x, y;
        int pauseMs;
        std::vector<TextCode> pastedText; // a selection notice's
    };

    // Moves a mouse or selection entry at the head into the input queue.
    bool dispatchHeadEvent();

    ScriptKeyboardLayout m_layout;
    std::deque<Entry> m_script;
    std::vector<TextCode> m_pastedText;
    uint16_t m_exhaustedWord = kDefaultExhaustedWord;
    int m_overruns = 0;
    int m_wordsRead = 0;
};

} // namespace qel

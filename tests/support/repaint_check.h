// The screen a user works on against a truth: at every idle wait of the editor for a key (the
// main loop's and the table key loop's), the screen the editor drew step by step is compared with
// a full repaint of the same state drawn from nothing, the status line included. A difference keeps
// both images under the build directory (repaint-diff/) and is reported with their paths; the
// screen the editor drew is put back afterwards, so the session goes on as it would have.
#pragma once

#include "gfx/memory_video.h"
#include "gfx/pixel_image.h"
#include "gfx/rect.h"
#include "gfx/scripted_keyboard.h"

#include <string>
#include <vector>

namespace qel::test {

class RepaintCheck {
public:
    RepaintCheck() = default;
    ~RepaintCheck() { disarm(); }
    RepaintCheck(const RepaintCheck&) = delete;
    RepaintCheck& operator=(const RepaintCheck&) = delete;

    // From now on the idle waits of the editor compare: the screen as it stood at the last wait
    // before each next key; `name` names the images kept.
    void arm(MemoryVideo& screen, ScriptedKeyboard& keys, const std::string& name);
    void disarm();

    // Waits at which the two screens were compared, and one line per wait where they differed.
    int comparisons() const { return m_comparisons; }
    const std::vector<std::string>& failures() const { return m_failures; }
    // The screen as the editor drew it at the last comparison (without the caret), and the caret
    // it showed then (screen pixels; empty for none).
    const PixelImage& lastIncremental() const { return m_lastIncremental; }
    const Rect& lastCaret() const { return m_lastCaret; }

    // The full repaint of the current state: the menu bar (its titles' states computed again),
    // toolbox, rulers and status line drawn again and the document view cleared and repainted whole.
    static void drawEverything();

private:
    // The screens of the last wait after a key: what is compared is how the screen stood when the
    // editor went on to the next key, the idle work done.
    struct Result {
        int word = -1; // keys read before the wait
        PixelImage incremental;
        PixelImage full;
    };

    static int waitForInput(void* context, int timeoutMs);
    void compareNow();
    // Compares the pending incremental screen with its full repaint and records the verdict.
    void judgePending();

    int (*m_previousWait)(void*, int) = nullptr;
    MemoryVideo* m_screen = nullptr;
    ScriptedKeyboard* m_keys = nullptr;
    std::string m_name;
    Result m_pending;
    int m_comparisons = 0;
    std::vector<std::string> m_failures;
    PixelImage m_lastIncremental;
    Rect m_lastCaret;
};

} // namespace qel::test

// Drives the input method headless: a scripted keyboard and a small text that takes each result the
// way the typing routine does (insert on states 0 and 2, replace on 3 and 5, Del removes the letter
// being composed), so tests can compare what was committed.
#pragma once

#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/status_line_hooks.h"
#include "tests/support/headless_ui.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_files.h"

#include <string>
#include <string_view>
#include <vector>

namespace qel::test {

struct InputResult {
    int code;
    int state;
    bool operator==(const InputResult&) const = default;
};

// The code of one Hangul syllable or compatibility jamo.
inline TextCode hangulCode(char32_t ch) {
    return johabOfCodePoint(ch);
}

class InputMethodFixture {
public:
    explicit InputMethodFixture(int keyboard = kKbdHangul2) { setCurrentKeyboard(keyboard); }

    // Reads results while the script has keys or a pending result remains.
    std::vector<InputResult> type(std::string_view keys) {
        ui.keys.text(keys);
        std::vector<InputResult> results;
        while (!ui.keys.empty() || g_inputMethod.composer.hasPending() || g_inputMethod.pendingKana) {
            int code = getInputKey(0, 0, kCaretNone);
            int state = g_keyInput.compState;
            results.push_back({code, state});
            take(code, state);
        }
        return results;
    }

    // Applies one result to the text as the typing routine would.
    void take(int code, int state) {
        switch (state) {
        case kCompFinished:
            if (code >= 32)
                text.push_back(static_cast<TextCode>(code));
            break;
        case kCompStarted:
            text.push_back(static_cast<TextCode>(code));
            g_keyInput.compState = kCompComposing;
            break;
        case kCompChanged:
        case kCompEnded:
            if (!text.empty())
                text.back() = static_cast<TextCode>(code);
            break;
        default:
            if ((code == kKeyDel || code == kKeyBackspace) && !text.empty())
                text.pop_back();
            break;
        }
    }

    std::u32string textUnicode() const {
        std::u32string out;
        for (TextCode c : text)
            out += textCodeToUnicode(c);
        return out;
    }

    HeadlessUi ui;
    std::vector<TextCode> text;
};

} // namespace qel::test

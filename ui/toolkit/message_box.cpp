#include "ui/toolkit/message_box.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/text_code.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/keyboard_macro.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "storage/config.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "ui/toolkit/win_frame.h"

#include <array>
#include <cstring>

namespace qel {

using namespace qel::literals;

MessageBoxState g_messageBox;

namespace {

// A keyboard buffer holds no more than this; the bound also keeps a driver that always has a key
// from holding the box up.
constexpr int kMaxDiscardedKeys = 64;
constexpr int kYesNoStride = 10;

// The yes/no box holds the question, centred over its two answer columns: each half its length and
// a cell.
int yesNoItemWidth(int questionLength) {
    return questionLength <= 33 ? 18 : questionLength / 2 + 1;
}

void discardPendingInput() {
    g_keyInput.pushedKey = 0;
    for (int i = 0; i < kMaxDiscardedKeys && kbdKeyWaiting(); ++i)
        kbdReadKey();
    InputEvent event;
    while (getInputEvent(&event, ~0u, false)) {
    }
}

// The box of one line of text, centred across the screen and in the `room` rows at its top.
void openTextBox(const char* text, int room) {
    const int n = static_cast<int>(std::strlen(text));
    const int left = 8 * ((g_graphics.screen.width / 8 - n - 4) / 2);
    const int right = left + 8 * (n + 4);
    openPopup(left, (room - 32) / 2, right, (room + 32) / 2);
    drawStrAt(16, g_graphics.current.clipW - 1, 8, 0, text, 0);
}

void echoNotice(const char* text) {
    if (g_messageBox.hooks.echoMessage)
        g_messageBox.hooks.echoMessage(text);
}

struct YesNoItems {
    std::array<char, 2 * kYesNoStride> bytes{};
    YesNoItems() {
        std::strcpy(bytes.data(), "예"_jh);
        std::strcpy(bytes.data() + kYesNoStride, "아니오"_jh);
    }
};

} // namespace

void resetMessageBox() {
    g_messageBox = MessageBoxState{};
}

KeyCode msgBox(const char* text, KeyCode firstKey, KeyCode secondKey, int helpTopic) {
    if (!inputCanArrive()) {
        // No screen shows the box and no key closes it: the text goes to the standard error
        // output, in UTF-8 like every terminal of today, and the box counts as closed with Esc.
        writeMessageToStderr(text);
        return kKeyEscape;
    }
    const bool notice = firstKey == kKeyEscape || firstKey == -1;
    if (notice || g_macros.mode != kMacroPlaying)
        discardPendingInput();
    // With automatic help a notice sits higher and its help page opens below it.
    const bool autoHelp = notice && helpTopic > 0 && g_config.get(cfg::kAutoHelp) != 0 && !g_keyInput.helpPass;
    openTextBox(text, autoHelp ? (g_graphics.screen.height - 128) / 2 : g_graphics.screen.height);
    if (notice)
        echoNotice(text);
    KeyCode key;
    {
        ToolkitHelpTopic help(helpTopic);
        key = -1;
        if (autoHelp) {
            // Without a help file the box waits for its keys as it would without the option.
            const int before = g_errorState.code;
            key = toolkitHooks().runHelpViewer ? toolkitHooks().runHelpViewer(0) : -1;
            if (key == -1)
                g_errorState.code = before;
        }
        if (key == -1)
            key = waitForKeys(firstKey, secondKey, 0, 0, kCaretNone);
    }
    closePopup();
    return key;
}

void showTimedNotice(const char* text, int seconds) {
    if (!inputCanArrive()) {
        writeMessageToStderr(text);
        return;
    }
    openTextBox(text, g_graphics.screen.height);
    echoNotice(text);
    delayMs(seconds * 1000, kWaitDiscardsInput);
    closePopup();
}

int yesNoQuestionRoom() {
    // The box is centred in whole cells with its frame just outside its columns: with a cell left
    // free on either side, the frame too is on the screen.
    const int cells = g_graphics.screen.width / 8;
    int room = cells;
    while (room > 0 && 2 * yesNoItemWidth(room) + 2 > cells)
        --room;
    return room;
}

int askYesNo(const char* question, int defaultItem) {
    static YesNoItems items;
    MenuDesc desc;
    desc.title = question;
    desc.items = items.bytes.data();
    desc.current = static_cast<int16_t>(defaultItem == 1 ? 1 : 0);
    desc.columns = 2;
    desc.rows = 1;
    desc.itemWidth = yesNoItemWidth(static_cast<int>(std::strlen(question)));
    desc.stride = kYesNoStride;
    desc.last = 1;
    desc.hotKeys = "YN";
    desc.flags = kMenuOwnBox;
    desc.helpTopic = help_topic::kYesNo;
    return runToolkitMenu(desc);
}

} // namespace qel

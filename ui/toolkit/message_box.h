// The two small boxes that carry most of the conversation with the user: msgBox shows one line
// and waits for one of two keys (or any key), askYesNo asks a question answered with "예" or
// "아니오" in the list engine. app/'s wiring gives them to the engines that ask the user: the error
// reporter, the password prompts, the file layer and the document model.
#pragma once

#include "gfx/key_code.h"

namespace qel {

// Services of other modules; null members do nothing.
struct MessageBoxHooks {
    void (*echoMessage)(const char* text) = nullptr; // notices also go to the text echo file
};

struct MessageBoxState {
    MessageBoxHooks hooks;
};

// One per program: message boxes open on the one screen through the hooks app/ wires in.
extern MessageBoxState g_messageBox;

void resetMessageBox();

// Shows the text (bytes) centred and closes on firstKey, secondKey or Esc, letters compared in
// upper case; firstKey -1 takes any key. A first key of 27 or -1 makes the box a notice. Keys
// typed before the box opened never answer it (unless a macro plays a real question back).
// helpTopic -1 pushes none. Returns the closing key. Without any input (no window) the text is
// written to the standard error output as one UTF-8 line and the answer is Esc.
KeyCode msgBox(const char* text, KeyCode firstKey, KeyCode secondKey, int helpTopic);

// A notice (bytes) in the same box for `seconds`, or until the user does anything; whatever the
// user typed or clicked meanwhile only closes it. Nothing waits while a keyboard macro plays or
// records. Without any input the text goes to the standard error output as msgBox's does.
void showTimedNotice(const char* text, int seconds);

// 0 yes, 1 no, -1 Esc; defaultItem 0 starts on yes, 1 on no. The box is as wide as the question.
int askYesNo(const char* question, int defaultItem);
// The longest question, in bytes, whose yes/no box fits on the screen whole.
int yesNoQuestionRoom();

} // namespace qel

// The texts of the error codes and notices (ErrorMsgTable), the one message box of the engines, and
// the one reporter that shows what is pending in ErrorState and clears it. The message box and the
// keyboard-macro state belong to the interface layer, which app/'s wiring plugs in through the two
// hooks below.
#pragma once

#include <array>
#include <cstddef>

namespace qel {

inline constexpr int kNoHelpTopic = -1;

// A message without its ending: the reporter shows the stem followed by "니다.".
struct ErrorMsg {
    int helpTopic = kNoHelpTopic;
    const char* stem = "";
};

// Entries 0..118 belong to the error codes of the same number, entry 118 + n to notice n (1..4).
inline constexpr int kFirstNoticeEntry = 118;
inline constexpr std::size_t kErrorMsgCount = kFirstNoticeEntry + 5;
extern const std::array<ErrorMsg, kErrorMsgCount> ErrorMsgTable;

// Longest error file name put whole in front of a message; longer ones give their name and extension.
inline constexpr std::size_t kMaxWholeFileNamePrefix = 60;

// Shows one line of text in a box that closes on firstKey, secondKey or Esc, with the help topic
// (kNoHelpTopic for none), and returns the closing key. Errors close on Esc or Enter, notices on Esc.
using MsgBoxHook = int (*)(const char* text, int firstKey, int secondKey, int helpTopic);
// Null restores the default: with no interface to show a box, the text goes to the standard error
// output (writeMessageToStderr) and the answer is Esc.
void setMsgBoxHook(MsgBoxHook hook);
// The message box every engine shows its messages in (see MsgBoxHook); firstKey -1 takes any key.
int showMsgBox(const char* text, int firstKey, int secondKey, int helpTopic);
// A message (Johab bytes) as one UTF-8 line on the standard error output, for when no screen shows it.
void writeMessageToStderr(const char* text);

// Called at the end of every report. It makes a playing or recording keyboard macro idle and redraws
// the status line; with `cancelled` (code 197) it makes the state idle and redraws even when no macro
// runs. Null removes it.
using MacroStopHook = void (*)(bool cancelled);
void setMacroStopHook(MacroStopHook hook);

// Both hooks back to their state at load: the default message box, no macro stop.
void resetErrorReport();

// Takes and clears the pending error code, its detail and the notice, shows the error (its detail
// after the message) and then the notice, and stops a running macro. Returns the key that closed
// the last box shown, 0 when none was shown.
int reportError();

} // namespace qel

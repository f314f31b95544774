// The text echo channel: text copied to an outside reader through "garasade" in the current
// directory, which only the user creates (a named pipe, a device or the user's own file): the
// notices message boxes show, and on the hot key the marked block or the rest of the current
// paragraph. Each echo is written from the start of the file and ended by the byte 0xFF.
#pragma once

#include "base/text_code.h"

#include <string>

namespace qel {

inline constexpr const char* kEchoFile = "garasade";
inline constexpr unsigned char kEchoEnd = 0xFF;

struct TextEchoState {
    bool openFailed = false; // the last opening failed: notices are not echoed
};

// One per program: there is one echo file in the current directory, and a failed opening mutes every notice.
extern TextEchoState g_textEcho;
void resetTextEcho();

// Opens the file for writing without creating it and without waiting: only a named pipe, a
// character device or a regular file of the user, never through a link. The descriptor, or -1.
int openEcho();
// Writes the end byte and closes.
void closeEcho(int fd);
// A notice as its bytes, unless the last opening failed.
void echoMessage(const char* text);
// The hot key: the marked block, or the current paragraph from the cursor, a Hangul code as its
// two bytes, codes 32 to 127 as one byte, anything else (control codes, other symbols) as one
// blank. Esc stops the writing.
void echoDocText();

// The bytes echoDocText writes for the units from..to (exclusive) of a text.
std::string echoBytesOf(const TextCode* text, int from, int to);

} // namespace qel

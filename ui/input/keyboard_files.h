// The keyboards loaded from files: the layout of keyboard 3 ("*.kbd", with its old-Hangul flag) and
// the two user pages ("*.key", 94 codes each, named after their files), their readers and the
// loading at start-up or after the user named other files.
#pragma once

#include "base/text_code.h"
#include "storage/config.h"
#include "ui/input/hangul_jamo.h"

#include <array>
#include <string>
#include <string_view>

namespace qel {

inline constexpr int kThreeSetKeyCount = 94; // the keys '!' to '~'
inline constexpr int kUserPageCount = 2;
inline constexpr std::size_t kKeyboardFileNameSize = 13;
inline constexpr std::size_t kFileSignatureSize = 30;
inline constexpr std::size_t kKbdFileBodySize = 189;
inline constexpr std::size_t kUserKbdFileBodySize = 188;

// The first 30 bytes of the two kinds of file ("defintion" is how the files spell it).
extern const std::array<uint8_t, kFileSignatureSize> kKbdFileSignature;
extern const std::array<uint8_t, kFileSignatureSize> kUserKbdFileSignature;

// What the keyboard files named by the settings (g_config's keyboard file and user keyboard
// fields, names in the driver directory) gave.
struct KeyboardFileState {
    bool oldHangul3 = false; // keyboard 3 also uses the old-Hangul cluster tables
    std::array<Jamo, kThreeSetKeyCount> layout3{};
    std::array<std::array<TextCode, kThreeSetKeyCount>, kUserPageCount> userPages{};
    std::array<std::string, kUserPageCount> userPageNames; // Johab; empty: the built-in name
    bool hanjaMeaningFound = false;                        // the Hanja keyboard's dictionary, once found
};

// One per program: the keyboard files named by the settings are read once for every keyboard.
extern KeyboardFileState g_keyboardFiles;

// The built-in layout of keyboard 1 in the table form of keyboard files.
const std::array<Jamo, kThreeSetKeyCount>& builtinThreeSetLayout();

// Back to the built-in layout and blank user pages.
void resetKeyboardFiles();

// Readers of one file; false (and nothing changed) when it does not open, has another signature, is
// shorter than its body, or holds a kind other than 0 (character), 3, 4 and 5 (initial, vowel, final).
// A user page's codes below 32 read as blanks.
bool readKbdFile(std::string_view path, bool& oldHangul, std::array<Jamo, kThreeSetKeyCount>& layout);
bool readUserKbdFile(std::string_view path, std::array<TextCode, kThreeSetKeyCount>& codes);

// The settings field naming user page i (0 or 1).
CfgField<CfgKind::Text> userKeyboardField(int page);

// Loads the named files from the driver directory: a keyboard file that cannot be read leaves the
// built-in layout without old Hangul; a user page that cannot be read becomes blanks. A named user
// file gives its page its name either way. Shows nothing and leaves the error code as it was.
void loadKeyboardFiles();

} // namespace qel

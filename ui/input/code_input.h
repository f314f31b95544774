// Entering a character by its code: the text typed at the code prompt (hexadecimal internal codes and
// Latin-1 mnemonics), the pages and character sets of the code table, and the check that the Hanja
// meaning dictionary exists before its keyboard is chosen; the code prompt and the code table.
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"

#include <array>
#include <string_view>

namespace qel {

// False for the control codes 0-31 only.
bool isPrintableCode(int code);
// Whether a cell of the code table shows a character and can be chosen: not for the control codes,
// nor for the codes 0x7F-0x9F that stand for no character (the delete code and the unused places
// beside the typographic quotes and the middle dot), which the table leaves blank.
bool isCodeTableChar(int code);

// The code a text typed at the code prompt stands for, or 0 (refused): "!" and "." and the one- or
// two-character mnemonics of the Latin-1 letters (case-sensitive: "ss" is ß), else the hexadecimal
// digits up to the first other character read as an internal code (at most FFFF).
TextCode parseCodeText(std::string_view text);

inline constexpr int kCodePageCount = 64; // pages 0x00-0x3F
inline constexpr int kFirstCodeTablePage = 0x34;

struct CodeSet {
    const char* name; // Johab
    int firstPage;
};
inline constexpr int kCodeSetCount = 18;
const std::array<CodeSet, kCodeSetCount>& codeSets();
// The set that contains a page: the last one whose first page is not above it.
int codeSetOfPage(int page);
// PgUp (-1) and PgDn (+1) within pages 0x00-0x3F.
int stepCodePage(int page, int step);

// The page the code table shows, kept from one use to the next.
struct CodeInputState {
    int page = kFirstCodeTablePage;
};
// One per program: the code table opens at the page it showed last, wherever it is called from.
extern CodeInputState g_codeInput;
void resetCodeInput();

// The code prompt: a code, or 0 for Esc or a text that gives no printable code; Tab and Shift+Tab
// open the code table on its set or page list. With a block marked the code at the cursor is
// offered.
TextCode inputCodeDlg();
// The code table of one page, opened first on the set list (key Tab) or the page list (Shift+Tab)
// or on the kept page (any other key). The chosen code, or 0 for Esc.
TextCode codeTableDlg(KeyCode key);
// The line editor's keys for entering characters: Ctrl+F9 (by radical: 0 while there is no Hanja
// dictionary), Ctrl+F10 the code prompt, Alt+F1 the keyboard picture. The code to insert, or 0.
TextCode lineEditKeyHook(KeyCode key);

inline constexpr const char* kHanjaMeaningFile = "hjmean.dat";
// True when "hjmean.dat" is in the dictionary directory (remembered once found); otherwise error 65
// with " 확장팩에 있는 hjmean.dat" as its file text, and false.
bool checkHanjaMeaningFile();
void resetHanjaMeaningCheck();

} // namespace qel

/*
 * Turns the text typed for a character into its code, sorts code pages into named sets and checks
 * that the Hanja meaning file is there. The page lookup depends on the order of the table in
 * codeSets. A successful file check is remembered in g_keyboardFiles until resetHanjaMeaningCheck.
 */
#include "ui/code_input.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "ui/keyboard_files.h"

#include <algorithm>
#include <string>

namespace qel {

using namespace qel::literals;

namespace {

// The mnemonics of the Latin-1 letters from 0xBF (¿) to 0xFF (ÿ), in code order.
constexpr std::array<std::string_view, 65> kLatinMnemonics = {
    "?",  "A`", "A'", "A^",  "A~",  "A\"", "Ao",  "AE", "C,", "E`", "E'",  "E^", "E\"", "I`", "I'",  "I^", "I\"",
    "D-", "N~", "O`", "O'",  "O^",  "O~",  "O\"", "X",  "O/", "U`", "U'",  "U^", "U\"", "Y'", "p",   "ss", "a`",
    "a'", "a^", "a~", "a\"", "ao",  "ae",  "c,",  "e`", "e'", "e^", "e\"", "i`", "i'",  "i^", "i\"", "'o", "n~",
    "o`", "o'", "o^", "o~",  "o\"", "-",   "o/",  "u`", "u'", "u^", "u\"", "y'", "P",   "y\""};
// Added to an index in the table it gives the code: "A`" at index 1 is 0xC0, and the last of the
// 65 entries is 0xFF.
constexpr int kFirstMnemonicCode = 0xBF;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Refuses 0 to 31 only; a negative value passes.
bool isPrintableCode(int code) {
    return code < 0 || code > 31;
}

// Mnemonics go before hexadecimal, so "AE" gives 0xC6, its place in the table, while "0AE" is too
// long for a mnemonic and gives 0xAE. The answer 0 means no usable code.
TextCode parseCodeText(std::string_view text) {
    if (text == "!")
        return 161;
    if (text == ".")
        return 133;
    if (text.size() == 1 || text.size() == 2) {
        auto at = std::find(kLatinMnemonics.begin(), kLatinMnemonics.end(), text);
        if (at != kLatinMnemonics.end())
            return static_cast<TextCode>(kFirstMnemonicCode + (at - kLatinMnemonics.begin()));
    }
    long value = 0;
    for (char c : text) {
        int digit = hexDigit(c);
        // The digits read so far count: "41h" gives 0x41, and text without a leading hex digit
        // gives 0.
        if (digit < 0)
            break;
        value = value * 16 + digit;
        // Tested after each digit, so a long input cannot overflow value.
        if (value > 0xFFFF)
            return 0;
    }
    return isPrintableCode(static_cast<int>(value)) ? static_cast<TextCode>(value) : 0;
}

// Kept in ascending order of first page; a set reaches up to the page before the next set's first.
const std::array<CodeSet, kCodeSetCount>& codeSets() {
    static const std::array<CodeSet, kCodeSetCount> sets = {{
        {"영문 및 라틴어"_jh, 0x00},
        {"국제 음성 기호"_jh, 0x04},
        {"그리스 (헬라)"_jh, 0x05},
        {"러시아"_jh, 0x07},
        {"히브리"_jh, 0x08},
        {"구결"_jh, 0x1D},
        {"일본어"_jh, 0x1F},
        {"수학식 기호"_jh, 0x20},
        {"기타 기호"_jh, 0x25},
        {"사전용 약물"_jh, 0x2B},
        {"원문자 조각"_jh, 0x2E},
        {"불릿 기호"_jh, 0x2F},
        {"반각 기호"_jh, 0x30},
        {"키캡"_jh, 0x33},
        {"전각 기호"_jh, 0x34},
        {"로마자 숫자"_jh, 0x35},
        {"반각 사용자 정의"_jh, 0x38},
        {"전각 사용자 정의"_jh, 0x3C},
    }};
    return sets;
}

// The last set starting at or before the page wins: page 0x06 belongs to index 2, which starts at
// 0x05. A page below all sets gives 0.
int codeSetOfPage(int page) {
    int found = 0;
    for (int i = 0; i < kCodeSetCount; ++i)
        if (codeSets()[static_cast<std::size_t>(i)].firstPage <= page)
            found = i;
    return found;
}

// Stops at the first and last page instead of wrapping round.
int stepCodePage(int page, int step) {
    return std::clamp(page + step, 0, kCodePageCount - 1);
}

// Only success is remembered, so a file added while the program runs is found at the next call.
bool checkHanjaMeaningFile() {
    if (g_keyboardFiles.hanjaMeaningFound)
        return true;
    if (fileExistsInDir(kHanjaMeaningFile, kDirDict)) {
        g_keyboardFiles.hanjaMeaningFound = true;
        return true;
    }
    // The label is held in a plain pointer first: clang 14 crashes on a literal spelled inside
    // this initialiser.
    const char* where = " 확장팩에 있는 "_jh;
    std::string text = std::string(where) + kHanjaMeaningFile;
    // The file name is stored first so that it is in place when the error is set.
    setErrorFileName(text.c_str());
    setError(kErrFileMissing);
    return false;
}

void resetHanjaMeaningCheck() {
    g_keyboardFiles.hanjaMeaningFound = false;
}

} // namespace qel

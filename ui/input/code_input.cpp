/*
 * Turns typed text, or a cell picked from a table, into one character code. inputCodeDlg asks for
 * text and parseCodeText reads it; when Tab or Shift+Tab ends the prompt, control passes to
 * codeTableDlg, which loops over a menu of 256 codes and can itself open the prompt again. The
 * list pickers and the paging change g_codeInput.page in place, so the table comes back on the
 * page it was left on. A result of 0 means that there is no character to insert. Apart from this,
 * checkHanjaMeaningFile looks for a dictionary file and remembers only that it was found.
 */
#include "ui/input/code_input.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/help_topic_ids.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "gfx/graphics.h"
#include "ui/input/input_method.h"
#include "ui/input/keyboard_files.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

// The mnemonics of the Latin-1 letters from 0xBF (¿) to 0xFF (ÿ), in code order.
constexpr std::array<std::string_view, 65> kLatinMnemonics = {
    "?",  "A`", "A'", "A^",  "A~",  "A\"", "Ao",  "AE", "C,", "E`", "E'",  "E^", "E\"", "I`", "I'",  "I^", "I\"",
    "D-", "N~", "O`", "O'",  "O^",  "O~",  "O\"", "X",  "O/", "U`", "U'",  "U^", "U\"", "Y'", "p",   "ss", "a`",
    "a'", "a^", "a~", "a\"", "ao",  "ae",  "c,",  "e`", "e'", "e^", "e\"", "i`", "i'",  "i^", "i\"", "'o", "n~",
    "o`", "o'", "o^", "o~",  "o\"", "-",   "o/",  "u`", "u'", "u^", "u\"", "y'", "P",   "y\""};
constexpr int kFirstMnemonicCode = 0xBF;

constexpr int kCodePromptCells = 30;
constexpr int kPageListColumns = 8;
constexpr int kPageItemWidth = 3;
constexpr int kCodesPerPage = 256;
constexpr int kCodeTableColumns = 16;
constexpr int kCodeItemWidth = 3;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code at the cursor as the prompt's first text, when a block is marked and the code is
// printable.
std::string codeAtCursorText() {
    const EditState& state = g_editState;
    // The prompt starts empty without a marked block, without a paragraph, or with the cursor at
    // or past the paragraph's end, where there is no code to read.
    if (state.blockMode == kBlockNone || !state.cursorPara || state.cursorIndex >= state.cursorPara->length)
        return {};
    const TextCode code = paraText(state.cursorPara)[state.cursorIndex];
    if (!isPrintableCode(code))
        return {};
    // The four digits matter when the text is read back: 0xAE is offered as "00AE", while a bare
    // "AE" would match a mnemonic in parseCodeText and give 0xC6.
    char text[8];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

// The code prompt; the key that ended it goes to key. Its text read as a code, 0 when there is none.
TextCode promptCode(KeyCode& key) {
    std::string first = codeAtCursorText();
    // One cell more than the prompt takes, all zero, so the copied text stays terminated.
    std::vector<char> text(kCodePromptCells + 1, 0);
    std::copy(first.begin(), first.end(), text.begin());
    const int x = (g_graphics.screen.width - 280) / 2 - 3;
    const int y = (g_graphics.screen.height - 35) / 2 + 20;
    key = promptInput("문자 번호는? (Tab ~Tab 문자셋)"_jh, kEditNumeric, kCodePromptCells, text.data(), x, y,
                      help_topic::kTabLeavesField);
    // Any key but Return gives 0, so callers must look at key to tell Tab from a refused text.
    return key == kKeyReturn ? parseCodeText(text.data()) : 0;
}

// The set list on the set of the page; the chosen set's first page goes to page. False for Esc.
bool pickCodeSet(int& page) {
    std::vector<std::string> names;
    for (const CodeSet& set : codeSets())
        names.emplace_back(set.name);
    const int chosen = runPickList("문자셋"_jh, names, nullptr, codeSetOfPage(page), 0, 0, help_topic::kCodeSets);
    if (chosen < 0)
        return false;
    // page is written only after a choice; Esc leaves the kept page as it was.
    page = codeSets()[static_cast<std::size_t>(chosen)].firstPage;
    return true;
}

// The 64 page numbers in eight columns. False for Esc.
bool pickCodePage(int& page) {
    // Three characters and the terminating zero: page 5 becomes " 5 ", page 0x3F becomes "3F ".
    constexpr int kStride = kPageItemWidth + 1;
    std::vector<char> items(kCodePageCount * kStride, 0);
    for (int p = 0; p < kCodePageCount; ++p)
        std::snprintf(items.data() + p * kStride, kStride, "%2X ", p);
    MenuDesc desc;
    desc.title = "문자셋"_jh;
    desc.items = items.data();
    // Items stand in page order from 0, so an item index is the page number in both directions.
    desc.current = static_cast<int16_t>(page);
    desc.columns = kPageListColumns;
    desc.rows = kCodePageCount / kPageListColumns;
    desc.itemWidth = kPageItemWidth;
    desc.stride = kStride;
    desc.last = kCodePageCount - 1;
    desc.flags = kMenuOwnBox;
    desc.helpTopic = help_topic::kCodeSets;
    const int chosen = runMenu(desc);
    if (chosen < 0)
        return false;
    page = chosen;
    return true;
}

// The set or page list a key opens; false for Esc there.
bool pickByKey(KeyCode key, int& page) {
    // Every key other than Tab opens the page list, so callers test for the two Tab keys first.
    return key == kKeyTab ? pickCodeSet(page) : pickCodePage(page);
}

} // namespace

CodeInputState g_codeInput;

void resetCodeInput() {
    g_codeInput = CodeInputState{};
}

TextCode inputCodeDlg() {
    KeyCode key = 0;
    const TextCode code = promptCode(key);
    if (key == kKeyTab || key == kKeyShiftTab)
        return codeTableDlg(key);
    return code;
}

TextCode codeTableDlg(KeyCode key) {
    // A reference into the shared state: each page change below outlives this call.
    int& page = g_codeInput.page;
    // Esc in this first list returns before the menu box is opened, so there is no popup to close.
    if ((key == kKeyTab || key == kKeyShiftTab) && !pickByKey(key, page))
        return 0;
    std::vector<TextCode> items(kCodesPerPage);
    MenuDesc desc;
    desc.title = "코드표"_jh;
    desc.helpLine = "PgUp/PgDn  Tab ~Tab 문자셋 : 코드 "_jh;
    // desc keeps pointing at this buffer, so the loop can refill it for another page without
    // touching desc; the vector must not be resized.
    desc.items = items.data();
    desc.columns = kCodeTableColumns;
    desc.rows = kCodesPerPage / kCodeTableColumns;
    desc.itemWidth = kCodeItemWidth;
    desc.stride = sizeof(TextCode);
    desc.last = kCodesPerPage - 1;
    desc.textKind = kStrWide;
    desc.flags = kMenuTallRows;
    desc.helpTopic = help_topic::kCodeTable;
    // Opened once for all rounds of the loop; every exit from the loop is a break, so that
    // closePopup below is reached.
    openMenuBox(desc);
    TextCode result = 0;
    for (;;) {
        // Page 0x34 fills the cells with 0x3400 to 0x34FF.
        for (int i = 0; i < kCodesPerPage; ++i)
            items[static_cast<std::size_t>(i)] = static_cast<TextCode>(page * kCodesPerPage + i);
        const int chosen = runMenu(desc);
        if (chosen >= 0) {
            const int code = page * kCodesPerPage + chosen;
            // Choosing a blank cell also closes the table, with 0 as the result.
            result = isCodeTableChar(code) ? static_cast<TextCode>(code) : 0;
            break;
        }
        if (chosen == kMenuTab || chosen == kMenuShiftTab) {
            // The result is ignored on purpose of the loop: after Esc in the list, page is
            // unchanged and the same table runs again.
            pickByKey(chosen == kMenuTab ? kKeyTab : kKeyShiftTab, page);
        } else if (chosen == kMenuKindKey) {
            page = stepCodePage(page, lastDialogKey() == kKeyPgUp ? -1 : 1);
        } else if (chosen == kMenuCodeTable) {
            KeyCode ended = 0;
            const TextCode typed = promptCode(ended);
            if (ended == kKeyTab || ended == kKeyShiftTab) {
                pickByKey(ended, page);
                continue;
            }
            // Esc, or Return on a text that gives no code, matches neither test and leads back to
            // the table.
            if (ended == kKeyReturn && typed != 0) {
                result = typed;
                break;
            }
        } else {
            break;
        }
    }
    closePopup();
    return result;
}

TextCode lineEditKeyHook(KeyCode key) {
    if (key == kKeyCtrlF10)
        return inputCodeDlg();
    if (key == kKeyAltF1)
        if (auto hook = g_inputMethod.hooks.showKeyboardMap)
            hook();
    return 0;
}

bool isPrintableCode(int code) {
    return code < 0 || code > 31;
}

bool isCodeTableChar(int code) {
    if (code >= 0x7F && code < 0xA0)
        return textCodeToUnicode(static_cast<TextCode>(code)) != kReplacementChar;
    return isPrintableCode(code);
}

TextCode parseCodeText(std::string_view text) {
    // These two must be caught first: neither is a mnemonic, and the hexadecimal loop would stop
    // at once and give 0.
    if (text == "!")
        return 161;
    if (text == ".")
        return 133;
    // Mnemonics win over hexadecimal digits: "ae" is entry 39 and gives 0xBF + 39 = 0xE6, while
    // "00ae" is too long for this test and gives 0xAE.
    if (text.size() == 1 || text.size() == 2) {
        auto at = std::find(kLatinMnemonics.begin(), kLatinMnemonics.end(), text);
        if (at != kLatinMnemonics.end())
            return static_cast<TextCode>(kFirstMnemonicCode + (at - kLatinMnemonics.begin()));
    }
    long value = 0;
    for (char c : text) {
        int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
        // Checked after each digit, so value cannot overflow however long the text is: "12345"
        // passes 0x1234 and is refused at 0x12345.
        if (value > 0xFFFF)
            return 0;
    }
    // A text without a leading digit leaves value at 0, which is not printable and so is refused
    // too.
    return isPrintableCode(static_cast<int>(value)) ? static_cast<TextCode>(value) : 0;
}

const std::array<CodeSet, kCodeSetCount>& codeSets() {
    // Sorted by first page and starting at page 0; codeSetOfPage depends on both.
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

int codeSetOfPage(int page) {
    // Page 0x06 passes the entries 0x00, 0x04 and 0x05 and so gives index 2; pages 0x09 to 0x1C
    // all belong to the entry at 0x08.
    int found = 0;
    for (int i = 0; i < kCodeSetCount; ++i)
        if (codeSets()[static_cast<std::size_t>(i)].firstPage <= page)
            found = i;
    return found;
}

int stepCodePage(int page, int step) {
    // The ends hold rather than wrap: a step of -1 on page 0 stays on page 0.
    return std::clamp(page + step, 0, kCodePageCount - 1);
}

bool checkHanjaMeaningFile() {
    // Only success is remembered; while the file is missing, each call searches the directory
    // again and sets the error.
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
    setErrorFileName(text.c_str());
    setError(kErrFileMissing);
    return false;
}

void resetHanjaMeaningCheck() {
    g_keyboardFiles.hanjaMeaningFound = false;
}

} // namespace qel

// Plain text of blocks for the selections: the marked block (PRIMARY) or the scrap (CLIPBOARD)
// turned into KS C 5601 bytes that keep each line's look (indents, tab widths and justified
// blanks become blanks), and text received from another program pasted at the cursor.
#pragma once

#include "base/text_code.h"

#include <array>
#include <vector>

namespace qel {

struct ParaNode;

inline constexpr int kSelTextBufSize = 10240; // bytes, the terminating 0 included

struct SelTextBuf {
    std::array<char, kSelTextBufSize> bytes{};
    int length = 0; // without the terminator
    // The same text as text codes (lines separated by 10), for the UTF-8 form of the selection.
    std::vector<TextCode> codes;
    bool truncated = false; // the text did not fit and was cut before a character
};

// One per program: the selection module keeps the one text the display offers as the selection.
extern SelTextBuf g_selText;
void resetSelText();

// What a code stands for in plain text: a date code its date, an outline number its number or
// bullet (getNumCodeText), a resolved cross-reference (kind 1) its target text (at most 128
// codes), another cross-reference nothing, any other code itself.
std::vector<TextCode> getCodePlainText(const TextCode* code);

// The conversions; each selects KS C 5601 as the external code first. A text that does not fit
// is cut before the first character that would not, and reported.
void convParasToSelText(ParaNode* first, ParaNode* last, int startIndex, int endIndex);
void convBlockToSelText();
void convScrapToSelText();

// The text codes the selection service offers (what the conversions above produce).
std::vector<TextCode> getBlockSelText();
std::vector<TextCode> getScrapSelText();
// Takes the clipboard so other programs read the scrap (nothing without a front end that has one).
void offerScrapToClipboard();
// Hands the block and scrap texts to the front end, which offers them to other programs.
void installSelTextSource();

// Pastes received text (lines ending in 13) at the cursor. The user's own scrap is left as it
// was: the pieces go through a scrap ring of their own. False when there was no text.
bool pasteTextAtCursor(const std::vector<TextCode>& text);
// Key 3842: pastes what the front end received from another program, which then forgets it.
bool pasteSelText();

} // namespace qel

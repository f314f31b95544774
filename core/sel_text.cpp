/*
 * Turns a marked block or the scrap into plain text, and pastes plain text at the cursor. A
 * conversion empties the shared g_selText, walks the paragraphs through convPara and ends with
 * finishConversion, which terminates the bytes and reports a cut. Codes pass through
 * getCodePlainText and appendCode, which fills the byte form and the code form together. Block and
 * scrap use the same buffer, so a result lasts until the next conversion. Pasting sends the text
 * piece by piece through a temporary scrap ring.
 */
#include "core/sel_text.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/code_pass.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/outline_num.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/scrap.h"
#include "gfx/input_queue.h"

#include <span>

namespace qel {

using namespace qel::literals;

SelTextBuf g_selText;

namespace {

constexpr int kCharWidth = 125;
constexpr int kHalfCharWidth = 62;
constexpr int kMaxCrossRefText = 128;
constexpr TextCode kNewline = 10;

// Appends one code; false (and the buffer marked cut) when it does not fit with the terminator.
bool appendCode(TextCode code) {
    SelTextBuf& buf = g_selText;
    std::array<char, 2> bytes{'\n', 0};
    int count = code == kNewline ? 1 : convCharToExt(code, std::span<char, 2>(bytes));
    // The >= keeps one byte for the terminator: at length 10238 a one-byte code still fits, while
    // a two-byte one is refused whole and not split.
    if (buf.length + count >= kSelTextBufSize) {
        buf.truncated = true;
        return false;
    }
    for (int i = 0; i < count; ++i)
        buf.bytes[static_cast<std::size_t>(buf.length++)] = bytes[static_cast<std::size_t>(i)];
    // Other control codes become blanks here, and each accepted code adds one entry, whatever its
    // byte count.
    buf.codes.push_back(isCtrlCode(code) && code != kNewline ? TextCode{' '} : code);
    return true;
}

bool appendBlanks(int count) {
    for (int i = 0; i < count; ++i) {
        if (!appendCode(' '))
            return false;
    }
    return true;
}

struct ParaWalk {
    int startIndex = 0;  // where the walk starts in this paragraph
    int endIndex = -1;   // where it stops; -1: at the paragraph end
    bool indents = true; // the line that holds the start counts its indent
    bool newlinePerLine = false;
};

// Converts one paragraph; false when the buffer is full or an error was set.
bool convPara(ParaNode* para, const ParaWalk& walk) {
    updateCodeMask(para);
    const TextCode* text = paraText(para);
    for (int n = 0; n < para->lineCount; ++n) {
        const LineRec* rec = getLineRec(para, n);
        const bool lastLine = n + 1 >= para->lineCount;
        const int lineEnd = lastLine ? para->length - 1 : getLineRec(para, n + 1)->start;
        if (lineEnd <= walk.startIndex && !lastLine)
            continue;
        int i = std::max<int>(rec->start, walk.startIndex);
        // With indents off, the line holding the start owes no indent; later lines begin beyond
        // startIndex and keep theirs.
        int pending = walk.indents || i != walk.startIndex || walk.startIndex == 0 ? rec->leftStart : 0;
        int emitted = 0;
        bool seenNonBlank = false;
        bool paraDone = false;
        for (; i <= lineEnd && i < para->length;) {
            // pending is the blank width owed so far in this line, emitted the part already
            // written. Rounding goes to the nearest character: 300 owed gives (300 + 62) / 125 = 2
            // blanks, and the 50 left over counts toward the next gap.
            if (pending >= emitted + kHalfCharWidth) {
                int blanks = (pending - emitted + kHalfCharWidth) / kCharWidth;
                if (!appendBlanks(blanks))
                    return false;
                emitted += blanks * kCharWidth;
            }
            if ((walk.endIndex >= 0 && i >= walk.endIndex) || text[i] == kCodeParaEnd) {
                paraDone = true;
                break;
            }
            // The loop lets i reach lineEnd so that blanks owed after the line's last code are
            // still written; the code there belongs to the next line.
            if (i == lineEnd && !lastLine)
                break;
            for (TextCode c : getCodePlainText(text + i)) {
                if (!appendCode(c))
                    return false;
            }
            // The tab has already put out one character of its own, so only the rest is owed: a
            // width of 500 adds 375, which becomes three blanks. Leading blanks get no
            // justification width.
            if (text[i] == kCodeTab)
                pending += text[i + 1] - kCharWidth;
            else if (text[i] == ' ' && seenNonBlank)
                pending += rec->justifyExtra;
            if (text[i] != ' ')
                seenNonBlank = true;
            i += getCodeLength(text[i]);
            if (g_errorState.code != kErrNone)
                return false;
        }
        // Without a newline per line the paragraph break is left to the caller; otherwise the
        // newline below also closes the final line.
        if (paraDone && !walk.newlinePerLine)
            return true;
        if (walk.newlinePerLine && !appendCode(kNewline))
            return false;
        if (paraDone)
            return true;
    }
    return true;
}

void startConversion() {
    setExtCode(kExtCodeKs);
    g_selText.length = 0;
    g_selText.bytes[0] = 0;
    g_selText.codes.clear();
    g_selText.truncated = false;
}

void finishConversion() {
    g_selText.bytes[static_cast<std::size_t>(g_selText.length)] = 0;
    if (g_selText.truncated)
        setCustomError("블록이 10240바이트를 넘어 앞부분만 넘겼습니다"_jh);
}

} // namespace

std::vector<TextCode> getCodePlainText(const TextCode* code) {
    if (code[0] == kCodeDate) {
        std::array<TextCode, kDateTextUnits + 1> text{};
        formatDateCodeText(code, text.data());
        std::vector<TextCode> out;
        for (TextCode c : text) {
            if (!c)
                break;
            out.push_back(c);
        }
        return out;
    }
    if (code[0] == kCodeOutline) {
        OutlineLabel label{};
        const int length = getNumCodeText(code, label);
        return std::vector<TextCode>(label.begin(), label.begin() + length);
    }
    if (code[0] == kCodeCrossRef) {
        const CrossRefPayload* ref = getCodePayload<CrossRefPayload>(code);
        if (!ref || !ref->isReference || !ref->data)
            return {};
        std::vector<TextCode> out;
        // dataLength counts bytes, two per code: 300 bytes give 150 codes, cut to 128. A 0 ends
        // the text sooner.
        int n = std::min<int>(ref->dataLength / 2, kMaxCrossRefText);
        for (int i = 0; i < n && ref->data[i]; ++i)
            out.push_back(ref->data[i]);
        return out;
    }
    // A code of several units yields its first unit alone; convPara skips the rest with
    // getCodeLength.
    return {code[0]};
}

void resetSelText() {
    g_selText = SelTextBuf{};
}

void convParasToSelText(ParaNode* first, ParaNode* last, int startIndex, int endIndex) {
    startConversion();
    // startConversion has already run, so an error or a null paragraph leaves an empty text, not
    // the previous one.
    if (g_errorState.code != kErrNone || !first || !last) {
        finishConversion();
        return;
    }
    ParaNode* head = g_editState.curText;
    // The start index applies to the first paragraph and the end index to the last, so both apply
    // when they are the same. Coming round to head also ends the walk.
    for (ParaNode* para = first;; para = para->next) {
        ParaWalk walk;
        walk.startIndex = para == first ? startIndex : 0;
        walk.endIndex = para == last ? endIndex : -1;
        walk.indents = para != first || startIndex == 0;
        if (!convPara(para, walk))
            break;
        if (para == last || para->next == head)
            break;
        if (!appendCode(kNewline))
            break;
    }
    finishConversion();
}

void convBlockToSelText() {
    const EditState& state = g_editState;
    if (state.blockMode == kBlockNone) {
        startConversion();
        finishConversion();
        return;
    }
    convParasToSelText(state.blockStartPara, state.blockEndPara, state.blockStartIndex, state.blockEndIndex);
}

void convScrapToSelText() {
    startConversion();
    const ParaNode* ring = g_scrap.ring;
    if (g_errorState.code == kErrNone && ring) {
        for (ParaNode* para = ring->next; para != ring; para = para->next) {
            ParaWalk walk;
            // Each line of the earlier paragraphs gets its own newline, so no separate paragraph
            // break is added; the last paragraph gets none, and the text does not end in one.
            walk.newlinePerLine = para->next != ring;
            if (!convPara(para, walk))
                break;
        }
    }
    finishConversion();
}

std::vector<TextCode> getBlockSelText() {
    convBlockToSelText();
    return g_selText.codes;
}

std::vector<TextCode> getScrapSelText() {
    convScrapToSelText();
    return g_selText.codes;
}

void installSelTextSource() {
    SelectionSource source;
    source.blockSelected = [] { return g_editState.blockMode != kBlockNone; };
    source.blockText = getBlockSelText;
    source.scrapText = getScrapSelText;
    offerSelections(source);
}

void offerScrapToClipboard() {
    if (!isScrapEmpty())
        ownClipboard();
}

// Splits the text at each 13: for "ab", 13, "c" it pastes ab, splits the paragraph, moves to the
// start of the new one and pastes c. An empty piece only splits. The checks that return false come
// before the scrap is swapped.
bool pasteTextAtCursor(const std::vector<TextCode>& text) {
    setExtCode(kExtCodeKs);
    EditState& state = g_editState;
    if (text.empty() || !state.cursorPara)
        return false;
    ParaNode* own = newParaRing();
    if (!own)
        return false;
    // The incoming text never takes the place of what the user copied.
    ParaNode* userScrap = swapScrapList(own);
    const int userKind = g_scrap.pasteKind;
    g_scrap.pasteKind = kPasteAsBlock;
    std::size_t pieceStart = 0;
    while (pieceStart < text.size()) {
        std::size_t pieceEnd = pieceStart;
        while (pieceEnd < text.size() && text[pieceEnd] != kCodeParaEnd)
            ++pieceEnd;
        const bool broken = pieceEnd < text.size();
        // Counts the codes from 32 up. The cursor is moved on by this number, so it must match
        // what pasteScrap inserts.
        int kept = 0;
        for (std::size_t i = pieceStart; i < pieceEnd; ++i)
            kept += text[i] >= 32;
        if (kept > 0 && setScrapText(text.data() + pieceStart, static_cast<int>(pieceEnd - pieceStart))) {
            if (!pasteScrap(false, nullptr, nullptr))
                break;
            setCursor(state.cursorPara, state.cursorIndex + kept);
        }
        if (broken) {
            if (!splitParaAtCursor())
                break;
            setCursor(state.cursorPara->next, 0);
            relayoutPara(state.cursorPara, 0);
        }
        pieceStart = pieceEnd + 1;
    }
    // Reached after a failed step too, since the loop breaks and does not return. The user's ring
    // must be back in place before the temporary one is emptied and freed.
    ParaNode* used = swapScrapList(userScrap);
    g_scrap.pasteKind = userKind;
    clearParaRing(used, kOwnerScrap);
    freeParaList(used, kOwnerNone);
    renumberParas(state.curText, state.curText);
    markPagesDirty(state.curText, 0);
    return true;
}

bool pasteSelText() {
    return pasteTextAtCursor(takePastedText());
}

} // namespace qel

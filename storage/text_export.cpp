/*
 * Writes the current document as text in a chosen character code. saveTextFile first runs the
 * paragraph writers in a counting pass, asks about characters the code cannot hold, then runs the
 * same writers again into a temporary file that is committed to the target. writeRingText goes
 * round a ring of paragraphs, writeParaText goes through the laid-out lines of one, and texts held
 * by codes lead back into writeRingText. The characters are converted by the globally selected
 * external code, which stays switched for the length of the save.
 */
#include "storage/text_export.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_replace.h"
#include "base/johab_literal.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/sel_text.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_stream.h"
#include "storage/file_history.h"
#include "storage/nested_texts.h"

#include <array>
#include <span>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// One blank stands for this many layout units; a gap of half of it or more gives a blank.
constexpr int kBlankWidth = 125;
constexpr int kHalfBlank = 62;
constexpr TextCode kLineFeed = 10;
constexpr TextCode kCarriageReturn = 13;
constexpr TextCode kEndOfText = 0x1A;
constexpr TextCode kSubTextOpen[] = {'\r', '\n', '{', '{', '\r', '\n', 0};
constexpr TextCode kSubTextClose[] = {'}', '}', '\r', '\n', 0};

// Every byte of a text save goes out here; the counting pass writes nothing.
bool emit(const void* bytes, std::size_t n, const TextWriteMode& mode) {
    return mode.standIns || writeOutBytes(bytes, n);
}

bool writeUnit(TextCode unit, const TextWriteMode& mode) {
    if (mode.twoByte) {
        std::array<uint8_t, 2> bytes{};
        storeLe16(bytes.data(), unit);
        return emit(bytes.data(), bytes.size(), mode);
    }
    const auto byte = static_cast<uint8_t>(unit);
    return emit(&byte, 1, mode);
}

// A character in the selected external code (the two-byte format: the code itself); one the code
// has no place for as the stand-in.
bool writeChar(TextCode code, const TextWriteMode& mode) {
    if (mode.twoByte)
        return writeUnit(isCtrlCode(code) ? TextCode{' '} : code, mode);
    if (code < 0x80) {
        const auto byte = static_cast<uint8_t>(code);
        return emit(&byte, 1, mode);
    }
    if (!hasExtForm(code, g_codeConvState.extCodeKind)) {
        if (mode.standIns)
            ++*mode.standIns;
        code = kKsStandIn;
    }
    std::array<char, 2> bytes{};
    const int count = convCharToExt(code, std::span<char, 2>(bytes));
    return emit(bytes.data(), static_cast<std::size_t>(count), mode);
}

bool writeBlanks(int count, const TextWriteMode& mode) {
    for (int i = 0; i < count; ++i)
        if (!writeChar(' ', mode))
            return false;
    return true;
}

// What a code writes: tabs as tab characters, the fixed and no-break blanks as blanks, dates,
// numbers and resolved references as their texts, other codes nothing.
bool writeCodeText(const TextCode* code, const TextWriteMode& mode) {
    switch (code[0]) {
    case kCodeTab:
        return writeChar(mode.twoByte ? TextCode{' '} : TextCode{kCodeTab}, mode);
    case kCodeNoBreakBlank:
    case kCodeFixedBlank:
        return writeChar(' ', mode);
    case kCodeDate:
    case kCodeOutline:
    case kCodeCrossRef:
        for (TextCode c : getCodePlainText(code))
            if (!writeChar(c, mode))
                return false;
        return true;
    // Succeeds without output; a text such a code holds is written by writeSubTexts, which
    // writeParaText calls next.
    default:
        return true;
    }
}

bool writeRingText(const ParaNode* ring, const TextWriteMode& mode);

// The texts a code holds, each between "{{" and "}}" lines; a caption only when it is shown.
bool writeSubTexts(const TextCode* code, const TextWriteMode& mode) {
    if (!hasPayload(code[0]))
        return true;
    void* object = lookupPayload(getCodeHandle(code), code[0]);
    if (!object)
        return true;
    const FrameObj* frame =
        code[0] == kCodeBox || code[0] == kCodePicture || code[0] == kCodeLine ? getCodeFrame(code) : nullptr;
    bool ok = true;
    // The visitor returns nothing and so cannot stop the walk; once a write has failed, ok turns
    // the remaining visits into no-ops. A ring may hold codes with rings of their own, so the
    // recursion goes as deep as the nesting.
    forNestedRings(const_cast<TextCode*>(code), object, [&](ParaNode* ring) {
        if (!ok || !ring || (frame && ring == frame->caption && !frame->hasCaption))
            return;
        ok = writeTextUnits(kSubTextOpen, mode) && writeRingText(ring, mode) && writeTextUnits(kSubTextClose, mode);
    });
    return ok;
}

bool writeLineEnd(const TextWriteMode& mode) {
    if (mode.twoByte)
        return writeUnit(kCarriageReturn, mode) && writeUnit(kLineFeed, mode);
    return writeUnit(kLineFeed, mode);
}

bool writeRingText(const ParaNode* ring, const TextWriteMode& mode) {
    const ParaNode* para = ring;
    do {
        if (!writeParaText(para, mode))
            return false;
        para = para->next;
    } while (para != ring);
    return true;
}

// The selected external code is `kind` for as long as the scope lives.
class ExtCodeScope {
public:
    // Keeps the previous code before switching, so every return from the save puts it back.
    explicit ExtCodeScope(int kind) : m_kept(g_codeConvState.extCodeKind) { setExtCode(kind); }
    ~ExtCodeScope() { setExtCode(m_kept); }
    ExtCodeScope(const ExtCodeScope&) = delete;
    ExtCodeScope& operator=(const ExtCodeScope&) = delete;

private:
    int m_kept;
};

} // namespace

bool writeTextUnits(const TextCode* text, const TextWriteMode& mode) {
    for (; *text; ++text)
        if (!writeUnit(*text, mode))
            return false;
    return true;
}

bool writeParaText(const ParaNode* node, const TextWriteMode& mode) {
    const TextCode* text = paraText(node);
    const int lines = std::max<int>(node->lineCount, 1);
    for (int n = 0; n < lines; ++n) {
        const LineRec* rec = getLineRec(node, n);
        const bool lastLine = n + 1 >= lines;
        const int lineEnd = lastLine ? node->length - 1 : getLineRec(node, n + 1)->start;
        // Both values count layout units of extra space only, not the width of ordinary
        // characters: pending is the space the layout has asked for so far on this line, emitted
        // the part already covered by written blanks.
        int pending = rec->leftStart;
        int emitted = 0;
        bool seenNonBlank = false;
        for (int i = rec->start; i < lineEnd && text[i] != kCodeParaEnd; i += getCodeLength(text[i])) {
            if (mode.lineLayout && pending >= emitted + kHalfBlank) {
                // A gap of 300 gives (300 + 62) / 125 = 2 blanks and raises emitted by 250; the 50
                // left over stay in the difference and add to the next gap, so rounding errors do
                // not pile up along the line.
                const int blanks = (pending - emitted + kHalfBlank) / kBlankWidth;
                if (!writeBlanks(blanks, mode))
                    return false;
                emitted += blanks * kBlankWidth;
            }
            const TextCode code = text[i];
            if (isCtrlCode(code)) {
                if (!writeCodeText(text + i, mode) || !writeSubTexts(text + i, mode))
                    return false;
            } else if (!writeChar(code, mode)) {
                return false;
            }
            // The unit after the tab code is taken as its width. The character written for the tab
            // already stands for 125, so a width of 1000 asks for 875 more, which gives 7 blanks
            // before the next character.
            if (code == kCodeTab)
                pending += text[i + 1] - kBlankWidth;
            else if (code == ' ' && seenNonBlank)
                pending += rec->justifyExtra;
            if (code != ' ')
                seenNonBlank = true;
        }
        // Without line layout only the last line is ended, so the whole paragraph becomes one
        // output line.
        if ((mode.lineLayout || lastLine) && !writeLineEnd(mode))
            return false;
    }
    return g_errorState.code == kErrNone;
}

int saveTextFile(const char* name, bool lineLayout, int codeSet, bool askOverwrite, bool secondCopy,
                 const KsStandInConfirm& confirmStandIns) {
    if (!name || !*name)
        return setError(kErrBadFileName), 0;
    const std::string target = name;
    const std::string temp = replacementNameOf(target);
    const ExtCodeScope code(codeSet);
    // writeParaText finishes by testing this code, so an error left from earlier would make the
    // first paragraph look like a failed write.
    g_errorState.code = kErrNone;
    TextWriteMode mode;
    mode.lineLayout = lineLayout;
    mode.twoByte = codeSet == kExtCodeTwoByte;
    ParaNode* ring = curDocSlot().paraList;
    // Nothing is lost unasked: the characters the code has no place for are counted first.
    int standIns = 0;
    if (ring && !mode.twoByte) {
        TextWriteMode counting = mode;
        counting.standIns = &standIns;
        writeRingText(ring, counting);
    }
    // Refusing here leaves before createOutFile, so neither the temporary nor the target has been
    // touched.
    if (standIns > 0 && confirmStandIns && !confirmStandIns(standIns))
        return setError(kErrCancelled), 0;
    if (createOutFile(target, temp, askOverwrite) < 0)
        return 0;
    showDocFileStatus(" 저장하기... "_jh);
    bool written = true;
    if (ring)
        written = writeRingText(ring, mode);
    // The unit reader in the text import stops at this mark.
    if (written && mode.twoByte)
        written = writeUnit(kEndOfText, mode);
    // Called after a failed write as well; the save succeeds only when both the writing and the
    // commit did.
    const bool committed = commitOutFile(temp, target);
    showDocFileStatus(nullptr);
    if (!written || !committed)
        return 0;
    if (!secondCopy) {
        std::string full = target;
        makeFullPath(full);
        addToHistory(full, kHistoryClosed);
    }
    return 1;
}

} // namespace qel

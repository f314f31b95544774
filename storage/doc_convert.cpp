/*
 * Decides how a file is to be read when it is opened as something else, runs the outside
 * converter, and carries single paragraphs from the older control code layout to the newer one.
 * chooseOpenAs drives the first part: it has recogniseOpenAs fill an OpenAsInfo from the header or
 * the text, puts its questions to the user, and lets prepareConversion pick the destination.
 * runConverter then works from the source and destination kept in that same record, so it has to
 * come after them. convPara20to21 stands apart from this and works on two paragraph nodes alone.
 */
#include "storage/doc_convert.h"

#include "base/byte_order.h"
#include "base/child_process.h"
#include "base/code_conv.h"
#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/ctrl_codes.h"
#include "core/office_services.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "storage/dbf_source.h"
#include "storage/doc_format.h"
#include "storage/doc_password.h"
#include "storage/text_import.h"
#include "storage/worksheet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace literals;

// Each hook that is used here is tested first, so one left unset ends in an error and a refusal
// instead of an empty call.
OpenAsHooks g_openAsHooks;

void resetOpenAsHooks() {
    g_openAsHooks = OpenAsHooks{};
}

namespace {

// The word read here takes bytes 91 and 92, so the header of an old document has to hold at least
// 93 bytes.
constexpr std::size_t kOldPasswordHashAt = 91;
// Zero is the yes, so the answer must be compared with this constant and not tested as a truth
// value.
constexpr int kAnswerYes = 0;
constexpr int kDefaultYes = 0;

bool isOldDocKind(int kind) {
    return kind >= 4 && kind <= 6;
}

} // namespace

// The tests run from the most certain to the least: the kind already found, then two 0x1A bytes,
// then the worksheet and table headers; whatever is left is taken for text. The label stays unset
// for text.
int recogniseOpenAs(int kindFound, const char* name, const uint8_t* head, int headSize, OpenAsInfo& info) {
    info = OpenAsInfo{};
    info.source = name;
    if (isOldDocKind(kindFound)) {
        info.tag = "Q15";
        info.label = "옛판"_jh;
        // For an old document the flags hold the password hash, not option bits; zero means that
        // there is no password.
        info.flags = loadLe16(head + kOldPasswordHashAt);
        info.kind = kOpenAsOldDoc;
    } else if (headSize >= 2 && head[0] == 0x1A && head[1] == 0x1A) {
        info.tag = "HNA";
        info.label = "공통"_jh;
        info.kind = kOpenAsForeign;
    } else if (isWorksheetHeader(head, headSize)) {
        info.flags = kOpenAsAskCodeSet;
        info.label = "워크시트"_jh;
        info.kind = kOpenAsWorksheet;
    } else if (isDbfHeader(head, headSize)) {
        info.flags = kOpenAsAskCodeSet;
        info.label = "데이터 베이스"_jh;
        info.kind = kOpenAsDatabase;
    } else {
        // A text with no byte above 127 reads best as English, whatever the guess says: a text
        // without two-byte characters counts as Johab there.
        const char* codeName = nullptr;
        int guess = kGuessJohab;
        bool highBytes = false;
        if (!detectTextCode(codeName, name, guess, &highBytes))
            return -1;
        // A guess of Johab without any high byte therefore gives kOpenAsEnglish with the Johab
        // code set, while the same guess with high bytes gives kOpenAsTextLines.
        const bool english = guess == kGuessAscii || !highBytes;
        info.codeSet = english ? kExtCodeJohab : guess;
        info.kind = english ? kOpenAsEnglish : kOpenAsTextLines;
    }
    return info.kind;
}

// Returns the kind to read the file as, or -1 when it is refused or the user cancels.
int chooseOpenAs(int kindFound, const char* name, const uint8_t* head, int headSize, OpenAsInfo& info, int mode) {
    int kind = recogniseOpenAs(kindFound, name, head, headSize, info);
    if (kind < 0)
        return -1;
    if (kind == kOpenAsOldDoc && info.flags != 0) {
        if (askPassword("암호를 넣으세요."_jh, info.password.data()) == 27)
            return setError(kErrCancelled), -1;
        if (hashPassword(info.password.data()) != info.flags)
            return setError(kErrBadPassword), -1;
    }
    if (kind == kOpenAsTextLines || kind == kOpenAsEnglish) {
        if (!g_openAsHooks.chooseReadMethod)
            return reportCmdNotAvailable(), -1;
        // The user may overrule the recognised kind; an answer outside the range of text kinds
        // counts as a cancel.
        kind = g_openAsHooks.chooseReadMethod(kind);
        if (kind < kOpenAsTextLines || kind > kOpenAsEnglish)
            return setError(kErrCancelled), -1;
        // The guess may have been another code set, which no longer applies once English is
        // chosen.
        if (kind == kOpenAsEnglish)
            info.codeSet = kExtCodeJohab;
    }
    info.kind = kind;
    // Without an importer a worksheet or table is refused before anything is asked about it.
    if ((kind == kOpenAsWorksheet || kind == kOpenAsDatabase) && !g_openAsHooks.importFile) {
        char text[kErrorTextSize];
        std::snprintf(text, sizeof text, "%s 파일은 아직 문서로 불러올 수 없습니다."_jh, info.label);
        setCustomError(text);
        return -1;
    }
    if (kind >= kOpenAsOldDoc && kind != kOpenAsWorksheet && kind != kOpenAsDatabase &&
        !prepareConversion(kind, name, info, mode))
        return setError(kErrCancelled), -1;
    // Leaving here keeps the password hash in the flags from being tested below as
    // kOpenAsAskCodeSet.
    if (kind == kOpenAsOldDoc)
        return kind;
    if (kind == kOpenAsTextLines || kind == kOpenAsTextParas || (info.flags & kOpenAsAskCodeSet)) {
        if (!g_openAsHooks.askCodeSet)
            return reportCmdNotAvailable(), -1;
        // The recognised code set is only the proposal; a negative answer cancels.
        const int codeSet = g_openAsHooks.askCodeSet(info.codeSet);
        if (codeSet < 0)
            return setError(kErrCancelled), -1;
        info.codeSet = codeSet;
    }
    return kind;
}

bool prepareConversion(int kind, const char* name, OpenAsInfo& info, int) {
    char question[128];
    std::snprintf(question, sizeof question, "%s 파일입니다. 읽을까요?"_jh, info.label ? info.label : "");
    if (askDocYesNo(question, kDefaultYes) != kAnswerYes)
        return false;
    const std::string& temp = installDir(kDirTemp);
    info.destination = temp + "$$$$$$$$.qel";
    // When the file being opened is itself the usual temporary, a second name keeps the converter
    // from writing over its own input.
    if (info.destination == name)
        info.destination = temp + "$$$$$$$_.qel";
    info.kind = kind;
    return true;
}

bool runConverter(OpenAsInfo& info, const char* switchText) {
    std::string source;
    std::string destination;
    if (!normFilePath(info.source, source) || !normFilePath(info.destination, destination))
        return false;
    ChildSpec spec;
    // The converter's command line is "NULL NULL %s %s": the text of the third argument names the
    // source and the destination, the fourth is the switch of the kind.
    spec.argv = {kConverterProgram, "NULL", "NULL", source, destination, switchText};
    // Cleared so that an error from earlier does not outlast a successful run.
    g_errorState.code = kErrNone;
    const ChildResult result = runChild(spec);
    if (result.outcome == ChildOutcome::FailedToStart) {
        // The message names the converter the system lacks, not the document.
        setErrorFileName(kConverterProgram);
        // setErrFromErrno works from errno, so the child's number is put back just before it; a
        // start that failed without a number counts as a missing program.
        errno = result.errorNumber ? result.errorNumber : ENOENT;
        setErrFromErrno();
        info.kind = 0;
        return false;
    }
    // A good exit status is not enough, the destination must exist too. A kind of 0 marks the
    // record as not converted.
    if (!result.succeeded() || !fileExists(info.destination)) {
        setErrorFileName(info.source.c_str());
        setError(kErrDamagedFile);
        info.kind = 0;
        return false;
    }
    return true;
}

// Accepts one digit followed by a zero unit: '7', 0 gives 7, while '0' or the two digits of 12
// give 1.
int getMergeFieldNumberV200(const uint16_t* code) {
    const uint16_t digit = code[1];
    const bool single = code[2] == 0;
    return single && digit >= '1' && digit <= '9' ? digit - '0' : 1;
}

// The new node must come with its final length and with room for as many line records as the old
// one has. o walks the old text and n the new, one whole code at a time. After false the new node
// is partly filled, and payloads already moved are gone from the old one.
bool convPara20to21(ParaNode* oldNode, ParaNode* newNode, bool withShapes) {
    setParaShape(newNode, oldNode->paraShape);
    newNode->charShape = oldNode->charShape;
    newNode->flags = oldNode->flags;
    newNode->codeMask = oldNode->codeMask;
    newNode->style = oldNode->style;
    TextCode* from = paraText(oldNode);
    TextCode* to = paraText(newNode);
    const int16_t* fromShapes = withShapes ? paraShapes(oldNode) : nullptr;
    int16_t* toShapes = withShapes ? paraShapes(newNode) : nullptr;
    int line = 0;
    int n = 0;
    for (int o = 0; o < oldNode->length;) {
        // Line starts move with the text: if codes before old position 10 grew by 2 units in all,
        // the line starts at 12. A start inside a control code would never match and would hold
        // back the lines after it, so starts must lie on code boundaries.
        while (line < oldNode->lineCount && getLineRec(oldNode, line)->start == o) {
            *getLineRec(newNode, line) = *getLineRec(oldNode, line);
            getLineRec(newNode, line)->start = static_cast<int16_t>(n);
            ++line;
        }
        const TextCode unit = from[o];
        const int oldLength = isCtrlCode(unit) ? CtrlCodeLengthsV200[unit] : 1;
        const int newLength = isCtrlCode(unit) ? CtrlCodeLengths[unit] : 1;
        // Checked before anything is copied, so that a cut-off code or a new node that is too
        // short cannot overrun either text.
        if (o + oldLength > oldNode->length || n + newLength > newNode->length)
            return false;
        if (oldLength == newLength) {
            std::copy_n(from + o, oldLength, to + n);
            if (toShapes)
                std::copy_n(fromShapes + o, oldLength, toShapes + n);
            // The payload belongs to the new node now.
            if (oldLength > 1)
                std::fill(from + o + 1, from + o + oldLength - 1, TextCode{0});
        } else {
            // Codes whose length differs are taken to grow. The added units stay zero, and the
            // code itself stands at both ends.
            std::fill_n(to + n, newLength, TextCode{0});
            to[n] = unit;
            if (unit == kCodeOutline) {
                std::copy_n(from + o, oldLength - 1, to + n);
            } else if (unit == kCodeMergeField) {
                char digits[8];
                std::snprintf(digits, sizeof digits, "%d", from[o + 1]);
                // The number becomes decimal digits, 12 giving '1' and '2'; the limit leaves the
                // last unit free for the closing code.
                for (int k = 0; digits[k] && k + 1 < newLength - 1; ++k)
                    to[n + 1 + k] = static_cast<TextCode>(digits[k]);
            }
            to[n + newLength - 1] = unit;
            if (toShapes) {
                std::copy_n(fromShapes + o, oldLength, toShapes + n);
                // The added units take the character shape of the code's first unit.
                std::fill(toShapes + n + oldLength, toShapes + n + newLength, fromShapes[o]);
            }
        }
        o += oldLength;
        n += newLength;
    }
    if (n != newNode->length)
        return false;
    // The older layout numbers the predefined outline styles 1 to 5 one lower; they come back up
    // here, so that a save and a load in that layout keep them.
    for (int i = 0; i < newNode->length - 1; i += getCodeLength(to[i]))
        if (to[i] == kCodeOutline) {
            // The style is the low byte of the third unit and the high byte is kept: 0x0302
            // becomes 0x0303, while styles from 5 up stay. Stepping by whole codes keeps payload
            // units from being mistaken for an outline code.
            const int style = to[i + 2] & 0xFF;
            if (style <= 4)
                to[i + 2] = static_cast<TextCode>((to[i + 2] & 0xFF00) | (style + 1));
        }
    return true;
}

} // namespace qel

/*
 * Holds the shared state of the document file and the rules by which control code lengths and
 * symbol pages differ between versions.
 */
#include "storage/doc_format.h"

#include "core/ctrl_codes.h"

namespace qel {

DocFileState g_docFile;

// Indexed by code, in units: code 7 takes 42.
const std::array<uint8_t, 32> CtrlCodeLengthsV200 = {
    1, 1, 1, 1, 1, 1, 1, 42, 48, 4, 4,   4, 1,  1, 4, 4, //
    4, 4, 4, 4, 4, 4, 3, 5,  3,  3, 123, 4, 11, 1, 2, 2,
};

bool isHeaderFormCode(int code) {
    return isVariablePayloadCode(code) || code == kCodeBookmark || code == kCodeCrossRef;
}

int getCodeLengthIn(int version, int code) {
    if (code < 0 || code >= 32)
        return 1;
    if (version == kDocV300)
        return CtrlCodeLengths[static_cast<std::size_t>(code)];
    // Zero tells the encoder to leave the code out.
    if (isHeaderFormCode(code))
        return 0;
    return version == kDocV200 ? CtrlCodeLengthsV200[static_cast<std::size_t>(code)]
                               : CtrlCodeLengths[static_cast<std::size_t>(code)];
}

TextCode swapSymbolPagesV200(TextCode unit) {
    const int page = unit >> 8;
    if (page == 0x2F)
        return static_cast<TextCode>(0x3300 | (unit & 0xFF));
    if (page == 0x33)
        return static_cast<TextCode>(0x2F00 | (unit & 0xFF));
    return unit;
}

void resetDocFileState() {
    // Must come before the assignment, which overwrites the table it clears.
    clearStyleTable(g_docFile.fileStyles);
    g_docFile = DocFileState{};
}

} // namespace qel

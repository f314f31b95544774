// Control codes in text: how many units each occupies, their display names, and the operations
// that insert a code at the cursor and confirm and free the codes of a deleted range. A code holds
// its number in its first and last unit; codes with a payload hold a registry handle in units 1-2.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>

namespace qel {

struct ParaNode;

enum CtrlCode : int {
    kCodeEmpty = 0,
    kCodeBookmark = 6,
    kCodeDateFormat = 7,
    kCodeDate = 8,
    kCodeTab = 9,
    kCodeBox = 10,
    kCodePicture = 11,
    kCodeParaEnd = 13,
    kCodeLine = 14,
    kCodeComment = 15,
    kCodeHeader = 16,
    kCodeNote = 17,
    kCodeAutoNumber = 18,
    kCodeNewNumber = 19,
    kCodePageNumPos = 20,
    kCodeOddPageHide = 21,
    kCodeMergeField = 22,
    kCodeOverlap = 23,
    kCodeSoftHyphen = 24,
    kCodeContentsMark = 25,
    kCodeIndexMark = 26,
    kCodeOutline = 28,
    kCodeCrossRef = 29,
    kCodeNoBreakBlank = 30,
    kCodeFixedBlank = 31,
};

extern const std::array<uint8_t, 32> CtrlCodeLengths;

struct CtrlCodeName {
    const char* name; // Johab bytes
    int key;          // code | subtype << 8
};
inline constexpr int kCtrlCodeNameCount = 47;
extern const std::array<CtrlCodeName, kCtrlCodeNameCount> CtrlCodeNames;

inline int makeCodeKey(int code, int subtype) {
    return code | subtype << 8;
}

// The units a code or character at text[i] occupies: a control code's length, else 1.
inline int getCodeLength(TextCode code) {
    return isCtrlCode(code) ? CtrlCodeLengths[code] : 1;
}

// Codes kept from files and written back as read: {i32 length; bytes}.
bool isVariablePayloadCode(int code);
// Whether the code keeps a payload handle in its units 1 and 2.
bool hasPayload(int code);
// The size of the code's payload record, -1 for variable payloads, 0 for codes without one.
int getPayloadSize(int code);

// Date codes: the format in units 1.., then year, month, weekday, day, hour, minute.
inline constexpr int kDateFormatUnits = 39;     // format room of a date code (unit 40 stays 0)
inline constexpr int kDateFormatCodeUnits = 40; // format room of a date format code
inline constexpr int kDateYearUnit = 41;

// The code kinds whose settings the edit-code command opens, as a mask of code values.
uint32_t getEditableCodeMask();
bool isEditableCode(int code);

// Inserts an empty code at the cursor of the current text; false with nothing left behind.
bool insCodeAtCursor(int code);

// Frees the payloads of the codes starting in [from, to) (nothing when the code mask is 0) and
// blanks their units, so the text stays well formed until the caller removes the range.
void freeCodesInRange(ParaNode* node, int from, int to, int owner);

// The deletion step for the codes in [at, at + count): widens the range to whole codes (also when
// it starts inside one), asks about the named codes, keeps the text for undelete and frees the
// payloads. False, with nothing changed, when the user does not answer yes.
bool confirmDelCodes(ParaNode* node, int& at, int& count, int owner);
// The yes/no question for one code; true for yes.
bool confirmDelCode(const TextCode* code);

// Frees a payload object that is no longer registered: the texts, cells and data it owns, then
// the record. A picture's data file goes only when the program made it.
void destroyPayloadObject(int code, void* object, int owner);

// The text of the question confirmDelCodes asks for these names (Johab), empty for none.
void makeDelCodesQuestion(const char* const* names, int namedCount, char* out, int size);

} // namespace qel

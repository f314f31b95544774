// Dialogs of several fields: field forms (a column of labelled text or integer fields edited in
// turn with the line editor), number forms (numeric fields with ranges and length units) and the
// single numeric question, with the formatting and reading of unit fields they share.
#pragma once

#include "base/length_units.h"
#include "gfx/key_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kMaxNumberFormFields = 20;
inline constexpr uint8_t kUnitUnknown = 8; // fmtUnitField writes "?"
inline constexpr DocUnit kMaxLengthInPercentField = 7090;

struct FormField {
    const char* label = nullptr;
    // Low byte: line-editor flags, bit 7 set for an integer field (the editor gets the low 7 bits);
    // high byte: number of lines - 1.
    int16_t kind = 0;
    int16_t minimum = 0;
    // Integer fields: the largest value; text fields: the length in cells. File-name fields show
    // that many cells of a text of up to kEditPathCells bytes, which their buffer must hold.
    int16_t maximum = 0;
    int16_t y = 0;         // pixels; runFieldFormBox sets it
    void* value = nullptr; // the text (bytes or TextCodes as the mode says), or an int16_t
    int16_t helpTopic = 0;
};

inline constexpr int16_t kFormIntegerField = 0x80;
inline constexpr int kFormIntegerCells = 20;

// Positions of a NumField's x in a number form.
inline constexpr int16_t kNumFieldNoRange = -1;
inline constexpr int16_t kNumFieldPercentRange = -2;

struct NumField {
    const char* label = nullptr;
    int16_t x = 0;       // 8-pixel columns for promptNumber (0 with y 0: centred); see above in a form
    int16_t y = 0;       // pixels; runNumberForm sets it
    int16_t minimum = 0; // DocUnit for length kinds
    int16_t maximum = 0;
    uint8_t offset = 0;        // added to a plain integer for display (0-based shown from 1)
    uint8_t unit = kUnitPlain; // a LengthUnit; a unit letter the user types may change it
    int16_t* value = nullptr;
    int16_t helpTopic = 0;
};

// Runs the fields from the first: Enter and Down go to the next, Up to the previous (wrapping),
// Enter on the last ends. An integer outside its range is refused with a message and edited
// again. *flagByte is cleared after every key. Returns 13, 27 or Shift+F10 (349).
KeyCode runFieldForm(FormField* fields, int labelX, int fieldX, int count, uint8_t* flagByte, int helpTopic);
KeyCode runFieldFormBox(int x, int y, int width, const char* title, FormField* fields, int labelX, int fieldX,
                        int count, uint8_t* flagByte, int helpTopic);

// The message that refuses an entry outside its field's range, naming the range when given.
void refuseNumberEntry(const std::string& range = "");
// Asks one number with the one-line prompt until a valid value was stored (13) or Esc (27). A
// legend (lines of text saying what the numbers stand for) is shown in a box under the prompt,
// which widens to hold its widest line.
KeyCode promptNumber(NumField& field, const std::vector<std::string>& legend = {});
KeyCode promptInt(const char* label, int x, int y, int16_t* value, int minimum, int maximum, int helpTopic,
                  const std::vector<std::string>& legend = {});
// A length shown and typed in unit; the unit the user typed is kept there after Enter.
KeyCode promptLength(const char* label, int x, int y, int16_t* value, int minimum, int maximum, int helpTopic,
                     LengthUnit& unit);

// The help topic of a form whose fields each keep their own.
inline constexpr int kEachFieldsHelp = -1;

// A titled box of numeric fields at pixel (x, y) (both 0: centred on the screen), `width` pixels
// wide with labels and fields starting labelX and fieldX pixels in; F1 in a field shows helpTopic,
// or with kEachFieldsHelp the field's own. Esc (27) gives every field back the value it had. More than 20 fields are
// refused with a line on the standard output and 27.
KeyCode runNumberForm(NumField* fields, int count, int x, int y, int width, const char* title, int labelX, int fieldX,
                      int helpTopic);

// A titled number form of two fields sharing their range, unit and help topic (a width and a
// height, two positions); the arguments after the values as runNumberForm has them. False for Esc,
// both values then as they were.
struct ValuePairForm {
    const char* title = nullptr;
    std::array<const char*, 2> labels{};
    int minimum = 0;
    int maximum = 0;
    uint8_t unit = kUnitPlain;
    int helpTopic = 0;
    int x = 0; // pixels; both 0: centred
    int y = 0;
    int width = 0;
    int labelX = 0;
    int fieldX = 0;
};
bool askValuePair(const ValuePairForm& form, int16_t& first, int16_t& second);

// A number's text as a field `cells` characters wide shows it: fraction digits past the field are
// cut, but a whole number wider than the field is never cut to a shorter one: it ends in the
// two-cell ellipsis mark (kJohabEllipsisMark, drawn with kStrEllipsis) where it is cut.
std::string fitNumberText(const std::string& text, int cells);
// The value in the unit, fitted to the field width (fitNumberText) and padded with blanks to it,
// without a terminator.
void fmtUnitField(char* destination, int fieldWidth, DocUnit value, uint8_t unit);
// The largest value an entry of that unit may have in the field.
int maxForUnit(uint8_t unit, const NumField& field);
// The prompt (label and range) and the current value's text; clamps the stored value into the
// range and returns it.
int fmtNumPrompt(std::string& valueText, std::string& labelText, NumField& field);
// Reads an entry; true after storing a valid value and the unit the user typed.
bool parseNumField(NumField& field, const char* text);

} // namespace qel

/*
 * Shows forms and one-line prompts for text, integers and lengths with a unit, and checks numbers
 * before storing them. Text and integer forms edit through editFormField. Number fields turn their
 * value into text with fmtNumPrompt and read typed text back with parseNumField. Both kinds of
 * form loop over one current field, stay on it while its entry is refused, and move on with Enter
 * or the arrow keys. Accepted values go straight into the caller's variables; only runNumberForm
 * keeps copies, which it puts back on Esc.
 */
#include "ui/toolkit/form_dialogs.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

// Pixels between a number form's longest prompt and its field frame.
constexpr int kPromptGap = 8;
// The narrowest one-line number prompt, in cells, and the height of its box in pixels.
constexpr int kPromptCells = 30;
constexpr int kPromptBoxHeight = 35;

const char* outOfRangeText() {
    return "입력한 값이 범위를 벗어납니다."_jh;
}

std::string formatLenText(DocUnit value, uint8_t unit) {
    char text[kLenTextSize];
    formatLen(value, unit, text, sizeof text);
    return text;
}

// Cuts a range bound to n characters, dropping a point left at the end.
std::string cutBound(std::string text, std::size_t n) {
    if (text.size() > n)
        text.resize(n);
    // The text is cut, not rounded: "12.5" cut to three characters is "12.", and dropping the
    // point leaves "12".
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// A decimal integer with optional blanks around it and an optional sign; false for anything else.
bool readDecimal(const char* text, long& out) {
    char* end = nullptr;
    while (*text == ' ')
        ++text;
    // Empty or all-blank text is refused here, so it is not taken as zero.
    if (!*text)
        return false;
    out = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    while (*end == ' ')
        ++end;
    return *end == 0;
}

bool isIntegerField(const FormField& field) {
    return (field.kind & kFormIntegerField) != 0;
}

// The second byte of kind holds the number of extra lines, so 0x0200 means three lines.
int lineCountOf(const FormField& field) {
    return ((field.kind >> 8) & 0xFF) + 1;
}

std::string integerLabel(const FormField& field) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (%d-%d)", field.label, field.minimum, field.maximum);
    return text;
}

// Edits one field of a field form; an integer field is edited as its decimal text.
KeyCode editFormField(FormField& field, int fieldX, bool displayOnly, int helpTopic, bool& valid) {
    // Only an integer field can come back invalid. For one, display, Esc and Shift+F10 return
    // before the typed number is read, leaving valid true and the stored value as it was.
    valid = true;
    if (!isIntegerField(field)) {
        const int mode = field.kind & kEditModeMask;
        // The test relies on the file and directory modes having consecutive values, from
        // kEditFileWrite through kEditDir.
        const bool fileName = mode >= kEditFileWrite && mode <= kEditDir;
        EditField edit{field.value, fileName ? kEditPathCells : field.maximum, field.maximum,
                       (field.kind & ~kFormIntegerField & 0xFF7F) | (displayOnly ? kEditDisplayOnly : 0)};
        return editLine(edit, fieldX, field.y, helpTopic);
    }
    std::array<char, kFormIntegerCells + 1> text{};
    auto* value = static_cast<int16_t*>(field.value);
    std::snprintf(text.data(), text.size(), "%d", *value);
    EditField edit{text.data(), kFormIntegerCells, kFormIntegerCells,
                   (field.kind & 0x7F) | (displayOnly ? kEditDisplayOnly : 0)};
    const KeyCode key = editLine(edit, fieldX, field.y, helpTopic);
    if (displayOnly || key == kKeyEscape || key == kKeyShiftF10)
        return key;
    long number = 0;
    // The bounds are compared with the long, before the narrowing to int16_t; an entry of 70000
    // would otherwise turn into 4464 and might pass.
    valid = readDecimal(text.data(), number) && number >= field.minimum && number <= field.maximum;
    if (valid)
        *value = static_cast<int16_t>(number);
    return key;
}

void drawFormField(FormField& field, int labelX, int fieldX) {
    const std::string label = isIntegerField(field) ? integerLabel(field) : std::string(field.label ? field.label : "");
    drawStrAt(labelX, fieldX - 1, field.y, 0, label.c_str(), 0);
    bool valid = true;
    editFormField(field, fieldX, true, -1, valid);
    const int cells = isIntegerField(field) ? kFormIntegerCells : field.maximum;
    drawRect(fieldX - 2, field.y - 3, 8 * cells + 9, 16 * (lineCountOf(field) - 1) + 22, g_graphics.current.fg);
}

void drawNumField(NumField& field, int labelX, int fieldX, int width) {
    std::string valueText, labelText;
    fmtNumPrompt(valueText, labelText, field);
    drawStrAt(labelX, fieldX - 2, field.y, 0, labelText.c_str(), 0);
    // A value wider than its field ends in the ellipsis where it is cut.
    drawStrAt(fieldX, width - 6, field.y, 0, fitStrToScreenWidth(valueText, width - 5 - fieldX).c_str(), kStrEllipsis);
    drawRect(fieldX - 2, field.y - 2, width - fieldX - 4, 20, g_graphics.current.fg);
}

} // namespace

// Draws all the fields, then edits one at a time. Enter moves down and ends the form on the last
// field; any key without a move edits the same field again. Esc and Shift+F10 leave at once, and
// integers accepted earlier stay stored.
KeyCode runFieldForm(FormField* fields, int labelX, int fieldX, int count, uint8_t* flagByte, int helpTopic) {
    if (count <= 0)
        return kKeyEscape;
    for (int i = 0; i < count; ++i)
        drawFormField(fields[i], labelX, fieldX);
    int d = 0;
    for (;;) {
        FormField& field = fields[d];
        bool valid = true;
        const int topic = helpTopic == -1 ? field.helpTopic : helpTopic;
        const KeyCode key = editFormField(field, fieldX, false, topic, valid);
        if (flagByte)
            *flagByte = 0;
        if (key == kKeyEscape || key == kKeyShiftF10)
            return key;
        if (!valid) {
            refuseNumberEntry();
            continue;
        }
        drawFormField(field, labelX, fieldX);
        if (key == kKeyReturn) {
            if (d == count - 1)
                return kKeyReturn;
            ++d;
        } else if (key == kKeyDown) {
            d = (d + 1) % count;
        } else if (key == kKeyUp) {
            // Adding count first keeps the remainder from going negative: with three fields, Up on
            // field 0 gives 2 % 3, the last field.
            d = (d + count - 1) % count;
        }
    }
}

KeyCode runFieldFormBox(int x, int y, int width, const char* title, FormField* fields, int labelX, int fieldX,
                        int count, uint8_t* flagByte, int helpTopic) {
    const int titleHeight = title ? 30 : 0;
    openTitledPopup(x, y, x + width - 1, y + titleHeight + 28 * count - 1, title, nullptr);
    // Overwrites the y of the caller's fields with rows inside the popup: 30, 58, 86 under a
    // title, or 0, 28, 56 without one.
    for (int i = 0; i < count; ++i)
        fields[i].y = static_cast<int16_t>(titleHeight + 28 * i);
    const KeyCode key = runFieldForm(fields, labelX, fieldX, count, flagByte, helpTopic);
    closePopup();
    return key;
}

void refuseNumberEntry(const std::string& range) {
    const std::string text = range.empty() ? std::string(outOfRangeText()) : outOfRangeText() + (" " + range);
    msgBox(text.c_str(), -1, -1, help_topic::kOutOfRange);
}

int maxForUnit(uint8_t unit, const NumField& field) {
    // In a field that also accepts percentages, field.maximum bounds the percentage, so any other
    // unit there is held to kMaxLengthInPercentField instead.
    if ((unit & kUnitAcceptsPercent) && (unit & kUnitKindMask) != kUnitPercent)
        return kMaxLengthInPercentField;
    return field.maximum;
}

namespace {

// The range a prompt shows after its label, "(1-10000)" or the bounds of a length with its unit;
// empty for a field shown without one.
std::string fmtNumRange(const NumField& field, int bound) {
    char text[64];
    if ((field.unit & kUnitKindMask) == kUnitPlain) {
        // For plain numbers x doubles as a marker: one special value leaves the range out and
        // another adds a percent sign.
        if (field.x == kNumFieldNoRange)
            return "";
        // The offset is added to the bounds just as it is to the value: 0 to 9 with an offset of 1
        // reads "(1-10)".
        std::snprintf(text, sizeof text, "(%d-%d)%s", field.minimum + field.offset, bound + field.offset,
                      field.x == kNumFieldPercentRange ? "%" : "");
        return text;
    }
    std::string low = formatLenText(field.minimum, field.unit);
    std::string high = formatLenText(bound, field.unit);
    // Decides how many characters of each bound are kept. A high bound that formats as "12.75" is
    // shown as "12.7" when wide and as "12" otherwise, so the shown range may be a little narrower
    // than the one enforced.
    const bool wide = bound >= 1000 && field.minimum >= 0;
    low = cutBound(low, wide ? 2 : 3);
    high = cutBound(high, wide ? 4 : 3);
    std::snprintf(text, sizeof text, "(%s-%s)%s", low.c_str(), high.c_str(),
                  kUnitNames[static_cast<std::size_t>(field.unit & kUnitKindMask)]);
    return text;
}

// Opens a box holding the legend under the place of a prompt `cells` wide at pixel (x, y), the
// two sharing a frame line; a prompt to be centred (x = y = 0) gets the place that centres the
// pair. False, with nothing opened, for an empty legend.
bool openPromptLegend(const std::vector<std::string>& legend, int cells, int& x, int& y) {
    if (legend.empty())
        return false;
    const int height = kUiCellHeight * static_cast<int>(legend.size()) + 8;
    if (x == 0 && y == 0) {
        x = (g_graphics.screen.width - 8 * cells - 8) / 2;
        y = std::max((g_graphics.screen.height - kPromptBoxHeight - height) / 2, 0);
    }
    const int top = y + kPromptBoxHeight;
    openPopup(x - 3, top, x + 8 * cells + 8, top + height);
    for (std::size_t i = 0; i < legend.size(); ++i)
        drawStrAt(8, 8 * cells + 6, 4 + kUiCellHeight * static_cast<int>(i), 0, legend[i].c_str(), kStrFillRow);
    return true;
}

int numFieldBound(const NumField& field) {
    // Not allowed below the minimum, because std::clamp in fmtNumPrompt needs its low bound not to
    // exceed the high one.
    return std::max(maxForUnit(field.unit, field), static_cast<int>(field.minimum));
}

} // namespace

int fmtNumPrompt(std::string& valueText, std::string& labelText, NumField& field) {
    const int bound = numFieldBound(field);
    // A value outside the range is moved to the nearest bound and written back below, so merely
    // showing a prompt can change the caller's variable, even if the user then leaves promptNumber
    // with Esc.
    const int value = std::clamp(static_cast<int>(*field.value), static_cast<int>(field.minimum), bound);
    const std::string range = fmtNumRange(field, bound);
    labelText = std::string(field.label ? field.label : "") + "?" + (range.empty() ? "" : " " + range);
    if ((field.unit & kUnitKindMask) == kUnitPlain) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value + field.offset);
        valueText = text;
    } else {
        valueText = formatLenText(value, field.unit);
    }
    *field.value = static_cast<int16_t>(value);
    return value;
}

bool parseNumField(NumField& field, const char* text) {
    g_lenOverflow = false;
    long value = 0;
    uint8_t unit = field.unit;
    if ((unit & kUnitKindMask) == kUnitPlain) {
        if (!readDecimal(text, value))
            return false;
        value -= field.offset;
    } else {
        std::vector<char> copy(text, text + std::strlen(text) + 1);
        value = parseLen(copy.data(), &unit, *field.value);
    }
    // The bound follows the unit that came out of parsing, not the one the field had. Value and
    // unit are stored only after these checks, so a refused entry leaves the field as it was.
    if (g_lenOverflow || value < field.minimum || value > maxForUnit(unit, field))
        return false;
    *field.value = static_cast<int16_t>(value);
    field.unit = unit;
    return true;
}

// Repeats the prompt until Esc or an acceptable entry; any key other than Esc counts as accepting
// and is returned as Enter. The legend popup opens before the prompt and closes before any
// message, so the popups stay nested.
KeyCode promptNumber(NumField& field, const std::vector<std::string>& legend) {
    for (;;) {
        std::string valueText, labelText;
        fmtNumPrompt(valueText, labelText, field);
        int width = std::max(static_cast<int>(labelText.size()), kPromptCells);
        for (const std::string& line : legend)
            width = std::max(width, static_cast<int>(line.size()) + 1);
        int x = 8 * field.x;
        int y = field.y;
        const bool legendShown = openPromptLegend(legend, width, x, y);
        std::vector<char> buffer(static_cast<std::size_t>(width) + 1, 0);
        std::strncpy(buffer.data(), valueText.c_str(), static_cast<std::size_t>(width));
        const KeyCode key = promptInput(labelText.c_str(), kEditNumeric, width, buffer.data(), x, y, field.helpTopic);
        if (legendShown)
            closePopup();
        if (key == kKeyEscape)
            return kKeyEscape;
        // The value as shown, accepted untouched, stays exact: reading its rounded text back
        // would move it.
        if (valueText == buffer.data() || parseNumField(field, buffer.data()))
            return kKeyReturn;
        // The prompt comes back with the value it had; the message says what it takes.
        refuseNumberEntry(fmtNumRange(field, numFieldBound(field)));
    }
}

// A number field of a one-line prompt.
static NumField promptField(const char* label, int x, int y, int16_t* value, int minimum, int maximum, int helpTopic) {
    NumField field;
    field.label = label;
    field.x = static_cast<int16_t>(x);
    field.y = static_cast<int16_t>(y);
    field.minimum = static_cast<int16_t>(minimum);
    field.maximum = static_cast<int16_t>(maximum);
    field.value = value;
    field.helpTopic = static_cast<int16_t>(helpTopic);
    return field;
}

KeyCode promptInt(const char* label, int x, int y, int16_t* value, int minimum, int maximum, int helpTopic,
                  const std::vector<std::string>& legend) {
    NumField field = promptField(label, x, y, value, minimum, maximum, helpTopic);
    return promptNumber(field, legend);
}

KeyCode promptLength(const char* label, int x, int y, int16_t* value, int minimum, int maximum, int helpTopic,
                     LengthUnit& unit) {
    NumField field = promptField(label, x, y, value, minimum, maximum, helpTopic);
    field.unit = unit;
    const KeyCode key = promptNumber(field);
    if (key == kKeyReturn)
        unit = field.unit;
    return key;
}

// Edits up to kMaxNumberFormFields fields in one box and returns Enter or Esc. It measures the
// labels first, since the widest one decides the layout, then draws all the fields and loops over
// the current one, g.
KeyCode runNumberForm(NumField* fields, int count, int x, int y, int width, const char* title, int labelX, int fieldX,
                      int helpTopic) {
    if (count > kMaxNumberFormFields) {
        std::fputs("Too many item error \n", stdout);
        return kKeyEscape;
    }
    if (count <= 0)
        return kKeyEscape;
    // The copies must be taken before the measuring loop, where fmtNumPrompt clamps the stored
    // values; Esc thus brings back even a value that was out of range.
    std::vector<int16_t> kept(static_cast<std::size_t>(count));
    std::vector<uint8_t> keptUnits(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        kept[static_cast<std::size_t>(i)] = *fields[i].value;
        keptUnits[static_cast<std::size_t>(i)] = fields[i].unit;
    }
    // A prompt with its range is never cut at the field: the field column moves right past the
    // widest one and the box widens with it, up to the screen's width.
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        std::string valueText, labelText;
        fmtNumPrompt(valueText, labelText, fields[i]);
        widest = std::max(widest, getStrScreenWidth(labelText.c_str(), 0));
    }
    // With labelX 10, a widest label of 150 and fieldX 120, the column needs 10 + 150 + 8 = 168,
    // so fields and box both gain 48 pixels. Labels that already fit give 0.
    const int shift = std::max(labelX + widest + kPromptGap - fieldX, 0);
    width = std::min(width + shift, g_graphics.screen.width);
    fieldX += shift;
    const int cells = std::clamp((width - fieldX) / 8 - 1, 1, kEditMaxCells);
    const int height = 22 * count + 24 - (title ? 0 : 24);
    if (x == 0 && y == 0) {
        x = std::max((g_graphics.screen.width - width) / 2, 0);
        y = std::max((g_graphics.screen.height - height) / 2, 0);
    }
    x = std::clamp(x, 0, std::max(g_graphics.screen.width - width, 0));
    openTitledPopup(x, y, x + width - 1, y + height - 1, title, nullptr);
    for (int i = 0; i < count; ++i) {
        fields[i].y = static_cast<int16_t>((title ? 24 : 4) + 22 * i);
        drawNumField(fields[i], labelX, fieldX, width);
    }
    KeyCode result = kKeyReturn;
    int g = 0;
    for (;;) {
        NumField& field = fields[g];
        std::string valueText, labelText;
        fmtNumPrompt(valueText, labelText, field);
        std::array<char, kEditLineCodes + 1> text{};
        std::strncpy(text.data(), valueText.c_str(), static_cast<std::size_t>(cells));
        EditField edit{text.data(), cells, cells, kEditNumeric | kEditUpDownLeave};
        const KeyCode key = editLine(edit, fieldX, field.y, helpTopic == -1 ? field.helpTopic : helpTopic);
        if (key == kKeyEscape) {
            result = kKeyEscape;
            break;
        }
        // Text left as shown is not parsed, so the rounding in it cannot alter the exact value.
        // After a refusal the same field is edited again from its stored value.
        if (valueText != text.data() && !parseNumField(field, text.data())) {
            refuseNumberEntry();
            continue;
        }
        drawNumField(field, labelX, fieldX, width);
        if (key == kKeyReturn) {
            if (g == count - 1)
                break;
            ++g;
        } else if (key == kKeyDown) {
            g = (g + 1) % count;
        } else if (key == kKeyUp) {
            g = (g + count - 1) % count;
        }
    }
    closePopup();
    if (result == kKeyEscape)
        for (int i = 0; i < count; ++i) {
            *fields[i].value = kept[static_cast<std::size_t>(i)];
            fields[i].unit = keptUnits[static_cast<std::size_t>(i)];
        }
    return result;
}

// Runs a two-field number form whose fields share one range and one starting unit. They point at
// first and second themselves, so after Esc, when false is returned, both hold their old values
// again.
bool askValuePair(const ValuePairForm& form, int16_t& first, int16_t& second) {
    std::array<NumField, 2> fields;
    const std::array<int16_t*, 2> values = {&first, &second};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i].label = form.labels[i];
        fields[i].minimum = static_cast<int16_t>(form.minimum);
        fields[i].maximum = static_cast<int16_t>(form.maximum);
        fields[i].unit = form.unit;
        fields[i].value = values[i];
        fields[i].helpTopic = static_cast<int16_t>(form.helpTopic);
    }
    return runNumberForm(fields.data(), static_cast<int>(fields.size()), form.x, form.y, form.width, form.title,
                         form.labelX, form.fieldX, form.helpTopic) != kKeyEscape;
}

std::string fitNumberText(const std::string& text, int cells) {
    const std::size_t room = static_cast<std::size_t>(std::max(cells, 0));
    if (text.size() <= room)
        return text;
    // Losing decimals is harmless, losing whole digits is not. "12.345" in four cells becomes
    // "12.3", as its point is at 2; "123456" has no point, so it keeps "12" and the ellipsis mark
    // takes the last two cells. Below two cells there is no room for the mark.
    if (std::min(text.find('.'), text.size()) <= room || room < 2)
        return text.substr(0, room);
    return text.substr(0, room - 2) + kEllipsisMarkText;
}

void fmtUnitField(char* destination, int fieldWidth, DocUnit value, uint8_t unit) {
    if (fieldWidth <= 0)
        return;
    // Writes exactly fieldWidth bytes, the text on the left and blanks after it, with no
    // terminator; the destination must have that much room. A width of 0 or less writes nothing.
    std::memset(destination, ' ', static_cast<std::size_t>(fieldWidth));
    const std::string text =
        fitNumberText((unit == kUnitUnknown) ? std::string("?") : formatLenText(value, unit), fieldWidth);
    std::memcpy(destination, text.data(), std::min(text.size(), static_cast<std::size_t>(fieldWidth)));
}

} // namespace qel

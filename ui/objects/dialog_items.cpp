/*
 * Small helpers for dialogs: they build the text of menu items and fill in a two-value form. The
 * strings are sized in bytes, one byte to a column.
 */
#include "ui/objects/dialog_items.h"

#include "base/johab_literal.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/icon_font.h"

namespace qel {

using namespace qel::literals;

namespace {

// Characters of the interface font.
constexpr char kToggleOn = kIconCircle;
constexpr char kToggleOff = kIconCross;

constexpr int kFormWidth = 240;
constexpr int kFormLabelX = 16;
constexpr int kFormFieldX = 88;

} // namespace

// Pads the label so that values line up: 4 bytes with labelBytes 10 get 6 spaces. A longer label
// is kept whole and pushes its value right.
std::string labelledItem(const char* label, const std::string& value, int labelBytes) {
    std::string text = label;
    if (text.size() < static_cast<std::size_t>(labelBytes))
        text.append(static_cast<std::size_t>(labelBytes) - text.size(), ' ');
    return text + value;
}

std::string toggleMark(bool on) {
    return std::string(1, on ? kToggleOn : kToggleOff);
}

bool askAcrossDown(const char* title, int helpTopic, int maximum, LengthUnit unit, int16_t& across, int16_t& down) {
    ValuePairForm form;
    form.title = title;
    form.labels = {"가로"_jh, "세로"_jh};
    // One maximum serves both values.
    form.maximum = maximum;
    form.unit = static_cast<uint8_t>(unit);
    form.helpTopic = helpTopic;
    form.width = kFormWidth;
    form.labelX = kFormLabelX;
    form.fieldX = kFormFieldX;
    return askValuePair(form, across, down);
}

} // namespace qel

#include "ui/objects/dialog_items.h"

#include "base/johab_literal.h"
#include "ui/form_dialogs.h"

#include <array>

namespace qel {

using namespace qel::literals;

namespace {

// Characters of the interface font.
constexpr char kToggleOn = 4;
constexpr char kToggleOff = 5;

constexpr int kFormWidth = 240;
constexpr int kFormLabelX = 16;
constexpr int kFormFieldX = 88;

} // namespace

std::string labelledItem(const char* label, const std::string& value, int labelBytes) {
    std::string text = label;
    if (text.size() < static_cast<std::size_t>(labelBytes))
        text.append(static_cast<std::size_t>(labelBytes) - text.size(), ' ');
    return text + value;
}

std::string toggleMark(bool on) {
    return std::string(1, on ? kToggleOn : kToggleOff);
}

bool askValuePair(const char* title, int helpTopic, int maximum, LengthUnit unit, int16_t& across, int16_t& down) {
    int16_t x = across;
    int16_t y = down;
    const auto help = static_cast<int16_t>(helpTopic);
    const auto top = static_cast<int16_t>(maximum);
    std::array<NumField, 2> fields{};
    fields[0] = NumField{"가로"_jh, 0, 0, 0, top, 0, unit, &x, help};
    fields[1] = NumField{"세로"_jh, 0, 0, 0, top, 0, unit, &y, help};
    if (runNumberForm(fields.data(), 2, 0, 0, kFormWidth, title, kFormLabelX, kFormFieldX, helpTopic) == kKeyEscape)
        return false;
    across = x;
    down = y;
    return true;
}

} // namespace qel

#include "objects/length_text.h"

#include <algorithm>

namespace qel {

std::string formatLenTrim(DocUnit length, LengthUnit unit, int columns) {
    char text[kLenTextSize];
    formatLen(length, unit, text, sizeof text);
    std::string trimmed(text);
    // Only fraction digits are dropped: a whole number wider than the columns stays whole, and the
    // field that shows it marks where it is cut.
    const std::size_t whole = std::min(trimmed.find('.'), trimmed.size());
    trimmed.resize(std::min(trimmed.size(), std::max(whole, static_cast<std::size_t>(std::max(columns, 0)))));
    if (trimmed.ends_with('.'))
        trimmed.pop_back();
    else if (trimmed.ends_with(".0"))
        trimmed.resize(trimmed.size() - 2);
    return trimmed;
}

std::string formatLenList(int maxLen, const int16_t values[4], LengthUnit unit, int columns) {
    const std::size_t room = static_cast<std::size_t>(std::max(maxLen, 0));
    std::string list = formatLenTrim(values[0], unit, columns) + "," + formatLenTrim(values[1], unit, columns);
    for (int i = 2; i < 4; ++i) {
        const std::string more = "," + formatLenTrim(values[i], unit, columns);
        if (list.size() + more.size() > room)
            break;
        list += more;
    }
    return list;
}

} // namespace qel

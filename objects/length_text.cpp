#include "objects/length_text.h"

#include <algorithm>

namespace qel {

std::string formatLenTrim(DocUnit length, LengthUnit unit, int columns) {
    char text[kLenTextSize];
    formatLen(length, unit, text, sizeof text);
    std::string trimmed(text);
    trimmed.resize(std::min(trimmed.size(), static_cast<std::size_t>(std::max(columns, 0))));
    if (trimmed.ends_with('.'))
        trimmed.pop_back();
    else if (trimmed.ends_with(".0"))
        trimmed.resize(trimmed.size() - 2);
    return trimmed;
}

} // namespace qel

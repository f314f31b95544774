// The nine-line document summary every native document carries: title, subject, author, date,
// keywords and other notes, as 16-bit text.
#pragma once

#include "core/text_code.h"

#include <array>

namespace qel {

inline constexpr int kSummaryLines = 9;
inline constexpr int kSummaryLineUnits = 56; // each line 0-terminated within its 56 units

enum SummaryLine : int {
    kSummaryTitle = 0,
    kSummarySubject = 1,
    kSummaryAuthor = 2,
    kSummaryDate = 3,
    kSummaryKeywords = 4, // lines 4 and 5
    kSummaryOther = 6,    // lines 6 to 8
};

struct DocSummary {
    std::array<std::array<TextCode, kSummaryLineUnits>, kSummaryLines> lines{};
};

} // namespace qel

// The statistics box: the current text's characters, words, lines, paragraphs, pages, sheets of
// manuscript paper and uncounted objects, shown until a key is pressed.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

void showDocStats();

// A count with a ',' every three digits from the right: 1234567 is "1,234,567".
std::string fmtThousands(int64_t value);

} // namespace qel

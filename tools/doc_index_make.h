// Writing the index: merged records grouped into main entries and sub-entries, each with its
// pages, under a heading for each initial letter.
#pragma once

#include "tools/doc_index_sort.h"

#include <vector>

namespace qel {

inline constexpr int kIndexMaxPages = 50;
inline constexpr std::size_t kIndexPageTextBytes = 240;
inline constexpr std::size_t kIndexLineUnits = 500;

// The heading of keys beginning with `first`: for a Hangul syllable its initial consonant alone
// (the lone jamo, double consonants included), else the code itself.
TextCode getIndexHeading(TextCode first);

// Takes the records in order and writes the entries into the current output.
class IndexWriter {
public:
    bool take(const IndexRec& record);
    // Writes the last entry.
    bool finish();

private:
    bool writeEntry();

    IndexRec m_entry{};
    std::vector<int> m_pages;
    bool m_have = false;
    bool m_newMain = false;
    TextCode m_lastHeading = 0;
};

} // namespace qel

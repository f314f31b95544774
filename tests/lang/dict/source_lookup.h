// Checks a built dictionary against the source it was compiled from: every headword is found by an
// exact key search and by the prefix search that makes it the current entry, with its source text.
#pragma once

#include "base/unicode_map.h"
#include "devtools/dict_file_writer.h"
#include "lang/dict/dictionary.h"
#include "tests/lang/dict/dict_test_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qel::test {

inline std::vector<DictSourceEntry> readDictSource(const std::string& path, DictMode mode) {
    std::ifstream in(path);
    std::string error;
    std::vector<DictSourceEntry> entries = parseDictSource(in, mode, error);
    EXPECT_TRUE(error.empty()) << path << ": " << error;
    return entries;
}

// Opens the dictionary in the mode's key mode (255 Latin, 256 Hangul) and looks every entry up.
inline void expectEverySourceEntryFound(Dictionary& dict, const std::vector<DictSourceEntry>& entries, DictMode mode) {
    const TextCode endCode = endCodeOf(mode);
    for (const DictSourceEntry& e : entries) {
        const std::vector<TextCode> key = zeroEnded(e.headword);
        const std::string shown = textToUtf8(e.headword.data(), e.headword.size());
        const int exact = findKey(dict.index(), key.data(), false);
        ASSERT_GT(exact, 0) << shown;
        const TextCode* text = dict.entryText(exact);
        std::vector<TextCode> got;
        while (*text != endCode && got.size() <= e.text.size())
            got.push_back(*text++);
        EXPECT_EQ(got, e.text) << shown;
        ASSERT_EQ(dict.findEntry(key.data()), 1) << shown;
        EXPECT_EQ(dict.currentEntry(), exact) << shown;
    }
}

} // namespace qel::test

// Supplemental dictionaries (".dax"): the readable source, a title and words with their categories
// and spacing marks, and the writer of the 8-bit-sibling trie.
#pragma once

#include "base/text_code.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::spellwriter {

struct SuppWord {
    std::vector<TextCode> word;      // without marks
    std::vector<uint8_t> marks;      // code index in bits 0-5, kind in bits 6-7; at most two
    std::vector<uint8_t> categories; // at most two, one when there are two marks
};
struct SuppDicSource {
    std::vector<TextCode> title; // at most 11 codes
    std::vector<SuppWord> words;
};

// Lines: "title<TAB>text", then "word<TAB>categories" (the word with " ", "+" or "." where a
// blank must, must not or may stand; English words without categories). False with a message.
bool readSuppSource(const std::string& path, SuppDicSource& out, std::string& error);
bool writeSuppDic(const SuppDicSource& source, const std::string& path, std::string& error);

} // namespace qel::spellwriter

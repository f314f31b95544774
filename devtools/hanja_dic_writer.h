// Writes the installed Hanja word dictionary "hanja.dic" (version 3) from the word lines of
// libhangul-data's hanja.txt: every bucket block of every length filled, the overflow blocks left free
// for the user's own words.
#pragma once

#include "base/text_code.h"

#include <set>
#include <string>
#include <vector>

namespace qel::spellwriter {

struct HanjaDicStats {
    int kept = 0;
    int dropped = 0;  // words that found no room in their bucket
    int unmapped = 0; // lines with a character outside our code table
};

// `known`: Hangul words the main dictionary holds; their Hanja words get room first.
bool writeHanjaDic(const std::string& hanjaTxt, const std::set<std::vector<TextCode>>& known, const std::string& output,
                   HanjaDicStats& stats, std::string& error);

} // namespace qel::spellwriter

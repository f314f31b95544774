// Writes the installed Hanja word dictionary "hanja.dic" (version 3) from the word lines of
// libhangul-data's hanja.txt: each bucket's words in its block and the blocks its chain goes on into
// after the overflow pool, which is left free for the user's own words. A word line whose reading its
// Hanja cannot give is left out (see keepReadableWords). The words of a reading come in the source's
// order with the common word first (devtools/hanja_word_order.h).
#pragma once

#include "base/text_code.h"
#include "devtools/hanja_word_order.h"

#include <set>
#include <string>
#include <vector>

namespace qel::spellwriter {

struct HanjaDicStats {
    int kept = 0;
    int dropped = 0;  // words left out: beyond the chain links' reach or the look-up's room
    int unmapped = 0; // lines with a character outside our code table
    // "reading:word" of each line left out because no reading of its Hanja gives its reading, in
    // the source's order.
    std::vector<std::string> unreadable;
};

// `wordCounts`: the word-frequency list (rime-essay's essay.txt). `known`: Hangul words the main
// dictionary holds; their Hanja words get room first.
bool writeHanjaDic(const std::string& hanjaTxt, const std::string& wordCounts,
                   const std::set<std::vector<TextCode>>& known, const std::string& output, HanjaDicStats& stats,
                   std::string& error);

} // namespace qel::spellwriter

// The order of the Hanja words of one reading in "hanja.dic": the order of libhangul-data's hanja.txt,
// whose first word is the one F9 offers first and Enter writes, except where the source puts a word
// nobody uses first (색상 色傷 before 色相) or a word the main dictionary builds far fewer words on
// than another (사각 死角 before 四角). Which words are in use is read from a word-frequency list of
// texts written with these characters (rime-essay's essay.txt, "word<TAB>count" lines) and from the
// longer words of the source that contain a word.
#pragma once

#include "base/text_code.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel::spellwriter {

struct HanjaSourceWord {
    std::vector<TextCode> reading;
    std::vector<TextCode> word;
};

// The counts of the frequency list's words of two to twelve Hanja that our code table writes, in
// the order of the words.
using HanjaWordCounts = std::vector<std::pair<std::vector<TextCode>, long>>;
bool readHanjaWordCounts(const std::string& path, HanjaWordCounts& counts, std::string& error);

// Puts the common word of each reading first: the words of a reading keep their order in `words`
// but for the first place. `known`: the Hangul words of the main dictionary.
void putCommonWordsFirst(std::vector<HanjaSourceWord>& words, const HanjaWordCounts& counts,
                         const std::set<std::vector<TextCode>>& known);

} // namespace qel::spellwriter

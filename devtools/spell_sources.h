// The readable sources of the main dictionary and what the compiler makes of them: the stems of a
// hunspell word list mapped to our categories by data/spell/ko_categories.txt, our own stems of
// data/spell/main_extra.txt, and the explanations, confusable pairs and replacements of
// data/spell/info.txt.
#pragma once

#include "devtools/spell_dic_writer.h"

#include <string>
#include <vector>

namespace qel::spellwriter {

struct SpellSourcePaths {
    std::string hunspellDic; // empty: none
    std::string categories;
    std::string extra;
    std::string info;
};

// A stem as the sources give it, with the word it came from.
struct SourceStem {
    std::vector<TextCode> citation; // the source word
    Stem stem;
};

struct CompiledSources {
    std::vector<SourceStem> stems; // one per source word, before merging
    MainDicSource dic;
    std::vector<WarnWord> warnWords;
    int skipped = 0; // source words the categories drop or that cannot be stems
};

// Reads and resolves every source; false with a message naming the file and line.
bool compileSpellSources(const SpellSourcePaths& paths, CompiledSources& out, std::string& error);

// The stem whose citation form for the category is `form`; false when there is none.
bool stemOfCitation(const std::vector<TextCode>& form, uint8_t category, std::vector<TextCode>& stem);

} // namespace qel::spellwriter

// Compiles the spelling dictionaries of the installation from their readable sources: the main
// dictionary "natmal3.dic" with its information file "natmal3.inf", and the confusable-word
// dictionary "warning.dic"; with hanja.txt also the Hanja word dictionary "hanja.dic", whose words
// of the main dictionary's words get room first.
//
// Usage: qel_spell_compiler <ko.dic or -> <ko_categories.txt> <main_extra.txt> <info.txt> <output dir> [hanja.txt]
#include "devtools/hanja_dic_writer.h"
#include "devtools/spell_dic_writer.h"
#include "devtools/spell_sources.h"

#include <cstdio>
#include <set>
#include <string>

int main(int argc, char** argv) {
    using namespace qel::spellwriter;
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s ko.dic ko_categories.txt main_extra.txt info.txt output-dir [hanja.txt]\n",
                     argv[0]);
        return 2;
    }
    // "-" for the word list compiles our own sources alone.
    const std::string wordList = std::string(argv[1]) == "-" ? "" : argv[1];
    const SpellSourcePaths paths{wordList, argv[2], argv[3], argv[4]};
    const std::string dir = argv[5];
    CompiledSources sources;
    std::string error;
    if (!compileSpellSources(paths, sources, error) ||
        !writeMainDic(sources.dic, dir + "/natmal3.dic", dir + "/natmal3.inf", error) ||
        !writeWarnDic(sources.warnWords, qel::kWarnEntryTag, dir + "/warning.dic", error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::printf("%zu stems from the sources (%d source words left out), %zu confusable words\n", sources.stems.size(),
                sources.skipped, sources.warnWords.size());
    if (argc == 7) {
        std::set<std::vector<qel::TextCode>> known;
        for (const SourceStem& stem : sources.stems)
            known.insert(stem.citation);
        HanjaDicStats stats;
        if (!writeHanjaDic(argv[6], known, dir + "/hanja.dic", stats, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
        std::printf("hanja.dic: %d words kept, %d dropped for want of room, %d lines outside our code table\n",
                    stats.kept, stats.dropped, stats.unmapped);
    }
    return 0;
}

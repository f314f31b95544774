// Compiles the spelling dictionaries of the installation from their readable sources: the main
// dictionary "natmal3.dic" with its information file "natmal3.inf", and the confusable-word
// dictionary "warning.dic"; with hanja.txt and a word-frequency list (rime-essay's essay.txt) also
// the Hanja word dictionary "hanja.dic", in whose buckets the readings that are words of the main
// dictionary come first, each reading's common word first; with --particles and
// --endings the particle dictionary "tossi3.dic" and the ending dictionary "ssikkut3.dic"; with --supplemental a
// supplemental dictionary NAME.dax from its source; with --loanwords the loanword dictionary
// "dulonmal.dic".
//
// Usage: qel_spell_compiler [--particles particles.txt --endings endings.txt] [--supplemental source NAME]
//        [--loanwords loanwords.txt]
//        <ko.dic or -> <ko_categories.txt>
//        <main_extra.txt> <info.txt> <output dir> [hanja.txt essay.txt]
#include "devtools/affix_dic_writer.h"
#include "devtools/hanja_dic_writer.h"
#include "devtools/loan_dic_writer.h"
#include "devtools/spell_dic_writer.h"
#include "devtools/spell_sources.h"
#include "devtools/supp_dic_writer.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

// Compiles the particle and ending sources into the output directory.
bool compileAffixes(const std::string& particlesPath, const std::string& endingsPath, const std::string& dir,
                    std::string& error) {
    using namespace qel::spellwriter;
    std::vector<ParticleSource> particles;
    EndingDicSource endings;
    if (!readParticleSource(particlesPath, particles, error) || !readEndingSource(endingsPath, endings, error) ||
        !writeParticleDic(particles, dir + "/tossi3.dic", "2.0", error) ||
        !writeEndingDic(endings, dir + "/ssikkut3.dic", "2.0", error))
        return false;
    std::printf("%zu particles, %zu endings\n", particles.size(), endings.endings.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace qel::spellwriter;
    const char* const program = argv[0];
    std::string particlesPath, endingsPath, suppSource, suppName, loanSource;
    while (argc >= 3 && std::string(argv[1]).starts_with("--")) {
        const std::string option = argv[1];
        if (option == "--supplemental" && argc >= 4) {
            suppSource = argv[2];
            suppName = argv[3];
            argv += 3;
            argc -= 3;
            continue;
        }
        if (option == "--loanwords") {
            loanSource = argv[2];
            argv += 2;
            argc -= 2;
            continue;
        }
        if (option != "--particles" && option != "--endings")
            break;
        (option == "--particles" ? particlesPath : endingsPath) = argv[2];
        argv += 2;
        argc -= 2;
    }
    if ((argc != 6 && argc != 8) || particlesPath.empty() != endingsPath.empty()) {
        std::fprintf(stderr,
                     "usage: %s ko.dic ko_categories.txt main_extra.txt info.txt output-dir [hanja.txt essay.txt]\n",
                     program);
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
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    std::vector<LoanWord> loanwords;
    if (!loanSource.empty() && (!readLoanSource(loanSource, loanwords, error) ||
                                !writeLoanDic(loanwords, dir + "/dulonmal.dic", kLoanPageSize, error))) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    SuppDicSource supp;
    if ((!particlesPath.empty() && !compileAffixes(particlesPath, endingsPath, dir, error)) ||
        (!suppSource.empty() &&
         (!readSuppSource(suppSource, supp, error) || !writeSuppDic(supp, dir + "/" + suppName + ".dax", error)))) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    std::printf("%zu stems from the sources (%d source words left out), %zu confusable words\n", sources.stems.size(),
                sources.skipped, sources.warnWords.size());
    if (argc == 8) {
        std::set<std::vector<qel::TextCode>> known;
        for (const SourceStem& stem : sources.stems)
            known.insert(stem.citation);
        HanjaDicStats stats;
        if (!writeHanjaDic(argv[6], argv[7], known, dir + "/hanja.dic", stats, error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        }
        std::printf("hanja.dic: %d words kept, %d lines outside our code table\n", stats.kept, stats.unmapped);
        for (const std::string& pair : stats.unreadable)
            std::printf("hanja.dic: left out %s: its Hanja do not read so\n", pair.c_str());
        std::printf("hanja.dic: %zu lines left out whose reading their Hanja do not give\n", stats.unreadable.size());
        // A word left out would be missing from F9's list without a word said: the build stops.
        if (stats.dropped > 0) {
            std::fprintf(stderr, "%s: hanja.dic: %d words found no room\n", program, stats.dropped);
            return 1;
        }
    }
    return 0;
}

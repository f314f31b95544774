// The spelling fuzz targets' companion dictionaries: a small main dictionary with its information
// file, a confusable-word dictionary, particle and ending dictionaries, a supplemental dictionary
// and a small English dictionary, written once into the target's private directory with the
// dictionary compiler's writers, and the engine's callbacks that find them there.
#pragma once

#include "base/byte_order.h"
#include "base/johab_literal.h"
#include "devtools/affix_dic_writer.h"
#include "devtools/eng_dic_writer.h"
#include "devtools/spell_dic_writer.h"
#include "devtools/supp_dic_writer.h"
#include "lang/spell/spell_engine.h"
#include "tests/support/private_dir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace qel::fuzzspell {

// Holds the directory path as one string shared by every file that includes this header. The
// targets assign to it through the reference, and must do so before companions() or pathOf()
// builds a path. Users add the "/" themselves.
inline std::string& dir() {
    static std::string d;
    return d;
}

// Indexed by the engine's slot numbers, so the order must follow those constants. An empty name
// marks a slot without a file of its own.
inline const char* const kFiles[kSpellSlotCount] = {
    "natmal3.dic", "natmal3.inf", "ssikkut3.dic", "tossi3.dic", "user30.dic", "engdic.dic", "", "",
    "warning.dic", "sphelp.dic",  "a_i.dat",      "mark.dic"};

// A slot outside the table is treated like a nameless one: both give the directory with a trailing
// "/". A path longer than the buffer is cut to size and still terminated.
inline char* pathOf(int slot, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%s/%s", dir().c_str(), slot >= 0 && slot < kSpellSlotCount ? kFiles[slot] : "");
    return buffer;
}

// Gives one code per code point and adds no terminator, so callers that need a terminated text
// push a 0 themselves.
inline std::vector<TextCode> hangul(std::u32string_view text) {
    std::vector<TextCode> out;
    for (char32_t c : text)
        out.push_back(c < 0x80 ? static_cast<TextCode>(c) : johabOfCodePoint(c));
    return out;
}

// The companion files: a main dictionary with an information file, a confusable-word dictionary,
// particle and ending dictionaries, a supplemental dictionary and a small English dictionary.
inline std::vector<uint8_t> readWhole(const std::string& path) {
    // A file that cannot be opened gives the same empty vector as an empty file.
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // The int keeps EOF apart from the byte 0xFF, which a char could confuse.
        for (int c; (c = std::fgetc(f)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

inline std::string suppPath() {
    return dir() + "/supp.dax";
}

// Needs dir() set to an existing directory. The result is indexed by slot, so a target can put a
// slot's file back after overwriting it. Names no writer here produces, such as user30.dic, come
// back empty.
inline std::vector<std::vector<uint8_t>> companions() {
    using namespace spellwriter;
    MainDicSource source;
    InfoData teach, days;
    teach.explanations.push_back({0, hangul(U"지식을 알려 주다.")});
    teach.partners.push_back({0, hangul(U"가리키다")});
    days.replacements.push_back({kReplacementMessageBase, hangul(U"며칠")});
    // The last number of each stem below is an index into this list, so its order matters: 가르치 has
    // 0 and gets teach, 몇일 has 1 and gets days, and -1 means no information.
    source.infos = {teach, days};
    for (const auto& [word, category, level, info] :
         std::vector<std::tuple<std::u32string, uint8_t, int, int>>{{U"가르치", 14, 2, 0},
                                                                    {U"가리키", 14, 2, -1},
                                                                    {U"몇일", 0x82, 0, 1},
                                                                    {U"사과", 5, 0, -1},
                                                                    {U"사과나무", 5, 0, -1}}) {
        Stem s;
        s.word = hangul(word);
        s.items.push_back({category, level, info});
        source.stems.push_back(s);
    }
    std::string error;
    // The two files belong together: spell_dic_fuzz copies bytes 48 to 51 of the main dictionary
    // into a fuzzed information file to keep them matched.
    writeMainDic(source, dir() + "/natmal3.dic", dir() + "/natmal3.inf", error);
    writeWarnDic({{hangul(U"가르치다"), false}, {hangul(U"몇일"), true}}, kWarnEntryTag, dir() + "/warning.dic", error);
    std::vector<ParticleSource> particles;
    for (const auto& [text, type] : std::vector<std::pair<std::u32string, uint8_t>>{
             {U"는", 2}, {U"은", 3}, {U"으로", 5}, {U"로", 4}, {U"에서는", 1}})
        particles.push_back({hangul(text), type, false});
    writeParticleDic(particles, dir() + "/tossi3.dic", "2.0", error);
    EndingDicSource endings;
    endings.classRecords = {{makeClassItem(1, 1, 0), makeClassItem(2, 2, 4)}, {makeClassItem(0, 1, 0)}};
    endings.classWords = {{1, 2, 1, 2}};
    for (const auto& [text, type] : std::vector<std::pair<std::u32string, uint8_t>>{
             {U"다", 0x11}, {U"면", 0x18}, {U"서", 0x1A}, {U"니다", 0x1B}, {U"구", 0x01}})
        endings.endings.push_back({hangul(text), type, static_cast<uint8_t>(text == U"구" ? 0x40 : 0x80), 1});
    writeEndingDic(endings, dir() + "/ssikkut3.dic", "2.0", error);
    writeSuppDic({hangul(U"시험"), {{hangul(U"컴퓨터"), {0x42}, {5}}, {hangul(U"NASA"), {}, {}}}}, dir() + "/supp.dax",
                 error);
    writeEnglishDic({"cat", "cart", "carts", "cast", "dog", "dogs", "don't", "do's", "nation", "national",
                     "nationalism", "nationalist", "nationalistic", "we", "'tis"},
                    {"Korea", "NASA", "ABMs", "iPod"}, dir() + "/" + kFiles[kSlotEnglish], error);
    std::vector<std::vector<uint8_t>> files;
    // Nameless slots get an empty entry too, which keeps positions equal to slot numbers.
    for (const char* name : kFiles)
        files.push_back(*name ? readWhole(dir() + "/" + name) : std::vector<uint8_t>{});
    // The supplemental dictionary stands in the slot of the directory, which is no file itself.
    files[kSlotSupplementalDir] = readWhole(suppPath());
    return files;
}

// Called before openSpellDics, and by spell_dic_fuzz again after each resetSpellEngine. The memory
// functions all belong to the malloc family, so a block from one can be resized or released by the
// others.
inline void registerCallbacks() {
    setSpellAllocFn([](int32_t n) { return std::malloc(static_cast<std::size_t>(n)); });
    setSpellReallocFn([](void* p, int32_t n) { return std::realloc(p, static_cast<std::size_t>(n)); });
    setSpellFreeFn([](void* p) { std::free(p); });
    setSpellPathFn(pathOf);
}

} // namespace qel::fuzzspell

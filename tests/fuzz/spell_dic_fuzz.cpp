// Feeds arbitrary bytes to the spelling engine's dictionary readers. The first byte chooses the
// file the rest becomes: 0 the main dictionary, 1 its information file, 2 the confusable-word
// dictionary, 3 one of the other files of the set (the second byte picks which). The other files
// are a small dictionary the target writes once. Every open, look-up and walk must succeed or fail
// cleanly, never read or write out of bounds.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "devtools/spell_dic_writer.h"
#include "lang/spell/spell_engine.h"
#include "tests/support/private_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

using namespace qel;

std::string& dir() {
    static std::string d;
    return d;
}

const char* const kFiles[kSpellSlotCount] = {
    "natmal3.dic", "natmal3.inf", "ssikkut3.dic", "tossi3.dic", "user30.dic", "engdic.dic", "", "",
    "warning.dic", "sphelp.dic",  "a_i.dat",      "mark.dic"};

char* pathOf(int slot, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%s/%s", dir().c_str(), slot >= 0 && slot < kSpellSlotCount ? kFiles[slot] : "");
    return buffer;
}

std::vector<TextCode> hangul(std::u32string_view text) {
    std::vector<TextCode> out;
    for (char32_t c : text)
        out.push_back(c < 0x80 ? static_cast<TextCode>(c) : johabOfCodePoint(c));
    return out;
}

// The companion files: a main dictionary with an information file, a confusable-word dictionary,
// and header-only particle, ending and English dictionaries.
std::vector<std::vector<uint8_t>> companions() {
    using namespace spellwriter;
    MainDicSource source;
    InfoData teach, days;
    teach.explanations.push_back({0, hangul(U"지식을 알려 주다.")});
    teach.partners.push_back({0, hangul(U"가리키다")});
    days.replacements.push_back({kReplacementMessageBase, hangul(U"며칠")});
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
    writeMainDic(source, dir() + "/natmal3.dic", dir() + "/natmal3.inf", error);
    writeWarnDic({{hangul(U"가르치다"), false}, {hangul(U"몇일"), true}}, kWarnEntryTag, dir() + "/warning.dic", error);
    for (auto [slot, kind] : {std::pair{kSlotParticles, DicKind::Particle}, std::pair{kSlotEndings, DicKind::Ending},
                              std::pair{kSlotEnglish, DicKind::English}}) {
        DicHeader h;
        h.magic = dicMagic(kind);
        const auto head = packDicHeader(kind, h);
        test::writeBytes(dir() + "/" + kFiles[slot], head.data(), head.size());
    }
    std::vector<std::vector<uint8_t>> files;
    for (const char* name : kFiles) {
        std::vector<uint8_t> bytes;
        if (*name) {
            if (FILE* f = std::fopen((dir() + "/" + name).c_str(), "rb")) {
                for (int c; (c = std::fgetc(f)) != EOF;)
                    bytes.push_back(static_cast<uint8_t>(c));
                std::fclose(f);
            }
        }
        files.push_back(bytes);
    }
    return files;
}

void registerCallbacks() {
    setSpellAllocFn([](int32_t n) { return std::malloc(static_cast<std::size_t>(n)); });
    setSpellReallocFn([](void* p, int32_t n) { return std::realloc(p, static_cast<std::size_t>(n)); });
    setSpellFreeFn([](void* p) { std::free(p); });
    setSpellPathFn(pathOf);
}

void exercise() {
    if (openSpellDics() != 0)
        return;
    for (const std::u32string_view word : {U"사과나무", U"사과나", U"사과", U"사", U"가르치", U"몇일", U"하늘"}) {
        const std::vector<TextCode> key = hangul(word);
        DicEntryInfo entry;
        if (findMainWord(key.data(), static_cast<int>(key.size()), entry, false) == 0) {
            for (int c = 0; c < entry.categoryCount; ++c) {
                std::array<uint8_t, kInfoBlockBytes> block{};
                InfoBlock decoded;
                if (readInfoBlock(entry, c, block) == 0)
                    decodeInfoBlock(block, isSpellDicV11(), decoded);
            }
        }
    }
    for (const std::u32string_view word : {U"가르치다", U"몇일"}) {
        std::vector<TextCode> text = hangul(word);
        text.push_back(0);
        WordInfo info;
        int mode = 0;
        getWordInfo(text.data(), info, mode);
    }
    const int words = std::min(warnDicWordCount(), 200);
    for (int n = 0; n < words; ++n) {
        std::vector<TextCode> word;
        std::array<TextCode, 400> out{};
        getWarnDicEntry(n, out.data(), out.size(), n % 2 == 1, word);
    }
    closeSpellDics(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Removed when the fuzzer exits.
    static const qel::test::PrivateDir home("spell-fuzz");
    static const std::vector<std::vector<uint8_t>> files = [] {
        dir() = home.path();
        registerCallbacks();
        return companions();
    }();
    if (size < 2)
        return 0;
    static const int kOtherSlots[] = {kSlotParticles, kSlotEndings, kSlotUserDic,
                                      kSlotEnglish,   kSlotMarkDic, kSlotReplaceBuffer};
    const int slot = data[0] % 4 == 0   ? kSlotMainDic
                     : data[0] % 4 == 1 ? kSlotInfo
                     : data[0] % 4 == 2 ? kSlotWarning
                                        : kOtherSlots[data[1] % 6];
    for (int s = 0; s < kSpellSlotCount; ++s) {
        if (*kFiles[s]) {
            const std::string name = dir() + "/" + kFiles[s];
            std::remove(name.c_str());
            if (!files[static_cast<std::size_t>(s)].empty())
                test::writeBytes(name, files[static_cast<std::size_t>(s)]);
        }
    }
    std::vector<uint8_t> input(data + (slot == kSlotMainDic || slot == kSlotInfo || slot == kSlotWarning ? 1 : 2),
                               data + size);
    // An information file always names the main dictionary it belongs to, so that it is read.
    if (slot == kSlotInfo && input.size() >= 52)
        std::copy_n(files[kSlotMainDic].begin() + 48, 4, input.begin() + 48);
    test::writeBytes(dir() + "/" + kFiles[slot], input);
    setSpellErrorReport(data[0] & 0x80);
    exercise();
    resetSpellEngine();
    registerCallbacks();
    setError(0);
    return 0;
}

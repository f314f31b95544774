// Feeds arbitrary text to the word checker's check loop over small dictionaries the target writes
// once. The first byte sets options (bit 0 compound nouns, 1 spacing, 2 repeated units, 3 English
// particles, 4 the -이/-히 adverbs, 5 one result per call, 6 the English stem write-back); the rest
// are text codes, two bytes each, high byte first, in a heap block of exactly their size with the
// terminator. Every call must advance, and no result may reach past the text; the first reported
// word gets its suggestions. The text's first
// word then goes through the lemma list, the Hanja suggestions and the English stem check.
#include "base/error_state.h"
#include "lang/spell/spell_engine.h"
#include "tests/fuzz/spell_fuzz_dics.h"
#include "tests/support/private_dir.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qel;
    using namespace qel::fuzzspell;
    // Removed when the fuzzer exits.
    static const qel::test::PrivateDir home("spell-text-fuzz");
    static const bool opened = [] {
        dir() = home.path();
        registerCallbacks();
        const std::vector<std::vector<uint8_t>> files = companions();
        return openSpellDics() == 0;
    }();
    if (!opened || size < 1)
        return 0;
    const int flags = data[0];
    setSpellOption(kOptCompoundNouns, flags & 1);
    setSpellOption(kOptSpacing, (flags >> 1) & 1);
    setSpellOption(kOptRepeatedUnits, (flags >> 2) & 1);
    setSpellOption(kOptEnglishParticle, (flags >> 3) & 1);
    setSpellOption(kOptAdverbIHi, (flags >> 4) & 1);
    const int length = static_cast<int>((size - 1) / 2);
    auto text = std::make_unique<TextCode[]>(static_cast<std::size_t>(length) + 1);
    int n = 0;
    for (int i = 0; i < length; ++i) {
        const TextCode c = static_cast<TextCode>(data[1 + 2 * i] << 8 | data[2 + 2 * i]);
        if (c != 0)
            text[static_cast<std::size_t>(n++)] = c;
    }
    text[static_cast<std::size_t>(n)] = 0;
    const int max = flags & 0x20 ? 1 : 16;
    SpellResult results[16];
    int pos = 0;
    for (int call = 0; call <= n + 1; ++call) {
        const int before = pos;
        const int found = checkSpellText(text.get(), pos, results, max, call == 0, false);
        for (int i = 0; i < found; ++i)
            if (results[i].start + results[i].length > n)
                std::abort();
        if (found == 0)
            break;
        if (call == 0) {
            // The suggestions of the first reported word, in a list that may fill up.
            std::array<TextCode, 512> items{};
            int count = 0;
            makeSpellSuggestions(text.get(), results[0], count, 1 + flags % 12, items.data(), items.size(), nullptr,
                                 nullptr);
        }
        if (pos <= before)
            std::abort();
    }
    // The lemma list, the Hanja suggestions and the English stem check of the text's first word.
    int first = 0;
    while (first < n && text[static_cast<std::size_t>(first)] != ' ')
        ++first;
    std::vector<TextCode> word(text.get(), text.get() + first);
    word.push_back(0);
    std::array<TextCode, 1024> buffer{};
    int count = 0;
    listLemmas(word.data(), count, 5, buffer.data(), buffer.size(), nullptr);
    HanjaSuggestions hanja;
    suggestHanjaWords(word.data(), nullptr, hanja);
    checkEnglishStem(word.data(), nullptr, first | (flags & 0x40 ? kEnglishStemWriteBack : 0));
    setError(0);
    return 0;
}

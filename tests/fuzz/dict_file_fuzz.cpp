// Feeds arbitrary bytes to the compressed dictionary reader. The first byte chooses the key mode
// and the words looked up; the rest is the file. Every open, search, move and text read must
// succeed or fail cleanly in bounded time, never reading out of bounds. In Hangul mode the file is
// also read as the thesaurus, its entries cleaned and parsed, and as the thesaurus's input history.
#include "base/code_conv.h"
#include "base/error_state.h"
#include "lang/dict/dictionary.h"
#include "lang/dict/thesaurus.h"
#include "tests/support/private_dir.h"
#include "ui/lang/thesaurus_window.h"

#include <memory>

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qel;
    // Removed when the fuzzer exits.
    static const test::PrivateDir home("dict-fuzz");
    if (size < 1)
        return 0;
    const std::string file = home.path() + "/fuzz.dic";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    }
    const bool hangul = data[0] & 1;
    Dictionary dict;
    if (dict.open(hangul ? 256 : 255, file)) {
        for (int k = 0; k < 8; ++k) {
            std::vector<TextCode> word;
            const int letters = 1 + (data[0] >> 1) % 5;
            for (int n = 0; n < letters; ++n)
                word.push_back(hangul ? getKsSyllJohab((k * 37 + n * 11) % 2350)
                                      : static_cast<TextCode>('a' + (k * 7 + n * 3 + data[0]) % 26));
            word.push_back(0);
            const int leaf = findKey(dict.index(), word.data(), k & 1);
            if (leaf > 0) {
                const TextCode* text = dict.entryText(leaf);
                for (int n = 0; text && n < 8192 && *text != g_dictModeState.endCode && *text != kMoreTextCode; ++n)
                    ++text;
                entryHeadword(dict.index(), leaf);
            }
            if (dict.findEntry(word.data()) == 1) {
                dict.moveEntry(k - 4);
                dict.loadEntryPages();
                dict.nextPage();
                dict.prevPage();
            }
        }
    }
    closeDictionary(dict);
    if (hangul) {
        readThesHistory(file);
        Thesaurus thesaurus;
        if (thesaurus.open(file)) {
            auto result = std::make_unique<ThesResult>();
            for (int k = 0; k < 8; ++k) {
                const TextCode word[] = {getKsSyllJohab((k * 293 + data[0]) % 2350), 0};
                thesaurus.read(word, *result);
            }
        }
    }
    resetErrorState();
    return 0;
}

// hanja_words: the F9 list on the command line, for tests and dictionary work.
// Reads UTF-8 Hangul words, one a line, from stdin and writes a line each: the Hanja candidates F9
// offers for the word (typed alone, the cursor on its last syllable) from the dictionaries installed
// under QELDIR (the user's own under QELUSERDIR), space-separated in the list's order; an empty line
// when there are none.
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "ui/lang/hanja_list.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char**) {
    using namespace qel;
    if (argc != 1) {
        std::fprintf(stderr, "usage: hanja_words < words\n");
        return 2;
    }
    initInstallDirs();
    // The answers go out in blocks, not at every line read: a long list is looked up, not a dialogue.
    std::cin.tie(nullptr);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<TextCode> word = utf8ToText(line);
        std::string out;
        if (!word.empty()) {
            const int end = static_cast<int>(word.size()) - 1;
            word.push_back(0);
            int n = 0;
            const std::vector<TextCode> codes = hanjaCandidatesAt(word.data(), end, n);
            for (std::size_t i = 0; n > 0 && i < codes.size(); i += static_cast<std::size_t>(n))
                out += (i == 0 ? "" : " ") + textToUtf8(codes.data() + i, static_cast<std::size_t>(n));
        }
        std::cout << out << '\n';
    }
    return 0;
}

// Prints the one TextCode <-> Unicode map as the font builder reads it: a line "code unicode
// language" (hex, hex, decimal script group) for every character code that shows a character,
// so that our fonts and the program cannot disagree about what a code means.
#include "base/unicode_map.h"
#include "render/fonts/font_manager.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (unsigned code = qel::kFirstCharCode; code <= 0xFFFF; ++code) {
        const char32_t ch = qel::textCodeToUnicode(static_cast<qel::TextCode>(code));
        if (ch == qel::kReplacementChar)
            continue;
        std::fprintf(out, "%04X %06X %d\n", code, static_cast<unsigned>(ch),
                     qel::getCodeLang(static_cast<qel::TextCode>(code)));
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

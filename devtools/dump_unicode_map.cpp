// Prints the one TextCode <-> Unicode map as the font builder reads it: a line "code unicode
// language" (hex, hex, decimal script group) for every character code that shows a character,
// so that our fonts and the program cannot disagree about what a code means.
//
// With two more paths it also lists the Hangul codes that no single character shows (old
// syllables, syllables and lone letters with an archaic letter): their codes, one hexadecimal code a
// line, and beside it, line for line, their conjoining jamo in UTF-8, the text a shaper composes.
#include "base/text_code.h"
#include "base/unicode_map.h"
#include "render/fonts/font_manager.h"

#include <cstdio>
#include <string>

namespace {

bool closeChecked(std::FILE* file, const char* path) {
    if (std::fclose(file) == 0)
        return true;
    std::perror(path);
    return false;
}

// Whether a UTF-8 text is nothing but conjoining jamo (U+1100-11FF).
bool isConjoiningOnly(const std::string& utf8) {
    if (utf8.empty())
        return false;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t ch = qel::decodeUtf8(utf8, i);
        if (ch < 0x1100 || ch > 0x11FF)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT [OLD_CODES OLD_JAMO]\n", argv[0]);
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
    if (!closeChecked(out, argv[1]))
        return 1;
    if (argc == 2)
        return 0;

    std::FILE* codes = std::fopen(argv[2], "w");
    std::FILE* jamo = codes ? std::fopen(argv[3], "w") : nullptr;
    if (!codes || !jamo) {
        std::perror(codes ? argv[3] : argv[2]);
        if (codes)
            std::fclose(codes);
        return 1;
    }
    for (unsigned value = 0x8000; value <= 0xFFFF; ++value) {
        const auto code = static_cast<qel::TextCode>(value);
        if (qel::textCodeToUnicode(code) != qel::kReplacementChar)
            continue;
        const std::string text = qel::textToUtf8(&code, 1);
        if (!isConjoiningOnly(text))
            continue;
        std::fprintf(codes, "%04X\n", value);
        std::fprintf(jamo, "%s\n", text.c_str());
    }
    const bool codesClosed = closeChecked(codes, argv[2]);
    return closeChecked(jamo, argv[3]) && codesClosed ? 0 : 1;
}

// Prints the one TextCode <-> Unicode map as the font builder reads it: a line "code unicode
// language" (hex, hex, decimal script group) for every character code that shows a character,
// so that our fonts and the program cannot disagree about what a code means.
//
// With two more paths it also lists the Hangul codes that no single character shows (old
// syllables, syllables and lone letters with an archaic letter): their codes, a line "code
// language" (hex, decimal script group) each, and beside it, line for line, their conjoining jamo
// in UTF-8, the text a shaper composes. Two paths more list the same way the other codes that no
// single character shows but a letter and combining marks do (tone-marked vowels): each script
// takes its glyphs from its own font.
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

// Whether a UTF-8 text is a letter followed by combining marks (U+0300-036F).
bool isLetterWithMarks(const std::string& utf8) {
    std::size_t i = 0;
    const char32_t first = qel::decodeUtf8(utf8, i);
    if (first == 0 || first == qel::kReplacementChar || (first >= 0x0300 && first <= 0x036F) || i == utf8.size())
        return false;
    while (i < utf8.size()) {
        const char32_t ch = qel::decodeUtf8(utf8, i);
        if (ch < 0x0300 || ch > 0x036F)
            return false;
    }
    return true;
}

// Writes the codes no single character shows whose UTF-8 text passes `keep`, and their texts.
bool writeComposed(const char* codesPath, const char* textPath, bool (*keep)(const std::string&)) {
    std::FILE* codes = std::fopen(codesPath, "w");
    std::FILE* texts = codes ? std::fopen(textPath, "w") : nullptr;
    if (!codes || !texts) {
        std::perror(codes ? textPath : codesPath);
        if (codes)
            std::fclose(codes);
        return false;
    }
    for (unsigned value = qel::kFirstCharCode; value <= 0xFFFF; ++value) {
        const auto code = static_cast<qel::TextCode>(value);
        if (qel::textCodeToUnicode(code) != qel::kReplacementChar)
            continue;
        const std::string text = qel::textToUtf8(&code, 1);
        if (!keep(text))
            continue;
        std::fprintf(codes, "%04X %d\n", value, qel::getCodeLang(code));
        std::fprintf(texts, "%s\n", text.c_str());
    }
    const bool codesClosed = closeChecked(codes, codesPath);
    return closeChecked(texts, textPath) && codesClosed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUTPUT [OLD_CODES OLD_JAMO [MARKED_CODES MARKED_TEXT]]\n", argv[0]);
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

    if (!writeComposed(argv[2], argv[3], isConjoiningOnly))
        return 1;
    return argc == 4 || writeComposed(argv[4], argv[5], isLetterWithMarks) ? 0 : 1;
}

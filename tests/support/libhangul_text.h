// libhangul as an oracle of Hangul typing: the text its input context commits for a key sequence
// on one of its keyboards ("2", "39", "3f", ...). Test binaries that include it link libhangul.
#pragma once

#include <hangul.h>

#include <string>

namespace qel::test {

// Compatibility jamo for the conjoining jamo libhangul may commit alone.
inline char32_t toCompatibilityJamo(char32_t c) {
    static const std::u32string kInitials = U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
    static const std::u32string kFinals = U"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ";
    if (c >= 0x1100 && c < 0x1100 + kInitials.size())
        return kInitials[c - 0x1100];
    if (c >= 0x1161 && c <= 0x1175)
        return U'ㅏ' + (c - 0x1161);
    if (c >= 0x11A8 && c < 0x11A8 + kFinals.size())
        return kFinals[c - 0x11A8];
    return c;
}

// The keys typed one by one ('\b' is BackSpace); a key the context does not take stands as itself.
inline std::u32string libhangulText(const char* keyboard, const std::string& keys) {
    HangulInputContext* ic = hangul_ic_new(keyboard);
    std::u32string text;
    auto append = [&text](const ucschar* s) {
        for (; s && *s; ++s)
            text += toCompatibilityJamo(*s);
    };
    for (char key : keys) {
        if (key == '\b') {
            if (!hangul_ic_backspace(ic) && !text.empty())
                text.pop_back();
            continue;
        }
        bool used = hangul_ic_process(ic, key);
        append(hangul_ic_get_commit_string(ic));
        if (!used)
            text += static_cast<char32_t>(key);
    }
    append(hangul_ic_flush(ic));
    hangul_ic_delete(ic);
    return text;
}

} // namespace qel::test

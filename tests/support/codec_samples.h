// Sample inputs shared by the codec tests and the codec benchmark: made here, deterministically,
// so both measure the same bytes.
#pragma once

#include "base/johab_literal.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qel::test {

using Bytes = std::vector<uint8_t>;

// Korean prose in Johab: stems of one to three syllables from a vocabulary used with a Zipf-like
// skew, most followed by one of the common particles, sentences closed by a verb ending, with line
// breaks and a few ASCII numbers, as in a real document.
inline Bytes makeJohabText(std::size_t size, uint32_t seed = 20240611) {
    std::mt19937 rng(seed);
    auto skewed = [&](std::size_t n) {
        // The cube of a uniform value favours the low indexes strongly, as word use does.
        double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return static_cast<std::size_t>(u * u * u * static_cast<double>(n));
    };
    auto johab = [](std::u32string_view text) {
        std::string out;
        for (char32_t cp : text) {
            if (uint16_t code = johabOfCodePoint(cp)) {
                out += static_cast<char>(code >> 8);
                out += static_cast<char>(code & 0xFF);
            } else {
                out += static_cast<char>(cp);
            }
        }
        return out;
    };
    std::vector<char32_t> syllables(800);
    for (char32_t& s : syllables)
        s = 0xAC00 + rng() % 11172;
    std::vector<std::string> stems(4000);
    for (std::string& stem : stems) {
        std::u32string text;
        for (unsigned k = 1 + rng() % 3; k > 0; --k)
            text += syllables[skewed(syllables.size())];
        stem = johab(text);
    }
    const std::vector<std::string> particles = {
        johab(U"은"), johab(U"는"), johab(U"이"),   johab(U"가"),   johab(U"을"),   johab(U"를"),
        johab(U"에"), johab(U"의"), johab(U"도"),   johab(U"로"),   johab(U"으로"), johab(U"에서"),
        johab(U"와"), johab(U"과"), johab(U"하고"), johab(U"에게"), johab(U"까지"), johab(U"부터")};
    const std::vector<std::string> endings = {johab(U"습니다"), johab(U"했다"),   johab(U"한다"),   johab(U"이다"),
                                              johab(U"합니다"), johab(U"하였다"), johab(U"되었다"), johab(U"입니다")};
    Bytes out;
    out.reserve(size + 64);
    auto append = [&](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
    unsigned wordsInSentence = 0;
    unsigned sentenceLength = 5;
    while (out.size() < size) {
        append(stems[skewed(stems.size())]);
        if (++wordsInSentence >= sentenceLength) {
            append(endings[skewed(endings.size())]);
            append(rng() % 5 ? ". " : ".\n");
            wordsInSentence = 0;
            sentenceLength = 4 + rng() % 9;
            continue;
        }
        if (rng() % 10 < 7)
            append(particles[skewed(particles.size())]);
        if (rng() % 50 == 0)
            append(" " + std::to_string(rng() % 2000));
        out.push_back(' ');
    }
    out.resize(size);
    return out;
}

inline Bytes makeRandomBytes(std::size_t size, uint32_t seed = 7) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// Random Hangul syllables in Johab with a blank after every six, as a document typed at random:
// few repeats, so nearly every byte is a literal.
inline Bytes makeRandomSyllables(std::size_t size, uint32_t seed = 7) {
    // Only the engine's raw output is used: its sequence is fixed by the standard, a distribution's
    // is not.
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size + 2);
    for (unsigned k = 0; out.size() < size; ++k) {
        if (k % 7 == 6) {
            out.push_back(' ');
            continue;
        }
        uint16_t code = johabOfCodePoint(static_cast<char32_t>(0xAC00 + rng() % 11172));
        out.push_back(static_cast<uint8_t>(code >> 8));
        out.push_back(static_cast<uint8_t>(code & 0xFF));
    }
    out.resize(size);
    return out;
}

// Short phrases repeated with little change: long matches all the way.
inline Bytes makeRepetitiveBytes(std::size_t size) {
    const std::string phrase = "the quick brown fox jumps over the lazy dog; ";
    Bytes out;
    out.reserve(size);
    for (std::size_t i = 0; out.size() < size; ++i) {
        out.insert(out.end(), phrase.begin(), phrase.end());
        if (i % 97 == 0)
            out.push_back(static_cast<uint8_t>('0' + i % 10));
    }
    out.resize(size);
    return out;
}

} // namespace qel::test

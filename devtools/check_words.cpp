// check_words [--suggest] [--auxiliary]: the word checker on the command line, for tests and
// dictionary work.
// Reads UTF-8 words, one a line, from stdin, checks each with the dictionaries installed under
// QELDIR (the user's own under QELUSERDIR) the way the spelling screen checks one word, and writes
// "ok" or "bad" a line; with --suggest "bad: s1, s2, ..." with the suggestions in order (the
// user's quick-correction list, else the installed one, among them). With
// --auxiliary the option that accepts auxiliary predicates written solid (들어있다) is on.
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "lang/quick_correct.h"
#include "lang/spell/word_checker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using namespace qel;

constexpr int kMaxWordCodes = 40;
constexpr int kMaxSuggestions = 30;

char* pathOfSlot(int slot, char* buffer, std::size_t size) {
    static const char* const kFiles[kSpellSlotCount] = {
        "natmal3.dic", "natmal3.inf", "ssikkut3.dic", "tossi3.dic", "user30.dic", "engdic.dic", "", "",
        "warning.dic", "sphelp.dic",  "a_i.dat",      "mark.dic"};
    const bool user = slot == kSlotUserDic || slot == kSlotReplaceBuffer || slot == kSlotMarkDic;
    const std::string dir = installDir(user ? kDirUser : kDirDict);
    std::snprintf(buffer, size, "%s%s", dir.c_str(), slot >= 0 && slot < kSpellSlotCount ? kFiles[slot] : "");
    return buffer;
}

bool isValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const int more = lead < 0x80             ? 0
                         : (lead & 0xE0) == 0xC0 ? 1
                         : (lead & 0xF0) == 0xE0 ? 2
                         : (lead & 0xF8) == 0xF0 ? 3
                                                 : -1;
        if (more < 0 || (more == 1 && lead < 0xC2) ||
            i + static_cast<std::size_t>(more) >= s.size() + (more == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
                return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::string suggestionsOf(const std::vector<TextCode>& word, const SpellResult& result) {
    std::vector<TextCode> buffer(4096);
    int count = 0;
    const auto items = makeSpellSuggestions(word.data(), result, count, kMaxSuggestions, buffer.data(), buffer.size(),
                                            nullptr, nullptr);
    std::string out;
    for (int i = 0; i < count; ++i) {
        const TextCode* text = items[static_cast<std::size_t>(i)] + 1;
        std::size_t n = 0;
        while (text[n] != 0)
            ++n;
        out += (i == 0 ? ": " : ", ") + textToUtf8(text, n);
    }
    return out;
}

int checkWords(bool suggest);

} // namespace

int main(int argc, char** argv) {
    bool suggest = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--suggest") == 0) {
            suggest = true;
        } else if (std::strcmp(argv[i], "--auxiliary") == 0) {
            setSpellOption(kOptAuxiliaryPredicates, 1);
        } else {
            std::fprintf(stderr, "usage: check_words [--suggest] [--auxiliary] < words\n");
            return 2;
        }
    }
    initInstallDirs();
    setSpellAllocFn([](int32_t size) { return std::malloc(static_cast<std::size_t>(size)); });
    setSpellReallocFn([](void* p, int32_t size) { return std::realloc(p, static_cast<std::size_t>(size)); });
    setSpellFreeFn([](void* p) { std::free(p); });
    setSpellPathFn(pathOfSlot);
    return checkWords(suggest);
}

namespace {

int checkWords(bool suggest) {
    if (openSpellDics() != 0) {
        std::fprintf(stderr, "check_words: the dictionaries of %s cannot be opened\n", installDir(kDirDict).c_str());
        return 2;
    }
    // The quick-correction pairs feed the suggestions, as in the program.
    loadQcorrDic();
    // The answers go out in blocks, not at every line read: a long list is checked, not a dialogue.
    std::cin.tie(nullptr);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<TextCode> word = isValidUtf8(line) ? utf8ToText(line) : std::vector<TextCode>{};
        if (word.empty() || word.size() > kMaxWordCodes) {
            std::cout << "bad\n";
            continue;
        }
        word.push_back(0);
        SpellResult result;
        if (checkSpellWord(word.data(), result) == 0)
            std::cout << "ok\n";
        else
            std::cout << "bad" << (suggest ? suggestionsOf(word, result) : "") << "\n";
    }
    closeSpellDics(false);
    return 0;
}

} // namespace

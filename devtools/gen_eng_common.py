#!/usr/bin/env python3
"""The commonness of English words, by which the English suggestions of one kind are ranked.

scowl grades its word lists by how common their words are: size 10 holds the commonest words, size
20 the next. A word of a list of size 10 gets level 0, a word first listed at size 20 level 1;
every other word has level 2 and is not written. The words are lower-cased like the English
dictionary's and sorted by their bytes, so that the program finds them by binary search.

  gen_eng_common.py OUTPUT.cpp SCOWL_DIR
"""

import os
import sys

LISTS = ("american-words", "english-words", "english-contractions")


def words_of(directory, size):
    out = set()
    for name in LISTS:
        path = os.path.join(directory, "%s.%d" % (name, size))
        if not os.path.exists(path):
            continue
        with open(path, encoding="latin-1") as f:
            for line in f:
                word = line.strip().lower()
                if 2 <= len(word) <= 25 and all("a" <= c <= "z" or c == "'" for c in word):
                    out.add(word)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_eng_common.py OUTPUT.cpp SCOWL_DIR")
    output, directory = sys.argv[1], sys.argv[2]
    commonest = words_of(directory, 10)
    common = words_of(directory, 20) - commonest
    if not commonest or not common:
        sys.exit("gen_eng_common.py: scowl's lists of size 10 and 20 are missing in " + directory)
    levels = sorted([(w, 0) for w in commonest] + [(w, 1) for w in common], key=lambda p: p[0].encode())
    lines = [
        "// The commonness levels of English words, written by devtools/gen_eng_common.py from scowl's",
        "// word lists of size 10 and 20.",
        '#include "lang/spell/eng_words.h"',
        "",
        "#include <algorithm>",
        "#include <cstring>",
        "#include <iterator>",
        "",
        "namespace qel {",
        "",
        "namespace {",
        "",
        "struct CommonWord {",
        "    const char* word;",
        "    unsigned char level;",
        "};",
        "",
        "constexpr CommonWord kCommonWords[] = {",
    ]
    lines += ['    {"%s", %d},' % (w, level) for w, level in levels]
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "int engCommonness(const char* word) {",
        "    const auto less = [](const CommonWord& w, const char* key) { return std::strcmp(w.word, key) < 0; };",
        "    const auto* found = std::lower_bound(std::begin(kCommonWords), std::end(kCommonWords), word, less);",
        "    return found != std::end(kCommonWords) && std::strcmp(found->word, word) == 0 ? found->level",
        "                                                                                 : kEngRareLevel;",
        "}",
        "",
        "} // namespace qel",
    ]
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

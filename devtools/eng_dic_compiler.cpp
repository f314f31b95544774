// Compiles word lists into the English dictionary:
// qel_eng_dic_compiler output.dic word-list... [--names name-list...]
// The word lists are right in every case; the lists after --names (names and abbreviations) only
// in the case they are written in.
#include "devtools/eng_dic_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    using namespace qel::spellwriter;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s output.dic word-list... [--names name-list...]\n", argv[0]);
        return 2;
    }
    char** const namesAt =
        std::find_if(argv + 2, argv + argc, [](const char* a) { return std::strcmp(a, "--names") == 0; });
    std::vector<std::string> words, names;
    std::string error;
    if (!readEnglishWordLists(std::vector<std::string>(argv + 2, namesAt), words, error) ||
        (namesAt != argv + argc &&
         !readEnglishNameLists(std::vector<std::string>(namesAt + 1, argv + argc), names, error)) ||
        !writeEnglishDic(words, names, argv[1], error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::printf("%s: %zu English words, %zu names and abbreviations\n", argv[1], words.size(), names.size());
    return 0;
}

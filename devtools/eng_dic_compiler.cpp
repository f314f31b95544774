// Compiles word lists into the English dictionary: qel_eng_dic_compiler output.dic list...
#include "devtools/eng_dic_writer.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace qel::spellwriter;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s output.dic word-list...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> words;
    std::string error;
    if (!readEnglishWordLists(std::vector<std::string>(argv + 2, argv + argc), words, error) ||
        !writeEnglishDic(words, argv[1], error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::printf("%s: %zu English words\n", argv[1], words.size());
    return 0;
}

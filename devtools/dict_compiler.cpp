// Compiles a UTF-8 dictionary source into a compressed dictionary file.
//   qel_dict_compiler latin|hangul SOURCE.txt OUTPUT.dic
#include "devtools/dict_file_writer.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    // A wrong argument count leaves mode empty, so the one check below covers it too, and past it
    // argv[2] and argv[3] exist.
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode != "latin" && mode != "hangul") {
        std::cerr << "usage: qel_dict_compiler latin|hangul SOURCE.txt OUTPUT.dic\n";
        return 2;
    }
    const qel::DictMode dictMode = mode == "latin" ? qel::DictMode::Latin : qel::DictMode::Hangul;
    std::ifstream in(argv[2]);
    std::string error;
    std::vector<qel::DictSourceEntry> entries = qel::parseDictSource(in, dictMode, error);
    // A file that did not open never reaches end of file, and a rejected line empties the list. A
    // source with only comments leaves error empty, hence the fallback text.
    if (!in.eof() || entries.empty()) {
        std::cerr << argv[2] << ": " << (error.empty() ? "no entries" : error) << "\n";
        return 1;
    }
    if (!qel::writeDictFile(argv[3], dictMode, std::move(entries), error)) {
        std::cerr << argv[3] << ": " << (error.empty() ? "cannot write" : error) << "\n";
        return 1;
    }
    return 0;
}

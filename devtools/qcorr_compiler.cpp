// Compiles the readable quick-correction pairs (UTF-8 "wrong|right" lines, "#" comments) into the
// dictionary file the program reads, through the program's own dictionary code.
//   qel_qcorr_compiler SOURCE.txt OUTPUT.dic
#include "base/unicode_map.h"
#include "lang/quick_correct.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qel_qcorr_compiler SOURCE.txt OUTPUT.dic\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        // The first "|" divides the pair, and further ones belong to the right side: "a|b|c" gives
        // "a" and "b|c".
        const std::size_t bar = line.find('|');
        std::vector<qel::TextCode> wrong = qel::utf8ToText(line.substr(0, bar));
        std::vector<qel::TextCode> right =
            bar == std::string::npos ? std::vector<qel::TextCode>{} : qel::utf8ToText(line.substr(bar + 1));
        // addQcorrPair gets bare pointers without lengths, so the 0 marks where each text ends.
        wrong.push_back(0);
        right.push_back(0);
        // The missing bar is tested first, so such a line never reaches the dictionary. A negative
        // result means the pair was refused; the run then ends before the output is opened.
        if (bar == std::string::npos || qel::addQcorrPair(wrong.data(), right.data(), false) < 0) {
            std::cerr << argv[1] << ":" << lineNo << ": not a valid pair\n";
            return 1;
        }
    }
    // The pairs were gathered in the global g_qcorr, and the file is made from it in one go after
    // the last line.
    const std::vector<uint8_t> bytes = qel::qcorrFileBytes(qel::g_qcorr);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}

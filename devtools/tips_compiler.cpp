// Converts a tips source (UTF-8) into the tips file the program reads: the same lines with Korean
// as two-byte Johab codes, through the program's own code map.
//   qel_tips_compiler SOURCE.txt OUTPUT.dat
#include "base/text_bytes.h"
#include "base/unicode_map.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qel_tips_compiler SOURCE.txt OUTPUT.dat\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ofstream out(argv[2], std::ios::binary);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<qel::TextCode> codes = qel::utf8ToText(line);
        codes.push_back(0);
        std::vector<char> bytes(codes.size() * 2 + 1);
        qel::wstrToBytes(codes.data(), bytes.data(), static_cast<int>(bytes.size()));
        out << bytes.data() << '\n';
    }
    if (!in.eof() || !out) {
        std::cerr << argv[1] << ":" << lineNo << ": cannot convert\n";
        return 1;
    }
    return 0;
}

// hunspell with hunspell-ko as the spelling tests' outside oracle.
#pragma once

#include "base/child_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::test {

inline std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs hunspell with hunspell-ko on the words with the given mode ("-l" the rejected words, "-m"
// the analyses) and returns its output lines; its files in dir are removed after.
inline std::vector<std::string> runHunspellKo(const std::string& dir, const std::vector<std::string>& words,
                                              const char* mode) {
    const std::string input = dir + "/words.txt", output = dir + "/hunspell.txt";
    {
        std::ofstream out(input);
        for (const std::string& w : words)
            out << w << "\n";
    }
    ChildSpec spec;
    spec.argv = {"hunspell", "-d", "ko", mode};
    spec.stdinFile = input;
    spec.stdoutFile = output;
    const bool ran = runChild(spec).succeeded();
    std::vector<std::string> lines = linesOf(output);
    ::unlink(input.c_str());
    ::unlink(output.c_str());
    EXPECT_TRUE(ran) << "hunspell with hunspell-ko is needed";
    return lines;
}

} // namespace qel::test

// hunspell with hunspell-ko as the spelling tests' outside oracle, and the built check_words, both
// run over word lists.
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

// The lines a program writes for the words, one a line on its input; empty when it cannot run (ran,
// when given, says which). Its files in dir are removed after.
inline std::vector<std::string> linesFrom(const std::string& dir, ChildSpec spec, const std::vector<std::string>& words,
                                          bool* ran = nullptr) {
    spec.stdinFile = dir + "/words.txt";
    spec.stdoutFile = dir + "/answers.txt";
    {
        std::ofstream out(spec.stdinFile);
        for (const std::string& w : words)
            out << w << "\n";
    }
    std::vector<std::string> lines;
    const bool succeeded = runChild(spec).succeeded();
    if (succeeded)
        lines = linesOf(spec.stdoutFile);
    if (ran)
        *ran = succeeded;
    ::unlink(spec.stdinFile.c_str());
    ::unlink(spec.stdoutFile.c_str());
    return lines;
}

// Runs hunspell with hunspell-ko on the words with the given mode ("-l" the rejected words, "-m"
// the analyses) and returns its output lines.
inline std::vector<std::string> runHunspellKo(const std::string& dir, const std::vector<std::string>& words,
                                              const char* mode) {
    ChildSpec spec;
    spec.argv = {"hunspell", "-d", "ko", mode};
    bool ran = false;
    std::vector<std::string> lines = linesFrom(dir, spec, words, &ran);
    EXPECT_TRUE(ran) << "hunspell with hunspell-ko is needed";
    return lines;
}

#ifdef CHECK_WORDS_PATH
// The answers of the built check_words for the words, a line each ("ok", "bad" or, with --suggest,
// "bad: " and the suggestions), over the installed dictionaries with dir as the user directory.
inline std::vector<std::string> checkWordsLines(const std::string& dir, const std::vector<std::string>& words,
                                                const std::vector<std::string>& options = {}) {
    ChildSpec spec;
    spec.argv = {CHECK_WORDS_PATH};
    spec.argv.insert(spec.argv.end(), options.begin(), options.end());
    spec.extraEnv = {std::string("QELDIR=") + QEL_INSTALL_DIR, "QELUSERDIR=" + dir};
    std::vector<std::string> lines = linesFrom(dir, spec, words);
    EXPECT_EQ(lines.size(), words.size()) << "check_words answers a line a word";
    return lines;
}
#endif

} // namespace qel::test

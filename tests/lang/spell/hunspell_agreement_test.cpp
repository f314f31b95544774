// The word checker beside hunspell with hunspell-ko, as agreement rates on the words of our own
// Korean help text, and check_words beside the engine called directly on the same words.
#include "base/child_process.h"
#include "lang/spell/word_checker.h"
#include "tests/lang/spell/installed_spell_fixture.h"

#include <fstream>
#include <set>
#include <sstream>

namespace qel::test {
namespace {

using HunspellAgreementTest = InstalledSpellTest;

// The Hangul words (runs of syllables) of the help text, each once.
std::vector<std::string> helpWords() {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/help/qel_help.txt");
    std::stringstream all;
    all << in.rdbuf();
    const std::vector<TextCode> text = utf8ToText(all.str());
    std::set<std::string> seen;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i;
        while (j < text.size() && (text[j] & 0x8000))
            ++j;
        if (j > i && j - i < 20) {
            const std::string w = textToUtf8(text.data() + i, j - i);
            if (seen.insert(w).second)
                words.push_back(w);
        }
        i = j > i ? j : i + 1;
    }
    return words;
}

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(HunspellAgreementTest, VerdictsOnTheHelpTextAgreeWithHunspell) {
    const std::vector<std::string> words = helpWords();
    ASSERT_GT(words.size(), 300u);
    const std::string input = m_dir + "/words.txt", output = m_dir + "/hunspell.txt";
    {
        std::ofstream out(input);
        for (const std::string& w : words)
            out << w << "\n";
    }
    ChildSpec spec;
    spec.argv = {"hunspell", "-d", "ko", "-l"};
    spec.stdinFile = input;
    spec.stdoutFile = output;
    ASSERT_TRUE(runChild(spec).succeeded()) << "hunspell with hunspell-ko is needed";
    const std::vector<std::string> misspelt = linesOf(output);
    const std::set<std::string> bad(misspelt.begin(), misspelt.end());
    int agree = 0;
    std::string disagreements;
    int shown = 0;
    for (const std::string& w : words) {
        SpellResult r;
        const bool ours = checkSpellWord(terminated(w).data(), r) == 0;
        const bool theirs = bad.count(w) == 0;
        if (ours == theirs)
            ++agree;
        else if (shown++ < 60)
            disagreements += " " + w + (ours ? "(ok)" : "(bad)");
    }
    const double rate = 100.0 * agree / static_cast<double>(words.size());
    std::printf("help text: %zu words, %.1f%% agree with hunspell; first disagreements:%s\n", words.size(), rate,
                disagreements.c_str());
    ::unlink(input.c_str());
    ::unlink(output.c_str());
    // The rate measured when this test was written, less a margin.
    constexpr double kHelpAgreementRate = 91.2;
    EXPECT_GE(rate, kHelpAgreementRate - 3.0);
}

TEST_F(HunspellAgreementTest, CheckWordsAnswersAsTheEngine) {
    std::vector<std::string> words = helpWords();
    words.resize(std::min<std::size_t>(words.size(), 400));
    // Bad input: invalid UTF-8, an over-long word, an empty line.
    const std::string invalid = "\xff\xfe";
    const std::string longWord(50 * 3, 'a');
    const std::string input = m_dir + "/words.txt", output = m_dir + "/verdicts.txt";
    {
        std::ofstream out(input);
        for (const std::string& w : words)
            out << w << "\n";
        out << invalid << "\n" << longWord << "\n\n" << words.front() << "\n";
    }
    ChildSpec spec;
    spec.argv = {CHECK_WORDS_PATH};
    spec.stdinFile = input;
    spec.stdoutFile = output;
    spec.extraEnv = {std::string("QELDIR=") + QEL_INSTALL_DIR, "QELUSERDIR=" + m_dir};
    ASSERT_TRUE(runChild(spec).succeeded());
    const std::vector<std::string> lines = linesOf(output);
    ASSERT_EQ(lines.size(), words.size() + 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        SpellResult r;
        const bool ok = checkSpellWord(terminated(words[i]).data(), r) == 0;
        EXPECT_EQ(lines[i], ok ? "ok" : "bad") << words[i];
    }
    EXPECT_EQ(lines[words.size()], "bad");
    EXPECT_EQ(lines[words.size() + 1], "bad");
    EXPECT_EQ(lines[words.size() + 2], "bad");
    EXPECT_EQ(lines[words.size() + 3], lines[0]);
    ::unlink(input.c_str());
    ::unlink(output.c_str());
}

} // namespace
} // namespace qel::test

// The word checker beside hunspell with hunspell-ko, as agreement rates on the words of our own
// Korean help text, on inflected forms of sampled stems and on one-jamo mutations of them, on the
// forms hunspell-ko's own suffix rules make of sampled stems, and on the words of a real Korean
// text; the lemma list's first lemma beside hunspell's stem (st:); check_words beside the engine
// called directly on the same words, and its verdicts on words of everyday Korean and office mail.
#include "base/child_process.h"
#include "base/hangul_fields.h"
#include "base/unicode_map.h"
#include "lang/spell/word_checker.h"
#include "tests/lang/spell/hunspell_ko_oracle.h"
#include "tests/lang/spell/installed_spell_fixture.h"
#include "tests/support/oracle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unordered_map>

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

TEST_F(HunspellAgreementTest, VerdictsOnTheHelpTextAgreeWithHunspell) {
    const std::vector<std::string> words = helpWords();
    ASSERT_GT(words.size(), 300u);
    const std::vector<std::string> misspelt = runHunspellKo(m_dir, words, "-l");
    ASSERT_FALSE(HasFailure());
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
    // The rate measured when this test was written, less a margin.
    constexpr double kHelpAgreementRate = 99.0;
    EXPECT_GE(rate, kHelpAgreementRate - 3.0);
}

std::u32string utf32Of(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::string utf8OfJamo(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// Conjoining jamo (as hunspell-ko writes them) composed into syllables; other text as it is.
std::string composed(const std::string& utf8) {
    const std::u32string in = utf32Of(utf8);
    std::u32string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] >= 0x1100 && in[i] <= 0x1112 && i + 1 < in.size() && in[i + 1] >= 0x1161 && in[i + 1] <= 0x1175) {
            char32_t s = 0xAC00 + ((in[i] - 0x1100) * 21 + (in[i + 1] - 0x1161)) * 28;
            i += 1;
            if (i + 1 < in.size() && in[i + 1] >= 0x11A8 && in[i + 1] <= 0x11C2)
                s += in[++i] - 0x11A7;
            out.push_back(s);
        } else {
            out.push_back(in[i]);
        }
    }
    return utf8OfJamo(out);
}

// Every 97th word of hunspell-ko's word list whose stem our main dictionary holds and that our
// checker accepts: nouns (2-4 syllables) with particles, predicates (-다) with endings.
std::vector<std::string> inflectedForms() {
    static const char* const kAfterFinal[] = {"이", "을", "은", "과", "으로", "에서", "도", "의"};
    static const char* const kAfterVowel[] = {"가", "를", "는", "와", "로", "에서", "도", "의"};
    static const char* const kEndings[] = {"고", "지", "게", "기", "겠다", "던", "지만"};
    std::vector<std::string> forms;
    int n = 0;
    for (const std::string& line : linesOf("/usr/share/hunspell/ko.dic")) {
        if (n++ % 97 != 0)
            continue;
        const std::vector<TextCode> word = codes(composed(line.substr(0, line.find('/'))));
        if (word.size() < 2 || word.size() > 5 ||
            !std::all_of(word.begin(), word.end(), [](TextCode c) { return (c & 0x8000) != 0; }))
            continue;
        const std::string text = utf8Of(word);
        const bool predicate = word.back() == codes("다")[0];
        const int stemLength = static_cast<int>(word.size()) - (predicate ? 1 : 0);
        DicEntryInfo entry;
        SpellResult r;
        if (findMainWord(word.data(), stemLength, entry, true) != 0 || checkSpellWord(terminated(text).data(), r) != 0)
            continue;
        if (predicate) {
            const std::string stem = utf8Of(std::vector<TextCode>(word.begin(), word.end() - 1));
            for (const char* e : kEndings)
                forms.push_back(stem + e);
        } else if (word.size() <= 4) {
            const int final = word.back() & 0x1F;
            for (std::size_t p = 0; p < std::size(kAfterFinal); ++p) {
                // 로 follows a vowel and the final ㄹ (Johab final 9).
                const bool vowelForm = final == 1 || (final == 9 && std::string_view(kAfterVowel[p]) == "로");
                forms.push_back(text + (vowelForm ? kAfterVowel[p] : kAfterFinal[p]));
            }
        }
    }
    return forms;
}

// Each form with one jamo of one syllable changed (initial, medial or final in turn).
std::vector<std::string> mutated(const std::vector<std::string>& forms) {
    std::vector<std::string> out;
    uint32_t k = 0;
    for (const std::string& form : forms) {
        std::vector<TextCode> c = codes(form);
        const std::size_t at = k % c.size();
        const int field = static_cast<int>(k % 3);
        const TextCode code = c[at];
        const int initial = (code >> 10) & 0x1F, medial = (code >> 5) & 0x1F, finalJamo = code & 0x1F;
        // Johab field values: initials 2-20, medials 3-7, 10-15, 18-23, 26-29, finals 1-17, 19-29.
        static const int kMedials[] = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
        static const int kFinals[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                      15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
        int i = initial, m = medial, f = finalJamo;
        if (field == 0)
            i = 2 + (initial - 2 + 1 + static_cast<int>(k % 17)) % 19;
        else if (field == 1)
            m = kMedials[(k * 7 + 1) % std::size(kMedials)];
        else
            f = kFinals[(k * 5 + 1) % std::size(kFinals)];
        ++k;
        c[at] = static_cast<TextCode>(0x8000 | i << 10 | m << 5 | f);
        if (c[at] != code)
            out.push_back(utf8Of(c));
    }
    return out;
}

// The share of words on whose verdict our checker and hunspell agree, with the disagreements.
double verdictAgreement(const std::string& dir, const std::vector<std::string>& words, const char* what) {
    const std::vector<std::string> misspelt = runHunspellKo(dir, words, "-l");
    const std::set<std::string> bad(misspelt.begin(), misspelt.end());
    int agree = 0, shown = 0;
    std::string disagreements;
    for (const std::string& w : words) {
        SpellResult r;
        const bool ours = checkSpellWord(terminated(w).data(), r) == 0;
        if (ours == (bad.count(w) == 0))
            ++agree;
        else if (shown++ < 40)
            disagreements += " " + w + (ours ? "(ok)" : "(bad)");
    }
    const double rate = 100.0 * agree / static_cast<double>(words.size());
    std::printf("%s: %zu words, %.1f%% agree with hunspell; first disagreements:%s\n", what, words.size(), rate,
                disagreements.c_str());
    return rate;
}

TEST_F(HunspellAgreementTest, VerdictsOnInflectedFormsAndTheirMutationsAgreeWithHunspell) {
    const std::vector<std::string> forms = inflectedForms();
    ASSERT_GT(forms.size(), 500u);
    // The rates measured when this test was written, less a margin.
    constexpr double kFormsRate = 99.7, kMutationsRate = 98.8;
    EXPECT_GE(verdictAgreement(m_dir, forms, "inflected forms"), kFormsRate - 3.0);
    EXPECT_GE(verdictAgreement(m_dir, mutated(forms), "one-jamo mutations"), kMutationsRate - 3.0);
}

TEST_F(HunspellAgreementTest, FirstLemmaAgreesWithHunspellsStem) {
    const std::vector<std::string> forms = inflectedForms();
    const std::vector<std::string> lines = runHunspellKo(m_dir, forms, "-m");
    // hunspell -m answers each word with a line per analysis and a blank line; the first st: of each.
    std::map<std::string, std::string> stems;
    for (const std::string& raw : lines) {
        const std::string line = composed(raw);
        const std::size_t st = line.find(" st:");
        if (st == std::string::npos)
            continue;
        const std::string word = line.substr(0, line.find(' '));
        const std::size_t end = line.find(' ', st + 4);
        stems.emplace(word, line.substr(st + 4, end == std::string::npos ? std::string::npos : end - st - 4));
    }
    int compared = 0, agree = 0, shown = 0;
    std::string disagreements;
    for (const std::string& w : forms) {
        const auto it = stems.find(w);
        if (it == stems.end())
            continue;
        ++compared;
        const std::vector<TextCode> text = terminated(w);
        std::vector<TextCode> buffer(1024);
        int count = 0;
        const auto items = listLemmas(text.data(), count, 5, buffer.data(), buffer.size(), nullptr);
        const std::string ours = items.empty() ? "" : utf8Of(codesOf(items[0] + 1));
        if (ours == it->second)
            ++agree;
        else if (shown++ < 40)
            disagreements += " " + w + ":" + ours + "/" + it->second;
    }
    ASSERT_GT(compared, 300);
    const double rate = 100.0 * agree / compared;
    std::printf("first lemma: %d words hunspell analyses, %.1f%% agree with its st:; first disagreements:%s\n",
                compared, rate, disagreements.c_str());
    constexpr double kLemmaRate = 98.7;
    EXPECT_GE(rate, kLemmaRate - 3.0);
}

TEST_F(HunspellAgreementTest, CheckWordsAnswersAsTheEngine) {
    std::vector<std::string> words = helpWords();
    words.resize(std::min<std::size_t>(words.size(), 400));
    // Bad input: invalid UTF-8, an over-long word, an empty line.
    const std::string invalid = "\xff\xfe";
    const std::string longWord(50 * 3, 'a');
    std::vector<std::string> typed = words;
    typed.insert(typed.end(), {invalid, longWord, "", words.front()});
    const std::vector<std::string> lines = checkWordsLines(m_dir, typed);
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
}

// check_words on words as writers use them: the correct ones "ok", the wrong ones "bad".
TEST_F(HunspellAgreementTest, CheckWordsKnowsTheEndingsParticlesAndContractionsOfEverydayKorean) {
    struct Case {
        const char* word;
        const char* verdict;
    };
    static const Case kCases[] = {
        // Polite and plain questions.
        {"있나요", "ok"},
        {"하나요", "ok"},
        {"되나요", "ok"},
        {"무엇인가요", "ok"},
        {"어떤가요", "ok"},
        {"예정인가요", "ok"},
        {"있느냐", "ok"},
        {"있는가", "ok"},
        {"없는가", "ok"},
        // The question 나 after a verb, 있다 and 없다 and the tense parts as written, also after a
        // final the stem keeps (먹나, 듣나); an adjective takes the concessive 나 with its 으 (좋으나),
        // a stem that keeps its ㄹ drops it (사나).
        {"있나", "ok"},
        {"없나", "ok"},
        {"먹나", "ok"},
        {"재밌나", "ok"},
        {"맛없나", "ok"},
        {"듣나", "ok"},
        {"돕나", "ok"},
        {"짓나", "ok"},
        {"사나", "ok"},
        {"먹었나", "ok"},
        {"좋겠나", "ok"},
        {"좋으나", "ok"},
        {"먹으나", "ok"},
        {"살나", "bad"},
        {"좋나", "bad"},
        {"파랗나", "bad"},
        // A stem that keeps its ㅎ takes 습니다 and 습니까 as any stem with a final, never 으 or 어.
        {"그렇습니다", "ok"},
        {"어떻습니까", "ok"},
        {"파랗습니다", "ok"},
        {"이렇습니다", "ok"},
        {"빨갛습니까", "ok"},
        {"하얗습니다", "ok"},
        {"좋습니다", "ok"},
        {"파랗으니", "bad"},
        {"그렇으면", "bad"},
        {"빨갛은", "bad"},
        {"그렇어", "bad"},
        {"그렇는다", "bad"},
        {"살습니다", "bad"},
        // The formal imperative, the plain imperatives 거라 and 너라.
        {"참조하십시오", "ok"},
        {"설치하십시오", "ok"},
        {"마십시오", "ok"},
        {"도망가거라", "ok"},
        {"가져오너라", "ok"},
        // Conditions, intentions, quotations.
        {"하려면", "ok"},
        {"보려면", "ok"},
        {"사용하려면", "ok"},
        {"바꾸려면", "ok"},
        {"있다면", "ok"},
        {"그렇다면", "ok"},
        {"중이라면", "ok"},
        {"아니라면", "ok"},
        {"있다는", "ok"},
        {"하고자", "ok"},
        {"했거나", "ok"},
        // The copula and the negative copula.
        {"아니에요", "ok"},
        {"아니라", "ok"},
        {"아니라면", "ok"},
        {"고슴도치에요", "ok"},
        // A particle after place words, contractions, auxiliaries written solid (the option is on).
        {"여기서", "ok"},
        {"어디서", "ok"},
        {"그건", "ok"},
        {"저건", "ok"},
        {"들어있는", "ok"},
        {"들어있습니다", "ok"},
        {"재밌는", "ok"},
        // The honorific after the copula, also where the copula drops after no final; the copula
        // shortened to the final ㄴ or ㄹ of a noun without one.
        {"학생이시어서", "ok"},
        {"학생이실", "ok"},
        {"가계부셨다", "ok"},
        {"먹으실", "ok"},
        {"가늠쇨", "ok"},
        {"가계분", "ok"},
        // Two tense parts, 어다 and 어다가, 데 and 던지, ㄹ라, the imperative with 으 and with 어.
        {"먹었었어", "ok"},
        {"학생이어서였어", "ok"},
        {"가져다가", "ok"},
        {"가책돼도", "ok"},
        {"먹던지", "ok"},
        {"먹데", "ok"},
        {"넘어질라", "ok"},
        {"먹으라고", "ok"},
        {"먹어라", "ok"},
        {"잡아라", "ok"},
        {"돼다", "bad"},
        {"먹라", "bad"},
        {"먹아라", "bad"},
        // -있다 and -없다 take 는, never 은; 하 drops whole after a voiceless final; 네가, not 너가.
        {"있은", "bad"},
        {"없은", "bad"},
        {"재밌은", "bad"},
        {"생각케", "bad"},
        {"생각토록", "bad"},
        {"너가", "bad"},
    };
    std::vector<std::string> words;
    for (const Case& c : kCases)
        words.emplace_back(c.word);
    const std::vector<std::string> lines = checkWordsLines(m_dir, words, {"--auxiliary"});
    ASSERT_EQ(lines.size(), std::size(kCases));
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(lines[i], kCases[i].verdict) << kCases[i].word;
}

// Prints the cases (each a word, and a first suggestion that is null for a word accepted) whose
// verdict hunspell-ko, which refuses the words of bad, does not share.
template <typename Cases>
void printDisagreements(const std::set<std::string>& bad, const char* what, const Cases& cases) {
    std::string disagreements;
    for (const auto& c : cases)
        if ((c.first == nullptr) != (bad.count(c.word) == 0))
            disagreements += std::string(" ") + c.word + (c.first ? "(bad)" : "(ok)");
    std::printf("%s where hunspell-ko differs:%s\n", what, disagreements.empty() ? " none" : disagreements.c_str());
}

template <typename Cases>
void printHunspellDisagreements(const std::string& dir, const char* what, const std::vector<std::string>& words,
                                const Cases& cases) {
    const std::vector<std::string> misspelt = runHunspellKo(dir, words, "-l");
    printDisagreements(std::set<std::string>(misspelt.begin(), misspelt.end()), what, cases);
}

// Everyday words through check_words --suggest as a writer checks them: each accepted, or refused
// with the right form first. The words of each kind beside the ones first seen refused, and near
// forms that stay refused, show the rule rather than a list. Where hunspell-ko's verdict differs,
// the word is printed (it refuses 보았듯이 and 둘이서, accepts 되서 and 머물면 it does not).
TEST_F(HunspellAgreementTest, EverydayWordsAreAcceptedAndShortStemsAndFalseContractionsRefused) {
    struct Case {
        const char* word;
        const char* first; // the first suggestion of a refused word, "" for none asked; nullptr: accepted
    };
    static const Case kCases[] = {
        // The particle 서 after adverbs of distance and direction that are nouns, 혼자, nouns that
        // end in a pronoun of place, and 이서 after native numerals; not after other adverbs or
        // Sino-Korean numerals.
        {"혼자서", nullptr},
        {"멀리서", nullptr},
        {"가까이서", nullptr},
        {"이리서", nullptr},
        {"여기저기서", nullptr},
        {"둘이서", nullptr},
        {"셋이서", nullptr},
        {"몇이서", nullptr},
        {"열이서", nullptr},
        {"삼이서", ""},
        {"빨리서", ""},
        {"모두서", ""},
        {"다서", ""},
        // A question clause takes a noun's particles; the connective 지 takes 를 and 가.
        {"하는지를", nullptr},
        {"있는지를", nullptr},
        {"왔는지를", nullptr},
        {"갔는지도", nullptr},
        {"없는지는", nullptr},
        {"표현되는지는", nullptr},
        {"했는지를", nullptr},
        {"먹는지도", nullptr},
        {"하는지에", nullptr},
        {"큰지를", nullptr},
        {"먹지를", nullptr},
        {"좋지가", nullptr},
        {"먹든지를", ""},
        {"알지에", ""},
        // The nominaliser ㅁ after a ㅂ stem's 우, with its particle; 음 there is no form.
        {"새로움", nullptr},
        {"새로움은", nullptr},
        {"가까움을", nullptr},
        {"새로음", ""},
        // 듯이 and the nominaliser 음 after the past tense, 음 with its particle.
        {"먹었음", nullptr},
        {"수정했음을", nullptr},
        {"나타났음을", nullptr},
        {"보았듯이", nullptr},
        {"했듯이", nullptr},
        {"봤듯이", nullptr},
        {"갔듯이", nullptr},
        // -기, -자 and -서 after nouns that take 하다.
        {"제어기", nullptr},
        {"선택기", nullptr},
        {"탐색기", nullptr},
        {"기여자", nullptr},
        {"허가서", nullptr},
        {"변환기", nullptr},
        {"편집기", nullptr},
        {"계약서", nullptr},
        {"관리자", nullptr},
        {"번역기를", nullptr},
        {"사용자들", nullptr},
        {"신청서가", nullptr},
        // Contractions Korean does not make.
        {"보있듯이", "보았듯이"},
        {"가까아서", "가까워서"},
        {"돠서", "돼서"},
        {"되서", "돼서"},
        // The short stems before a vowel, the long stem's form first; before a consonant they stay.
        {"갖으므로", "가지므로"},
        {"갖으면", "가지면"},
        {"갖으니", "가지니"},
        {"갖았다", "가졌다"},
        {"갖어서", "가져서"},
        {"갖음", "가짐"},
        {"머물어", "머물러"},
        {"머물었다", "머물렀다"},
        {"머물으면", "머무르면"},
        {"서툴어서", "서툴러서"},
        {"서툴었다", "서툴렀다"},
        {"딛어", "디뎌"},
        {"딛었다", "디뎠다"},
        {"내딛어", "내디뎌"},
        {"갖고", nullptr},
        {"갖는", nullptr},
        {"머무는", nullptr},
        {"머물면", nullptr},
        {"서툰", nullptr},
        {"딛고", nullptr},
        {"가져서", nullptr},
        {"머물러", nullptr},
        {"디뎌", nullptr},
        // 스런 is no form of 스럽다.
        {"갑작스런", "갑작스러운"},
        {"자랑스런", "자랑스러운"},
        {"자연스런", "자연스러운"},
        {"갑작스러운", nullptr},
    };
    std::vector<std::string> words;
    for (const Case& c : kCases)
        words.emplace_back(c.word);
    const std::vector<std::string> lines = checkWordsLines(m_dir, words, {"--suggest"});
    ASSERT_EQ(lines.size(), std::size(kCases));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.word);
        if (!c.first) {
            EXPECT_EQ(lines[i], "ok");
            continue;
        }
        EXPECT_EQ(lines[i].substr(0, 3), "bad");
        if (*c.first) {
            EXPECT_EQ(lines[i].substr(0, lines[i].find(',')), std::string("bad: ") + c.first);
        }
    }
    printHunspellDisagreements(m_dir, "everyday words", words, kCases);
}

// The words of office mail through check_words --suggest, a table for each class of word the
// checker refused or accepted wrongly: each word accepted, or refused with the right form first.
// Beside the words first seen, each class has others of its kind (the rule, not a list) and near
// forms that stay refused. Where hunspell-ko's verdict differs, the word is printed.
TEST_F(HunspellAgreementTest, OfficeMailWordsOfEachClassGetTheirRightVerdict) {
    struct Case {
        const char* word;
        const char* first; // the first suggestion of a refused word, "" for none asked; nullptr: accepted
    };
    struct Class {
        const char* name;
        std::vector<Case> cases;
    };
    const Class classes[] = {
        {"the copula's 인 contracted after 뭐, 누구, 어디, 언제",
         {{"뭔가", nullptr},
          {"뭔지", nullptr},
          {"뭔데", nullptr},
          {"누군가", nullptr},
          {"어딘가", nullptr},
          {"누군지", nullptr},
          {"어딘지", nullptr},
          {"언젠지", nullptr},
          {"뭔가요", nullptr},
          {"누군데요", nullptr},
          {"뭔지도", nullptr},
          {"누군가가", nullptr},
          {"뭔가를", nullptr},
          {"어딘가에", nullptr},
          {"누군가에게", nullptr},
          {"뭔다", ""},
          {"누군다", ""}}},
        {"님 after a person's title, post, role or kinship",
         {{"팀장님께서", nullptr}, {"과장님", nullptr},     {"고객님", nullptr},       {"회원님", nullptr},
          {"교수님이", nullptr},   {"선배님께", nullptr},   {"본부장님", nullptr},     {"부장님께", nullptr},
          {"대리님", nullptr},     {"이사님께서", nullptr}, {"원장님이", nullptr},     {"기사님", nullptr},
          {"변호사님께", nullptr}, {"감독님은", nullptr},   {"이모님", nullptr},       {"학부모님들께", nullptr},
          {"담당자님께", nullptr}, {"신청자님들", nullptr}, {"팀장님이셨다", nullptr}, {"고객님들께서도", nullptr},
          {"책상님", ""},          {"공장님", ""},          {"컴퓨터님", ""}}},
        {"드리다 after the nouns of acts done to someone honoured",
         {{"부탁드립니다", nullptr},
          {"보고드린", nullptr},
          {"연락드리겠습니다", nullptr},
          {"인사드립니다", nullptr},
          {"요청드립니다", nullptr},
          {"문의드립니다", nullptr},
          {"안내드려요", nullptr},
          {"설명드리겠습니다", nullptr},
          {"축하드려요", nullptr},
          {"답변드렸습니다", nullptr},
          {"전화드릴게요", nullptr},
          {"확인드리면", nullptr},
          {"부탁드려도", nullptr},
          {"부탁드림", nullptr},
          {"공부드립니다", ""},
          {"운동드려요", ""}}},
        {"native numerals from 11 to 99, their determiners and ordinals",
         {{"열한", nullptr},     {"열두", nullptr},     {"열네", nullptr},         {"열여섯", nullptr},
          {"스물한", nullptr},   {"스물두", nullptr},   {"열하나", nullptr},       {"열둘이", nullptr},
          {"열셋", nullptr},     {"서른세", nullptr},   {"마흔네", nullptr},       {"쉰다섯", nullptr},
          {"아흔아홉", nullptr}, {"열둘이서", nullptr}, {"열두째", nullptr},       {"스물한째", nullptr},
          {"스무째", nullptr},   {"열두명", "열두 명"}, {"스물한살", "스물한 살"}, {"스물열", ""}}},
        {"서 after a place",
         {{"아래서", nullptr},
          {"학교서", nullptr},
          {"서울서", nullptr},
          {"부산서", nullptr},
          {"집서", nullptr},
          {"회사서", nullptr},
          {"병원서", nullptr},
          {"사무실서", nullptr},
          {"공항서", nullptr},
          {"고향서", nullptr},
          {"미국서", nullptr},
          {"근처서", nullptr},
          {"되서", "돼서"},
          {"책상서", ""},
          {"빨리서", ""}}},
        {"르 stems before 아/어 with their ㄹ",
         {{"흐러", "흘러"},         {"머무러", "머물러"},     {"머무렀다", "머물렀다"}, {"서투러서", "서툴러서"},
          {"빠랐다", "빨랐다"},     {"기러서", "길러서"},     {"누러서", "눌러서"},     {"게으러서", "게을러서"},
          {"서두렀다", "서둘렀다"}, {"배부러서", "배불러서"}, {"가파라서", "가팔라서"}, {"흘러", nullptr},
          {"머물러", nullptr},      {"빨랐다", nullptr},      {"길러서", nullptr},      {"이르러", nullptr},
          {"푸르러", nullptr},      {"따라", nullptr},        {"치러", nullptr},        {"들러", nullptr},
          {"잇따라", nullptr}}},
        {"common misspellings",
         {{"할께", "할게"},
          {"줄께", "줄게"},
          {"폭팔", "폭발"},
          {"볼께", "볼게"},
          {"살께요", "살게요"},
          {"먹을께", "먹을게"},
          {"만들께", "만들게"},
          {"연락드릴께요", "연락드릴게요"},
          {"폭팔로", "폭발로"},
          {"할게", nullptr},
          {"줄게요", nullptr},
          {"폭발", nullptr},
          {"선생님께", nullptr},
          {"부모께", nullptr},
          {"그분께서", nullptr}}},
        {"ㅟ and 어 written as ㅕ",
         {{"바꼈습니다", "바뀌었습니다"},
          {"바꼈다", "바뀌었다"},
          {"바꼈어요", "바뀌었어요"},
          {"사겼다", "사귀었다"},
          {"바껴서", "바뀌어서"},
          {"할켰다", "할퀴었다"},
          {"나녔다", "나뉘었다"},
          {"바뀌었다", nullptr},
          {"사귀어", nullptr}}},
    };
    std::vector<std::string> words;
    for (const Class& k : classes)
        for (const Case& c : k.cases)
            words.emplace_back(c.word);
    const std::vector<std::string> lines = checkWordsLines(m_dir, words, {"--suggest"});
    ASSERT_EQ(lines.size(), words.size());
    const std::vector<std::string> misspelt = runHunspellKo(m_dir, words, "-l");
    const std::set<std::string> bad(misspelt.begin(), misspelt.end());
    std::size_t line = 0;
    for (const Class& k : classes) {
        SCOPED_TRACE(k.name);
        for (const Case& c : k.cases) {
            SCOPED_TRACE(c.word);
            const std::string& answer = lines[line++];
            if (!c.first) {
                EXPECT_EQ(answer, "ok");
                continue;
            }
            EXPECT_EQ(answer.substr(0, 3), "bad");
            if (*c.first) {
                EXPECT_EQ(answer.substr(0, answer.find(',')), std::string("bad: ") + c.first);
            }
        }
        printDisagreements(bad, k.name, k.cases);
    }
}

// --- The forms hunspell-ko's own suffix rules make.

// A suffix rule of ko.aff: what it strips from the word's end, what it appends, and its condition
// as a list of character sets (each a set, a negated set or any character), all in conjoining jamo.
struct SuffixRule {
    std::u32string strip, append;
    struct Position {
        std::u32string chars;
        bool negated = false, any = false;
    };
    std::vector<Position> condition;

    bool fits(const std::u32string& word) const {
        if (word.size() < condition.size() || word.size() < strip.size() ||
            word.compare(word.size() - strip.size(), strip.size(), strip) != 0)
            return false;
        const std::size_t at = word.size() - condition.size();
        for (std::size_t i = 0; i < condition.size(); ++i) {
            const Position& p = condition[i];
            const bool in = p.chars.find(word[at + i]) != std::u32string::npos;
            if (!p.any && in == p.negated)
                return false;
        }
        return true;
    }
};

struct KoAffix {
    std::vector<std::vector<std::string>> aliases; // AF lines: the flags of each group
    std::unordered_map<std::string, std::vector<SuffixRule>> rules;
};

KoAffix readKoAffix() {
    KoAffix aff;
    for (const std::string& line : linesOf("/usr/share/hunspell/ko.aff")) {
        std::istringstream in(line);
        std::vector<std::string> f;
        for (std::string w; in >> w;)
            f.push_back(w);
        if (f.size() >= 2 && f[0] == "AF") {
            std::vector<std::string> flags;
            std::istringstream list(f[1]);
            for (std::string flag; std::getline(list, flag, ',');)
                flags.push_back(flag);
            aff.aliases.push_back(flags);
        } else if (f.size() >= 5 && f[0] == "SFX") {
            SuffixRule r;
            r.strip = f[2] == "0" ? U"" : utf32Of(f[2]);
            r.append = utf32Of(f[3].substr(0, f[3].find('/')));
            if (r.append == U"0")
                r.append.clear();
            const std::u32string condition = utf32Of(f[4]);
            for (std::size_t i = 0; i < condition.size(); ++i) {
                SuffixRule::Position p;
                if (condition[i] == U'.') {
                    p.any = true;
                } else if (condition[i] == U'[') {
                    const std::size_t close = condition.find(U']', i);
                    p.negated = condition[i + 1] == U'^';
                    p.chars = condition.substr(i + 1 + (p.negated ? 1 : 0), close - i - 1 - (p.negated ? 1 : 0));
                    i = close;
                } else {
                    p.chars = condition.substr(i, 1);
                }
                r.condition.push_back(p);
            }
            aff.rules[f[1]].push_back(std::move(r));
        }
    }
    return aff;
}

// Forms of 5,000 and more stems of hunspell-ko's word list (every 6th word of at most five
// syllables that our main dictionary holds), each stem with every suffix class its flags give it
// (a class is one flag of ko.aff: a particle group, an ending with its variants). Each stem takes
// one text of each class, the texts rotating from stem to stem, so that the classes' texts are all
// met over the sample while the run stays short.
std::vector<std::string> formsOfSuffixRules(int& stems) {
    const KoAffix aff = readKoAffix();
    std::vector<std::string> forms;
    std::set<std::string> seen;
    stems = 0;
    int n = 0;
    for (const std::string& line : linesOf("/usr/share/hunspell/ko.dic")) {
        if (n++ % 6 != 0 || line.find('/') == std::string::npos)
            continue;
        const std::string group = line.substr(line.find('/') + 1);
        const std::vector<TextCode> citation = codes(composed(line.substr(0, line.find('/'))));
        if (citation.size() < 1 || citation.size() > 5 ||
            !std::all_of(citation.begin(), citation.end(), [](TextCode c) { return (c & 0x8000) != 0; }) ||
            group.empty() || !std::all_of(group.begin(), group.end(), ::isdigit))
            continue;
        const bool predicate = citation.back() == codes("다")[0] && citation.size() > 1;
        DicEntryInfo entry;
        const int stemLength = static_cast<int>(citation.size()) - (predicate ? 1 : 0);
        if (findMainWord(citation.data(), stemLength, entry, true) != 0)
            continue;
        const std::size_t alias = static_cast<std::size_t>(std::stoi(group)) - 1;
        if (alias >= aff.aliases.size())
            continue;
        const std::u32string word = utf32Of(line.substr(0, line.find('/')));
        ++stems;
        for (const std::string& flag : aff.aliases[alias]) {
            const auto found = aff.rules.find(flag);
            if (found == aff.rules.end())
                continue;
            const std::vector<SuffixRule>& rules = found->second;
            for (std::size_t k = 0; k < rules.size(); ++k) {
                const SuffixRule& r = rules[(k + static_cast<std::size_t>(stems) * 7) % rules.size()];
                if (!r.fits(word))
                    continue;
                const std::string form = composed(utf8OfJamo(word.substr(0, word.size() - r.strip.size()) + r.append));
                if (seen.insert(form).second)
                    forms.push_back(form);
                break;
            }
        }
    }
    return forms;
}

TEST_F(HunspellAgreementTest, FormsOfHunspellsSuffixRulesAreAccepted) {
    int stems = 0;
    const std::vector<std::string> forms = formsOfSuffixRules(stems);
    ASSERT_GE(stems, 5000);
    // Only the forms hunspell itself accepts count (a few rules need a second suffix).
    const std::vector<std::string> misspelt = runHunspellKo(m_dir, forms, "-l");
    ASSERT_FALSE(HasFailure());
    const std::set<std::string> rejected(misspelt.begin(), misspelt.end());
    int accepted = 0, agree = 0, shown = 0;
    std::string disagreements;
    for (const std::string& form : forms) {
        if (rejected.count(form))
            continue;
        ++accepted;
        SpellResult r;
        if (checkSpellWord(terminated(form).data(), r) == 0)
            ++agree;
        else if (shown++ < 200)
            disagreements += " " + form;
    }
    ASSERT_GT(accepted, 0);
    const double rate = 100.0 * agree / accepted;
    std::printf("suffix rules: %d stems, %d forms hunspell accepts, %.2f%% accepted by us; not by us:%s\n", stems,
                accepted, rate, disagreements.c_str());
    // The required rate. The forms still refused are mostly 돼다 (of 되어다, refused as the common
    // misspelling of 되다), endings that hunspell-ko lets follow the honorific copula as they
    // follow a verb (학생이시는데) and the particle 가 after verbs.
    constexpr double kSuffixRulesRate = 99.0;
    EXPECT_GE(rate, kSuffixRulesRate);
}

// --- Real Korean texts: the Korean Debian FAQ and the Korean manual pages.

// The Hangul words (runs of syllables) of a text, each once, added to words.
void addHangulWords(const std::string& utf8, std::set<std::string>& seen, std::vector<std::string>& words) {
    const std::vector<TextCode> codesOfText = utf8ToText(utf8);
    for (std::size_t i = 0; i < codesOfText.size();) {
        std::size_t j = i;
        while (j < codesOfText.size() && hangul::isHangulCode(codesOfText[j]))
            ++j;
        if (j > i && j - i < 20) {
            const std::string w = textToUtf8(codesOfText.data() + i, j - i);
            if (seen.insert(w).second)
                words.push_back(w);
        }
        i = j > i ? j : i + 1;
    }
}

// A gzip-compressed file's text, through gzip; empty when it cannot be read.
std::string gunzipped(const std::string& dir, const std::string& source) {
    const std::string text = dir + "/unpacked.txt";
    ChildSpec spec;
    spec.argv = {"gzip", "-dc", source};
    spec.stdoutFile = text;
    const bool ok = runChild(spec).succeeded();
    std::ifstream in(text);
    std::stringstream all;
    all << in.rdbuf();
    ::unlink(text.c_str());
    return ok ? all.str() : std::string();
}

// The words of a real text that our checker flags (with auxiliary predicates written solid, which
// hunspell-ko accepts too) beside those hunspell-ko flags, the words only ours flags printed: ours
// flags no more than hunspell-ko.
void expectNoMoreFlaggedThanHunspell(const std::string& dir, const char* name, const std::vector<std::string>& words) {
    ASSERT_GT(words.size(), 1000u);
    int32_t auxiliary = 0;
    EXPECT_EQ(getSpellOption(kOptAuxiliaryPredicates, auxiliary), 0);
    EXPECT_EQ(setSpellOption(kOptAuxiliaryPredicates, 1), 0);
    const std::vector<std::string> misspelt = runHunspellKo(dir, words, "-l");
    ASSERT_FALSE(misspelt.empty());
    const std::set<std::string> flagged(misspelt.begin(), misspelt.end());
    int ours = 0;
    std::string onlyOurs;
    for (const std::string& w : words) {
        SpellResult r;
        if (checkSpellWord(terminated(w).data(), r) == 0)
            continue;
        ++ours;
        if (!flagged.count(w))
            onlyOurs += " " + w;
    }
    setSpellOption(kOptAuxiliaryPredicates, auxiliary);
    std::printf("%s: %zu words, we flag %d, hunspell flags %zu; only we flag:%s\n", name, words.size(), ours,
                flagged.size(), onlyOurs.c_str());
    EXPECT_LE(ours, static_cast<int>(flagged.size()));
}

TEST_F(HunspellAgreementTest, OnTheKoreanDebianFaqWeFlagNoMoreWordsThanHunspell) {
    const std::string source = "/usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz";
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0)
        QEL_SKIP_WITHOUT_ORACLE("the Korean Debian FAQ (package debian-faq-ko) is missing");
    std::set<std::string> seen;
    std::vector<std::string> words;
    addHangulWords(gunzipped(m_dir, source), seen, words);
    expectNoMoreFlaggedThanHunspell(m_dir, "Debian FAQ", words);
}

// The Korean manual pages (of man-db, procps, shadow and others), their roff requests dropped and
// their escapes taken out of the words.
TEST_F(HunspellAgreementTest, OnTheKoreanManualPagesWeFlagNoMoreWordsThanHunspell) {
    const std::filesystem::path root = "/usr/share/man/ko";
    std::vector<std::string> pages;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && entry.path().extension() == ".gz")
            pages.push_back(entry.path());
    if (pages.empty())
        QEL_SKIP_WITHOUT_ORACLE("no Korean manual pages in /usr/share/man/ko (package manpages-ko and the like)");
    std::sort(pages.begin(), pages.end());
    std::set<std::string> seen;
    std::vector<std::string> words;
    for (const std::string& page : pages) {
        std::istringstream in(gunzipped(m_dir, page));
        std::string text;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && (line[0] == '.' || line[0] == '\''))
                continue;
            // Font changes go (\fB, \f(CW, \f[I]); any other escape parts words.
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] != '\\' || i + 1 >= line.size()) {
                    text += line[i];
                    continue;
                }
                const char kind = line[++i];
                if (kind == 'f' && i + 1 < line.size()) {
                    if (line[i + 1] == '(')
                        i += 3;
                    else if (line[i + 1] == '[')
                        i = std::min(line.find(']', i), line.size());
                    else
                        ++i;
                    continue;
                }
                if (kind == '(')
                    i += 2;
                text += ' ';
            }
            text += '\n';
        }
        addHangulWords(text, seen, words);
    }
    expectNoMoreFlaggedThanHunspell(m_dir, "Korean manual pages", words);
}

// Every predicate of hunspell-ko's irregular groups (those ko_categories.txt maps to the irregular
// categories: 50-63, the ㄷ, ㅂ, ㅅ, ㅎ, 르, 러 and 우 stems) with endings that begin with a
// consonant and with a vowel, the stem written as before a consonant: the verdicts beside
// hunspell-ko's, which refuses the vowel forms of the stems that change before a vowel.
TEST_F(HunspellAgreementTest, FormsOfEveryIrregularStemAgreeWithHunspell) {
    static const char* const kEndings[] = {"고", "는", "지", "었다", "았다", "어", "아", "은", "을", "으면"};
    std::set<std::string> forms;
    for (const std::string& line : linesOf("/usr/share/hunspell/ko.dic")) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const int group = std::atoi(line.c_str() + slash + 1);
        const std::string word = composed(line.substr(0, slash));
        const std::vector<TextCode> c = codes(word);
        if (group < 50 || group > 63 || c.size() < 2 || c.back() != codes("다")[0])
            continue;
        const std::string stem = utf8Of(std::vector<TextCode>(c.begin(), c.end() - 1));
        for (const char* e : kEndings)
            forms.insert(stem + e);
    }
    ASSERT_GT(forms.size(), 3000u);
    // The rate measured when this test was written, less a margin.
    constexpr double kRate = 99.8;
    EXPECT_GE(verdictAgreement(m_dir, std::vector<std::string>(forms.begin(), forms.end()), "irregular stems' forms"),
              kRate - 0.5);
}

// The forms of the irregular stems through check_words --suggest, as a user checks them: each
// right form accepted, each form its class never takes refused with the right one first. A word
// whose ending is missing from the ending dictionary (seen on a regular stem with the same ending)
// is left out and named. Where hunspell-ko's verdict differs, the word is printed.
TEST_F(HunspellAgreementTest, IrregularStemsTakeOnlyTheFormsOfTheirClass) {
    struct Case {
        const char* word;
        const char* first;       // the first suggestion of a refused word; nullptr: accepted
        const char* endingProbe; // a regular form with the same ending, or nullptr
    };
    const Case cases[] = {
        // ㄷ: ㄹ before a vowel (싣다, 듣다, 깨닫다; 묻다 'ask' beside the regular 묻다 'bury', 걷다
        // 'walk' beside the regular 걷다 'roll up').
        {"싣었다", "실었다", nullptr},
        {"싣어", "실어", nullptr},
        {"싣은", "실은", nullptr},
        {"듣었다", "들었다", nullptr},
        {"깨닫아", "깨달아", nullptr},
        {"실었다", nullptr, nullptr},
        {"실을지", nullptr, nullptr},
        {"실으려", nullptr, "먹으려"},
        {"실을는지", nullptr, "먹을는지"},
        {"싣고", nullptr, nullptr},
        {"듣는다", nullptr, nullptr},
        {"묻어", nullptr, nullptr},
        {"묻었다", nullptr, nullptr},
        {"물어", nullptr, nullptr},
        {"물었다", nullptr, nullptr},
        {"걷어서", nullptr, nullptr},
        {"걸어서", nullptr, nullptr},
        // ㅅ: dropped before a vowel (긋다, 짓다, 낫다, 잇다).
        {"긋었다", "그었다", nullptr},
        {"긋어", "그어", nullptr},
        {"긋은", "그은", nullptr},
        {"짓었다", "지었다", nullptr},
        {"낫아서", "나아서", nullptr},
        {"잇어", "이어", nullptr},
        {"그었다", nullptr, nullptr},
        {"그으려", nullptr, "먹으려"},
        {"긋는", nullptr, nullptr},
        // ㅂ: 우 before 으, 워 before 아/어, and 와 after the one-syllable stems in ㅗ (돕다, 곱다).
        {"도웠다", "도왔다", nullptr},
        {"도워", "도와", nullptr},
        {"돕을래", "도울래", nullptr},
        {"반가왔다", "반가웠다", nullptr},
        {"가까와", "가까워", nullptr},
        {"아리땁은", "아리따운", nullptr},
        {"밉으나", "미우나", nullptr},
        {"춥어", "추워", nullptr},
        {"눕어", "누워", nullptr},
        {"도왔다", nullptr, nullptr},
        {"도울까", nullptr, nullptr},
        {"도우려", nullptr, "먹으려"},
        {"도울세", nullptr, "할세"},
        {"돕고", nullptr, nullptr},
        {"고와", nullptr, nullptr},
        {"곱은", nullptr, nullptr}, // 곱다 'bent' is regular
        {"반가워", nullptr, nullptr},
        {"누웠다", nullptr, nullptr},
        // 우: merged with 어 (푸다).
        {"푸었다", "펐다", nullptr},
        {"푸어", "퍼", nullptr},
        {"펐다", nullptr, nullptr},
        {"퍼", nullptr, nullptr},
        {"퍼서", nullptr, nullptr},
        {"푸니", nullptr, nullptr},
        // 으: dropped before 아/어, which follows the vowel before it, but 어 always after 끄, 뜨, 쓰,
        // 크 and 트.
        {"본땄다", "본떴다", nullptr},
        {"쓰어", "써", nullptr},
        {"본떴다", nullptr, nullptr},
        {"애써", nullptr, nullptr},
        {"받아써", nullptr, nullptr},
        {"아파", nullptr, nullptr},
        {"잠가", nullptr, nullptr},
        // 르 and 러 (이르다 'early' and 'reach').
        {"부르었다", "불렀다", nullptr},
        {"모르아", "몰라", nullptr},
        {"이르어", "이르러", nullptr},
        {"불렀다", nullptr, nullptr},
        {"이르러", nullptr, nullptr},
        {"일러", nullptr, nullptr},
        // ㅎ.
        {"파랗은", "파란", nullptr},
        {"파란", nullptr, nullptr},
        // ㄹ: dropped before ㄴ and ㅅ.
        {"기울는", "기우는", nullptr},
        {"기울는데", "기우는데", nullptr},
        {"살네", "사네", nullptr},
        {"기우는", nullptr, nullptr},
        {"사네", nullptr, nullptr},
        {"기울면", nullptr, nullptr},
        // ㅚ and 어 contract as in 되다 (됐다): 외다 gives 왰다.
        {"왰다", nullptr, nullptr},
    };
    std::vector<std::string> words;
    for (const Case& c : cases) {
        words.push_back(c.word);
        if (c.endingProbe)
            words.push_back(c.endingProbe);
    }
    const std::vector<std::string> lines = checkWordsLines(m_dir, words, {"--suggest"});
    ASSERT_EQ(lines.size(), words.size());
    std::map<std::string, std::string> verdict;
    for (std::size_t i = 0; i < words.size(); ++i)
        verdict[words[i]] = lines[i];
    std::string waiting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        if (c.endingProbe && verdict[c.endingProbe] != "ok") {
            waiting += std::string(" ") + c.word;
            continue;
        }
        const std::string& line = verdict[c.word];
        if (!c.first) {
            EXPECT_EQ(line, "ok");
            continue;
        }
        const std::size_t comma = line.find(',');
        EXPECT_EQ(line.substr(0, comma), std::string("bad: ") + c.first) << line;
    }
    if (!waiting.empty())
        std::printf("left out, their ending is not in the ending dictionary:%s\n", waiting.c_str());
    printHunspellDisagreements(m_dir, "irregular forms", words, cases);
}

} // namespace
} // namespace qel::test

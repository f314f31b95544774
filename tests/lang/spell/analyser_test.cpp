// The analyser and the word checker over the installed dictionaries: the cases of the Korean
// analysis (stems, suffixes, contractions, particles, the copula) and of the check loop (tokens,
// brackets, sentence marks, spacing, repeated units), each with its verdict and what it covers.
#include "lang/spell/analyser.h"
#include "lang/spell/word_checker.h"
#include "tests/lang/spell/installed_spell_fixture.h"

namespace qel::test {
namespace {

using AnalyserTest = InstalledSpellTest;

struct AnalysisCase {
    const char* word;
    int kind;         // 2 substantive, 3 predicate
    const char* stem; // the stem's codes
    int covered;      // codes covered
    bool restored;    // a contraction was expanded
};

// The better analysis of the word, with the text it was made on (the word, or the word with a
// contraction expanded).
SpellAnalysis analyse(std::string_view word, std::vector<uint8_t>& text) {
    std::vector<TextCode> codes = terminated(word);
    text.assign(codes.size() * 3 + 64, 0);
    encodeJamoBytes(codes.data(), text.data(), static_cast<int>(codes.size() - 1));
    SpellAnalysis best;
    analyseBest(text.data(), best);
    if (best.restorationLength != 0) {
        std::vector<uint8_t> restoredA(text.size() + 64), restoredB(text.size() + 64);
        SpellAnalysis a, b;
        analyseWord(text.data(), a, b, restoredA.data(), restoredB.data());
        text = best.kind == 3 ? restoredB : restoredA;
    }
    return best;
}

// The stem's syllables in the analysed text (a stem that ends before a final has none).
std::string stemOf(const std::vector<uint8_t>& text, const SpellAnalysis& a) {
    std::vector<uint8_t> bytes(text.begin(), text.begin() + a.stemEnd);
    if (a.stemEnd % 3 == 2)
        bytes.push_back(kJamoByteNoFinal);
    bytes.push_back(0);
    std::vector<TextCode> codes(bytes.size() / 3 + 2);
    decodeJamoBytes(bytes.data(), codes.data(), static_cast<int>(bytes.size() - 1));
    return utf8Of(codesOf(codes.data()));
}

TEST_F(AnalyserTest, WordsAnalyseIntoStemAndWhatFollows) {
    const AnalysisCase cases[] = {
        {"공부하다", 3, "공부", 4, false},
        {"공부했다", 3, "공부", 4, false},
        {"학교예요", 2, "학교", 4, true},
        {"깨끗지", 3, "깨끗", 3, false},
        {"편치", 3, "편", 2, false},
        {"사과를", 2, "사과", 3, false},
        {"학교에서", 2, "학교", 4, false},
        {"먹었다", 3, "먹", 3, false},
        {"갔다", 3, "가", 2, false},
        {"간다", 3, "가", 2, false},
        {"학생이다", 2, "학생", 4, false},
        // 했다 is read as 하였다.
        {"했다", 3, "하", 2, true},
        // A stem ending in ㄹ lends it to an ending that begins with ㄹ.
        {"만들까", 3, "만드", 3, false},
        {"살수록", 3, "사", 3, false},
        // The ㄹ of a stem drops before ㄴ, ㅂ and ㅅ.
        {"압니다", 3, "아", 3, false},
        {"만든", 3, "만드", 2, false},
        // A stem that drops its 으 (or the 으 of its 르) before 아/어.
        {"써서", 3, "쓰", 2, true},
        {"썼다", 3, "쓰", 2, true},
        {"바빠서", 3, "바쁘", 3, true},
        {"불러서", 3, "부르", 3, true},
        {"몰라", 3, "모르", 2, true},
        {"씁니다", 3, "쓰", 3, false},
        {"쓴다", 3, "쓰", 2, false},
        // ㅂ-irregular stems: 워 is read 우어.
        {"가까워", 3, "가까", 3, false},
        {"가까워서", 3, "가까", 4, false},
        // 지 (져) after 어 or a merged vowel, 프 and 파 after 고: auxiliaries inside the analysis.
        {"만들어지다", 3, "만드", 5, false},
        {"만들어져서", 3, "만드", 5, false},
        {"보내지다", 3, "보내", 4, false},
        {"먹고프다", 3, "먹", 4, false},
        {"먹고파", 3, "먹", 3, false},
        // Adverbs in -히 and -이 with a particle.
        {"간편히는", 2, "간편", 4, false},
        {"천천히도", 2, "천천", 4, false},
        // The copula after an ending; a nominaliser after the stem.
        {"가서였다", 3, "가", 4, false},
        {"먹기를", 3, "먹", 3, false},
        {"만듦을", 3, "만드", 3, false},
        // The stems of -있다 and -없다.
        {"재미없다", 3, "재미", 4, false},
        {"없는", 3, "없", 2, false},
    };
    for (const AnalysisCase& c : cases) {
        std::vector<uint8_t> text;
        const SpellAnalysis a = analyse(c.word, text);
        EXPECT_EQ(a.kind, c.kind) << c.word;
        EXPECT_EQ(stemOf(text, a), c.stem) << c.word;
        EXPECT_EQ(a.covered / 3, c.covered) << c.word;
        EXPECT_EQ(a.restorationLength != 0, c.restored) << c.word;
    }
}

// A contraction in a syllable that an ending contracts further (야, 냐, 져, 며, 와, 놔, the 려 of
// 구려) is read with the one before it when both are needed (봐져 is 보아지어); when the one in the
// ending's syllable leads nowhere, the contraction before it is read alone (봐야 is 보아야). The
// text the accepted analysis was made on, or "" for a word no reading accepts.
TEST_F(AnalyserTest, ChainedContractionsAreReadTogether) {
    struct Case {
        const char* word;
        const char* read;
    };
    const Case cases[] = {
        {"봐져", "보아지어"}, {"놔져", "놓아지어"},   {"기다려져서", "기다리어지어서"},
        {"됐다", "되었다"},   {"돼다", ""},           {"봐야", "보아야"},
        {"봤냐", "보았냐"},   {"했으며", "하였으며"}, {"가져와", "가져오아"},
        {"놔요", "놓아요"},   {"봤구려", "보았구려"}, {"봐져니", ""},
        {"놔져고", ""},       {"봐야다", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::vector<uint8_t> text;
        const SpellAnalysis a = analyse(c.word, text);
        const int length = static_cast<int>(utf8ToText(c.word).size()) * 3;
        if (*c.read == 0) {
            EXPECT_LT(a.covered, length);
            EXPECT_FALSE(check(c.word, 1).empty());
            continue;
        }
        EXPECT_EQ(a.covered, length);
        std::vector<TextCode> codes(text.size() / 3 + 2);
        decodeJamoBytes(text.data(), codes.data(), jamoLength(text.data()));
        EXPECT_EQ(utf8Of(codesOf(codes.data())), c.read);
        EXPECT_TRUE(check(c.word, 1).empty());
    }
}

struct VerdictCase {
    const char* text;
    int options[2][2]; // {slot, value} set for the case, slot -1 none
    int state;         // of the first result, 0 none reported
    int start;
    int length;
};

TEST_F(AnalyserTest, CheckerVerdicts) {
    const VerdictCase cases[] = {
        {"공부하다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // 하 alone is a verb stem of its own, with 하여 contracted to 해.
        {"합니다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"한다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"했다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"해서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"하었다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        // 하 takes 여, never 아.
        {"하았다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        // A stem that dropped its ㄹ takes only endings of ㄴ, ㅂ and ㅅ; one that dropped its ㅎ
        // only the endings of the connective 으, without it.
        {"만드네", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"만드는데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"만듭니다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"만드다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"만드지", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"빨간", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨가면", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨갛고", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨가다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"빨가지", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"하얀", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"커다란", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"기다란", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // Before 아/어 the ㅎ merges with the vowel (빨개 is 빨갛아), and only so.
        {"하얘서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"기다래서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨개", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨개서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨갰다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"누레서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // The stems of 이렇다, 그렇다, 어떻다 and the like merge into ㅐ (그래, 어때), the others in ㅓ
        // into ㅔ.
        {"어때요", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"그랬다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"저래서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"누래서", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"빨갛아서", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"누렇어", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        // A stem ending in ㄹ or ㅎ takes no connective vowel (살면, 삽니다, 빨가면); a ㄷ that
        // became ㄹ stays ㄷ before 느 and 스 (들으면, but 듣는다, 듣습니다).
        {"살습니다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"들습니다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"삽니다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"듭니다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"살으면", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"살읍시다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"빨갛으면", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"들는다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"들으면", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"듣습니다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"듣는다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"나으면", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // The honorific 시 (으시 after a final or a changed one) before the ending.
        {"하셨구려", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"하시구려", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"하셨다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹으셨다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"아시다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"들으시다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"가까우시다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨가시다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹시다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"알으시다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"듣으시다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"빨갛으시다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 5},
        // 니 with the connective 으, and after the open stem of one that dropped its ㄹ (날으니 is
        // marked as a wrong form of 나니).
        {"나니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹으니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"들으니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨가니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"날으니", {{-1, 0}, {-1, 0}}, kStateMarked, 0, 3},
        {"빨갛으니", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        // The copula after the endings 서 and 게: 이, 여 for 이 and 어, or dropped after the open
        // syllable; never after other endings.
        {"먹어서이다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"가서였다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹어서다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹게이다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹고이다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"먹으면서이다", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 6},
        {"먹어서이가", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 5},
        // A nominaliser straight after the stem, as its class allows, with a particle.
        {"먹기를", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"공부함을", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"걸음이", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"나음을", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"만듦을", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"만들음", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"가음", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"먹기을", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        // A stem that drops its 으 or its ㄹ never keeps it before 아/어 or 으.
        {"쓰어서", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"부르어", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"씁니다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"써서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // Verbs and adjectives that drop their 으 keep it before the endings of a consonant (쓴,
        // 예쁜, 큰데); an adjective takes 은데, never 는.
        {"쓴", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"예쁜", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"바쁜", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"아픈", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"나쁜", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"예쁘니까", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"큰데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"예쁜데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"예뻐서", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"바빴다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"예쁨", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"예쁘기", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"예쁘는", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"바쁘어", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        // The connective 으 follows a final only, the stem's own or the one it dropped (가까우면,
        // 나으면); never an open stem, nor a noun whose copula was dropped (나무면).
        {"예쁘은", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"쓰은", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"가은", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"쓰으니", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"나무으면", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"가까우면", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"나무면", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // Without the connective an ending follows an open stem or a kept ㄹ, never another final.
        {"먹면", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"먹세요", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"먹니까", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"살면", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // The question 니 follows any stem as written (a kept ㄹ drops: 사니).
        {"먹니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"없니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"파랗니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"살니", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        // A stem that keeps its ㄹ drops it before ㄴ and ㅅ (사니까, 사세요, 사나).
        {"살니까", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"살세요", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"살나", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"사세요", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"사나", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // More endings: ㄹ게, ㄹ래, ㄹ까요, ㄹ걸, 나, 거든, 더니, 더라도, 잖아, 구나, 는군.
        {"먹을게", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"살게", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"할게요", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹을래", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"갈까요", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹을걸", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹으나", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // The question 나 follows a verb's final as written; an adjective takes 나 only as the
        // concessive with its 으 (좋으나).
        {"먹나", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"좋나", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"먹거든", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹더니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹더라도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹잖아", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹었으니", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"좋구나", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹는군", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"작는군", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"가으니", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"만들며", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // Endings: ㄹ지, ㄴ다는, the plain address 오, and 고, 서, 면서 with 도 or 는; 지는
        // and 기는 contracted.
        {"저장할지", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹을지", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"않는다는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"간다는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"아니오", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"헤엄치오", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹으오", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹오", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"먹고도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"식고는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹어서도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹으면서도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹진", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"혁파되진", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"연동되긴", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // The copula with a nominaliser (학생임, 행성임을).
        {"학생임", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"행성임을", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"학생이기도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"학생이음", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        // Particle chains: 로의, 에선 and 론 (에서는, 로는 contracted), 든, 과의, 와는.
        {"미래로의", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"집으로의", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"집로의", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"장맛비에선", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"설탕물론", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"식장으론", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"아시아든", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"책이든", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"책든", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"책과의", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"친구와는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"천천히도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // An adverb takes 은, 는, 도 and 만, never a case particle.
        {"빨리도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨리를", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        // 은 after a final and 는 after none, as after a noun.
        {"빨리는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"빨리은", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"잘은", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"잘는", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        {"천천히은", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"천천이", {{kOptAdverbIHi, 1}, {-1, 0}}, kStateAdverbIHi, 0, 3},
        // A predicate and its auxiliary written solid: only with the auxiliary option.
        {"먹어보다", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"먹어보다", {{kOptAuxiliaryPredicates, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        {"가보았다", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"먹어살다", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, kStateMisspelt, 0, 4},
        // After a determiner in ㄹ or ㄴ: 만하다, 듯하다, 법하다, 성싶다, 척하다.
        {"알만하다", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"올듯하다", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"먹을만하고", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"아는척하는", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"올성싶다", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        // The auxiliary's 하 contracted with its ending (만해서 is 만하여서).
        {"먹을만해서", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"아는척했다", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"올듯해서", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"먹을만한", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"먹을만해서", {{kOptAuxiliaryPredicates, 0}, {-1, 0}}, kStateMisspelt, 0, 5},
        {"알만하다", {{kOptAuxiliaryPredicates, 0}, {-1, 0}}, kStateMisspelt, 0, 4},
        // -어 가다 written solid (힘내 가, 두어 가): 가 is an auxiliary, so only with the option.
        {"힘내가", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"김새가", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"깔딱대가", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"두어가", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        // -어 오다 the same (와 is also a noun, read here as 오아).
        {"김새와", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"힘내와", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"두어와", {{kOptAuxiliaryPredicates, 1}, {-1, 0}}, 0, 0, 0},
        {"김새와", {{kOptAuxiliaryPredicates, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"힘내가", {{kOptAuxiliaryPredicates, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"두어가", {{kOptAuxiliaryPredicates, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        // The adverb 그러게 with the particle 도.
        {"그러게도", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // The determiner ending 는 follows verbs, never adjectives.
        {"먹는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"쓰는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"작는", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 2},
        // So are 는데 and 는지; an adjective and the copula take 은데, ㄴ데, 은지 and ㄴ지.
        {"작는데", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"작는지", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"작은데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"작은지", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"긴데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"파란데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"가까운데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"학생인데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹는데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"아는데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"없는데", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"먹은데", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"없은데", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"깨끗이", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // -이 for -히 is a wrong adverb with the option, and no word at all without it; -히 for
        // -이 is wrong whatever the option says.
        {"솔직이", {{kOptAdverbIHi, 1}, {-1, 0}}, kStateAdverbIHi, 0, 3},
        {"솔직이", {{kOptAdverbIHi, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"많히", {{kOptAdverbIHi, 0}, {-1, 0}}, kStateAdverbIHi, 0, 2},
        {"많히", {{kOptAdverbIHi, 1}, {-1, 0}}, kStateAdverbIHi, 0, 2},
        // 깨끗히 is a non-standard word of its own.
        {"깨끗히", {{-1, 0}, {-1, 0}}, kStateMarked, 0, 3},
        // The particle after a bracket agrees with the word before the bracket.
        {"사과(apple)를", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"사과(apple)을", {{-1, 0}, {-1, 0}}, kStateMisspelt, 9, 1},
        // The English final sound decides the particle; a capital at the end and the option off
        // accept either form.
        {"music은", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"music는", {{-1, 0}, {-1, 0}}, kStateMisspelt, 5, 1},
        {"music는", {{kOptEnglishParticle, 0}, {-1, 0}}, 0, 0, 0},
        {"ABC는", {{kOptCheckEnglish, 0}, {-1, 0}}, 0, 0, 0},
        {"ABC은", {{kOptCheckEnglish, 0}, {-1, 0}}, 0, 0, 0},
        {"ABC은", {{kOptEnglishParticle, 0}, {kOptCheckEnglish, 0}}, 0, 0, 0},
        // The English checker does not know the letters (ABC is an abbreviation it knows).
        {"XQZ는", {{-1, 0}, {-1, 0}}, kStateMisspelt, 0, 3},
        {"ABC는", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // A word of 20 codes is skipped unchecked.
        {"가나다라마바사아자차카타파하가나다라마바", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"학교.학생", {{-1, 0}, {-1, 0}}, kStateNoBlankAfterMark, 0, 5},
        {"U.S.A", {{kOptCheckEnglish, 0}, {-1, 0}}, 0, 0, 0},
        {"U.S.A", {{-1, 0}, {-1, 0}}, kStateNoBlankAfterMark, 0, 5},
        {"공부 공부", {{-1, 0}, {-1, 0}}, kStateRepeated, 0, 5},
        {"공부 공부", {{kOptRepeatedUnits, 0}, {-1, 0}}, 0, 0, 0},
        // 처럼 is no word of its own, so the blank before it cannot stay (에서 is also a form of
        // the verb 에다, and that second look accepts 학교 에서).
        {"학교 처럼", {{-1, 0}, {-1, 0}}, kStateSpacing, 0, 5},
        // With the spacing check the restorations are looked for in both units: 였다 after a blank
        // is 이었다, the copula written apart from its noun.
        {"학교 였다", {{-1, 0}, {-1, 0}}, kStateSpacing, 0, 5},
        {"학교 였다", {{kOptSpacing, 0}, {-1, 0}}, kStateMisspelt, 3, 2},
        {"학교였다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        {"공부 했다", {{-1, 0}, {-1, 0}}, 0, 0, 0},
        // One blank inside a known word: the two units are marked for spacing together.
        {"컴퓨 터를", {{-1, 0}, {-1, 0}}, kStateSpacing, 0, 5},
        // A solid compound noun only with the compound option (Hanja compounds: hanja_words_test).
        {"대학교도서관", {{kOptCompoundNouns, 1}, {-1, 0}}, 0, 0, 0},
        {"대학교도서관", {{kOptCompoundNouns, 0}, {-1, 0}}, kStateMisspelt, 0, 6},
    };
    for (const VerdictCase& c : cases) {
        for (int slot = 0; slot < kSpellOptionCount; ++slot)
            setSpellOption(slot, kSpellOptionDefaults[static_cast<std::size_t>(slot)]);
        for (const auto& o : c.options)
            if (o[0] >= 0)
                setSpellOption(o[0], o[1]);
        const std::vector<SpellResult> r = check(c.text, 1);
        SCOPED_TRACE(c.text);
        if (c.state == 0) {
            EXPECT_TRUE(r.empty()) << "state " << (r.empty() ? 0 : r[0].state) << " at "
                                   << (r.empty() ? 0 : r[0].start);
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].state, c.state);
        EXPECT_EQ(r[0].start, c.start);
        EXPECT_EQ(r[0].length, c.length);
    }
}

// The installed endings and particles with a main dictionary of the test's own stems.
char* ownMainDicPath(int slot, char* buffer, std::size_t size) {
    if (slot != kSlotMainDic && slot != kSlotInfo)
        return installedSpellPath(slot, buffer, size);
    std::snprintf(buffer, size, "%s/%s", spellDicDir().c_str(), spellSlotFile(slot));
    return buffer;
}

class OwnStemsTest : public InstalledSpellTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        ASSERT_EQ(setSpellPathFn(ownMainDicPath), 0);
        writeHeaderOnly(kSlotEnglish, DicKind::English);
        // 오 as a verb of class 12, which takes 아 only contracted with it.
        writeMain({{stem("오", {29})}, {}});
        ASSERT_EQ(openSpellDics(), 0);
    }
};

TEST_F(OwnStemsTest, AStemOfClassTwelveTakesAOnlyContracted) {
    struct Case {
        const char* word;
        bool accepted;
    };
    const Case cases[] = {{"와서", true}, {"왔다", true}, {"오고", true}, {"오아서", false}, {"오았다", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(check(c.word, 1).empty(), c.accepted);
    }
}

// Stems of one shape and different classes each read their own forms: 묻다 'bury' is regular
// (묻어), 묻다 'ask' ㄷ-irregular (물어); likewise 걷다 'roll up' and 'walk', and the irregular
// stems of each class in the forms only their class has.
TEST_F(AnalyserTest, EachIrregularFormIsReadThroughAStemOfItsClass) {
    struct Case {
        const char* word;
        int category; // of the predicate analysis
    };
    const Case cases[] = {
        {"묻어", 14}, {"묻었다", 14}, {"물어", 25}, {"물었다", 25}, {"걷어서", 14}, {"걸어서", 25},
        {"실어", 25}, {"그어", 40},   {"도와", 30}, {"누워", 30},   {"고와", 31},   {"아리따운", 31},
        {"퍼", 36},   {"펐다", 36},   {"써", 26},   {"본떠", 26},   {"이르러", 34}, {"기우는", 42},
    };
    setBothAnalyses(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::vector<TextCode> codes = terminated(c.word);
        std::vector<uint8_t> text(codes.size() * 3 + 64, 0);
        encodeJamoBytes(codes.data(), text.data(), static_cast<int>(codes.size() - 1));
        SpellAnalysis a, b;
        analyseWord(text.data(), a, b, nullptr, nullptr);
        EXPECT_EQ(b.covered, static_cast<int>(codes.size() - 1) * 3);
        EXPECT_EQ(static_cast<int>(b.category), c.category);
    }
    setBothAnalyses(false);
}

TEST_F(AnalyserTest, RepeatedUnitsPastTheDetailByteKeepTheirPlace) {
    setSpellOption(kOptCompoundNouns, 1);
    struct Case {
        const char* word;
        int start, length; // jamo bytes
        uint8_t detail;
    };
    // 학생 twice after 대학교: the repeat starts at byte 15 of the unit; after 도서관 and 대학교
    // at byte 36; a long part repeated is longer than four bits hold.
    const Case cases[] = {
        {"학교학교", 6, 6, 6 * 16 + 6},
        {"대학교학생학생", 15, 6, 15 * 16 + 6},
        {"도서관대학교학생학생", 24, 6, 0},
        {"대학교도서관대학교도서관", 18, 18, 0},
    };
    for (const Case& c : cases) {
        const std::vector<SpellResult> r = check(c.word, 1);
        SCOPED_TRACE(c.word);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].state, kStateRepeated);
        EXPECT_EQ(r[0].repeatStart, c.start);
        EXPECT_EQ(r[0].repeatLength, c.length);
        EXPECT_EQ(r[0].detail, c.detail);
    }
}

TEST_F(AnalyserTest, EnglishFinalSoundGuessAgreesWithAHandTable) {
    // How a Korean reader ends these words: 0 no final, else the final's syllable.
    struct Word {
        const char* word;
        char32_t final;
    };
    const Word table[] = {
        {"music", U'극'},      {"magic", U'극'},    {"logic", U'극'},
        {"topic", U'극'},      {"clinic", U'극'},   {"picnic", U'극'},
        {"comic", U'극'},      {"public", U'극'},   {"classic", U'극'},
        {"plastic", U'극'},    {"block", U'극'},    {"check", U'극'},
        {"click", U'극'},      {"truck", U'극'},    {"rock", U'극'},
        {"book", U'극'},       {"cook", U'극'},     {"look", U'극'},
        {"hook", U'극'},       {"notebook", U'극'}, {"ball", U'블'},
        {"hall", U'블'},       {"mall", U'블'},     {"tell", U'블'},
        {"bell", U'블'},       {"cell", U'블'},     {"doll", U'블'},
        {"goal", U'블'},       {"final", U'블'},    {"signal", U'블'},
        {"animal", U'블'},     {"hotel", U'블'},    {"soul", U'블'},
        {"table", U'블'},      {"mobile", U'블'},   {"simple", U'블'},
        {"apple", U'블'},      {"title", U'블'},    {"cable", U'블'},
        {"bible", U'블'},      {"program", U'음'},  {"team", U'음'},
        {"system", U'음'},     {"album", U'음'},    {"forum", U'음'},
        {"museum", U'음'},     {"drum", U'음'},     {"jam", U'음'},
        {"exam", U'음'},       {"realism", U'음'},  {"turn", U'은'},
        {"return", U'은'},     {"plan", U'은'},     {"design", U'은'},
        {"screen", U'은'},     {"green", U'은'},    {"button", U'은'},
        {"season", U'은'},     {"version", U'은'},  {"action", U'은'},
        {"king", U'응'},       {"string", U'응'},   {"thing", U'응'},
        {"meeting", U'응'},    {"spring", U'응'},   {"leadership", U'읖'},
        {"friendship", U'읖'}, {"computer", 0},     {"user", 0},
        {"printer", 0},        {"sir", 0},          {"motor", 0},
        {"color", 0},          {"error", 0},        {"tour", 0},
        {"hour", 0},           {"games", 0},        {"class", 0},
        {"boss", 0},           {"news", 0},         {"bus", 0},
        {"virus", 0},          {"project", 0},      {"effect", 0},
        {"point", 0},          {"event", 0},        {"print", 0},
        {"internet", 0},       {"market", 0},       {"ticket", 0},
        {"robot", 0},          {"tablet", 0},       {"box", 0},
        {"index", 0},          {"fax", 0},          {"family", 0},
        {"party", 0},          {"city", 0},         {"reply", 0},
        {"copy", 0},           {"piano", 0},        {"radio", 0},
    };
    int guessed = 0, wrong = 0;
    std::string disagreements;
    for (const Word& w : table) {
        const std::vector<TextCode> word = codes(w.word);
        const TextCode guess = guessEnglishFinal(word.data(), static_cast<int>(word.size()));
        if (guess == kUnknownFinalCode)
            continue;
        ++guessed;
        const uint8_t expected = getFinalClass(johabOfCodePoint(w.final == 0 ? U'가' : w.final));
        if (getFinalClass(guess) != expected) {
            ++wrong;
            disagreements += std::string(" ") + w.word;
        }
    }
    std::printf("English final-sound guess: %d of %zu guessed, %d wrong:%s\n", guessed, std::size(table), wrong,
                disagreements.c_str());
    EXPECT_GE(guessed, 70);
    EXPECT_LE(wrong, 3) << disagreements;
}

} // namespace
} // namespace qel::test

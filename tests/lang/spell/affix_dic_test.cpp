// The particle and ending dictionaries compiled from our sources in data/spell/ (version 2.0) and
// in the older record form: particles found and agreeing with the final sound before them, the
// caches, blanks inside a particle, and endings with their connective vowels and kinds.
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/spell_fixture.h"
#include "tests/support/subprocess.h"

#include "base/hangul_fields.h"
#include "devtools/affix_dic_writer.h"

#include <sstream>

namespace qel::test {
namespace {

class AffixDicBase : public SpellDicTest {
protected:
    virtual const char* version() const = 0;

    void SetUp() override {
        SpellDicTest::SetUp();
        const std::string data = std::string(QEL_SOURCE_DIR) + "/data/spell/";
        std::string error;
        ASSERT_TRUE(spellwriter::readParticleSource(data + "particles.txt", m_particles, error)) << error;
        ASSERT_TRUE(spellwriter::readEndingSource(data + "endings.txt", m_endings, error)) << error;
        ASSERT_TRUE(spellwriter::writeParticleDic(m_particles, path(kSlotParticles), version(), error)) << error;
        ASSERT_TRUE(spellwriter::writeEndingDic(m_endings, path(kSlotEndings), version(), error)) << error;
        ASSERT_EQ(openParticleDic(), 0);
        ASSERT_EQ(openEndingDic(), 0);
    }

    static std::vector<uint8_t> jamo(std::string_view utf8) {
        const std::vector<TextCode> text = codes(utf8);
        std::vector<uint8_t> bytes(text.size() * 3 + 1);
        encodeJamoBytes(text.data(), bytes.data(), static_cast<int>(text.size()));
        return bytes;
    }

    // 1, -1 or 0 for the particle after the last syllable of the word.
    static int agreement(std::string_view word, std::string_view particle) {
        return checkParticleAgreement(terminated(particle).data(), nullptr, codes(word).back());
    }

    std::vector<spellwriter::ParticleSource> m_particles;
    spellwriter::EndingDicSource m_endings;
};

// Version 2.0 and the older records.
class AffixDicTest : public AffixDicBase, public ::testing::WithParamInterface<const char*> {
protected:
    const char* version() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Versions, AffixDicTest, ::testing::Values("2.0", "1.0"));

// The compiled dictionary of the installation's version.
class AffixAgreementTest : public AffixDicBase {
protected:
    const char* version() const override { return "2.0"; }
};

TEST_P(AffixDicTest, ParticlesAgreeWithTheFinalSoundBeforeThem) {
    struct Case {
        const char* word;
        const char* particle;
        int expected;
    };
    const Case cases[] = {
        {"사과", "는", 1},     {"사과", "은", -1},  {"책", "은", 1},  {"책", "는", -1},  {"서울", "로", 1},
        {"서울", "으로", -1},  {"집", "으로", 1},   {"집", "로", -1}, {"나무", "로", 1}, {"사과", "의", 1},
        {"책", "에서는", 1},   {"사과", "하늘", 0}, {"ABC", "은", 1}, {"ABC", "는", 1},  {"2", "는", 1},
        {"7", "은", 1},        {"7", "는", -1},     {"m", "은", 1},   {"x", "는", 1},    {"x", "은", -1},
        {"책", "은커니와", 1}, // a non-standard form with its standard form 은커녕
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " + " + c.particle);
        // ABC's final comes from the English guess; the last letter C alone reads as a vowel, so
        // the unknown final is given as the guess does.
        const TextCode before = std::string_view(c.word) == "ABC" ? TextCode{0x7F} : codes(c.word).back();
        EXPECT_EQ(checkParticleAgreement(terminated(c.particle).data(), nullptr, before), c.expected);
        const std::vector<uint8_t> bytes = jamo(c.particle);
        EXPECT_EQ(checkParticleAgreement(nullptr, bytes.data(), before), c.expected) << "given as jamo bytes";
    }
}

TEST_P(AffixDicTest, TheAgreementTableOfEveryTypeAndFinal) {
    struct Case {
        int type;
        uint8_t finalClass;
        int expected;
    };
    const Case cases[] = {
        {1, 0xC1, 7}, {1, 0xC9, 7}, {2, 0xC1, 7},  {2, 0xC2, -1}, {3, 0xC1, -1}, {3, 0xC9, 7},
        {4, 0xC1, 7}, {4, 0xC9, 7}, {4, 0xC5, -1}, {5, 0xC9, -1}, {5, 0xC1, -1}, {5, 0xD1, 7},
        {2, 0xDE, 7}, {5, 0xDE, 7}, {0, 0xC1, -1}, {6, 0xC1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agreesWithFinal(c.type, c.finalClass, 7), c.expected) << c.type << " after " << int(c.finalClass);
}

// Every particle of type 2-5 after a list of nouns, against a rule of our own in python3 from
// unicodedata's decomposition of the noun's last syllable.
TEST_F(AffixAgreementTest, AgreementEqualsARuleFromUnicodeDecomposition) {
    const std::vector<std::string> nouns = {"사과", "책", "서울", "집", "바다", "하늘", "밥",   "물",   "강",
                                            "나라", "길", "닭",   "값", "돈",   "삶",   "여름", "학교", "꽃"};
    std::string input;
    std::vector<std::string> particles;
    for (const spellwriter::ParticleSource& p : m_particles) {
        // Particles that are a lone final joined to the word are left to the analyser's tests.
        if (p.classByte >= 2 && p.classByte <= 5 && !p.nonStandard &&
            hangul::medialOf(p.text[0]) != hangul::kMedialFill) {
            particles.push_back(utf8Of(p.text));
            input += particles.back() + " " + std::to_string(p.classByte) + "\n";
        }
    }
    ASSERT_GT(particles.size(), 10u);
    std::string script = R"(
import sys, unicodedata
nouns = sys.argv[1:]
for line in sys.stdin:
    particle, kind = line.split()
    for noun in nouns:
        jamo = unicodedata.normalize('NFD', noun[-1])
        final = jamo[2] if len(jamo) == 3 else None
        rieul = final == '\u11af'
        ok = {'2': final is None, '3': final is not None, '4': final is None or rieul,
              '5': final is not None and not rieul}[kind]
        print(1 if ok else -1)
)";
    std::vector<std::string> argv = {"env", "LC_ALL=C.UTF-8", "PYTHONIOENCODING=utf-8", "python3", "-c", script};
    argv.insert(argv.end(), nouns.begin(), nouns.end());
    const ProgramResult python = runProgram(argv, input);
    ASSERT_EQ(python.exitCode, 0) << python.output;
    std::istringstream answers(python.output);
    for (const std::string& particle : particles) {
        for (const std::string& noun : nouns) {
            int expected = 0;
            ASSERT_TRUE(answers >> expected);
            EXPECT_EQ(agreement(noun, particle), expected) << noun << " + " << particle;
        }
    }
}

TEST_P(AffixDicTest, FindParticleTakesTheWholeParticleAndCachesIt) {
    ParticleInfo found;
    std::vector<uint8_t> bytes = jamo("에서는");
    const int before = spellEngine().particles.lookups;
    EXPECT_EQ(findParticle(bytes.data(), found), 9);
    EXPECT_EQ(found.length, 3);
    EXPECT_EQ(found.classByte & kAgreementTypeMask, kAgreeAny);
    EXPECT_EQ(findParticle(bytes.data(), found), 9);
    EXPECT_EQ(spellEngine().particles.lookups, before + 1) << "asked twice, read once";
    bytes = jamo("는커니와");
    EXPECT_EQ(findParticle(bytes.data(), found), 12);
    EXPECT_TRUE(found.nonStandard);
    bytes = jamo("하늘");
    EXPECT_EQ(findParticle(bytes.data(), found), 0);
    // The final ㄴ of 난 (나 + ㄴ) as the analyser hands it over: a text that starts with a final.
    const uint8_t joined[] = {0xC5, 0};
    EXPECT_EQ(findParticle(joined, found), 1);
    EXPECT_EQ(found.classByte & kAgreementTypeMask, kAgreeNoFinal);
}

TEST_P(AffixDicTest, ABlankInsideAParticleCountsOnlyWithTheSpacingOption) {
    struct Case {
        const char* text;
        int spacing;
        int expected; // jamo bytes taken
    };
    const Case cases[] = {
        {"에서 는", 1, 12},                 // the blank's three bytes are taken too
        {"에서 는", 0, 6},                  // the blank ends the particle
        {"에서 하늘", 1, 6},                // nothing fits with the blank: the part before it
        {"에서는", 0, 9},    {" 는", 1, 6}, // a leading blank is skipped like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.spacing ? " with" : " without") + " the spacing option");
        ASSERT_EQ(setSpellOption(kOptSpacing, c.spacing), 0);
        const std::vector<uint8_t> bytes = jamo(c.text);
        ParticleInfo found;
        EXPECT_EQ(findParticle(bytes.data(), found), c.expected);
    }
}

TEST_P(AffixDicTest, EndingsWithConnectivesGiveTheirKinds) {
    struct Case {
        const char* text;
        int taken; // jamo bytes
        int kind;  // bits 0-3
    };
    const Case cases[] = {
        {"다", 3, 1},   {"으면", 6, 3},   {"면", 3, 2},   {"는다", 6, 3},   {"아서", 6, 5},   {"어서", 6, 4},
        {"서", 3, 6},   {"습니다", 9, 3}, {"아", 3, 5},   {"어", 3, 4},     {"으니까", 9, 3}, {"니까", 6, 2},
        {"지만", 6, 1}, {"다가요", 6, 1}, {"하늘", 0, 0}, {"읍니다", 9, 3}, // non-standard, standard 습니다
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint8_t> bytes = jamo(c.text);
        EndingMatch match;
        EXPECT_EQ(analyseEnding(bytes.data(), match), c.taken);
        EXPECT_EQ(match.kind & kEndingTypeMask, c.kind);
    }
}

TEST_P(AffixDicTest, EndingsCarryTheirClassListsAndFlags) {
    EndingMatch match;
    std::vector<uint8_t> bytes = jamo("어서");
    ASSERT_EQ(analyseEnding(bytes.data(), match), 6);
    EXPECT_TRUE(match.kind & kEndingEndsUnit);
    // 어서 takes the first two records of endings.txt (VARIANT1 and VARIANT2).
    ASSERT_GE(m_endings.classRecords.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(match.first.begin(), match.first.end()), m_endings.classRecords[0]);
    EXPECT_EQ(std::vector<uint8_t>(match.second.begin(), match.second.end()), m_endings.classRecords[1]);
    bytes = jamo("다");
    ASSERT_EQ(analyseEnding(bytes.data(), match), 3);
    EXPECT_EQ(match.afterSubstantive, 1);
    EXPECT_TRUE(match.second.empty());
    const int before = spellEngine().endings.lookups;
    ASSERT_EQ(analyseEnding(bytes.data(), match), 3);
    EXPECT_EQ(spellEngine().endings.lookups, before) << "the last ending is cached";
}

TEST_P(AffixDicTest, FindEndingLeavesAFinalToWhatFollows) {
    struct Case {
        const char* text;
        int taken;
    };
    // 겠 is 게 with its final left to what follows; a text starting with the final ㄴ of ㄴ다
    // counts only its own bytes.
    const Case cases[] = {{"다", 3}, {"지만요", 6}, {"면서", 6}, {"하늘", 0}, {"겠", 2}};
    for (const Case& c : cases) {
        EndingInfo found;
        const std::vector<uint8_t> bytes = jamo(c.text);
        EXPECT_EQ(findEnding(bytes.data(), found), c.taken) << c.text;
    }
    const std::vector<uint8_t> gun = jamo("군");
    EndingInfo found;
    EXPECT_EQ(findEnding(gun.data(), found), 2) << "the non-standard 구 (standard 고) leaves its final";
    const uint8_t nda[] = {0xC5, 0x85, 0xA3, 0xC1, 0}; // ㄴ다
    EXPECT_EQ(findEnding(nda, found), 4);
    EXPECT_EQ(found.typeByte & kEndingTypeMask, 9);
}

TEST_P(AffixDicTest, TheTablesStayResidentUntilTheReloadSwitchIsSet) {
    spellEngine().reload = false;
    closeParticleDic();
    EXPECT_TRUE(spellEngine().particles.loaded) << "kept between checks";
    ParticleInfo found;
    const std::vector<uint8_t> bytes = jamo("으로");
    EXPECT_EQ(findParticle(bytes.data(), found), 6);
    ASSERT_EQ(openParticleDic(), 0);
    spellEngine().reload = true;
    closeParticleDic();
    EXPECT_FALSE(spellEngine().particles.loaded);
}

} // namespace
} // namespace qel::test

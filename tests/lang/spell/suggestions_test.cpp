// The suggestions for reported words: each state's generator over the installed dictionaries from
// the check to the list (standard forms, typos, repeats, sentence marks, the -이/-히 adverbs,
// particle pairs), the typo generator's bounds (KS C 5601 syllables beside python3's euc_kr, one
// letter group changed, no duplicates, the word length, the poll and a full list), and over
// dictionaries of the test's own the spacing rebuild and the replacement forms of the information
// file, verified or marked "?".
#include "base/child_process.h"
#include "base/hangul_fields.h"
#include "devtools/loan_dic_writer.h"
#include "lang/quick_correct.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/suggestions.h"
#include "storage/config.h"
#include "tests/lang/spell/hunspell_ko_oracle.h"
#include "tests/lang/spell/installed_spell_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace qel::test {
namespace {

struct Suggested {
    std::string text;
    uint16_t mark = 0;
    int kind = 0;
};

// The items of the list just built, with their kinds.
std::vector<Suggested> listed(std::span<const TextCode* const> items) {
    std::vector<Suggested> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Suggested s;
        s.mark = items[i][0];
        s.text = utf8Of(codesOf(items[i] + 1));
        if (i < spellEngine().suggestions.kinds.size())
            s.kind = spellEngine().suggestions.kinds[i][0];
        out.push_back(s);
    }
    return out;
}

std::string joined(const std::vector<Suggested>& items) {
    std::string out;
    for (const Suggested& s : items)
        out += (out.empty() ? "" : ", ") + s.text;
    return out;
}

// The suggestions of the first reported word of a text.
std::vector<Suggested> suggestionsFor(const std::vector<TextCode>& text, const SpellResult& result, int maxItems = 30) {
    std::vector<TextCode> buffer(4096);
    int count = 0;
    const auto items =
        makeSpellSuggestions(text.data(), result, count, maxItems, buffer.data(), buffer.size(), nullptr, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(count), items.size());
    return listed(items);
}

const Suggested* find(const std::vector<Suggested>& items, std::string_view text) {
    for (const Suggested& s : items)
        if (s.text == text)
            return &s;
    return nullptr;
}

bool isTypoMark(uint16_t mark) {
    return mark == kMarkTypoBoth || mark == kMarkTypoSubstantive || mark == kMarkTypoPredicate;
}

class SuggestionsTest : public InstalledSpellTest {};

TEST_F(SuggestionsTest, EachStateOffersItsReplacement) {
    struct Case {
        const char* text;
        bool compoundAndRepeats;
        int state;
        const char* expected;
        int kind;
        bool typo; // offered with a typo mark (else an ordinary one)
    };
    const Case cases[] = {
        {"했읍니다", false, kStateMarked, "했습니다", 8, false}, // a non-standard ending after a pre-final
        {"먹읍니다", false, kStateMarked, "먹습니다", 8, false}, // the connective's 읍니다
        {"먹구", false, kStateMarked, "먹고", 8, false},         // 구 becomes 고
        {"몇일", false, kStateMarked, "며칠", 1, false},         // the information file's replacement form
        {"머거", false, kStateMisspelt, "먹어", 3, true},        // the final moved back over the boundary
        {"학꾜", false, kStateMisspelt, "학교", 3, true},        // a similar initial, the vowel kept
        {"몇일에", false, kStateMisspelt, "며칠에", 3, true},    // ㅊ carried into the next syllable
        {"조용이", false, kStateAdverbIHi, "조용히", 6, false},  // the adverb's 이 and 히
        {"공부공부", true, kStateRepeated, "공부", 11, false},   // the repeat inside a compound
        {"도서관대학교학생학생", true, kStateRepeated, "도서관대학교학생", 11, false}, // past jamo byte 15
        {"대학교도서관대학교도서관", true, kStateRepeated, "대학교도서관", 11, false}, // a repeat of 18 bytes
        {"공부 공부", false, kStateRepeated, "공부", 11, false},                       // a word written twice
        {"사과.배", false, kStateNoBlankAfterMark, "사과. 배", 13, false},
        {"7는", false, kStateMisspelt, "은", 4, false},              // the particle's other form after a digit
        {"먹어보다", false, kStateMisspelt, "먹어 보다", 18, false}, // an auxiliary written solid
        {"먹어보았다", false, kStateMisspelt, "먹어 보았다", 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setSpellOption(kOptCompoundNouns, c.compoundAndRepeats ? 1 : 0);
        setSpellOption(kOptRepeatedUnits, 1);
        const std::vector<TextCode> text = terminated(c.text);
        const std::vector<SpellResult> results = check(c.text, 1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].state, c.state);
        const std::vector<Suggested> items = suggestionsFor(text, results[0]);
        const Suggested* s = find(items, c.expected);
        ASSERT_NE(s, nullptr) << "offered: " << joined(items);
        EXPECT_EQ(s->kind, c.kind);
        if (c.typo)
            EXPECT_TRUE(isTypoMark(s->mark)) << s->mark;
        else
            EXPECT_EQ(s->mark, kMarkOrdinary);
        for (const Suggested& other : items) {
            SpellResult r;
            if (other.mark != kMarkUnverified && other.kind != kMessageRepeated && other.kind != kMessageParticlePair) {
                EXPECT_EQ(checkSpellWord(terminated(other.text).data(), r), 0) << other.text << " is offered";
            }
        }
    }
}

// A predicate with its auxiliary written solid: accepted with option 1, else reported and offered
// spaced (message 18) whatever option 0 says; a pair whose predicate is itself non-standard is not
// offered spaced.
TEST_F(SuggestionsTest, AuxiliarySplitFollowsOptionOne) {
    struct Case {
        const char* word;
        int compound, auxiliary;
        bool reported;
        const char* spaced; // the kind-18 item, "" none
    };
    const Case cases[] = {
        {"먹어보다", 0, 1, false, ""},         {"먹어보다", 0, 0, true, "먹어 보다"},
        {"먹어보다", 1, 0, true, "먹어 보다"}, {"가르쳐주다", 0, 0, true, "가르쳐 주다"},
        {"잠궈보다", 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.compound) + std::to_string(c.auxiliary));
        setSpellOption(kOptCompoundNouns, c.compound);
        setSpellOption(kOptAuxiliaryPredicates, c.auxiliary);
        const std::vector<TextCode> text = terminated(c.word);
        SpellResult result;
        ASSERT_EQ(checkSpellWord(text.data(), result), c.reported ? 1 : 0);
        if (!c.reported)
            continue;
        std::string spaced;
        for (const Suggested& s : suggestionsFor(text, result))
            if (s.kind == kMessageAuxiliary)
                spaced = s.text;
        EXPECT_EQ(spaced, c.spaced);
    }
}

// The right form is the first suggestion of words writers often get wrong, and a word followed by
// sentence marks is reported and corrected without them: the marks stay outside the reported
// range, and the list never offers the reported word itself.
TEST_F(SuggestionsTest, TheRightFormComesFirst) {
    struct Case {
        const char* text;
        const char* word; // the reported part
        const char* first;
    };
    const Case cases[] = {
        {"됬다", "됬다", "됐다"},         // a vowel confused in a contraction
        {"됬다.", "됬다", "됐다"},        // ... before a full stop
        {"몇일", "몇일", "며칠"},         // the information file's replacement form
        {"몇일,", "몇일", "며칠"},        // ... before a comma
        {"몇일이?!", "몇일이", "며칠이"}, // ... with its particle, before two marks
        {"찌게", "찌게", "찌개"},         // a non-standard noun that is also a predicate's form
        {"찌게.", "찌게", "찌개"},
        {"않하고", "않하고", "안 하고"}, // the negative adverb written as the stem of 않다
        {"않먹었다", "않먹었다", "안 먹었다"},
        {"teh", "teh", "the"},  // two letters swapped
        {"teh,", "teh", "the"}, // ... before a comma
        {"Teh", "Teh", "The"},  // in the typed word's case
        {"hte", "hte", "the"},  // the first two swapped
        {"recieve", "recieve", "receive"},
        {"wiht", "wiht", "with"},             // of two swaps the commoner word
        {"seperate", "seperate", "separate"}, // a letter replaced past the third
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<TextCode> text = terminated(c.text);
        const std::vector<SpellResult> results = check(c.text, 2);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(utf8Of(std::vector<TextCode>(text.begin() + results[0].start,
                                               text.begin() + results[0].start + results[0].length)),
                  c.word);
        const std::vector<Suggested> items = suggestionsFor(text, results[0]);
        if (items.empty()) {
            ADD_FAILURE() << "nothing offered";
            continue;
        }
        EXPECT_EQ(items[0].text, c.first) << "offered: " << joined(items);
        EXPECT_NE(items[0].mark, kMarkUnverified);
        EXPECT_EQ(find(items, c.word), nullptr) << "the reported word is offered: " << joined(items);
    }
}

// The check loop goes on through a paragraph after each reported word, passed over or replaced,
// alike with or without the suggestions made for it: the checks the suggestion makers run leave
// its place in the text (the brackets open, the word before, a mark joining two words) as they
// found it.
TEST_F(SuggestionsTest, SuggestionsLeaveTheCheckLoopsPlaceAsItWas) {
    setSpellOption(kOptRepeatedUnits, 1);
    const char* const texts[] = {
        "(되서 학교) 학교 학교",
        "댓가.이것에서 되서.되서 공부 공부",
        "「몇일 (학꾜) 됬다」 되서",
    };
    for (const char* utf8 : texts) {
        SCOPED_TRACE(utf8);
        const std::vector<TextCode> text = terminated(utf8);
        const auto reports = [&](bool suggest) {
            std::vector<std::string> out;
            int pos = 0;
            bool fresh = true, resume = false;
            SpellResult r;
            while (checkSpellText(text.data(), pos, &r, 1, fresh, resume) > 0 && out.size() < 20) {
                out.push_back(std::to_string(r.state) + "@" + std::to_string(r.start) + "+" + std::to_string(r.length));
                if (suggest)
                    suggestionsFor(text, r);
                // Every other word is taken as a replacement of its own length: the loop resumes
                // after it from the context it had there; the others are passed over.
                resume = !fresh && !resume;
                fresh = false;
                if (resume)
                    pos = r.start + r.length;
            }
            return out;
        };
        const std::vector<std::string> plain = reports(false);
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(reports(true), plain);
    }
}

TEST_F(SuggestionsTest, TheConfusableOptionIsOffOnlyForTheCall) {
    setSpellOption(kOptConfusable, 2);
    const std::vector<SpellResult> results = check("머거", 1);
    ASSERT_EQ(results.size(), 1u);
    suggestionsFor(terminated("머거"), results[0]);
    int32_t level = 0;
    getSpellOption(kOptConfusable, level);
    EXPECT_EQ(level, 2);
}

// --- The typo generator.

struct PollRecord {
    std::vector<std::vector<TextCode>> tried;
    int answerTrueAfter = -1; // polls answered false before the first true, -1 never
};
PollRecord& pollRecord() {
    static PollRecord record;
    return record;
}
bool recordingPoll() {
    PollRecord& r = pollRecord();
    r.tried.push_back(codesOf(currentTypoCandidate()));
    return r.answerTrueAfter >= 0 && static_cast<int>(r.tried.size()) > r.answerTrueAfter;
}

std::vector<Suggested> typos(std::string_view word, int maxItems = 30, int flags = 3) {
    std::vector<TextCode> buffer(8192);
    int count = 0;
    const auto items = suggestKoreanTypos(terminated(word).data(), count, flags, maxItems, buffer.data(), buffer.size(),
                                          nullptr, recordingPoll);
    return listed(items);
}

// The 2350 Hangul syllables of KS X 1001 as python3's euc_kr codec decodes them.
std::set<std::string> eucKrSyllables(const std::string& dir) {
    const std::string script = dir + "/syllables.py", output = dir + "/syllables.txt";
    {
        std::ofstream out(script);
        out << "import sys\n"
               "for lead in range(0xB0, 0xC9):\n"
               "    for trail in range(0xA1, 0xFF):\n"
               "        sys.stdout.write(bytes([lead, trail]).decode('euc_kr') + '\\n')\n";
    }
    ChildSpec spec;
    spec.argv = {"python3", script};
    spec.stdoutFile = output;
    EXPECT_TRUE(runChild(spec).succeeded());
    std::set<std::string> out;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);)
        out.insert(line);
    return out;
}

TEST_F(SuggestionsTest, TypoCandidatesAreKsSyllablesWithOneLetterGroupChanged) {
    const std::set<std::string> ks = eucKrSyllables(m_dir);
    ASSERT_EQ(ks.size(), 2350u);
    for (const char* word : {"학꾜", "머거", "괜찬아", "읽어써요", "값이", "않아", "똠방각하"}) {
        SCOPED_TRACE(word);
        pollRecord() = PollRecord{};
        const std::vector<Suggested> items = typos(word);
        const std::vector<TextCode> typed = codes(word);
        ASSERT_FALSE(pollRecord().tried.empty());
        EXPECT_EQ(pollRecord().tried.front(), typed) << "the word itself is tried first";
        for (const std::vector<TextCode>& candidate : pollRecord().tried) {
            ASSERT_EQ(candidate.size(), typed.size());
            for (std::size_t i = 0; i < typed.size(); ++i) {
                if (candidate[i] == typed[i])
                    continue;
                EXPECT_TRUE(ks.count(utf8Of({candidate[i]}))) << utf8Of(candidate);
                const TextCode a = candidate[i], b = typed[i];
                EXPECT_FALSE(hangul::initialOf(a) != hangul::initialOf(b) && hangul::medialOf(a) != hangul::medialOf(b))
                    << utf8Of(candidate) << ": both the initial and the vowel changed";
            }
        }
        std::set<std::string> seen;
        for (const Suggested& s : items) {
            EXPECT_TRUE(seen.insert(s.text).second) << s.text << " twice";
            EXPECT_TRUE(isTypoMark(s.mark));
            EXPECT_EQ(s.kind, kMessageTypo);
        }
    }
    pollRecord() = PollRecord{};
    EXPECT_NE(find(typos("학꾜"), "학교"), nullptr);
    EXPECT_EQ(find(typos("학꾜", 30, kCandidatePredicate), "학교"), nullptr) << "a noun when only predicates count";
}

TEST_F(SuggestionsTest, TypoGeneratorStopsAtItsBounds) {
    struct Case {
        const char* word;
        int maxItems;
        int pollTrueAfter;
        bool polled;
        int atMost; // items
    };
    const Case cases[] = {
        {"머거머거머거머거머거", 30, -1, true, 30},   // 10 codes are taken
        {"머거머거머거머거머거머", 30, -1, false, 0}, // 11 codes are not
        {"학꾜", 1, -1, true, 1},                     // a full list ends the generation
        {"학꾜", 30, 0, true, 0},                     // the poll's first true stops at once
        {"학꾜", 30, 3, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.maxItems) + " " + std::to_string(c.pollTrueAfter));
        pollRecord() = PollRecord{};
        pollRecord().answerTrueAfter = c.pollTrueAfter;
        const std::vector<Suggested> items = typos(c.word, c.maxItems);
        EXPECT_EQ(!pollRecord().tried.empty(), c.polled);
        EXPECT_LE(static_cast<int>(items.size()), c.atMost);
        if (c.pollTrueAfter >= 0) {
            EXPECT_EQ(static_cast<int>(pollRecord().tried.size()), c.pollTrueAfter + 1);
        }
        if (c.maxItems == 1) {
            EXPECT_EQ(items.size(), 1u);
        }
    }
    // The full list stops the generation: fewer candidates are tried than for a list with room.
    pollRecord() = PollRecord{};
    typos("머거", 1);
    const std::size_t full = pollRecord().tried.size();
    pollRecord() = PollRecord{};
    ASSERT_GT(typos("머거", 30).size(), 1u);
    EXPECT_LT(full, pollRecord().tried.size());
}

// --- Over dictionaries of the test's own: the spacing rebuild and the information file's forms.

class OwnDicSuggestionsTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        spellwriter::MainDicSource source;
        spellwriter::Stem terms = stem("운영체제", {kCategoryNoun});
        terms.marks = {static_cast<uint8_t>(kMarkBlankRequired | 2)};
        source.stems.push_back(terms);
        spellwriter::InfoData days;
        // One standard form the dictionary knows and one it does not.
        days.replacements.push_back({kReplacementMessageBase + 2, codes("며칠")});
        days.replacements.push_back({kReplacementMessageBase, codes("뭇날")});
        source.infos.push_back(days);
        source.stems.push_back(stem("몇일", {kCategoryNoun | kNonStandardCategory}, 0, 0));
        source.stems.push_back(stem("며칠", {kCategoryNoun}));
        writeMain(source);
        writeWarn({{codes("몇일"), false}});
        writeOtherDics();
        ASSERT_EQ(openSpellDics(), 0);
    }
    void TearDown() override {
        closeSpellDics(false);
        SpellDicTest::TearDown();
    }
};

TEST_F(OwnDicSuggestionsTest, SpacingMarksAndReplacementForms) {
    struct Case {
        const char* text;
        int state;
        std::vector<std::pair<std::string, uint16_t>> expected; // in order, with their marks
        int kind;
    };
    const Case cases[] = {
        {"운영체제", kStateSpacing, {{"운영 체제", kMarkOrdinary}}, 2}, // the required blank after code 2
        {"몇일", kStateMarked, {{"며칠", kMarkOrdinary}, {"뭇날", kMarkUnverified}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<TextCode> text = terminated(c.text);
        SpellResult result;
        ASSERT_EQ(checkSpellWord(text.data(), result), 1);
        EXPECT_EQ(result.state, c.state);
        const std::vector<Suggested> items = suggestionsFor(text, result);
        ASSERT_EQ(items.size(), c.expected.size()) << joined(items);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, c.expected[i].first);
            EXPECT_EQ(items[i].mark, c.expected[i].second);
            EXPECT_EQ(items[i].kind, c.kind);
        }
    }
    // The extra value of a version-1.1 replacement is its message value past 110.
    SpellResult result;
    const std::vector<TextCode> text = terminated("몇일");
    ASSERT_EQ(checkSpellWord(text.data(), result), 1);
    suggestionsFor(text, result);
    ASSERT_GE(spellEngine().suggestions.kinds.size(), 2u);
    EXPECT_EQ(spellEngine().suggestions.kinds[0][1], 2);
    EXPECT_EQ(spellEngine().suggestions.kinds[1][1], 0);
}

// The analyser takes 운영체제 whole, but the checker wants it spaced: the typo of it is not offered
// as a word the checker would report again, and whatever is offered the checker takes.
TEST_F(OwnDicSuggestionsTest, NoTypoIsOfferedThatTheCheckerReports) {
    const std::vector<TextCode> text = terminated("운영체재");
    SpellResult result;
    ASSERT_EQ(checkSpellWord(text.data(), result), 1);
    ASSERT_EQ(checkCandidateCodes(terminated("운영체제").data(), kCandidateSubstantive), kMarkTypoSubstantive)
        << "the analyser takes the typo's word";
    const std::vector<Suggested> items = suggestionsFor(text, result);
    EXPECT_EQ(find(items, "운영체제"), nullptr) << joined(items);
    for (const Suggested& s : items) {
        SpellResult r;
        EXPECT_EQ(checkSpellWord(terminated(s.text).data(), r), 0) << s.text;
    }
}

// --- Re-inflection onto irregular stems, over the installed endings and particles and stems of
// the test's own: each non-standard stem names the standard stem of another class as its
// replacement form, and the written ending is built again on it.

// The words hunspell with hunspell-ko rejects, of those given (its files in dir, removed after).
std::set<std::string> rejectedByHunspellKo(const std::string& dir, const std::vector<std::string>& words) {
    const std::vector<std::string> lines = runHunspellKo(dir, words, "-l");
    return {lines.begin(), lines.end()};
}

class ReinflectionTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        spellwriter::MainDicSource source;
        struct Pair {
            const char* nonStandard;
            uint8_t nonStandardCategory;
            const char* standard;
            uint8_t standardCategory;
        };
        // Stems as the dictionary holds them: 깨다 is 깨닫다 without its ㄷ다, 주 is 줍다 without ㅂ다.
        const Pair pairs[] = {
            {"깨닳", 14, "깨다", 25},     {"줏", 14, "주", 30},     {"길다라", 32, "기다라", 32},
            {"끗", 14, "그", 40},         {"날으", 14, "나", 42},   {"흐루", 14, "흐르", 44},
            {"게을르", 45, "게으르", 45}, {"치루", 14, "치르", 26}, {"잠구", 14, "잠그", 26},
            {"푸르르", 14, "푸르", 35},
        };
        for (const Pair& p : pairs) {
            spellwriter::InfoData info;
            info.replacements.push_back({kReplacementMessageBase, codes(p.standard), p.standardCategory});
            source.infos.push_back(info);
            source.stems.push_back(stem(p.nonStandard,
                                        {static_cast<uint8_t>(p.nonStandardCategory | kNonStandardCategory)}, 0,
                                        static_cast<int>(source.infos.size() - 1)));
            source.stems.push_back(stem(p.standard, {p.standardCategory}));
        }
        for (const auto& [word, category] :
             std::vector<std::pair<const char*, uint8_t>>{{"가까", 31}, {"드", 25}, {"사", 42}})
            source.stems.push_back(stem(word, {category}));
        writeMain(source);
        writeWarn({});
        const std::string installed = std::string(QEL_INSTALL_DIR) + "/lib/";
        for (int slot : {kSlotEndings, kSlotParticles})
            ASSERT_EQ(::symlink((installed + spellSlotFile(slot)).c_str(), path(slot).c_str()), 0);
        writeEnglishWords({});
        ASSERT_EQ(openSpellDics(), 0);
    }
    void TearDown() override {
        closeSpellDics(false);
        SpellDicTest::TearDown();
    }
};

TEST_F(ReinflectionTest, IrregularStemsTakeTheWrittenEnding) {
    struct Case {
        const char* written;
        const char* expected; // the first suggestion
        int kind;
    };
    const Case cases[] = {
        // ㄷ becomes ㄹ before a vowel.
        {"깨닳아서", "깨달아서", kMessageFromInfo},
        {"깨닳고", "깨닫고", kMessageFromInfo},
        {"깨닳으면", "깨달으면", kMessageFromInfo},
        // ㅂ becomes 우 before 으 and 워 before 어.
        {"줏어서", "주워서", kMessageFromInfo},
        {"줏고", "줍고", kMessageFromInfo},
        {"줏은", "주운", kMessageFromInfo},
        // ㅎ turns the vowel into ㅐ before 아 and stays before a consonant.
        {"길다랗고", "기다랗고", kMessageFromInfo},
        // ㅅ goes before a vowel, the syllables stay apart.
        {"끗어서", "그어서", kMessageFromInfo},
        {"끗고", "긋고", kMessageFromInfo},
        {"끗으면", "그으면", kMessageFromInfo},
        // ㄹ goes before ㄴ and where 으 would be, stays before 면.
        {"날으는", "나는", kMessageFromInfo},
        {"날으면", "날면", kMessageFromInfo},
        // 르 becomes ㄹ러 before 어.
        {"흐뤄서", "흘러서", kMessageFromInfo},
        {"게을른", "게으른", kMessageFromInfo},
        // 으 is dropped before 아/어, by the vowel before it.
        {"치뤘다", "치렀다", kMessageFromInfo},
        {"치뤄서", "치러서", kMessageFromInfo},
        {"잠궈", "잠가", kMessageFromInfo},
        // 러 stems before 으 forms are open stems.
        {"푸르른", "푸른", kMessageFromInfo},
        // A non-standard ending replaced on an irregular stem.
        {"가까웁니다", "가깝습니다", kMessageStandardEnding},
        {"들읍니다", "듣습니다", kMessageStandardEnding},
        {"살읍니다", "삽니다", kMessageStandardEnding},
    };
    std::vector<std::string> oracleWords;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::vector<TextCode> text = terminated(c.written);
        SpellResult result;
        EXPECT_EQ(checkSpellWord(text.data(), result), 1);
        EXPECT_EQ(result.state, kStateMarked);
        const std::vector<Suggested> items = suggestionsFor(text, result);
        if (items.empty()) {
            ADD_FAILURE() << "no suggestions";
            continue;
        }
        EXPECT_EQ(items[0].text, c.expected) << joined(items);
        EXPECT_EQ(items[0].mark, kMarkOrdinary);
        EXPECT_EQ(items[0].kind, c.kind);
        oracleWords.insert(oracleWords.end(), {c.written, c.expected});
    }
    // hunspell with hunspell-ko takes every expected form and none of the written ones (its
    // dictionary knows the standard verbs the test's own stems stand for).
    const std::set<std::string> rejected = rejectedByHunspellKo(m_dir, oracleWords);
    for (const Case& c : cases) {
        EXPECT_EQ(rejected.count(c.expected), 0u) << "hunspell rejects " << c.expected;
        EXPECT_EQ(rejected.count(c.written), 1u) << "hunspell takes " << c.written;
    }
}

// Every class with each shape of ending, on the engine's own (no dictionary decides here): the
// ending as another stem was written with it, the stem built again, the first form made. hunspell
// with hunspell-ko takes every expected form.
TEST(InflectStem, EachClassConjugatesTheEnding) {
    struct Case {
        const char* stem; // as the dictionary holds it
        uint8_t category;
        const char* donor; // a word written with the ending
        const char* donorStem;
        const char* expected;
    };
    const Case cases[] = {
        {"깨다", 25, "먹어서", "먹", "깨달아서"},   {"깨다", 25, "먹은", "먹", "깨달은"},
        {"깨다", 25, "먹고", "먹", "깨닫고"},       {"깨다", 25, "먹습니다", "먹", "깨닫습니다"},
        {"주", 30, "먹어서", "먹", "주워서"},       {"주", 30, "먹은", "먹", "주운"},
        {"주", 30, "먹고", "먹", "줍고"},           {"도", 30, "먹어", "먹", "도와"},
        {"파라", 32, "먹어서", "먹", "파래서"},     {"파라", 32, "먹은", "먹", "파란"},
        {"파라", 32, "먹고", "먹", "파랗고"},       {"파라", 32, "가면", "가", "파라면"},
        {"하야", 32, "먹어", "먹", "하얘"},         {"나", 40, "먹어서", "먹", "나아서"},
        {"나", 40, "먹으면", "먹", "나으면"},       {"나", 40, "먹고", "먹", "낫고"},
        {"사", 42, "먹는다", "먹", "산다"},         {"사", 42, "먹으니", "먹", "사니"},
        {"사", 42, "먹습니다", "먹", "삽니다"},     {"사", 42, "먹으면", "먹", "살면"},
        {"사", 42, "먹는", "먹", "사는"},           {"사", 42, "먹어서", "먹", "살아서"},
        {"사", 42, "먹고", "먹", "살고"},           {"흐르", 44, "먹어서", "먹", "흘러서"},
        {"모르", 44, "먹어서", "먹", "몰라서"},     {"흐르", 44, "먹은", "먹", "흐른"},
        {"쓰", 26, "먹어서", "먹", "써서"},         {"아프", 27, "먹었다", "먹", "아팠다"},
        {"쓰", 26, "먹으면", "먹", "쓰면"},         {"푸르", 35, "먹어서", "먹", "푸르러서"},
        {"푸르", 35, "먹은", "먹", "푸른"},         {"푸", 36, "먹어서", "먹", "퍼서"},
        {"공부", 16, "먹어서", "먹", "공부하여서"}, {"정", 19, "먹어서", "먹", "정다워서"},
        {"정", 19, "먹고", "먹", "정답고"},         {"자연", 22, "먹은", "먹", "자연스러운"},
        {"가", 14, "먹어서", "먹", "가서"},         {"가", 14, "먹었다", "먹", "갔다"},
        {"가", 14, "먹는다", "먹", "간다"},         {"보", 14, "먹어서", "먹", "봐서"},
        {"먹", 14, "가서", "가", "먹어서"},         {"먹", 14, "간다", "가", "먹는다"},
        {"그러", 33, "먹어서", "먹", "그래서"},     {"먹", 14, "가면", "가", "먹으면"},
        {"먹", 14, "갑니다", "가", "먹습니다"},
    };
    const auto jamoOfText = [](std::string_view utf8) {
        const std::vector<TextCode> c = codes(utf8);
        std::vector<uint8_t> bytes(c.size() * 3 + 1);
        encodeJamoBytes(c.data(), bytes.data(), static_cast<int>(c.size()));
        bytes.resize(c.size() * 3);
        return bytes;
    };
    std::vector<std::string> oracleWords;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + " " + c.donor);
        const std::vector<uint8_t> donor = jamoOfText(c.donor), donorStem = jamoOfText(c.donorStem);
        const bool open = donorStem.back() == kJamoByteNoFinal;
        const std::size_t tailAt = donorStem.size() - (open ? 1 : 0);
        const std::vector<uint8_t> tail(donor.begin() + static_cast<std::ptrdiff_t>(tailAt), donor.end());
        const auto forms = inflectStem(jamoOfText(c.stem), c.category, true, tail, open);
        ASSERT_FALSE(forms.empty());
        std::vector<uint8_t> first = forms[0];
        std::vector<TextCode> text(first.size() + 1);
        first.push_back(0);
        decodeJamoBytes(first.data(), text.data(), static_cast<int>(first.size() - 1));
        EXPECT_EQ(utf8Of(codesOf(text.data())), c.expected);
        oracleWords.push_back(c.expected);
    }
    const std::string dir = makePrivateDir("inflect");
    ASSERT_FALSE(dir.empty());
    const std::set<std::string> rejected = rejectedByHunspellKo(dir, oracleWords);
    EXPECT_TRUE(rejected.empty()) << ::testing::PrintToString(rejected);
    removePrivateDir(dir);
}

// --- The standard forms of the non-standard particles and endings.

TEST(StandardForms, RowsAreFoundByTheirTextOrNumber) {
    struct Case {
        int kind;
        const char* text;
        int number; // 0: not found
        const char* standard;
    };
    const Case cases[] = {
        {kStandardFormParticle, "은커니와", 1, "은커녕"},
        {kStandardFormParticle, "는커니와요", 4, "는커녕"}, // the row's text starts the text
        {kStandardFormParticle, "은", 0, ""},
        {kStandardFormEnding, "읍니다", 34, "습니다"},
        {kStandardFormEnding, "구", 152, "고"},
        {kStandardFormEnding, "ㅆ읍니다", 34, "습니다"}, // the pre-final ㅆ split off
        {kStandardFormEnding, "ㅆ었구", 152, "고"},      // the first pre-final that fits: ㅆ었
        {kStandardFormEnding, "ㄹ래", 14, "려"},         // a row that starts with a final (to none)
        {kStandardFormEnding, "개시리", 162, "게끔"},    // the last row
        {kStandardFormEnding, "습니다", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int number = 0;
        // A leading consonant is the final of the syllable before: a code of that final alone.
        std::vector<TextCode> text = terminated(c.text);
        if (std::string_view(c.text).starts_with("ㅆ"))
            text[0] = hangul::makeCode(hangul::kInitialFill, hangul::kMedialFill, finalField(U'ㅆ'));
        else if (std::string_view(c.text).starts_with("ㄹ"))
            text[0] = hangul::makeCode(hangul::kInitialFill, hangul::kMedialFill, finalField(U'ㄹ'));
        const int row = findStandardForm(c.kind, text.data(), number);
        EXPECT_EQ(row + 1, c.number);
        EXPECT_EQ(number, c.number);
        if (c.number == 0)
            continue;
        int again = c.number;
        EXPECT_EQ(findStandardForm(c.kind, nullptr, again), row) << "a known number gives its row";
        const StandardFormRow* r = standardFormRow(c.kind, row);
        ASSERT_NE(r, nullptr);
        std::vector<TextCode> standard(static_cast<std::size_t>(r->standard.length) + 1);
        // The standard form's leading final byte (here: none) belongs to the syllable before.
        const int from = (r->standard.bytes[0] & kJamoByteClassMask) == kJamoByteFinal ? 1 : 0;
        std::vector<uint8_t> bytes(r->standard.bytes.begin() + from, r->standard.bytes.begin() + r->standard.length);
        bytes.push_back(0);
        decodeJamoBytes(bytes.data(), standard.data(), r->standard.length);
        EXPECT_EQ(utf8Of(codesOf(standard.data())), c.standard);
    }
}

TEST_F(SuggestionsTest, CheckWordsPrintsTheListInItsOrder) {
    const std::vector<std::string> words = {"머거", "했읍니다", "학꾜", "사과", "깨끗히", "몇일"};
    const std::vector<std::string> lines = checkWordsLines(m_dir, words, {"--suggest"});
    ASSERT_EQ(lines.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i]);
        const std::vector<TextCode> text = terminated(words[i]);
        SpellResult r;
        if (checkSpellWord(text.data(), r) == 0) {
            EXPECT_EQ(lines[i], "ok");
            continue;
        }
        const std::vector<Suggested> items = suggestionsFor(text, r);
        EXPECT_EQ(lines[i], "bad" + (items.empty() ? std::string() : ": " + joined(items)));
    }
    EXPECT_EQ(lines[0].substr(0, 5), "bad: ");
    EXPECT_NE(lines[0].find("먹어"), std::string::npos);
    EXPECT_EQ(lines[1], "bad: 했습니다");
}

// The suggestions of check_words for a word: empty for a word it takes, {""} for one it refuses
// without a suggestion.
std::vector<std::string> suggestionsIn(const std::string& line) {
    if (line == "ok")
        return {};
    std::vector<std::string> out;
    if (line.rfind("bad: ", 0) != 0)
        return {""};
    for (std::size_t from = 5; from <= line.size();) {
        const std::size_t comma = std::min(line.find(", ", from), line.size());
        out.push_back(line.substr(from, comma - from));
        from = comma + 2;
    }
    return out;
}

// Words writers often get wrong and the slips of the two-set keyboard, through check_words as the
// user's options stand (auxiliaries spaced, unless --auxiliary takes them solid): each is refused
// and its right form comes first, a blank left out first of all.
TEST_F(SuggestionsTest, CheckWordsOffersTheRightFormFirst) {
    struct Case {
        const char* word;
        const char* first;
        bool auxiliarySolid = false;
    };
    const Case cases[] = {
        {"세가지", "세 가지"},        // a determiner and its counter written solid
        {"할꺼야", "할 거야"},        // a modifier and its noun, the noun misspelt
        {"되서", "돼서"},             // 되어서 contracted
        {"오랫만에", "오랜만에"},     // the quick-correction list's pairs, a particle after them
        {"설레임", "설렘"},           //
        {"뒤치닥거리", "뒤치다꺼리"}, //
        {"넓다랗다", "널따랗다"},     //
        {"짜집기", "짜깁기"},         //
        {"궁시렁거리다", "구시렁거리다"},
        {"통채로", "통째로"},
        {"역활", "역할"},
        {"설겆이", "설거지"},
        {"깨끗히", "깨끗이"},
        {"어떻해", "어떡해"},
        {"구지", "굳이"},                   // ㄷ before 이 written as it sounds
        {"숫개", "수캐"},                   // ㅅ written for the aspiration after it
        {"하낟", "한다"},                   // two keys swapped
        {"이싿", "있다"},                   // ... across a double consonant
        {"가버렷다", "가 버렸다"},          // Shift missed, the auxiliary spaced
        {"가버렷다", "가버렸다", true},     // ... and taken solid
        {"가까워졋다", "가까워졌다", true}, // Shift missed on a final
    };
    for (const bool solid : {false, true}) {
        std::vector<std::string> words;
        std::vector<const Case*> asked;
        for (const Case& c : cases)
            if (c.auxiliarySolid == solid) {
                words.emplace_back(c.word);
                asked.push_back(&c);
            }
        const std::vector<std::string> lines = checkWordsLines(
            m_dir, words,
            solid ? std::vector<std::string>{"--suggest", "--auxiliary"} : std::vector<std::string>{"--suggest"});
        ASSERT_EQ(lines.size(), words.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(std::string(asked[i]->word) + (solid ? " (auxiliaries solid)" : ""));
            const std::vector<std::string> offered = suggestionsIn(lines[i]);
            ASSERT_FALSE(offered.empty()) << "accepted";
            EXPECT_EQ(offered[0], asked[i]->first) << lines[i];
        }
    }
}

// The slips of the two-set keyboard, read off the keys that type the word: each generator yields
// the word the right keys make, unchecked.
TEST(KeySlips, EachSlipGivesTheWordOfTheRightKeys) {
    using Generator = bool (*)(const TextCode*, int, const std::function<bool(const TextCode*)>&);
    struct Case {
        const char* typed;
        Generator generator;
        const char* meant;
    };
    const Case cases[] = {
        {"하낟", forEachKeySlip, "한다"},         // ㅏ and ㄷ struck in the wrong order
        {"이싿", forEachKeySlip, "있다"},         // ... after a double consonant
        {"가버렷다", forEachKeySlip, "가버렸다"}, // Shift missed
        {"학꾜", forEachKeySlip, "학교"},         // Shift held
        {"한노", forEachKeySlip, "하노"},         // ㄴ struck twice
        {"머었다", forEachDroppedKey, "먹었다"},  // ㄱ left out
        {"괜찬아", forEachDroppedKey, "괜찮아"},  // ㅎ left out of a double final
        {"구지", forEachSoundSpelling, "굳이"},   // ㄷ before 이 as it sounds
        {"가치", forEachSoundSpelling, "같이"},   // ㅌ before 이
        {"숫개", forEachSoundSpelling, "수캐"},   // ㅅ for the aspiration after it
        {"숫닭", forEachSoundSpelling, "수탉"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<TextCode> typed = codes(c.typed);
        std::vector<std::string> made;
        c.generator(typed.data(), static_cast<int>(typed.size()), [&](const TextCode* candidate) {
            made.push_back(utf8Of(codesOf(candidate)));
            return false;
        });
        EXPECT_NE(std::find(made.begin(), made.end(), c.meant), made.end()) << ::testing::PrintToString(made);
        EXPECT_EQ(std::find(made.begin(), made.end(), c.typed), made.end()) << "the typed word itself";
    }
}

// The Hangul words of the spelling tests' own lists (the string literals of their sources, split
// at blanks), with the words above.
std::vector<std::string> wordsOfTheSpellingTests() {
    std::set<std::string> seen;
    std::vector<std::string> words;
    const std::filesystem::path root(QEL_SOURCE_DIR);
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(root / "tests/lang/spell"))
        if (entry.path().extension() == ".cpp")
            sources.push_back(entry.path());
    sources.push_back(root / "tests/edit/spell_check_test.cpp");
    std::sort(sources.begin(), sources.end());
    for (const std::filesystem::path& source : sources) {
        std::ifstream in(source);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t open = text.find('"'); open != std::string::npos;) {
            const std::size_t close = text.find('"', open + 1);
            if (close == std::string::npos)
                break;
            const std::vector<TextCode> literal = codes(text.substr(open + 1, close - open - 1));
            std::vector<TextCode> word;
            for (std::size_t i = 0; i <= literal.size(); ++i) {
                if (i < literal.size() && hangul::isHangulCode(literal[i])) {
                    word.push_back(literal[i]);
                    continue;
                }
                // A word ends at a blank or the literal's end; other codes make no word of it.
                const bool ends = i == literal.size() || literal[i] == ' ';
                if (ends && !word.empty() && word.size() <= 15 && seen.insert(utf8Of(word)).second)
                    words.push_back(utf8Of(word));
                if (!ends)
                    while (i < literal.size() && literal[i] != ' ')
                        ++i;
                word.clear();
            }
            open = text.find('"', close + 1);
        }
    }
    return words;
}

// No suggestion is a word the checker itself would report: every suggestion check_words makes for
// the words of the spelling tests is taken by check_words with the same options, each part of one
// with blanks on its own; with auxiliaries spaced and taken solid.
TEST_F(SuggestionsTest, EverySuggestionIsAWordTheCheckerTakes) {
    const std::vector<std::string> words = wordsOfTheSpellingTests();
    ASSERT_GT(words.size(), 500u);
    for (const bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "auxiliaries solid" : "auxiliaries spaced");
        const std::vector<std::string> options =
            solid ? std::vector<std::string>{"--auxiliary"} : std::vector<std::string>{};
        std::vector<std::string> withSuggest = options;
        withSuggest.push_back("--suggest");
        const std::vector<std::string> lines = checkWordsLines(m_dir, words, withSuggest);
        ASSERT_EQ(lines.size(), words.size());
        std::vector<std::string> parts, offeredFor;
        int offered = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (const std::string& item : suggestionsIn(lines[i])) {
                if (item.empty())
                    continue;
                ++offered;
                const std::vector<TextCode> text = codes(item);
                if (!std::all_of(text.begin(), text.end(),
                                 [](TextCode c) { return hangul::isHangulCode(c) || c == ' '; }))
                    continue; // English, Hanja and the sentence-mark split have checkers of their own
                std::size_t from = 0;
                while (from < item.size()) {
                    const std::size_t blank = std::min(item.find(' ', from), item.size());
                    parts.push_back(item.substr(from, blank - from));
                    offeredFor.push_back(words[i] + " -> " + item);
                    from = blank + 1;
                }
            }
        }
        EXPECT_GT(offered, 300);
        const std::vector<std::string> verdicts = checkWordsLines(m_dir, parts, options);
        ASSERT_EQ(verdicts.size(), parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(verdicts[i], "ok") << offeredFor[i] << ": " << parts[i] << " is refused";
    }
}

// What quick correction writes, the checker accepts: every pair of the installed quick-correction
// dictionary applied as the user types, and the result checked by check_words. A pair that mends a
// word's start is typed as a whole word, or with 다 or 하다 after it (됬 in 됬다, 희안 in 희안하다);
// a suffix rule after a stem, a stem in the past and one in -ㄹ (하구요, 했읍니다, 할께요). Each
// pair must give at least one word the checker takes.
TEST_F(SuggestionsTest, QuickCorrectionWritesWhatTheCheckerAccepts) {
    g_config.set(cfg::kQuickCorrection, 1);
    ASSERT_TRUE(readQcorrFile(std::string(QEL_INSTALL_DIR) + "/lib/" + kQcorrFileName, g_qcorr));
    ASSERT_GT(g_qcorr.entries.size(), 20u);
    struct Typed {
        std::string pair;
        std::string written;
    };
    std::vector<Typed> typed;
    for (std::size_t i = 0; i < g_qcorr.entries.size(); ++i) {
        const QcorrEntry& e = g_qcorr.entries[i];
        const std::string wrong = utf8Of(codesOf(e.wrong.data())), right = utf8Of(codesOf(e.right.data()));
        const bool suffix = i < g_qcorr.suffixEnd;
        const std::vector<std::pair<std::string, std::string>> around =
            suffix ? std::vector<std::pair<std::string, std::string>>{{"하", ""}, {"했", ""}, {"할", ""}}
                   : std::vector<std::pair<std::string, std::string>>{{"", ""}, {"", "다"}, {"", "하다"}};
        for (const auto& [before, after] : around) {
            const std::vector<TextCode> text = codes(before + (suffix ? wrong.substr(1) : wrong) + after);
            std::vector<TextCode> out(256, 0);
            int start = 0, length = 0;
            if (!applyQuickCorr(text.data(), static_cast<int>(text.size()), out.data(), 256, start, length)) {
                ADD_FAILURE() << wrong << after << " is not corrected";
                continue;
            }
            std::vector<TextCode> written(text.begin(), text.begin() + start);
            written.insert(written.end(), out.begin(), std::find(out.begin(), out.end(), 0));
            written.insert(written.end(), text.begin() + start + length, text.end());
            typed.push_back({wrong + "|" + right, utf8Of(written)});
        }
    }
    std::vector<std::string> writtenForms;
    for (const Typed& t : typed)
        writtenForms.push_back(t.written);
    const std::vector<std::string> verdicts = checkWordsLines(m_dir, writtenForms);
    ASSERT_EQ(verdicts.size(), typed.size());
    std::map<std::string, std::string> refused; // pair -> the written forms, while none passed
    std::set<std::string> accepted;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const Typed& t = typed[i];
        const std::string& verdict = verdicts[i];
        if (verdict == "ok")
            accepted.insert(t.pair);
        else
            refused[t.pair] += " " + t.written;
    }
    for (const auto& [pair, written] : refused)
        EXPECT_TRUE(accepted.count(pair)) << pair << " writes only words the checker refuses:" << written;
}

} // namespace
} // namespace qel::test

namespace qel::test {
namespace {

// --- Loanwords.

struct LoanItem {
    std::string text;
    std::string typed;
};

std::vector<LoanItem> loanwords(std::string_view word) {
    std::vector<TextCode> buffer(4096);
    int count = 0;
    const auto items = suggestKoreanTypos(terminated(word).data(), count, kTypoLoanwords | 3, 30, buffer.data(),
                                          buffer.size(), nullptr, nullptr);
    std::vector<LoanItem> out;
    for (const TextCode* item : items) {
        EXPECT_EQ(item[0], kMarkLoanword);
        const std::vector<TextCode> text = codesOf(item + 1);
        const TextCode* second = item + 1 + text.size() + 1;
        EXPECT_EQ(second[0], kMarkOrdinary);
        out.push_back({utf8Of(text), utf8Of(codesOf(second + 1))});
    }
    return out;
}

TEST_F(SuggestionsTest, LoanwordModeFindsTheAcceptedSpelling) {
    struct Case {
        const char* word;
        std::vector<std::pair<std::string, std::string>> expected; // record text, typed form
    };
    const Case cases[] = {
        {"컴퓨타", {{"컴퓨터/컴퓨타,콤퓨터/computer/", "컴퓨타"}}}, // a variant, found as it is
        {"컴퓨탸", {{"컴퓨터/컴퓨타,콤퓨터/computer/", "컴퓨타"}}}, // a typo of the variant
        {"juice", {{"주스/쥬스/juice/", "JUICE"}}},                 // the origin word in capitals
        {"카페", {{"카페/까페/cafe/프랑스어에서 온 말", "카페"}}},  // the note after the origin
        {"컴pu", {}},                                               // neither Hangul nor English alone
        {"사과", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::vector<LoanItem> items = loanwords(c.word);
        ASSERT_EQ(items.size(), c.expected.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, c.expected[i].first);
            EXPECT_EQ(items[i].typed, c.expected[i].second);
        }
    }
}

// A loanword dictionary written by python3 on its own (Johab from its codec, texts as literal
// values of the prefix code, its own scrambler and smaller pages) reads back as our writer's file
// of the same words does.
class LoanDicFilesTest : public SpellDicTest {};

TEST_F(LoanDicFilesTest, AnIndependentWriterAndOursReadBackAlike) {
    const std::vector<std::array<std::string, 4>> words = {
        {"컴퓨터", "컴퓨타,콤퓨터", "computer", ""},
        {"주스", "쥬스", "juice", "마실 것"},
        {"카페,까페", "", "cafe", "프랑스어"},
        {"아르바이트", "알바이트", "Arbeit", "독일어에서 온 말"},
        {"로봇", "로보트", "robot", "x"},
        {"샌들", "샌달", "sandal", ""},
    };
    const std::string source = m_dir + "/loanwords.txt";
    {
        std::ofstream out(source);
        for (const auto& w : words)
            out << w[0] << "\t" << w[1] << "\t" << w[2] << "\t" << w[3] << "\n";
    }
    std::vector<spellwriter::LoanWord> parsed;
    std::string error;
    ASSERT_TRUE(spellwriter::readLoanSource(source, parsed, error)) << error;
    const std::string ours = m_dir + "/ours.dic", theirs = m_dir + "/theirs.dic";
    ASSERT_TRUE(spellwriter::writeLoanDic(parsed, ours, 64, error)) << error;
    const std::string script = m_dir + "/write_loans.py";
    {
        std::ofstream out(script);
        out << R"(import struct, sys
source, target = sys.argv[1], sys.argv[2]
def scramble(block, number):
    key = ((number * 0x9E5B + 0x3C71) & 0xFFFF) ^ 0xA5C3
    out = bytearray(block)
    for i in range(0, len(out) - 1, 2):
        v = (out[i] | out[i + 1] << 8) ^ key
        out[i], out[i + 1] = v & 0xFF, v >> 8
    return bytes(out)
def key_of(text):
    return b''.join(c.upper().encode('ascii') if ord(c) < 128 else c.encode('johab') for c in text)
def encode(text):
    bits = ''
    for c in text:
        if 32 <= ord(c) <= 126:
            bits += '11' + format(ord(c) - 32 + 1000 - 72, '010b')
        else:
            bits += '11' + format(1095 - 72, '010b') + format(int.from_bytes(c.encode('johab'), 'big'), '016b')
    bits += '1' * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
records, keys = b'', {}
for line in open(source, encoding='utf-8'):
    spellings, variants, origin, note = line.rstrip('\n').split('\t')
    spellings = spellings.split(',')
    variants = variants.split(',') if variants else []
    items = spellings + variants + [origin, note]
    record = bytes([len(spellings) << 4 | len(variants)])
    for item in items:
        code = encode(item)
        record += bytes([len(code)]) + code
    for name in spellings + variants + [origin]:
        keys[key_of(name)] = len(records)
    records += record
page_size, pages, firsts = 48, [b''], []
for key in sorted(keys):
    entry = bytes([len(key)]) + key + struct.pack('<I', keys[key])[:3]
    if len(pages[-1]) + len(entry) + 1 > page_size:
        pages.append(b'')
    if not pages[-1]:
        firsts.append(key)
    pages[-1] += entry
size = 2 * ((max(len(k) for k in keys) + 2) // 2) + 2
magic = b'QEL Speller Adopted Word Dictionary v1.0' + bytes([0x1A, 0x03, 0xAE, 0x25, 0xFD, 0x05])
head = magic.ljust(48, b'\0') + struct.pack('<HHH', len(pages), size, page_size) + bytes(74)
body = b''.join(scramble(k.ljust(size, b'\0'), n) for n, k in enumerate(firsts))
body += b''.join(scramble(p.ljust(page_size, b'\0'), n) for n, p in enumerate(pages))
open(target, 'wb').write(head + body + records + bytes(128))
)";
    }
    ChildSpec spec;
    spec.argv = {"python3", script, source, theirs};
    ASSERT_TRUE(runChild(spec).succeeded());
    LoanDic a, b;
    ASSERT_TRUE(a.open(ours.c_str()));
    ASSERT_TRUE(b.open(theirs.c_str()));
    int found = 0;
    for (const auto& w : words) {
        std::vector<std::string> names = {w[2]};
        for (const std::string& field : {w[0], w[1]})
            for (std::size_t from = 0; from < field.size();) {
                const std::size_t comma = std::min(field.find(',', from), field.size());
                names.push_back(field.substr(from, comma - from));
                from = comma + 1;
            }
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            std::vector<TextCode> key = codes(name);
            for (TextCode& c : key)
                c = c >= 'a' && c <= 'z' ? static_cast<TextCode>(c - 'a' + 'A') : c;
            std::vector<uint8_t> bytes(key.size() * 2 + 1);
            key.push_back(0);
            bytes.resize(static_cast<std::size_t>(codesToBytes(key.data(), bytes.data())));
            std::vector<TextCode> ourText, theirText;
            ASSERT_TRUE(a.find(bytes, ourText));
            ASSERT_TRUE(b.find(bytes, theirText));
            EXPECT_EQ(utf8Of(theirText), utf8Of(ourText));
            ++found;
        }
    }
    EXPECT_EQ(found, 19) << "every spelling, variant and origin word is a key";
    EXPECT_EQ(utf8Of([&] {
                  std::vector<TextCode> t;
                  a.find(std::vector<uint8_t>{'A', 'R', 'B', 'E', 'I', 'T'}, t);
                  return t;
              }()),
              "아르바이트/알바이트/Arbeit/독일어에서 온 말");
    // Keys that are not there, and a file cut short inside its records.
    std::vector<TextCode> text;
    EXPECT_FALSE(a.find(std::vector<uint8_t>{'Z', 'Z'}, text));
    EXPECT_FALSE(a.find(std::vector<uint8_t>{'A'}, text));
    std::ifstream in(ours, std::ios::binary);
    std::vector<char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = m_dir + "/cut.dic";
    std::ofstream(cut, std::ios::binary).write(all.data(), static_cast<std::streamsize>(all.size() - 140));
    LoanDic c;
    ASSERT_TRUE(c.open(cut.c_str()));
    std::vector<uint8_t> sandal = {'S', 'A', 'N', 'D', 'A', 'L'};
    EXPECT_FALSE(c.find(sandal, text)) << "a record read that comes short gives no hit";
    EXPECT_TRUE(a.find(sandal, text));
    std::ofstream(cut, std::ios::binary).write(all.data(), 100);
    EXPECT_FALSE(c.open(cut.c_str())) << "a file without its header";
}

} // namespace
} // namespace qel::test

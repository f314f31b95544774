// The check loop over random paragraphs of Hangul, Hanja, English, digits, brackets and sentence
// marks, with the installed dictionaries: every call advances, no result reaches past the text
// (which sits in a heap block of exactly its size, so a read past its end is a sanitizer error),
// and the words reported when the whole paragraph is asked at once are the words reported when
// they are asked one per call.
#include "lang/spell/word_checker.h"
#include "tests/lang/spell/installed_spell_fixture.h"

#include <memory>
#include <random>
#include <tuple>

namespace qel::test {
namespace {

using CheckLoopPropertyTest = InstalledSpellTest;

class ParagraphMaker {
public:
    explicit ParagraphMaker(uint32_t seed) : m_random(seed) {}

    std::vector<TextCode> paragraph(int pieces) {
        std::vector<TextCode> out;
        std::vector<TextCode> last;
        for (int i = 0; i < pieces; ++i) {
            std::vector<TextCode> piece = pick(9) == 0 && !last.empty() ? last : word();
            last = piece;
            if (pick(5) == 0)
                wrap(piece);
            if (pick(4) == 0)
                piece.push_back(mark());
            out.insert(out.end(), piece.begin(), piece.end());
            const int gap = static_cast<int>(pick(10));
            if (gap == 0)
                continue; // joined to the next piece
            out.push_back(' ');
            if (gap == 1)
                out.push_back(' ');
        }
        return out;
    }

private:
    uint32_t pick(uint32_t n) { return static_cast<uint32_t>(m_random() % n); }

    std::vector<TextCode> word() {
        static const char* const kKnown[] = {"학교",  "공부했다", "사과를", "먹었다",   "깨끗이", "학생이다",
                                             "하늘",  "나무",     "했다",   "학교예요", "NASA",   "Nasa",
                                             "U.S.A", "apple",    "ABC는",  "123",      "3.14",   "學校",
                                             "漢字",  "大韓民國", "學校에", "솔직이",   "많히",   "편치"};
        switch (pick(6)) {
        case 0:
        case 1:
            return codes(kKnown[pick(std::size(kKnown))]);
        case 2: { // random syllables
            std::vector<TextCode> w;
            for (uint32_t n = 1 + pick(6); n > 0; --n)
                w.push_back(codes(std::string(utf8Syllable(0xAC00 + pick(11172))))[0]);
            return w;
        }
        case 3: { // random Hanja codes, some without a reading
            std::vector<TextCode> w;
            for (uint32_t n = 1 + pick(5); n > 0; --n)
                w.push_back(static_cast<TextCode>(kFirstHanjaCode + pick(0x3000)));
            return w;
        }
        case 4: { // English letters, sometimes capitals and dots
            std::vector<TextCode> w;
            for (uint32_t n = 1 + pick(9); n > 0; --n)
                w.push_back(static_cast<TextCode>((pick(3) == 0 ? 'A' : 'a') + pick(26)));
            if (pick(4) == 0)
                w.push_back('.');
            return w;
        }
        default: { // a Hangul word with a mixed tail
            std::vector<TextCode> w = codes(kKnown[pick(std::size(kKnown))]);
            const std::vector<TextCode> tail = codes(pick(2) == 0 ? "는" : "을");
            w.insert(w.end(), tail.begin(), tail.end());
            return w;
        }
        }
    }

    void wrap(std::vector<TextCode>& piece) {
        static const char* const kPairs[][2] = {{"(", ")"}, {"[", "]"}, {"{", "}"}, {"\"", "\""},
                                                {"'", "'"}, {"“", "”"}, {"‘", "’"}, {"「", "」"}};
        const auto& pair = kPairs[pick(std::size(kPairs))];
        const std::vector<TextCode> open = codes(pair[0]), close = codes(pair[1]);
        piece.insert(piece.begin(), open.begin(), open.end());
        // Some brackets stay open, some close twice.
        const uint32_t closes = pick(6) == 0 ? 0 : pick(6) == 0 ? 2 : 1;
        for (uint32_t k = 0; k < closes; ++k)
            piece.insert(piece.end(), close.begin(), close.end());
    }

    TextCode mark() {
        static const char* const kMarks[] = {".", ",", "!", "?", ":", ";", "…", "·", "-", "~"};
        return codes(kMarks[pick(std::size(kMarks))])[0];
    }

    static std::string utf8Syllable(uint32_t cp) {
        std::string s;
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
        return s;
    }

    std::mt19937 m_random;
};

using Found = std::tuple<int, int, int>; // state, start, length

// The text in a heap block of exactly its codes and the terminator.
std::unique_ptr<TextCode[]> exactCopy(const std::vector<TextCode>& text) {
    auto copy = std::make_unique<TextCode[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), copy.get());
    copy[text.size()] = 0;
    return copy;
}

void expectInside(const SpellResult& r, int length, const std::string& where) {
    EXPECT_LE(r.start + r.length, length) << where;
    EXPECT_GT(r.length, 0) << where;
    EXPECT_LE(r.previousStart + r.previousLength, length) << where;
}

TEST_F(CheckLoopPropertyTest, RandomParagraphsAdvanceStayInsideAndAgreeAtOnceAndOnePerCall) {
    // {option, value} pairs each round sets on top of the defaults.
    const int rounds[][3][2] = {
        {{kOptRepeatedUnits, 1}, {kOptSpacing, 1}, {kOptCompoundNouns, 1}},
        {{kOptRepeatedUnits, 0}, {kOptSpacing, 0}, {kOptCompoundNouns, 0}},
        {{kOptRepeatedUnits, 1}, {kOptEnglishParticle, 1}, {kOptAdverbIHi, 1}},
    };
    int reported = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        for (int slot : {kOptCompoundNouns, kOptSpacing, kOptAdverbIHi, kOptRepeatedUnits, kOptEnglishParticle})
            setSpellOption(slot, kSpellOptionDefaults[static_cast<std::size_t>(slot)]);
        for (const auto& o : rounds[seed % std::size(rounds)])
            setSpellOption(o[0], o[1]);
        ParagraphMaker maker(seed);
        const std::vector<TextCode> paragraph = maker.paragraph(12 + static_cast<int>(seed % 20));
        const int length = static_cast<int>(paragraph.size());
        const std::string where = "seed " + std::to_string(seed) + ": " + utf8Of(paragraph);
        const auto text = exactCopy(paragraph);

        std::vector<Found> atOnce;
        {
            std::vector<SpellResult> results(static_cast<std::size_t>(length + 1));
            int pos = 0;
            const int n = checkSpellText(text.get(), pos, results.data(), length + 1, true, false);
            ASSERT_LE(n, length) << where;
            EXPECT_EQ(pos, length) << where;
            for (int i = 0; i < n; ++i) {
                const SpellResult& r = results[static_cast<std::size_t>(i)];
                expectInside(r, length, where);
                atOnce.emplace_back(r.state, r.start, r.length);
            }
        }
        std::vector<Found> onePerCall;
        int pos = 0;
        for (int call = 0; call <= length + 1; ++call) {
            SpellResult r;
            const int before = pos;
            const int n = checkSpellText(text.get(), pos, &r, 1, call == 0, false);
            if (n == 0) {
                EXPECT_EQ(pos, length) << where;
                break;
            }
            ASSERT_EQ(n, 1) << where;
            ASSERT_GT(pos, before) << where << " (call " << call << ")";
            ASSERT_LE(pos, length) << where;
            expectInside(r, length, where);
            onePerCall.emplace_back(r.state, r.start, r.length);
        }
        EXPECT_EQ(onePerCall, atOnce) << where;
        reported += static_cast<int>(atOnce.size());
    }
    // The paragraphs are made to hold faults: a loop that reports nothing proves nothing.
    EXPECT_GT(reported, 0);
}

} // namespace
} // namespace qel::test

// Every truncation of the dictionaries a small set compiles to, and random bit flips in them: the
// set opens or fails, and every look-up, information block and confusable word is answered or
// refused, never read out of bounds (the sanitizer build runs this).
#include "tests/lang/spell/spell_fixture.h"

#include <map>
#include <random>

namespace qel::test {
namespace {

// Compiles a small good set, then damages one file at a time and uses whatever still opens. SetUp
// keeps the good bytes of three files in m_good; exercise writes a damaged copy over one of them,
// opens the set, and puts the good bytes back before it returns, so the damage of one call does
// not reach the next. Results are checked for files cut inside the header; otherwise a run has to
// get through without a fault.
class DamagedDicTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        spellwriter::MainDicSource source;
        spellwriter::InfoData teach, days;
        teach.explanations.push_back({0, codes("지식을 알려 주다.")});
        teach.partners.push_back({0, codes("가리키다")});
        days.replacements.push_back({kReplacementMessageBase, codes("며칠")});
        source.infos = {teach, days};
        source.stems = {stem("가르치", {14}, 2, 0), stem("몇일", {0x82}, 0, 1), stem("사과나무", {5}),
                        stem("사과", {5, 16}), stem("가리키", {14})};
        for (int i = 0; i < 120; ++i)
            source.stems.push_back(stem("나" + std::to_string(i), {5}));
        writeMain(source);
        writeWarn({{codes("가르치다"), false}, {codes("몇일"), true}, {codes("사과"), false}});
        writeOtherDics();
        for (int slot : {kSlotMainDic, kSlotInfo, kSlotWarning})
            m_good[slot] = readAll(path(slot));
    }
    std::vector<uint8_t> readAll(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Opens the set with one file replaced and uses everything it offers; the open's result.
    int exercise(int slot, const std::vector<uint8_t>& bytes) {
        writeBytes(slot, bytes);
        const int opened = openSpellDics();
        if (opened == 0) {
            for (const char* w : {"사과나무", "사과나", "사과", "사", "가르치", "나7", "몇일"}) {
                DicEntryInfo entry;
                const auto key = codes(w);
                if (findMainWord(key.data(), static_cast<int>(key.size()), entry, false) == 0) {
                    // The count comes from a look-up in a set that may be damaged, so each
                    // category it claims is asked for, and a block is decoded just when it could
                    // be read.
                    for (int c = 0; c < entry.categoryCount; ++c) {
                        std::array<uint8_t, kInfoBlockBytes> block{};
                        InfoBlock decoded;
                        if (readInfoBlock(entry, c, block) == 0)
                            decodeInfoBlock(block, isSpellDicV11(), decoded);
                    }
                }
            }
            WordInfo info;
            int mode = 0;
            getWordInfo(terminated("가르치다").data(), info, mode);
            // The cap of 10 keeps a run short even if damage makes the count huge. Odd positions
            // ask for partners, even ones for the forms.
            for (int n = 0; n < warnDicWordCount() && n < 10; ++n) {
                std::vector<TextCode> word;
                std::array<TextCode, 200> out{};
                getWarnDicEntry(n, out.data(), out.size(), n % 2 == 1, word);
            }
            closeSpellDics(false);
        }
        writeBytes(slot, m_good[slot]);
        return opened;
    }
    std::map<int, std::vector<uint8_t>> m_good;
};

TEST_F(DamagedDicTest, TruncationsOpenOrFailCleanly) {
    for (int slot : {kSlotMainDic, kSlotInfo, kSlotWarning}) {
        SCOPED_TRACE(spellSlotFile(slot));
        const std::vector<uint8_t>& good = m_good[slot];
        // Lengths up to 300 are tried one by one, then every seventh: 307, 314 and so on. The
        // whole file is never among them, as n stays below its size.
        for (std::size_t n = 0; n < good.size(); n += n < 300 ? 1 : 7) {
            // Without this, the code left by the previous length could satisfy the check below.
            setError(0);
            const int opened = exercise(slot, {good.begin(), good.begin() + static_cast<long>(n)});
            if (n < kDicHeaderSize) {
                EXPECT_EQ(opened, -1) << n;
                EXPECT_EQ(g_errorState.code, kErrDamagedDict) << n;
            }
        }
    }
}

TEST_F(DamagedDicTest, BitFlipsAreAnsweredOrRefused) {
    std::mt19937 random(57);
    for (int flip = 0; flip < 1000; ++flip) {
        const int slot = std::array{kSlotMainDic, kSlotInfo, kSlotWarning}[static_cast<std::size_t>(flip % 3)];
        std::vector<uint8_t> bytes = m_good[slot];
        // One bit may be drawn twice and flipped back, so a file ends up with three changed bits
        // or one.
        for (int k = 0; k < 3; ++k)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        exercise(slot, bytes);
    }
}

} // namespace
} // namespace qel::test

// The mark dictionary (the final sound a symbol is read with, the numbered-symbol readings, the
// write-back) and the supplemental dictionaries (listed by title, five slots, words found with
// their categories, marks and capitals), on files a test writes into its own directory.
#include "tests/lang/spell/spell_fixture.h"

#include "base/johab_literal.h"
#include "devtools/affix_dic_writer.h"
#include "devtools/supp_dic_writer.h"

#include <filesystem>

namespace qel::test {
namespace {

// The tests here drive the dictionary calls through real files and check return values, the shared
// error state and what a reopened file holds. The mark tests start from a freshly written and
// opened particle dictionary, then look up a symbol's reading and hand it to the particle check.
// Edits to the mark pairs live in memory until closeMarkDic writes them, so persistence is checked
// by closing and opening again. The supplemental tests write word lists to files, open them by
// title and search the open slots together. The text of a match is fetched by a separate call that
// takes no arguments, so it has to follow its search directly.
TextCode syllable(char32_t c) {
    return johabOfCodePoint(c);
}

class MarkDicTest : public SpellDicTest {
protected:
    // The particle dictionary is built from the project's own source list and opened here because
    // afterSymbol ends in a particle check. The mark dictionary stays closed, so each test that
    // needs it opens it itself and can look at the state right after opening.
    void SetUp() override {
        SpellDicTest::SetUp();
        const std::string data = std::string(QEL_SOURCE_DIR) + "/data/spell/";
        std::vector<spellwriter::ParticleSource> particles;
        std::string error;
        ASSERT_TRUE(spellwriter::readParticleSource(data + "particles.txt", particles, error)) << error;
        ASSERT_TRUE(spellwriter::writeParticleDic(particles, path(kSlotParticles), "2.0", error)) << error;
        ASSERT_EQ(openParticleDic(), 0);
    }

    // The particle after the symbol, read through the mark dictionary as the checker reads it.
    static int afterSymbol(TextCode symbol, std::string_view particle) {
        // A symbol without a reading gives 0 before any particle is checked. Otherwise the result
        // is that of the agreement check: 1 when the particle fits the final sound of the reading,
        // -1 when the other form is needed. After 일, which ends in a consonant, 은 gives 1 and 는
        // gives -1.
        TextCode reading = 0;
        if (lookUpMark(symbol, reading) != 0)
            return 0;
        return checkParticleAgreement(terminated(particle).data(), nullptr, reading);
    }
};

TEST_F(MarkDicTest, NumberedSymbolsAreReadByTheirRules) {
    struct Case {
        TextCode code;
        char32_t reading; // 0: no reading
    };
    // For numbers the last digit decides the reading. 0x36E7 is 1, so 0x36F2 lies 11 further on
    // and is 12, which reads as its 2, 이; 10 and 20 read as 영 and 19 as 구. Letters run the same
    // way from a at 0x36CD: l is 11 further on at 0x36D8. 0x2AFF sits one below 0x2B00, which has
    // a reading, and so tests the lower edge of that range.
    const Case cases[] = {
        {0x36E7, U'일'}, {0x36E8, U'이'}, {0x36F0, U'영'},                  // the framed numbers 1, 2 and 10
        {0x36F2, U'이'}, {0x2C73, U'영'}, {0x2C72, U'구'},                  // 12; 20 and 19 of the longer runs
        {0x36B1, U'익'}, {0x36B4, U'일'},                                   // framed ㄱ and ㄹ
        {0x36CD, U'이'}, {0x36D8, U'일'}, {0x36D9, U'익'}, {0x36DE, U'일'}, // a, l, m, r
        {0x34D0, U'영'}, {0x2E7C, U'구'}, {0x2B00, U'이'},                  // digits 0 and 9, a lettered syllable
        {0x2AFF, 0},     {0x3C00, 0},     {'%', 0},                         // outside the ranges
    };
    for (const Case& c : cases) {
        // An expected 0 is compared as it stands and not sent through syllable, since it means no
        // reading and is not a character to convert.
        EXPECT_EQ(readNumberedSymbol(c.code), c.reading ? syllable(c.reading) : 0) << std::hex << c.code;
    }
}

TEST_F(MarkDicTest, ParticlesAfterSymbolsFollowTheirReadings) {
    ASSERT_EQ(openMarkDic(), 0);
    // No pair has been added yet, so the readings of ① and ② below can come from nothing but the
    // rules for numbered symbols.
    EXPECT_EQ(markPairCount(), 0);
    EXPECT_EQ(afterSymbol(0x36E7, "은"), 1) << "① reads 일";
    EXPECT_EQ(afterSymbol(0x36E7, "는"), -1);
    EXPECT_EQ(afterSymbol(0x36E8, "는"), 1) << "② reads 이 with no pairs at all";
    EXPECT_EQ(afterSymbol('%', "는"), 0) << "no reading yet";
    // 트 ends in a vowel, so once the pair is in, % takes 는 and refuses 은. The change shows at
    // once, without closing and reopening the dictionary.
    EXPECT_EQ(addMarkPair('%', syllable(U'트')), 0);
    EXPECT_EQ(afterSymbol('%', "는"), 1);
    EXPECT_EQ(afterSymbol('%', "은"), -1);
    // The error state is shared and keeps its last code, so it is cleared here to make sure the
    // code checked below comes from the refused pair.
    resetErrorState();
    EXPECT_EQ(addMarkPair(0x36E7, syllable(U'트')), -1) << "a numbered symbol has its own reading";
    EXPECT_EQ(g_errorState.code, kErrBadEntry);
}

TEST_F(MarkDicTest, OnlySymbolsWithAHangulReadingAreStored) {
    ASSERT_EQ(openMarkDic(), 0);
    struct Case {
        TextCode symbol;
        TextCode reading;
        bool stored;
    };
    // Two rows pass. The refused ones cover both sides of the pair: a symbol that is a Latin
    // letter, a Hangul syllable, 0x4100 or zero, and a reading that is not Hangul ('x' for &).
    const Case cases[] = {
        {'%', syllable(U'트'), true},
        {'#', syllable(U'샵'), true},
        {'a', syllable(U'에'), false},
        {'Z', syllable(U'트'), false},
        {syllable(U'가'), syllable(U'트'), false},
        {0x4100, syllable(U'트'), false},
        {'&', 'x', false},
        {0, syllable(U'트'), false},
    };
    for (const Case& c : cases) {
        resetErrorState();
        // A stored pair returns its index, which may be 0, so success is tested as at least 0 and
        // not as nonzero.
        EXPECT_EQ(addMarkPair(c.symbol, c.reading) >= 0, c.stored) << std::hex << c.symbol;
        EXPECT_EQ(g_errorState.code, c.stored ? kErrNone : kErrBadEntry);
    }
    EXPECT_EQ(markPairCount(), 2);
}

TEST_F(MarkDicTest, PairsAreSortedListedReplacedAndWrittenBack) {
    ASSERT_EQ(openMarkDic(), 0);
    EXPECT_EQ(addMarkPair('%', syllable(U'트')), 0);
    // The returned index is the place in code order. # is 0x23 and % is 0x25, so # goes in at 0
    // and pushes % to 1, which is why the replacement that follows returns 1 and the count stays
    // at two.
    EXPECT_EQ(addMarkPair('#', syllable(U'샵')), 0) << "# sorts before %";
    EXPECT_EQ(addMarkPair('%', syllable(U'퍼')), 1) << "replaced in place";
    std::array<TextCode, 4> out{};
    EXPECT_EQ(getMarkPair(1, out.data()), 0);
    EXPECT_EQ(out, (std::array<TextCode, 4>{' ', '%', syllable(U'퍼'), 0}));
    // An index past the end still writes the buffer: three blanks and the closing zero. The buffer
    // holds the % pair from the call before, so the comparison shows that no old pair is left in
    // it.
    EXPECT_EQ(getMarkPair(2, out.data()), -1);
    EXPECT_EQ(out, (std::array<TextCode, 4>{' ', ' ', ' ', 0}));
    // Closing writes the pairs to the file and empties the list in memory, so what the next open
    // finds must have come from the file.
    closeMarkDic();
    EXPECT_EQ(markPairCount(), 0);

    ASSERT_EQ(openMarkDic(), 0);
    ASSERT_EQ(markPairCount(), 2) << "read back from the file";
    TextCode reading = 0;
    EXPECT_EQ(lookUpMark('%', reading), 0);
    EXPECT_EQ(reading, syllable(U'퍼'));
    // Deletion returns 1 when a pair went and 0 when the index is out of range. Index 0 is #, the
    // lower code, and its lookup fails after the next reopening, so the deletion reached the file
    // too.
    EXPECT_EQ(delMarkDicItem(0), 1);
    EXPECT_EQ(delMarkDicItem(5), 0);
    closeMarkDic();
    ASSERT_EQ(openMarkDic(), 0);
    EXPECT_EQ(markPairCount(), 1);
    EXPECT_EQ(lookUpMark('#', reading), -1);
    closeMarkDic();
    // The mask leaves just the permission bits for an exact comparison: the written file is
    // readable and writable by its owner, and group and others get nothing.
    EXPECT_EQ(std::filesystem::status(path(kSlotMarkDic)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(MarkDicTest, ADamagedFileFailsTheOpen) {
    // A header with no records is a valid empty dictionary. This first open shows that the failure
    // further down is due to the record count and not to the missing pairs alone.
    writeHeaderOnly(kSlotMarkDic, DicKind::Mark);
    ASSERT_EQ(openMarkDic(), 0);
    closeMarkDic();
    DicHeader h;
    h.magic = dicMagic(DicKind::Mark);
    h.recordCount = 3; // but no pairs follow
    const auto head = packDicHeader(DicKind::Mark, h);
    writeBytes(kSlotMarkDic, std::vector<uint8_t>(head.begin(), head.end()));
    resetErrorState();
    EXPECT_EQ(openMarkDic(), -1);
    EXPECT_EQ(g_errorState.code, kErrDamagedDict);
    writeHeaderOnly(kSlotMarkDic, DicKind::User);
    EXPECT_EQ(openMarkDic(), -1) << "another kind's magic";
}

// Each test writes the supplemental files it needs into the directory of the fixture, where the
// dictionaries are looked for by the title stored inside them and not by file name.
class SuppDicTest : public SpellDicTest {
protected:
    // A supplemental dictionary file of the title in the dictionary directory.
    void writeSupp(const std::string& name, std::string_view title, const std::vector<spellwriter::SuppWord>& words) {
        spellwriter::SuppDicSource source{codes(title), words};
        std::string error;
        ASSERT_TRUE(spellwriter::writeSuppDic(source, m_dir + "/" + name, error)) << error;
    }
    // Marks come before categories, so a word with categories alone needs an empty first list, as
    // in word("라마", {}, {5}).
    static spellwriter::SuppWord word(std::string_view text, std::vector<uint8_t> marks = {},
                                      std::vector<uint8_t> categories = {}) {
        return {codes(text), std::move(marks), std::move(categories)};
    }
    static std::vector<TextCode> titled(std::string_view title) { return terminated(title); }
};

TEST_F(SuppDicTest, OurComputerTermsAreFoundWithTheirCapitals) {
    spellwriter::SuppDicSource source;
    std::string error;
    ASSERT_TRUE(
        spellwriter::readSuppSource(std::string(QEL_SOURCE_DIR) + "/data/spell/computer_terms.txt", source, error))
        << error;
    ASSERT_TRUE(spellwriter::writeSuppDic(source, m_dir + "/computer.dax", error)) << error;
    std::vector<std::string> titles;
    // The callback captures nothing, and a static local can be used in it without a capture. The
    // pointer is set again in a statement of its own because a static initializer runs just once,
    // while the vector is new on each run.
    static std::vector<std::string>* seen = nullptr;
    seen = &titles;
    EXPECT_EQ(listSuppDics(nullptr, nullptr, [](const TextCode* item) { seen->push_back(utf8Of(codesOf(item))); }), 1);
    // A listed title carries a leading blank, while addSuppDic takes the title without it.
    EXPECT_EQ(titles, (std::vector<std::string>{" 컴퓨터 용어"}));
    ASSERT_EQ(addSuppDic(titled("컴퓨터 용어").data()), 0);

    struct Case {
        const char* key;
        int matched;
        const char* spelt; // as the dictionary writes it
        int categories;
    };
    // The matched length counts codes of the key, not of the stored word: 운영 체제 matches 5 with its
    // blank, yet the spelling handed back is the four codes of 운영체제. A mere beginning (컴퓨) and a
    // key longer than the entry (nasas) both give 0.
    const Case cases[] = {
        {"nasa", 4, "NASA", 0},          {"NaSa", 4, "NASA", 0},     {"linux", 5, "Linux", 0},
        {"byte", 4, "byte", 0},          {"컴퓨터", 3, "컴퓨터", 1}, {"운영체제", 4, "운영체제", 1},
        {"운영 체제", 5, "운영체제", 1}, {"컴퓨", 0, "", 0},         {"nasas", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        DicEntryInfo entry;
        ASSERT_EQ(findSuppWord(terminated(c.key).data(), entry), c.matched);
        if (c.matched == 0)
            continue;
        const auto match = getTrieMatch();
        EXPECT_EQ(utf8Of(std::vector<TextCode>(match.begin(), match.end())), c.spelt);
        EXPECT_EQ(entry.source, kFromSupplemental);
        EXPECT_EQ(entry.categoryCount, c.categories);
    }
    DicEntryInfo entry;
    ASSERT_EQ(findSuppWord(terminated("운영체제").data(), entry), 4);
    ASSERT_EQ(entry.markCount, 1);
    EXPECT_EQ(entry.marks[0], 0x42) << "a blank required before the third code";
}

TEST_F(SuppDicTest, MarksAndCategoriesComeFromTheNode) {
    // The words are handed over out of order, 한글날 before 가나다, and must be found all the same. One
    // entry object serves both searches, so a search has to set the counts afresh: the marks go
    // from 2 to 1 and the categories from 0 to 2.
    writeSupp("a.dax", "시험", {word("한글날", {0x81, 0x02}), word("가나다", {0x02}, {5, 16}), word("라마", {}, {5})});
    ASSERT_EQ(addSuppDic(titled("시험").data()), 0);
    DicEntryInfo entry;
    ASSERT_EQ(findSuppWord(terminated("한글날").data(), entry), 3);
    EXPECT_EQ(entry.markCount, 2);
    EXPECT_EQ(entry.marks[0], 0x81);
    EXPECT_EQ(entry.marks[1], 0x02);
    EXPECT_EQ(entry.categoryCount, 0);
    ASSERT_EQ(findSuppWord(terminated("가나다").data(), entry), 3);
    EXPECT_EQ(entry.categoryCount, 2);
    EXPECT_EQ(entry.categories[0], 5);
    EXPECT_EQ(entry.categories[1], 16);
    EXPECT_EQ(entry.markCount, 1);
    EXPECT_EQ(entry.marks[0], 0x02);
}

TEST_F(SuppDicTest, FiveSlotsAtMostAndExactlyOneFileATitle) {
    for (int i = 0; i < 6; ++i)
        writeSupp("s" + std::to_string(i) + ".dax", "제목" + std::to_string(i), {word("낱말" + std::to_string(i))});
    writeSupp("twin1.dax", "쌍둥이", {word("하나")});
    writeSupp("twin2.dax", "쌍둥이", {word("둘")});
    writeHeaderOnly(kSlotWarning, DicKind::Warning);
    std::filesystem::copy_file(path(kSlotWarning), m_dir + "/other.dax"); // another kind: skipped
    // Six numbered files and the two twins make 8; the copied warning dictionary has the same
    // extension but does not count.
    EXPECT_EQ(listSuppDics(nullptr, nullptr, nullptr), 8);
    std::string fileName;
    EXPECT_GE(listSuppDics(titled("제목3").data(), &fileName, nullptr), 1);
    EXPECT_EQ(fileName, "s3.dax");
    EXPECT_EQ(addSuppDic(titled("쌍둥이").data()), -1) << "two files bear the title";
    EXPECT_EQ(addSuppDic(titled("없는 제목").data()), -1);
    // The two failed adds above must not have used up a slot, or these five would not all fit.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(addSuppDic(titled("제목" + std::to_string(i)).data()), 0) << i;
    EXPECT_EQ(addSuppDic(titled("제목5").data()), -1) << "a sixth while five are open";
    DicEntryInfo entry;
    EXPECT_EQ(findSuppWord(terminated("낱말4").data(), entry), 3);
    EXPECT_EQ(findSuppWord(terminated("낱말5").data(), entry), 0);
    // Closing one slot leaves the others where they are. The next dictionary goes into the gap, so
    // slot 2 then bears 제목5 while slot 4 is still open.
    closeSuppDic(2);
    EXPECT_EQ(findSuppWord(terminated("낱말2").data(), entry), 0);
    ASSERT_EQ(addSuppDic(titled("제목5").data()), 0) << "the freed slot takes it";
    EXPECT_EQ(findSuppWord(terminated("낱말5").data(), entry), 3);
    ASSERT_NE(openSuppSlot(2), nullptr);
    EXPECT_EQ(utf8Of(codesOf(openSuppSlot(2))), "제목5");
    EXPECT_EQ(openSuppSlot(4) != nullptr, true);
    closeSuppDics(false);
    EXPECT_EQ(findSuppWord(terminated("낱말0").data(), entry), 0);
    EXPECT_EQ(openSuppSlot(0), nullptr);
}

} // namespace
} // namespace qel::test

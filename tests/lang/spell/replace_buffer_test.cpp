// The replace buffer: corrections remembered (their counters and the hit counter), looked up and
// offered as suggestions, written back and read again, and the ageing at the write-back that keeps
// every record used at least as often as the average (all of 201 fresh ones, too).
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/spell_fixture.h"

#include <filesystem>

namespace qel::test {
namespace {

// The tests feed corrections to the replace buffer and check its records, both directly in the
// engine state and after a trip through the file. rememberCorrection checks words against the main
// and English dictionaries, so these are written and opened before the buffer. Closing writes the
// records and opening reads them back, and the ageing takes place on that way. The ageing cases
// skip rememberCorrection and put records straight into the engine, so that counters and hits can
// be chosen freely.
class ReplaceBufferTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        // The right words of the corrections must pass the word checker.
        writeMain({{stem("며칠", {5}), stem("사과", {5}), stem("왠지", {2})}, {}});
        writeWarn({});
        writeEnglishWords({"the"});
        ASSERT_EQ(openMainDic(), 0);
        ASSERT_EQ(openEnglishDic(), 0);
        ASSERT_EQ(openReplaceBuffer(), 0);
    }

    // This is a reference to the live records, so a test can change them in place, and closing or
    // reopening the buffer changes what it shows. Copy the vector to keep a state for later
    // comparison.
    static std::vector<ReplaceRecord>& records() { return spellEngine().replaceBuffer.records; }

    // n records of two-syllable wrong words with the given counters.
    static void fill(const std::vector<int32_t>& counters) {
        records().clear();
        for (std::size_t i = 0; i < counters.size(); ++i) {
            ReplaceRecord r;
            // The length, two codes, shares this field with the flag and must match the two codes
            // set in word below.
            r.wrong.lengthFlags = kUserPermanent | 2;
            r.wrong.counts = 1;
            r.wrong.word[0] = 0xB000;
            // The second code makes each wrong word different and keeps the records in ascending
            // order: record 0 is B000 B000 and record 200 is B000 B0C8.
            r.wrong.word[1] = static_cast<TextCode>(0xB000 + i);
            r.wrong.categories[0] = 5 | kNonStandardCategory;
            r.right = {0xC000, static_cast<TextCode>(0xC000 + i)};
            r.counter = counters[i];
            records().push_back(r);
        }
        // The flag is set by hand because the records were pushed into the vector without going
        // through rememberCorrection.
        spellEngine().replaceBuffer.changed = true;
    }

    // The counters of the records written back and read again.
    static std::vector<int32_t> writtenCounters() {
        closeReplaceBuffer();
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a vector.
        EXPECT_EQ(openReplaceBuffer(), 0);
        std::vector<int32_t> counters;
        for (const ReplaceRecord& r : records())
            counters.push_back(r.counter);
        return counters;
    }
};

TEST_F(ReplaceBufferTest, RememberingTheSameWrongWordTwiceCountsIt) {
    EXPECT_EQ(rememberCorrection(terminated("몇일").data(), terminated("며칠").data()), 0);
    EXPECT_EQ(rememberCorrection(terminated("웬지").data(), terminated("왠지").data()), 1);
    // The same wrong word returns its old index and adds no record. Its counter and the hits of
    // the whole buffer both go from 0 to 1; a first entry raises neither.
    EXPECT_EQ(rememberCorrection(terminated("몇일").data(), terminated("며칠").data()), 0);
    ASSERT_EQ(replaceBufferCount(), 2);
    EXPECT_EQ(records()[0].counter, 1);
    EXPECT_EQ(records()[1].counter, 0);
    EXPECT_EQ(spellEngine().replaceBuffer.hits, 1);
    // The 5 is the category SetUp gave 며칠, here joined with the non-standard flag.
    EXPECT_EQ(records()[0].wrong.categories[0], 5 | kNonStandardCategory);
    EXPECT_TRUE(isRemembered(codes("몇일").data(), 2));
    EXPECT_FALSE(isRemembered(codes("며칠").data(), 2));
}

TEST_F(ReplaceBufferTest, WordsThatCannotBeRememberedAreRefused) {
    struct Case {
        const char* wrong;
        const char* right;
        int error; // the error state; 0 for a refusal without one
    };
    // A bad wrong word sets an error: it is already a known word, contains a digit or is empty. A
    // bad right word is refused with the error state left clear, be it empty, mixed with digits or
    // Latin letters, or 21 syllables long.
    const Case cases[] = {
        {"사과", "사괴", kErrSpellKnownWord},
        {"가1", "가나", kErrBadEntry},
        {"", "가나", kErrBadEntry},
        {"몇일", "", 0},
        {"몇일", "며칠1", 0},
        {"몇일", "abc가", 0},
        {"teh", "the", -1}, // accepted: English letters
        {"몇일", "가나다라마바사아자차카타파하가나다라마바사", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wrong) + " -> " + c.right);
        resetErrorState();
        const int at = rememberCorrection(terminated(c.wrong).data(), terminated(c.right).data());
        EXPECT_EQ(at >= 0, c.error == -1);
        // The -1 of the accepted row becomes 0 here, since a success also leaves the error state
        // clear.
        EXPECT_EQ(g_errorState.code, std::max(c.error, 0));
    }
    EXPECT_EQ(replaceBufferCount(), 1);
}

TEST_F(ReplaceBufferTest, TheRememberedCorrectionIsTheFirstSuggestion) {
    ASSERT_GE(rememberCorrection(terminated("teh").data(), terminated("the").data()), 0);
    ASSERT_GE(rememberCorrection(terminated("몇일").data(), terminated("며칠").data()), 0);
    std::array<TextCode, 200> buffer{};
    beginSuggestions(buffer.data(), buffer.size(), 5, nullptr);
    // The lookup ignores case, so TEH finds the record made for teh. It goes by the wrong word
    // alone, which is why 며칠, a right word, finds nothing below.
    EXPECT_TRUE(suggestFromReplaceBuffer(terminated("TEH").data()));
    EXPECT_TRUE(suggestFromReplaceBuffer(terminated("몇일").data()));
    EXPECT_FALSE(suggestFromReplaceBuffer(terminated("며칠").data()));
    int count = 0;
    const auto items = endSuggestions(count);
    ASSERT_EQ(count, 2);
    // The first code of an item stands before the word, so the text is read from the second one
    // on.
    EXPECT_EQ(utf8Of(codesOf(items[0] + 1)), "the");
    EXPECT_EQ(utf8Of(codesOf(items[1] + 1)), "며칠");
    std::array<TextCode, 80> message{};
    ASSERT_GT(getSuggestionMessage(0, message.data(), false), 0);
    EXPECT_EQ(utf8Of(codesOf(message.data())), "이전에 틀린 낱말을 참조하여 고쳤습니다.");
    DicEntryInfo entry;
    ASSERT_EQ(findReplaceEntry(codes("몇일").data(), 2, entry), 1);
    EXPECT_EQ(entry.source, kFromReplaceBuffer);
}

TEST_F(ReplaceBufferTest, TheFileIsWrittenBackAndReadAgain) {
    ASSERT_GE(rememberCorrection(terminated("몇일").data(), terminated("며칠").data()), 0);
    ASSERT_GE(rememberCorrection(terminated("teh").data(), terminated("the").data()), 0);
    const std::vector<ReplaceRecord> before = records();
    closeReplaceBuffer();
    ASSERT_EQ(openReplaceBuffer(), 0);
    ASSERT_EQ(records().size(), before.size());
    // The packed forms are compared, so what counts is the content that goes into the file.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(packReplaceRecord(records()[i]), packReplaceRecord(before[i]));
    // The file is cut while the buffer is open. Nothing has changed since it was read, so the
    // close does not write it anew and the next open meets the short file.
    std::filesystem::resize_file(path(kSlotReplaceBuffer), 128 + 150);
    closeReplaceBuffer();
    resetErrorState();
    EXPECT_EQ(openReplaceBuffer(), -1) << "a short file";
    EXPECT_EQ(g_errorState.code, kErrDamagedDict);
}

TEST_F(ReplaceBufferTest, AgeingKeepsWhatIsUsedAtLeastAsOftenAsTheAverage) {
    struct Case {
        const char* what;
        std::vector<int32_t> counters;
        int32_t hits;
        std::vector<int32_t> written;
    };
    // In the third row the average is 12 / 4 = 3: 0 and 1 go, while 5 and 6 stay and are written
    // one lower, as 4 and 5. In the second row each 3 equals the average, so all stay and become
    // 2. The 201 zeros are aged as well but do not drop below 0. With few records and 0 or 1 hits
    // there is no ageing, and just the -1 is dropped.
    const std::vector<Case> cases = {
        {"201 fresh records are aged and all kept", std::vector<int32_t>(201, 0), 0, std::vector<int32_t>(201, 0)},
        {"equal counters keep every record", {3, 3, 3, 3}, 3, {2, 2, 2, 2}},
        {"records below the average go", {0, 1, 5, 6}, 3, {4, 5}},
        {"without ageing only negative counters go", {-1, 0, 4}, 0, {0, 4}},
        {"without ageing the counters stay", {2, 7}, 1, {2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.counters);
        // fill leaves the hits alone, so they are set for each case after it and before the close
        // that reads them.
        spellEngine().replaceBuffer.hits = c.hits;
        EXPECT_EQ(writtenCounters(), c.written);
    }
}

} // namespace
} // namespace qel::test

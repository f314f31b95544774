// The engine's set-up and its dictionary set: callbacks, option slots, counted opens and closes,
// the reload switch, optional and required files, damaged files and the error report, an
// information file of another dictionary, and allocation failures.
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/spell_fixture.h"

namespace qel::test {
namespace {

// Each test opens and closes the dictionary set itself: set-up only compiles small dictionaries
// into a private directory and registers the host callbacks. The tests then change one condition,
// such as a file, a callback or the keep flag, and judge the result from return codes, lookups and
// the state in spellEngine(). That state is global, so a test depends on the base fixture's
// TearDown, which restores the descriptor calls and resets the engine before the directory is
// removed.
class SpellSetTest : public SpellDicTest {
protected:
    // The base set-up must run first, since it makes the directory the writers put their files in.
    // Both stems name entry 0 of infos as their information.
    void SetUp() override {
        SpellDicTest::SetUp();
        spellwriter::MainDicSource source;
        spellwriter::InfoData info;
        info.explanations.push_back({0, codes("뜻")});
        source.infos = {info};
        source.stems = {stem("사과", {5}, 0, 0), stem("가르치", {14}, 2, 0)};
        writeMain(source);
        writeWarn({{codes("맞추다"), false}}); // 18 bytes of nodes: no read of the index's size
        writeOtherDics();
    }
    bool finds(std::string_view word) {
        DicEntryInfo entry;
        const auto c = codes(word);
        return findMainWord(c.data(), static_cast<int>(c.size()), entry, true) == 0;
    }
    // Reads of the page index (one 24-byte entry: the dictionary has one page).
    static int indexReads() { return ReadCounter::count(); }
    // Call this after an open and a close that keeps the tables: the read size comes from
    // pageCount, here 1 * 24 bytes. ReadCounter matches on size alone, so another read of exactly
    // 24 bytes would be counted too.
    void countIndexReads() {
        ReadCounter::size() = spellEngine().mainDic.pageCount * kPageIndexEntrySize;
        ReadCounter::count() = 0;
        // Static because the engine goes on reading through this address after the function
        // returns.
        static const FdCalls counting{ReadCounter::read, ::write, ::close};
        setFdCalls(&counting);
    }
};

TEST_F(SpellSetTest, CallbacksAndOptions) {
    EXPECT_EQ(setSpellAllocFn(nullptr), -1);
    EXPECT_EQ(setSpellReallocFn(nullptr), -1);
    EXPECT_EQ(setSpellFreeFn(nullptr), -1);
    EXPECT_EQ(setSpellPathFn(nullptr), -1);
    EXPECT_EQ(openSpellDics(), 0) << "a refused registration keeps the callback before it";
    closeSpellDics(false);
    for (int i = 0; i < kSpellOptionCount; ++i) {
        int32_t value = -5;
        EXPECT_EQ(getSpellOption(i, value), 0);
        EXPECT_EQ(value, kSpellOptionDefaults[static_cast<std::size_t>(i)]);
    }
    // 12 is the first index past the table and -1 the last before it; the 99 shows that a refused
    // get leaves the caller's value alone.
    for (int bad : {12, -1}) {
        EXPECT_EQ(setSpellOption(bad, 7), -1);
        int32_t value = 99;
        EXPECT_EQ(getSpellOption(bad, value), -1);
        EXPECT_EQ(value, 99);
    }
    EXPECT_EQ(setSpellOption(8, 2), 0);
    int32_t value = 0;
    EXPECT_EQ(getSpellOption(8, value), 0);
    EXPECT_EQ(value, 2);
    // Comparing the whole table shows that the refused sets wrote nowhere and that setting slot 8
    // touched no neighbour.
    EXPECT_EQ(spellEngine().options, (std::array<int32_t, 12>{0, 0, 1, 1, 1, 1, 1, 0, 2, 1, 1, 1}));
}

TEST_F(SpellSetTest, OpensAndClosesAreCounted) {
    ASSERT_EQ(openSpellDics(), 0);
    ASSERT_EQ(openSpellDics(), 0);
    closeSpellDics(false);
    EXPECT_TRUE(finds("사과")) << "one close of two opens leaves the set open";
    EXPECT_EQ(warnDicWordCount(), 1);
    closeSpellDics(false);
    EXPECT_FALSE(finds("사과"));
    EXPECT_EQ(warnDicWordCount(), 0);
    EXPECT_EQ(spellEngine().mainDic.fd, -1);
    EXPECT_FALSE(spellEngine().particles.loaded);
}

TEST_F(SpellSetTest, KeepingTheTablesRereadsNothing) {
    ASSERT_EQ(openSpellDics(), 0);
    closeSpellDics(true);
    countIndexReads();
    ASSERT_EQ(openSpellDics(), 0);
    EXPECT_EQ(indexReads(), 0);
    EXPECT_TRUE(finds("사과"));
    closeSpellDics(false);
    EXPECT_EQ(spellEngine().mainDic.pageIndex.data(), nullptr) << "keep = 0 frees the tables";
    ASSERT_EQ(openSpellDics(), 0);
    // The one read counted here also proves that the counter works, so the 0 above is not just a
    // size that never matches.
    EXPECT_EQ(indexReads(), 1);
    EXPECT_TRUE(finds("사과"));
}

TEST_F(SpellSetTest, FilesThatMayBeMissingAndThoseThatMayNot) {
    struct Case {
        int slot;
        bool required;
    };
    const Case cases[] = {{kSlotUserDic, false}, {kSlotMarkDic, false}, {kSlotReplaceBuffer, false},
                          {kSlotMainDic, true},  {kSlotInfo, true},     {kSlotParticles, true},
                          {kSlotEndings, true},  {kSlotEnglish, true},  {kSlotWarning, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(spellSlotFile(c.slot));
        const std::string moved = path(c.slot) + ".away";
        // The rename doubles as a check of the set-up: it must succeed for a required file and
        // fail for an optional one, which was never written.
        ASSERT_EQ(std::rename(path(c.slot).c_str(), moved.c_str()), c.required ? 0 : -1);
        EXPECT_EQ(openSpellDics(), c.required ? -1 : 0);
        if (c.required) {
            EXPECT_EQ(spellEngine().mainDic.count, 0) << "what was opened is closed again";
            EXPECT_EQ(spellEngine().particles.count, 0);
            EXPECT_FALSE(finds("사과"));
            // Put back so that the next case lacks only its own file. The failed open needs no
            // close.
            std::rename(moved.c_str(), path(c.slot).c_str());
        } else {
            EXPECT_TRUE(finds("사과"));
            closeSpellDics(false);
        }
    }
}

TEST_F(SpellSetTest, AWrongMagicIsReportedOnlyWhileReporting) {
    struct Case {
        int slot;
        DicKind wrongKind;
    };
    // The user dictionary may be absent, but once present with a wrong magic it fails the open
    // like a required one.
    const Case cases[] = {
        {kSlotMainDic, DicKind::Supplemental}, {kSlotParticles, DicKind::Ending}, {kSlotUserDic, DicKind::Mark}};
    for (const Case& c : cases) {
        for (bool reporting : {true, false}) {
            SCOPED_TRACE(std::string(spellSlotFile(c.slot)) + (reporting ? ", reporting" : ""));
            resetSpellEngine();
            // Must come before SetUp, which overwrites m_dir with a new directory and would leave
            // the old one behind.
            removePrivateDir(m_dir);
            SetUp();
            writeHeaderOnly(c.slot, c.wrongKind);
            setSpellErrorReport(reporting);
            // Clears the code left by the reporting run, which the silent run would otherwise seem
            // to have set.
            setError(0);
            EXPECT_EQ(openSpellDics(), -1);
            EXPECT_EQ(g_errorState.code == kErrDamagedDict, reporting);
        }
    }
}

TEST_F(SpellSetTest, AnInformationFileOfAnotherDictionaryIsDropped) {
    ASSERT_EQ(openSpellDics(), 0);
    WordInfo info;
    int mode = 0;
    EXPECT_EQ(getWordInfo(terminated("가르치다").data(), info, mode), 1);
    closeSpellDics(false);
    spellwriter::MainDicSource source;
    spellwriter::InfoData explanation;
    explanation.explanations.push_back({0, codes("뜻")});
    source.infos = {explanation};
    source.stems = {stem("사과", {5}, 0, 0), stem("가르치", {14}, 2, 0)};
    // The information file now carries an id that differs from the main dictionary's, so word
    // information loses its items while the lemma is still found.
    source.infoId = source.id + 1;
    writeMain(source);
    ASSERT_EQ(openSpellDics(), 0) << "the open still succeeds";
    EXPECT_EQ(getWordInfo(terminated("가르치다").data(), info, mode), 0);
    EXPECT_EQ(utf8Of(info.lemma), "가르치다");
    EXPECT_TRUE(info.block.items.empty());
}

TEST_F(SpellSetTest, AllocationFailuresFailTheOpenAndFreeWhatWasTaken) {
    // Static because callbacks passed as plain function pointers cannot capture locals.
    static int allocations = 0, frees = 0, failAt = 0;
    setSpellAllocFn([](int32_t size) -> void* {
        if (++allocations == failAt)
            return nullptr;
        return std::malloc(static_cast<std::size_t>(size));
    });
    setSpellFreeFn([](void* p) {
        ++frees;
        std::free(p);
    });
    allocations = frees = 0;
    // The count starts at 1, so -1 never matches and this run measures a full open.
    failAt = -1;
    ASSERT_EQ(openSpellDics(), 0);
    // The tables must be freed here: kept ones would need fewer allocations next time, and the
    // last rounds below would not fail.
    closeSpellDics(false);
    const int needed = allocations;
    ASSERT_GT(needed, 0);
    for (failAt = 1; failAt <= needed; ++failAt) {
        allocations = frees = 0;
        EXPECT_EQ(openSpellDics(), -1) << failAt;
        // With failAt 3, two blocks were taken and the third refused, so two frees are due. An
        // open that went on allocating after the refusal, or a free call on null, would break the
        // equality.
        EXPECT_EQ(frees, allocations - 1) << "every block taken is given back";
    }
}

} // namespace
} // namespace qel::test

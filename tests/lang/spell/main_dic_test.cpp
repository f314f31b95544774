// The main dictionary and its information file, written by the dictionary compiler's writer and
// read by the engine: look-ups against the set of words written, the pages read once and kept
// until a reload, entries made by hand (offsets, levels, empty entries), damaged pages that end
// the walk without searching stale bytes, the older entry format, and the installation's
// dictionary compiled from hunspell-ko and our sources.
#include "devtools/spell_sources.h"
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/spell_fixture.h"

#include "base/byte_order.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace qel::test {
namespace {

using spellwriter::MainDicSource;

// Random words over few syllables, so that many share their beginnings.
std::vector<std::vector<TextCode>> randomWords(unsigned seed, int count,
                                               std::u32string_view syllables = U"가나다라사과나무하늘바다") {
    std::mt19937 random(seed);
    std::set<std::vector<TextCode>> words;
    while (static_cast<int>(words.size()) < count) {
        std::vector<TextCode> w;
        const int length = 1 + static_cast<int>(random() % 7);
        for (int i = 0; i < length; ++i)
            w.push_back(unicodeToTextCode(syllables[random() % syllables.size()]));
        words.insert(w);
    }
    return {words.begin(), words.end()};
}

class MainDicTest : public SpellDicTest {
protected:
    void openWith(const MainDicSource& source, const std::vector<spellwriter::WarnWord>& warn = {}) {
        writeMain(source);
        writeWarn(warn);
        ASSERT_EQ(openMainDic(), 0);
    }
    int find(const std::vector<TextCode>& word, DicEntryInfo& entry, bool restart = false) {
        return findMainWord(word.data(), static_cast<int>(word.size()), entry, restart);
    }
};

TEST_F(MainDicTest, FindsExactlyTheWordsWritten) {
    for (const char* version : {"1.1", "1.0"}) {
        SCOPED_TRACE(version);
        const auto words = randomWords(7, 600);
        MainDicSource source;
        source.version = version;
        std::map<std::vector<TextCode>, uint8_t> categoryOf;
        for (std::size_t i = 0; i < words.size(); i += 2) {
            spellwriter::Stem s;
            s.word = words[i];
            const uint8_t category = static_cast<uint8_t>(1 + i % 54);
            s.items.push_back({category, 0, -1});
            s.marks.assign(i % 3, static_cast<uint8_t>(i % 64));
            source.stems.push_back(s);
            categoryOf[words[i]] = category;
        }
        openWith(source);
        EXPECT_EQ(isSpellDicV11(), std::string(version) == "1.1");
        EXPECT_GT(spellEngine().mainDic.pageCount, 3) << "the words fill several pages";
        // In a shuffled order, so that the walk goes back and forth between pages.
        auto order = words;
        std::shuffle(order.begin(), order.end(), std::mt19937(3));
        for (const auto& w : order) {
            DicEntryInfo entry;
            const auto expected = categoryOf.find(w);
            ASSERT_EQ(find(w, entry), expected == categoryOf.end() ? -1 : 0) << utf8Of(w);
            if (expected != categoryOf.end()) {
                EXPECT_EQ(entry.categoryCount, 1);
                EXPECT_EQ(entry.categories[0], expected->second);
            }
        }
        closeMainDic();
        resetSpellEngine();
        removePrivateDir(m_dir);
        SetUp();
    }
}

TEST_F(MainDicTest, ShorterPrefixesOfAWordReadItsPageOnce) {
    MainDicSource source;
    for (const char* w : {"사과나무", "사과", "사", "사과나무꽃", "바다", "하늘"})
        source.stems.push_back(stem(w, {5}));
    for (const auto& w : randomWords(11, 300, U"가나다라하늘바다")) {
        spellwriter::Stem s;
        s.word = w;
        s.items.push_back({5, 0, -1});
        source.stems.push_back(s);
    }
    openWith(source);
    ReadCounter::size() = kMainPageSize;
    ReadCounter::count() = 0;
    const FdCalls counting{ReadCounter::read, ::write, ::close};
    setFdCalls(&counting);
    DicEntryInfo entry;
    for (const char* w : {"사과나무", "사과나", "사과", "사"})
        EXPECT_EQ(find(codes(w), entry), std::string(w) == "사과나" ? -1 : 0) << w;
    EXPECT_LE(ReadCounter::count(), 1);
    // A key one code longer than the longest word reads nothing.
    ReadCounter::count() = 0;
    const std::vector<TextCode> tooLong(static_cast<std::size_t>(mainDicLongestWord() + 1), codes("가")[0]);
    EXPECT_EQ(find(tooLong, entry), -1);
    EXPECT_EQ(ReadCounter::count(), 0);
}

// Counts the page reads from here on.
void countPageReads() {
    ReadCounter::size() = kMainPageSize;
    ReadCounter::count() = 0;
    static const FdCalls counting{ReadCounter::read, ::write, ::close};
    setFdCalls(&counting);
}

// A main dictionary of every other one of the words (from `parity` on).
MainDicSource everyOther(const std::vector<std::vector<TextCode>>& words, std::size_t parity,
                         std::set<std::vector<TextCode>>& held) {
    MainDicSource source;
    held.clear();
    for (std::size_t i = parity; i < words.size(); i += 2) {
        spellwriter::Stem s;
        s.word = words[i];
        s.items.push_back({5, 0, -1});
        source.stems.push_back(s);
        held.insert(words[i]);
    }
    return source;
}

// A long check asks for the words of many pages over and over, in no order: each page is read
// once. A close that keeps the tables keeps the pages; a reload (as when the user dictionary
// changes) reads them again, from the file as it is then.
TEST_F(MainDicTest, ALongCheckReadsEachPageOnceUntilAReload) {
    const auto words = randomWords(17, 4000);
    auto order = words;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::set<std::vector<TextCode>> held;
    const auto lookUpAll = [&] {
        int wrong = 0;
        for (int round = 0; round < 2; ++round)
            for (const auto& w : order) {
                DicEntryInfo entry;
                wrong += (find(w, entry) == 0) != (held.count(w) == 1) ? 1 : 0;
            }
        return wrong;
    };
    writeMain(everyOther(words, 0, held));
    writeWarn({});
    writeOtherDics();
    ASSERT_EQ(openSpellDics(), 0);
    const int pages = spellEngine().mainDic.pageCount;
    ASSERT_GT(pages, 20);
    countPageReads();
    EXPECT_EQ(lookUpAll(), 0);
    EXPECT_EQ(ReadCounter::count(), pages) << "every page holds a word looked up, and is read once";

    closeSpellDics(true);
    ASSERT_EQ(openSpellDics(), 0);
    ReadCounter::count() = 0;
    EXPECT_EQ(lookUpAll(), 0);
    EXPECT_EQ(ReadCounter::count(), 0) << "the kept tables keep their pages";

    closeSpellDics(false);
    setFdCalls(nullptr);
    writeMain(everyOther(words, 1, held));
    ASSERT_EQ(openSpellDics(), 0);
    countPageReads();
    EXPECT_EQ(lookUpAll(), 0) << "nothing of the file before the reload is searched";
    EXPECT_EQ(ReadCounter::count(), spellEngine().mainDic.pageCount);
    closeSpellDics(false);
}

// A file of more pages than are kept: the page used longest ago gives its place up, and every
// word is still found.
TEST_F(MainDicTest, MorePagesThanAreKeptGiveUpTheOldest) {
    // Words of ten syllables of forty, which share little with their neighbours: few to a page.
    std::vector<std::vector<TextCode>> words;
    const std::u32string_view syllables =
        U"가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노도로모보소오조초";
    std::mt19937 random(23);
    for (int i = 0; i < 60000; ++i) {
        std::vector<TextCode> w;
        for (int k = 0; k < 10; ++k)
            w.push_back(unicodeToTextCode(syllables[random() % syllables.size()]));
        words.push_back(w);
    }
    std::sort(words.begin(), words.end());
    std::set<std::vector<TextCode>> held;
    openWith(everyOther(words, 0, held));
    const int pages = spellEngine().mainDic.pageCount;
    ASSERT_GT(pages, kMainPageCacheSlots);
    countPageReads();
    int wrong = 0;
    for (int round = 0; round < 2; ++round)
        for (const auto& w : words) {
            DicEntryInfo entry;
            wrong += (find(w, entry) == 0) != (held.count(w) == 1) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    // In sorted order the pages come one after the other, and the oldest kept is always the next
    // one needed: each round reads them all.
    EXPECT_EQ(ReadCounter::count(), 2 * pages);
    EXPECT_EQ(spellEngine().mainDic.pagesKept, kMainPageCacheSlots);
}

// A one-page version-1.1 dictionary around a page made by hand.
std::vector<uint8_t> handMadeDic(std::vector<uint8_t> page, const std::vector<TextCode>& first) {
    DicHeader h;
    h.magic = dicMagic(DicKind::Main);
    h.id = 77;
    h.longestWord = 5;
    h.pageCount = 1;
    h.firstPageOffset = kDicHeaderSize + kPageIndexEntrySize;
    const auto head = packDicHeader(DicKind::Main, h);
    std::vector<uint8_t> file(head.begin(), head.end());
    std::vector<uint8_t> index(kPageIndexEntrySize, 0);
    for (std::size_t i = 0; i < first.size(); ++i)
        storeLe16(&index[2 + 2 * i], first[i]);
    scrambleWords(index, 0);
    file.insert(file.end(), index.begin(), index.end());
    page.resize(kMainPageSize, 0);
    scrambleWords(page, 0);
    file.insert(file.end(), page.begin(), page.end());
    return file;
}

std::vector<uint8_t> infoHeader(uint32_t id) {
    DicHeader h;
    h.magic = dicMagic(DicKind::Info);
    h.id = id;
    const auto head = packDicHeader(DicKind::Info, h);
    return {head.begin(), head.end()};
}

void appendEntry(std::vector<uint8_t>& page, uint8_t flags, uint8_t prefix, const std::vector<TextCode>& own,
                 const std::vector<uint8_t>& rest) {
    page.push_back(flags);
    page.push_back(prefix);
    for (TextCode c : own)
        appendLe16(page, c);
    page.insert(page.end(), rest.begin(), rest.end());
}

TEST_F(MainDicTest, DecodesEntriesMadeByHand) {
    const TextCode ha = codes("하")[0], ga = codes("가")[0], na = codes("나")[0];
    std::vector<uint8_t> page;
    // 하: variable items; 0x45 with the offset 0x40000123 (category 5, block 0x123, level 1).
    appendEntry(page, 0x11, 0x01, {ha}, {0x45, 0x23, 0x01, 0x00, 0x40});
    // 나: one spacing mark, no category items.
    appendEntry(page, 0x40, 0x01, {na}, {0x07});
    // 가: the confusable flag, two items, the first without an offset.
    appendEntry(page, 0x22, 0x01, {ga}, {0x02, 0x4C, 0x00, 0x01, 0x00, 0x80});
    writeBytes(kSlotMainDic, handMadeDic(page, {ha}));
    writeBytes(kSlotInfo, infoHeader(77));
    writeWarn({});
    ASSERT_EQ(openMainDic(), 0);
    DicEntryInfo entry;
    ASSERT_EQ(find({ha}, entry), 0);
    EXPECT_EQ(entry.categoryCount, 1);
    EXPECT_EQ(entry.categories[0], 5);
    EXPECT_EQ(entry.infoOffsets[0], 0x123u);
    EXPECT_EQ(entry.confusableLevel, 1);
    ASSERT_EQ(find({na}, entry), 0);
    EXPECT_EQ(entry.categoryCount, 0);
    EXPECT_EQ(entry.markCount, 1);
    EXPECT_EQ(entry.marks[0], 0x07);
    ASSERT_EQ(find({ga}, entry), 0);
    EXPECT_EQ(entry.categoryCount, 2);
    EXPECT_EQ(entry.categories[1], 12);
    EXPECT_EQ(entry.infoOffsets[1], 0x100u);
    EXPECT_EQ(entry.confusableLevel, 2);
    EXPECT_EQ(find(codes("다"), entry), -1);
}

// Pages whose entries do not hold together: the walk ends at the fault, finds nothing past it and
// reports a damaged dictionary while reporting is on.
TEST_F(MainDicTest, DamagedPagesEndTheWalk) {
    const TextCode ha = codes("하")[0], ga = codes("가")[0];
    std::vector<uint8_t> prefixBeyond;
    appendEntry(prefixBeyond, 0x01, 0x01, {ha}, {0x05});
    appendEntry(prefixBeyond, 0x01, 0x31, {ga}, {0x05}); // three codes shared with a one-code word
    // Entries up to the end of the page, the last one's items reaching past it.
    std::vector<uint8_t> itemsBeyond;
    appendEntry(itemsBeyond, 0x01, 0x01, {ha}, {0x05});
    TextCode code = static_cast<TextCode>(ha - 1);
    while (itemsBeyond.size() < kMainPageSize - 12)
        appendEntry(itemsBeyond, 0x01, 0x01, {code--}, {0x05});
    appendEntry(itemsBeyond, 0x1F, 0x01, {code}, std::vector<uint8_t>(5, 0x45));
    itemsBeyond.resize(kMainPageSize, 0x45);
    struct Case {
        const char* name;
        std::vector<uint8_t> page;
        TextCode behind; // a word the walk would reach only past the fault
    };
    const Case cases[] = {{"prefix beyond the previous word", prefixBeyond, ga},
                          {"items past the page end", itemsBeyond, code}};
    for (const Case& c : cases) {
        for (bool reporting : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (reporting ? ", reporting" : ""));
            writeBytes(kSlotMainDic, handMadeDic(c.page, {ha}));
            writeBytes(kSlotInfo, infoHeader(77));
            writeWarn({});
            ASSERT_EQ(openMainDic(), 0);
            setSpellErrorReport(reporting);
            DicEntryInfo entry;
            EXPECT_EQ(find({ha}, entry), 0);
            setError(0);
            EXPECT_EQ(find({c.behind}, entry, true), -1);
            EXPECT_EQ(g_errorState.code == kErrDamagedDict, reporting);
            // The page is kept as it was read: the damage is met again, the entries before it found.
            setError(0);
            EXPECT_EQ(find({c.behind}, entry), -1);
            EXPECT_EQ(g_errorState.code == kErrDamagedDict, reporting);
            EXPECT_EQ(find({ha}, entry), 0);
            closeMainDic();
        }
    }
}

// Half a page, then the end of the data.
ssize_t shortPageRead(int fd, void* buffer, std::size_t n) {
    if (n < kMainPageSize)
        return 0;
    return ::read(fd, buffer, n == kMainPageSize ? n / 2 : n);
}

TEST_F(MainDicTest, AShortPageReadFindsNothingAndLeavesNothingStale) {
    MainDicSource source;
    const auto words = randomWords(5, 400);
    for (const auto& w : words) {
        spellwriter::Stem s;
        s.word = w;
        s.items.push_back({5, 0, -1});
        source.stems.push_back(s);
    }
    openWith(source);
    // The first and the last word lie on different pages.
    DicEntryInfo entry;
    ASSERT_EQ(find(words.back(), entry), 0);
    const FdCalls shortReads{shortPageRead, ::write, ::close};
    setFdCalls(&shortReads);
    setError(0);
    EXPECT_EQ(find(words.front(), entry), -1);
    EXPECT_EQ(g_errorState.code, kErrDamagedDict);
    EXPECT_EQ(find(words.back(), entry), -1) << "the buffer no longer holds the page it held";
    setFdCalls(nullptr);
    EXPECT_EQ(find(words.front(), entry), 0);
    EXPECT_EQ(find(words.back(), entry), 0);
}

TEST_F(MainDicTest, InformationBlocksGiveExplanationsPartnersAndReplacements) {
    MainDicSource source;
    spellwriter::InfoData teach;
    teach.explanations.push_back({0, codes("지식을 알려 주다.")});
    teach.partners.push_back({0, codes("가리키다")});
    spellwriter::InfoData days;
    days.replacements.push_back({kReplacementMessageBase + 2, codes("며칠")});
    days.notes.push_back({3, codes("&몇 날")});
    source.infos = {teach, days};
    source.stems = {stem("가르치", {14}, 2, 0), stem("몇일", {0x82}, 0, 1), stem("가리키", {14})};
    openWith(source);
    int mode = 0;
    WordInfo info;
    EXPECT_EQ(getWordInfo(terminated("가르치다").data(), info, mode), 2);
    EXPECT_EQ(utf8Of(info.lemma), "가르치다");
    EXPECT_EQ(mode, 2);
    ASSERT_EQ(info.block.items.size(), 2u);
    EXPECT_EQ(utf8Of(info.block.items[0].text), "지식을 알려 주다.");
    EXPECT_EQ(utf8Of(info.block.items[1].text), "가리키다");
    EXPECT_EQ(info.block.counts[kInfoPartners], 1);
    EXPECT_EQ(getWordInfo(terminated("몇 일").data(), info, mode), 1);
    ASSERT_EQ(info.block.replacements.size(), 1u);
    EXPECT_EQ(utf8Of(info.block.replacements[0].text), "며칠");
    EXPECT_EQ(info.block.replacements[0].tag, kReplacementMessageBase + 2);
    ASSERT_EQ(info.block.items.size(), 1u);
    EXPECT_EQ(info.block.items[0].text[0], 0xB6) << "a leading & stands for the code 0xB6";
    EXPECT_EQ(info.block.items[0].tag, 3);
    EXPECT_EQ(getWordInfo(terminated("가리키다").data(), info, mode), 0) << "known, without a block";
    EXPECT_EQ(getWordInfo(terminated("가르치").data(), info, mode), -1);
}

TEST(InfoBlock, HeadsAndItemsMustStayInsideTheBlock) {
    struct Case {
        const char* name;
        std::vector<uint8_t> start;
    };
    const Case cases[] = {
        {"a group inside the heads", {0x00, 0x00, 0x11, 0x00}},
        {"an item past the end", {0x00, 0x00, 0xF1, 0x0F}},
        {"a text past the end", {0x00, 0x00, 0xE1, 0x0F}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kInfoBlockBytes> block{};
        std::copy(c.start.begin(), c.start.end(), block.begin());
        block[kInfoBlockBytes - 2] = 0xFF; // the last item's length
        InfoBlock out;
        EXPECT_FALSE(decodeInfoBlock(block, true, out)) << c.name;
    }
}

// The installation's dictionary: every stem the sources give is found with its category and level.
TEST_F(MainDicTest, TheInstalledDictionaryHoldsEverySourceStem) {
    const std::string lib = std::string(QEL_INSTALL_DIR) + "/lib/";
    const std::string data = std::string(QEL_SOURCE_DIR) + "/data/spell/";
    spellwriter::CompiledSources sources;
    std::string error;
    ASSERT_TRUE(spellwriter::compileSpellSources(
        {"/usr/share/hunspell/ko.dic", data + "ko_categories.txt", data + "main_extra.txt", data + "info.txt"}, sources,
        error))
        << error;
    EXPECT_GT(sources.stems.size(), 50000u);
    for (int slot : {kSlotMainDic, kSlotInfo, kSlotWarning}) {
        std::ifstream in(lib + spellSlotFile(slot), std::ios::binary);
        ASSERT_TRUE(in) << spellSlotFile(slot);
        writeBytes(slot, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    ASSERT_EQ(openMainDic(), 0);
    EXPECT_TRUE(isSpellDicV11());
    int missing = 0;
    for (const spellwriter::SourceStem& s : sources.stems) {
        DicEntryInfo entry;
        if (find(s.stem.word, entry, true) != 0) {
            if (++missing < 10)
                ADD_FAILURE() << utf8Of(s.stem.word) << " is missing";
            continue;
        }
        const spellwriter::StemItem& item = s.stem.items[0];
        const auto end = entry.categories.begin() + entry.categoryCount;
        const auto at = std::find(entry.categories.begin(), end, item.category & kItemCategoryMask);
        EXPECT_NE(at, end) << utf8Of(s.stem.word) << " lacks category " << int(item.category);
        if (item.level > 0) {
            EXPECT_EQ(entry.confusableLevel, item.level) << utf8Of(s.stem.word);
        }
    }
    EXPECT_EQ(missing, 0);
}

} // namespace
} // namespace qel::test

/*
 * Lays out dictionary files in memory, then replaces each on disk as a whole. For the main
 * dictionary, repeated stems are merged, sorted downward and packed into fixed-size pages, where
 * an entry shares leading codes with the one before. Entries hold offsets into the information
 * file, so its blocks are laid out first. The trie part sorts words by their units, emits nodes in
 * preorder and links siblings by distance afterwards. Scrambling comes last in both, since it
 * changes the bytes in place. Failures return false with a message.
 */
#include "devtools/spell_dic_writer.h"

#include "base/byte_order.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "lang/syll_prefix_code.h"

#include <algorithm>
#include <map>

namespace qel::spellwriter {

namespace {

// Words descend, compared as unsigned codes; a word sorts after every longer word it begins.
bool sortsBefore(const std::vector<TextCode>& a, const std::vector<TextCode>& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

// Brings the stems of one word together. Marks are united; for items of the same category the
// higher level wins and the first information index that is not negative stays. Level 1 without
// information and level 3 with index 7 thus give level 3 with index 7.
std::vector<Stem> mergedStems(const std::vector<Stem>& stems) {
    std::map<std::vector<TextCode>, Stem> byWord;
    for (const Stem& s : stems) {
        Stem& merged = byWord[s.word];
        // The map has just made an empty stem for a new word, and its empty word tells it from one
        // already filled.
        if (merged.word.empty()) {
            merged = s;
            continue;
        }
        merged.confusable |= s.confusable;
        for (uint8_t m : s.marks) {
            if (std::find(merged.marks.begin(), merged.marks.end(), m) == merged.marks.end())
                merged.marks.push_back(m);
        }
        for (const StemItem& item : s.items) {
            auto same = [&](const StemItem& i) { return i.category == item.category; };
            auto found = std::find_if(merged.items.begin(), merged.items.end(), same);
            if (found == merged.items.end()) {
                merged.items.push_back(item);
            } else {
                found->level = std::max(found->level, item.level);
                if (found->info < 0)
                    found->info = item.info;
            }
        }
    }
    std::vector<Stem> out;
    for (auto& [word, stem] : byWord)
        out.push_back(std::move(stem));
    // The map runs upward, but the pages need the downward order, in which a word follows the
    // longer ones it begins.
    std::sort(out.begin(), out.end(), [](const Stem& a, const Stem& b) { return sortsBefore(a.word, b.word); });
    return out;
}

// --- Information file.

bool putGroup(std::vector<uint8_t>& block, std::size_t headAt, const std::vector<InfoText>& items, bool withValue,
              std::string& error) {
    // The comma operator sets the message and then yields false, a form used for failures
    // throughout this code.
    if (items.size() > 15)
        return error = "more than 15 items in an information group", false;
    // Stored before the items are appended, because the block's size at this moment is the place
    // where they start. An empty group gets a head with count 0.
    storeLe16(&block[headAt], makeInfoGroupHead(static_cast<int>(items.size()), static_cast<int>(block.size())));
    for (const InfoText& item : items) {
        const std::vector<uint8_t> text = encodeSyllPrefix(item.text);
        if (text.size() > 255)
            return error = "an information text longer than 255 bytes", false;
        // The length takes one byte, hence the limit of 255, and counts encoded bytes, not the
        // codes of the text.
        block.push_back(static_cast<uint8_t>(text.size()));
        // With values, a category byte and a 16-bit tag, high byte first, stand before the text;
        // otherwise the tag alone does, cut to one byte.
        block.push_back(static_cast<uint8_t>(withValue ? item.category : item.tag));
        if (withValue)
            appendBe16(block, static_cast<uint16_t>(item.tag));
        block.insert(block.end(), text.begin(), text.end());
    }
    return true;
}

bool makeInfoBlock(const InfoData& info, bool v11, std::vector<uint8_t>& block, std::string& error) {
    // The heads get their room first so that the texts land behind them; the calls below fill the
    // heads at bytes 0, 2, 4 and 6.
    block.assign(2 * kInfoGroupCount, 0);
    if (!putGroup(block, 0, info.replacements, v11, error) || !putGroup(block, 2, info.explanations, false, error) ||
        !putGroup(block, 4, info.notes, false, error) || !putGroup(block, 6, info.partners, false, error))
        return false;
    if (block.size() > kInfoBlockBytes)
        return error = "an information block over 256 bytes", false;
    // Zero filling gives the blocks one size and makes equal information equal byte for byte, so
    // that writeMainDic can store it once.
    block.resize(kInfoBlockBytes, 0);
    return true;
}

// --- Pages.

bool encodeEntry(const Stem& s, const std::vector<TextCode>& previous, bool v11,
                 const std::vector<uint32_t>& blockOffsets, std::vector<uint8_t>& out, std::string& error) {
    std::size_t shared = 0;
    while (shared < previous.size() && shared < s.word.size() && shared < kMaxSharedCodes &&
           previous[shared] == s.word[shared])
        ++shared;
    // This happens when the word begins the one before it, as the downward order allows: after A B
    // C, the word A B shares 2 codes at first, then 1, and writes B itself.
    if (shared == s.word.size() && shared > 0)
        --shared; // at least one code of its own
    const std::size_t own = s.word.size() - shared;
    if (own > kMaxEntryCodes)
        return error = "a word too long for an entry", false;
    if (s.marks.size() > static_cast<std::size_t>(maxEntryMarks(v11)))
        return error = "too many spacing marks", false;
    if (s.items.size() > static_cast<std::size_t>(kMaxEntryItems))
        return error = "too many categories", false;
    // One item with a level or information switches the whole entry to the variable form, in which
    // the items without either still take a single byte.
    bool withOffsets = false;
    for (const StemItem& item : s.items)
        withOffsets |= item.level > 0 || item.info >= 0;
    uint8_t flags = static_cast<uint8_t>(s.items.size());
    if (withOffsets)
        flags |= kEntryVariableItems;
    if (v11) {
        // Two marks give 2 << 6 = 128 here and 2 << 5 = 64 in the other form, which stores nothing
        // about confusable words.
        flags |= static_cast<uint8_t>(s.marks.size() << 6);
        if (s.confusable)
            flags |= kEntryConfusable;
    } else {
        flags |= static_cast<uint8_t>(s.marks.size() << 5);
    }
    // Pages are filled up with zero bytes, so an entry starting with 0 could not be told from the
    // filling.
    if (flags == 0)
        return error = "an entry with neither categories nor marks", false;
    out.clear();
    out.push_back(flags);
    // Shared codes go in the high half and own codes in the low half: 1 shared and 3 own give
    // 0x13.
    out.push_back(static_cast<uint8_t>(shared << 4 | own));
    for (std::size_t i = shared; i < s.word.size(); ++i)
        appendLe16(out, s.word[i]);
    out.insert(out.end(), s.marks.begin(), s.marks.end());
    for (const StemItem& item : s.items) {
        // Blocks lie behind the information file's header, so offset 0 is free to mean no
        // information.
        const uint32_t offset = item.info >= 0 ? blockOffsets[static_cast<std::size_t>(item.info)] : 0;
        if (withOffsets && (offset != 0 || item.level > 0)) {
            out.push_back(static_cast<uint8_t>((item.category & kItemCategoryMask) | kItemHasOffset));
            appendLe32(out, makeInfoOffset(offset, item.level));
        } else {
            out.push_back(item.category & kItemCategoryMask);
        }
    }
    return true;
}

} // namespace

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    if (!replaceFileAtomically(path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); }))
        return error = "cannot write " + path, false;
    return true;
}

bool writeMainDic(const MainDicSource& source, const std::string& dicPath, const std::string& infoPath,
                  std::string& error) {
    const bool v11 = source.version == "1.1";
    // The information file: identical blocks are stored once.
    std::vector<uint8_t> info;
    DicHeader infoHeader;
    infoHeader.magic = dicMagicWithVersion(DicKind::Info, source.version);
    infoHeader.id = source.infoId;
    const auto infoHead = packDicHeader(DicKind::Info, infoHeader);
    info.assign(infoHead.begin(), infoHead.end());
    std::vector<uint32_t> blockOffsets;
    std::map<std::vector<uint8_t>, uint32_t> stored;
    for (const InfoData& data : source.infos) {
        std::vector<uint8_t> block;
        if (!makeInfoBlock(data, v11, block, error))
            return false;
        // Offers the current end of the file as the block's offset. If the same block is already
        // stored, the map keeps and returns the earlier offset. Either way blockOffsets gains one
        // value, so it can be indexed by a stem item's info.
        auto [at, added] = stored.emplace(block, static_cast<uint32_t>(info.size()));
        if (added)
            info.insert(info.end(), block.begin(), block.end());
        blockOffsets.push_back(at->second);
    }
    const std::vector<Stem> stems = mergedStems(source.stems);
    // Pages: each starts with a word the 11 codes of its index entry hold whole.
    std::vector<std::vector<uint8_t>> pages;
    std::vector<std::size_t> pageStarts;
    std::vector<uint8_t> page;
    std::vector<uint8_t> entry;
    // Fills a page as far as it goes, then falls back to the last place where the next word is
    // short enough to open a page. If stems 0 to 40 fit, stem 40 has 5 codes and stem 41 has 14,
    // the page ends after stem 39 and stem 40 opens the next.
    for (std::size_t first = 0; first < stems.size();) {
        // Only the very first stem can fail here, since later pages start where the break test
        // below has passed.
        if (stems[first].word.size() > static_cast<std::size_t>(kPageIndexWordCodes))
            return error = "a page would start with a word over 11 codes", false;
        page.clear();
        // Sharing starts afresh, so a page can be decoded without the one before it.
        std::vector<TextCode> previous;
        std::size_t breakAt = first, breakSize = 0;
        for (std::size_t i = first; i < stems.size(); ++i) {
            if (!encodeEntry(stems[i], previous, v11, blockOffsets, entry, error))
                return false;
            // The extra byte leaves at least one zero behind the last entry, a value that no entry
            // starts with.
            if (page.size() + entry.size() + 1 > kMainPageSize)
                break;
            page.insert(page.end(), entry.begin(), entry.end());
            previous = stems[i].word;
            if (i + 1 == stems.size() || stems[i + 1].word.size() <= static_cast<std::size_t>(kPageIndexWordCodes)) {
                breakAt = i + 1;
                breakSize = page.size();
            }
        }
        // Either the first entry alone is too large, or the page filled up before a short enough
        // word came to open the next one.
        if (breakAt == first)
            return error = "no page break fits", false;
        // Entries past the break are cut off and encoded again for the next page, where the first
        // of them shares no codes.
        page.resize(breakSize);
        page.resize(kMainPageSize, 0);
        pageStarts.push_back(first);
        pages.push_back(page);
        first = breakAt;
    }
    // The page count is a 16-bit header field, and the page number serves as a 16-bit scrambling
    // key.
    if (pages.size() > 0xFFFF)
        return error = "too many pages", false;
    DicHeader h;
    h.magic = dicMagicWithVersion(DicKind::Main, source.version);
    h.id = source.id;
    for (const Stem& s : stems)
        h.longestWord = std::max<uint16_t>(h.longestWord, static_cast<uint16_t>(s.word.size()));
    h.pageCount = static_cast<uint16_t>(pages.size());
    h.firstPageOffset = static_cast<uint32_t>(kDicHeaderSize + pages.size() * kPageIndexEntrySize);
    const auto head = packDicHeader(DicKind::Main, h);
    std::vector<uint8_t> dic(head.begin(), head.end());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::vector<uint8_t> entry(kPageIndexEntrySize, 0);
        const std::vector<TextCode>& word = stems[pageStarts[p]].word;
        // The codes start at byte 2; the two bytes before them and the room behind a shorter word
        // stay zero until the scrambling.
        for (std::size_t i = 0; i < word.size() && i < static_cast<std::size_t>(kPageIndexWordCodes); ++i)
            storeLe16(&entry[2 + 2 * i], word[i]);
        // The page number is the key for the index entry and, below, for the page itself, so pages
        // cannot change places after this.
        scrambleWords(entry, static_cast<uint16_t>(p));
        dic.insert(dic.end(), entry.begin(), entry.end());
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        scrambleWords(pages[p], static_cast<uint16_t>(p));
        dic.insert(dic.end(), pages[p].begin(), pages[p].end());
    }
    // The information file is replaced only after the dictionary has been written.
    return writeWholeFile(dicPath, dic, error) && writeWholeFile(infoPath, info, error);
}

// --- Tries.

namespace {

// Holds the words and the nodes made from them for one node form. When emit fails, the reason is
// in error and the nodes are incomplete.
struct TrieBuilder {
    TrieForm form;
    std::vector<TrieWord> words; // sorted by key, unique
    std::vector<uint8_t> nodes;
    std::string error;

    std::size_t nodeSize() const { return form == TrieForm::Node4 ? kTrieNode4Size : kTrieNode6Size; }
    // Order and equality go by this value, so in Node8 words whose units fold alike become one.
    uint16_t key(uint16_t unit) const { return form == TrieForm::Node8 ? foldTrieCode(unit) : unit; }
    // Units with the top bit set are written as they came, although key folds them for comparison.
    uint16_t stored(uint16_t unit) const {
        return form == TrieForm::Node8 && !(unit & 0x8000) ? foldTrieCode(unit) : unit;
    }
    int count() const { return static_cast<int>(nodes.size() / nodeSize()); }

    // Callers pass distance 0, and emit adds the real one later. A word end is stored inverted:
    // the bit is set where no word ends.
    void putNode(int at, uint16_t unit, int distance, bool wordEnd, bool notFirst, const TrieWord* end) {
        uint8_t* p = nodes.data() + static_cast<std::size_t>(at) * nodeSize();
        storeLe16(p, stored(unit));
        if (form == TrieForm::Node8) {
            p[2] = static_cast<uint8_t>(distance);
            // The mask keeps the word's own flags out of the top two bits of the byte.
            p[3] = static_cast<uint8_t>((wordEnd ? 0 : kNode8NoWordEnd) | (notFirst ? kNode8NotFirstChild : 0) |
                                        (end ? end->flags & 0x3F : 0));
            storeLe16(p + 4, end ? end->value : 0);
        } else if (form == TrieForm::Node14) {
            storeLe16(p + 2, static_cast<uint16_t>(distance | (notFirst ? kNode14NotFirstChild : 0) |
                                                   (wordEnd ? 0 : kNode14NoWordEnd)));
            storeLe16(p + 4, end ? end->value : 0);
        } else {
            storeLe16(p + 2,
                      static_cast<uint16_t>(distance | (end && end->entryFlag ? kNode4EntryFlag : 0) |
                                            (notFirst ? kNode4NotFirstChild : 0) | (wordEnd ? 0 : kNode4NoWordEnd)));
        }
    }

    int maxDistance() const {
        return form == TrieForm::Node8 ? 0xFF : form == TrieForm::Node14 ? kNode14DistanceMask : kNode4DistanceMask;
    }

    // The nodes of words [lo, hi), which share their first `depth` units, as siblings.
    // firstIsFirstChild: the first of them directly follows its parent.
    bool emit(std::size_t lo, std::size_t hi, std::size_t depth, bool firstIsFirstChild, bool linkSiblings) {
        // Needs sorted words without duplicates, each longer than depth. A word that ends at a
        // node sorts before those that go on, so it can only be the first of its run, and
        // childFrom skips it. For ab, abc and abd the nodes are a, b, c, d; b ends ab, and c gets
        // distance 1 to reach d.
        std::vector<int> starts;
        for (std::size_t i = lo; i < hi;) {
            const uint16_t k = key(words[i].units[depth]);
            std::size_t j = i;
            while (j < hi && key(words[j].units[depth]) == k)
                ++j;
            const int at = count();
            nodes.resize(nodes.size() + nodeSize());
            const TrieWord* end = words[i].units.size() == depth + 1 ? &words[i] : nullptr;
            putNode(at, words[i].units[depth], 0, end != nullptr, !(firstIsFirstChild && starts.empty()), end);
            starts.push_back(at);
            const std::size_t childFrom = end ? i + 1 : i;
            if (childFrom < j && !emit(childFrom, j, depth + 1, true, true))
                return false;
            i = j;
        }
        // Trees reached through the index stand alone, so their top nodes keep distance 0.
        if (!linkSiblings)
            return true;
        // Distances wait until the subtrees are out, since only then are the starts known. The
        // pointer is taken anew because the nodes may have moved while growing; the last sibling
        // keeps 0.
        for (std::size_t s = 0; s + 1 < starts.size(); ++s) {
            const int distance = starts[s + 1] - starts[s];
            if (distance > maxDistance())
                return error = "a sibling distance does not fit the node form", false;
            uint8_t* p = nodes.data() + static_cast<std::size_t>(starts[s]) * nodeSize();
            if (form == TrieForm::Node8)
                p[2] = static_cast<uint8_t>(distance);
            else
                storeLe16(p + 2, static_cast<uint16_t>(loadLe16(p + 2) | distance));
        }
        return true;
    }
};

} // namespace

bool buildTrie(TrieForm form, std::vector<TrieWord> words, BuiltTrie& out, std::string& error) {
    TrieBuilder b{form, {}, {}, {}};
    for (TrieWord& w : words) {
        // An empty word has no first unit, which the index and emit read without asking.
        if (w.units.empty())
            continue;
        if (form == TrieForm::Node8) {
            // Capitals of an English word go into its value, bit k - 1 for the k-th letter.
            const uint16_t c0 = w.units[0];
            // Units are compared and mostly stored folded, so capitals are kept apart: aBC sets
            // bits 1 and 2, value 6. This replaces the caller's value, and capitals after the 16th
            // unit are not recorded.
            if (c0 < 0x80 && ((c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z')) {
                w.value = 0;
                for (std::size_t k = 0; k < w.units.size() && k < 16; ++k) {
                    if (w.units[k] >= 'A' && w.units[k] <= 'Z')
                        w.value |= static_cast<uint16_t>(1u << k);
                }
            }
        }
        b.words.push_back(std::move(w));
    }
    auto keys = [&](const TrieWord& w) {
        std::vector<uint16_t> k;
        for (uint16_t u : w.units)
            k.push_back(b.key(u));
        return k;
    };
    // The sort is stable, so among words with equal keys the first one given survives the erase
    // below, with its value and flags.
    std::stable_sort(b.words.begin(), b.words.end(),
                     [&](const TrieWord& x, const TrieWord& y) { return keys(x) < keys(y); });
    b.words.erase(std::unique(b.words.begin(), b.words.end(),
                              [&](const TrieWord& x, const TrieWord& y) { return keys(x) == keys(y); }),
                  b.words.end());
    out = BuiltTrie{};
    if (form == TrieForm::Node4) {
        // This form gets no index; its first level is linked as siblings, starting at node 0.
        if (!b.emit(0, b.words.size(), 0, false, true))
            return error = b.error, false;
    } else {
        // One index entry and one root for each first code.
        for (std::size_t i = 0; i < b.words.size();) {
            const uint16_t k = b.key(b.words[i].units[0]);
            std::size_t j = i;
            while (j < b.words.size() && b.key(b.words[j].units[0]) == k)
                ++j;
            appendLe16(out.index, b.stored(b.words[i].units[0]));
            // The tree's number is the node count before emit. It is narrowed here, ahead of the
            // check on the total, so out must not be used after a false result.
            appendLe16(out.index, static_cast<uint16_t>(b.count()));
            if (!b.emit(i, j, 0, false, false))
                return error = b.error, false;
            i = j;
        }
        out.indexCount = static_cast<int>(out.index.size() / kTrieIndexEntrySize);
    }
    if (b.count() > 0xFFFF)
        return error = "too many trie nodes", false;
    out.nodeCount = b.count();
    out.nodes = std::move(b.nodes);
    return true;
}

bool writeWarnDic(const std::vector<WarnWord>& words, uint16_t entryTag, const std::string& path, std::string& error) {
    std::vector<TrieWord> trieWords;
    for (const WarnWord& w : words)
        trieWords.push_back({w.word, 0, static_cast<uint8_t>(w.replacementMode ? kWarnReplacementMode : 0), false});
    BuiltTrie trie;
    if (!buildTrie(TrieForm::Node8, trieWords, trie, error))
        return false;
    DicHeader h;
    h.magic = dicMagic(DicKind::Warning);
    h.entryTag = entryTag;
    int wordEnds = 0;
    // Merged duplicates can make the word list longer than the trie's content, so word ends are
    // counted from the flag byte at offset 3 of each node. This must come before appendTrie
    // scrambles the nodes.
    for (int i = 0; i < trie.nodeCount; ++i)
        wordEnds += !(trie.nodes[static_cast<std::size_t>(i) * kTrieNode6Size + 3] & kNode8NoWordEnd);
    h.wordCount = static_cast<uint16_t>(wordEnds);
    h.indexCount = static_cast<uint16_t>(trie.indexCount);
    h.nodeCount = static_cast<uint16_t>(trie.nodeCount);
    const auto head = packDicHeader(DicKind::Warning, h);
    std::vector<uint8_t> file(head.begin(), head.end());
    appendTrie(file, trie);
    return writeWholeFile(path, file, error);
}

// Scrambles the caller's trie in place, so append a trie once and read its bytes beforehand. The
// nodes go first and the index follows them.
void appendTrie(std::vector<uint8_t>& file, BuiltTrie& trie) {
    scrambleWords(trie.nodes, kTableKeyNumber);
    scrambleWords(trie.index, kTableKeyNumber);
    file.insert(file.end(), trie.nodes.begin(), trie.nodes.end());
    file.insert(file.end(), trie.index.begin(), trie.index.end());
}

} // namespace qel::spellwriter

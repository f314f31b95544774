// Trie search: the first-character index and the walkers over the three node forms, leaving the
// matched text and the longest word end in the engine's match state. No walk reads a node outside
// the range it was given or the table it was handed.
#include "base/byte_order.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>

namespace qel {

namespace {

// One node of any form as the walk needs it.
struct TrieNode {
    uint16_t code = 0;
    int distance = 0; // to the next sibling; 0 = last sibling
    bool wordEnd = false;
    bool notFirstChild = false;
    bool entryFlag = false;
};

// Only the code, the distance byte and the flag byte are decoded; bytes 4 and 5 stay with the
// caller. The index is not checked here, so walkers test it against their range first.
TrieNode readNode8(std::span<const uint8_t> nodes, int i) {
    const uint8_t* p = nodes.data() + static_cast<std::size_t>(i) * kTrieNode6Size;
    return {loadLe16(p), p[2], !(p[3] & kNode8NoWordEnd), (p[3] & kNode8NotFirstChild) != 0, false};
}

// The distance shares its 16-bit word with the two flags, so it must be masked before it is used
// as a step.
TrieNode readNode14(std::span<const uint8_t> nodes, int i) {
    const uint8_t* p = nodes.data() + static_cast<std::size_t>(i) * kTrieNode6Size;
    const uint16_t w = loadLe16(p + 2);
    return {loadLe16(p), w & kNode14DistanceMask, !(w & kNode14NoWordEnd), (w & kNode14NotFirstChild) != 0, false};
}

// The 4-byte form has no value bytes. It is the only form that fills entryFlag.
TrieNode readNode4(std::span<const uint8_t> nodes, int i) {
    const uint8_t* p = nodes.data() + static_cast<std::size_t>(i) * kTrieNode4Size;
    const uint16_t w = loadLe16(p + 2);
    return {loadLe16(p), w & kNode4DistanceMask, !(w & kNode4NoWordEnd), (w & kNode4NotFirstChild) != 0,
            (w & kNode4EntryFlag) != 0};
}

TrieMatchState& match() {
    return spellEngine().trieMatch;
}

// The collected units are left as they were; the zeroed lengths alone make them stale.
void startMatch() {
    TrieMatchState& m = match();
    m.length = 0;
    m.longestEnd = 0;
    m.endFlag = 0;
}

// Units past kTrieMatchLimit are dropped without stopping the walk, so a long key can still match
// while its collected text is cut.
void collect(uint16_t unit) {
    TrieMatchState& m = match();
    if (m.length < kTrieMatchLimit)
        m.collected[static_cast<std::size_t>(m.length++)] = unit;
}

// The walk of the two 6-byte forms over 16-bit codes. fold maps a code to what compares.
template <typename Read, typename Fold>
int walkCodes(std::span<const uint8_t> nodes, int first, int last, const TextCode* key, int& nodeOut, bool skipBlanks,
              Read read, Fold fold) {
    startMatch();
    const int count = static_cast<int>(nodes.size() / kTrieNode6Size);
    // A range that reaches past the table is cut to the last whole node.
    last = std::min(last, count - 1);
    int cur = first;
    int matched = -1;
    bool movedDown = false;
    int i = 0;
    while (true) {
        // Skipped blanks still advance i, so the returned length counts them, trailing ones
        // included.
        while (skipBlanks && key[i] == ' ')
            ++i;
        if (key[i] == 0)
            break;
        const uint16_t unit = fold(key[i]);
        while (true) {
            // Distances come from the table itself, so the position is tested before every read.
            if (cur < 0 || cur > last)
                return 0;
            const TrieNode node = read(nodes, cur);
            const uint16_t code = fold(node.code);
            // After a step down, cur is merely the node after the parent. If that node is marked
            // as not a first child, the parent has no children and the key runs on past the
            // branch.
            if (node.notFirstChild && movedDown)
                return 0;
            if (code == unit) {
                // The node's own code is kept, not the key's, so the match shows the dictionary's
                // form where folding made the two equal.
                collect(node.code);
                // This survives a later failure: a walk that returns 0 still leaves its longest
                // word prefix for getTrieMatch.
                if (node.wordEnd)
                    match().longestEnd = match().length;
                matched = cur;
                break;
            }
            // Siblings stand in ascending folded order, so a smaller key unit cannot occur further
            // on.
            if (node.distance == 0 || unit < code)
                return 0;
            cur += node.distance;
            movedDown = false;
        }
        ++i;
        cur = matched + 1;
        movedDown = true;
    }
    // matched is still -1 for a key that is empty or all skipped blanks.
    if (matched < 0 || !read(nodes, matched).wordEnd)
        return 0;
    nodeOut = matched;
    return i;
}

} // namespace

uint16_t findTrieIndex(std::span<const uint8_t> index, int count, uint16_t code) {
    // Clearing this first keeps a failed lookup, after which no walk runs, from showing the
    // previous word's match.
    match().longestEnd = 0;
    count = std::min(count, static_cast<int>(index.size() / kTrieIndexEntrySize));
    // Key and entries are folded alike, so the binary search needs the index sorted by folded
    // code.
    const uint16_t key = foldTrieCode(code);
    int low = 0, high = count - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const uint8_t* p = index.data() + static_cast<std::size_t>(mid) * kTrieIndexEntrySize;
        const uint16_t entry = foldTrieCode(loadLe16(p));
        if (entry == key)
            return loadLe16(p + 2);
        if (entry < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return kNoTrieNode;
}

int walkTrie8(std::span<const uint8_t> nodes, int first, int last, const TextCode* key, int& nodeOut) {
    const int n = walkCodes(nodes, first, last, key, nodeOut, true, readNode8, foldTrieCode);
    TrieMatchState& m = match();
    if (n > 0 && m.length > 0 && (m.collected[0] | 0x20) >= 'a' && (m.collected[0] | 0x20) <= 'z') {
        // Bit k of the end node's last two bytes makes the letter k a capital: the value 5 (bits 0
        // and 2) turns "abc" into "AbC". Only the first 16 letters have a bit.
        const uint16_t capitals = loadLe16(nodes.data() + static_cast<std::size_t>(nodeOut) * kTrieNode6Size + 4);
        for (int k = 0; k < m.length && k < 16; ++k) {
            uint16_t& c = m.collected[static_cast<std::size_t>(k)];
            if ((capitals >> k & 1) && c >= 'a' && c <= 'z')
                c = static_cast<uint16_t>(c - 32);
        }
    }
    return n;
}

// Unlike walkTrie8, blanks are matched like other codes and nothing is folded.
int walkTrie14(std::span<const uint8_t> nodes, int first, int last, const TextCode* key, int& nodeOut) {
    return walkCodes(nodes, first, last, key, nodeOut, false, readNode14, [](uint16_t c) { return c; });
}

int walkQcorrTrie(std::span<const uint8_t> nodes, int first, const uint16_t* key) {
    startMatch();
    TrieMatchState& m = match();
    const int last = static_cast<int>(nodes.size() / kTrieNode4Size) - 1;
    int cur = first;
    int matched = -1;
    bool movedDown = false;
    int i = 0;
    for (; key[i] != 0; ++i) {
        const uint16_t unit = key[i];
        while (true) {
            if (cur < 0 || cur > last)
                return 0;
            const TrieNode node = readNode4(nodes, cur);
            if (node.notFirstChild && movedDown)
                return 0;
            if (node.code == unit) {
                // One 16-bit unit holds two bytes, collected as separate entries: 0x4142 gives
                // 0x41 and 0x42. A wildcard low byte adds no entry.
                collect(node.code >> 8);
                if ((node.code & 0xFF) != kTrieWildcard)
                    collect(node.code & 0xFF);
                if (node.wordEnd) {
                    m.longestEnd = m.length;
                    m.endFlag = node.entryFlag;
                }
                matched = cur;
                break;
            }
            if ((node.code & 0xFF) == kTrieWildcard && node.code >> 8 == unit >> 8) {
                // The wildcard stands for this unit: its high byte is the next entry, and a word
                // ending there ends one entry further; the walk looks on for an exact sibling.
                if (m.length < kTrieMatchLimit) {
                    // The length is not advanced, because the wildcard is not the path walked. An
                    // exact sibling found later has the same high byte and rewrites this entry
                    // with the same value.
                    m.collected[static_cast<std::size_t>(m.length)] = node.code >> 8;
                    if (node.wordEnd) {
                        m.longestEnd = m.length + 1;
                        m.endFlag = node.entryFlag;
                    }
                }
            }
            if (node.distance == 0 || unit < node.code)
                return 0;
            cur += node.distance;
            movedDown = false;
        }
        cur = matched + 1;
        movedDown = true;
    }
    // A word reached through a wildcard alone returns 0 here and shows only in longestEnd and
    // endFlag.
    if (matched < 0 || !readNode4(nodes, matched).wordEnd)
        return 0;
    return i;
}

// The view lies in the shared match state, so the next walk overwrites it. It ends at the longest
// word end, which may come before the last unit collected.
std::span<const uint16_t> getTrieMatch() {
    const TrieMatchState& m = match();
    return std::span(m.collected).first(static_cast<std::size_t>(std::min(m.longestEnd, kTrieMatchLimit)));
}

int getTrieMatchLen() {
    return match().longestEnd;
}

int getTrieEndFlag() {
    return match().endFlag;
}

} // namespace qel

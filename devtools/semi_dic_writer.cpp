/*
 * Finds the keys that type Hangul words and packs them into two scrambled tries in one block of
 * file bytes. The keyboard tables come from asking the input method what each printable key gives;
 * a word's keys are read from them and then proved by converting them back. Key sequences are
 * reversed, cut into two-key units and gathered in a tree, which is flattened in preorder behind
 * an index of its top level. The file step reads its counts off the finished sections, so both
 * must be built first.
 */
#include "devtools/semi_dic_writer.h"

#include "base/byte_order.h"
#include "lang/quick_correct.h"
#include "lang/spell/spell_dic_format.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"

#include <algorithm>
#include <map>
#include <memory>

namespace qel::semiwriter {

namespace {

constexpr int kNoJamo = 0;
constexpr int kJamoNumbers = 32; // consonants 1-30, vowels 1-21
// Node numbers go into 16-bit index fields and the node count into a 16-bit header field, so
// numbers run from 0 to 65,534 and the count reaches 65,535 at most.
constexpr int kMaxNodes = 0xFFFF;
constexpr uint8_t kPad = kTrieWildcard;

// The keys of each jamo on one keyboard: a key of its own where the layout has one (unshifted keys
// first), else two keys that the layout joins.
struct LayoutKeys {
    std::array<std::string, kJamoNumbers> initials;
    std::array<std::string, kJamoNumbers> vowels;
    std::array<std::string, kJamoNumbers> finals;
};

LayoutKeys layoutKeys(bool threeSet) {
    const int keyboard = threeSet ? kKbdHangul3 : kKbdHangul2;
    LayoutKeys keys;
    // The order is a ranking, since the first key to reach a slot keeps it: 'a' is tried before
    // 'A', and the printable characters not listed here follow in code order.
    std::string order = "abcdefghijklmnopqrstuvwxyz0123456789;'/";
    for (char c = '!'; c <= '~'; ++c)
        if (order.find(c) == std::string::npos)
            order += c;
    auto take = [](std::string& slot, char key) {
        if (slot.empty())
            slot = std::string(1, key);
    };
    for (const char key : order) {
        const Jamo j = keyToJamo(keyboard, static_cast<KeyCode>(static_cast<unsigned char>(key)), 0, 0);
        if (j.number >= kJamoNumbers)
            continue;
        std::size_t n = j.number;
        switch (j.kind) {
        // Such a key does not tell its place in the syllable, so it serves the initial and the
        // final table alike.
        case kJamoConsonant:
            take(keys.initials[n], key);
            take(keys.finals[n], key);
            break;
        case kJamoVowel:
        case kJamoMedial:
            take(keys.vowels[n], key);
            break;
        case kJamoInitial:
            take(keys.initials[n], key);
            break;
        case kJamoFinal:
            take(keys.finals[n], key);
            break;
        default:
            break;
        }
    }
    // What no key types alone: two keys the layout joins.
    using Combine = int (*)(int, bool, int, int);
    auto pairs = [keyboard](std::array<std::string, kJamoNumbers>& table, Combine combine) {
        // Pairs are built from this copy of the one-key slots. Reading the table while it fills
        // would let a joined jamo become part of another and give sequences of three keys or more.
        std::array<std::string, kJamoNumbers> single = table;
        for (int a = 1; a < kJamoNumbers; ++a)
            for (int b = 1; b < kJamoNumbers; ++b) {
                const int joined = combine(keyboard, false, a, b);
                // A filled slot keeps its keys, so a single key wins over a pair, and among pairs
                // the one with the lowest first number, then the lowest second.
                if (joined > 0 && joined < kJamoNumbers && table[static_cast<std::size_t>(joined)].empty() &&
                    !single[static_cast<std::size_t>(a)].empty() && !single[static_cast<std::size_t>(b)].empty())
                    table[static_cast<std::size_t>(joined)] =
                        single[static_cast<std::size_t>(a)] + single[static_cast<std::size_t>(b)];
            }
    };
    pairs(keys.initials, combineInitials);
    pairs(keys.vowels, combineVowels);
    pairs(keys.finals, combineFinals);
    return keys;
}

const LayoutKeys& keysOf(bool threeSet) {
    // Both tables are built on the first call, whichever is asked for, and live until the program
    // ends, so the returned reference stays valid.
    static const LayoutKeys twoSet = layoutKeys(false);
    static const LayoutKeys three = layoutKeys(true);
    return threeSet ? three : twoSet;
}

// The 16-bit units of a key sequence: two keys each, the first in the high byte, an odd last key
// with the wildcard.
std::vector<uint16_t> unitsOf(const std::string& keys) {
    std::vector<uint16_t> units;
    // The keys "abc" give 0x6162, then a unit with 0x63 in the high byte and the wildcard in the
    // low one.
    for (std::size_t i = 0; i < keys.size(); i += 2) {
        const uint8_t low = i + 1 < keys.size() ? static_cast<uint8_t>(keys[i + 1]) : kPad;
        units.push_back(static_cast<uint16_t>(static_cast<uint8_t>(keys[i]) << 8 | low));
    }
    return units;
}

struct TrieNode {
    bool wordEnd = false;
    bool flagged = false;
    std::map<uint16_t, std::unique_ptr<TrieNode>> children; // in the order of their units
};

struct NodeWriter {
    std::vector<uint8_t> bytes;
    std::string error;

    int count() const { return static_cast<int>(bytes.size() / kTrieNode4Size); }

    // Writes the node and its subtree in preorder; its sibling distance is filled in by the caller.
    void write(uint16_t unit, const TrieNode& node, bool firstChild) {
        const int at = count();
        if (at >= kMaxNodes) {
            error = "more than 65,535 trie nodes";
            return;
        }
        uint16_t flags = 0;
        if (!node.wordEnd)
            flags |= kNode4NoWordEnd;
        if (node.flagged)
            flags |= kNode4EntryFlag;
        if (!firstChild)
            flags |= kNode4NotFirstChild;
        // Growing the vector can move its storage, so words are reached by node number through
        // wordAt and no pointer is kept across this step.
        bytes.resize(bytes.size() + kTrieNode4Size);
        storeWord(at, 0, unit);
        storeWord(at, 1, flags);
        // Writing the children at once puts the first child at the very next node number, so no
        // link to it is stored.
        writeChildren(node);
    }

    // Each child is followed by its subtree; a child's distance reaches its next sibling.
    void writeChildren(const TrieNode& node) {
        int previous = -1;
        for (const auto& [unit, child] : node.children) {
            const int at = count();
            // The distance is known only now that the previous child's subtree is out: a child at
            // node 5 with two nodes below it has its sibling at 8, hence distance 3. The last
            // child keeps distance 0.
            if (previous >= 0)
                linkSibling(previous, at);
            write(unit, *child, previous < 0);
            previous = at;
            if (!error.empty())
                return;
        }
    }

    void linkSibling(int from, int to) {
        const int distance = to - from;
        if (distance > kNode4DistanceMask) {
            error = "a sibling distance beyond 13 bits";
            return;
        }
        // The distance bits were stored as zero, so OR sets them and leaves the flags above them
        // alone.
        storeWord(from, 1, static_cast<uint16_t>(loadWord(from, 1) | distance));
    }

    uint8_t* wordAt(int node, int word) {
        return bytes.data() + static_cast<std::size_t>(node) * kTrieNode4Size + static_cast<std::size_t>(word) * 2;
    }
    void storeWord(int node, int word, uint16_t value) { storeLe16(wordAt(node, word), value); }
    uint16_t loadWord(int node, int word) { return loadLe16(wordAt(node, word)); }
};

} // namespace

std::string keysOfWord(const std::vector<TextCode>& word, bool threeSet) {
    const LayoutKeys& layout = keysOf(threeSet);
    std::string keys;
    for (const TextCode code : word) {
        JamoTriple t;
        // A final of 0 is a syllable without one and passes; an initial or medial of 0 does not.
        // Numbers past the tables would read outside them.
        if (!splitSyllable(code, t) || t.initial == kNoJamo || t.medial == kNoJamo || t.initial >= kJamoNumbers ||
            t.medial >= kJamoNumbers || t.final >= kJamoNumbers)
            return {};
        const std::string& initial = layout.initials[static_cast<std::size_t>(t.initial)];
        const std::string& vowel = layout.vowels[static_cast<std::size_t>(t.medial)];
        const std::string& final = layout.finals[static_cast<std::size_t>(t.final)];
        if (initial.empty() || vowel.empty() || (t.final != kNoJamo && final.empty()))
            return {};
        keys += initial + vowel + (t.final != kNoJamo ? final : std::string());
    }
    std::vector<TextCode> back;
    // The keys run together with no mark between syllables, so a consonant key could be taken as a
    // final or as the next initial. Converting back shows whether the wanted reading comes out.
    if (!convKeysToHangul(keys, back, threeSet, static_cast<int>(word.size())) || back != word)
        return {};
    return keys;
}

bool buildSemiSection(const std::vector<SemiEntry>& entries, SemiSection& out, std::string& error) {
    out = SemiSection{};
    TrieNode root;
    for (const SemiEntry& e : entries) {
        // An empty sequence would end at the root, which is not written, and yet be counted.
        if (e.keys.empty())
            continue;
        // Pairing starts from the last key typed: "abc" becomes "cba", then the units "cb" and "a"
        // with the wildcard, so the padding falls on the first key typed.
        std::string reversed(e.keys.rbegin(), e.keys.rend());
        TrieNode* node = &root;
        for (const uint16_t unit : unitsOf(reversed)) {
            std::unique_ptr<TrieNode>& child = node->children[unit];
            if (!child)
                child = std::make_unique<TrieNode>();
            node = child.get();
        }
        // Counted before the mark is set, so a repeated sequence adds nothing.
        out.entries += node->wordEnd ? 0 : 1;
        node->wordEnd = true;
        // One flagged duplicate flags the sequence, whatever the order of the entries.
        node->flagged = node->flagged || e.flagged;
    }
    // The top level is reached through the index alone: each first unit is a tree of its own.
    NodeWriter writer;
    std::vector<std::pair<uint16_t, int>> index;
    for (const auto& [unit, child] : root.children) {
        // The tree's number is the node count before it is written. The false below marks its top
        // node as not a first child, and no distance joins it to the next tree.
        index.emplace_back(unit, writer.count());
        writer.write(unit, *child, false);
        if (!writer.error.empty()) {
            error = writer.error;
            return false;
        }
    }
    // The index is searched by the folded unit, which for two ASCII keys is the unit itself.
    std::sort(index.begin(), index.end(),
              [](const auto& a, const auto& b) { return foldTrieCode(a.first) < foldTrieCode(b.first); });
    out.index.resize(index.size() * kTrieIndexEntrySize);
    for (std::size_t i = 0; i < index.size(); ++i) {
        storeLe16(&out.index[i * kTrieIndexEntrySize], index[i].first);
        // The number fits 16 bits because the writer refuses a node numbered 65,535 or above.
        storeLe16(&out.index[i * kTrieIndexEntrySize + 2], static_cast<uint16_t>(index[i].second));
    }
    out.trie = std::move(writer.bytes);
    scrambleWords(out.index, kTableKeyNumber);
    scrambleWords(out.trie, kTableKeyNumber);
    return true;
}

std::vector<uint8_t> semiFileBytes(const SemiSection& twoSet, const SemiSection& threeSet) {
    QcorrSemiHeader header;
    std::vector<uint8_t> body;
    for (const int s : {kQcorrSemiTwoSet, kQcorrSemiThreeSet}) {
        const SemiSection& section = s == kQcorrSemiTwoSet ? twoSet : threeSet;
        const std::size_t i = static_cast<std::size_t>(s);
        // Offsets count from the start of the file. One offset serves the whole section: the trie
        // begins right behind the index, whose length follows from its entry count.
        header.offsets[i] = static_cast<uint32_t>(kQcorrSemiHeaderSize + body.size());
        header.counts[kQcorrSemiIndexSizeField + i] = static_cast<uint16_t>(section.index.size() / kTrieIndexEntrySize);
        // Counted in nodes, not bytes; a trie from buildSemiSection has at most 65,535 of them, so
        // the cast loses nothing.
        header.counts[kQcorrSemiTrieSizeField + i] = static_cast<uint16_t>(section.trie.size() / kTrieNode4Size);
        body.insert(body.end(), section.index.begin(), section.index.end());
        body.insert(body.end(), section.trie.begin(), section.trie.end());
    }
    const auto head = packQcorrSemiHeader(header);
    std::vector<uint8_t> bytes(head.size() + body.size());
    std::copy(head.begin(), head.end(), bytes.begin());
    std::copy(body.begin(), body.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()));
    return bytes;
}

} // namespace qel::semiwriter

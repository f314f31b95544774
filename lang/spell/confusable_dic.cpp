// The confusable-word dictionary "warning.dic": its trie read into memory at the open, the words
// enumerated in trie order (going on from the last one without restarting), and the entry the
// viewer shows for each: base and replacement forms, or the confusable partners.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "lang/spell/affix_dics.h"
#include "lang/spell/spell_engine_state.h"

#include <unistd.h>

namespace qel {

namespace {

WarnDicState& warn() {
    return spellEngine().warnDic;
}

int nodeCount() {
    return static_cast<int>(warn().nodes.size() / kTrieNode6Size);
}

int indexCount() {
    return static_cast<int>(warn().index.size() / kTrieIndexEntrySize);
}

const uint8_t* nodeAt(int i) {
    return warn().nodes.data() + static_cast<std::size_t>(i) * kTrieNode6Size;
}

// The node range [start, end) of an index entry; false for an entry without nodes.
bool entryRange(int entry, int& start, int& end) {
    const uint8_t* p = warn().index.data() + static_cast<std::size_t>(entry) * kTrieIndexEntrySize;
    start = loadLe16(p + 2);
    end = entry + 1 < indexCount() ? loadLe16(p + kTrieIndexEntrySize + 2) : nodeCount();
    end = std::min(end, nodeCount());
    return start < end;
}

// Steps onto node i: pushed, its code appended. False when the stack or the word is full.
bool enter(int i) {
    WarnDicState& w = warn();
    if (w.depth >= kWarnStackDepth || w.depth >= kWarnWordCodes)
        return false;
    w.stack[static_cast<std::size_t>(w.depth)] = i;
    w.word[static_cast<std::size_t>(w.depth++)] = loadLe16(nodeAt(i));
    w.node = i;
    return true;
}

bool endsWord(int i) {
    return !(nodeAt(i)[3] & kNode8NoWordEnd);
}

// Starts the walk at the first node of the index entry from `entry` on that has nodes.
bool startEntry(int entry) {
    WarnDicState& w = warn();
    w.depth = 0;
    for (w.indexEntry = entry; w.indexEntry < indexCount(); ++w.indexEntry) {
        int start = 0;
        if (entryRange(w.indexEntry, start, w.rangeEnd))
            return enter(start);
    }
    return false;
}

// Moves to the next node in preorder: its first child, else the next sibling of it or of the
// nearest ancestor that has one, else the next index entry. False at the end or on damage.
bool step() {
    WarnDicState& w = warn();
    const int next = w.node + 1;
    if (next < w.rangeEnd && !(nodeAt(next)[3] & kNode8NotFirstChild))
        return enter(next);
    while (w.depth > 0) {
        const int top = w.stack[static_cast<std::size_t>(--w.depth)];
        const int distance = nodeAt(top)[2];
        if (distance > 0) {
            if (top + distance >= w.rangeEnd)
                return false;
            return enter(top + distance);
        }
    }
    return startEntry(w.indexEntry + 1);
}

// Walks on to word n; false when the trie ends first or is damaged.
bool enumerateWord(int n) {
    WarnDicState& w = warn();
    if (w.lastWord < 0 || n != w.lastWord + 1) {
        w.lastWord = -1;
        ++w.restarts;
        if (!startEntry(0))
            return false;
    } else if (!step()) {
        return false;
    }
    while (true) {
        if (endsWord(w.node) && ++w.lastWord == n) {
            w.wordLength = w.depth;
            w.lastMode = nodeAt(w.node)[3] & kWarnReplacementMode;
            return true;
        }
        if (!step())
            return false;
    }
}

} // namespace

int openWarnDic() {
    WarnDicState& w = warn();
    if (w.count++ > 0)
        return 0;
    char path[kSpellPathSize];
    const int fd = getSpellPath(kSlotWarning, path) ? openDicFile(path, w.header, DicKind::Warning, nullptr) : -1;
    const bool ok = fd >= 0 && readDicTable(fd, path, w.nodes, w.header.nodeCount * kTrieNode6Size, true) &&
                    readDicTable(fd, path, w.index, w.header.indexCount * kTrieIndexEntrySize, true);
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        w.nodes.release();
        w.index.release();
        w.count = 0;
        return -1;
    }
    w.lastWord = -1;
    return 0;
}

void closeWarnDic() {
    WarnDicState& w = warn();
    if (w.count <= 0 || --w.count > 0)
        return;
    w.count = 0;
    w.nodes.release();
    w.index.release();
    w.lastWord = -1;
}

int warnDicWordCount() {
    return warn().count > 0 ? warn().header.wordCount : 0;
}

int getWarnDicEntry(int n, TextCode* out, std::size_t outCodes, bool partners, std::vector<TextCode>& word) {
    WarnDicState& w = warn();
    if (w.count <= 0 || n < 0 || n >= w.header.wordCount)
        return -1;
    if (word.empty()) {
        if (!enumerateWord(n))
            return -1;
        word.assign(w.word.begin(), w.word.begin() + w.wordLength);
    }
    std::vector<TextCode> key;
    for (TextCode c : word) {
        if (c != ' ')
            key.push_back(c);
    }
    key.push_back(0);
    WordInfo info;
    int mode = w.lastMode;
    if (getWordInfo(key.data(), info, mode) < 0)
        return -1;
    const uint16_t tag = w.header.entryTag & 0xFF;
    std::vector<TextCode> all;
    if (partners) {
        all.push_back(static_cast<TextCode>(1 << 8 | tag));
        const std::size_t count = static_cast<std::size_t>(info.block.counts[kInfoPartners]);
        for (std::size_t i = info.block.items.size() - std::min(count, info.block.items.size());
             i < info.block.items.size(); ++i) {
            if (all.size() > 1)
                all.push_back('/');
            all.insert(all.end(), info.block.items[i].text.begin(), info.block.items[i].text.end());
        }
        all.push_back(0);
    } else {
        all.push_back(static_cast<TextCode>((info.block.replacements.size() + 1) << 8 | tag));
        all.insert(all.end(), info.lemma.begin(), info.lemma.end());
        all.push_back(0);
        for (const InfoItem& form : info.block.replacements) {
            all.insert(all.end(), form.text.begin(), form.text.end());
            all.push_back(0);
        }
    }
    if (out && all.size() <= outCodes)
        std::copy(all.begin(), all.end(), out);
    return static_cast<int>(2 * all.size() + 2);
}

} // namespace qel

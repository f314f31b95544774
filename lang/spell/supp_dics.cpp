// Supplemental dictionaries: ".dax" word lists on special subjects in the dictionary directory,
// chosen by their titles, up to five open at once. Each is an 8-bit-sibling trie whose nodes carry
// the word's categories and spacing marks, or for an English word the places of its capitals.
#include "base/byte_order.h"
#include "base/dir_scan.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "lang/spell/affix_dics.h"
#include "lang/spell/dic_release.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel {

namespace {

constexpr uint8_t kSecondMarkFlag = 0x80;

std::array<SuppSlot, kSuppSlotCount>& slots() {
    return spellEngine().suppSlots;
}

std::string dicDirectory() {
    char path[kSpellPathSize];
    return getSpellPath(kSlotSupplementalDir, path) ? std::string(path) : std::string();
}

// The title of a header: its Johab text as codes, up to the first 0.
std::vector<TextCode> titleOf(const DicHeader& header) {
    std::array<uint8_t, 61> bytes{};
    std::copy(header.title.begin(), header.title.end(), bytes.begin());
    std::array<TextCode, 61> codes{};
    const int n = bytesToCodes(bytes.data(), codes.data());
    return {codes.begin(), codes.begin() + n};
}

bool sameTitle(const std::vector<TextCode>& title, const TextCode* wanted) {
    std::size_t n = 0;
    while (wanted[n] != 0)
        ++n;
    return title.size() == n && std::equal(title.begin(), title.end(), wanted);
}

// Reads the file into the slot's tables; false with the tables freed.
bool loadSlot(SuppSlot& slot) {
    slot.usable = false;
    const std::string path = dicDirectory() + slot.fileName;
    DicHeader header;
    const int fd = openDicFile(path.c_str(), header, DicKind::Supplemental, nullptr);
    const bool ok = fd >= 0 && readDicTable(fd, path.c_str(), slot.nodes, header.nodeCount * kTrieNode6Size, true) &&
                    readDicTable(fd, path.c_str(), slot.index, header.indexCount * kTrieIndexEntrySize, true);
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        slot.nodes.release();
        slot.index.release();
        return false;
    }
    slot.title = titleOf(header);
    slot.title.resize(std::min<std::size_t>(slot.title.size(), kSuppTitleCodes));
    slot.title.push_back(0);
    slot.usable = true;
    return true;
}

void freeSlot(SuppSlot& slot) {
    slot.nodes.release();
    slot.index.release();
    slot = SuppSlot{};
}

// Fills the entry from the node that ends the word.
void fillEntry(const uint8_t* node, bool english, int matched, DicEntryInfo& entry) {
    entry = DicEntryInfo{};
    entry.source = kFromSupplemental;
    entry.stemLength = static_cast<uint32_t>(matched);
    const auto addCategory = [&entry](uint8_t c) {
        if (c != 0 && entry.categoryCount < kMaxCategories)
            entry.categories[static_cast<std::size_t>(entry.categoryCount++)] = c;
    };
    const auto addMark = [&entry](uint8_t m) {
        if (entry.markCount < kMaxEntryMarks)
            entry.marks[static_cast<std::size_t>(entry.markCount++)] = m;
    };
    if (const uint8_t first = node[3] & 0x3F; first != 0)
        addMark(static_cast<uint8_t>((first & 0x0F) | (first >> 4 & 3) << 6));
    if (english)
        return; // the value holds the capitals
    addCategory(node[4]);
    if (node[5] & kSecondMarkFlag)
        addMark(static_cast<uint8_t>((node[5] & 0x1F) | (node[5] >> 5 & 3) << 6));
    else
        addCategory(node[5]);
}

// Calls onFile with the name and title of every readable "*.dax" file of the dictionary directory,
// in the order of their names (the directory's own order differs from one file system to the
// next), until it returns false; the error state is cleared afterwards.
template <typename OnFile>
void forEachSuppFile(OnFile onFile) {
    const std::string dir = dicDirectory();
    std::vector<std::string> names;
    FindRec rec;
    for (int found = findFirstFile(dir + "*.dax", rec, 0); found == 0; found = findNextFile(rec))
        names.push_back(rec.name);
    freeFindRec(rec);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        DicHeader header;
        const int fd = openDicFile((dir + name).c_str(), header, DicKind::Supplemental, nullptr);
        if (fd < 0)
            continue;
        ::close(fd);
        if (!onFile(name, titleOf(header)))
            break;
    }
    resetErrorState();
}

} // namespace

int listSuppDics(const TextCode* title, std::string* fileName, SuggestionCallback onItem) {
    int listed = 0;
    forEachSuppFile([&](const std::string& name, const std::vector<TextCode>& fileTitle) {
        ++listed;
        if (onItem) {
            std::vector<TextCode> item = {' '};
            item.insert(item.end(), fileTitle.begin(), fileTitle.end());
            item.push_back(0);
            onItem(item.data());
        }
        if (!title || !sameTitle(fileTitle, title))
            return true;
        if (fileName)
            *fileName = name;
        return false;
    });
    return listed;
}

int addSuppDic(const TextCode* title) {
    auto free = std::find_if(slots().begin(), slots().end(), [](const SuppSlot& s) { return s.fileName.empty(); });
    if (free == slots().end() || !title || title[0] == 0)
        return -1;
    // Exactly one file may bear the title.
    std::string fileName;
    int bearers = 0;
    forEachSuppFile([&](const std::string& name, const std::vector<TextCode>& fileTitle) {
        if (sameTitle(fileTitle, title)) {
            ++bearers;
            fileName = name;
        }
        return true;
    });
    if (bearers != 1 || fileName.size() > 12)
        return -1;
    free->fileName = fileName;
    if (!loadSlot(*free)) {
        freeSlot(*free);
        return -1;
    }
    return 0;
}

const TextCode* openSuppSlot(int n) {
    if (n < 0 || n >= kSuppSlotCount || slots()[static_cast<std::size_t>(n)].fileName.empty())
        return nullptr;
    SuppSlot& slot = slots()[static_cast<std::size_t>(n)];
    if (!slot.usable && !loadSlot(slot))
        return nullptr;
    return slot.title.data();
}

void closeSuppDic(int n) {
    if (n >= 0 && n < kSuppSlotCount)
        freeSlot(slots()[static_cast<std::size_t>(n)]);
}

void closeSuppDics(bool keepWhileMain) {
    if (keepWhileMain && spellEngine().mainDic.count > 0)
        return;
    for (SuppSlot& slot : slots())
        freeSlot(slot);
}

void releaseSuppSlots() {
    closeSuppDics(false);
}

int findSuppWord(const TextCode* codes, DicEntryInfo& entry) {
    if (!codes || codes[0] == 0)
        return 0;
    for (const SuppSlot& slot : slots()) {
        if (!slot.usable)
            continue;
        const int nodeCount = static_cast<int>(slot.nodes.size() / kTrieNode6Size);
        const int indexCount = static_cast<int>(slot.index.size() / kTrieIndexEntrySize);
        const uint16_t first = findTrieIndex(slot.index.bytes(), indexCount, codes[0]);
        if (first == kNoTrieNode || first >= nodeCount)
            continue;
        int node = 0;
        const int matched = walkTrie8(slot.nodes.bytes(), first, nodeCount - 1, codes, node);
        if (matched <= 0)
            continue;
        const TextCode c0 = foldTrieCode(codes[0]);
        fillEntry(slot.nodes.data() + static_cast<std::size_t>(node) * kTrieNode6Size, c0 >= 'a' && c0 <= 'z', matched,
                  entry);
        return matched;
    }
    return 0;
}

} // namespace qel

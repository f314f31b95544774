// The reader of the compressed dictionary files: `PageIndex` holds the index blocks (a tree of key
// units per block) and finds headwords in them, `Dictionary` adds the page table and the two-page
// text window through which entry texts are read. Every count, span and offset read from a file
// is checked before use: a bad file fails the open, a bad block or page its look-up (error 71).
#pragma once

#include "base/text_code.h"
#include "lang/dict/compressed_dict_format.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

// A file the reader holds open: the descriptor (-1 when none), closed with the object.
class DataFile {
public:
    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    virtual ~DataFile();
    virtual void attach(int fd) { m_fd = fd; }
    int fd() const { return m_fd; }

protected:
    // Closes the descriptor when this object holds one.
    void closeFile();

    int m_fd = -1;
};

struct IndexEntry {
    uint16_t unit = 0;  // odd: an inner node; even: a leaf
    uint32_t value = 0; // an inner node's span, a leaf's place (page << 16 | offset in codes)
};

// The index of a dictionary file: its tail (block count and directory) and one loaded block.
class PageIndex : public DataFile {
public:
    using Block = std::array<IndexEntry, kDictBlockEntries>;

    // Reads the tail of the attached file: false when its blocks cannot lie above `dataStart`.
    bool readTail(long fileSize, long dataStart);
    // Loads block k after checking its tree; a bad or missing block leaves the loaded one as it was.
    bool loadBlock(int k);
    // Forgets the blocks and lets go of the descriptor (the dictionary closes it).
    void clear();

    int blockCount() const { return m_blockCount; }
    int currentBlock() const { return m_current; }
    long baseOffset() const { return m_base; }
    // The directory pair of block k: its first two key units.
    std::array<uint16_t, 2> directoryPair(int k) const;
    const Block& block() const { return m_block; }
    // The entries of the loaded block, root included; the end mark lies at this index.
    int rootSpan() const { return static_cast<int>(m_block[0].value); }
    // The page count the leaves' places are checked against.
    void setPageCount(uint32_t pages) { m_pageCount = pages; }

private:
    bool checkBlock(const Block& block) const;

    int m_blockCount = 0;
    int m_current = -1;
    std::vector<uint16_t> m_directory;
    long m_base = 0;
    uint32_t m_pageCount = 0;
    Block m_block{};
};

// Looks a word up in the index in the current key mode: the entry number of its leaf in the block
// it loaded, or -1. An exact search needs every key unit equal; a prefix search also takes the
// first headword that the word begins.
int findKey(PageIndex& index, const TextCode* word, bool prefix);

// The headword of an entry of the loaded block, rebuilt from the key units of its tree path.
std::vector<TextCode> entryHeadword(const PageIndex& index, int entry);

class Dictionary : public DataFile {
public:
    static constexpr int kNoPage = INT_MAX;
    // Codes in the window: two halves of a page each and a spare that tells whether text follows.
    static constexpr std::size_t kWindowCodes = 2 * kDictPageCodes + 1;

    ~Dictionary() override;
    void attach(int fd) override;

    // Opens the file in mode 255 (Latin) or 256 (Hangul); the mode becomes the program's key mode.
    bool open(int mode, const std::string& path);
    // Closes the file and frees the buffers; the key mode and end code go back to Latin.
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Looks the word up by prefix and makes its leaf the current entry: 1 when found, else 0 with
    // the block loaded before loaded again. A null word keeps the current entry and gives 1.
    int findEntry(const TextCode* word);
    // Moves the current entry n leaves forward or back across blocks; the moves made.
    int moveEntry(int n);
    // Makes the text of an entry of the loaded block readable and points at its first code.
    const TextCode* entryText(int entry);
    bool nextPage();
    bool prevPage();
    bool loadEntryPages();

    int currentEntry() const { return m_entry; }
    const TextCode* text() const { return m_text; }
    const TextCode* window() const { return m_buffer.data() + 1; }
    int halfPage(int half) const { return m_halfPage[half]; }
    uint32_t pageCount() const { return m_pageCount; }
    PageIndex& index() { return m_index; }
    const PageIndex& index() const { return m_index; }

private:
    bool readHeader(long fileSize);
    // Loads page k into a half; a missing page leaves the half empty, a damaged one ends its text
    // at the page's start (error 71). False in both cases.
    bool loadPage(int k, int half);
    void copyHalf(int from, int to);
    void markSpare();
    // The page of the leaf after an entry of the loaded block (the next page when it lies beyond).
    int nextLeafPage(int entry) const;
    TextCode* windowAt(std::size_t code) { return m_buffer.data() + 1 + code; }

    std::string m_path;
    uint16_t m_headWord = 0;
    uint32_t m_tableOffset = 0;
    uint32_t m_pageCount = 0;
    std::vector<uint32_t> m_pageTable;
    // A 0xFFFF guard, the window, and two more guard codes.
    std::vector<TextCode> m_buffer;
    const TextCode* m_text = nullptr;
    int m_halfPage[2] = {kNoPage, kNoPage};
    int m_entry = -1;
    PageIndex m_index;
};

void closeDictionary(Dictionary& dict);

} // namespace qel

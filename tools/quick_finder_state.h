// What the word index holds while it works, shared by the files of tools/ that implement
// QuickFinder (tools/quick_finder.cpp, tools/word_index_queue.cpp): the header as read, the cached
// block of file records and the list files found at start-up.
#pragma once

#include "tools/quick_finder.h"

#include <set>
#include <string>

namespace qel {

struct IndexHeader {
    uint16_t blockCount = 0;
    uint32_t postings = 0;
    uint16_t fileCount = 0;
    std::array<uint16_t, kIndexBuckets> buckets{};
    std::array<uint16_t, kFileGroups> fileBlocks{};
};

struct QuickFinderState {
    int fd = -1;
    IndexHeader header;
    bool headerChanged = false;
    std::array<uint8_t, kIndexBlockSize> recordBlock{};
    int recordBlockNumber = 0; // the block the record cache holds, 0 none
    int paragraphs = 0;        // of the file being indexed
    int firstFree = 1;         // no record below this number is free
    IndexProgress progress;
    // The documents not indexed because their paths do not fit a record, each once.
    std::set<std::string> longPathsLeftOut;
    // Where the list files were found at start-up; empty when they were not.
    std::string queueList; // "qelqqf.lst": saved documents waiting for the next tidy run
    std::string copyList;  // "qelqdf.lst": a copy of the saved names nobody reads
};

} // namespace qel

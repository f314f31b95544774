// The quick-finder word index "qel.qqf": for each word of the user's documents the numbers of the
// files it occurs in, and for each file number its path and the date and time it had when indexed.
// The file is a 2048-byte header and 1024-byte blocks of file records and of word entries chained
// in 499 buckets; every number read from it is checked before use (error 96).
#pragma once

#include "base/text_code.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qel {

struct ParaNode;

inline constexpr char kIndexFileName[] = "qel.qqf";

// The errors of the index.
inline constexpr int kErrIndexDamaged = 96;
inline constexpr int kErrTooManyToIndex = 97;
inline constexpr int kErrIndexUnwritable = 98;
inline constexpr int kErrIndexMissing = 99;

inline constexpr int kIndexHeaderSize = 2048;
inline constexpr int kIndexBlockSize = 1024;
inline constexpr int kIndexBuckets = 499;
inline constexpr int kFileRecSize = 84;
inline constexpr int kFileRecsPerBlock = 12;
inline constexpr int kFileGroups = 504; // the group table fills the header to its end
// Every file number has a group entry in the header: 504 groups of 12.
inline constexpr int kMaxIndexedFiles = kFileGroups * kFileRecsPerBlock;
inline constexpr int kIndexPathBytes = 80; // a path and its NUL
inline constexpr int kWordBlockUnits = 510;
inline constexpr int kMaxListFiles = 99;
inline constexpr int kMaxWordCodes = 32;
inline constexpr int kMaxIndexBlocks = 20000;
inline constexpr uint32_t kMaxPostings = 1000000;
inline constexpr int kMaxFoundDocs = 100;

struct IndexHeader {
    uint16_t blockCount = 0;
    uint32_t postings = 0;
    uint16_t fileCount = 0;
    std::array<uint16_t, kIndexBuckets> buckets{};
    std::array<uint16_t, kFileGroups> fileBlocks{};
};

struct IndexFileRec {
    std::string path; // empty: a free record
    uint16_t date = 0;
    uint16_t time = 0;
};

// The finder's date range: DOS date words, both ends included.
struct DateRange {
    bool on = false;
    uint16_t from = 0;
    uint16_t to = 0;
    bool holds(uint16_t date) const { return !on || (date >= from && date <= to); }
};

// Asked every 10th paragraph while a file is indexed: true cancels the indexing.
using IndexProgress = std::function<bool(int paragraphs)>;
// Told each document a search found; false ends the search.
using FoundReport = std::function<bool(const std::string& path)>;

struct QuickFinderState {
    int fd = -1;
    IndexHeader header;
    bool headerChanged = false;
    std::array<uint8_t, kIndexBlockSize> recordBlock{};
    int recordBlockNumber = 0; // the block the record cache holds, 0 none
    int paragraphs = 0;        // of the file being indexed
    int firstFree = 1;         // no record below this number is free
    IndexProgress progress;
    // Where the list files were found at start-up; empty when they were not.
    std::string queueList; // "qelqqf.lst": saved documents waiting for the next tidy run
    std::string copyList;  // "qelqdf.lst": a copy of the saved names nobody reads
};

extern QuickFinderState g_quickFinder;
// Closes an open index and forgets everything.
void resetQuickFinder();

// Opens the index read-write: 0, or -1 with the error code of the failure.
int openIndex(const std::string& path);
// Makes (or empties) the index file with an empty header and opens it: 0, or -1 with error 98.
int createIndex(const std::string& path);
// Reads and checks the header: 0, or -1 with error 96.
int readIndexHeader();
// Checks the header (-1 with 96) and writes it (-1 with 98).
int writeIndexHeader();
void closeIndex();

// 1 when a record holds `path` with this date and time; a record of the path with another date or
// time is removed with its postings and 0 given; 0 when none holds it; -1 on an error.
int isFileIndexed(const std::string& path, uint16_t date, uint16_t time);
// Adds the document of the paragraph ring `doc` as the file `path`, of this date and time, and
// indexes its words: 1; 0 when the path is too long to be stored (nothing is added); -1 on an
// error (97 too many files, 96, 98) or when `progress` cancelled (197, the file taken out again).
int indexFile(const std::string& path, uint16_t date, uint16_t time, const ParaNode* doc);
// Frees the file's number in every file list (the slots become 0): 0, or -1 on an error.
int removeFilePostings(int fileNumber);
// Frees the file's record: 0, or -1 on an error.
int removeFileRecord(int fileNumber);
// Reads a file record through the record cache: 0, or -1 on an error.
int readFileRecord(int fileNumber, IndexFileRec& record);

// Reports each file that holds the query's leading word (also with a particle cut off the query),
// once, when its date is in the range: 0, or -1 on an error. Ends at 100 reports or a false report.
int findWord(const TextCode* query, const DateRange& range, const FoundReport& report);
// The same for every word that holds the query (its particle cut) anywhere.
int findWordPart(const TextCode* query, const DateRange& range, const FoundReport& report);

// Tidies the index: a file gone is taken out, a file changed is indexed again (`reindex` loads it
// and calls indexFile; false stops with its error). `show` is told each path; true from it stops
// with 197. 0, or -1.
int tidyIndex(const std::function<bool(const std::string& path)>& reindex,
              const std::function<bool(const std::string& path)>& show);

// The words of a text as the index keeps them (at most 32 codes, letters as capitals, particles
// cut), each once per paragraph run, in order; for tests and the word index.
struct IndexWord {
    std::array<TextCode, kMaxWordCodes> codes{};
    int length = 0;
    bool operator==(const IndexWord& other) const {
        return length == other.length && std::equal(codes.begin(), codes.begin() + length, other.codes.begin());
    }
};
// Hands every word of at least two codes of the ring and of the texts embedded in it to `add`,
// particles cut, and tells `paragraphDone` of each paragraph read. False as soon as either says
// false.
bool collectDocWords(const ParaNode* ring, const std::function<bool(const IndexWord&)>& add,
                     const std::function<bool()>& paragraphDone);
// Hands `visit` the text rings of the control code at `code` (a hidden comment, header or footer,
// note, a box's caption and cells, a picture's caption); false as soon as `visit` says false.
bool visitEmbeddedTexts(const TextCode* code, const std::function<bool(const ParaNode*)>& visit);
// Cuts a trailing particle off the word (the longest of three, two, one syllables that leaves at
// least one code).
void cutParticle(IndexWord& word);
// The query's leading run of Hangul, Hanja or Latin codes, letters as capitals.
IndexWord normaliseQuery(const TextCode* query);

} // namespace qel

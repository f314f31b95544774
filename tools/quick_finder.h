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
#include <memory>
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

struct QuickFinderState;

// The word index as the finder, the saving of documents and the tidy run use it: an open index
// file, its header and record cache, and the list files of documents waiting to be indexed.
class QuickFinder {
public:
    QuickFinder();
    ~QuickFinder();
    QuickFinder(const QuickFinder&) = delete;
    QuickFinder& operator=(const QuickFinder&) = delete;

    // Closes an open index and forgets everything.
    void reset();

    // Opens the index read-write: 0, or -1 with the error code of the failure.
    int open(const std::string& path);
    // Makes (or empties) the index file with an empty header and opens it: 0, or -1 with error 98.
    int create(const std::string& path);
    // Reads and checks the header: 0, or -1 with error 96.
    int readHeader();
    // Checks the header (-1 with 96) and writes it (-1 with 98).
    int writeHeader();
    void close();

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
    int tidy(const std::function<bool(const std::string& path)>& reindex,
             const std::function<bool(const std::string& path)>& show);

    bool isOpen() const;
    // The file numbers the header counts, free records included.
    int fileCount() const;
    // Whether the header in memory differs from the one in the file.
    bool headerChanged() const;
    // Asked every 10th paragraph while a file is indexed; null: never cancelled.
    void setProgress(IndexProgress progress);

    // The list files of documents waiting to be indexed (tools/word_index_queue.cpp); empty when they
    // were not found at start-up.
    const std::string& queueList() const;
    const std::string& copyList() const;
    // Finds the list files: "qelqqf.lst" in the user directory, made there empty when missing (a
    // list in a directory other users write would let their paths into this user's index);
    // "qelqdf.lst" in the user directory, else the system directory. -1 when the queue can neither
    // be found nor made; the error code is cleared either way.
    int findLists();
    // Appends a saved document's name to the list files; a list that cannot be opened is skipped.
    void listDocForIndex(const char* fileName);
    // Indexes one file into the open index unless it is indexed already with its date and time:
    // 1 indexed or already there, 0 skipped (not a document of ours, an empty one, a path too
    // long), -1 on an error that ends the job (96, 97, 98, 197). A document whose path does not fit
    // a record is counted in longPathsLeftOut; its path is never cut, as a cut path names another
    // file.
    int indexDocFile(const std::string& path);
    // Indexes every document of the queue and deletes it: 0, or -1 when Esc (197) or an error
    // stopped it (the queue is then kept). A line too long for the queue counts as a document
    // left out.
    int indexQueuedDocs();
    // The documents (each counted once) left out since clearLongPathsLeftOut because their full
    // paths are longer than a file record holds, for the report at the end of a build or tidy run.
    int longPathsLeftOut() const;
    void clearLongPathsLeftOut();

private:
    std::unique_ptr<QuickFinderState> m_state;
};

// The user's one word index: every saved document is queued for it whichever window saved it, and
// the finder's dialogs search and tidy the same file.
QuickFinder& quickFinder();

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

// Feeds arbitrary bytes to the readers of the document finder's files in the user directory: the
// word index "qel.qqf" (searched, checked for a file, cleared of a file's postings, added to), the
// queue of saved documents "qelqqf.lst" (read by the tidy run) and the found list "finddocd.lst". Every read must stay
// inside the file and its limits and every walk of a chain must end.
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "tests/fuzz/fuzz_user_dir.h"
#include "tests/support/private_dir.h"
#include "tools/doc_finder.h"
#include "tools/quick_finder.h"
#include "tools/word_index_queue.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkIndex() {
    const std::string index = qel::test::fuzzUserDir() + qel::kIndexFileName;
    if (qel::quickFinder().open(index) != 0 || qel::quickFinder().readHeader() != 0) {
        qel::quickFinder().close();
        return;
    }
    const auto report = [](const std::string& path) {
        if (path.size() >= qel::kIndexPathBytes)
            std::abort();
        return true;
    };
    for (const std::array<qel::TextCode, 4>& query :
         {std::array<qel::TextCode, 4>{0x8861, 0x8BA1, 0, 0}, {'A', 'B', 0, 0}, {0x4E00, 0x4E01, 0x4E02, 0}}) {
        qel::quickFinder().findWord(query.data(), {}, report);
        qel::quickFinder().findWordPart(query.data(), qel::DateRange{true, 0, 0xFFFF}, report);
    }
    qel::quickFinder().isFileIndexed("/nowhere/x.qel", 1, 1);
    const int files = qel::quickFinder().fileCount();
    if (files > 0)
        qel::quickFinder().removeFilePostings(1 + files / 2);
    qel::quickFinder().close();
}

// The queue names the index itself and files that do not exist: nothing is indexed, and the
// queue's lines are read within their limit.
void checkQueue() {
    qel::quickFinder().findLists();
    qel::quickFinder().indexQueuedDocs();
}

void checkFoundList() {
    qel::docFinder().reset();
    if (!qel::docFinder().loadFoundList())
        return;
    if (qel::docFinder().found().size() > static_cast<std::size_t>(qel::kMaxFoundDocs))
        std::abort();
    for (const qel::FoundDoc& doc : qel::docFinder().found())
        if (doc.path.empty() || doc.path.size() >= qel::kFoundPathBytes || doc.title.size() >= qel::kFoundTitleBytes)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& dir = qel::test::fuzzUserDir();
    for (const char* name : {qel::kIndexFileName, qel::kIndexQueueName, qel::kFoundListName})
        if (!qel::test::writeBytes(dir + name, data, size))
            return 0;
    qel::g_errorState.code = qel::kErrNone;
    checkIndex();
    // The tidy run indexes the queue into the index just read.
    if (qel::quickFinder().create(dir + "fresh.qqf") == 0)
        checkQueue();
    qel::quickFinder().reset();
    checkFoundList();
    return 0;
}

// The documents waiting for the quick-finder index: saving a document appends its name to
// "qelqqf.lst" in the user directory (and to "qelqdf.lst" when one was found at start-up), and the
// next tidy run indexes them and deletes the list. Also the step that indexes one file.
#pragma once

#include <string>

namespace qel {

inline constexpr char kIndexQueueName[] = "qelqqf.lst";
inline constexpr char kIndexCopyListName[] = "qelqdf.lst";
// Lines of the queue longer than this are cut.
inline constexpr int kQueueLineBytes = 256;

// Finds the list files: "qelqqf.lst" in the user directory, made there empty when missing (a list in
// a directory other users write would let their paths into this user's index); "qelqdf.lst" in
// the user directory, else the system directory. -1 when the queue can neither be found nor made;
// the error code is cleared either way.
int initQuickFinder();

// Appends a saved document's name to the list files; a list that cannot be opened is skipped.
void listDocForIndex(const char* fileName);

// Indexes one file into the open index unless it is indexed already with its date and time:
// 1 indexed or already there, 0 skipped (not a document of ours, an empty one, a path too long),
// -1 on an error that ends the job (96, 97, 98, 197).
int indexDocFile(const std::string& path);

// Indexes every document of the queue and deletes it: 0, or -1 when Esc (197) or an error stopped
// it (the queue is then kept).
int indexQueuedDocs();

} // namespace qel

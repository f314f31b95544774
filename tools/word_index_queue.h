// The documents waiting for the quick-finder index: saving a document appends its name to
// "qelqqf.lst" in the user directory (and to "qelqdf.lst" when one was found at start-up), and the
// next tidy run indexes them and deletes the list. The operations are QuickFinder's list methods
// (tools/quick_finder.h), implemented in tools/word_index_queue.cpp.
#pragma once

#include "tools/quick_finder.h"

namespace qel {

inline constexpr char kIndexQueueName[] = "qelqqf.lst";
inline constexpr char kIndexCopyListName[] = "qelqdf.lst";
// A line of the queue longer than this is not read as a path: its start would name another file.
inline constexpr int kQueueLineBytes = 256;

} // namespace qel

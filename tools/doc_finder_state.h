// What the document finder holds between its operations, for tools/doc_finder.cpp.
#pragma once

#include "tools/doc_finder.h"

namespace qel {

struct DocFinderState {
    FinderOptions options;
    std::vector<FoundDoc> found;
    bool running = false;  // the key-help line leaves the status row alone
    bool building = false; // the walk indexes instead of searching
    int indexedThisRun = 0;
    std::vector<TextCode> findText; // the text (or name pattern) searched, without its 0
    FinderHooks hooks;
};

} // namespace qel

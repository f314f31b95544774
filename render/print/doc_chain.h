// The chain of documents whose page set-ups name a next file, which printing and its preview, the
// generated documents, the mail merge and the cross references walk a document at a time. A walk
// enters every document once: a file met again under any name (the same device and inode) ends
// it with an error naming it, so documents that name each other cannot make a walk go round for
// ever.
#pragma once

#include <string>
#include <vector>

namespace qel {

// The next file's name as the current document's page set-up holds it; empty when it names none.
std::string nextDocName();
// Where the chained document of that name is: as given, else in the current document's directory,
// the current directory or (asked) a directory the user names. False for an empty name or when
// the user gives up.
bool locateChainFile(const std::string& name, std::string& path);

// How the search for the next document of a walk ended.
enum ChainStep : int {
    kChainNext,     // found, and not entered before
    kChainEnd,      // the document names no next file
    kChainMissing,  // named, but not found (the user gave up telling where it is)
    kChainRepeated, // a document the walk entered before: the error names it
};

// One walk along a chain, from the document in the window.
class DocChainWalk {
public:
    // Finds the next document of the current one, which the walk counts as entered. `path` is
    // where the next one is (kChainNext), the name looked for (kChainMissing) or the name it was
    // met again under (kChainRepeated).
    ChainStep findNext(std::string& path);

private:
    // Whether the file is one of the documents entered, as they are on disk now: a document the
    // walk saved since has another inode than the one it was entered by.
    bool entered(const std::string& path) const;

    std::vector<std::string> m_entered; // whole paths
};

} // namespace qel

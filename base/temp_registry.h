// The temporary files this program made itself. A document can name any path as the place of its
// data; only a path recorded here may ever be deleted on a document's say-so, so deleting or
// closing a document never removes a file the user owns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct TempFileRegistry {
    std::string dir;                // the program's private temporary directory; empty: none yet
    std::vector<std::string> paths; // files made in it (or elsewhere by the program) and not deleted
};

// One per program: the temporary files the program made live in its one directory, removed at exit.
extern TempFileRegistry g_tempFiles;
// Forgets the directory and every recorded path (the files stay).
void resetTempFiles();

// The one maker of temporary files. createTempFile fills the six X before the last `suffixLength`
// characters of `pathTemplate` to a name nobody has; createNamedTempFile takes `path` as it is.
// Either creates the file exclusively, never through a link, readable by its owner only, and records
// it as the program's own: the open descriptor, or -1 with errno set (EEXIST: the name is taken).
int createTempFile(std::string& pathTemplate, std::size_t suffixLength);
int createNamedTempFile(const std::string& path);

// Whoever creates a temporary file otherwise records it here.
void noteOwnTempFile(std::string_view path);
bool isOwnTempFile(std::string_view path);
// Deletes the file only when it is a recorded temporary, and forgets it; false otherwise (the file
// is then left alone).
bool deleteOwnTempFile(std::string_view path);

// Forgets a recorded temporary without deleting it: the file stays for the user, who was told
// where it is (the print file of a job the spooler did not take).
void releaseOwnTempFile(std::string_view path);

// The name of a copy made by copyToOwnTempFile: this prefix, six letters or digits, and the
// extension of its source.
inline constexpr const char* kOwnCopyPrefix = "qel$";

// Copies `source` into a new file of the temporary directory with the extension of `source`,
// created exclusively and readable by its owner only, records it and names it in `out`. False with
// the error code set (53 for a full disk, 106 for a source that is no regular file, 65 otherwise)
// and nothing left behind.
bool copyToOwnTempFile(const char* source, std::string& out);

} // namespace qel

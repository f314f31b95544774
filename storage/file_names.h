// The rules by which the program makes, changes and finds file names: temporary files, names
// of untitled documents, extension changes, relative and absolute link targets, per-directory
// descriptions, and the search for a needed side file that ends in asking the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

struct FileNameState {
    uint32_t tempCounter = 0;           // 20-bit counter of temporary names
    std::string docPattern = "*.qel";   // pattern of the document-open dialog
    std::string dlgDefaultExt = ".qel"; // default extension of the file dialog
    bool descriptionFlag = true;        // the listed directory may hold a description file
    std::string savedDir;               // save slot of enterFileDir / leaveFileDir
};

// One per program: the file dialogs share the temporary-name counter and the patterns last used.
extern FileNameState g_fileNameState;
void resetFileNameState();

// Creates a new empty file named prefix + "_" + window + "P" + five hex digits + extension
// (".$$$" when none is given), exclusively and readable by its owner only, and leaves the name in
// `out`. Names that exist are skipped. 0, or -1 when no file can be created there (error code
// from errno).
int makeTempName(std::string_view prefix, std::string& out, const char* ext = nullptr);

// Replaces the extension; 1 when changed as asked, 0 when `requiredOld` is given and the path's
// extension is not it (ignoring case; `out` then holds the path unchanged). A form (".frm")
// saved as a document (".qel") becomes the bare name "untitiled.qel".
int changeFileExt(std::string_view path, std::string& out, const char* requiredOld, std::string_view newExt);
// Whether the first four characters of `ext` occur anywhere in the name, ignoring ASCII case.
bool hasFileExt(std::string_view name, std::string_view ext);
// Whether the name begins with "noname" and the extension is ".qel", ignoring case.
bool isNonameName(std::string_view path);
// "noname01.qel" or "noname02.qel" in the current directory, whichever the other window is not;
// when a file, an auto-save copy or a waiting offer has that name, the next free one up to
// "noname99.qel".
std::string makeNonameName();

// Rewrites an absolute path relative to a base directory ("../d/x.qel"), cut to size - 1.
void makeRelPath(std::string& path, std::string_view base, std::size_t size);
// Resolves a stored link target against a base directory, cut to size characters.
void makeAbsPath(std::string& path, std::string_view base, std::size_t size);

// Around a file dialog for a side file: change into the path's directory (missing parts from the
// default path) remembering where the program was, and back afterwards.
bool enterFileDir(std::string_view path, std::string_view defaultPath);
void leaveFileDir(std::string_view path, std::string& defaultPath);

// The description of a file from the "descript.ion" of its directory (read only; names compared
// exactly); true when a non-empty description was found.
bool readFileDescription(std::string_view path, std::string& out);

// Opens a needed side file for reading, trying the current document's directory, the remembered
// current directory, the given directory and then directories the user types, each as spelled
// and then lower-cased. Returns the descriptor with the found path in `path` and its directory in
// `dir`; -1 when the user gave up with Esc, or with kErrNotRegularFile when the name found is no
// regular file (a FIFO, a device). `questionFormat` holds two "%s" for name and extension.
int findAndOpenFile(std::string& dir, std::string& path, std::string_view questionFormat, int helpTopic);
// findAndOpenFile only to learn where the file is: closes it, clears the error code.
bool locateFile(std::string& dir, std::string& path, std::string_view questionFormat, int helpTopic);

} // namespace qel

// The file commands of a document window: new (close), open, open recent, insert, save, save as,
// the simultaneous second copy, saving styles, and the question before a changed document is
// left; with the kind of file each window's document came from. The menus call these functions.
#pragma once

#include <array>
#include <string>

namespace qel {

// The kind of file a window's document came from.
enum DocFileKindId : int {
    kDocKindNative = 0,
    kDocKindText = 3,
    kDocKindConverted = 5,
    kDocKindOtherConverted = 7,
};

struct DocFileKind {
    int kind = kDocKindNative;
    int codeSet = 0;           // ExtCodeKind of a text file
    bool lastSaveText = false; // the last save wrote a text format
};

// The formats of the save-as menu "저장방식은?", in its order.
enum SaveFormat : int {
    kSaveFmtNative = 0, // "큐엘 파일"
    kSaveFmtV210 = 1,   // "큐엘 2.1"
    kSaveFmtV200 = 2,   // "큐엘 2.0"
    kSaveFmtAscii = 3,  // "아스키 파일": plain text laid out line by line
    kSaveFmtInput = 4,  // "입력기 파일": plain text, one line per paragraph
    kSaveFmtKs = 5,     // "KS 코드 파일": KS-code text ".kwp", page by page with attribute escapes
};

// The simultaneous second copy (settings field second_copy_format).
enum SecondCopyFormat : int { kSecondCopyNone = 0, kSecondCopyAscii = 1, kSecondCopyInput = 2 };

// What a save wrote.
struct SaveRecord {
    int format = kSaveFmtNative;
    int codeSet = 0;
};

enum SaveHow : int { kSaveHowPlain = 0, kSaveHowAs = 1, kSaveHowOwnKind = 2 };

struct DocCmdState {
    std::array<DocFileKind, 2> winKinds{};
    // The kind the last load found; the importers of foreign kinds set it while they load.
    DocFileKind loadedKind;
    bool loadedUntitled = false;        // the last load came from no document file: it takes an untitled name
    bool mailMode = false;              // option -e: a plain save never asks the name
    std::string stylePattern = "*.sty"; // the pattern the read-styles dialog offers next time
};

// One per program: the file commands keep both windows' file kinds and the program's mail mode.
extern DocCmdState g_docCmdState;
void resetDocCmdState();

// The current window's file kind.
DocFileKind& curDocFileKind();
// Whether document window `win` holds the document `name`: the same file under any name or link,
// or, for a name no file has yet (an untitled or a new document), the same whole path.
bool windowHoldsDoc(int win, const std::string& name);

// Opens a document into the current window: a name as typed (tried in upper and lower case) or,
// without one or when it does not exist, the file dialog. A document the other window holds (the
// same file under any name) is not opened twice: editing goes on in that window. True when a
// document was opened or gone to.
bool openDocCmd(const char* name);
// Opens a named document for other modules: no case variants, no read-only notice. A walk along a
// chain of documents opens each in the current window whatever the other holds.
bool openDocNamed(const char* name);
// openDocNamed for a link the user follows: a document the other window holds is gone to there,
// as openDocCmd does.
bool openDocByLink(const char* name);
// Closes and loads without questions; the document counts as saved.
bool loadDocDirect(const char* name, int mode);
// The history as a list box (byAltF3) or its top entry.
bool openRecentFileCmd(bool byAltF3);
// The start-up offer of the history.
bool offerRecentFiles();
// Inserts a file chosen in the file dialog at the cursor.
bool insertDocFileCmd();
// Saves the current window's document (how: SaveHow) and its simultaneous second copy.
bool saveDocCmd(int how);
// The save engine behind save, save as and the second copy.
bool saveAsCmd(int how, bool secondCopy, SaveRecord* out);
// Chooses the simultaneous-save format.
bool setSimulSaveFmtCmd();
// Saves the window's styles as a style file.
bool saveStyleFileCmd();
// Reads the styles of a style file chosen in the file dialog into the current window's table.
bool loadStyleFileCmd();
// Whether the current window's document may be left: true when it is saved, when "yes" saved it
// (in whatever kind it is kept), or when "no" gave its changes up (its auto-save copy then goes).
// A failed save keeps the document and its copy: false, the error telling why.
bool confirmSaveDoc();
// Closes the current window's document, leaving a new empty one.
bool closeDocCmd();
// A text file was opened: the window takes its kind and code set.
void noteTextImported(int codeSet);
// The importers' word that what they loaded takes an untitled name.
void noteUntitledImport();

// The file-name form: the name field (in/out) and the document-title field (in/out, Johab
// bytes). Shift+F10 picks another directory in the file manager. Returns the ending key.
int askFileNameForm(const char* title, std::string& name, std::string& docTitle, int helpTopic);

} // namespace qel

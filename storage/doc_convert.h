// Files that are not current native documents: recognising older versions and another maker's
// format and handing them to the outside converter, which writes a version 3.00 document in their
// place; the decision for other files (plain text, worksheets, database tables), whose importers
// plug in through a hook; and the conversion of version 2.00 paragraphs to the current form.
#pragma once

#include "storage/doc_password.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

struct ParaNode;

enum OpenAsKind : int {
    kOpenAsTextLines = 0, // " 한글 줄": each line a paragraph
    kOpenAsTextParas = 1, // " 한글 문단": lines joined into paragraphs
    kOpenAsEnglish = 2,   // " 영문"
    kOpenAsOldDoc = 3,    // versions 1.20 and 1.10, through the converter
    kOpenAsWorksheet = 4,
    kOpenAsDatabase = 5,
    kOpenAsForeign = 6, // another maker's format, through the converter
    kOpenAsOther = 7,   // other formats a detection hook found, through the converter
};

enum OpenAsFlag : uint16_t {
    kOpenAsAskCodeSet = 0x01,
    kOpenAsAskParameter = 0x02,
    kOpenAsUntitled = 0x08,
};

// What one load decided about a file that is not a current document.
struct OpenAsInfo {
    int kind = kOpenAsTextLines;
    uint16_t flags = 0;        // OpenAsFlag bits; the password hash of an older document
    int codeSet = 0;           // ExtCodeKind of a text import or of a table's texts
    std::string parameter;     // at most 40 characters
    std::string source;        // the file asked for
    std::string destination;   // the converter's version 3.00 document
    const char* tag = nullptr; // three letters, the window's file kind afterwards
    const char* label = nullptr;
    // The password typed for an older document, which its converted copy is opened with.
    std::array<TextCode, kPasswordCapacity> password{};
};

// The converter: a program found along PATH, run with the arguments NULL NULL, the source and
// the destination (the names that fill the text of its third argument) and the switch.
inline constexpr const char* kConverterProgram = "ZEVODER.EXE";
inline constexpr const char* kSwitchOldDoc = "//QEL1X";
inline constexpr const char* kSwitchForeign = "//HANA2";
inline constexpr const char* kSwitchOther = "//S3";

// Text files are read by the text importer; the interface and the importers of the other kinds plug in here through
// app/'s wiring. Unset, each reports that the command is not available and the file is not read.
struct OpenAsHooks {
    // The menu "읽는 방식" with the three text items, `preselected` highlighted; the chosen item
    // or -1 for Esc.
    int (*chooseReadMethod)(int preselected) = nullptr;
    // Loads a text, worksheet or database file as the chosen kind into the current window (mode of
    // loadDocFile); 1 on success.
    int (*importFile)(const OpenAsInfo& info, int mode) = nullptr;
    // Asks what of a worksheet or database file to load, before the window gives up its
    // document; 0 (the error set) stops the opening with the window as it was.
    int (*chooseImport)(const OpenAsInfo& info) = nullptr;
    // The list "한글코드" with `current` selected: the chosen code set, or -1 for Esc.
    int (*askCodeSet)(int current) = nullptr;
    // A text file was imported as `info` says (the window takes it as its file kind).
    void (*textImported)(const OpenAsInfo& info) = nullptr;
    // What was loaded does not come from a document file (a worksheet, a database table, or a
    // converted file that says so): the window takes an untitled name, so that a save never
    // writes a document over the file it came from.
    void (*untitledImported)() = nullptr;
};

// One per program: opening a foreign file asks the one interface and importers app/ wires in.
extern OpenAsHooks g_openAsHooks;
void resetOpenAsHooks();

// What chooseOpenAs finds a file that is not a current document to be, asking nothing: the kind
// it offers (for a text the reading method it preselects, the guessed code set with it), the tag
// and label of a converted kind, and an older document's password hash in `flags`. The kind, or
// -1 when the text cannot be read (the error code set).
int recogniseOpenAs(int kindFound, const char* name, const uint8_t* head, int headSize, OpenAsInfo& info);
// Decides what to do with a file that is not a current document; `kindFound` is the signature
// kind (0 none), `head` its first 128 bytes (`headSize` of them read). A text file's code is
// guessed for the reading-method menu and the code-set list. The result kind, or -1 (error 197
// when cancelled, 64 for a wrong password).
int chooseOpenAs(int kindFound, const char* name, const uint8_t* head, int headSize, OpenAsInfo& info, int mode);
// Asks "%s 파일입니다. 읽을까요?" and chooses the destination in the temporary directory.
bool prepareConversion(int kind, const char* name, OpenAsInfo& info, int mode);
// Runs the converter on info.source and info.destination. False when it cannot run (error from
// the system), fails or leaves no destination (error 71).
bool runConverter(OpenAsInfo& info, const char* switchText);

// Copies a paragraph read in version 2.00 form into `newNode` (allocated with the current length,
// the same line count and shape array), widening the mail-merge and outline codes. The payloads
// of the old node's codes move to the new one. False when the lengths do not add up.
bool convPara20to21(ParaNode* oldNode, ParaNode* newNode, bool withShapes);

// The version 2.00 form of a mail-merge field's number: its one-digit name, else 1.
int getMergeFieldNumberV200(const uint16_t* code);

} // namespace qel

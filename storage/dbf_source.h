// The one open dBASE table: its checked header and field descriptors, a sliding window over the
// record area, the phone book's column layout read from its directory file, the role fields and
// a mark bit per record. Values come out by field, column, role or name; the table is never
// written. The record browser keeps its own state here too, since it lives as long as the table.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kDbfWindowBytes = 4095;
inline constexpr int kDbfMaxFields = 126;
inline constexpr int kDbfMaxColumns = 20;
inline constexpr int kDbfNameBytes = 10;
inline constexpr int kDbfTitleBytes = 55;
inline constexpr uint32_t kDbfMarkLimit = 65535;
inline constexpr int kDbfDirBytes = 400;
inline constexpr int kDbfRowSetting = 10; // the browser shows rows 2 to 12
inline constexpr int kDbfTopRow = 2;
inline constexpr int kDbfBottomRow = kDbfTopRow + kDbfRowSetting;
inline constexpr int kDbfTextBytes = 40; // the find and condition texts
inline constexpr int kDbfNumberBytes = 49;
inline constexpr const char* kPhoneBookDirFile = "qel.dir";

enum DbfOpenKind : int {
    kDbfPhoneBook = 1,
    kDbfPlainTable = 2,
};

// The callers of the record browser.
enum DbfBrowseMode : int {
    kBrowsePhoneBook = 1,
    kBrowseFaxSend = 2,
    kBrowseFaxMerge = 3,
    kBrowseMailMerge = 4,
    kBrowseView = 5,
    kBrowseLoad = 6,
};

// The columns getDbfColumnText takes besides layout columns and field indexes.
enum DbfRole : int {
    kDbfRoleName = 1000,
    kDbfRolePhone = 1001,
    kDbfRoleFax = 1002,
};

struct DbfField {
    std::array<char, kDbfNameBytes + 1> name{};
    char type = 'C';
    uint32_t length = 0;
    uint32_t offset = 0; // from the record's start; the deletion flag is byte 0
    int width = 0;       // display width in characters
    bool load = true;    // taken when the table is loaded as a document
};

struct DbfColumn {
    std::array<char, kDbfNameBytes + 1> label{};
    int field = 0;
    int width = 0; // characters
    int pixels = 0;
};

struct DbfSource {
    int fd = -1;
    std::string fileName; // as opened
    int64_t fileSize = 0;
    int headerLength = 0;
    int recordLength = 0;
    uint32_t recordCount = 0;
    int fieldCount = 0;
    std::vector<DbfField> fields;

    std::vector<char> window; // kDbfWindowBytes bytes and a 0
    int windowBytes = 0;
    int64_t windowStart = 0;

    std::array<DbfColumn, kDbfMaxColumns> columns{};
    int columnCount = 0; // 0: a plain table without layout
    std::string title;
    std::array<int, 3> roles{}; // field indexes of name, telephone and fax
    std::array<std::string, 3> roleNames;

    std::vector<uint8_t> marks; // the most significant bit of byte 0 is record 0
    uint32_t scanPos = 0;
    uint32_t current = 0;

    // The record browser.
    int mode = 0;
    int screenRow = kDbfTopRow;
    int firstColumn = 0;
    bool viewOpen = false;
    std::string findText;
    std::string condText;
    std::string typedNumber;

    bool isOpen() const { return fd >= 0; }
    bool isPhoneBook() const { return columnCount > 0; }
    // The field count stands for "no field".
    int noField() const { return fieldCount; }
};

// One per program: one database file is open at a time, for the browser, the mail merge and the phone book.
extern DbfSource g_dbfSource;
void resetDbfSource();

// What the table asks of the browser on the floor above, filled by app/'s wiring: closing its
// window and showing a record that a pass over marks moved to. Unset, nothing is drawn.
struct DbfUiHooks {
    void (*closeView)() = nullptr;
    void (*showCurrentRec)() = nullptr;
    void (*redrawMarkCell)() = nullptr;
};
// One per program: the database table asks the one record browser through the hooks app/ wires in.
extern DbfUiHooks g_dbfUiHooks;

// Kind 1 opens the phone book through its directory file `name`, kind 2 the table `name`. False
// leaves the source closed; a file that opened but is no fit table sets 88, 90 or 199, and a file
// that is not found (the directory file or the table it names) becomes the error's file name.
bool openDbfFile(int kind, const char* name);
void closeDbfFile();
void closeDbfView();

// Record n (0-based) in the window, or null when it lies beyond the count or the file, or holds
// the end-of-data byte.
const char* getDbfRecord(uint32_t n);
// A field of record n; a field index at or above the field count gives the record's start.
const char* getDbfFieldPtr(uint32_t n, int field);
// The index of a field by name (letter case ignored), else of a layout column's label; the field
// count when nothing matches.
int findDbfField(const char* name);
// A role, layout column or field of the current record as 0-terminated bytes without trailing
// blanks or a cut-off lead byte (a number without its leading blanks either); false when the
// record cannot be read.
bool getDbfColumnText(int column, char* out, int size);
// The same for a field found by name; false with error 90 when none matches.
bool getDbfFieldByName(const char* name, char* out, int size);
// Field n of the current record as two-byte codes (a byte with bit 7 set joins the next), codes
// below 32 as blanks; the count, 0 for no such field, -1 when the record cannot be read.
int getDbfField(int n, uint16_t* out, int count);
// The column text as the field's display text, widened from Johab to text codes.
std::vector<TextCode> dbfTextCodes(const char* bytes);

// Marks: record numbers from 1; op 0 clears, 1 sets, 9 toggles. 0 when refused.
int setRecMark(uint32_t number, int op);
bool isRecMarked(uint32_t record);
void clearCurRecMark(bool done);
void markAllRecs();
uint32_t countMarkedRecs();
// A pass over the marked records in order: the count (1 for the current record alone when none
// is marked), then 0 while seekNextMarkedRec moved to one, 2 when none is left, 1 on a read error.
uint32_t startMarkedRecs();
int seekNextMarkedRec();

// Whether a file's first bytes are those of a dBASE table.
bool isDbfHeader(const unsigned char* head, int size);

} // namespace qel

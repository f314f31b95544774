/*
 * Reads a DBF table through one sliding window of the file and keeps its current record and record
 * marks, all in the global g_dbfSource. openDbfFile parses the header from the first window and,
 * for a phone book, the column layout from a directory file. After that getDbfRecord hands out
 * pointers into the window, moving it when a record lies outside, and the field functions copy
 * text from there. Each load overwrites the same buffer, so such a pointer holds only until
 * another record is fetched. seekNextMarkedRec walks the marks to choose the current record, and
 * closing the file drops everything but the UI hooks.
 */
#include "storage/dbf_source.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qel {

using namespace literals;

DbfSource g_dbfSource;
DbfUiHooks g_dbfUiHooks;

namespace {

constexpr int kHeadBytes = 32;
constexpr int kDescriptorBytes = 32;
constexpr char kEndOfData = 0x1A;

// Rewrites KS C 5601 pairs as Johab pairs in place, byte for byte, so that record offsets stay
// valid; a pair without a two-byte Johab form becomes two blanks.
void convKsBytesToJohab(char* bytes, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const auto trail = static_cast<unsigned char>(bytes[i + 1]);
        // Both bytes of a KS C 5601 pair lie between A1 and FE. Anything else is kept, and the
        // scan moves on by a single byte.
        if (lead < 0xA1 || lead == 0xFF || trail < 0xA1 || trail == 0xFF)
            continue;
        const uint16_t johab =
            convCharToExtOf(convCharFromExtOf(static_cast<uint16_t>(lead << 8 | trail), kExtCodeKs), kExtCodeJohab);
        const bool pair = (johab & 0x8000) != 0;
        bytes[i] = pair ? static_cast<char>(johab >> 8) : ' ';
        bytes[i + 1] = pair ? static_cast<char>(johab & 0xFF) : ' ';
        // Steps over the second byte, which could otherwise be taken for the lead of the next
        // pair.
        ++i;
    }
}

// Asked again at every window load, so changing the selected code while a table is open changes
// how later windows are converted.
bool selectedKs() {
    return g_codeConvState.extCodeKind == kExtCodeKs;
}

bool isPlainName(const char* name) {
    return std::strchr(name, '/') == nullptr;
}

// A table or directory file by the search order of its kind of name: without a directory part
// the user directory, the system directory and then the current one; with one, as given and then
// below the system directory. -1 when none opens; the error state is left as it was.
int openSearched(const char* name, std::string& opened) {
    std::vector<std::string> tries;
    if (isPlainName(name))
        tries = {installDir(kDirUser) + name, installDir(kDirSystem) + name, name};
    else
        tries = {name, installDir(kDirSystem) + name};
    // A failed try may set an error, which must not outlive a later path that opens.
    const ErrorState saved = g_errorState;
    for (const std::string& path : tries) {
        if (path.empty())
            continue;
        const int fd = openRegularFile(path);
        if (fd >= 0) {
            g_errorState = saved;
            opened = path;
            return fd;
        }
    }
    g_errorState = saved;
    return -1;
}

// Fills the window from `start`; false when the file cannot be read there.
bool fillWindow(int64_t start) {
    DbfSource& s = g_dbfSource;
    if (::lseek(s.fd, start, SEEK_SET) < 0)
        return false;
    const long got = readFd(s.fd, s.window.data(), kDbfWindowBytes);
    if (got < 0)
        return false;
    s.windowBytes = static_cast<int>(got);
    // openDbfFile makes the buffer one byte longer than the window, so this terminator fits even
    // after a full read.
    s.window[static_cast<std::size_t>(got)] = 0;
    if (selectedKs())
        convKsBytesToJohab(s.window.data(), static_cast<std::size_t>(got));
    s.windowStart = start;
    return true;
}

bool windowHolds(int64_t offset, int length) {
    const DbfSource& s = g_dbfSource;
    // A record that ends exactly at the window's end normally counts as outside. With windowStart
    // 1000 and windowBytes 4000, a 100-byte record at 4900 ends at 5000 and is refused unless the
    // file itself is 5000 bytes long.
    const int64_t end = s.windowStart + s.windowBytes;
    if (offset < s.windowStart)
        return false;
    // The last record of a file without the end-of-data byte ends exactly at the window's end.
    return offset + length < end || (offset + length == end && end == s.fileSize);
}

bool loadWindowFor(int64_t offset) {
    const DbfSource& s = g_dbfSource;
    // The bytes left over after half a screen of records are split around the wanted one, so that
    // scrolling either way finds its neighbours loaded. If the window held 4000 bytes and the
    // screen 20 rows, records of 100 bytes would give d = 3000 and a start 1500 bytes before the
    // record. When records are so long that nothing is left over, the window starts at the record
    // itself.
    const int d = kDbfWindowBytes - (kDbfRowSetting / 2) * s.recordLength;
    int64_t start = d > 0 ? offset - d / 2 : offset;
    if (start <= s.headerLength)
        start = s.headerLength;
    // A start past the end of the file is pulled back so that the window covers the file's tail,
    // but never into the header.
    if (start >= s.fileSize)
        start = std::max<int64_t>(s.fileSize - kDbfWindowBytes + kHeadBytes, s.headerLength);
    return fillWindow(start);
}

void fail(int code) {
    // Closing comes first because it can run the closeView hook; the error is set afterwards, so
    // the hook cannot replace it. kErrCustom is the code readHeader gives for a table without
    // records, and code 0 leaves the error state alone.
    closeDbfFile();
    if (code == kErrCustom)
        setCustomError("내용이 없는 DBF파일입니다."_jh);
    else if (code)
        setError(code);
}

// Reads the header and descriptors from the first window; the error code or 0.
int readHeader() {
    DbfSource& s = g_dbfSource;
    const auto* head = reinterpret_cast<const uint8_t*>(s.window.data());
    if (s.windowBytes < kHeadBytes)
        return kErrNotDbf;
    // isDbfHeader tests for the same three version bytes, so the two lists have to change
    // together.
    if (head[0] != 0x03 && head[0] != 0x83 && head[0] != 0xF5)
        return kErrNotDbf;
    s.recordCount = loadLe32(head + 4);
    s.headerLength = loadLe16(head + 8);
    s.recordLength = loadLe16(head + 10);
    // The division drops the terminator after the descriptors: a header of 193 bytes gives 161 /
    // 32 = 5 fields. A header too short for one descriptor gives less than 1 and is refused below.
    s.fieldCount = (s.headerLength - kHeadBytes) / kDescriptorBytes;
    if (s.headerLength >= kDbfWindowBytes + 1 || s.recordLength == 0 || s.fieldCount < 1 ||
        s.fieldCount > kDbfMaxFields)
        return kErrNotDbf;
    // A record must fit in the window, and the descriptors must have been read whole.
    if (s.recordLength > kDbfWindowBytes || s.windowBytes < kHeadBytes + s.fieldCount * kDescriptorBytes ||
        s.fileSize < s.headerLength)
        return kErrNotDbf;
    if (s.recordCount == 0)
        return kErrCustom;
    // A header two bytes past a multiple of 32 marks a table whose character fields have 16-bit
    // lengths. With 3 fields, 32 + 96 + 2 = 130 leaves 2, and the length bytes 2C 01 then mean
    // 300. Otherwise the length is the single byte 16, at most 255.
    const bool longChars = s.headerLength % kDescriptorBytes == 2;
    s.fields.assign(static_cast<std::size_t>(s.fieldCount), DbfField{});
    // Byte 0 of a record is its deletion flag, so the fields start at 1 and follow each other
    // without gaps: lengths 10 and 5 give offsets 1 and 11.
    uint32_t offset = 1;
    for (int i = 0; i < s.fieldCount; ++i) {
        const uint8_t* d = head + kHeadBytes + i * kDescriptorBytes;
        DbfField& f = s.fields[static_cast<std::size_t>(i)];
        std::memcpy(f.name.data(), d, kDbfNameBytes);
        f.name[kDbfNameBytes] = 0;
        if (selectedKs())
            convKsBytesToJohab(f.name.data(), std::strlen(f.name.data()));
        f.type = static_cast<char>(d[11]);
        f.length = longChars && f.type == 'C' ? loadLe16(d + 16) : d[16];
        f.offset = offset;
        offset += f.length;
        // Keeps every field inside its record, which getDbfFieldPtr and its callers rely on when
        // they read a field's full length.
        if (offset > static_cast<uint32_t>(s.recordLength))
            return kErrNotDbf;
        const int nameLength = static_cast<int>(std::strlen(f.name.data()));
        // A short field is widened to hold its name as a heading: length 3 with the name ADDRESS
        // gives 7. From 10 bytes on the length alone counts.
        f.width = f.length >= 10 ? static_cast<int>(f.length) : std::max(static_cast<int>(f.length), nameLength);
        f.load = true;
    }
    return 0;
}

std::string lineAt(const char*& p, const char* end) {
    // Advances p past the line and one CR, LF or CR LF. A zero byte or the end-of-data byte stops
    // it without being passed, so repeated calls there return empty lines and a loop has to test
    // for those bytes itself.
    const char* start = p;
    while (p < end && *p != '\r' && *p != '\n' && *p != 0 && *p != kEndOfData)
        ++p;
    std::string line(start, p);
    if (p < end && *p == '\r')
        ++p;
    if (p < end && *p == '\n')
        ++p;
    return line;
}

bool isKsLine(const std::string& line) {
    // The line is compared as raw bytes, before openDbfFile converts the text, so the Johab
    // literal has to be turned into KS C 5601 first. The whole line must match; a trailing blank
    // makes it fail.
    std::string ks = "완성형"_jh;
    convExtStr(ks.data(), kExtCodeJohab, kExtCodeKs);
    ks.resize(std::strlen(ks.c_str()));
    std::string lower = line;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return line == ks || lower == "ks";
}

// Parses one column line into the next layout column; 0 or the error code.
int addColumnLine(const std::string& line) {
    DbfSource& s = g_dbfSource;
    // A line reads label:field:width, the width being optional. "Phone  :TEL :12" gives the label
    // "Phone", the field TEL and the width 12: blanks after the label are dropped, and the field
    // name ends at its first blank.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return kErrBadDbfField;
    std::string label = line.substr(0, colon);
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    if (label.size() > kDbfNameBytes)
        return kErrBadDbfField;
    std::size_t p = colon + 1;
    std::string name;
    while (p < line.size() && line[p] != ':') {
        if (name.size() < kDbfNameBytes)
            name += line[p];
        ++p;
    }
    name = name.substr(0, name.find(' '));
    int width = 0;
    if (p < line.size() && line[p] == ':')
        for (++p; p < line.size() && line[p] >= '0' && line[p] <= '9' && width < 10000; ++p)
            width = width * 10 + (line[p] - '0');
    // The search also covers the labels of columns already added, so a line may name its field by
    // an earlier column's label.
    const int field = findDbfField(name.c_str());
    if (field >= s.fieldCount)
        return kErrBadDbfField;
    DbfField& f = s.fields[static_cast<std::size_t>(field)];
    const int labelLength = static_cast<int>(label.size());
    const int length = static_cast<int>(f.length);
    f.width = std::max(f.width, labelLength);
    // readLayout stops before kDbfMaxColumns, which keeps this index inside the array.
    DbfColumn& c = s.columns[static_cast<std::size_t>(s.columnCount)];
    std::snprintf(c.label.data(), c.label.size(), "%s", label.c_str());
    c.field = field;
    // Only a width below the field's length narrows the column. For a field of 20 bytes labelled
    // "Phone", 12 gives a column of 12 and a field width of max(12, 5) = 12, while no width, or
    // 30, gives a column of 20.
    if (width == 0 || width >= length) {
        c.width = length;
    } else {
        c.width = width;
        f.width = std::max(width, labelLength);
    }
    c.pixels = c.width * 8;
    ++s.columnCount;
    return 0;
}

int readLayout(const char* p, const char* end) {
    DbfSource& s = g_dbfSource;
    std::string title = lineAt(p, end);
    s.title = title.substr(0, kDbfTitleBytes);
    // A blank line ends the layout, and whatever follows it is ignored.
    while (p < end && *p != 0 && *p != kEndOfData && s.columnCount < kDbfMaxColumns) {
        const std::string line = lineAt(p, end);
        if (line.empty())
            break;
        if (const int error = addColumnLine(line))
            return error;
    }
    // The first three columns take the roles by position, whatever their labels say, so the line
    // order in the directory file matters. columnField looks these roles up.
    for (int role = 0; role < 3; ++role) {
        s.roles[static_cast<std::size_t>(role)] =
            role < s.columnCount ? s.columns[static_cast<std::size_t>(role)].field : s.noField();
        if (role < s.columnCount)
            s.roleNames[static_cast<std::size_t>(role)] =
                s.fields[static_cast<std::size_t>(s.roles[static_cast<std::size_t>(role)])].name.data();
    }
    return 0;
}

int textLength(const char* field, uint32_t length, int size) {
    // One byte of size is kept for the terminator.
    int n = static_cast<int>(std::min<uint32_t>(length, static_cast<uint32_t>(std::max(size - 1, 0))));
    // A lead byte whose second byte was cut off is dropped.
    int i = 0;
    // Pairs are walked from the start, because the second byte of a Johab pair can look like a
    // lead byte or like ASCII. With 6 bytes of pairs and size 6, n starts at 5, the lead at 4 has
    // lost its partner, and n becomes 4.
    while (i < n) {
        if (static_cast<unsigned char>(field[i]) & 0x80) {
            if (i + 1 >= n) {
                n = i;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return n;
}

} // namespace

// Unlike closeDbfFile, this also clears the hooks and does not call closeView.
void resetDbfSource() {
    if (g_dbfSource.fd >= 0)
        ::close(g_dbfSource.fd);
    g_dbfSource = DbfSource{};
    g_dbfUiHooks = DbfUiHooks{};
}

namespace {

// A file that could not be opened: its name for the message, and the error a missing file gives
// unless opening it set its own.
void missingFile(const std::string& name) {
    setErrorFileName(name.c_str());
    if (g_errorState.code == kErrNone)
        setError(kErrFileMissing);
}

} // namespace

bool openDbfFile(int kind, const char* name) {
    // The previous table goes first, so a failed open leaves no table open.
    closeDbfFile();
    DbfSource& s = g_dbfSource;
    std::string dirText;
    std::string tableName = name ? name : "";
    // For a phone book, name is the directory file: its first line tells the code, the second
    // names the table, and the rest is the layout that readLayout parses once the fields are
    // known.
    if (kind == kDbfPhoneBook) {
        std::string opened;
        const int dirFd = openSearched(tableName.c_str(), opened);
        if (dirFd < 0)
            return missingFile(tableName), false;
        dirText.assign(kDbfDirBytes, '\0');
        const long got = readFd(dirFd, dirText.data(), kDbfDirBytes);
        ::close(dirFd);
        dirText.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        const char* p = dirText.data();
        const char* end = p + dirText.size();
        const bool ks = isKsLine(lineAt(p, end));
        setExtCode(ks ? kExtCodeKs : kExtCodeJohab);
        // The code line is cut off before the conversion. Erasing shifts the text, so p and end
        // have to be taken anew.
        dirText.erase(0, static_cast<std::size_t>(p - dirText.data()));
        if (ks)
            convKsBytesToJohab(dirText.data(), dirText.size());
        p = dirText.data();
        end = p + dirText.size();
        tableName = lineAt(p, end);
        dirText.erase(0, static_cast<std::size_t>(p - dirText.data()));
    }
    // A directory file without a table name ends here, as does an empty name for the other kinds;
    // this path sets no error.
    if (tableName.empty())
        return false;
    const int fd = openSearched(tableName.c_str(), s.fileName);
    if (fd < 0)
        return missingFile(tableName), false;
    s.fd = fd;
    s.fileSize = getFileLength(fd);
    g_errorState.code = kErrNone;
    s.window.assign(kDbfWindowBytes + 1, 0);
    if (!fillWindow(0))
        return fail(kErrNotDbf), false;
    if (const int error = readHeader())
        return fail(error), false;
    s.roles.fill(s.noField());
    if (!loadWindowFor(s.headerLength))
        return fail(kErrNotDbf), false;
    // One bit a record, rounded up to whole bytes: 20 records need 27 / 8 = 3 bytes. Records
    // beyond kDbfMarkLimit cannot be marked.
    s.marks.assign((std::min(s.recordCount, kDbfMarkLimit) + 7) / 8, 0);
    if (kind == kDbfPhoneBook) {
        if (const int error = readLayout(dirText.data(), dirText.data() + dirText.size()))
            return fail(error), false;
    }
    return true;
}

void closeDbfView() {
    // The hook runs while the table is still loaded and viewOpen still set. closeDbfFile keeps
    // that order by closing the view before the descriptor.
    if (g_dbfSource.viewOpen && g_dbfUiHooks.closeView)
        g_dbfUiHooks.closeView();
    g_dbfSource.viewOpen = false;
}

void closeDbfFile() {
    closeDbfView();
    const DbfUiHooks hooks = g_dbfUiHooks;
    if (g_dbfSource.fd >= 0)
        ::close(g_dbfSource.fd);
    g_dbfSource = DbfSource{};
    g_dbfUiHooks = hooks;
}

const char* getDbfRecord(uint32_t n) {
    const DbfSource& s = g_dbfSource;
    if (!s.isOpen() || n >= s.recordCount)
        return nullptr;
    // Records count from 0: with a header of 193 bytes and records of 50, record 3 starts at 343.
    // The product is taken in 64 bits, as a 32-bit one could overflow.
    const int64_t offset = s.headerLength + static_cast<int64_t>(n) * s.recordLength;
    // The header may promise more records than the file holds.
    if (offset + s.recordLength > s.fileSize)
        return nullptr;
    if (!windowHolds(offset, s.recordLength) && !loadWindowFor(offset))
        return nullptr;
    // Tested again because the load can come back with fewer bytes than the record needs.
    if (!windowHolds(offset, s.recordLength))
        return nullptr;
    const char* record = s.window.data() + (offset - s.windowStart);
    // An end-of-data byte where the deletion flag belongs means there is no record. Records
    // flagged as deleted are returned like the others.
    return *record == kEndOfData ? nullptr : record;
}

const char* getDbfFieldPtr(uint32_t n, int field) {
    const char* record = getDbfRecord(n);
    // A field number out of range yields the start of the record, not null, so callers that want a
    // field's bytes check the number first.
    if (!record || field < 0 || field >= g_dbfSource.fieldCount)
        return record;
    return record + g_dbfSource.fields[static_cast<std::size_t>(field)].offset;
}

int findDbfField(const char* name) {
    const DbfSource& s = g_dbfSource;
    // fieldCount stands for "not found", and callers test for it with >=.
    if (!name || std::strlen(name) > kDbfNameBytes)
        return s.fieldCount;
    // Field names come before column labels and ignore case; labels must match exactly.
    for (int i = 0; i < s.fieldCount; ++i)
        if (::strcasecmp(s.fields[static_cast<std::size_t>(i)].name.data(), name) == 0)
            return i;
    for (int c = 0; c < s.columnCount; ++c)
        if (std::strcmp(s.columns[static_cast<std::size_t>(c)].label.data(), name) == 0)
            return s.columns[static_cast<std::size_t>(c)].field;
    return s.fieldCount;
}

namespace {

int columnField(int column) {
    const DbfSource& s = g_dbfSource;
    // Role numbers are tested first. Other numbers count the layout's columns in a phone book and
    // the table's fields otherwise.
    if (column >= kDbfRoleName && column <= kDbfRoleFax)
        return s.roles[static_cast<std::size_t>(column - kDbfRoleName)];
    if (s.isPhoneBook())
        return column >= 0 && column < s.columnCount ? s.columns[static_cast<std::size_t>(column)].field : s.noField();
    return column >= 0 && column < s.fieldCount ? column : s.noField();
}

bool copyFieldText(int field, char* out, int size) {
    const DbfSource& s = g_dbfSource;
    if (size <= 0)
        return false;
    out[0] = 0;
    // An unknown field gives empty text and success; false is left for a record that cannot be
    // read or a buffer without room.
    if (field < 0 || field >= s.fieldCount)
        return true;
    const char* p = getDbfFieldPtr(s.current, field);
    if (!p)
        return false;
    const DbfField& f = s.fields[static_cast<std::size_t>(field)];
    uint32_t length = f.length;
    // A number is stored right-aligned; its value is the digits, not the blanks before them.
    if (f.type == 'N' || f.type == 'F') {
        // Skipping comes before the cut to size. For "   42" and a size of 4, cutting first would
        // keep three blanks and lose the number.
        while (length > 0 && *p == ' ') {
            ++p;
            --length;
        }
    }
    const int n = textLength(p, length, size);
    std::memcpy(out, p, static_cast<std::size_t>(n));
    out[n] = 0;
    return true;
}

} // namespace

bool getDbfColumnText(int column, char* out, int size) {
    return copyFieldText(columnField(column), out, size);
}

bool getDbfFieldByName(const char* name, char* out, int size) {
    const int field = findDbfField(name);
    // Unlike getDbfColumnText, an unknown name is an error here.
    if (field >= g_dbfSource.fieldCount)
        return setError(kErrBadDbfField), false;
    return copyFieldText(field, out, size);
}

int getDbfField(int n, uint16_t* out, int count) {
    // Returns the number of codes written, 0 for an unknown field and -1 for an unreadable record.
    // No terminator is added, and trailing blanks stay.
    const DbfSource& s = g_dbfSource;
    if (n < 0 || n >= s.fieldCount)
        return 0;
    const char* p = getDbfFieldPtr(s.current, n);
    if (!p)
        return -1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    const uint32_t length = s.fields[static_cast<std::size_t>(n)].length;
    int written = 0;
    for (uint32_t i = 0; i < length && written < count; ++i) {
        uint16_t code = bytes[i];
        // A pair becomes one code, lead byte high: 88 61 gives 0x8861. A lead byte at the field's
        // very end stays a single code.
        if ((code & 0x80) && i + 1 < length)
            code = static_cast<uint16_t>(code << 8 | bytes[++i]);
        out[written++] = code < 32 ? uint16_t{' '} : code;
    }
    return written;
}

std::vector<TextCode> dbfTextCodes(const char* bytes) {
    std::vector<TextCode> codes(std::strlen(bytes) + 1);
    // Table text is Johab by now even when KS is selected, since fillWindow has converted it. The
    // selection is switched for this one call and put back, because later window loads depend on
    // it.
    const int saved = g_codeConvState.extCodeKind;
    g_codeConvState.extCodeKind = kExtCodeJohab;
    const std::size_t n = convStrFromExt(bytes, codes.data(), codes.size());
    g_codeConvState.extCodeKind = static_cast<uint8_t>(saved);
    codes.resize(n);
    return codes;
}

int setRecMark(uint32_t number, int op) {
    DbfSource& s = g_dbfSource;
    // number counts from 1, while isRecMarked and current count from 0. These bounds match the
    // size openDbfFile gave marks, and the two browse modes refuse changes.
    if (number == 0 || number > kDbfMarkLimit || number > s.recordCount || s.mode == kBrowsePhoneBook ||
        s.mode == kBrowseView)
        return 0;
    const uint32_t record = number - 1;
    uint8_t& byte = s.marks[record / 8];
    // The highest bit is the first record: number 10 is record 9, byte 1, bit 0x40.
    const auto bit = static_cast<uint8_t>(0x80 >> (record % 8));
    // 0 clears, 1 sets and 9 flips; another op changes nothing and returns 0.
    if (op == 0)
        byte = static_cast<uint8_t>(byte & ~bit);
    else if (op == 1)
        byte = static_cast<uint8_t>(byte | bit);
    else if (op == 9)
        byte = static_cast<uint8_t>(byte ^ bit);
    else
        return 0;
    return 1;
}

bool isRecMarked(uint32_t record) {
    const DbfSource& s = g_dbfSource;
    if (record / 8 >= s.marks.size())
        return false;
    return (s.marks[record / 8] & (0x80 >> (record % 8))) != 0;
}

uint32_t countMarkedRecs() {
    uint32_t count = 0;
    // The spare bits of the last byte stay clear, since setRecMark refuses numbers above
    // recordCount, so they do not disturb the count.
    for (uint8_t byte : g_dbfSource.marks)
        count += static_cast<uint32_t>(__builtin_popcount(byte));
    return count;
}

void clearCurRecMark(bool done) {
    if (!done || countMarkedRecs() == 0)
        return;
    setRecMark(g_dbfSource.current + 1, 0);
    if (g_dbfSource.viewOpen && g_dbfUiHooks.redrawMarkCell)
        g_dbfUiHooks.redrawMarkCell();
}

void markAllRecs() {
    const uint32_t last = std::min(g_dbfSource.recordCount, kDbfMarkLimit);
    for (uint32_t n = 1; n <= last; ++n)
        setRecMark(n, 1);
}

uint32_t startMarkedRecs() {
    const uint32_t count = countMarkedRecs();
    // Without marks the result is 1 and the current record stays, so the caller makes one pass
    // over it.
    if (count == 0)
        return 1;
    g_dbfSource.scanPos = 0;
    seekNextMarkedRec();
    return count;
}

int seekNextMarkedRec() {
    // Returns 0 when it has moved to a marked record, 1 when reading that record set an error, and
    // 2 when no mark is left.
    DbfSource& s = g_dbfSource;
    const uint32_t limit = static_cast<uint32_t>(s.marks.size() * 8);
    uint32_t r = s.scanPos;
    while (r < limit && !isRecMarked(r))
        ++r;
    if (r >= limit || r >= s.recordCount)
        return 2;
    s.current = r;
    // Set before the read, so a record that fails is not met again on the next call.
    s.scanPos = r + 1;
    // getDbfRecord can return null without setting an error, at an end-of-data byte for instance.
    // Clearing the code first tells that case, which counts as success, from a real error.
    g_errorState.code = kErrNone;
    if (!getDbfRecord(r) && g_errorState.code != kErrNone)
        return 1;
    if (s.viewOpen && g_dbfUiHooks.showCurrentRec)
        g_dbfUiHooks.showCurrentRec();
    return 0;
}

bool isDbfHeader(const unsigned char* head, int size) {
    constexpr int kFirstFieldName = 32;
    // The size must exceed 32, since the first letter of the first field name, at byte 32, is
    // examined too.
    if (!head || size <= kFirstFieldName)
        return false;
    const unsigned char version = head[0];
    const bool knownVersion = version == 0x03 || version == 0x83 || version == 0xF5;
    const unsigned char month = head[2];
    const unsigned char day = head[3];
    const unsigned char firstLetter = head[kFirstFieldName];
    // Accepts a capital letter or a byte with the high bit set, such as the lead of a Hangul pair.
    // openDbfFile tests neither this nor the date, so it can open a table that fails here.
    const bool nameStart = (firstLetter >= 'A' && firstLetter <= 'Z') || (firstLetter & 0x80);
    return knownVersion && month <= 12 && day < 32 && nameStart;
}

} // namespace qel

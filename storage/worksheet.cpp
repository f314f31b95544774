/*
 * Turns a worksheet file into rows of text codes with tab stops. The file is held whole in memory
 * as a chain of records, each a type word, a length word and a body. Opening scans the chain once,
 * collecting column widths and a list of cell positions sorted by row and column. Each call for a
 * row then formats that row's cells from their records and moves the shared row and cell cursors
 * on, so rows come out strictly in order. Cells are kept as offsets into the data, which therefore
 * must stay unchanged until the sheet is closed.
 */
#include "storage/worksheet.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/solar_calendar.h"
#include "core/ctrl_codes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace qel {

namespace {

constexpr const char* kMsgNotSheet = "not WKS file";
constexpr const char* kMsgEmpty = "empty Data";

// Only these types are interpreted; the scan steps over others by their length.
enum RecordType : uint16_t {
    kRecBof = 0,
    kRecEof = 1,
    kRecWindow = 7,
    kRecColumnWidth = 8,
    kRecInteger = 13,
    kRecNumber = 14,
    kRecLabel = 15,
    kRecFormula = 16,
    kRecString = 51,
};

// A cell record: format byte, column and row words, then the value.
constexpr std::size_t kCellColumnAt = 1;
constexpr std::size_t kCellRowAt = 3;
constexpr std::size_t kCellValueAt = 5;
// The limit counts bytes, so a label of two-byte characters holds about half as many.
constexpr int kLabelMaxChars = 1023;
constexpr long kLastSerialDay = 2958465; // 31 December 9999

// The shortest body a record type needs for the fields read from it.
std::size_t minBodySize(uint16_t type) {
    // Both the scan and the cell formatter check this before touching a body, which is what makes
    // their fixed offsets valid. A number needs 5 + 8 = 13 bytes, a label 5 + 1 for its prefix
    // byte; types that are not read may be empty.
    switch (type) {
    case kRecBof:
        return 2;
    case kRecWindow:
        return 7;
    case kRecColumnWidth:
        return 3;
    case kRecInteger:
        return kCellValueAt + 2;
    case kRecNumber:
    case kRecFormula:
        return kCellValueAt + 8;
    case kRecLabel:
        return kCellValueAt + 1;
    case kRecString:
        return kCellValueAt;
    default:
        return 0;
    }
}

bool isCellRecord(uint16_t type) {
    return type == kRecInteger || type == kRecNumber || type == kRecLabel || type == kRecFormula || type == kRecString;
}

// The body is a view into the sheet's data and holds only as long as that vector is not resized or
// cleared.
struct RecordView {
    uint16_t type = 0;
    std::span<const uint8_t> body;
};

// The record at `at`; false when its header or body runs past the data or the body is too long.
bool viewRecord(const std::vector<uint8_t>& data, std::size_t at, RecordView& record) {
    // Testing the position first keeps the unsigned subtraction from wrapping. With 10 bytes of
    // data and a record at 4, six remain: four for the header and at most two of body.
    if (at > data.size() || data.size() - at < 4)
        return false;
    record.type = loadLe16(&data[at]);
    const std::size_t length = loadLe16(&data[at + 2]);
    if (length > static_cast<std::size_t>(kSheetMaxBody) || data.size() - at - 4 < length)
        return false;
    record.body = std::span<const uint8_t>(data.data() + at + 4, length);
    return true;
}

// The mode decides how a label is stored: by column it carries a length byte after its prefix, in
// file order it does not.
uint8_t readModeOf(uint16_t version) {
    return (version >> 8) == 4 || version == 0x0601 ? kSheetFileOrder : kSheetByColumn;
}

// A damaged record rejects the whole sheet, and so does a sheet without cells. An end record stops
// the scan, but data that simply ends after a complete record is accepted as well.
bool scanSheet(Worksheet& sheet) {
    const std::vector<uint8_t>& data = sheet.data;
    // Widths are gathered apart from the column table because the default width may come in a
    // later record. Zero means that no usable width was given, and such columns get the default
    // after the loop.
    std::array<int, kSheetColumns> widths{};
    int maxRow = -1;
    int maxColumn = -1;
    for (std::size_t at = 0; at < data.size();) {
        RecordView record;
        if (!viewRecord(data, at, record) || record.body.size() < minBodySize(record.type))
            return false;
        const uint8_t* body = record.body.data();
        if (record.type == kRecEof)
            break;
        switch (record.type) {
        case kRecBof:
            sheet.mode = readModeOf(loadLe16(body));
            break;
        case kRecWindow:
            sheet.defaultFormat = body[4];
            // The width is a signed byte; zero or a negative value leaves the default as it was.
            if (static_cast<int8_t>(body[6]) > 0)
                sheet.defaultWidth = static_cast<int8_t>(body[6]);
            break;
        case kRecColumnWidth: {
            const int column = loadLe16(body);
            const int width = static_cast<int8_t>(body[2]);
            if (column < kSheetColumns && width > 0)
                widths[static_cast<std::size_t>(column)] = width;
            break;
        }
        default:
            if (isCellRecord(record.type)) {
                const int column = loadLe16(body + kCellColumnAt);
                const int row = loadLe16(body + kCellRowAt);
                // Cells beyond the last supported column are dropped here, so the later lookups in
                // the column table by cell column need no check of their own.
                if (column < kSheetColumns) {
                    sheet.cells.push_back({row, column, at});
                    maxRow = std::max(maxRow, row);
                    maxColumn = std::max(maxColumn, column);
                }
            }
            break;
        }
        // The header alone moves the position by four, so the loop advances even over an empty
        // body.
        at += 4 + record.body.size();
    }
    if (sheet.cells.empty())
        return false;
    // Rows are counted up to the highest one used: cells in rows 0 and 4 alone give five rows, and
    // the three between them are delivered empty.
    sheet.rows = maxRow + 1;
    sheet.columns = maxColumn + 1;
    int start = 0;
    for (std::size_t c = 0; c < sheet.columnTable.size(); ++c) {
        SheetColumn& column = sheet.columnTable[c];
        column.width = widths[c] > 0 ? widths[c] : sheet.defaultWidth;
        // Starts are running sums of the widths, in characters: widths 9, 12 and 9 give starts 0,
        // 9 and 21.
        column.start = start;
        start += column.width;
    }
    // A file may hold its cells row by row or column by column: reading goes by row either way,
    // and a later record of the same cell (a formula's text after its value) replaces an earlier.
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(), [](const SheetCellRef& a, const SheetCellRef& b) {
        // Row first, then column, is the order the row reader's cursor depends on. The stable sort
        // keeps records of one cell in file order, so the last one read is also the last in the
        // file.
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return true;
}

// --- One cell's text.

struct CellText {
    std::string text; // bytes in the external code, no control bytes
    uint8_t align = kSheetLeft;
    int decimals = 0;
};

struct NumberFormat {
    bool date = false;
    bool comma = false;
    int decimals = 0;
};

// The top bit is ignored, the next three bits give the type and the low four the kind. 0x42 is
// type 4, kind 2: group commas and two decimals. 0x55 and 0x7A select a date, while 0x71 has no
// decimals.
NumberFormat decodeFormat(uint8_t format, uint8_t defaultFormat) {
    // 0xFF and 0x7F are the default format, protected or not.
    if ((format & 0x7F) == 0x7F)
        format = defaultFormat;
    const int type = (format >> 4) & 7;
    const int kind = format & 15;
    NumberFormat result;
    if ((format & 0x7F) == 0x55 || (type == 7 && kind == 10))
        result.date = true;
    else if (type == 7)
        result.decimals = kind <= 1 ? 0 : 2;
    else
        result.decimals = kind;
    result.comma = type == 4;
    return result;
}

// Commas go in from the right, so an insertion never shifts a place still to be handled. In
// "-1234567.50" the digits end at 8; commas at 5 and then 2 give "-1,234,567.50". The sign is left
// out of the count, so "-123" gets no comma.
void insertGroupCommas(std::string& text) {
    std::size_t first = text.empty() || text[0] != '-' ? 0 : 1;
    std::size_t end = first;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    for (std::size_t at = end; at > first + 3; at -= 3)
        text.insert(at - 3, 1, ',');
}

std::string fmtNumber(double value, const NumberFormat& format) {
    // Below 1e300 a value has at most 300 digits before the point; with sign, point, nine decimals
    // and terminator that makes 312 bytes.
    char buffer[400];
    // The nine-decimal print fits: a larger magnitude is printed in exponent form instead.
    if (!std::isfinite(value) || std::fabs(value) >= 1e300)
        std::snprintf(buffer, sizeof buffer, "%g", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.9f", value);
    std::string text = buffer;
    const std::size_t point = text.find('.');
    // Exponent forms, infinities and NaN skip this step, since cutting "1.5e+300" after the point
    // would lose its exponent.
    if (point != std::string::npos && text.find('e') == std::string::npos) {
        if (format.decimals > 0) {
            // Surplus decimals are cut off, not rounded from the value: 2.678 with two decimals
            // becomes "2.67". Requests above nine decimals get the nine that were printed.
            text.resize(std::min(text.size(), point + 1 + static_cast<std::size_t>(format.decimals)));
        } else {
            // Zero decimals does not mean a whole number: 2.5 stays "2.5", and 3 loses its zeros
            // and then its point to become "3".
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
        }
    }
    if (format.comma)
        insertGroupCommas(text);
    return text;
}

std::string fmtInteger(int value, const NumberFormat& format) {
    std::string text = std::to_string(value);
    if (format.comma)
        insertGroupCommas(text);
    // The format can ask for up to 15 decimals, so the count is capped at the ten zeros of the
    // literal. 1234 with commas and two decimals gives "1,234.00".
    if (format.decimals > 0)
        text += std::string(".0000000000", 1 + static_cast<std::size_t>(std::min(format.decimals, 10)));
    return text;
}

// A serial day beyond the calendar shows as the number it is.
bool fmtDateCell(double serial, std::string& text) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // last day is accepted with any fraction, as the fraction is dropped below.
    if (!(serial >= 1 && serial < static_cast<double>(kLastSerialDay + 1)))
        return false;
    text = fmtSheetDate(static_cast<long>(std::floor(serial)));
    return true;
}

void setNumberAlign(CellText& cell, int decimals) {
    cell.decimals = decimals;
    cell.align = decimals > 0 ? kSheetDecimal : kSheetRight;
}

// Bytes of a label up to a zero byte, without control bytes; a two-byte character whose second byte
// is missing or a control byte is dropped, so a cell's text never ends inside a character.
std::string takeLabelBytes(std::span<const uint8_t> bytes, std::size_t limit) {
    std::string text;
    const std::size_t end = std::min(bytes.size(), limit);
    for (std::size_t i = 0; i < end && bytes[i] != 0; ++i) {
        const uint8_t byte = bytes[i];
        if (byte >= 0x80) {
            // When the second byte is unfit only the lead byte is skipped. The loop then meets the
            // second byte by itself, where a control byte is dropped and a zero ends the text.
            if (i + 1 < end && bytes[i + 1] >= 0x20) {
                text += static_cast<char>(byte);
                text += static_cast<char>(bytes[++i]);
            }
        } else if (byte >= 0x20 && byte != 0x7F) {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

// Repeats the text up to the column width, never splitting a two-byte character.
std::string repeatToWidth(const std::string& text, int width) {
    std::string out;
    if (text.empty())
        return out;
    const std::size_t limit = static_cast<std::size_t>(std::max(width, 0));
    // The index wraps round the text until the width is reached: "ab" at width 5 gives "ababa".
    // Each pass adds at least one byte, so the loop ends.
    for (std::size_t i = 0; out.size() < limit; i = (i + 1) % text.size()) {
        const bool twoByte = static_cast<uint8_t>(text[i]) >= 0x80 && i + 1 < text.size();
        const std::size_t size = twoByte ? 2 : 1;
        // A two-byte character that does not fit ends the filling, which may leave the result one
        // byte short of the width.
        if (out.size() + size > limit)
            break;
        out.append(text, i, size);
        if (twoByte)
            ++i;
    }
    return out;
}

void fmtLabel(const Worksheet& sheet, std::span<const uint8_t> body, int width, CellText& cell) {
    const uint8_t prefix = body[kCellValueAt];
    std::span<const uint8_t> rest = body.subspan(kCellValueAt + 1);
    if (sheet.mode == kSheetByColumn) {
        // The stored length is limited to the bytes the record really has, and a label with
        // nothing after its prefix counts as empty.
        const std::size_t length = rest.empty() ? 0 : rest[0];
        rest = rest.empty() ? rest : rest.subspan(1);
        rest = rest.first(std::min(length, rest.size()));
    }
    std::string text = takeLabelBytes(rest, kLabelMaxChars);
    switch (prefix) {
    case '"':
    case '^':
        // With no character other than a blank the search yields npos, and the minimum then clears
        // the whole text. Leading blanks would otherwise shift right-aligned or centred text off
        // its stop.
        text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
        cell.align = prefix == '"' ? kSheetRight : kSheetCentre;
        break;
    case '\\':
        text = repeatToWidth(text, width);
        break;
    case '\'':
    case '|':
        break;
    default:
        // A label without a prefix: the byte is its first character.
        if (sheet.mode == kSheetFileOrder)
            text = takeLabelBytes(body.subspan(kCellValueAt), kLabelMaxChars);
        break;
    }
    cell.text = std::move(text);
}

// The record is looked up again by its offset; if it cannot be viewed, an empty left-aligned cell
// comes back.
CellText fmtCell(const Worksheet& sheet, const SheetCellRef& ref) {
    CellText cell;
    RecordView record;
    if (!viewRecord(sheet.data, ref.record, record) || record.body.size() < minBodySize(record.type))
        return cell;
    const std::span<const uint8_t> body = record.body;
    const NumberFormat format = decodeFormat(body[0], sheet.defaultFormat);
    const int width = sheet.columnTable[static_cast<std::size_t>(ref.column)].width;
    switch (record.type) {
    case kRecInteger: {
        // The word is signed: 0xFFFE has to come out as -2, not 65534.
        const int value = static_cast<int16_t>(loadLe16(&body[kCellValueAt]));
        // A date that cannot be shown falls through to the plain number, and either way the cell
        // is aligned right without decimals.
        if (!format.date || !fmtDateCell(value, cell.text))
            cell.text = fmtInteger(value, format);
        setNumberAlign(cell, format.date ? 0 : format.decimals);
        break;
    }
    case kRecNumber:
    case kRecFormula: {
        // The eight bytes are the bits of a double, low byte first. For a formula this is its
        // stored result; nothing is calculated here.
        const double value = std::bit_cast<double>(loadLe64(&body[kCellValueAt]));
        if (!format.date || !fmtDateCell(value, cell.text))
            cell.text = fmtNumber(value, format.date ? NumberFormat{} : format);
        setNumberAlign(cell, format.date ? 0 : format.decimals);
        break;
    }
    case kRecLabel:
        fmtLabel(sheet, body, width, cell);
        break;
    case kRecString:
        // The text starts right at the value offset, without the prefix or length byte that a
        // label may have.
        cell.text = takeLabelBytes(body.subspan(kCellValueAt), kLabelMaxChars);
        break;
    default:
        break;
    }
    return cell;
}

// --- One row.

struct RowText {
    // Cell texts hold no control bytes, so each byte 9 here is a separator with exactly one entry
    // in tabKinds. Whoever adds or removes a tab has to change both.
    std::string bytes;             // tab bytes (9) separate the cells
    std::vector<uint8_t> tabKinds; // the kind each tab byte carries, in order
};

// False means that nothing was stored: the position is not positive, does not fit the signed
// 16-bit field, or the set is full. Callers use the result to know which stop was really the last
// one added.
bool addStop(TabSet& tabs, int& count, int kind, long position) {
    if (position <= 0 || position > 0x7FFF || count >= kSheetTabStops)
        return false;
    tabs.stops[static_cast<std::size_t>(count++)] =
        TabStop{static_cast<uint8_t>(kind), 0, static_cast<int16_t>(position)};
    return true;
}

// The stop of a cell, in characters from the sheet's left edge and the extra units of a decimal stop.
void cellStop(const SheetColumn& column, const CellText& cell, int& kind, long& chars, int& extra) {
    kind = cell.align == kSheetDecimal && cell.decimals == 0 ? static_cast<int>(kSheetRight) : cell.align;
    extra = 0;
    switch (kind) {
    case kSheetRight:
        // For a column starting at 9 and 9 wide, a right stop falls at 17, a centre stop at 13, a
        // decimal stop for two decimals at 14 and a left stop at 9.
        chars = column.start + column.width - 1;
        break;
    case kSheetCentre:
        chars = column.start + column.width / 2;
        break;
    case kSheetDecimal:
        chars = column.start + column.width - cell.decimals - 2;
        extra = kSheetDecimalShift;
        break;
    default:
        chars = column.start;
        break;
    }
}

// Stops at the first item that does not fit, so a tab's four units are never written in part, and
// returns the number of units used.
int writeRowCodes(const RowText& row, std::span<TextCode> out, bool asTable) {
    std::size_t n = 0;
    std::size_t tab = 0;
    const std::string& bytes = row.bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(bytes[i]);
        if (byte == kCodeTab) {
            const uint8_t kind = tab < row.tabKinds.size() ? row.tabKinds[tab] : 0;
            if (asTable) {
                if (n + 1 > out.size())
                    break;
                out[n++] = kCodeTab;
            } else {
                if (n + 4 > out.size())
                    break;
                out[n++] = kCodeTab;
                // A tab's kind is written only for the first 40 tabs and only up to 4; beyond that
                // the tab is kept with kind 0.
                out[n++] = tab < 40 && kind <= 4 ? kind : 0;
                out[n++] = 0;
                out[n++] = kCodeTab;
            }
            ++tab;
        } else if (byte >= 0x80) {
            // A lead byte without a usable second byte is dropped alone, and the following byte is
            // then judged by itself.
            if (i + 1 >= bytes.size() || static_cast<uint8_t>(bytes[i + 1]) < kFirstCharCode)
                continue;
            if (n + 1 > out.size())
                break;
            out[n++] = extToInt(static_cast<uint16_t>(byte << 8 | static_cast<uint8_t>(bytes[i + 1])));
            ++i;
        } else if (byte >= kFirstCharCode) {
            if (n + 1 > out.size())
                break;
            out[n++] = byte;
        }
    }
    return static_cast<int>(n);
}

void removeTrailingTabs(RowText& row) {
    while (!row.bytes.empty() && row.bytes.back() == '\t') {
        row.bytes.pop_back();
        row.tabKinds.pop_back();
    }
}

} // namespace

// Six bytes are enough: record type 0, body length 2 and a version word from the list. The size is
// tested before any of them is read.
bool isWorksheetHeader(const uint8_t* head, int size) {
    if (!head || size < 6 || loadLe16(head) != kRecBof || loadLe16(head + 2) != 2)
        return false;
    switch (loadLe16(head + 4)) {
    case 0x0404:
    case 0x0405:
    case 0x0406:
    case 0x0407:
    case 0x0601:
    case 0x0A0B:
    case 0x5120:
        return true;
    default:
        return false;
    }
}

// Takes over the bytes and drops whatever the sheet held before. Damaged records and a sheet
// without cells both end in the same message, with the sheet closed again.
int openWorksheetBytes(Worksheet& sheet, std::vector<uint8_t> bytes, std::string& message) {
    sheet = Worksheet{};
    sheet.data = std::move(bytes);
    if (!scanSheet(sheet)) {
        closeWorksheet(sheet);
        message = kMsgEmpty;
        return 0;
    }
    return 1;
}

int openWorksheet(Worksheet& sheet, const char* path, std::string& message) {
    sheet = Worksheet{};
    if (!requireFile(path)) {
        setErrorFileName(path);
        message = kMsgNotSheet;
        return 0;
    }
    const int fd = openRegularFile(path);
    if (fd < 0) {
        message = kMsgNotSheet;
        return 0;
    }
    std::vector<uint8_t> bytes;
    constexpr std::size_t kPiece = 65536;
    long got = 0;
    // A full piece means there may be more. A file of 70000 bytes takes reads of 65536 and 4464,
    // the second ending the loop; a failed read adds nothing, because the vector shrinks back to
    // what was filled before.
    do {
        const std::size_t filled = bytes.size();
        bytes.resize(filled + kPiece);
        got = readFd(fd, bytes.data() + filled, kPiece);
        bytes.resize(filled + static_cast<std::size_t>(std::max(got, 0L)));
    } while (got == static_cast<long>(kPiece));
    closeFd(fd);
    if (got < 0) {
        message = kMsgEmpty;
        return 0;
    }
    return openWorksheetBytes(sheet, std::move(bytes), message);
}

// Returns the units written, so 0 is an empty row within the sheet and -1 the end. Calling again
// always gives the next row, even when this one was cut short.
int readWorksheetRow(Worksheet& sheet, std::span<TextCode> out, TabSet* tabs, bool asTable) {
    if (sheet.nextRow >= sheet.rows || sheet.data.empty())
        return -1;
    const int rowNumber = sheet.nextRow++;
    std::vector<std::pair<int, CellText>> cells;
    // Because cells are sorted and rows are visited in order, the cursor only moves forward and no
    // search is needed.
    for (; sheet.nextCell < sheet.cells.size() && sheet.cells[sheet.nextCell].row == rowNumber; ++sheet.nextCell) {
        const SheetCellRef& ref = sheet.cells[sheet.nextCell];
        CellText cell = fmtCell(sheet, ref);
        if (!cells.empty() && cells.back().first == ref.column)
            cells.back().second = std::move(cell);
        else
            cells.emplace_back(ref.column, std::move(cell));
    }

    RowText row;
    if (asTable) {
        // Widths and starts are kept, while the fields describing a row's cells are reset so that
        // nothing from the previous row remains.
        for (SheetColumn& column : sheet.columnTable)
            column = SheetColumn{column.width, column.start};
        int column = 0;
        for (const auto& [c, cell] : cells) {
            // One tab per column step: cells in columns 0 and 2 are separated by two tabs. The
            // difference cannot be negative, since columns ascend and duplicates were merged
            // above.
            const std::size_t tabsNeeded = static_cast<std::size_t>(c - column);
            if (row.bytes.size() + tabsNeeded + cell.text.size() > static_cast<std::size_t>(kSheetRowBytes))
                break;
            row.bytes.append(tabsNeeded, '\t');
            row.tabKinds.resize(row.tabKinds.size() + tabsNeeded, kSheetLeft);
            column = c;
            row.bytes += cell.text;
            SheetColumn& entry = sheet.columnTable[static_cast<std::size_t>(c)];
            int kind = kSheetLeft;
            long chars = 0;
            int extra = 0;
            // A start of 0 makes the position relative to the cell's own column. With width 1 and
            // two decimals the decimal stop would be at -3 characters, which is why negative
            // results are raised to 0.
            cellStop(SheetColumn{entry.width, 0}, cell, kind, chars, extra);
            entry.hasCell = true;
            entry.align = static_cast<uint8_t>(kind);
            entry.tabPos = kind == kSheetLeft ? 0 : static_cast<int>(std::max(0L, chars * kSheetUnitsPerChar + extra));
        }
        removeTrailingTabs(row);
        return writeRowCodes(row, out, true);
    }

    TabSet stops;
    int stopCount = 0;
    bool lastStopLeft = false;
    for (const auto& [c, cell] : cells) {
        const SheetColumn& column = sheet.columnTable[static_cast<std::size_t>(c)];
        int kind = kSheetLeft;
        long chars = 0;
        int extra = 0;
        cellStop(column, cell, kind, chars, extra);
        // Only the first cell can need a tab in front of it; left-aligned text in a column at the
        // sheet's edge already stands in place.
        const bool leading = row.bytes.empty() && (column.start != 0 || kind != kSheetLeft);
        if (row.bytes.size() + (leading ? 1 : 0) + cell.text.size() + 1 > static_cast<std::size_t>(kSheetRowBytes))
            break;
        if (leading) {
            row.bytes += '\t';
            row.tabKinds.push_back(static_cast<uint8_t>(kind));
        }
        if (addStop(stops, stopCount, kind, chars * kSheetUnitsPerChar + extra))
            lastStopLeft = kind == kSheetLeft;
        row.bytes += cell.text;
        row.bytes += '\t';
        row.tabKinds.push_back(static_cast<uint8_t>(kind));
    }
    long largest = 0;
    for (int i = 0; i < stopCount; ++i)
        largest = std::max<long>(largest, stops.stops[static_cast<std::size_t>(i)].position);
    // Columns to the right of the furthest cell stop still get left stops at their starts. Column
    // 0 is passed over, as a stop at position 0 would be refused.
    for (std::size_t c = 1; c < sheet.columnTable.size(); ++c) {
        const long position = static_cast<long>(sheet.columnTable[c].start) * kSheetUnitsPerChar;
        if (position > largest && addStop(stops, stopCount, kSheetLeft, position))
            lastStopLeft = true;
    }
    if (lastStopLeft)
        removeTrailingTabs(row);
    // Stops were added in cell order, which need not ascend: many decimals in a narrow column put
    // its stop left of the column itself. Only the filled entries are sorted.
    std::sort(stops.stops.begin(), stops.stops.begin() + stopCount,
              [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    if (tabs)
        *tabs = stops;
    return writeRowCodes(row, out, false);
}

// Empty data and a row count of 0 make a later row request return -1. Column table and mode keep
// their values until the next opening resets the sheet.
void closeWorksheet(Worksheet& sheet) {
    sheet.data.clear();
    sheet.data.shrink_to_fit();
    sheet.cells.clear();
    sheet.cells.shrink_to_fit();
    sheet.nextCell = 0;
    sheet.nextRow = 0;
    sheet.rows = 0;
}

std::string fmtSheetDate(long serial) {
    // The sheet's calendar counts a 29 February 1900: its days from there on are one ahead.
    if (serial == 60)
        return "02-29";
    // Serial 59 passes unchanged and 61 becomes 60, which closes the gap left by a day the real
    // calendar does not have.
    return fmtSerialDate("M-D", serial < 60 ? serial : serial - 1);
}

} // namespace qel

// The worksheet reader: a 1-2-3 worksheet file (a sequence of typed little-endian records) scanned
// once for its used area and column widths, then handed out row by row as text, either one
// paragraph per row with tab stops placed like the worksheet's columns or one table field per column.
#pragma once

#include "base/text_code.h"
#include "core/shape_pool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kSheetColumns = 100;        // columns 0 to 99; cells further right are not read
inline constexpr int kSheetMaxBody = 2023;       // a longer record body makes the file unreadable
inline constexpr int kSheetRowBytes = 1024;      // a row's text; cells that do not fit are dropped
inline constexpr int kSheetTabStops = 39;        // stops of a row in text mode
inline constexpr int kSheetUnitsPerChar = 125;   // one half-width character in document units
inline constexpr int kSheetDecimalShift = 62;    // a decimal stop lies this far right of its character
inline constexpr uint8_t kSheetFirstFormat = 34; // the default format before any window record
inline constexpr int kSheetFirstWidth = 9;       // the default width before any window record

enum SheetReadMode : uint8_t {
    kSheetFileOrder = 0, // labels end with a zero byte
    kSheetByColumn = 1,  // labels carry a length byte
};

enum SheetAlign : uint8_t {
    kSheetLeft = kTabLeft,
    kSheetRight = kTabRight,
    kSheetCentre = kTabCentre,
    kSheetDecimal = kTabDecimal
};

struct SheetColumn {
    int width = 0; // characters
    int start = 0; // characters from the sheet's left edge
    // Of the column's cell in the row read last in table mode: whether there was one, its alignment
    // and its tab position in document units from the cell's left edge (0 for left alignment).
    bool hasCell = false;
    uint8_t align = kSheetLeft;
    int tabPos = 0;
};

// One cell record met by the scan, in reading order.
struct SheetCellRef {
    int row = 0;
    int column = 0;
    std::size_t record = 0; // offset of the record's type word
};

struct Worksheet {
    std::vector<uint8_t> data;
    uint8_t mode = kSheetByColumn;
    uint8_t defaultFormat = kSheetFirstFormat;
    int defaultWidth = kSheetFirstWidth;
    int rows = 0;    // the highest row number plus one
    int columns = 0; // the highest column number plus one
    std::array<SheetColumn, kSheetColumns> columnTable{};
    std::vector<SheetCellRef> cells; // by row, then column, then file order
    std::size_t nextCell = 0;
    int nextRow = 0;
};

// Whether a file beginning with these bytes is a worksheet: a first record of type 0 and length 2
// holding one of the known versions.
bool isWorksheetHeader(const uint8_t* head, int size);

// Opens and scans the file: 1, or 0 with the message in `message` ("not WKS file" when it cannot be
// opened, a missing file also setting error 65 with its name; "empty Data" when the records are
// damaged or hold no cell).
int openWorksheet(Worksheet& sheet, const char* path, std::string& message);
// The same over bytes already in memory.
int openWorksheetBytes(Worksheet& sheet, std::vector<uint8_t> bytes, std::string& message);

// Writes the next row as text codes and returns their number; -1 when every row was read. In text
// mode cells are separated by 4-unit tab codes and `tabs` (when given) gets the row's stops; in
// table mode one field per column is separated by single tab units and the column table gets the
// alignment of each cell.
int readWorksheetRow(Worksheet& sheet, std::span<TextCode> out, TabSet* tabs, bool asTable);

void closeWorksheet(Worksheet& sheet);

// The text of a serial day number of a worksheet as two-digit month, '-', two-digit day. Day 60 is
// 29 February 1900, a day the sheet counts although the calendar has none.
std::string fmtSheetDate(long serial);

} // namespace qel

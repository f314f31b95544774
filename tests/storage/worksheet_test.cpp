/*
 * Checks the worksheet reader by building record streams in memory, opening them and comparing the
 * rows that come back. SheetBytes assembles the bytes, openBytes opens them, and readRow or
 * readAllRows pulls rows out in table mode or in text mode, where a tab is a four-unit code. Each
 * read moves the sheet on by one row until the count is -1, so a test that needs the same rows
 * twice opens the sheet again. The later tests cover damaged input and real files, then compare
 * the results with wks2csv and with dates written by a Python script, so both programs must be on
 * the path.
 */
#include "storage/worksheet.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/unicode_map.h"
#include "core/ctrl_codes.h"
#include "tests/support/csv_cells.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/private_dir.h"
#include "tests/support/subprocess.h"
#include "tests/support/tab_stop_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace qel::test {
namespace {

// --- Worksheets written record by record.

class SheetBytes {
public:
    // Appends one record: a type word, a length word and the body, both words low byte first. The
    // length is cut to 16 bits, so a body has to stay below 65536 bytes for the stream to remain
    // in step. Returning the object lets calls be chained in the order the records are to appear.
    SheetBytes& record(uint16_t type, const std::vector<uint8_t>& body) {
        word(type);
        word(static_cast<uint16_t>(body.size()));
        m_bytes.insert(m_bytes.end(), body.begin(), body.end());
        return *this;
    }
    // The low byte goes first, so 0x0406 is stored as 06 04 and the whole record is the six bytes
    // 00 00 02 00 06 04.
    SheetBytes& version(uint16_t v) { return record(0, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
    SheetBytes& window(uint8_t format, uint8_t width) {
        // Only two bytes of this body matter to these tests: the default cell format at offset 4
        // and the default column width at offset 6. The rest stay zero.
        std::vector<uint8_t> body(32, 0);
        body[4] = format;
        body[6] = width;
        return record(7, body);
    }
    SheetBytes& columnWidth(uint16_t column, uint8_t width) {
        return record(8, {static_cast<uint8_t>(column), static_cast<uint8_t>(column >> 8), width});
    }
    SheetBytes& integer(uint8_t format, int column, int row, int16_t value) {
        std::vector<uint8_t> body = cellHead(format, column, row);
        body.push_back(static_cast<uint8_t>(value));
        // Going through uint16_t before the shift keeps the sign out of it: -32768 becomes 0x8000
        // and is written as 00 80.
        body.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
        return record(13, body);
    }
    SheetBytes& number(uint8_t format, int column, int row, double value, uint16_t type = 14) {
        std::vector<uint8_t> body = cellHead(format, column, row);
        uint64_t bits;
        // The bit pattern is copied and then shifted out byte by byte, which gives low byte first
        // whatever the byte order of the host.
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            body.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        // Type 16 is used for formula cells. Their body goes on for two bytes after the value,
        // here zero, so it is 15 bytes long instead of 13.
        if (type == 16)
            body.insert(body.end(), {0, 0});
        return record(type, body);
    }
    // A label with its prefix as the first character of `text`, ended by a zero byte.
    SheetBytes& label(int column, int row, const std::string& text, uint8_t format = 0xFF) {
        std::vector<uint8_t> body = cellHead(format, column, row);
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0);
        return record(15, body);
    }
    // The same with a length byte after the prefix, as files read column by column hold them.
    SheetBytes& countedLabel(int column, int row, const std::string& text) {
        std::vector<uint8_t> body = cellHead(0xFF, column, row);
        // The text must hold at least its prefix character, and the part after it at most 255
        // bytes to fit the length byte. For "'ab" the body ends in the prefix, 2, 'a', 'b', with
        // no closing zero.
        body.push_back(static_cast<uint8_t>(text[0]));
        body.push_back(static_cast<uint8_t>(text.size() - 1));
        body.insert(body.end(), text.begin() + 1, text.end());
        return record(15, body);
    }
    // Gives the text result of a formula. It is written right after the type 16 cell of the same
    // column and row, and carries no alignment prefix.
    SheetBytes& string(int column, int row, const std::string& text) {
        std::vector<uint8_t> body = cellHead(0xFF, column, row);
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0);
        return record(51, body);
    }
    SheetBytes& end() { return record(1, {}); }
    std::vector<uint8_t> bytes() const { return m_bytes; }

private:
    // The five bytes that start each cell body: format, column word, row word. Cell data therefore
    // begins at offset 5, which is what the cases with too-short bodies further down count on.
    static std::vector<uint8_t> cellHead(uint8_t format, int column, int row) {
        return {format, static_cast<uint8_t>(column), static_cast<uint8_t>(column >> 8), static_cast<uint8_t>(row),
                static_cast<uint8_t>(row >> 8)};
    }
    void word(uint16_t w) {
        m_bytes.push_back(static_cast<uint8_t>(w));
        m_bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    std::vector<uint8_t> m_bytes;
};

// A row as text: tab codes become '|' (a 4-unit code in text mode, one unit in table mode), other
// codes their UTF-8.
std::string rowText(const std::vector<TextCode>& codes, bool asTable) {
    std::string text;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == kCodeTab) {
            text += '|';
            // The three units after a tab code belong to it. Without this skip they would be
            // decoded as characters and show up in the row text.
            if (!asTable)
                i += 3;
        } else {
            appendUtf8(text, textCodeToUnicode(codes[i]));
        }
    }
    return text;
}

// One row as the reader returned it. A count of -1 means that no row was left and 0 that the row
// is empty; the text is the same empty string in both cases, so callers look for the end in count.
struct ReadRow {
    int count = 0;
    std::vector<TextCode> codes;
    TabSet tabs;
    std::string text;
};

ReadRow readRow(Worksheet& sheet, bool asTable, std::size_t capacity = 4096) {
    ReadRow row;
    row.codes.resize(capacity);
    row.count = readWorksheetRow(sheet, row.codes, &row.tabs, asTable);
    // The count is raised to 0 first because -1 converted to size_t would ask for an enormous
    // vector.
    row.codes.resize(static_cast<std::size_t>(std::max(row.count, 0)));
    row.text = rowText(row.codes, asTable);
    return row;
}

std::vector<std::string> readAllRows(Worksheet& sheet, bool asTable) {
    std::vector<std::string> rows;
    // Stops on the count and not on an empty text, since an empty row in the middle of a sheet is
    // a real row and must be kept.
    for (ReadRow row = readRow(sheet, asTable); row.count >= 0; row = readRow(sheet, asTable))
        rows.push_back(row.text);
    return rows;
}

Worksheet openBytes(const std::vector<uint8_t>& bytes) {
    Worksheet sheet;
    std::string message;
    // A non-fatal check, because a function that returns a value cannot use ASSERT. If the open
    // fails the test goes on with an unopened sheet and has already been marked as failed.
    EXPECT_EQ(openWorksheetBytes(sheet, bytes, message), 1) << message;
    return sheet;
}

// The text of a one-cell sheet's only row in table mode, read in file order.
std::string oneCell(SheetBytes sheet) {
    // The version record has to come first, and 0x0406 selects file order, where labels have no
    // length byte. Without it the sheet would be read column by column and the labels built by
    // label() would not fit that layout. The parameter is a copy, so adding the end record leaves
    // the caller's case untouched.
    std::vector<uint8_t> bytes = SheetBytes().version(0x0406).bytes();
    const std::vector<uint8_t> cells = sheet.end().bytes();
    bytes.insert(bytes.end(), cells.begin(), cells.end());
    Worksheet opened = openBytes(bytes);
    return readRow(opened, true).text;
}

TEST(WorksheetHeader, KnowsTheVersionsOfAFirstRecordOfTypeZeroAndLengthTwo) {
    struct Case {
        std::vector<uint8_t> head;
        bool sheet;
    };
    // The last two header bytes are the version, low byte first: 04 04 up to 07 04 are accepted
    // and 08 04 is not. The other refusals are a length of 3, a first record of type 1, a header
    // of only five bytes and no bytes at all.
    const Case cases[] = {
        {{0, 0, 2, 0, 0x04, 0x04}, true},  {{0, 0, 2, 0, 0x05, 0x04}, true},  {{0, 0, 2, 0, 0x06, 0x04}, true},
        {{0, 0, 2, 0, 0x07, 0x04}, true},  {{0, 0, 2, 0, 0x01, 0x06}, true},  {{0, 0, 2, 0, 0x0B, 0x0A}, true},
        {{0, 0, 2, 0, 0x20, 0x51}, true},  {{0, 0, 2, 0, 0x08, 0x04}, false}, {{0, 0, 3, 0, 0x06, 0x04}, false},
        {{1, 0, 2, 0, 0x06, 0x04}, false}, {{0, 0, 2, 0, 0x04}, false},       {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.head));
        EXPECT_EQ(isWorksheetHeader(c.head.data(), static_cast<int>(c.head.size())), c.sheet);
    }
}

TEST(WorksheetFormat, EachFormatKindGivesItsText) {
    struct Case {
        const char* name;
        SheetBytes sheet;
        const char* text;
    };
    // In the format byte the top bit is protection, so 0xFF and 0x7F both mean the default format,
    // and 0xD5 is 0x55 protected. For fixed and comma formats the low four bits are the decimals:
    // 0x41 shows 12345.25 as 12,345.2, cut and not rounded. Day 1 is 1 January 1900 and day 60 the
    // 29 February that year never had, so 61 is 03-01 and 367 is 01-01 of 1901. Repeated labels
    // fill nine characters when no width is given. The control-byte label is split in two literals
    // because "\x01c" would be read as one escape.
    const Case cases[] = {
        {"fixed 2 cuts without rounding", SheetBytes().number(0x02, 0, 0, 3.14159), "3.14"},
        {"fixed 0 drops trailing zeros", SheetBytes().number(0x00, 0, 0, 2.5), "2.5"},
        {"fixed 0 of a whole number", SheetBytes().number(0x00, 0, 0, 40.0), "40"},
        {"fixed 9 of a tenth", SheetBytes().number(0x09, 0, 0, 0.1), "0.100000000"},
        {"fixed 15 keeps nine decimals", SheetBytes().number(0x0F, 0, 0, 0.5), "0.500000000"},
        {"integer with 3 decimals", SheetBytes().integer(0x03, 0, 0, 42), "42.000"},
        {"integer with 15 decimals takes ten", SheetBytes().integer(0x0F, 0, 0, 1), "1.0000000000"},
        {"negative integer", SheetBytes().integer(0x00, 0, 0, -32768), "-32768"},
        {"comma groups with 2 decimals", SheetBytes().number(0x42, 0, 0, 1234567.5), "1,234,567.50"},
        {"comma groups of a negative", SheetBytes().number(0x40, 0, 0, -9876543.0), "-9,876,543"},
        {"comma groups of three digits only", SheetBytes().number(0x40, 0, 0, 999.0), "999"},
        {"comma groups of a formula", SheetBytes().number(0x41, 0, 0, 12345.25, 16), "12,345.2"},
        {"comma groups of an integer", SheetBytes().integer(0x40, 0, 0, 31000), "31,000"},
        {"general", SheetBytes().number(0x71, 0, 0, 0.125), "0.125"},
        {"plus-minus has no decimals", SheetBytes().number(0x70, 0, 0, 3.0), "3"},
        {"other special kinds show 2 decimals", SheetBytes().number(0x72, 0, 0, 36526.0), "36526.00"},
        {"percent has no scaling", SheetBytes().number(0x32, 0, 0, 0.5), "0.50"},
        {"default format from the window record", SheetBytes().window(0x01, 9).number(0xFF, 0, 0, 6.25), "6.2"},
        {"default format before any window record", SheetBytes().number(0xFF, 0, 0, 6.25), "6.25"},
        {"unprotected default format", SheetBytes().window(0x03, 9).number(0x7F, 0, 0, 6.5), "6.500"},
        {"date of a number", SheetBytes().number(0x7A, 0, 0, 36526.75), "01-01"},
        {"date of an integer", SheetBytes().integer(0x7A, 0, 0, 367), "01-01"},
        {"date of the other date byte", SheetBytes().number(0x55, 0, 0, 45000.0), "03-15"},
        {"date of the other date byte protected", SheetBytes().number(0xD5, 0, 0, 32.0), "02-01"},
        {"date of a formula", SheetBytes().number(0x7A, 0, 0, 61.0, 16), "03-01"},
        {"date of the sheet's 29 February 1900", SheetBytes().integer(0x7A, 0, 0, 60), "02-29"},
        {"date before the first day is a number", SheetBytes().number(0x7A, 0, 0, -3.5), "-3.5"},
        {"date beyond the calendar is a number", SheetBytes().number(0x7A, 0, 0, 1e12), "1000000000000"},
        {"label left keeps blanks", SheetBytes().label(0, 0, "'  kept"), "  kept"},
        {"label right drops blanks", SheetBytes().label(0, 0, "\"  right"), "right"},
        {"label centred drops blanks", SheetBytes().label(0, 0, "^ mid"), "mid"},
        {"label repeat of one character fills the column", SheetBytes().label(0, 0, "\\-"), "---------"},
        {"label repeat of a text is cut at the column", SheetBytes().columnWidth(0, 5).label(0, 0, "\\ab"), "ababa"},
        {"label without a prefix keeps its first character", SheetBytes().label(0, 0, "plain"), "plain"},
        {"label control bytes are dropped",
         SheetBytes().label(0, 0,
                            "'a\tb\x01"
                            "c"),
         "abc"},
        {"formula text replaces its value", SheetBytes().number(0x02, 0, 0, 0.0, 16).string(0, 0, "from formula"),
         "from formula"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oneCell(c.sheet), c.text);
    }
}

TEST(WorksheetFormat, TwoByteLabelsComeThroughTheChosenHangulCode) {
    const std::string utf8 = "한글 표";
    // The code must be chosen before the sheet is read, as the same label bytes mean different
    // syllables in the two codes. Each half of the test therefore sets it and then builds its
    // label in that code.
    setExtCode(kExtCodeKs);
    const std::optional<std::string> ks = IconvOracle("EUC-KR", "UTF-8").convert(utf8);
    ASSERT_TRUE(ks);
    EXPECT_EQ(oneCell(SheetBytes().label(0, 0, "'" + *ks)), utf8);
    setExtCode(kExtCodeJohab);
    EXPECT_EQ(oneCell(SheetBytes().label(0, 0, "'" + johabFromUtf8(utf8))), utf8);
    // A first byte without its second is dropped, never paired with what follows.
    EXPECT_EQ(oneCell(SheetBytes().label(0, 0, "'ab\xB0")), "ab");
    // A syllable is two bytes and takes two character positions. In a column of width 5 two of
    // them fill four, and the repeat stops there because the fifth has no room for a whole code.
    EXPECT_EQ(oneCell(SheetBytes().columnWidth(0, 5).label(0, 0, "\\" + johabFromUtf8("가"))), "가가");
}

TEST(WorksheetRows, TextModePlacesTabStopsLikeTheColumns) {
    // Columns 0-2 are 10, 6 and 8 characters wide (the window's default 8 for column 2).
    SheetBytes sheet;
    // Positions in the tab stops are 125 units per character. The columns start at 0, 10 and 16,
    // and the next one at 24, which is why the run of left stops begins at 24 * 125 = 3000 and
    // goes on in steps of 8 * 125 = 1000.
    sheet.version(0x0406).window(0x71, 8).columnWidth(0, 10).columnWidth(1, 6);
    sheet.label(0, 0, "'a").label(1, 0, "\"b").label(2, 0, "^c");
    sheet.number(0x02, 1, 1, 1.5).integer(0x00, 2, 1, 7);
    sheet.label(0, 2, "\"r").number(0x71, 2, 2, 2.0);
    Worksheet opened = openBytes(sheet.end().bytes());
    EXPECT_EQ(opened.rows, 3);
    EXPECT_EQ(opened.columns, 3);

    // Row 0: left at 0 (no stop), right at 10 + 6 - 1, centre at 16 + 8 / 2; left stops from the
    // next column start on, and the trailing tab is gone.
    ReadRow row = readRow(opened, false);
    EXPECT_EQ(row.text, "a|b|c");
    // The right stop is (10 + 6 - 1) * 125 = 1875 and the centre stop (16 + 4) * 125 = 2500.
    EXPECT_EQ(describeTabStops(row.tabs), "R1875 C2500 " + tabStopRun('L', 3000, 1000, 30));
    ASSERT_GE(row.codes.size(), 5u);
    // The codes are 'a' at 0, a tab in units 1 to 4, 'b' at 5 and the next tab from 6 on. The unit
    // after each tab code, at 2 and at 7, holds the kind.
    EXPECT_EQ(row.codes[2], kSheetLeft) << "the tab after a cell carries its kind";
    EXPECT_EQ(row.codes[7], kSheetRight);

    // Row 1: the first cell is not at 0, so a tab leads; a decimal stop at 10 + 6 - 2 - 2 plus 62.
    row = readRow(opened, false);
    EXPECT_EQ(row.text, "|1.50|7");
    // The decimal stop is 12 * 125 + 62 = 1562: the 62 moves it half a character on. The integer
    // in column 2 is right-aligned at (16 + 8 - 1) * 125 = 2875. Only the first stops are
    // compared, so the text is cut to their 17 characters.
    EXPECT_EQ(describeTabStops(row.tabs).substr(0, 17), "N1562 R2875 L3000");
    EXPECT_EQ(row.codes[1], kSheetDecimal) << "the leading tab carries the first cell's kind";

    // Row 2: a right-aligned cell at position 0 gets a leading tab and a right stop.
    row = readRow(opened, false);
    EXPECT_EQ(row.text, "|r|2");
    EXPECT_EQ(describeTabStops(row.tabs).substr(0, 11), "R1125 R2875");
    EXPECT_EQ(row.codes[1], kSheetRight);
    EXPECT_EQ(readRow(opened, false).count, -1);
}

TEST(WorksheetRows, TableModeGivesOneFieldPerColumnAndEachCellsAlignment) {
    SheetBytes sheet;
    sheet.version(0x0404).columnWidth(0, 10).columnWidth(2, 12);
    sheet.label(0, 0, "\"right").number(0x03, 2, 0, 2.25).label(3, 0, "^mid");
    sheet.number(0x00, 3, 2, 4.0);
    Worksheet opened = openBytes(sheet.end().bytes());
    ReadRow row = readRow(opened, true);
    EXPECT_EQ(row.text, "right||2.250|mid");
    // A reference into the sheet, so it shows the alignments of whichever row was read last. The
    // checks on it must come before the next readRow.
    const auto& columns = opened.columnTable;
    EXPECT_TRUE(columns[0].hasCell);
    EXPECT_EQ(columns[0].align, kSheetRight);
    // In table mode a position counts from the start of its own column, not from the start of the
    // sheet as in text mode.
    EXPECT_EQ(columns[0].tabPos, 9 * 125);
    EXPECT_FALSE(columns[1].hasCell);
    EXPECT_EQ(columns[2].align, kSheetDecimal);
    // Twelve characters less three decimals and two more give 7 * 125 + 62 = 937.
    EXPECT_EQ(columns[2].tabPos, (12 - 3 - 2) * 125 + 62);
    EXPECT_EQ(columns[3].align, kSheetCentre);
    // No window record sets a width here, so column 3 has the built-in 9. The integer division
    // comes first: 9 / 2 is 4, giving 500.
    EXPECT_EQ(columns[3].tabPos, 9 / 2 * 125);
    EXPECT_EQ(readRow(opened, true).text, "") << "an empty row in the middle";
    row = readRow(opened, true);
    EXPECT_EQ(row.text, "|||4");
    EXPECT_FALSE(opened.columnTable[0].hasCell) << "each row sets the alignments anew";
    EXPECT_EQ(opened.columnTable[3].align, kSheetRight);
    EXPECT_EQ(readRow(opened, true).count, -1);
}

TEST(WorksheetRows, WidthsComeFromColumnRecordsElseTheWindowDefault) {
    SheetBytes sheet;
    // A width of 0 or 0xF0 is not taken and the column keeps the window's 11, as does column 4,
    // which has no record. Column 150 lies outside the table and its record is ignored. The starts
    // add up to 0, 11, 15, 26 and 37.
    sheet.window(0x71, 11).columnWidth(1, 4).columnWidth(2, 0).columnWidth(3, 0xF0).columnWidth(150, 20);
    sheet.integer(0, 0, 0, 1).label(150, 0, "'far away");
    Worksheet opened = openBytes(sheet.end().bytes());
    EXPECT_EQ(opened.columns, 1) << "a cell beyond column 99 is not read";
    const int widths[] = {11, 4, 11, 11, 11};
    int start = 0;
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(opened.columnTable[static_cast<std::size_t>(c)].width, widths[c]);
        EXPECT_EQ(opened.columnTable[static_cast<std::size_t>(c)].start, start);
        start += widths[c];
    }
}

TEST(WorksheetRows, ARowThatReachesItsLimitDropsTheRemainingCells) {
    const std::string long500(500, 'x');
    SheetBytes sheet;
    sheet.version(0x0406).label(0, 0, "'" + long500).label(1, 0, "'" + long500);
    // The two long cells already take 1000 bytes, so 30 more pass the limit. The single 'w' would
    // still fit by itself; it is there to show that nothing is added once a cell has been refused.
    sheet.label(2, 0, "'" + std::string(30, 'y')).label(3, 0, "'w");
    for (bool asTable : {false, true}) {
        SCOPED_TRACE(asTable);
        // Opened anew for each mode, because reading the row uses it up. These bytes have no end
        // record, and the sheet opens all the same.
        Worksheet opened = openBytes(sheet.bytes());
        const ReadRow row = readRow(opened, asTable);
        const std::string twoCells = long500 + "|" + long500;
        EXPECT_EQ(row.text.substr(0, twoCells.size()), twoCells);
        EXPECT_EQ(row.text.find('y'), std::string::npos)
            << "the third cell passes 1024 bytes: it and the rest are dropped";
        EXPECT_EQ(row.text.find('w'), std::string::npos);
    }
    // A label longer than 1023 characters is cut there.
    Worksheet opened = openBytes(SheetBytes().version(0x0406).label(0, 0, "'" + std::string(1500, 'q')).bytes());
    EXPECT_EQ(readRow(opened, true).text.size(), 1023u);
}

TEST(WorksheetRows, ASmallCapacityNeverSplitsACodeOrWritesPastIt) {
    SheetBytes sheet;
    sheet.version(0x0406).label(0, 0, "'abc").label(1, 0, "'def");
    // The row starts with three characters and a four-unit tab, so the tab needs a capacity of 7.
    // Capacities 4 and 5 end inside it, 7 ends just behind it and 8 leaves one unit over. A
    // capacity of 0 must still give a count of at least 0, not the -1 that means the end.
    for (std::size_t capacity : {0u, 1u, 3u, 4u, 5u, 7u, 8u}) {
        SCOPED_TRACE(capacity);
        Worksheet opened = openBytes(sheet.bytes());
        // One unit more than the reader is told about, filled with a marker value, so that a write
        // past the span shows up in the check on out[capacity].
        std::vector<TextCode> out(capacity + 1, 0xBEEF);
        TabSet tabs;
        const int n = readWorksheetRow(opened, std::span(out).first(capacity), &tabs, false);
        ASSERT_GE(n, 0);
        EXPECT_LE(static_cast<std::size_t>(n), capacity);
        EXPECT_EQ(out[capacity], 0xBEEF);
        for (int i = 0; i < n; ++i)
            if (out[static_cast<std::size_t>(i)] == kCodeTab) {
                EXPECT_LE(i + 4, n) << "a tab code is written whole";
                i += 3;
            }
    }
}

TEST(WorksheetRows, ColumnByColumnFilesCarryLabelLengthsAndReadEveryColumn) {
    SheetBytes sheet;
    // With no version record the sheet is read column by column, so the labels below need their
    // length byte. The default format 0x01 shows one decimal, which turns 2.25 into 2.2 and the
    // integer 7 into 7.0.
    sheet.window(0x01, 10).columnWidth(0, 5);
    sheet.countedLabel(0, 0, "'ab").number(0xFF, 0, 1, 2.25).countedLabel(0, 2, "\\*");
    sheet.countedLabel(1, 0, "\"xyz").integer(0xFF, 1, 2, 7);
    // The last record in the stream belongs to the middle row. To give row 1 as "2.2||1.000" the
    // reader has to look through the other columns' cells and cannot stop at the first cell of
    // another row.
    sheet.number(0x03, 2, 1, 1.0);
    Worksheet opened = openBytes(sheet.end().bytes());
    EXPECT_EQ(opened.mode, kSheetByColumn);
    EXPECT_EQ(readAllRows(opened, true), (std::vector<std::string>{"ab|xyz", "2.2||1.000", "*****|7.0"}));
}

TEST(WorksheetRows, TheVersionChoosesTheLabelLayout) {
    struct Case {
        uint16_t version;
        uint8_t mode;
    };
    for (const Case c : {Case{0x0404, kSheetFileOrder}, Case{0x0406, kSheetFileOrder}, Case{0x0601, kSheetFileOrder},
                         Case{0x0A0B, kSheetByColumn}, Case{0x5120, kSheetByColumn}}) {
        SCOPED_TRACE(c.version);
        Worksheet opened = openBytes(SheetBytes().version(c.version).integer(0, 0, 0, 5).end().bytes());
        EXPECT_EQ(opened.mode, c.mode);
    }
}

// --- Damaged files and the file itself.

TEST(WorksheetOpen, DamagedRecordsGiveEmptyDataAndNeverAReadPastThem) {
    const std::vector<uint8_t> good = SheetBytes().version(0x0406).integer(0, 0, 0, 5).end().bytes();
    // Type 99 is used as a record with no meaning to the reader, so only its length decides: a
    // body of 2023 bytes is passed over and one of 2024 makes the open fail. The six bytes skipped
    // in the good sheet are its version record, already written here.
    std::vector<uint8_t> longBody = SheetBytes().version(0x0406).record(99, std::vector<uint8_t>(2024)).bytes();
    longBody.insert(longBody.end(), good.begin() + 6, good.end());
    std::vector<uint8_t> maxBody = SheetBytes().version(0x0406).record(99, std::vector<uint8_t>(2023)).bytes();
    maxBody.insert(maxBody.end(), good.begin() + 6, good.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
    };
    // The good sheet is 21 bytes: 6 for the version, 11 for the integer cell and 4 for the end.
    // Taking 5 off leaves the cell one byte short, and keeping 8 leaves half of its header. A
    // damaged column or version record fails the open even though a sound cell follows it, and so
    // does a well-formed sheet without cells.
    const Case cases[] = {
        {"a whole sheet", good, true},
        {"a body of 2023 bytes", maxBody, true},
        {"a body over 2023 bytes", longBody, false},
        {"no cell", SheetBytes().version(0x0406).window(0x71, 9).end().bytes(), false},
        {"nothing", {}, false},
        {"a record cut in its body", std::vector<uint8_t>(good.begin(), good.end() - 5), false},
        {"a record cut in its header", std::vector<uint8_t>(good.begin(), good.begin() + 8), false},
        {"an integer cell too short", SheetBytes().record(13, {0, 0, 0, 0, 0, 1}).end().bytes(), false},
        {"a number cell too short", SheetBytes().record(14, {0, 0, 0, 0, 0, 1, 2, 3}).end().bytes(), false},
        {"a label without its prefix", SheetBytes().record(15, {0, 0, 0, 0, 0}).end().bytes(), false},
        {"a column record too short", SheetBytes().record(8, {1, 0}).integer(0, 0, 0, 1).end().bytes(), false},
        {"a version record too short", SheetBytes().record(0, {4}).integer(0, 0, 0, 1).end().bytes(), false},
        {"bytes after the end record are not read",
         [&] {
             std::vector<uint8_t> b = good;
             b.insert(b.end(), {0xFF, 0xFF, 0xFF});
             return b;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet sheet;
        std::string message;
        // An exact-size copy, so that the sanitizer sees a read past the data.
        EXPECT_EQ(openWorksheetBytes(sheet, c.bytes, message), c.opens ? 1 : 0);
        if (!c.opens) {
            EXPECT_EQ(message, "empty Data");
            // After a failed open the sheet must act like one already read to its end.
            EXPECT_EQ(readRow(sheet, false).count, -1);
        }
    }
}

TEST(WorksheetOpen, AFileIsReadAndAMissingOneIsNamed) {
    PrivateDir dir("wks");
    ASSERT_TRUE(dir.made());
    const std::vector<uint8_t> bytes = SheetBytes().version(0x0406).label(0, 0, "'file").end().bytes();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it.
    std::ofstream(dir.file("a.wk1"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Worksheet sheet;
    std::string message;
    ASSERT_EQ(openWorksheet(sheet, dir.file("a.wk1").c_str(), message), 1) << message;
    EXPECT_EQ(readRow(sheet, false).text, "file");
    closeWorksheet(sheet);
    // Closing leaves a sheet that can be read without harm, giving -1, and that can be opened
    // again, as the next step does.
    EXPECT_EQ(readRow(sheet, false).count, -1);

    EXPECT_EQ(openWorksheet(sheet, dir.file("none.wk1").c_str(), message), 0);
    EXPECT_EQ(message, "not WKS file");
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
    EXPECT_EQ(g_errorState.fileName.find("none.wk1") != std::string::npos, true);
}

// --- Against the python-written fixtures and wks2csv.

struct Fixtures {
    PrivateDir dir{"wks-fixtures"};
    bool made = false;
    Fixtures() {
        if (!dir.made())
            return;
        const ProgramResult result =
            runProgram({"python3", std::string(QEL_SOURCE_DIR) + "/tests/storage/wks_fixtures.py", dir.path()});
        made = result.exitCode == 0;
    }
};

std::vector<std::string> splitFields(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, '|');)
        fields.push_back(field);
    // getline gives no field after a final separator, so the empty last one is added here: "a|"
    // becomes "a" and "". An empty row gives no fields at all. A cell that itself holds '|' would
    // be split, so the fixtures must not contain one.
    if (!row.empty() && row.back() == '|')
        fields.emplace_back();
    return fields;
}

TEST(WorksheetOracle, RowsEqualTheCellsOfAnIndependentReader) {
    Fixtures fixtures;
    ASSERT_TRUE(fixtures.made);
    for (const char* name : {"file_order.wk1", "column_order.wk1"}) {
        SCOPED_TRACE(name);
        const std::string path = fixtures.dir.file(name);
        // The date format matches the month-day form in which the reader shows dates, such as
        // 03-15.
        const ProgramResult csv = runProgram({"wks2csv", "-D", "%m-%d", path});
        ASSERT_EQ(csv.exitCode, 0) << "wks2csv (libwps-tools) reads the fixture";
        const std::vector<std::vector<std::string>> theirs = csvRows(csv.output);

        Worksheet sheet;
        std::string message;
        ASSERT_EQ(openWorksheet(sheet, path.c_str(), message), 1) << message;
        const std::vector<std::string> ours = readAllRows(sheet, true);
        ASSERT_EQ(ours.size(), theirs.size());
        int compared = 0;
        for (std::size_t r = 0; r < ours.size(); ++r) {
            const std::vector<std::string> fields = splitFields(ours[r]);
            for (std::size_t c = 0; c < theirs[r].size(); ++c) {
                SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
                // A row from the reader may end before the other program's does; the missing
                // fields count as empty cells. Fields beyond the other program's last column are
                // not compared.
                const std::string our = c < fields.size() ? fields[c] : "";
                expectSameCell(our, theirs[r][c]);
                ++compared;
            }
        }
        // Guards against a pass with nothing compared, which empty rows on both sides would
        // otherwise give.
        EXPECT_GT(compared, 25);

        // Text mode holds the same cells, in column order, between its tabs.
        Worksheet again;
        ASSERT_EQ(openWorksheet(again, path.c_str(), message), 1);
        const std::vector<std::string> textRows = readAllRows(again, false);
        ASSERT_EQ(textRows.size(), ours.size());
        for (std::size_t r = 0; r < ours.size(); ++r) {
            std::vector<std::string> cells;
            // Text mode has no field for an empty cell and may begin with a tab, so the positions
            // do not match those of table mode. Dropping empty fields on both sides leaves the
            // cells and their order to compare.
            for (const std::string& field : splitFields(ours[r]))
                if (!field.empty())
                    cells.push_back(field);
            std::vector<std::string> textCells;
            for (const std::string& field : splitFields(textRows[r]))
                if (!field.empty())
                    textCells.push_back(field);
            EXPECT_EQ(textCells, cells) << "row " << r;
        }
    }
}

TEST(WorksheetOracle, DatesAgreeWithPythonsCalendar) {
    Fixtures fixtures;
    ASSERT_TRUE(fixtures.made);
    std::ifstream in(fixtures.dir.file("dates.txt"));
    long serial = 0;
    std::string expected;
    int count = 0;
    SheetBytes sheet;
    std::vector<std::string> wanted;
    // Each line holds a day number and the expected text. The number is tested twice: directly
    // through fmtSheetDate, and as a cell with half a day added, which must not change the date.
    // Each cell goes to column 0 of its own row, so the rows read back line up with wanted.
    while (in >> serial >> expected) {
        SCOPED_TRACE(serial);
        EXPECT_EQ(fmtSheetDate(serial), expected);
        sheet.number(0x7A, 0, count, static_cast<double>(serial) + 0.5);
        wanted.push_back(expected);
        ++count;
    }
    // If the file were missing or empty the loop would not run, and this check is what makes the
    // test fail then.
    EXPECT_GT(count, 10);
    Worksheet opened = openBytes(sheet.end().bytes());
    EXPECT_EQ(readAllRows(opened, true), wanted) << "date cells, a time of day included";
}

} // namespace
} // namespace qel::test

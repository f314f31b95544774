// Worksheets and dBASE tables loaded as documents: a worksheet becomes a table at the cursor whose
// cells hold the worksheet's cells (aligned ones led by a tab at the worksheet's stop), a dBASE
// table one paragraph per chosen record, its loaded fields joined by blanks.
#pragma once

#include <cstdint>

namespace qel {

struct BoxObj;
struct ParaNode;
struct Worksheet;

inline constexpr int kSheetTableColumns = 80;
inline constexpr int kSheetTriedRows = 30;
inline constexpr int kRecordParaUnits = 2048;

// Fills the rows of a table of `columns` columns from the worksheet's rows, one row a table row,
// giving each aligned cell's paragraph its tab set; stops at the first row that cannot be read.
// False when memory runs out.
bool fillWorksheetTable(BoxObj* table, Worksheet& sheet, int columns);
// Opens the worksheet and inserts it as a table at the cursor; 1 on success, 0 with the error set.
int importWorksheet(const char* name);

// The current record of the open table as a paragraph linked after `after` (a ring of its own
// when null): the fields whose load flag is set, joined by one blank, at most kRecordParaUnits
// units. Null when the record cannot be read or memory runs out.
ParaNode* readRecordAsPara(ParaNode* after);
// Reads the marked records of the open table (from its current record when none is marked) into
// the current window: in place of its document, or after the cursor paragraph with `insert`.
// `progress` is told the records done and their count before each. Closes the table; 1 on success.
int importDbfRecords(bool insert, void (*progress)(uint32_t done, uint32_t total));

} // namespace qel

// Feeds arbitrary bytes to the worksheet reader: the scan must refuse them cleanly or every row must
// read, in text and table mode, without a read or write out of bounds. The first byte picks the
// mode and the room a row gets.
#include "storage/worksheet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool asTable = data[0] & 1;
    const std::size_t room = 1 + (data[0] >> 1) * 17;
    qel::Worksheet sheet;
    std::string message;
    if (qel::openWorksheetBytes(sheet, std::vector<uint8_t>(data + 1, data + size), message) != 1)
        return 0;
    std::vector<qel::TextCode> out(room);
    qel::TabSet tabs;
    // A sheet names at most 65536 rows; reading stops at the last.
    while (qel::readWorksheetRow(sheet, out, &tabs, asTable) >= 0) {
    }
    qel::closeWorksheet(sheet);
    return 0;
}

// Feeds arbitrary bytes to the dBASE table reader and the phone book's directory file: the table
// must be refused cleanly or every record, field, column and role must read without a read or
// write out of bounds, and a pass over the marks must end. The first byte picks the kind and the
// code set; with the phone book the input holds the directory file, a 0x00 0xFF pair, then the table.
#include "base/code_conv.h"
#include "storage/dbf_source.h"
#include "tests/fuzz/fuzz_user_dir.h"
#include "tests/support/private_dir.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qel;
    if (size < 1)
        return 0;
    const std::string& dir = test::fuzzUserDir();
    const bool phoneBook = data[0] & 1;
    setExtCode(data[0] & 2 ? kExtCodeKs : kExtCodeJohab);
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string table = bytes;
    if (phoneBook) {
        const std::size_t split = bytes.find(std::string("\0\xFF", 2));
        std::string dirFile = bytes.substr(0, split);
        table = split == std::string::npos ? std::string() : bytes.substr(split + 2);
        // The table is the file the directory names, whatever name that is.
        test::writeBytes(dir + kPhoneBookDirFile, dirFile.data(), dirFile.size());
        std::string name = dirFile.substr(dirFile.find('\n') + 1);
        name = name.substr(0, name.find_first_of("\r\n"));
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
            name == kPhoneBookDirFile)
            return 0;
        test::writeBytes(dir + name, table.data(), table.size());
        if (!openDbfFile(kDbfPhoneBook, kPhoneBookDirFile))
            return 0;
    } else {
        test::writeBytes(dir + "fuzz.dbf", table.data(), table.size());
        if (!openDbfFile(kDbfPlainTable, (dir + "fuzz.dbf").c_str()))
            return 0;
    }
    DbfSource& s = g_dbfSource;
    const uint32_t records = std::min<uint32_t>(s.recordCount, 300);
    char text[300];
    uint16_t codes[300];
    for (uint32_t r = 0; r < records; ++r) {
        s.current = r;
        for (int f = 0; f <= s.fieldCount; ++f) {
            getDbfColumnText(f, text, static_cast<int>(sizeof text));
            getDbfField(f, codes, 300);
        }
        for (int role = kDbfRoleName; role <= kDbfRoleFax; ++role)
            getDbfColumnText(role, text, static_cast<int>(sizeof text));
        setRecMark(r + 1, 1);
    }
    getDbfFieldByName("NAME", text, static_cast<int>(sizeof text));
    getDbfRecord(s.recordCount - 1);
    if (startMarkedRecs() > 1)
        while (seekNextMarkedRec() == 0) {
        }
    closeDbfFile();
    return 0;
}

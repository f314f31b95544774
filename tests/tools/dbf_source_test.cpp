// The dBASE table reader against tables written byte by byte by tests/tools/dbf_fixture.py and
// read back by python's dbfread (its euc_kr and johab codecs for Hangul), and against headers
// made hostile by hand.
#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "storage/dbf_source.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"
#include "tests/support/python_oracle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

using namespace literals;

const std::string kFixtureScript = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";

// Each test writes its tables with the python script into a directory of its own, opens one
// through the reader and closes it again. The reader keeps the open table and its current record
// in the global g_dbfSource, so tables are opened one after another, and ours() leaves the
// position on the last record.
class DbfSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_python = test::findPythonWith("dbfread");
        if (m_python.empty())
            QEL_SKIP_WITHOUT_ORACLE("no python3 with dbfread (package python3-dbfread)");
        // The phone-book test opens its directory file by a bare constant name, so the user
        // directory has to point at this test's own.
        g_dirTable.dirs[kDirUser] = m_dir.path() + "/";
    }

    std::string fixture(const std::string& kind) {
        const std::string path = m_dir.path() + "/" + kind + ".dbf";
        const test::ProgramResult made = test::runProgram({m_python, kFixtureScript, "write", path, kind});
        // ASSERT cannot be used in a function that returns a value, so a failed script is reported
        // here and the path is returned all the same.
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }

    // dbfread's records, each a list of its fields' texts without trailing blanks.
    std::vector<std::vector<std::string>> oracle(const std::string& path, const std::string& codec) {
        const test::ProgramResult read = test::runProgram({m_python, kFixtureScript, "read", path, codec});
        EXPECT_EQ(read.exitCode, 0);
        std::vector<std::vector<std::string>> records;
        std::istringstream lines(read.output);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            // Tabs separate the fields, so n tabs give n + 1 of them and empty ones keep their
            // place: a, tab, tab, b gives a, an empty text and b.
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            records.push_back(fields);
        }
        return records;
    }

    // Every field of every record as our reader gives it, as UTF-8; the number fields of dbfread
    // have no leading blanks, so ours lose them too.
    static std::vector<std::vector<std::string>> ours() {
        std::vector<std::vector<std::string>> records;
        for (uint32_t r = 0; r < g_dbfSource.recordCount; ++r) {
            g_dbfSource.current = r;
            std::vector<std::string> fields;
            for (int f = 0; f < g_dbfSource.fieldCount; ++f) {
                // Has to hold the 300 characters of the long field in longchars; a shorter buffer
                // would cut the text and the comparison would fail.
                char text[512];
                EXPECT_TRUE(getDbfColumnText(f, text, sizeof text));
                std::string utf8 = johabToUtf8(text);
                // A text of blanks alone has no first non-blank, so it is erased whole; two blanks
                // and a 7 become 7.
                utf8.erase(0, utf8.find_first_not_of(' ') == std::string::npos ? utf8.size()
                                                                               : utf8.find_first_not_of(' '));
                fields.push_back(utf8);
            }
            records.push_back(fields);
        }
        return records;
    }

    std::string m_python;
    test::PrivateDir m_dir{"dbf"};
};

TEST_F(DbfSourceTest, TablesReadAsDbfreadReadsThem) {
    struct Case {
        const char* kind;
        const char* codec;
        int codeSet;
    };
    const Case cases[] = {
        {"plain", "ascii", kExtCodeJohab}, {"longchars", "ascii", kExtCodeJohab}, {"noeof", "ascii", kExtCodeJohab},
        {"ks", "euc_kr", kExtCodeKs},      {"johab", "johab", kExtCodeJohab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = fixture(c.kind);
        // The caller picks the code set for a plain table. It must match the codec given to
        // dbfread, or the two sides would decode the same Hangul bytes differently.
        setExtCode(c.codeSet);
        ASSERT_TRUE(openDbfFile(kDbfPlainTable, path.c_str())) << g_errorState.code;
        EXPECT_EQ(ours(), oracle(path, c.codec));
        // Read backwards too, so that the window moves both ways.
        g_dbfSource.current = g_dbfSource.recordCount - 1;
        char text[16];
        EXPECT_TRUE(getDbfColumnText(0, text, sizeof text));
        EXPECT_EQ(getDbfRecord(g_dbfSource.recordCount), nullptr);
        closeDbfFile();
    }
}

TEST_F(DbfSourceTest, LongCharacterFieldsAndDisplayWidths) {
    ASSERT_TRUE(openDbfFile(kDbfPlainTable, fixture("longchars").c_str()));
    // 300 does not fit a descriptor's one length byte; taking the low byte alone would give 44
    // (300 - 256).
    EXPECT_EQ(g_dbfSource.fields[0].length, 300u);
    EXPECT_EQ(g_dbfSource.fields[0].width, 300);
    // Byte 0 of a record is its deletion flag, so the first field starts at 1 and the second at 1
    // + 300.
    EXPECT_EQ(g_dbfSource.fields[1].offset, 301u);
    EXPECT_EQ(g_dbfSource.fields[1].width, 4); // length 4, name ID shorter
    closeDbfFile();
    ASSERT_TRUE(openDbfFile(kDbfPlainTable, fixture("plain").c_str()));
    EXPECT_EQ(g_dbfSource.fields[3].width, 3); // AGE, length 3
    EXPECT_EQ(findDbfField("phone"), 1);
    EXPECT_EQ(findDbfField("TELEPHONE1"), 4);
    EXPECT_EQ(findDbfField("TELEPHONE12"), 4);
    char text[32];
    EXPECT_FALSE(getDbfFieldByName("NOSUCH", text, sizeof text));
    EXPECT_EQ(g_errorState.code, kErrBadDbfField);
    g_dbfSource.current = 1;
    ASSERT_TRUE(getDbfFieldByName("name", text, sizeof text));
    EXPECT_STREQ(text, "Lee Jae");
    // A cut in the middle of the value keeps whole bytes; no role is set in a plain table.
    ASSERT_TRUE(getDbfColumnText(0, text, 4));
    // The size counts the closing zero, so 4 leaves room for three characters.
    EXPECT_STREQ(text, "Lee");
    ASSERT_TRUE(getDbfColumnText(kDbfRoleName, text, sizeof text));
    EXPECT_STREQ(text, "");
    uint16_t codes[40];
    // getDbfField gives the whole field with its padding, 12 codes here, where getDbfColumnText
    // dropped the blanks after the 7 characters of the name.
    EXPECT_EQ(getDbfField(0, codes, 40), 12);
    EXPECT_EQ(codes[0], 'L');
    EXPECT_EQ(codes[11], ' ');
    EXPECT_EQ(getDbfField(4, codes, 40), 0);
    closeDbfFile();
}

TEST_F(DbfSourceTest, PhoneBookDirectoryGivesLayoutRolesAndCodeSet) {
    struct Case {
        const char* kind;
        int codeSet;
    };
    for (const Case c : {Case{"ks", kExtCodeKs}, Case{"johab", kExtCodeJohab}}) {
        SCOPED_TRACE(c.kind);
        fixture(c.kind);
        // The other code set is chosen first, so the check below passes only if opening the phone
        // book sets the right one.
        setExtCode(c.codeSet == kExtCodeKs ? kExtCodeJohab : kExtCodeKs);
        ASSERT_TRUE(openDbfFile(kDbfPhoneBook, kPhoneBookDirFile)) << g_errorState.code;
        EXPECT_EQ(g_codeConvState.extCodeKind, c.codeSet);
        EXPECT_EQ(johabToUtf8(g_dbfSource.title), "전화부");
        ASSERT_EQ(g_dbfSource.columnCount, 4);
        EXPECT_EQ(johabToUtf8(g_dbfSource.columns[1].label.data()), "전화");
        EXPECT_EQ(g_dbfSource.columns[1].width, 8); // PHONE is 14 long, the line asks for 8
        // 8 characters at 8 pixels each make 64; the narrowed width reaches the field as well as
        // the column.
        EXPECT_EQ(g_dbfSource.columns[1].pixels, 64);
        EXPECT_EQ(g_dbfSource.fields[1].width, 8);
        EXPECT_EQ(g_dbfSource.columns[2].width, 14);
        g_dbfSource.current = 0;
        char text[64];
        // Roles go in the same argument as column numbers and lead to the column that the
        // directory gave that role.
        ASSERT_TRUE(getDbfColumnText(kDbfRoleName, text, sizeof text));
        EXPECT_EQ(johabToUtf8(text), "김철수");
        ASSERT_TRUE(getDbfColumnText(kDbfRoleFax, text, sizeof text));
        EXPECT_STREQ(text, "02-765-4321");
        ASSERT_TRUE(getDbfColumnText(1, text, sizeof text)); // the column, not the field
        EXPECT_STREQ(text, "02-123-4567");
        // A label finds its column's field.
        EXPECT_EQ(findDbfField("팩스"_jh), 2);
        closeDbfFile();
    }
}

TEST_F(DbfSourceTest, MarksPassesAndTheirLimit) {
    ASSERT_TRUE(openDbfFile(kDbfPlainTable, fixture("many").c_str()));
    ASSERT_EQ(g_dbfSource.recordCount, 70000u);
    EXPECT_EQ(startMarkedRecs(), 1u); // none marked: the current record alone
    markAllRecs();
    EXPECT_EQ(countMarkedRecs(), kDbfMarkLimit);
    // Marks are numbered from 1 and positions from 0: number 65536 is past the limit and refused
    // with 0, and toggling number 3 clears position 2, which the pass below must not visit.
    EXPECT_EQ(setRecMark(65536, 1), 0);
    EXPECT_EQ(setRecMark(3, 9), 1); // toggled off
    EXPECT_EQ(startMarkedRecs(), kDbfMarkLimit - 1);
    // startMarkedRecs already stands on the first marked record, so the count starts at 1.
    uint32_t visited = 1;
    uint32_t last = g_dbfSource.current;
    EXPECT_EQ(last, 0u);
    while (seekNextMarkedRec() == 0) {
        EXPECT_GT(g_dbfSource.current, last);
        EXPECT_NE(g_dbfSource.current, 2u);
        last = g_dbfSource.current;
        ++visited;
    }
    // With a limit of L, positions 0 to L - 1 were marked and one was cleared: that makes L - 1
    // visits, the last at position L - 1.
    EXPECT_EQ(visited, kDbfMarkLimit - 1);
    EXPECT_EQ(last, kDbfMarkLimit - 1);
    char text[16];
    // The limit holds for marks alone; a record beyond it can still be read.
    g_dbfSource.current = 69999;
    ASSERT_TRUE(getDbfColumnText(0, text, sizeof text));
    EXPECT_STREQ(text, "N69999");
    // Marks are refused while the browser shows a phone book or a table for viewing.
    g_dbfSource.mode = kBrowseView;
    EXPECT_EQ(setRecMark(1, 0), 0);
    closeDbfFile();
}

// Headers that lie about the table are refused when it opens, never read past.
TEST_F(DbfSourceTest, HostileHeadersAreRefusedWithNotADbfFile) {
    const std::string good = fixture("plain");
    const std::vector<uint8_t> bytes = test::readBytes(good);
    // One damaged copy of the good table: patch overwrites the bytes from offset at, then a keep
    // other than 0 cuts the file to that length.
    struct Case {
        const char* what;
        std::size_t at;
        std::vector<uint8_t> patch;
        std::size_t keep; // 0: all
        int error;
    };
    // The header's numbers are little-endian, so {0x00, 0x10} is 4096. A header length of 33
    // covers the 32 fixed bytes and the end mark but no descriptor; 70 bytes hold one whole
    // descriptor and 6 bytes of the next (32 + 32 + 6). A table with no records gets an error code
    // of its own.
    const Case cases[] = {
        {"version", 0, {0x04}, 0, kErrNotDbf},
        {"record length 0", 10, {0, 0}, 0, kErrNotDbf},
        {"record over 4095 bytes", 10, {0x00, 0x10}, 0, kErrNotDbf},
        {"field past the record", 32 + 16, {200}, 0, kErrNotDbf},
        {"header length 4096", 8, {0x00, 0x10}, 0, kErrNotDbf},
        {"no fields", 8, {33, 0}, 0, kErrNotDbf},
        {"truncated descriptors", 0, {}, 70, kErrNotDbf},
        {"no records", 4, {0, 0, 0, 0}, 0, kErrCustom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> hostile = bytes;
        std::copy(c.patch.begin(), c.patch.end(), hostile.begin() + static_cast<std::ptrdiff_t>(c.at));
        if (c.keep)
            hostile.resize(c.keep);
        const std::string path = m_dir.path() + "/hostile.dbf";
        ASSERT_TRUE(test::writeBytes(path, hostile));
        // Most cases expect the same code, so one left over from the case before would hide an
        // open that sets none.
        g_errorState.code = kErrNone;
        EXPECT_FALSE(openDbfFile(kDbfPlainTable, path.c_str()));
        EXPECT_EQ(g_errorState.code, c.error);
        EXPECT_FALSE(g_dbfSource.isOpen());
    }
    // Records the count promises but the file lacks cannot be read.
    std::vector<uint8_t> short_ = bytes;
    // Only the count is raised. The table still opens, and the lack shows when a record past the
    // data is asked for.
    storeLe32(short_.data() + 4, 1000);
    const std::string path = m_dir.path() + "/short.dbf";
    ASSERT_TRUE(test::writeBytes(path, short_));
    ASSERT_TRUE(openDbfFile(kDbfPlainTable, path.c_str()));
    EXPECT_NE(getDbfRecord(2), nullptr);
    EXPECT_EQ(getDbfRecord(3), nullptr); // the end-of-data byte
    EXPECT_EQ(getDbfRecord(999), nullptr);
    closeDbfFile();
    EXPECT_FALSE(openDbfFile(kDbfPlainTable, (m_dir.path() + "/none.dbf").c_str()));
}

TEST(DbfHeader, RecognisedByVersionDateAndFirstName) {
    // 32 bytes of header and one 32-byte field descriptor, so byte 32 is the first character of
    // the first field's name.
    std::vector<unsigned char> head(64, 0);
    head[0] = 0x03;
    head[2] = 12;
    head[3] = 31;
    struct Case {
        unsigned char version, month, day, first;
        bool dbf;
    };
    // Month and day may be 0 but not above 12 and 31. The name may begin with a capital or a high
    // byte such as 0xB0, but not with a small letter.
    const Case cases[] = {
        {0x03, 12, 31, 'A', true}, {0x83, 1, 1, 'Z', true},  {0xF5, 0, 0, 0xB0, true}, {0x03, 13, 1, 'A', false},
        {0x03, 1, 32, 'A', false}, {0x04, 1, 1, 'A', false}, {0x03, 1, 1, 'a', false},
    };
    for (const Case& c : cases) {
        head[0] = c.version;
        head[2] = c.month;
        head[3] = c.day;
        head[32] = c.first;
        EXPECT_EQ(isDbfHeader(head.data(), 64), c.dbf) << int(c.version) << " " << int(c.first);
    }
    EXPECT_FALSE(isDbfHeader(head.data(), 32));
}

} // namespace
} // namespace qel

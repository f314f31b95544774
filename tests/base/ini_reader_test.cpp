/*
 * Writes small configuration files into a scratch directory, loads them with loadIniText and
 * checks the cleaned text, then the lookups that work on it. The lookups chain by offset:
 * findIniSection gives a place in the text, findIniKey searches on from there, and getIniValueLine
 * or parseIniRecord reads from the key's value. kIniNone is the answer for something not found.
 * The size test also installs its own descriptor read function to count the bytes taken from disk.
 */
#include "tests/support/storage_test_support.h"

#include "base/fd_io.h"
#include "base/ini_reader.h"

#include <filesystem>
#include <unistd.h>

namespace qel {
namespace {

using test::writeFile;

constexpr const char* kHeader = "; QEL/X Configuration V1.00";

class IniReaderTest : public test::StorageFixture {
protected:
    // Loads `body` written after the header line into m_text.
    int load(const std::string& body, const std::string& header = kHeader) {
        writeFile(path("test.ini"), header + "\n" + body);
        // The header asked for is kHeader even when the caller had another one written, so a
        // different `header` argument produces a file that does not match.
        return loadIniText(m_text, m_root + "/", "test.ini", kHeader);
    }
    // Offsets from the find functions index this string, so they go stale with the next load().
    std::string m_text;
};

struct LoadCase {
    const char* what;
    std::string bytes; // whole file; empty means no file
    int result;
    // The loader drops the header and adds one line feed at the end: a bare header gives one line
    // feed, a header with its own line feed gives two.
    std::string text;
};

TEST_F(IniReaderTest, LoadChecksTheHeaderAndCleansTheText) {
    // Blanking keeps the length of a line: the space, the six characters of "; note" and the
    // return become the eight spaces after "x = 1". The header has 27 bytes and its line feed
    // makes 28, so a body of kIniFileMaxBytes - 28 lands exactly on the limit.
    const LoadCase cases[] = {
        {"missing file", "", kIniNotFound, ""},
        {"header only", std::string(kHeader), kIniLoaded, "\n"},
        {"header and line feed", std::string(kHeader) + "\n", kIniLoaded, "\n\n"},
        {"one byte differs", "; QEL/X Configuration V1.01\nx=1\n", kIniBadHeader, ""},
        {"shorter than the header", "; QEL", kIniBadHeader, ""},
        {"comments and returns blanked", std::string(kHeader) + "\r\nx = 1 ; note\r\n", kIniLoaded,
         " \nx = 1" + std::string(8, ' ') + "\n\n"},
        {"zero byte ends the text", std::string(kHeader) + "\na=1\n" + std::string(1, '\0') + "b=2\n", kIniLoaded,
         "\na=1\n\n"},
        {"as large as such a file may be", std::string(kHeader) + "\n" + std::string(kIniFileMaxBytes - 28, 'a'),
         kIniLoaded, "\n" + std::string(kIniFileMaxBytes - 28, 'a') + "\n"},
        {"one byte larger", std::string(kHeader) + "\n" + std::string(kIniFileMaxBytes - 27, 'a'), kIniBadHeader, ""},
        // 0x88 0x3B is one two-byte character whose second byte is ';'.
        {"semicolon inside Hangul", std::string(kHeader) + "\nname=\x88\x3B\x88\x61\n", kIniLoaded,
         "\nname=\x88\x3B\x88\x61\n\n"},
    };
    for (const LoadCase& c : cases) {
        // Without this the file of the previous case would still be there for a case that wants
        // none.
        std::filesystem::remove(path("c.ini"));
        if (!c.bytes.empty())
            writeFile(path("c.ini"), c.bytes);
        // Starts out filled, so the failing cases also show that the loader empties the text.
        std::string text = "stale";
        EXPECT_EQ(loadIniText(text, m_root + "/", "c.ini", kHeader), c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

// The bytes the descriptor reads hand over while installed.
struct CountingReads {
    // Static because FdCalls holds a plain function pointer, which leaves no room for an object;
    // the test sets it to zero before each load.
    static inline std::size_t bytes = 0;
    static ssize_t read(int fd, void* buffer, std::size_t n) {
        const ssize_t got = ::read(fd, buffer, n);
        // A failed read returns -1, which would wrap the unsigned total.
        if (got > 0)
            bytes += static_cast<std::size_t>(got);
        return got;
    }
};

// A file far larger than any such file holds (a sparse one of 100 MB that begins like the real
// thing) is damaged at once: nothing of it is read, so neither time nor memory goes into it.
TEST_F(IniReaderTest, AFileLargerThanTheFormatHoldsIsDamagedWithoutBeingRead) {
    for (const std::uintmax_t size : {std::uintmax_t{kIniFileMaxBytes} + 1, std::uintmax_t{100} << 20}) {
        SCOPED_TRACE(size);
        writeFile(path("big.ini"), std::string(kHeader) + "\nx = 1\n");
        // The file keeps its correct header and grows with zero bytes, so only its size can be the
        // reason for kIniBadHeader.
        std::filesystem::resize_file(path("big.ini"), size);
        static const FdCalls counting = {&CountingReads::read, &::write, &::close};
        CountingReads::bytes = 0;
        setFdCalls(&counting);
        std::string text = "stale";
        const int result = loadIniText(text, m_root + "/", "big.ini", kHeader);
        setFdCalls(nullptr);
        EXPECT_EQ(result, kIniBadHeader);
        EXPECT_EQ(text, "");
        EXPECT_EQ(CountingReads::bytes, 0u);
    }
}

TEST_F(IniReaderTest, SectionsAndKeys) {
    ASSERT_EQ(load("[Fonts]\n"
                   "count = 2\n"
                   " indented = 1\n"
                   "[ FontsExtra ]\n"
                   "countmore=5\n"
                   "count\t7\n"),
              kIniLoaded);
    // The offset is that of the first line after the heading, not of the heading itself.
    std::size_t fonts = findIniSection(m_text, "Fonts");
    ASSERT_NE(fonts, kIniNone);
    EXPECT_EQ(m_text.compare(fonts, 5, "count"), 0);
    // A section whose name only begins with the wanted one does not match.
    EXPECT_EQ(findIniSection(m_text, "Font"), kIniNone);
    std::size_t extra = findIniSection(m_text, "FontsExtra");
    ASSERT_NE(extra, kIniNone);

    std::size_t key = findIniKey(m_text, fonts, "count");
    ASSERT_NE(key, kIniNone);
    // The key's offset is the first non-blank after its name: the equals sign here, the value
    // itself for "count\t7", which has none.
    EXPECT_EQ(m_text[key], '=');
    // A key counts only at the very start of its line.
    EXPECT_EQ(findIniKey(m_text, fonts, "indented"), kIniNone);
    // "count" in the second section is found only on its own line, not inside "countmore".
    std::size_t second = findIniKey(m_text, extra, "count");
    ASSERT_NE(second, kIniNone);
    EXPECT_EQ(m_text[second], '7');
    EXPECT_EQ(findIniKey(m_text, fonts, "absent"), kIniNone);
}

TEST_F(IniReaderTest, ValueLinesAndContinuations) {
    ASSERT_EQ(load("[Addons]\n"
                   "list = first,1\n"
                   "       \n"
                   "= second,2\n"
                   "\tthird,3 ; trailing comment\n"
                   "[Next]\n"
                   "long = " +
                   std::string(600, 'x') + "\n"),
              kIniLoaded);
    std::size_t pos = findIniKey(m_text, findIniSection(m_text, "Addons"), "list");
    std::string line;
    std::vector<std::string> lines;
    // Each call returns the offset to continue from; the blank line is skipped, a leading "=" is
    // dropped, and the next heading ends the list.
    while ((pos = getIniValueLine(m_text, pos, line)) != kIniNone)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "first,1");
    EXPECT_EQ(lines[1], "second,2");
    // The blanked comment stays as spaces: one before the semicolon plus the 18 characters of ";
    // trailing comment".
    EXPECT_EQ(lines[2], "third,3" + std::string(19, ' '));
    std::size_t longKey = findIniKey(m_text, findIniSection(m_text, "Next"), "long");
    // A line of 600 characters is refused rather than cut.
    EXPECT_EQ(getIniValueLine(m_text, longKey, line), kIniNone);
}

struct RecordCase {
    const char* line;
    const char* format;
    std::vector<std::string> texts;
    std::vector<int32_t> numbers;
    std::size_t size;
};

TEST_F(IniReaderTest, RecordFormats) {
    // Sizes include alignment: s8s13d takes 21 bytes of text, is padded to 24 and ends at 28 with
    // the number. s10ds3 goes 10, 12, 16, 19, with no padding at the end. Text longer than its
    // field is cut, and fields the line lacks come out as "" or 0.
    const RecordCase cases[] = {
        {"  Batang ,  batang.fnt , 12", "s8s13d", {"Batang", "batang.fnt"}, {12}, 28},
        {"abcdefghij,next", "s4s8", {"abcd", "next"}, {}, 12},
        {" -12", "d", {}, {-12}, 4},
        {"1f,FF", "xlx", {}, {31, 255}, 8},
        {"7 ; with comment", "d", {}, {7}, 4},
        {"only", "s10ds3", {"only", ""}, {0}, 19},
        {"exactly", "s7", {"exactly"}, {}, 7},
    };
    for (const RecordCase& c : cases) {
        ASSERT_EQ(load(std::string("[S]\nkey = ") + c.line + "\n"), kIniLoaded);
        // Offset 0 lies ahead of the [S] heading; the search passes it and still reaches the key.
        std::size_t key = findIniKey(m_text, 0, "key");
        IniRecord record;
        EXPECT_NE(parseIniRecord(m_text, key, c.format, record), kIniNone) << c.line;
        std::vector<std::string> texts;
        std::vector<int32_t> numbers;
        for (const IniField& f : record.fields) {
            if (f.kind == 's')
                texts.push_back(f.text);
            else
                numbers.push_back(f.number);
        }
        EXPECT_EQ(texts, c.texts) << c.line;
        EXPECT_EQ(numbers, c.numbers) << c.line;
        EXPECT_EQ(record.size, c.size) << c.line;
    }
    // The result of a failed findIniKey may be handed on unchecked, since kIniNone comes straight
    // back.
    IniRecord none;
    EXPECT_EQ(parseIniRecord(m_text, kIniNone, "d", none), kIniNone);
}

} // namespace
} // namespace qel

// The reader of the program's text configuration files ("qelx.ini", "kvofont.ini",
// "qeladdon.ini"): a whole file loaded after a header check with its comments blanked, section
// and key look-up, and value lines parsed into fields by a small format language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Positions are offsets into the loaded text; kIniNone stands for "none" (the end, not found).
inline constexpr std::size_t kIniNone = static_cast<std::size_t>(-1);
inline constexpr std::size_t kIniValueLineMax = 511;

// The most a text configuration file holds: some thousands of its longest value lines, far more
// than any of the program's lists or settings fill.
inline constexpr std::size_t kIniFileMaxBytes = 1024 * 1024;

enum IniLoadResult : int {
    kIniLoaded = 0,
    kIniNotFound = 1,
    kIniBadHeader = 2, // also a read error, and a file larger than kIniFileMaxBytes
    kIniNoMemory = 3,
};

// Loads dir + name when its first bytes equal `header` and it is no larger than kIniFileMaxBytes. The text is what
// follows the header, with every comment (';' to the end of its line, outside two-byte characters) and every carriage
// return blanked, cut at a zero byte, and ended by a line feed.
int loadIniText(std::string& text, std::string_view dir, std::string_view name, std::string_view header);
void freeIniText(std::string& text);

// The position after the next line feed, kIniNone when the text ends first.
std::size_t nextIniLine(const std::string& text, std::size_t pos);
// The start of the line after "[name]" (blanks and tabs allowed inside the brackets).
std::size_t findIniSection(const std::string& text, std::string_view name);
// From `pos` on (not stopping at the next section), the first line that begins with the key
// followed by a blank, a tab or '='; returns the position after the blanks and tabs behind the key.
std::size_t findIniKey(const std::string& text, std::size_t pos, std::string_view key);
// Copies the next value line without its leading blanks, tabs and '='; returns the position of
// the line after it, or kIniNone at a section, a non-value line, or a line over 511 characters.
std::size_t getIniValueLine(const std::string& text, std::size_t pos, std::string& out);

// One field parsed by a record format: 's' + n gives text (at most n bytes), 'd' a decimal and
// 'x' a hexadecimal number ('l' before them changes nothing).
struct IniField {
    char kind = 's'; // 's', 'd' or 'x'
    std::string text;
    int32_t number = 0;
    std::size_t offset = 0; // where the field stands in the fixed record the format lays out
};

struct IniRecord {
    std::vector<IniField> fields;
    std::size_t size = 0; // bytes of that record: texts n each, numbers 4 at 4-aligned offsets

    const std::string& text(std::size_t i) const { return fields.at(i).text; }
    int32_t number(std::size_t i) const { return fields.at(i).number; }
};

// Parses the next value line by `format` (for instance "s24s13s80d"); fields missing from the
// line give empty texts and zero numbers. Returns the position after the line, kIniNone when
// there is no value line.
std::size_t parseIniRecord(const std::string& text, std::size_t pos, std::string_view format, IniRecord& record);

} // namespace qel

/*
 * Loads a configuration file whole into one string and reads it by byte offsets. loadIniText
 * normalises the text once, so the look-ups meet comments only as blanks and can judge a line by
 * its first character. A caller narrows the position with findIniSection and findIniKey, then
 * walks the value lines by passing back the position that getIniValueLine or parseIniRecord
 * returned. A kIniNone passed in comes back as kIniNone, so the calls chain without a test between
 * them.
 */
#include "base/ini_reader.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace qel {

namespace {

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Overwrites in place and leaves the line feeds, so the line structure and the text's length stay
// as loaded.
void blankCommentsAndReturns(std::string& text) {
    bool inComment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            inComment = false;
            continue;
        }
        // The line feed test keeps a stray high byte at the end of a line from swallowing the line
        // feed, which would carry a comment on into the next line.
        if (!inComment && (static_cast<unsigned char>(c) & 0x80) && i + 1 < text.size() && text[i + 1] != '\n') {
            ++i; // a two-byte character: its second byte is never a comment mark
            continue;
        }
        if (c == ';')
            inComment = true;
        if (inComment || c == '\r')
            text[i] = ' ';
    }
}

std::size_t lineEnd(const std::string& text, std::size_t pos) {
    std::size_t end = text.find('\n', pos);
    return end == std::string::npos ? text.size() : end;
}

// A number field: blanks and tabs around it are skipped, a '-' makes it negative, and it ends
// at the first character that is not a digit of its base.
int32_t parseNumber(std::string_view field, bool hex) {
    std::size_t i = 0;
    while (i < field.size() && isBlankOrTab(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && field[i] == '-') {
        negative = true;
        ++i;
        while (i < field.size() && isBlankOrTab(field[i]))
            ++i;
    }
    // Unsigned, so too many digits wrap modulo 2^32 instead of overflowing a signed value:
    // hexadecimal "FFFFFFFF" gives -1. No prefix is known: "0x1F" stops at the 'x' and gives 0.
    uint32_t value = 0;
    for (; i < field.size(); ++i) {
        char c = field[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The width counts from the first byte that is not a blank or tab, and trailing spaces go after
// the cut: "  Batang" with width 4 gives "Bata".
std::string parseText(std::string_view field, std::size_t width) {
    std::size_t i = 0;
    while (i < field.size() && isBlankOrTab(field[i]))
        ++i;
    std::string text(field.substr(i, width));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

int loadIniText(std::string& text, std::string_view dir, std::string_view name, std::string_view header) {
    text.clear();
    std::string path = std::string(dir) + std::string(name);
    setErrorFileName(path.c_str());
    const int fd = openRegularFile(path);
    if (fd < 0)
        return kIniNotFound;
    int result = kIniLoaded;
    try {
        std::string head(header.size(), '\0');
        // A file larger than the format holds is damaged: it is known by its length, and even one
        // that grows meanwhile is read no further than one byte past the limit.
        const std::size_t most = kIniFileMaxBytes - std::min(header.size(), kIniFileMaxBytes);
        // A file shorter than the header fails on the read count, before the contents are
        // compared.
        if (getFileLength(fd) > static_cast<int64_t>(kIniFileMaxBytes) ||
            readFd(fd, head.data(), head.size()) != static_cast<long>(head.size()) || head != header) {
            result = kIniBadHeader;
        } else {
            text.resize(most + 1);
            const long got = readFd(fd, text.data(), text.size());
            // The sign is tested first, since a negative count cast to size_t would look like an
            // oversized file.
            if (got < 0 || static_cast<std::size_t>(got) > most)
                result = kIniBadHeader;
            else
                text.resize(static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        setError(kErrOutOfMemory);
        result = kIniNoMemory;
    }
    close(fd);
    if (result != kIniLoaded) {
        text.clear();
        return result;
    }
    // The cut comes before the line feed is added, so that a text cut short still ends in one.
    std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    // Without a final line feed nextIniLine would give kIniNone for the last line, and
    // parseIniRecord would take its value for a missing one.
    text += '\n';
    blankCommentsAndReturns(text);
    return kIniLoaded;
}

void freeIniText(std::string& text) {
    text.clear();
    text.shrink_to_fit();
}

// For the last line the result equals text.size(), which is a valid position; only the next call
// gives kIniNone.
std::size_t nextIniLine(const std::string& text, std::size_t pos) {
    if (pos == kIniNone || pos >= text.size())
        return kIniNone;
    std::size_t end = text.find('\n', pos);
    return end == std::string::npos ? kIniNone : end + 1;
}

// The '[' must be the first byte of its line, and the first matching section wins.
std::size_t findIniSection(const std::string& text, std::string_view name) {
    for (std::size_t line = 0; line != kIniNone && line < text.size(); line = nextIniLine(text, line)) {
        if (text[line] != '[')
            continue;
        std::size_t i = line + 1;
        while (i < text.size() && isBlankOrTab(text[i]))
            ++i;
        if (text.compare(i, name.size(), name) != 0)
            continue;
        i += name.size();
        while (i < text.size() && isBlankOrTab(text[i]))
            ++i;
        // Requiring the bracket here rejects longer names: "Font" does not match "[FontList]".
        if (i < text.size() && text[i] == ']')
            return nextIniLine(text, line);
    }
    return kIniNone;
}

// The key must start its line. The position returned stays on a '=', which getIniValueLine accepts
// as the start of a value; for "Key 5" it is the '5', which getIniValueLine refuses.
std::size_t findIniKey(const std::string& text, std::size_t pos, std::string_view key) {
    for (std::size_t line = pos; line != kIniNone && line < text.size(); line = nextIniLine(text, line)) {
        if (text.compare(line, key.size(), key) != 0)
            continue;
        std::size_t i = line + key.size();
        if (i >= text.size() || !(isBlankOrTab(text[i]) || text[i] == '='))
            continue;
        while (i < text.size() && isBlankOrTab(text[i]))
            ++i;
        return i;
    }
    return kIniNone;
}

// An empty result with a valid position is possible, as for a line holding just "=", so callers
// must test the position and not the text.
std::size_t getIniValueLine(const std::string& text, std::size_t pos, std::string& out) {
    out.clear();
    std::size_t line = pos;
    while (line != kIniNone && line < text.size()) {
        char first = text[line];
        // An empty line ends the values here, because its first byte is the line feed. A line that
        // was all comment now starts with a space and is skipped below.
        if (first == '[' || !(first == '=' || isBlankOrTab(first)))
            return kIniNone;
        std::size_t end = lineEnd(text, line);
        std::size_t i = line;
        while (i < end && text[i] == ' ')
            ++i;
        if (i == end) { // only blanks: skipped
            line = nextIniLine(text, line);
            continue;
        }
        i = line;
        while (i < end && (isBlankOrTab(text[i]) || text[i] == '='))
            ++i;
        // Measured after the leading blanks and '=' are dropped, but blanks left at the end by a
        // comment still count.
        if (end - i > kIniValueLineMax)
            return kIniNone;
        out = text.substr(i, end - i);
        return nextIniLine(text, line);
    }
    return kIniNone;
}

std::size_t parseIniRecord(const std::string& text, std::size_t pos, std::string_view format, IniRecord& record) {
    record = IniRecord{};
    std::string line;
    std::size_t next = getIniValueLine(text, pos, line);
    if (next == kIniNone)
        return kIniNone;

    std::string_view rest = line;
    bool fieldsLeft = true;
    // Hands out the comma-separated fields in order. fieldsLeft is needed because the last field
    // stays in rest: without it, every further call would return that field again.
    auto takeField = [&]() -> std::string_view {
        if (!fieldsLeft)
            return {};
        std::size_t comma = rest.find(',');
        std::string_view field = rest.substr(0, comma);
        if (comma == std::string_view::npos)
            fieldsLeft = false;
        else
            rest.remove_prefix(comma + 1);
        return field;
    };

    std::size_t offset = 0;
    for (std::size_t i = 0; i < format.size();) {
        char letter = format[i++];
        if (letter == 's') {
            std::size_t width = 0;
            // An 's' with no digits has width 0: it gives an empty text but still uses up a field
            // of the line.
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                width = width * 10 + static_cast<std::size_t>(format[i++] - '0');
            IniField field;
            field.kind = 's';
            field.offset = offset;
            field.text = parseText(takeField(), width);
            record.fields.push_back(field);
            offset += width;
        } else if (letter == 'd' || letter == 'x') {
            // Numbers are aligned to 4 bytes, texts are not. For "s24s13s80d" the texts stand at
            // 0, 24 and 37 and end at 117, so the number goes to 120 and the size is 124.
            offset = (offset + 3) & ~static_cast<std::size_t>(3);
            IniField field;
            field.kind = letter;
            field.offset = offset;
            field.number = parseNumber(takeField(), letter == 'x');
            record.fields.push_back(field);
            offset += 4;
        }
    }
    // No padding is added at the end: "ds3" gives a size of 7.
    record.size = offset;
    return next;
}

} // namespace qel

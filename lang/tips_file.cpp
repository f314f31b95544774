/*
 * Loads a numbered tips file, finds where each tip starts and gives out its lines. loadTipsFile
 * reads the bytes and has parseTips record the offsets of the lines that begin with a dot;
 * tipLines later scans on from such an offset. The offsets and the returned views refer to the
 * bytes held in TipsFile, so these must stay alive and unchanged while either is in use. An image
 * line is split up by parseTipImage, and findTipImage looks for the file it names.
 */
#include "lang/tips_file.h"

#include "base/byte_text.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"

#include <array>
#include <charconv>

namespace qel {

using namespace qel::literals;

namespace {

std::string_view skipBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// Cutting at the first CR or LF makes files with either kind of line end read alike.
std::string_view cutLineEnd(std::string_view line) {
    const std::size_t end = line.find_first_of("\r\n");
    return end == std::string_view::npos ? line : line.substr(0, end);
}

// The line starting at pos (its end not included) and the position after it.
std::string_view lineAt(std::string_view bytes, std::size_t pos, std::size_t* next) {
    // A last line without a line feed runs to the end of the bytes. From any pos inside them, next
    // is greater than pos, so the loops over lines come to an end.
    const std::size_t end = bytes.find('\n', pos);
    *next = end == std::string_view::npos ? bytes.size() : end + 1;
    return cutLineEnd(bytes.substr(pos, (end == std::string_view::npos ? bytes.size() : end) - pos));
}

bool isTipStart(std::string_view line) {
    line = skipBlanks(line);
    return !line.empty() && line.front() == '.';
}

// Reads a decimal number, with a minus sign if there is one; a plus sign or a number too large for
// int fails. On success s goes on behind the last digit.
bool readInt(std::string_view& s, int& value) {
    s = skipBlanks(s);
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc())
        return false;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return true;
}

bool readFileBytes(const std::string& path, std::string& out) {
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    out.clear();
    std::array<char, 8192> buffer{};
    bool ok = true;
    for (;;) {
        const long n = readFd(fd, buffer.data(), buffer.size());
        // The size is checked before the chunk is added, so a file of exactly kTipsFileMax bytes
        // is still accepted.
        if (n < 0 || out.size() + static_cast<std::size_t>(std::max(n, 0L)) > kTipsFileMax) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    // Each way out of the loop comes through here, so the descriptor is closed after a failure
    // too.
    closeFd(fd);
    return ok;
}

} // namespace

bool parseTips(std::string_view bytes, TipsFile& out) {
    out.tipOffsets.clear();
    std::size_t pos = 0;
    // The first line must be exactly this heading in Johab bytes; blanks before it are allowed,
    // blanks after it are not.
    if (skipBlanks(lineAt(bytes, 0, &pos)) != std::string_view("#한걸음씩"_jh))
        return false;
    while (pos < bytes.size()) {
        std::size_t next = 0;
        if (isTipStart(lineAt(bytes, pos, &next)))
            out.tipOffsets.push_back(pos);
        pos = next;
    }
    // A file with the heading but no tip counts as a failure.
    return !out.tipOffsets.empty();
}

std::vector<std::string_view> tipLines(const TipsFile& tips, int index) {
    std::vector<std::string_view> lines;
    if (index < 0 || index >= tips.count())
        return lines;
    const std::string_view bytes = tips.bytes;
    std::size_t pos = 0;
    // Steps over the line with the dot, so text on that line is not part of the result.
    lineAt(bytes, tips.tipOffsets[static_cast<std::size_t>(index)], &pos);
    while (pos < bytes.size()) {
        std::size_t next = 0;
        const std::string_view line = lineAt(bytes, pos, &next);
        if (isTipStart(line))
            break;
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

// The word must stand at the very start of the line, in capitals. On false, out is unchanged.
bool parseTipImage(std::string_view line, TipImage& out) {
    constexpr std::string_view kImage = "IMAGE";
    if (!line.starts_with(kImage))
        return false;
    line.remove_prefix(kImage.size());
    // Refuses longer words such as "IMAGES".
    if (!line.empty() && line.front() != ' ' && line.front() != '\t')
        return false;
    TipImage image;
    if (!readInt(line, image.x) || !readInt(line, image.y))
        return false;
    line = skipBlanks(line);
    // The name ends at the next blank, and the rest of the line is ignored. A missing name still
    // gives true, with an empty name.
    const std::size_t end = line.find_first_of(" \t");
    image.name = std::string(line.substr(0, end));
    lowerStr(image.name);
    out = std::move(image);
    return true;
}

// Sets count from 0 and file names from 1: set 0 is tips_1.dat.
std::string tipsFileName(int set) {
    return "tips_" + std::to_string(set + 1) + ".dat";
}

bool loadTipsFile(int set, TipsFile& out) {
    out = TipsFile{};
    if (set < 0 || set >= kTipSetCount)
        return false;
    const std::string name = tipsFileName(set);
    // The first directory that has the file decides. If the user's copy cannot be read or parsed,
    // the result is false and the dictionary directory is not tried.
    for (int dir : {kDirUser, kDirDict}) {
        const std::string& where = installDir(dir);
        if (where.empty() || !fileExists(where + name))
            continue;
        out.dir = where;
        return readFileBytes(where + name, out.bytes) && parseTips(out.bytes, out);
    }
    return false;
}

std::string findTipImage(const TipsFile& tips, std::string_view name) {
    if (!isPlainFileName(name))
        return {};
    // The directory the tips came from goes first. It is empty if no tips file was found, and is
    // then skipped. Names are appended directly, so a directory must end in its separator.
    for (const std::string& dir : {tips.dir, installDir(kDirUser), installDir(kDirDict)}) {
        if (dir.empty())
            continue;
        std::string path = dir + std::string(name);
        if (fileExists(path))
            return path;
    }
    return {};
}

} // namespace qel

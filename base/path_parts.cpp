#include "base/path_parts.h"

#include "base/byte_text.h"
#include "base/path_text.h"

#include <vector>

namespace qel {

namespace {

// The pattern test gives up when this many pattern places are alive at once.
constexpr std::size_t kMaxPatternPlaces = 79;
// A name's extension takes part in pattern tests with at most this many bytes, its '.' included.
constexpr std::size_t kPatternExtLength = 4;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

int splitPathRaw(std::string_view path, PathParts& parts) {
    parts = PathParts{};
    std::string text(trimBlanks(path));
    if (text == "~")
        text = "~/";

    int flags = 0;
    // Names are Johab inside the program: a second byte may equal '\\', so two-byte codes are
    // stepped over whole when looking for the last separator.
    std::size_t componentStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size())
            ++i;
        else if (isSeparator(text[i]))
            componentStart = i + 1;
    }
    std::string_view component = std::string_view(text).substr(componentStart);

    if (component == "." || component == "..") {
        parts.dir = text;
        return kPathDir;
    }
    if (component.find_first_of("*?") != std::string_view::npos)
        flags |= kPathWildcard;
    std::size_t dot = component.rfind('.');
    if (dot != std::string_view::npos) {
        parts.ext = std::string(component.substr(dot));
        parts.name = std::string(component.substr(0, dot));
    } else {
        parts.name = std::string(component);
    }
    parts.dir = text.substr(0, componentStart);

    if (!parts.dir.empty())
        flags |= kPathDir;
    if (!parts.name.empty())
        flags |= kPathName;
    if (!parts.ext.empty())
        flags |= kPathExt;
    return flags;
}

int splitPath(std::string_view path, PathParts& parts) {
    return splitPathRaw(path, parts) & ~kPathDir;
}

std::string mergePath(std::string_view, std::string_view dir, std::string_view name, std::string_view ext) {
    std::string out(dir);
    if (!out.empty() && !isSeparator(out.back()))
        out += '/';
    out += name;
    if (!ext.empty() && ext.front() != '.')
        out += '.';
    out += ext;
    return out;
}

std::string mergePath(const PathParts& parts) {
    return mergePath(parts.drive, parts.dir, parts.name, parts.ext);
}

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string& addDirSlash(std::string& path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

bool matchFilePattern(std::string_view pattern, std::string_view name) {
    std::string pat(pattern);
    if (pat.size() >= 3 && pat.compare(pat.size() - 3, 3, "*.*") == 0)
        pat.resize(pat.size() - 2);

    PathParts parts;
    splitPathRaw(name, parts);
    if (parts.name.empty() || parts.name.front() == '.')
        return false;
    std::string ext = parts.ext.substr(0, kPatternExtLength);
    std::string subject = parts.name + lowerStr(ext);

    // Places in the pattern still alive; a '*' also opens the place after it in the same step.
    std::vector<char> alive(pat.size() + 1, 0);
    std::vector<char> next(pat.size() + 1, 0);
    auto closeOverStars = [&](std::vector<char>& places) {
        for (std::size_t p = 0; p < pat.size(); ++p)
            if (places[p] && pat[p] == '*')
                places[p + 1] = 1;
    };
    auto count = [](const std::vector<char>& places) {
        std::size_t n = 0;
        for (char on : places)
            n += on ? 1 : 0;
        return n;
    };
    alive[0] = 1;
    for (char c : subject) {
        closeOverStars(alive);
        if (count(alive) > kMaxPatternPlaces)
            return false;
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t p = 0; p < pat.size(); ++p) {
            if (!alive[p])
                continue;
            if (pat[p] == '*')
                next[p] = 1;
            else if (pat[p] == '?' || pat[p] == c)
                next[p + 1] = 1;
        }
        alive.swap(next);
        if (count(alive) == 0)
            return false;
    }
    closeOverStars(alive);
    if (alive[pat.size()])
        return true;
    // A final '?' may also stand for no character at all.
    return !pat.empty() && alive[pat.size() - 1] && (pat.back() == '?' || pat.back() == '*');
}

} // namespace qel

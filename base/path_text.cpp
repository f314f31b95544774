/*
 * Turns file names from the form the program holds into the form on disk and back, and makes small
 * edits of names for joining and display. On the way to disk a name is trimmed, its '~' expanded,
 * and then each character is checked and, in convert mode, converted. Both directions read the
 * Hangul mode and the disk code from g_fileSysState, so changing either alters later results.
 * Tilde expansion and normalising call each other, because a user name after '~' is normalised
 * before its password entry is looked up.
 */
#include "base/path_text.h"

#include "base/byte_text.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/path_parts.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qel {

namespace {

// The longest component the file system takes.
constexpr std::size_t kComponentMax = NAME_MAX;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Gives 0 past the end, which isNamePartner refuses, so a lead byte that ends a name needs no
// bounds check of its own.
unsigned byteAt(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// Second byte of a two-byte character inside a file name. Johab trail bytes include '\\', which
// is then part of the character, as splitPath reads it.
bool isNamePartner(unsigned byte) {
    return byte > 0x20 && byte != ':' && byte != '.' && byte != '/';
}

bool failName() {
    setError(kErrBadFileName);
    return false;
}

template <class ChangeCase>
void changeFileNameCase(std::string& name, ChangeCase change) {
    // With the mode off no byte pairs up with the next, so the whole name is changed in one call.
    if (g_fileSysState.hangulNameMode == kHangulNamesOff) {
        change(name);
        return;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (static_cast<unsigned char>(name[i]) & 0x80) {
            ++i; // the second byte of a two-byte character
            continue;
        }
        std::string one(1, name[i]);
        name[i] = change(one)[0];
    }
}

} // namespace

// Only spaces count as blanks: a tab stays, and normFilePath then refuses it as a control
// character. The result points into the caller's text.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool normFilePath(std::string_view name, std::string& out, std::size_t limit) {
    out.clear();
    std::string work(trimBlanks(name));
    // Expanding before the loop means the home directory is checked, converted and counted like
    // the rest. The result is ignored, so a '~' that cannot be expanded stays as an ordinary
    // character.
    expandTilde(work);

    const uint8_t mode = g_fileSysState.hangulNameMode;
    const auto diskCode = static_cast<DiskNameCode>(g_fileSysState.diskNameCode);
    std::string disk;
    // Counts bytes of the disk form, even in validate mode, where out receives the two Johab bytes
    // instead.
    std::size_t componentLength = 0;
    for (std::size_t i = 0; i < work.size(); ++i) {
        unsigned c = byteAt(work, i);
        if (mode != kHangulNamesOff && (c & 0x80)) {
            unsigned partner = byteAt(work, i + 1);
            // The refused partner is not skipped but handled in the next round, so a '/' after a
            // stray lead byte still ends the component.
            if (!isNamePartner(partner))
                continue; // a lone lead byte is dropped
            disk.clear();
            if (!appendDiskNameChar(c, partner, diskCode, disk))
                return failName();
            componentLength += disk.size();
            if (componentLength > kComponentMax)
                return failName();
            if (mode == kHangulNamesConvert)
                out += disk;
            else
                out.append(work, i, 2);
            ++i;
            continue;
        }
        if (c < 0x20)
            return failName();
        if (c == '/' || c == ':' || c == '\\') {
            componentLength = 0;
            out += static_cast<char>(c);
            continue;
        }
        if (componentLength + 1 > kComponentMax)
            return failName();
        out += static_cast<char>(c);
        ++componentLength;
    }
    // The limit includes the terminator: with 10, nine bytes pass and ten fail. After a failure
    // out may hold a partial name, so callers must go by the returned value.
    if (out.size() >= limit)
        return failName();
    return true;
}

void convFileNameForShow(std::string& name) {
    if (g_fileSysState.hangulNameMode != kHangulNamesConvert)
        return;
    name = diskNameToJohab(name, static_cast<DiskNameCode>(g_fileSysState.diskNameCode));
}

std::size_t stripDirSlash(std::string& path) {
    std::size_t n = path.size();
    // Leaves "/" and "c:/" whole, as the slash there marks the root.
    if (n > 1 && path[n - 1] == '/' && path[n - 2] != ':')
        path.pop_back();
    return path.size();
}

std::string getFileNameExt(std::string_view path, bool withDrive) {
    PathParts parts;
    // A path whose last component is "." or ".." gives an empty text, because the splitter puts
    // all of it in dir.
    splitPath(path, parts);
    return (withDrive ? parts.drive : std::string()) + parts.name + parts.ext;
}

void lowerFileName(std::string& name) {
    changeFileNameCase(name, [](std::string& text) -> std::string& { return lowerStr(text); });
}

void upperFileName(std::string& name) {
    changeFileNameCase(name, [](std::string& text) -> std::string& { return upperStr(text); });
}

std::string getHomeDirOnDisk() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string getHomeDir() {
    std::string home = getHomeDirOnDisk();
    convFileNameForShow(home);
    return home;
}

bool expandTilde(std::string& path) {
    if (path.empty() || path[0] != '~')
        return false;
    std::size_t slash = path.find('/');
    // For "~bob/x" slash is 4 and the user is the three bytes "bob"; for "~/x" or a lone "~" it is
    // empty, which means the current user.
    std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    if (user.empty()) {
        std::string home = getHomeDir();
        if (home.empty())
            return false;
        std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
        path = home + "/" + rest;
        return true;
    }
    std::string diskUser;
    // This can come back into expandTilde when the user part itself starts with '~'; each round
    // takes one '~' off, so it ends.
    if (!normFilePath(user, diskUser))
        return false;
    const passwd* entry = getpwnam(diskUser.c_str());
    if (!entry || !entry->pw_dir)
        return false;
    std::string home = entry->pw_dir;
    // The entry holds the disk's form while the rest of path is in the program's form, so the
    // directory is converted before they are joined.
    convFileNameForShow(home);
    path = home + (slash == std::string::npos ? std::string() : path.substr(slash));
    return true;
}

std::string abbrevPath(std::string_view path, std::size_t n) {
    if (path.size() <= n)
        return std::string(path);
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const std::size_t head = drive ? 2 : 0;
    std::string out(path.substr(0, head));
    out += "...";
    // With no room for any tail, the prefix itself is cut: n = 2 gives "..".
    if (n <= out.size())
        return out.substr(0, n);
    const std::size_t room = n - out.size();
    const std::size_t from = std::max(head, path.size() - room);
    // For "/home/user/docs/file.txt" (24 bytes) and n = 15, room is 12 and from is 12; the next
    // '/' is at 15, giving ".../file.txt".
    std::size_t start = path.find('/', from);
    if (start == std::string_view::npos) {
        // No '/' to start from: the first character boundary where the tail fits, stepping over
        // two-byte characters from the front so none is cut in half.
        start = head;
        while (start < from)
            start += static_cast<unsigned char>(path[start]) >= 0x80 ? 2 : 1;
    }
    // Stepping over a two-byte character can land one past from, even at the end of the path,
    // where no tail is left to add.
    if (start < path.size())
        out += path.substr(start);
    return out;
}

bool abbrevHomeDir(std::string& path) {
    std::string home = getHomeDir();
    if (home.empty())
        return false;
    if (path == home) {
        path = "~/";
        return true;
    }
    // The '/' test keeps "/home/user2" from being taken as lying below "/home/user".
    if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/') {
        path = "~" + path.substr(home.size());
        return true;
    }
    return false;
}

void adjustFileName(std::string&) {}

std::string& addSlash(std::string& path) {
    // An empty path stays empty, since a '/' would turn it into the root.
    if (!path.empty() && !isSeparator(path.back()))
        path += '/';
    return path;
}

void stripSlash(std::string& path) {
    // Unlike stripDirSlash this also reduces "/" to an empty path.
    if (!path.empty() && isSeparator(path.back()))
        path.pop_back();
}

} // namespace qel

/*
 * Keeps the lists of screen savers and add-on programs, stores them as text in one file and starts
 * the programs. loadAddons fills the shared g_addons from the file, loads the icons and puts the
 * default saver first. The edit functions change a list and set its changed flag, without which
 * saveAddons writes nothing. A file that could not be read is marked broken, and saving over it is
 * refused until replaceBroken is set. To run an entry, its path and arguments are turned into a
 * shell command line.
 */
#include "tools/addons.h"

#include "base/byte_text.h"
#include "base/child_process.h"
#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/ini_reader.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/bridge/error_report.h"
#include "core/office_services.h"
#include "objects/picture_obj.h"
#include "render/print/idle_poll.h"
#include "storage/filter_cmd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <unistd.h>

namespace qel {

using namespace literals;

AddonState g_addons;

void resetAddons() {
    g_addons = AddonState{};
}

namespace {

// The field order must match the columns that formatAddonText writes, because readSection picks
// the fields by position.
constexpr const char* kRecordFormat = "s32s80s80s1s80d";
const char* saverKey() {
    return "화면보호"_jh;
}
const char* addonKey() {
    return "덧실행"_jh;
}
const char* defaultSaverName() {
    return "흐려짐"_jh;
}

// The entries of a section from the value on its key's line to the first empty line.
bool readSection(const std::string& text, const char* key, std::vector<AddonRec>& into) {
    // A missing key makes the section invalid, but a key with no entries after it is a valid empty
    // list.
    std::size_t pos = findIniKey(text, 0, key);
    if (pos == kIniNone)
        return false;
    IniRecord record;
    while ((pos = parseIniRecord(text, pos, kRecordFormat, record)) != kIniNone) {
        AddonRec entry;
        entry.name = cutBytes(record.text(0), kAddonNameBytes);
        entry.path = cutBytes(record.text(1), kAddonPathBytes);
        entry.arguments = cutBytes(record.text(2), kAddonPathBytes);
        entry.terminal = record.text(3) == "A" ? kAddonInTerminal : ' ';
        entry.iconFile = cutBytes(record.text(4), kAddonPathBytes);
        // A record with neither name nor path is dropped. One of the two is enough to keep it.
        if (!entry.name.empty() || !entry.path.empty())
            into.push_back(std::move(entry));
    }
    return true;
}

// The icon comes from iconFile or, when that is empty, from the program's own path. A failed load
// leaves the icon empty, and the earlier error code is put back so that a missing picture does not
// count as an error.
void loadIcon(AddonRec& record) {
    record.icon.clear();
    const std::string& source = record.iconFile.empty() ? record.path : record.iconFile;
    if (source.empty())
        return;
    const int savedError = g_errorState.code;
    std::size_t length = 0;
    if (uint8_t* image = loadIconFile(source, 1, &length)) {
        record.icon.assign(image, image + length);
        freeMem(image);
    }
    g_errorState.code = savedError;
}

} // namespace

// Any kind other than kScreenSavers selects the add-on programs.
std::vector<AddonRec>& addonList(int kind) {
    return kind == kScreenSavers ? g_addons.savers : g_addons.addons;
}

// Both sections must be present. If the second is missing, the savers already read stay in the
// state, so a caller has to discard them on false, as loadAddons does.
bool parseAddonText(const std::string& text, AddonState& into) {
    into.savers.clear();
    into.addons.clear();
    return readSection(text, saverKey(), into.savers) && readSection(text, addonKey(), into.addons);
}

int loadAddons() {
    AddonState& a = g_addons;
    a.savers.clear();
    a.addons.clear();
    a.fileBroken = false;
    a.brokenFile.clear();
    a.brokenNoticeShown = false;
    a.replaceBroken = false;
    std::string text;
    int loaded = kIniNotFound;
    std::string dirRead;
    // The user's file takes precedence over the system one. Only a file that is not found moves
    // the search on: a damaged user file ends it, and dirRead then names the directory to report.
    for (int dir : {kDirUser, kDirSystem}) {
        dirRead = installDir(dir);
        loaded = loadIniText(text, dirRead, kAddonFile, kAddonHeader);
        if (loaded != kIniNotFound)
            break;
    }
    int result = kAddonsLoaded;
    try {
        if (loaded == kIniNoMemory) {
            result = kAddonsNoMemory;
        } else if (loaded == kIniBadHeader || (loaded == kIniLoaded && !parseAddonText(text, a))) {
            result = kAddonsInvalid;
        } else {
            // This branch also serves the case where neither directory has the file. The lists are
            // then empty, and the default saver is the only entry.
            for (int kind : {kScreenSavers, kAddonPrograms})
                for (AddonRec& record : addonList(kind))
                    loadIcon(record);
            ensureDefaultSaver();
        }
    } catch (const std::bad_alloc&) {
        result = kAddonsNoMemory;
    }
    if (result != kAddonsLoaded) {
        a.savers.clear();
        a.addons.clear();
        // Remembers which file could not be used, so that saveAddons does not replace it with the
        // emptied lists.
        a.fileBroken = true;
        a.brokenFile = dirRead + kAddonFile;
        // The add-ons are lost for this run only; the screen savers keep their default.
        if (result == kAddonsInvalid)
            ensureDefaultSaver();
    }
    a.changed = false;
    g_errorState.code = kErrNone;
    return result;
}

void ensureDefaultSaver() {
    std::vector<AddonRec>& savers = g_addons.savers;
    // Only the first entry is compared, because the default has to stand at the front.
    if (!savers.empty() && savers.front().name == defaultSaverName())
        return;
    AddonRec blur;
    blur.name = defaultSaverName();
    savers.insert(savers.begin(), blur);
}

std::string formatAddonText(const AddonState& state) {
    std::string text = std::string(kAddonHeader) + "\n";
    // The first entry follows "key =" on the same line and later ones start with a tab on lines of
    // their own. The closing empty line is what ends the section for readSection. Savers get three
    // columns and add-ons six: name A, path /b, a blank terminal mark and number 0 give "A,/b,,
    // ,,0".
    auto section = [&](const char* key, const std::vector<AddonRec>& entries, bool full) {
        text += key;
        text += " =";
        if (entries.empty())
            text += '\n';
        for (const AddonRec& e : entries) {
            text += '\t' + e.name + ',' + e.path + ',' + e.arguments;
            if (full)
                text += std::string(",") + e.terminal + ',' + e.iconFile + ',' + std::to_string(e.number);
            text += '\n';
        }
        text += '\n';
    };
    section(saverKey(), state.savers, false);
    section(addonKey(), state.addons, true);
    return text;
}

bool saveAddons() {
    AddonState& a = g_addons;
    if (!a.changed)
        return true;
    // The refusal reports the damaged file by name and leaves the changes in memory, still marked
    // as unsaved.
    if (a.fileBroken && !a.replaceBroken) {
        setErrorFileName(a.brokenFile.c_str());
        setError(kErrDamagedFile);
        return false;
    }
    const std::string text = formatAddonText(a);
    // The target is in the user directory even if the lists were loaded from the system one. If
    // the write fails, the flags stay as they are and a later call tries again.
    const bool saved = replaceFileAtomically(installDir(kDirUser) + kAddonFile,
                                             [&](int fd) { return writeFd(fd, text.data(), text.size()); });
    if (saved) {
        a.changed = false;
        a.fileBroken = false;
        a.replaceBroken = false;
        a.brokenFile.clear();
    }
    return saved;
}

void insertAddon(int kind, const AddonRec& record, int place) {
    std::vector<AddonRec>& list = addonList(kind);
    // Works on a copy, so the caller's record keeps its icon and may even be an element of the
    // list that is about to grow.
    AddonRec entry = record;
    loadIcon(entry);
    // In a list of three, place 9 becomes 3, which appends, and place -1 becomes 0.
    place = std::clamp(place, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + place, std::move(entry));
    g_addons.changed = true;
}

void removeAddon(int kind, int place) {
    std::vector<AddonRec>& list = addonList(kind);
    // A place outside the list is ignored and does not mark the lists as changed.
    if (place < 0 || place >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + place);
    g_addons.changed = true;
}

void moveAddon(int kind, int from, int to) {
    std::vector<AddonRec>& list = addonList(kind);
    const int count = static_cast<int>(list.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    AddonRec carried = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    // The target is the position in the finished list. Moving A in A, B, C from 0 to 2 leaves B, C
    // after the erase, and inserting at 2 gives B, C, A.
    list.insert(list.begin() + to, std::move(carried));
    g_addons.changed = true;
}

// Removes the characters that the file format uses itself: the comma between fields, the semicolon
// that starts a comment and the newline that ends a record. "a,b;c" becomes "abc".
std::string storableAddonText(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (c != ',' && c != ';' && c != '\n')
            kept += c;
    return kept;
}

// Compares the end of the path, so the directory does not matter: /usr/bin/xv matches "xv".
bool runsInOwnWindow(std::string_view path) {
    static const std::array<std::string_view, 6> kOwnWindow = {"xtetris", "xv",     "ghostview",
                                                               "xdvi",    "Mosaic", "hanterm"};
    return std::any_of(kOwnWindow.begin(), kOwnWindow.end(),
                       [&](std::string_view name) { return path.ends_with(name); });
}

// The path is quoted to stay one shell word, while the arguments are added as typed and are split
// by the shell. The xterm prefix goes in front of the quoted path, so the arguments still reach
// the program.
std::string addonCommandLine(const AddonRec& record) {
    std::string line = shellQuote(record.path);
    if (record.terminal == kAddonInTerminal)
        line = "xterm -e " + line;
    if (!record.arguments.empty())
        line += ' ' + record.arguments;
    return line;
}

int runAddon(const AddonRec& record) {
    // A shell starts the program, so a program that is not there is found missing here.
    if (access(record.path.c_str(), X_OK) != 0) {
        // The file name is attached only when the file does not exist. Other failures, such as a
        // missing execute permission, are reported by their code alone, and in both cases the
        // result is -1.
        if (errno == ENOENT)
            setErrorFileName(record.path.c_str());
        setErrFromErrno();
        reportError();
        return -1;
    }
    pollIdleInput(true, g_idlePoll.watchMask);
    std::string line = addonCommandLine(record);
    return runExtProg(line, {}, false);
}

} // namespace qel

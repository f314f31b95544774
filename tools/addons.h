// Add-on programs: outside programs the user registers with a name, a path, arguments and an icon
// and starts from the tools, and the screen savers, which are kept and written back but not run.
// Both lists live in "qeladdon.ini" (the user directory, else the system directory), written back
// to the user directory when a list changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr const char* kAddonFile = "qeladdon.ini";
inline constexpr const char* kAddonHeader = "; QEL AddOn Configuration V3.00";
inline constexpr int kAddonNameBytes = 32;
inline constexpr int kAddonPathBytes = 80;
inline constexpr char kAddonInTerminal = 'A';

struct AddonRec {
    std::string name;      // at most 32 bytes
    std::string path;      // at most 80 bytes
    std::string arguments; // at most 80 bytes
    char terminal = ' ';   // 'A': run inside a terminal
    std::string iconFile;  // at most 80 bytes; empty: the icon stored at the end of the program
    int32_t number = 0;
    std::vector<uint8_t> icon; // the icon image, empty when none could be read
};

enum AddonListKind : int { kScreenSavers = 0, kAddonPrograms = 1 };

struct AddonState {
    std::vector<AddonRec> savers;
    std::vector<AddonRec> addons;
    bool changed = false;           // since the lists were read
    bool fileBroken = false;        // the file could not be read: written over only when the user says so
    std::string brokenFile;         // the path of that file, for the report
    bool brokenNoticeShown = false; // the user was told that changed lists are not kept by that file
    bool replaceBroken = false;     // the user chose to have the lists take the damaged file's place
    // Set while an add-on module runs (the second of the two add-on-running flags); keyboard
    // macros do not play then.
    bool moduleRunning = false;
};

// One per program: the add-on and saver lists are the user's, read from one file and written back.
extern AddonState g_addons;
void resetAddons();

std::vector<AddonRec>& addonList(int kind);

// Reads the lists from the text after the header; false when a section is missing.
bool parseAddonText(const std::string& text, AddonState& into);

// The result of loadAddons.
enum AddonLoad : int { kAddonsLoaded = 0, kAddonsInvalid = 1, kAddonsNoMemory = 2 };
// Reads the file (a missing file means empty lists) and then makes sure the default screen saver
// leads its list. A file that cannot be read leaves both lists empty (the default saver aside) and
// is named in brokenFile.
int loadAddons();
// Unless the first screen saver is "흐려짐", an entry of that name without a program goes first.
void ensureDefaultSaver();
// The file's text for the lists.
std::string formatAddonText(const AddonState& state);
// The file is written by saveAddons (core/office_services.h); over a damaged file only with
// replaceBroken set.

// List editing: inserting at `place` loads the entry's icon; both mark the lists changed.
void insertAddon(int kind, const AddonRec& record, int place);
void removeAddon(int kind, int place);
// Moves the entry at `from` to `to` (the places of the list as it is after taking it out).
void moveAddon(int kind, int from, int to);

// Field texts as they can be stored: a comma or ';' would break the file's fields.
std::string storableAddonText(std::string_view text);
// Whether the program of a path shows its own window (no terminal is offered for it).
bool runsInOwnWindow(std::string_view path);

// The command line of an add-on: its path quoted for the shell (inside "xterm -e" for a program
// that needs a terminal) and the user's arguments as they were typed.
std::string addonCommandLine(const AddonRec& record);
// Starts the add-on and returns at once; a program that cannot start is reported. 1, or -1.
int runAddon(const AddonRec& record);

} // namespace qel

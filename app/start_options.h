// The start-up options: what the command line asked for, read by start-up, printing, the font
// loader and the editor; the option parser that fills them and the usage text.
#pragma once

#include "core/page_records.h"

#include <string>

namespace qel {

enum RestrictedMode : int { kRestrictNone = 0, kRestrictViewOnly = 1, kRestrictMail = 3 };

struct StartOptions {
    int batchPrintLevel = 0; // 0 interactive, 1 print and quit, 2 page images instead of printer data
    bool windowless = false; // --b: no X window at all
    int restrictedMode = kRestrictNone;
    bool startupMacro = false;
    std::string macroFile = "*.qem";
    int pageLimit = kDefaultPageLimit;
    std::string settingsFile;   // -c
    std::string fontConfigFile; // -f
    std::string styleFile = "qel.sty";
    bool deleteFontCache = false;   // -z
    bool keepFontCache = false;     // -q
    bool quickLoad = false;         // -
    bool fontMessages = false;      // --f
    std::string printOutputName;    // --p
    std::string pictureOutSpec;     // the text after "--b="
    std::string displayName;        // -d
    std::string geometry;           // -g
    bool readXSettings = true;      // false when an argument is exactly "-b" or "--b"
    std::string docName;            // the document named on the command line; empty: none
    std::string optionWithoutValue; // the option that ended the command line lacking its value
};

// One per program: the command line is read once and governs the whole run.
extern StartOptions g_startOptions;
void resetStartOptions();

// What parseOptions found besides the options.
inline constexpr int kShowUsage = -1;
inline constexpr int kMissingOptionValue = -2;
// The exit status of a command line that cannot run (an option without its value).
inline constexpr int kExitBadCommandLine = 2;

// Reads the options into `out` (which starts from the defaults). Returns the index of the last
// argument that is not an option (the document name, also kept in `out`; 0 when none), kShowUsage
// for -? and -h, or kMissingOptionValue for an option that lacks its value (the last argument is
// an option that takes one). Every value is taken in the program's
// code for names: converted from the system's (see convFileNameForShow). argv is left as it is.
int parseOptions(int argc, char** argv, StartOptions& out);

// The banner line, an empty line and the option summary, each line ending in '\n'.
std::string formatUsage();

} // namespace qel

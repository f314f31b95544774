/*
 * Turns the command line into a StartOptions record and builds the usage text that explains it.
 * parseOptions works on its own copy of the arguments in two passes: the first converts names and
 * looks for an exact batch flag, the second tells options, their values and the document name
 * apart. startUp passes g_startOptions as the target, and when an option lacks its value
 * printUsage takes that option's text from the same record. Only the page limit is checked here;
 * names are just stored, and start-up makes paths of them or opens them later.
 */
#include "app/start_options.h"

#include "base/file_system.h"
#include "core/page_records.h"
#include "core/program_info.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qel {

StartOptions g_startOptions;

void resetStartOptions() {
    g_startOptions = StartOptions{};
}

namespace {

// atoi semantics on purpose: text that is no number reads as 0, which is then out of range.
int clampPageLimit(const char* text) {
    // A number outside the range gives the default, not the nearest bound: kMaxPageLimit + 1
    // becomes kDefaultPageLimit.
    int value = std::atoi(text);
    return value < kMinPageLimit || value > kMaxPageLimit ? kDefaultPageLimit : value;
}

} // namespace

int parseOptions(int argc, char** argv, StartOptions& out) {
    out = StartOptions{};
    std::vector<std::string> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i) {
        // The whole argument is compared, so "--b=spec" leaves readXSettings true although the
        // second pass also makes it a windowless batch run.
        if (args[i] == "-b" || args[i] == "--b")
            out.readXSettings = false;
        // Arguments come in the system's code for names; the program holds them in Johab.
        convFileNameForShow(args[i]);
    }

    // 0 can mean "no document" because argument 0 is the program itself and both loops start at 1.
    int nameIndex = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = args[i].c_str();
        if (arg[0] != '-') {
            // A later name replaces an earlier one: "qel a b" ends with index 2 and the document
            // b.
            nameIndex = i;
            continue;
        }
        // Options are told apart by one letter; anything after it is ignored.
        bool doubleDash = arg[1] == '-';
        // A lone "-" has its terminating NUL at arg[1], so its letter is '\0', which is the quick
        // load case below.
        char letter = doubleDash ? arg[2] : arg[1];
        // Takes the next argument whole, even one that starts with '-', and moves i past it so
        // that the loop does not read it again as an option or a document. For "-c my.cfg" at 1
        // and 2, i ends at 2 and the loop goes on at 3. With nothing left, i stays on the option,
        // whose text is kept for the message.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                out.optionWithoutValue = args[i];
                return false;
            }
            target = args[++i];
            return true;
        };
        if (doubleDash) {
            switch (letter) {
            case 'f':
                out.fontMessages = true;
                break;
            case 'b':
                out.batchPrintLevel = 1;
                out.windowless = true;
                // The letter was 'b', so arg[3] is at least the terminating NUL. "--b=out" stores
                // "out" and prints at level 2.
                if (arg[3] == '=') {
                    out.pictureOutSpec = arg + 4;
                    out.batchPrintLevel = 2;
                }
                break;
            case 'p':
                if (!value(out.printOutputName))
                    return kMissingOptionValue;
                break;
            default:
                break;
            }
            continue;
        }
        std::string number;
        switch (letter) {
        case '?':
        case 'h':
            return kShowUsage;
        case 'c':
            if (!value(out.settingsFile))
                return kMissingOptionValue;
            break;
        case 'f':
            if (!value(out.fontConfigFile))
                return kMissingOptionValue;
            break;
        case 's':
            if (!value(out.styleFile))
                return kMissingOptionValue;
            break;
        case 'm':
            if (!value(out.macroFile))
                return kMissingOptionValue;
            // macroFile has a default pattern, so this flag, not the name, tells start-up that a
            // macro was asked for.
            out.startupMacro = true;
            break;
        case 'z':
            out.deleteFontCache = true;
            break;
        case 'q':
            out.keepFontCache = true;
            break;
        case 'b':
            out.batchPrintLevel = 1;
            break;
        case 'v':
            // -v and -e set the same field, so the later one on the line wins.
            out.restrictedMode = kRestrictViewOnly;
            break;
        case 'e':
            out.restrictedMode = kRestrictMail;
            break;
        case 'p':
            if (!value(number))
                return kMissingOptionValue;
            out.pageLimit = clampPageLimit(number.c_str());
            break;
        case '\0':
            out.quickLoad = true;
            break;
        case 'd':
            if (!value(out.displayName))
                return kMissingOptionValue;
            break;
        case 'g':
            if (!value(out.geometry))
                return kMissingOptionValue;
            break;
        default:
            break;
        }
    }
    if (nameIndex > 0)
        out.docName = args[nameIndex];
    return nameIndex;
}

std::string formatUsage() {
    char banner[80];
    std::snprintf(banner, sizeof banner, kBannerFormat, kProductName, kProductVersion);
    // The fixed text takes 69 characters, which leaves room for three numbers of ten digits each
    // and the NUL.
    char pageLine[100];
    std::snprintf(pageLine, sizeof pageLine,
                  "          -p <n>    : Specifies maximum page limit. (%d - %d, default: %d)\n", kMinPageLimit,
                  kMaxPageLimit, kDefaultPageLimit);
    std::string text = std::string(banner) + "\n\n";
    text += "Usage   : qel [options] [file name]\n"
            "Options : -?        : Displays command line help message. (this screen)\n"
            "          -c <name> : Loads specified configuration file.\n"
            "          -f <name> : Loads specified font configuration file.\n"
            "          -s <name> : Loads specified style file.\n"
            "          -m <name> : Executes startup macro file.\n"
            "          -z        : Skips font cache load.\n"
            "          -q        : Skips font cache save.\n"
            "          -b        : Prints document file in batch mode.\n"
            "          -v        : Sets view only mode, no editing is possible.\n"
            "          -e        : Sets E-mail mode, SaveAs doesn't work.\n";
    text += pageLine;
    text += "          -         : Executes startup quick load.\n"
            "          --f       : Writes font loading messages.\n"
            "          -d <name> : Specifies X window display.\n"
            "          -g <geom> : Sets desired window geometry(WxH[+X+Y]).\n"
            "\n"
            "Example : \n"
            "       qel -b hello : Loads hello.qel and prints it and quits.\n"
            "       qel *        : Runs qel with file open box. (*.qel)\n"
            "       qel - -z     : Runs qel and quickly loads old file, skips font cache load.\n";
    return text;
}

} // namespace qel

// The option parser as a function: values, clamping, options that lack their value, and the
// argument that names the document.
#include "app/start_options.h"

#include "base/file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

// The parser's return value is kept beside the options it filled in. It is either kShowUsage,
// kMissingOptionValue or the argv index of the document name, with 0 for no name.
struct Parsed {
    int result = 0;
    StartOptions options;
};

// The arguments are taken by value because argv needs writable strings to point into. "qel" goes
// in at index 0 as the program name, so the first real argument has index 1.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "qel");
    std::vector<char*> argv;
    // The pointers are collected after the insertion above, which may move the strings and would
    // leave earlier pointers dangling.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    Parsed parsed;
    parsed.result = parseOptions(static_cast<int>(argv.size()), argv.data(), parsed.options);
    return parsed;
}

struct PageLimitCase {
    const char* value;
    int expected;
};

TEST(StartOptions, PageLimitOutsideItsRangeBecomesTheDefault) {
    // Both edges are tried from each side: 40 and 5119 are kept, while 39 and 5120 become 1023 and
    // not the nearest edge. "-5" is taken as the value of -p, although it begins with a dash, and
    // then falls out of range.
    const PageLimitCase cases[] = {{"39", 1023},  {"40", 40},   {"5119", 5119}, {"5120", 1023},
                                   {"abc", 1023}, {"-5", 1023}, {"300", 300}};
    for (const PageLimitCase& c : cases) {
        Parsed parsed = parse({"-p", c.value});
        EXPECT_EQ(parsed.result, 0) << c.value;
        EXPECT_EQ(parsed.options.pageLimit, c.expected) << c.value;
    }
}

TEST(StartOptions, UsageForHelpAndARefusalForAnOptionWithoutItsValue) {
    // The last list shows that an unknown letter in front does not keep the help option from being
    // seen.
    const std::vector<std::vector<std::string>> help = {{"-?"}, {"-h"}, {"-x", "-?"}};
    for (const auto& args : help)
        EXPECT_EQ(parse(args).result, kShowUsage) << args.front();
    // In each list the option that needs a value stands last. A document name or a flag before it
    // does not change the outcome.
    const std::vector<std::vector<std::string>> missing = {{"doc", "-c"}, {"-p"}, {"-m"}, {"--p"}, {"-z", "-d"}};
    for (const auto& args : missing) {
        const Parsed parsed = parse(args);
        EXPECT_EQ(parsed.result, kMissingOptionValue) << args.back();
        // The option is recorded as it was typed, dashes included, so "--p" stays distinct from
        // "-p".
        EXPECT_EQ(parsed.options.optionWithoutValue, args.back());
    }
}

TEST(StartOptions, TheLastNameCountsAndUnknownLettersAreIgnored) {
    Parsed parsed = parse({"first.qel", "-x", "second.qel", "-Q"});
    // The result is an argv index: "first.qel" is 1, "-x" 2, "second.qel" 3 and "-Q" 4, so the
    // later name gives 3.
    EXPECT_EQ(parsed.result, 3);
    EXPECT_EQ(parsed.options.docName, "second.qel");
    EXPECT_EQ(parsed.options.restrictedMode, kRestrictNone);
    // Index 0 belongs to the program name, so it can stand for "no document named".
    EXPECT_EQ(parse({"-z", "-q"}).result, 0);
}

TEST(StartOptions, ValuesAndFlags) {
    // One and two dashes are different options: "-f" takes "fonts.ini" as its value, while "--f"
    // takes none and leaves "-d" to be read as an option. A lone "-" is not mistaken for a
    // document name, as the result of 0 shows.
    Parsed parsed = parse({"-c", "my.cfg", "-f", "fonts.ini", "-s", "a.sty", "-m", "go.qem", "-z", "-q", "-v", "-",
                           "--f", "-d", ":5", "-g", "800x600+1+2", "--p", "out.prn"});
    const StartOptions& o = parsed.options;
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(o.settingsFile, "my.cfg");
    EXPECT_EQ(o.fontConfigFile, "fonts.ini");
    EXPECT_EQ(o.styleFile, "a.sty");
    EXPECT_TRUE(o.startupMacro);
    EXPECT_EQ(o.macroFile, "go.qem");
    // Both font cache flags end up set, so neither option clears the other.
    EXPECT_TRUE(o.deleteFontCache);
    EXPECT_TRUE(o.keepFontCache);
    EXPECT_EQ(o.restrictedMode, kRestrictViewOnly);
    EXPECT_TRUE(o.quickLoad);
    EXPECT_TRUE(o.fontMessages);
    EXPECT_EQ(o.displayName, ":5");
    EXPECT_EQ(o.geometry, "800x600+1+2");
    EXPECT_EQ(o.printOutputName, "out.prn");
    EXPECT_EQ(parse({"-e"}).options.restrictedMode, kRestrictMail);
    // An empty command line shows the defaults that the options start with.
    EXPECT_EQ(parse({}).options.styleFile, "qel.sty");
    EXPECT_EQ(parse({}).options.macroFile, "*.qem");
}

TEST(StartOptions, BatchPrintForms) {
    // The single dash prints with a window and the double dash without one; both are level 1.
    Parsed plain = parse({"-b", "doc"});
    EXPECT_EQ(plain.options.batchPrintLevel, 1);
    EXPECT_FALSE(plain.options.windowless);
    EXPECT_FALSE(plain.options.readXSettings);

    Parsed windowless = parse({"--b", "doc"});
    EXPECT_EQ(windowless.options.batchPrintLevel, 1);
    EXPECT_TRUE(windowless.options.windowless);
    EXPECT_FALSE(windowless.options.readXSettings);

    // "--b=..." is not exactly "--b", so the window settings are still read.
    Parsed images = parse({"--b=pcx300", "doc"});
    // A specification after "=" raises the level to 2, and the text behind the sign is kept as it
    // stands.
    EXPECT_EQ(images.options.batchPrintLevel, 2);
    EXPECT_TRUE(images.options.windowless);
    EXPECT_EQ(images.options.pictureOutSpec, "pcx300");
    EXPECT_TRUE(images.options.readXSettings);
    // The single-dash form is held to the same exact match: "-bx" is not "-b".
    EXPECT_TRUE(parse({"-bx"}).options.readXSettings);
}

struct ArgumentCase {
    const char* what;
    uint8_t diskCode;
    std::string arg;
    std::string johab;
};

TEST(StartOptions, ArgumentsReachTheProgramInJohabFromTheDiskCode) {
    // "가" is EA B0 80 in UTF-8, B0 A1 in KS C 5601 and 88 61 in Johab.
    const ArgumentCase cases[] = {
        {"UTF-8", kDiskNamesUtf8, "\xEA\xB0\x80 b.qel", "\x88\x61 b.qel"},
        {"EUC-KR", kDiskNamesEucKr, "\xB0\xA1.qel", "\x88\x61.qel"},
        // Bytes the code cannot read travel as escape pairs and name the same file again.
        {"broken UTF-8", kDiskNamesUtf8, "\xB0\xA1.qel", "\xFF\xB0\xFF\xA1.qel"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The disk code is global state that the parser reads, so it has to be set before
        // parseOptions runs.
        resetFileSysState();
        g_fileSysState.diskNameCode = c.diskCode;
        // The same bytes are given twice, as the value of -s and as the document name, so that
        // both routes are converted. The name is at index 3.
        std::vector<std::string> args = {"qel", "-s", c.arg, c.arg};
        // argv is built here and not through parse(), because it is examined again after the call.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        StartOptions options;
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), options), 3);
        EXPECT_EQ(options.styleFile, c.johab);
        EXPECT_EQ(options.docName, c.johab);
        EXPECT_EQ(std::string(argv[3]), c.arg) << "argv stays as the system gave it";
        std::string disk;
        // This closes the circle: the Johab name must lead back to the bytes on disk. In the
        // broken case, FF B0 FF A1 becomes B0 A1 again.
        ASSERT_TRUE(normFilePath(options.docName, disk));
        EXPECT_EQ(disk, c.arg);
    }
}

} // namespace
} // namespace qel

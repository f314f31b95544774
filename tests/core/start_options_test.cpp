// The option parser as a function: values, clamping, options that lack their value, and the
// argument that names the document.
#include "core/start_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

// Feeds argument lists to parseOptions and checks the returned number and the filled StartOptions.
// The number is the position of the document name in argv, 0 when there is none, or kShowUsage.
// Each call to parse starts from fresh options, so cases do not influence one another.
struct Parsed {
    int result = 0;
    StartOptions options;
};

Parsed parse(std::vector<std::string> args) {
    // The program name takes position 0, which is why a result of 0 can mean that no document was
    // named.
    args.insert(args.begin(), "qel");
    std::vector<char*> argv;
    // The pointers are collected after the insertion, which may move the strings and would leave
    // earlier pointers dangling.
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
    // The accepted range is 40 to 5119. A value outside it, or one that is no number, falls back
    // to 1023 instead of the nearest bound: 5120 gives 1023, not 5119.
    const PageLimitCase cases[] = {{"39", 1023},  {"40", 40},   {"5119", 5119}, {"5120", 1023},
                                   {"abc", 1023}, {"-5", 1023}, {"300", 300}};
    for (const PageLimitCase& c : cases) {
        Parsed parsed = parse({"-p", c.value});
        EXPECT_EQ(parsed.result, 0) << c.value;
        EXPECT_EQ(parsed.options.pageLimit, c.expected) << c.value;
    }
}

TEST(StartOptions, UsageForHelpAndForAnOptionWithoutItsValue) {
    // An option that needs a value but comes last asks for the usage text, even after a document
    // name. The unknown -x does not stop the parser from reaching -? behind it.
    const std::vector<std::vector<std::string>> cases = {{"-?"}, {"-h"},  {"doc", "-c"}, {"-p"},
                                                         {"-m"}, {"--p"}, {"-x", "-?"}};
    for (const auto& args : cases)
        EXPECT_EQ(parse(args).result, kShowUsage) << args.front();
}

TEST(StartOptions, TheLastNameCountsAndUnknownLettersAreIgnored) {
    Parsed parsed = parse({"first.qel", "-x", "second.qel", "-Q"});
    // Counting the program name as 0, second.qel is at position 3 and replaces first.qel at
    // position 1.
    EXPECT_EQ(parsed.result, 3);
    EXPECT_EQ(parsed.options.restrictedMode, kRestrictNone);
    EXPECT_EQ(parse({"-z", "-q"}).result, 0);
}

TEST(StartOptions, ValuesAndFlags) {
    Parsed parsed = parse({"-c", "my.cfg", "-f", "fonts.ini", "-s", "a.sty", "-m", "go.qem", "-z", "-q", "-v", "-",
                           "--f", "-d", ":5", "-g", "800x600+1+2", "--p", "out.prn"});
    const StartOptions& o = parsed.options;
    // A result of 0 shows that the values after -c, -f, -s and the others were consumed with their
    // options and not taken for a document name.
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(o.settingsFile, "my.cfg");
    EXPECT_EQ(o.fontConfigFile, "fonts.ini");
    EXPECT_EQ(o.styleFile, "a.sty");
    EXPECT_TRUE(o.startupMacro);
    EXPECT_EQ(o.macroFile, "go.qem");
    EXPECT_TRUE(o.deleteFontCache);
    EXPECT_TRUE(o.keepFontCache);
    EXPECT_EQ(o.restrictedMode, kRestrictViewOnly);
    EXPECT_TRUE(o.quickLoad);
    EXPECT_TRUE(o.fontMessages);
    EXPECT_EQ(o.displayName, ":5");
    EXPECT_EQ(o.geometry, "800x600+1+2");
    EXPECT_EQ(o.printOutputName, "out.prn");
    EXPECT_EQ(parse({"-e"}).options.restrictedMode, kRestrictMail);
    // An empty command line leaves the default style and macro names in place.
    EXPECT_EQ(parse({}).options.styleFile, "qel.sty");
    EXPECT_EQ(parse({}).options.macroFile, "*.qem");
}

TEST(StartOptions, BatchPrintForms) {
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
    EXPECT_EQ(images.options.batchPrintLevel, 2);
    EXPECT_TRUE(images.options.windowless);
    // The text after the equals sign is passed on as the picture specification, and this form
    // raises the level from 1 to 2.
    EXPECT_EQ(images.options.pictureOutSpec, "pcx300");
    EXPECT_TRUE(images.options.readXSettings);
    // The window settings are skipped for an exact -b, so one more letter is enough to have them
    // read.
    EXPECT_TRUE(parse({"-bx"}).options.readXSettings);
}

TEST(StartOptions, KsArgumentsReachTheProgramAsJohab) {
    // "가" is B0 A1 in KS C 5601 and 88 61 in Johab.
    Parsed parsed = parse({"-s", "\xB0\xA1.sty"});
    // The two Korean bytes are converted and the ASCII extension is unchanged. The dot also ends
    // the hex escape, which would otherwise swallow a following hex digit.
    EXPECT_EQ(parsed.options.styleFile, "\x88\x61.sty");
}

} // namespace
} // namespace qel

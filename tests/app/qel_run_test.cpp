// The built program run from outside without an X server: the usage text, the failure without a
// display, and what every exit leaves behind.
#include "tests/support/app_test_support.h"

#include <filesystem>
#include <fstream>

namespace qel::test {
namespace {

const char* const kUsage = "QEL/X : Qel Word Processor v3.0.5 on Unix\n"
                           "\n"
                           "Usage   : qel [options] [file name]\n"
                           "Options : -?        : Displays command line help message. (this screen)\n"
                           "          -c <name> : Loads specified configuration file.\n"
                           "          -f <name> : Loads specified font configuration file.\n"
                           "          -s <name> : Loads specified style file.\n"
                           "          -m <name> : Executes startup macro file.\n"
                           "          -z        : Skips font cache load.\n"
                           "          -q        : Skips font cache save.\n"
                           "          -b        : Prints document file in batch mode.\n"
                           "          -v        : Sets view only mode, no editing is possible.\n"
                           "          -e        : Sets E-mail mode, SaveAs doesn't work.\n"
                           "          -p <n>    : Specifies maximum page limit. (40 - 5119, default: 1023)\n"
                           "          -         : Executes startup quick load.\n"
                           "          --f       : Writes font loading messages.\n"
                           "          -d <name> : Specifies X window display.\n"
                           "          -g <geom> : Sets desired window geometry(WxH[+X+Y]).\n"
                           "\n"
                           "Example : \n"
                           "       qel -b hello : Loads hello.qel and prints it and quits.\n"
                           "       qel *        : Runs qel with file open box. (*.qel)\n"
                           "       qel - -z     : Runs qel and quickly loads old file, skips font cache load.\n";

void touch(const std::string& path) {
    std::ofstream(path) << "x";
}

// The run's standard output and standard error apart.
struct Streams {
    ProgramResult result; // its output is the standard output
    std::string errors;
};

Streams runApart(const QelRun& qel, const std::vector<std::string>& program) {
    const std::string errorFile = qel.workDir() + "/../stderr.txt";
    std::vector<std::string> argv = {"sh", "-c", "errors=$1; shift; exec \"$@\" 2>\"$errors\"", "sh", errorFile};
    argv.insert(argv.end(), program.begin(), program.end());
    Streams streams;
    streams.result = runProgram(argv, {}, {}, 20000);
    std::ifstream in(errorFile, std::ios::binary);
    streams.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(errorFile);
    return streams;
}

TEST(QelRun, UsageTextExitsZeroAndDeletesNothing) {
    const std::vector<std::vector<std::string>> cases = {{"-?"}, {"-h"}, {"-x", "-?"}};
    for (const auto& args : cases) {
        QelRun qel;
        // A stale temporary in the working directory belongs to the user, not to this run.
        touch(qel.workDir() + "/old.$$P");
        touch(qel.workDir() + "/qel.fsv");
        const Streams run = runApart(qel, qel.command(args));
        ASSERT_TRUE(run.result.started);
        EXPECT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 0) << args.front();
        EXPECT_EQ(run.result.output, kUsage) << args.front();
        EXPECT_EQ(run.errors, "") << args.front();
        EXPECT_TRUE(std::filesystem::exists(qel.workDir() + "/old.$$P")) << args.front();
        EXPECT_TRUE(std::filesystem::exists(qel.workDir() + "/qel.fsv")) << args.front();
    }
}

// A command line whose last option lacks its value runs nothing: a script sees the failure in the
// status and the usage on the standard error, after a line naming the option.
TEST(QelRun, AnOptionWithoutItsValueFailsWithTheUsageOnStandardError) {
    const std::vector<std::vector<std::string>> cases = {{"doc.qel", "-c"}, {"-p"}, {"--b", "doc.qel", "--p"}};
    for (const auto& args : cases) {
        QelRun qel;
        touch(qel.workDir() + "/doc.qel");
        const Streams run = runApart(qel, qel.command(args, false));
        ASSERT_TRUE(run.result.started);
        EXPECT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitCode, 2) << args.back();
        EXPECT_EQ(run.result.output, "") << args.back();
        EXPECT_EQ(run.errors, "qel: " + args.back() + " needs a value\n\n" + kUsage) << args.back();
        EXPECT_EQ(QelRun::filesIn(qel.workDir()), std::vector<std::string>{"doc.qel"}) << "nothing was printed";
    }
}

TEST(QelRun, WithoutADisplayTheDriverFailureEndsWithStatusOne) {
    // X tests running beside this one may hold any display number; no server can have this one.
    QelRun qel;
    touch(qel.tempDir() + "/stale.$$P"); // left by an earlier run: the shut-down clears it
    const Streams run = runApart(qel, qel.command({"-d", kNoDisplay, "-p", "39"}, false));
    const ProgramResult& result = run.result;
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "") << "a fatal error is no output";
    EXPECT_EQ(run.errors, std::string("Can't open Display:") + kNoDisplay + ".\n");
    // The fatal exit shut down: no temporary file stays, and no setting changed so none was saved.
    EXPECT_TRUE(QelRun::filesIn(qel.tempDir()).empty());
    EXPECT_FALSE(std::filesystem::exists(qel.userDir() + "/qel.cfg"));
}

// Started directly, without QELDIR, the program takes the installation directory built beside it:
// it gets past its settings to the display.
TEST(QelRun, WithoutQeldirTheInstallationBesideTheProgramIsUsed) {
    QelRun qel;
    const Streams run = runApart(qel, {"env", "-u", "QELDIR", "--chdir=" + qel.workDir(),
                                       std::string("DISPLAY=") + kNoDisplay, "QELUSERDIR=" + qel.userDir(),
                                       "QELTMPDIR=" + qel.tempDir(), std::string(QEL_BUILD_DIR) + "/qel"});
    ASSERT_TRUE(run.result.started);
    EXPECT_EQ(run.result.exitCode, 1);
    EXPECT_EQ(run.errors, std::string("Can't open Display:") + kNoDisplay + ".\n");
}

// No code from outside the program is ever loaded: the binary does not even import the loader.
TEST(QelRun, TheBinaryImportsNoModuleLoader) {
#ifdef QEL_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime linked into this build's program loads code itself";
#endif
    const ProgramResult symbols = runProgram({"readelf", "--dyn-syms", "-W", std::string(QEL_BUILD_DIR) + "/qel"});
    ASSERT_EQ(symbols.exitCode, 0);
    ASSERT_NE(symbols.output.find("Symbol table"), std::string::npos);
    EXPECT_EQ(symbols.output.find("dlopen"), std::string::npos);
    EXPECT_EQ(symbols.output.find("dlsym"), std::string::npos);
}

} // namespace
} // namespace qel::test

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

TEST(QelRun, UsageTextExitsZeroAndDeletesNothing) {
    const std::vector<std::vector<std::string>> cases = {{"-?"}, {"-h"}, {"-x", "-?"}, {"doc.qel", "-c"}, {"-p"}};
    for (const auto& args : cases) {
        QelRun qel;
        // A stale temporary in the working directory belongs to the user, not to this run.
        touch(qel.workDir() + "/old.$$P");
        touch(qel.workDir() + "/qel.fsv");
        ProgramResult result = qel.run(args);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << args.front();
        EXPECT_EQ(result.output, kUsage) << args.front();
        EXPECT_TRUE(std::filesystem::exists(qel.workDir() + "/old.$$P")) << args.front();
        EXPECT_TRUE(std::filesystem::exists(qel.workDir() + "/qel.fsv")) << args.front();
    }
}

TEST(QelRun, WithoutADisplayTheDriverFailureEndsWithStatusOne) {
    // X tests running beside this one may hold the first displays; none reaches this one.
    QelRun qel;
    touch(qel.tempDir() + "/stale.$$P"); // left by an earlier run: the shut-down clears it
    ProgramResult result = qel.run({"-d", ":987", "-p", "39"}, false);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Can't open Display::987.\n");
    // The fatal exit shut down: no temporary file stays, and no setting changed so none was saved.
    EXPECT_TRUE(QelRun::filesIn(qel.tempDir()).empty());
    EXPECT_FALSE(std::filesystem::exists(qel.userDir() + "/qel.cfg"));
}

// Started directly, without QELDIR, the program takes the installation directory built beside it:
// it gets past its settings to the display.
TEST(QelRun, WithoutQeldirTheInstallationBesideTheProgramIsUsed) {
    QelRun qel;
    ProgramResult result =
        runProgram({"env", "-u", "QELDIR", "-u", "DISPLAY", "--chdir=" + qel.workDir(), "QELUSERDIR=" + qel.userDir(),
                    "QELTMPDIR=" + qel.tempDir(), std::string(QEL_BUILD_DIR) + "/qel", "-d", ":987"},
                   {}, {}, 20000);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Can't open Display::987.\n");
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

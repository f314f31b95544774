// The built program printing in batch mode from a working directory that holds a settings file of
// its own with a print command: that command never runs, whoever the file belongs to (an archive
// unpacked there is the user's own file): the print command comes from the user's settings, the
// user's own settings never take the planted command in, and standard error says why.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace qel::test {
namespace {

using qel::test::ProgramResult;
using qel::test::QelRun;

constexpr uid_t kNobody = 65534;

// A settings file like the installation's that prints through a command of the shell, made by the
// tool the build uses.
bool writePrintSettings(const std::string& file, const std::string& command, const std::string& scratch) {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/qel_cfg.txt");
    const std::map<std::string, std::string> changes = {
        {"printer_file", "ps1.pdr"}, {"output_port", "2"}, {"port_text", command}};
    std::ostringstream text;
    for (std::string line; std::getline(in, line);) {
        const std::string key = line.substr(0, line.find(' '));
        auto changed = changes.find(key);
        text << (changed == changes.end() ? line : key + " = " + changed->second) << '\n';
    }
    const std::string source = scratch + "/settings.txt";
    std::ofstream(source) << text.str();
    ProgramResult made = qel::test::runProgram({std::string(QEL_BUILD_DIR) + "/devtools/make_qel_cfg", source, file});
    std::filesystem::remove(source);
    return made.exitCode == 0;
}

// A stand-in print command on the PATH that notes its run in `record`.
void writeRecordingCommand(const std::string& dir, const std::string& name, const std::string& record) {
    const std::string script = dir + "/" + name;
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << record << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

class QelWorkDirSettingsTest : public DocFileFixture {};

TEST_F(QelWorkDirSettingsTest, APrintCommandInTheWorkingDirectoryNeverRuns) {
    const struct {
        const char* name;
        mode_t mode;
        bool othersFile;
        const char* notice; // what standard error says of the file
    } cases[] = {
        {"the user's own, writable by the user alone", 0600, false, "qel.cfg: not used: port_text (a print command)"},
        {"writable by the group", 0660, false, "qel.cfg is not used: settings in the working directory"},
        {"writable by everybody", 0606, false, "qel.cfg is not used: settings in the working directory"},
        {"somebody else's", 0644, true, "qel.cfg is not used: settings in the working directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QelRun qel;
        const std::string bin = qel.workDir() + "/../bin";
        std::filesystem::create_directories(bin);
        const std::string planted = qel.workDir() + "/../planted.log";
        const std::string own = qel.workDir() + "/../own.log";
        writeRecordingCommand(bin, "planted-print", planted);
        writeRecordingCommand(bin, "own-print", own);
        ASSERT_TRUE(writePrintSettings(qel.userDir() + "/qel.cfg", "own-print", qel.workDir()));
        const std::string local = qel.workDir() + "/qel.cfg";
        ASSERT_TRUE(writePrintSettings(local, "planted-print", qel.workDir()));
        ASSERT_EQ(::chmod(local.c_str(), c.mode), 0);
        if (c.othersFile && ::chown(local.c_str(), kNobody, kNobody) != 0)
            continue; // only root can give a file away
        installDocRing(textRing("A letter to print"));
        const std::string doc = qel.workDir() + "/letter.qel";
        ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);

        // Standard error joins the output; the stand-ins come first on the PATH.
        std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" 2>&1", "sh"};
        const std::vector<std::string> run = qel.command({"--b", "letter.qel"}, false);
        argv.insert(argv.end(), run.begin(), run.end());
        const char* path = std::getenv("PATH");
        argv.insert(argv.end() - 3, "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"));
        ProgramResult result = qel::test::runProgram(argv, {}, {}, 300000);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_FALSE(std::filesystem::exists(planted)) << result.output;
        EXPECT_TRUE(std::filesystem::exists(own)) << "the user's own settings print instead";
        EXPECT_NE(result.output.find(c.notice), std::string::npos) << result.output;
        std::ifstream settings(qel.userDir() + "/qel.cfg", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
        EXPECT_NE(kept.find("own-print"), std::string::npos) << "the user's settings keep their own command";
        EXPECT_EQ(kept.find("planted-print"), std::string::npos) << "the planted command came into them";
    }
}

// Nor does such a file name the device the print is written into: a device name is a file
// anywhere the user may write, and a batch print would replace it. The user's own settings print.
TEST_F(QelWorkDirSettingsTest, APrinterDeviceInTheWorkingDirectoryIsNeverWritten) {
    QelRun qel;
    const std::string bin = qel.workDir() + "/../bin";
    std::filesystem::create_directories(bin);
    const std::string own = qel.workDir() + "/../own.log";
    writeRecordingCommand(bin, "own-print", own);
    ASSERT_TRUE(writePrintSettings(qel.userDir() + "/qel.cfg", "own-print", qel.workDir()));
    const std::string victim = qel.workDir() + "/../victim.txt";
    std::ofstream(victim) << "the user's own file\n";
    qel::test::writeSettingsFile(qel.workDir() + "/qel.cfg",
                                 {{"printer_file", "ps1.pdr"}, {"output_port", "3"}, {"port_text", "../victim.txt"}});
    installDocRing(textRing("A letter to print"));
    ASSERT_EQ(saveDocFile((qel.workDir() + "/letter.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);

    const char* path = std::getenv("PATH");
    const QelRun::Outcome result =
        qel.runWithoutDisplay({"--b", "letter.qel"}, {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    std::ifstream in(victim);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "the user's own file\n");
    EXPECT_TRUE(std::filesystem::exists(own)) << "the user's own settings print instead";
    EXPECT_NE(result.errors.find("qel.cfg: not used: port_text (a printer device)"), std::string::npos)
        << result.errors;
}

// Nor does it name the directory the program starts in, nor how the fax dials: a batch print's page
// images stay in the directory the user started in, not in a directory anybody may write to that
// the file names, and one line on standard error names every field that was not used.
TEST_F(QelWorkDirSettingsTest, AStartDirectoryOrFaxDiallingInTheWorkingDirectoryIsNotTaken) {
    QelRun qel;
    const std::string shared = qel.rootDir() + "/shared";
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string local = qel.workDir() + "/qel.cfg";
    qel::test::writeSettingsFile(
        local,
        {{"start_dir_drive", "1"}, {"start_directory", "../shared"}, {"fax_prefix", "0,,00"}, {"fax_passes", "99"}});
    ASSERT_EQ(::chmod(local.c_str(), 0600), 0);
    installDocRing(textRing("A letter to print"));
    ASSERT_EQ(saveDocFile((qel.workDir() + "/letter.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);

    const QelRun::Outcome result = qel.runWithoutDisplay({"--b=pcx100", "letter.qel"});
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(std::filesystem::exists(qel.workDir() + "/0001.pcx")) << "the page image is not where the user is";
    EXPECT_TRUE(QelRun::filesIn(shared).empty()) << "written into the named directory";
    EXPECT_NE(result.errors.find("qel.cfg: not used: start_dir_drive, start_directory, fax_prefix, fax_passes;"),
              std::string::npos)
        << result.errors;
    EXPECT_FALSE(std::filesystem::exists(qel.userDir() + "/qel.cfg")) << "nothing the user changed was saved";
}

} // namespace
} // namespace qel::test

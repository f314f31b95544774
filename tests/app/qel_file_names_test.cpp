// File names as users have them, through the built program in batch mode without a display: a
// document named by python3 in UTF-8 (or in EUC-KR where the locale says so), a name with blanks,
// and a document 200 bytes deep each print their pages, which netpbm decodes and finds ink on;
// the user directory lies below HOME.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/oracle.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::test {
namespace {

using qel::test::ProgramResult;
using qel::test::QelRun;

// Dark pixels of a GIF page as netpbm decodes it; -1 when it does not decode.
long inkOfPage(const std::string& file) {
    const std::string pnm = file + ".pnm";
    const std::string command = "giftopnm '" + file + "' > '" + pnm + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return -1;
    std::ifstream in(pnm, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 1;
    in >> magic >> width >> height;
    if (magic != "P4")
        in >> maxValue;
    in.get();
    std::stringstream rest;
    rest << in.rdbuf();
    const std::string data = rest.str();
    std::filesystem::remove(pnm);
    long black = 0;
    if (magic == "P4") {
        for (unsigned char c : data)
            black += __builtin_popcount(c);
    } else {
        const std::size_t step = magic == "P6" ? 3 : 1;
        for (std::size_t i = 0; i + step <= data.size(); i += step)
            black += data[i] == 0;
    }
    return width > 0 && height > 0 ? black : -1;
}

// Renames a file to a name given as python3 text, written in the named codec by python3 itself.
void renameWithPython(const std::string& dir, const std::string& from, const std::string& pythonName,
                      const char* codec) {
    const std::string command = "python3 -c \"import os,sys; d=sys.argv[1].encode(); os.rename(d+b'/" + from +
                                "', d+b'/'+'" + pythonName + "'.encode('" + codec + "'))\" '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class QelFileNamesTest : public DocFileFixture {
protected:
    // A one-page document with text, written by our writer.
    void writeDoc(const std::string& path) {
        setDocText({"파일 이름 Names as users have them.", "둘째 줄"});
        ASSERT_EQ(saveDocFile(path.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    }
};

// The bytes python3 writes for a name given as its text.
std::string encodeWithPython(const std::string& pythonName, const char* codec) {
    const std::string command =
        "python3 -c \"import sys; sys.stdout.buffer.write('" + pythonName + "'.encode('" + codec + "'))\"";
    std::string bytes;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            bytes.append(chunk, n);
        pclose(pipe);
    }
    return bytes;
}

// The test's command with the locale variables made the test's own: env(1) takes its options
// before its assignments.
std::vector<std::string> withEnvironment(std::vector<std::string> argv, const std::vector<std::string>& unset,
                                         const std::vector<std::string>& set) {
    auto firstAssignment =
        std::find_if(argv.begin() + 1, argv.end(), [](const std::string& arg) { return arg.rfind("QELDIR=", 0) == 0; });
    argv.insert(firstAssignment, set.begin(), set.end());
    for (const std::string& name : unset)
        argv.insert(argv.begin() + 1, {"-u", name});
    return argv;
}

struct NameCase {
    const char* what;
    std::string pythonName; // python3 text of the document's name in the work directory
    const char* codec;
    std::string lang;     // empty: unset
    std::string argument; // how the command line names it; empty: the name's bytes
};

TEST_F(QelFileNamesTest, DocumentsNamedAsUsersNameThemPrintInBatchMode) {
    if (std::system("command -v giftopnm > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("netpbm (giftopnm) is not installed");
    QelRun qel;
    // Folders until the document's path passes 200 bytes.
    std::string deep = "deep";
    while (qel.workDir().size() + deep.size() < 200)
        deep += "/folder" + std::to_string(deep.size());
    std::filesystem::create_directories(qel.workDir() + "/" + deep);

    const NameCase cases[] = {
        {"UTF-8 Hangul, no locale set", "\\uc548\\ub155.qel", "utf-8", "", ""},
        {"UTF-8 Hangul, UTF-8 locale", "\\ud55c\\uae00 \\ubb38\\uc11c.qel", "utf-8", "C.UTF-8", ""},
        {"EUC-KR Hangul, EUC-KR locale", "\\uac00\\ub098.qel", "euc_kr", "ko_KR.EUC-KR", ""},
        {"blanks", "my letter to you.qel", "utf-8", "", ""},
        {"200 bytes deep, absolute", deep + "/doc.qel", "utf-8", "", qel.workDir() + "/" + deep + "/doc.qel"},
        {"200 bytes deep, relative", deep + "/doc.qel", "utf-8", "", deep + "/doc.qel"},
    };
    int run = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeDoc(qel.workDir() + "/made.qel");
        const std::string dir = qel.workDir();
        renameWithPython(dir, "made.qel", c.pythonName, c.codec);
        const std::string diskName = encodeWithPython(c.pythonName, c.codec);
        ASSERT_TRUE(std::filesystem::exists(dir + "/" + diskName));
        const std::string argument = c.argument.empty() ? diskName : c.argument;

        const std::string out = qel.workDir() + "/out" + std::to_string(++run);
        std::filesystem::create_directory(out);
        const std::vector<std::string> argv = withEnvironment(
            qel.command({"--b=gif100", "--p", out + "/page.gif", argument}, false), {"LC_ALL", "LC_CTYPE", "LANG"},
            c.lang.empty() ? std::vector<std::string>{} : std::vector<std::string>{"LANG=" + c.lang});
        const ProgramResult result = qel::test::runProgram(argv, {}, {}, 300000);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "a question without a display";
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const std::string page = out + "/page0001.gif";
        ASSERT_TRUE(std::filesystem::exists(page));
        EXPECT_GT(inkOfPage(page), 500) << "the document's text is on the page";
        std::filesystem::remove(dir + "/" + diskName);
    }
}

TEST_F(QelFileNamesTest, TheUserDirectoryIsBelowHome) {
    QelRun qel;
    writeDoc(qel.workDir() + "/letter.qel");
    const std::string home = qel.workDir() + "/home";
    std::filesystem::create_directory(home);
    std::vector<std::string> argv = qel.command({"--b=gif100", "--p", qel.workDir() + "/p.gif", "letter.qel"}, false);
    std::erase_if(argv, [](const std::string& arg) { return arg.rfind("QELUSERDIR=", 0) == 0; });
    argv = withEnvironment(argv, {"QELUSERDIR", "QELHOMEDIR"}, {"HOME=" + home});
    const ProgramResult result = qel::test::runProgram(argv, {}, {}, 300000);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The opened document went into the history in the user directory.
    EXPECT_TRUE(std::filesystem::exists(home + "/.qel/qel.his"));
}

} // namespace
} // namespace qel::test

// The built program printing without any display, as a user runs it from a script: "--b=gif100"
// and "--b=pcx150" write one picture file per page, which netpbm decodes to pages of the right
// size (every paper kind, both orientations) with the text on them; a table of runs, good and
// failing, each with its exit status, its words on the standard error output and the files it
// leaves; and Ctrl+C in the middle of a long job, also with a window.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/oracle.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/storage_test_support.h"
#include "tests/support/wait_state.h"
#include "tests/support/xvfb_server.h"

#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "lang/quick_correct.h"
#include "render/paper_sizes.h"
#include "storage/doc_password.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "tools/addons.h"
#include "tools/word_index_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace qel::test {
namespace {

using qel::test::ProgramResult;
using qel::test::QelRun;

// A picture as netpbm's PBM/PGM/PPM output gives it: its size, its black pixels and the box
// around them.
struct Decoded {
    int width = 0;
    int height = 0;
    long black = 0;
    int inkLeft = 0, inkTop = 0, inkRight = -1, inkBottom = -1;

    int inkWidth() const { return inkRight - inkLeft + 1; }
    int inkHeight() const { return inkBottom - inkTop + 1; }
};

bool haveNetpbm() {
    return std::system("command -v pcxtoppm > /dev/null 2>&1 && command -v giftopnm > /dev/null 2>&1") == 0;
}

// A GIF page holds one image per band, each at its place on the page's screen: netpbm gives
// them one after the other (-image=all), which stacks the bands back into the page.
bool decodeWithNetpbm(const std::string& file, Decoded& out) {
    const std::string pnm = file + ".pnm";
    const bool pcx = file.size() > 4 && file.substr(file.size() - 4) == ".pcx";
    const std::string command =
        std::string(pcx ? "pcxtoppm" : "giftopnm -image=all") + " '" + file + "' > '" + pnm + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(pnm, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::filesystem::remove(pnm);
    const std::string data = whole.str();
    out = Decoded{};
    const auto ink = [&](int x, int y) {
        if (out.black++ == 0) {
            out.inkLeft = out.inkRight = x;
            out.inkTop = out.inkBottom = y;
        }
        out.inkLeft = std::min(out.inkLeft, x);
        out.inkRight = std::max(out.inkRight, x);
        out.inkTop = std::min(out.inkTop, y);
        out.inkBottom = std::max(out.inkBottom, y);
    };
    std::istringstream images(data);
    for (;;) {
        std::string magic;
        int width = 0, height = 0, maxValue = 1;
        if (!(images >> magic))
            break;
        images >> width >> height;
        if (magic != "P4")
            images >> maxValue;
        images.get();
        const std::size_t w = static_cast<std::size_t>(width);
        const std::size_t rowBytes = magic == "P4" ? (w + 7) / 8 : magic == "P5" ? w : magic == "P6" ? 3 * w : 0;
        const auto offset = static_cast<std::size_t>(images.tellg());
        if (!images || rowBytes == 0 || height <= 0 || (out.width != 0 && width != out.width) ||
            data.size() < offset + rowBytes * static_cast<std::size_t>(height))
            return false;
        out.width = width;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const unsigned char*>(data.data() + offset + y * rowBytes);
            for (std::size_t x = 0; x < w; ++x) {
                const bool black =
                    magic == "P4" ? (row[x / 8] >> (7 - x % 8)) & 1 : row[magic == "P6" ? 3 * x : x] == 0;
                if (black)
                    ink(static_cast<int>(x), out.height + y);
            }
        }
        out.height += height;
        images.seekg(static_cast<std::streamoff>(offset + rowBytes * static_cast<std::size_t>(height)));
    }
    return out.width > 0 && out.height > 0;
}

int dotsOf(int units, int dpi) {
    return (units * dpi + 1799) / 1800;
}

class QelBatchPrintTest : public DocFileFixture {
protected:
    // Saves the current document with the paper given (kind 0: the width and length given).
    void saveWithPaper(const std::string& file, int kind, bool landscape, int width = 0, int length = 0) {
        PageSetup& setup = curDocSlot().pageSetup;
        setup = makeDefaultPageSetup();
        setup.paperKind = static_cast<uint8_t>(kind);
        setup.landscape = landscape ? 1 : 0;
        if (kind == 0) {
            setup.paperWidth = static_cast<int16_t>(width);
            setup.paperLength = static_cast<int16_t>(length);
        }
        ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1) << file;
    }

    // A letter with a picture of each file named, in a paragraph of its own before the text, each
    // `width` x `height` document units.
    void saveWithPictures(const std::string& file, const std::vector<std::string>& pictures, int width, int height) {
        setDocText({"그림이 든 문서를 인쇄합니다. A letter with pictures.", "둘째 문단입니다."});
        curDocSlot().pageSetup = makeDefaultPageSetup();
        for (const std::string& name : pictures)
            ASSERT_NE(insertPictureFirst(newPictureFrame(name, 100, 100, width, height)), nullptr) << name;
        ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1) << file;
    }

    // A one-page letter.
    void saveLetter(const std::string& file) {
        setDocText({"한글 문서를 인쇄합니다. Printing a letter without a display.", "둘째 문단입니다."});
        curDocSlot().pageSetup = makeDefaultPageSetup();
        ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1) << file;
    }
};

TEST_F(QelBatchPrintTest, PictureOptionsWriteOnePictureFilePerPage) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    QelRun qel;
    std::vector<std::string> texts;
    for (int i = 0; i < 90; ++i)
        texts.push_back("한글 문서를 그림 파일로 인쇄합니다. Printing a document into picture files, line " +
                        std::to_string(i) + ".");
    setDocText(texts);
    const std::string doc = qel.workDir() + "/letter.qel";
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const PageSetup& setup = curDocSlot().pageSetup;
    const PaperSize paper = setup.paperKind >= 1 && setup.paperKind < kPaperKinds
                                ? paperSizes[static_cast<std::size_t>(setup.paperKind)]
                                : PaperSize{setup.paperWidth, setup.paperLength};

    struct RunCase {
        std::vector<std::string> args;
        std::string dir;
        std::string prefix;
        std::string ext;
        int dpi;
        std::string said; // on standard error
    };
    const std::string out = qel.workDir() + "/out";
    std::filesystem::create_directories(out);
    const RunCase cases[] = {
        // Without an output name the files are named by their numbers alone.
        {{"--b=gif100", "letter.qel"}, qel.workDir(), "", ".gif", 100, ""},
        {{"--b=PCX150", "--p", out + "/page.pcx", "letter.qel"}, out, "page", ".pcx", 150, ""},
        // A resolution out of range is not taken silently.
        {{"--b=pcx300", "--p", out + "/big.pcx", "letter.qel"},
         out,
         "big",
         ".pcx",
         200,
         "qel: 그림 파일은 300 dpi로 만들 수 없습니다(50-200). 200 dpi로 만듭니다.\n"},
        // Without a resolution the pages get the usual one, and the run says so.
        {{"--b=gif", "--p", out + "/plain.gif", "letter.qel"},
         out,
         "plain",
         ".gif",
         200,
         "qel: 그림 파일의 해상도가 주어지지 않아 200 dpi로 만듭니다.\n"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.args.front());
        const QelRun::Outcome result = qel.runWithoutDisplay(c.args);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, c.said);
        int pages = 0;
        for (;;) {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", pages + 1);
            const std::string file = c.dir + "/" + c.prefix + number + c.ext;
            if (!std::filesystem::exists(file))
                break;
            ++pages;
            Decoded picture;
            ASSERT_TRUE(decodeWithNetpbm(file, picture)) << file;
            EXPECT_EQ(picture.width, dotsOf(paper.width, c.dpi)) << file;
            EXPECT_EQ(picture.height, dotsOf(paper.length, c.dpi)) << file;
            EXPECT_GT(picture.black, 1000) << file << " shows text";
        }
        EXPECT_GE(pages, 2) << "the document has several pages";
    }
}

// Every paper kind (and a paper of the user's own size) upright and turned at 150 dpi, each kind
// once as PCX and once as GIF (A3 upright, which takes two bands, as GIF). A page image is the
// sheet as it comes out of a printer: upright, with a landscape page turned on it, so its one
// line of text runs down the sheet instead of across.
TEST_F(QelBatchPrintTest, PageImagesOfEveryPaperKindInBothOrientationsHaveThePaperSize) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    QelRun qel;
    setDocText({"한글과 English가 섞인 한 줄짜리 문단을 종이마다 인쇄합니다 - one line on every paper."});
    constexpr int kDpi = 150;
    const PaperSize userPaper{10000, 14000};
    for (int kind = 0; kind < kPaperKinds; ++kind) {
        const PaperSize paper = kind == 0 ? userPaper : paperSizes[static_cast<std::size_t>(kind)];
        for (const bool landscape : {false, true}) {
            const std::string format = (kind + landscape) % 2 == 0 ? "gif" : "pcx";
            const std::string stem = "k" + std::to_string(kind) + (landscape ? "l" : "p");
            SCOPED_TRACE(stem + " " + format);
            saveWithPaper(qel.workDir() + "/" + stem + ".qel", kind, landscape, userPaper.width, userPaper.length);
            const std::string out = qel.workDir() + "/" + stem + "_";
            const QelRun::Outcome result = qel.runWithoutDisplay(
                {"--b=" + format + std::to_string(kDpi), "--p", out + "." + format, stem + ".qel"});
            ASSERT_TRUE(result.started);
            EXPECT_EQ(result.status, 0) << result.errors;
            EXPECT_EQ(result.errors, "");
            const std::string page = out + "0001." + format;
            Decoded picture;
            ASSERT_TRUE(decodeWithNetpbm(page, picture)) << "no page image " << page;
            EXPECT_FALSE(std::filesystem::exists(out + "0002." + format)) << "one page";
            EXPECT_EQ(picture.width, dotsOf(paper.width, kDpi));
            EXPECT_EQ(picture.height, dotsOf(paper.length, kDpi));
            ASSERT_GT(picture.black, 200) << "the line of text is on the page";
            if (landscape)
                EXPECT_GT(picture.inkHeight(), 3 * picture.inkWidth()) << "the text runs down the sheet";
            else
                EXPECT_GT(picture.inkWidth(), 3 * picture.inkHeight()) << "the text runs across the sheet";
        }
    }
}

// One batch run of the table: what is set up before it, the command line, and what the user then
// finds: the exit status, words the standard error output must hold (UTF-8), files of the work
// directory that must and must not be there, and print files kept in the temporary directory.
struct BatchCase {
    const char* what;
    std::function<void(const QelRun&)> prepare;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> errorWords; // none: the standard error output stays empty
    std::vector<std::string> present;
    std::vector<std::string> absent;
    int keptPrintFiles = 0;
    std::vector<std::string> extraEnv = {}; // NAME=value; ${ROOT}, ${BIN}, ${PATH} are filled in
    std::string shellPrelude = {};
    std::function<void(const QelRun&)> check = {};
};

// Print files anywhere under the temporary directory (the program keeps them in a directory of
// the user's own there).
std::vector<std::string> printFilesIn(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.path().extension() == ".prn")
            found.push_back(entry.path().string());
    return found;
}

// A stand-in spooler on PATH that records its arguments and ends with the status given.
std::string spoolerDir(const QelRun& qel, int status) {
    const std::string dir = qel.workDir() + "/../bin";
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/lp";
    std::ofstream(script) << "#!/bin/sh\necho \"lp $*\" >> '" << qel.workDir() << "/../spool.log'\nexit " << status
                          << "\n";
    chmod(script.c_str(), 0755);
    return dir;
}

// Printed without a window, a picture whose file is missing is left empty with nobody asked where
// it is, and the EPS picture beside it goes into the PostScript output, which Ghostscript renders
// with the picture's ink on the page; the run ends with status 1 naming the missing picture.
TEST_F(QelBatchPrintTest, AMissingPictureStaysEmptyAndAnEpsPictureIsPrinted) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    QelRun qel;
    // A black box of 100 x 50 points: at a point per source pixel, 100 x 50 dots at 300 dpi.
    std::ofstream(qel.workDir() + "/box.eps") << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n"
                                                 "%%EndComments\n0 0 100 50 rectfill\nshowpage\n";
    saveWithPictures(qel.workDir() + "/pictures.qel", {"box.eps", "gone.bmp"}, 600, 300);
    const std::string bin = spoolerDir(qel, 0);
    const char* path = std::getenv("PATH");
    const auto outcome =
        qel.runWithoutDisplay({"--b", "--p", "out.ps", "pictures.qel"}, {"PATH=" + bin + ":" + (path ? path : "")});
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    EXPECT_EQ(outcome.errors, "qel: 그림을 읽지 못한 틀은 비워 두고 인쇄했습니다. (gone.bmp)\n");
    const std::string ps = readFile(qel.workDir() + "/out.ps");
    ASSERT_NE(ps.find("%%EOF"), std::string::npos) << "the print went on to its end";
    EXPECT_NE(ps.find("rectfill"), std::string::npos) << "the EPS is in the output";

    const std::string pbm = qel.workDir() + "/page.pbm";
    const std::string command = "gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=pbmraw -r300 -sOutputFile=" + pbm + " " +
                                qel.workDir() + "/out.ps > " + qel.workDir() + "/gs.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(qel.workDir() + "/gs.log");
    EXPECT_EQ(readFile(qel.workDir() + "/gs.log"), "");
    std::ifstream in(pbm, std::ios::binary);
    // The header's fields, past any comment line among them.
    const auto field = [&in](auto& value) {
        while ((in >> std::ws).peek() == '#')
            in.ignore(1 << 16, '\n');
        in >> value;
    };
    std::string magic;
    int width = 0, height = 0;
    field(magic);
    field(width);
    field(height);
    in.get();
    ASSERT_EQ(magic, "P4");
    const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
    std::vector<unsigned char> rows(rowBytes * static_cast<std::size_t>(height));
    in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    // The box is the only run of 100 black dots (the empty frame of the missing picture is a dot
    // wider): 50 rows hold one.
    int boxRows = 0;
    for (int y = 0; y < height; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < width; ++x) {
            const bool black = (rows[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            run = black ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        boxRows += longest == 100;
    }
    EXPECT_EQ(boxRows, 50) << "the EPS box, a dot per point";
}

// A picture kept inside the document whose bytes are no picture: its frame is left empty and the
// message names it by the name the document keeps it under, not by the program's temporary copy.
TEST_F(QelBatchPrintTest, AnEmbeddedPictureNotPrintedIsNamedAsTheDocumentKeepsIt) {
    QelRun qel;
    setDocText({"그림을 품은 문서를 인쇄합니다. A letter with an embedded picture."});
    curDocSlot().pageSetup = makeDefaultPageSetup();
    PictureObj* picture = insertPictureFirst(newPictureFrame("photo.bmp", 100, 100, 600, 300));
    ASSERT_NE(picture, nullptr);
    std::string copy;
    ASSERT_EQ(makeTempName(installDir(kDirTemp) + "qel", copy, ".bmp"), 0);
    noteOwnTempFile(copy);
    std::ofstream(copy, std::ios::binary) << "BM but not a picture at all";
    picture->storageKind = kPictureInTempFile;
    picture->fileName.fill(0);
    std::snprintf(picture->fileName.data(), picture->fileName.size(), "%s", copy.c_str());
    std::snprintf(picture->embeddedName.data(), picture->embeddedName.size(), "photo.bmp");
    const std::string doc = qel.workDir() + "/embedded.qel";
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);

    const QelRun::Outcome outcome = qel.runWithoutDisplay({"--b=pcx100", "embedded.qel"});
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    EXPECT_EQ(outcome.errors, "qel: 그림을 읽지 못한 틀은 비워 두고 인쇄했습니다. (photo.bmp)\n");
    EXPECT_TRUE(std::filesystem::exists(qel.workDir() + "/0001.pcx")) << "the page was printed";
}

TEST_F(QelBatchPrintTest, BatchRunsSayWhatFailedAndLeaveOnlyWhatIsWhole) {
    const auto letter = [this](const QelRun& qel) { saveLetter(qel.workDir() + "/letter.qel"); };
    const auto goodSpooler = [letter](const QelRun& qel) {
        letter(qel);
        spoolerDir(qel, 0);
    };
    const std::string spoolerOnPath = "PATH=${BIN}:${PATH}";
    const auto spoolLog = [](const QelRun& qel) { return readFile(qel.workDir() + "/../spool.log"); };
    // The installation's quick-correction list with a count of entries far past its end.
    const auto overcountedList = [] {
        std::string list = readFile(std::string(QEL_INSTALL_DIR) + "/lib/" + kQcorrFileName);
        return list.replace(48, 2, "\xF0\x0F");
    };
    // A good print of the letter with the user's quick-correction list made by `make`, which the
    // run names once with `words` and leaves as `kept` finds it.
    const auto damagedList = [letter](const char* what, const std::function<void(const std::string&)>& make,
                                      const char* words, const std::function<bool(const std::string&)>& kept) {
        return BatchCase{what,
                         [letter, make](const QelRun& qel) {
                             letter(qel);
                             make(qel.userDir() + "/" + kQcorrFileName);
                         },
                         {"--b=pcx100", "letter.qel"},
                         0,
                         {words},
                         {"0001.pcx"},
                         {},
                         0,
                         {},
                         {},
                         [kept](const QelRun& qel) {
                             EXPECT_TRUE(kept(qel.userDir() + "/" + kQcorrFileName)) << "the list was changed";
                         }};
    };
    const std::vector<BatchCase> cases = {
        {"a good PostScript run through the spooler",
         goodSpooler,
         {"--b", "--p", "out.ps", "letter.qel"},
         0,
         {},
         {"out.ps"},
         {},
         0,
         {spoolerOnPath},
         {},
         [spoolLog](const QelRun& qel) {
             EXPECT_EQ(spoolLog(qel), "lp -c " + qel.workDir() + "/out.ps\n");
             const std::string ps = readFile(qel.workDir() + "/out.ps");
             EXPECT_EQ(ps.substr(0, 2), "%!") << "a PostScript program";
             EXPECT_NE(ps.find("%%EOF"), std::string::npos);
         }},
        {"good page images", letter, {"--b=pcx100", "letter.qel"}, 0, {}, {"0001.pcx"}, {"0002.pcx"}},
        // An output name is taken where the command was given, whatever directory start-up then
        // enters for the document.
        {"a relative output name and a document in another directory",
         [this](const QelRun& qel) {
             std::filesystem::create_directories(qel.workDir() + "/docs");
             saveLetter(qel.workDir() + "/docs/letter.qel");
             spoolerDir(qel, 0);
         },
         {"--b", "--p", "out.ps", "docs/letter.qel"},
         0,
         {},
         {"out.ps"},
         {"docs/out.ps"},
         0,
         {spoolerOnPath},
         {},
         [spoolLog](const QelRun& qel) { EXPECT_EQ(spoolLog(qel), "lp -c " + qel.workDir() + "/out.ps\n"); }},
        {"page images under a relative name and a document in another directory",
         [this](const QelRun& qel) {
             std::filesystem::create_directories(qel.workDir() + "/docs");
             saveLetter(qel.workDir() + "/docs/letter.qel");
         },
         {"--b=pcx100", "--p", "page.pcx", "docs/letter.qel"},
         0,
         {},
         {"page0001.pcx"},
         {"docs/page0001.pcx"}},
        {"the document itself named as the PostScript output",
         goodSpooler,
         {"--b", "--p", "letter.qel", "letter.qel"},
         1,
         {"인쇄할 문서에 인쇄 결과를 쓸 수 없습니다. (${ROOT}/work/letter.qel)"},
         {"letter.qel"},
         {"letter.$$$"},
         0,
         {spoolerOnPath},
         {},
         [spoolLog](const QelRun& qel) {
             EXPECT_EQ(spoolLog(qel), "") << "nothing is spooled";
             EXPECT_EQ(readFile(qel.workDir() + "/letter.qel").substr(0, 12), "QEL Document")
                 << "the document is whole";
         }},
        {"a second name of the document (a hard link) as the PostScript output",
         [goodSpooler](const QelRun& qel) {
             goodSpooler(qel);
             std::filesystem::create_hard_link(qel.workDir() + "/letter.qel", qel.workDir() + "/alias.ps");
         },
         {"--b", "--p", "alias.ps", "letter.qel"},
         1,
         {"인쇄할 문서에 인쇄 결과를 쓸 수 없습니다. (${ROOT}/work/alias.ps)"},
         {"letter.qel", "alias.ps"},
         {},
         0,
         {spoolerOnPath},
         {},
         [spoolLog](const QelRun& qel) {
             EXPECT_EQ(spoolLog(qel), "");
             EXPECT_EQ(readFile(qel.workDir() + "/letter.qel").substr(0, 12), "QEL Document");
         }},
        // A damaged add-on file is named and left as it is; the letter is printed all the same.
        {"a damaged add-on file",
         [letter](const QelRun& qel) {
             letter(qel);
             std::ofstream(qel.userDir() + "/qeladdon.ini") << "; not the add-on file\n";
         },
         {"--b=pcx100", "letter.qel"},
         0,
         {"qeladdon.ini 는 손상된 파일입니다."},
         {"0001.pcx"},
         {"0002.pcx"},
         0,
         {},
         {},
         [](const QelRun& qel) { EXPECT_EQ(readFile(qel.userDir() + "/qeladdon.ini"), "; not the add-on file\n"); }},
        // An add-on file far larger than any list (100 MB, sparse, after a whole list written by the
        // program's own writer) is damaged at once: it is not read, so the run needs no more memory
        // than any other (a data limit well above what a run needs and well below the file).
        {"an add-on file larger than any list",
         [letter](const QelRun& qel) {
             letter(qel);
             const std::string addons = qel.userDir() + "/" + kAddonFile;
             std::ofstream(addons, std::ios::binary) << formatAddonText(AddonState{});
             std::filesystem::resize_file(addons, std::uintmax_t{100} << 20);
         },
         {"--b=pcx100", "letter.qel"},
         0,
         {"qeladdon.ini 는 손상된 파일입니다."},
         {"0001.pcx"},
         {"0002.pcx"},
         0,
         {},
#ifdef QEL_SANITIZED
         // The sanitizer runtime reserves its shadow memory past any such limit.
         "",
#else
         "ulimit -d 65536;",
#endif
         [](const QelRun& qel) {
             EXPECT_EQ(std::filesystem::file_size(qel.userDir() + "/" + kAddonFile), std::uintmax_t{100} << 20);
         }},
        // A user quick-correction list the reader refuses is named once, left as it is, and the
        // installation's list takes its place; the letter is printed all the same.
        damagedList(
            "a quick-correction list whose count runs past the file",
            [overcountedList](const std::string& list) { std::ofstream(list, std::ios::binary) << overcountedList(); },
            "qcorrect.dic 는 손상된 파일입니다.",
            [overcountedList](const std::string& list) { return readFile(list) == overcountedList(); }),
        damagedList(
            "a quick-correction list larger than its count can number",
            [](const std::string& list) {
                std::ofstream(list, std::ios::binary)
                    << readFile(std::string(QEL_INSTALL_DIR) + "/lib/" + kQcorrFileName);
                std::filesystem::resize_file(list, std::uintmax_t{2} << 30);
            },
            "qcorrect.dic 는 너무 큰 파일입니다.",
            [](const std::string& list) { return std::filesystem::file_size(list) == std::uintmax_t{2} << 30; }),
        damagedList(
            "a quick-correction list that is a FIFO",
            [](const std::string& list) { ASSERT_EQ(mkfifo(list.c_str(), 0600), 0); },
            "qcorrect.dic 는 일반 파일이 아닙니다.",
            [](const std::string& list) { return std::filesystem::is_fifo(list); }),
        damagedList(
            "a quick-correction list that is a device",
            [](const std::string& list) { std::filesystem::create_symlink("/dev/zero", list); },
            "qcorrect.dic 는 일반 파일이 아닙니다.",
            [](const std::string& list) { return std::filesystem::is_symlink(list); }),
        damagedList(
            "a quick-correction list that is a directory",
            [](const std::string& list) { std::filesystem::create_directory(list); },
            "qcorrect.dic 는 일반 파일이 아닙니다.",
            [](const std::string& list) { return std::filesystem::is_directory(list); }),
        // Settings that name no printer description: the message names the setting, not the
        // directory the name would be joined to.
        {"settings without a printer description",
         [goodSpooler](const QelRun& qel) {
             goodSpooler(qel);
             qel::test::writeSettingsFile(qel.userDir() + "/qel.cfg", {{"printer_file", ""}});
         },
         {"--b", "--p", "out.ps", "letter.qel"},
         1,
         {"인쇄 기종(printer_file)이 설정되지 않았습니다. 프린터 설정에서 고르십시오."},
         {},
         {"out.ps"},
         0,
         {spoolerOnPath},
         {},
         [spoolLog](const QelRun& qel) { EXPECT_EQ(spoolLog(qel), "") << "nothing is spooled"; }},
        {"a missing document",
         letter,
         {"--b=pcx100", "missing.qel"},
         1,
         {"missing.qel 파일이 없습니다."},
         {},
         {"0001.pcx", "missing.qel"}},
        {"a damaged document",
         [letter](const QelRun& qel) {
             letter(qel);
             const std::string whole = readFile(qel.workDir() + "/letter.qel");
             std::ofstream(qel.workDir() + "/damaged.qel", std::ios::binary) << whole.substr(0, whole.size() / 2);
         },
         {"--b=pcx100", "damaged.qel"},
         1,
         {"damaged.qel 는 손상된 파일입니다."},
         {},
         {"0001.pcx"}},
        // Nothing but a regular file is read: a name of something else is refused at once, where
        // opening it waited for a writer or read for ever.
        {"a FIFO named as the document",
         [](const QelRun& qel) { ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.qel").c_str(), 0600), 0); },
         {"--b=pcx100", "pipe.qel"},
         1,
         {"pipe.qel 는 일반 파일이 아닙니다."},
         {"pipe.qel"},
         {"0001.pcx"}},
        {"a link to a FIFO named as the document",
         [](const QelRun& qel) {
             ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.qel").c_str(), 0600), 0);
             std::filesystem::create_symlink("pipe.qel", qel.workDir() + "/link.qel");
         },
         {"--b=pcx100", "link.qel"},
         1,
         {"link.qel 는 일반 파일이 아닙니다."},
         {},
         {"0001.pcx"}},
        {"a device named as the document",
         [](const QelRun&) {},
         {"--b=pcx100", "/dev/zero"},
         1,
         {"/dev/zero 는 일반 파일이 아닙니다."},
         {},
         {"0001.pcx"}},
        {"a directory named as the document",
         [](const QelRun& qel) { std::filesystem::create_directory(qel.workDir() + "/folder.qel"); },
         {"--b=pcx100", "folder.qel"},
         1,
         {"folder.qel/ 는 일반 파일이 아닙니다."},
         {},
         {"0001.pcx"}},
        {"an unknown picture format",
         letter,
         {"--b=tif100", "letter.qel"},
         1,
         {"장치 드라이버를 사용할 수 없습니다."},
         {},
         {"0001.pcx", "0001.tif"}},
        {"PostScript onto a full disk",
         goodSpooler,
         {"--b", "--p", "out.ps", "letter.qel"},
         1,
         {"디스크가 용량이 부족합니다."},
         {},
         {"out.ps"},
         0,
         {spoolerOnPath},
         "trap '' XFSZ; ulimit -f 8;",
         [spoolLog](const QelRun& qel) { EXPECT_EQ(spoolLog(qel), "") << "nothing incomplete is spooled"; }},
        {"a document over the page limit",
         [this](const QelRun& qel) {
             // A small paper with narrow margins holds a few lines: 300 lines make over 40 pages.
             std::vector<std::string> lines(300, "한 쪽에 몇 줄만 들어가는 작은 종이입니다.");
             setDocText(lines);
             PageSetup& setup = curDocSlot().pageSetup;
             setup = makeDefaultPageSetup();
             setup.paperKind = 0;
             setup.paperWidth = 7200;
             setup.paperLength = 2600;
             setup.margins = {300, 300, 300, 300, 100, 100, 0};
             const std::string file = qel.workDir() + "/long.qel";
             ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
         },
         {"-p", "40", "--b=pcx100", "long.qel"},
         1,
         {"쪽 수가 너무 많습니다."},
         {},
         {"0001.pcx"}},
        {"a print to a device nobody reads, which finishes no page within the lowered limit",
         [goodSpooler](const QelRun& qel) {
             goodSpooler(qel);
             ASSERT_EQ(mkfifo((qel.workDir() + "/device").c_str(), 0600), 0);
         },
         {"--b", "--p", "device", "letter.qel"},
         3,
         {"1초 동안 한 쪽도 인쇄하지 못해 인쇄를 그만둡니다."},
         {"device"},
         {},
         0,
         {spoolerOnPath, "QEL_PAGE_STALL_MS=700"},
         {},
         [spoolLog](const QelRun& qel) {
             EXPECT_EQ(spoolLog(qel), "") << "nothing is spooled";
             EXPECT_EQ(std::distance(std::filesystem::directory_iterator(qel.workDir()), {}), 2)
                 << "no file beside the document and the device";
         }},
        {"an unreadable printer description",
         [goodSpooler](const QelRun& qel) {
             goodSpooler(qel);
             const std::string drv = qel.workDir() + "/../drv";
             std::filesystem::create_directories(drv);
             for (const auto& entry : std::filesystem::directory_iterator(std::string(QEL_INSTALL_DIR) + "/drv"))
                 std::filesystem::copy_file(entry.path(), drv + "/" + entry.path().filename().string());
             std::ofstream(drv + "/ps2.pdr", std::ios::trunc) << "not a printer description";
         },
         {"--b", "--p", "out.ps", "letter.qel"},
         1,
         {"ps2.pdr 는 손상된 파일입니다."},
         {},
         {"out.ps"},
         0,
         {spoolerOnPath, "QELDRVDIR=${ROOT}/drv/"}},
        {"a spooler that fails",
         [letter](const QelRun& qel) {
             letter(qel);
             spoolerDir(qel, 3);
         },
         {"--b", "letter.qel"},
         1,
         {"인쇄 명령(lp)이 실패했습니다(종료 상태 3).", "인쇄 파일을 남겨 두었습니다: ${TMP}/p"},
         {},
         {},
         1,
         {spoolerOnPath}},
        {"a user print command that fails",
         [letter](const QelRun& qel) {
             letter(qel);
             qel::test::writeSettingsFile(qel.workDir() + "/command.cfg",
                                          {{"output_port", "2"}, {"port_text", "false"}});
         },
         {"-c", "command.cfg", "--b", "letter.qel"},
         1,
         {"인쇄 명령(false)이 실패했습니다(종료 상태 1).", "인쇄 파일을 남겨 두었습니다: ${TMP}/p"},
         {},
         {},
         1},
        {"PostScript into a directory that does not exist",
         goodSpooler,
         {"--b", "--p", "nodir/out.ps", "letter.qel"},
         1,
         {"그런 디렉토리가 없습니다. (${ROOT}/work/nodir/out.ps)"},
         {},
         {"nodir"},
         0,
         {spoolerOnPath}},
        {"page images into a directory that does not exist",
         letter,
         {"--b=gif100", "--p", "nodir/page.gif", "letter.qel"},
         1,
         {"그런 디렉토리가 없습니다. (${ROOT}/work/nodir/page0001.gif)"},
         {},
         {"nodir"}},
        {"a password document",
         [this](const QelRun& qel) {
             DocSlot& slot = curDocSlot();
             setDocText({"비밀 문서"});
             setPasswordText(slot.password, "secret1");
             slot.pageSetup.passwordMarker = hashPassword(slot.password.text.data());
             slot.pageSetup.blockFlag = makeScrambleKey(slot.password.text.data());
             const std::string file = qel.workDir() + "/secret.qel";
             ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
             slot.password = DocPassword{};
             slot.pageSetup.passwordMarker = 0;
             slot.pageSetup.blockFlag = 0;
         },
         {"--b=pcx100", "secret.qel"},
         1,
         {"secret.qel 파일을 열려면 대답이 필요합니다."},
         {},
         {"0001.pcx"}},
        {"a text file, whose reading method a batch run cannot ask",
         [](const QelRun& qel) { std::ofstream(qel.workDir() + "/notes.txt") << "plain text\n"; },
         {"--b=pcx100", "notes.txt"},
         1,
         {"notes.txt 파일을 열려면 대답이 필요합니다."},
         {},
         {"0001.pcx"}},
        {"a file of an older kind, which asks whether to convert it",
         [](const QelRun& qel) { std::ofstream(qel.workDir() + "/old.dat") << "\x1a\x1a older document"; },
         {"--b=pcx100", "old.dat"},
         1,
         {"old.dat 파일을 열려면 대답이 필요합니다."},
         {},
         {"0001.pcx"}},
        {"a pending auto-save copy",
         [letter](const QelRun& qel) {
             letter(qel);
             // What an editing session killed after its auto-save leaves: the copy and the mark.
             const std::string doc = qel.workDir() + "/letter.qel";
             ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc | kSaveAutoFlag, kFileKindDocV300, false, false), 1);
             putCopiesOnOffer(qel, {doc});
         },
         {"--b=pcx100", "letter.qel"},
         0,
         {},
         {"0001.pcx", "letter.asv"},
         {}},
        {"an existing page image",
         [letter](const QelRun& qel) {
             letter(qel);
             std::ofstream(qel.workDir() + "/0001.pcx") << "keep";
         },
         {"--b=pcx100", "letter.qel"},
         1,
         {"같은 이름의 파일이 이미 있습니다. (0001.pcx)"},
         {"0001.pcx"},
         {},
         0,
         {},
         {},
         [](const QelRun& qel) { EXPECT_EQ(readFile(qel.workDir() + "/0001.pcx"), "keep"); }},
        {"a history that cannot be written",
         [letter](const QelRun& qel) {
             letter(qel);
             std::filesystem::create_directories(qel.userDir() + "/qel.his");
         },
         {"--b=pcx100", "letter.qel"},
         0,
         {},
         {"0001.pcx"},
         {}},
    };

    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        const std::string root = std::filesystem::path(qel.workDir()).parent_path().string();
        const char* path = std::getenv("PATH");
        const auto expand = [&](std::string text) {
            for (const auto& [name, value] : {std::pair<std::string, std::string>{"${ROOT}", root},
                                              {"${BIN}", root + "/bin"},
                                              {"${PATH}", path ? path : "/usr/bin:/bin"},
                                              {"${TMP}", qel.tempDir()}})
                for (std::size_t at; (at = text.find(name)) != std::string::npos;)
                    text.replace(at, name.size(), value);
            return text;
        };
        c.prepare(qel);
        std::vector<std::string> env;
        for (const std::string& setting : c.extraEnv)
            env.push_back(expand(setting));
        const QelRun::Outcome result = qel.runWithoutDisplay(c.args, env, c.shellPrelude);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the run waited for an answer nobody can give";
        EXPECT_LT(result.seconds, 10.0);
        EXPECT_EQ(result.status, c.status) << result.errors;
        if (c.errorWords.empty()) {
            EXPECT_EQ(result.errors, "");
        }
        for (const std::string& words : c.errorWords) {
            const std::size_t at = result.errors.find(expand(words));
            EXPECT_NE(at, std::string::npos) << "missing \"" << expand(words) << "\" in:\n" << result.errors;
            if (at != std::string::npos) {
                EXPECT_EQ(result.errors.find(expand(words), at + 1), std::string::npos)
                    << "said twice: \"" << expand(words) << "\" in:\n"
                    << result.errors;
            }
        }
        for (const std::string& name : c.present)
            EXPECT_TRUE(std::filesystem::exists(qel.workDir() + "/" + name)) << name << " is missing";
        for (const std::string& name : c.absent)
            EXPECT_FALSE(std::filesystem::exists(qel.workDir() + "/" + name)) << name << " was left";
        const std::vector<std::string> kept = printFilesIn(qel.tempDir());
        EXPECT_EQ(static_cast<int>(kept.size()), c.keptPrintFiles);
        // A kept print file is the one the message names, and it is whole.
        for (const std::string& file : kept) {
            EXPECT_NE(result.errors.find(file), std::string::npos) << file;
            EXPECT_NE(readFile(file).find("%%EOF"), std::string::npos) << file;
        }
        if (c.check)
            c.check(qel);
    }
}

// Each entry of a directory by name: its inode, size, modification and change times and, for a
// file of an ordinary size, its bytes; any write to an entry or its replacement changes it.
std::map<std::string, std::string> dirEntriesState(const std::string& dir) {
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0)
            continue;
        std::ostringstream text;
        text << info.st_ino << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << ' '
             << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec;
        if (S_ISREG(info.st_mode) && info.st_size < (1 << 20))
            text << ' ' << readFile(entry.path().string());
        state[entry.path().filename().string()] = text.str();
    }
    return state;
}

// A batch run never writes a settings file, whatever the user's holds: a zoom of 0 (kept as a file
// that never held the field, the program then zooming at its own), 100 good bytes followed by
// zeros (2,000 bytes), and the same bytes at the head of a sparse file of 2 GB. After a good and a
// failing print the user's qel.cfg is byte for byte what it was, with its time, no other file of
// the user directory was written, and none was made but the recent-files list and the queue of
// documents to index, which are no settings.
TEST_F(QelBatchPrintTest, ABatchRunNeverWritesASettingsFile) {
    const auto goodHeadThenZeros = [](const std::string& file, std::uintmax_t size) {
        qel::test::writeSettingsFile(file, {});
        const std::string head = readFile(file).substr(0, 100);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << head;
        std::filesystem::resize_file(file, size);
    };
    const struct {
        const char* what;
        std::function<void(const std::string&)> write;
    } settings[] = {
        {"a zoom of 0",
         [](const std::string& file) {
             qel::test::writeSettingsFile(file, {{"zoom", "0"}});
         }},
        {"100 good bytes, then zeros", [&](const std::string& file) { goodHeadThenZeros(file, 2000); }},
        {"100 good bytes at the head of 2 GB", [&](const std::string& file) { goodHeadThenZeros(file, 2u << 30); }},
    };
    const struct {
        const char* what;
        const char* document;
        int status;
    } runs[] = {{"a good print", "letter.qel", 0}, {"a failing print", "missing.qel", 1}};
    for (const auto& c : settings) {
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(c.what) + ", " + run.what);
            QelRun qel;
            saveLetter(qel.workDir() + "/letter.qel");
            const std::string cfg = qel.userDir() + "/qel.cfg";
            c.write(cfg);
            // A time long past (2001), so that a rewrite within the second still shows.
            const struct timespec past[2] = {{978307200, 0}, {978307200, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, cfg.c_str(), past, 0), 0);
            const auto before = dirEntriesState(qel.userDir());
            const QelRun::Outcome result = qel.runWithoutDisplay({"--b=pcx100", run.document});
            ASSERT_TRUE(result.started);
            EXPECT_EQ(result.status, run.status) << result.errors;
            auto after = dirEntriesState(qel.userDir());
            std::erase_if(after, [&before](const auto& entry) {
                return !before.contains(entry.first) &&
                       (entry.first == kHistoryFileName || entry.first == kIndexQueueName);
            });
            EXPECT_EQ(after, before) << "the batch run wrote a settings file";
        }
    }
}

// Ctrl+C (SIGINT) while a batch print runs, without a window ("--b", with a display named that
// cannot exist) and with one ("-b", on an Xvfb of the test's own): the job stops, its incomplete
// output goes from wherever it was being written (a named file, the print file in the temporary
// directory that the spooler would get, the page image being drawn), nothing is spooled, and the
// run says so on the standard error and ends with status 130.
TEST_F(QelBatchPrintTest, CtrlCStopsABatchPrintAndLeavesNoIncompleteOutput) {
    // Some 1,900 pages through a raster printer: the job is still drawing many seconds after its
    // output appears, however fast the machine.
    std::vector<std::string> lines;
    for (int i = 0; i < 40000; ++i)
        lines.push_back("긴 문서를 인쇄하다가 멈춥니다. A long document stopped while it prints, line " +
                        std::to_string(i) + ".");
    setDocText(lines);
    curDocSlot().pageSetup = makeDefaultPageSetup();
    // The run's temporary directory is its private one as it is (the test made it so).
    const auto temporaries = [](const QelRun& qel) {
        std::vector<std::string> found = QelRun::filesIn(qel.tempDir());
        std::erase(found, std::string("qel.fsv"));
        return found;
    };
    const auto workFiles = [](const QelRun& qel, const std::string& extension) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(qel.workDir()))
            if (entry.path().extension() == extension)
                found.push_back(entry.path().filename().string());
        return found;
    };
    const struct {
        const char* what;
        std::vector<std::string> args;
        // The job has begun to write its output (`device`: the reading end of the device).
        std::function<bool(const QelRun&, int device)> writing;
    } cases[] = {
        {"a print into a named file",
         {"-p", "5000", "--b", "--p", "out.prn", "long.qel"},
         [](const QelRun& qel, int) { return std::filesystem::exists(qel.workDir() + "/out.$$$"); }},
        {"the print file the spooler would get",
         {"-p", "5000", "--b", "long.qel"},
         [&temporaries](const QelRun& qel, int) {
             for (const std::string& name : temporaries(qel))
                 if (name[0] == 'p' && (name.ends_with(".prn") || name.ends_with(".$$$")))
                     return true;
             return false;
         }},
        {"page images",
         {"-p", "5000", "--b=pcx200", "long.qel"},
         [](const QelRun& qel, int) {
             return std::filesystem::exists(qel.workDir() + "/0001.$$$") ||
                    std::filesystem::exists(qel.workDir() + "/0001.pcx");
         }},
        // Nobody reads what the device got: the program waits in a write, which Ctrl+C ends.
        {"a device that takes no more",
         {"-p", "5000", "--b", "--p", "device", "long.qel"},
         [](const QelRun&, int device) {
             pollfd ready{device, POLLIN, 0};
             return poll(&ready, 1, 0) == 1;
         }},
    };
    XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";
    const struct {
        const char* what;
        std::string display;
        bool window;
    } displays[] = {{"without a window", ":999999", false}, {"with a window", server.display(), true}};
    for (const auto& [where, display, window] : displays)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + where);
            // A run with a window takes "-b"; page images are made only without one.
            std::vector<std::string> args = c.args;
            if (window && std::ranges::any_of(args, [](const std::string& arg) { return arg.starts_with("--b="); }))
                continue;
            if (window)
                std::ranges::replace(args, std::string("--b"), std::string("-b"));
            QelRun qel;
            ASSERT_EQ(saveDocFile((qel.workDir() + "/long.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
            writeSettingsFile(qel.userDir() + "/qel.cfg", {{"printer_file", "dj500.pdr"}});
            const std::string device = qel.workDir() + "/device";
            ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
            const int reader = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            const std::string bin = spoolerDir(qel, 0);
            const char* path = std::getenv("PATH");
            const std::string errorFile = qel.rootDir() + "/stderr.txt";
            BackgroundProgram program(
                qel.command(args, true, {"DISPLAY=" + display, "PATH=" + bin + ":" + (path ? path : "")}), {},
                errorFile);
            ASSERT_TRUE(program.started());
            ASSERT_TRUE(waitUntil([&] { return c.writing(qel, reader) || !program.running(); }, 240))
                << "no output appeared";
            ASSERT_TRUE(program.sendSignal(SIGINT))
                << "the job ended before the interrupt, status " << program.waitStatus();
            ASSERT_TRUE(waitUntil([&] { return !program.running(); }, 240)) << "the interrupt did not stop the job";
            close(reader);
            EXPECT_TRUE(std::filesystem::exists(device)) << "the device is the user's";
            const int status = program.waitStatus();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << "wait status " << status;
            EXPECT_EQ(readFile(errorFile), "qel: 중단 신호를 받아 인쇄를 그만둡니다.\n");
            EXPECT_FALSE(std::filesystem::exists(qel.workDir() + "/out.prn"));
            EXPECT_TRUE(workFiles(qel, ".$$$").empty()) << "an incomplete output was left beside the document";
            EXPECT_FALSE(std::filesystem::exists(qel.workDir() + "/../spool.log")) << "something was spooled";
            const std::vector<std::string> left = temporaries(qel);
            EXPECT_TRUE(left.empty()) << "left in the temporary directory: " << left.front();
        }
}

} // namespace
} // namespace qel::test

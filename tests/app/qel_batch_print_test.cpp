// The built program printing a document in batch mode without any display: "--b=gif100" and
// "--b=pcx150" write one picture file per page, which netpbm decodes to pages of the right size
// with the text on them.
#include "tests/app/app_test_support.h"
#include "tests/storage/doc_file_support.h"

#include "render/paper_sizes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::test {
namespace {

using qel::testing::ProgramResult;
using qel::testing::QelRun;

// Width, height and black pixel count of a picture as netpbm's PBM/PGM/PPM output gives it.
struct Decoded {
    int width = 0;
    int height = 0;
    long black = 0;
};

bool decodeWithNetpbm(const std::string& file, Decoded& out) {
    const std::string pnm = file + ".pnm";
    const bool pcx = file.size() > 4 && file.substr(file.size() - 4) == ".pcx";
    const std::string command =
        std::string(pcx ? "pcxtoppm" : "giftopnm") + " '" + file + "' > '" + pnm + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(pnm, std::ios::binary);
    std::string magic;
    int maxValue = 1;
    in >> magic >> out.width >> out.height;
    if (magic != "P4")
        in >> maxValue;
    in.get();
    std::stringstream rest;
    rest << in.rdbuf();
    const std::string data = rest.str();
    if (magic == "P4") {
        for (unsigned char c : data)
            out.black += __builtin_popcount(c);
    } else {
        const std::size_t step = magic == "P6" ? 3 : 1;
        for (std::size_t i = 0; i + step <= data.size(); i += step)
            out.black += data[i] == 0;
    }
    std::filesystem::remove(pnm);
    return (magic == "P4" || magic == "P5" || magic == "P6") && out.width > 0 && out.height > 0;
}

class QelBatchPrintTest : public DocFileFixture {};

TEST_F(QelBatchPrintTest, PictureOptionsWriteOnePictureFilePerPage) {
    if (std::system("command -v pcxtoppm > /dev/null 2>&1 && command -v giftopnm > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "netpbm (pcxtoppm, giftopnm) is not installed";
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
    };
    const std::string out = qel.workDir() + "/out";
    std::filesystem::create_directories(out);
    const RunCase cases[] = {
        // Without an output name the files are named by their numbers alone.
        {{"--b=gif100", "letter.qel"}, qel.workDir(), "", ".gif", 100},
        {{"--b=PCX150", "--p", out + "/page.pcx", "letter.qel"}, out, "page", ".pcx", 150},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.args.front());
        ProgramResult result = qel.run(c.args, false, 120000);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.output;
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
            EXPECT_EQ(picture.width, (paper.width * c.dpi + 1799) / 1800) << file;
            EXPECT_EQ(picture.height, (paper.length * c.dpi + 1799) / 1800) << file;
            EXPECT_GT(picture.black, 1000) << file << " shows text";
        }
        EXPECT_GE(pages, 2) << "the document has several pages";
    }
}

} // namespace
} // namespace qel::test

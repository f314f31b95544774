// The page-raster drivers in whole print jobs: the installed descriptions the printer set-up
// lists, refusals that leave no output, and copies made by the printer or repeated by the job.
#include "tests/support/print_fixture.h"
#include "ui/print/printer_setup.h"

#include <algorithm>

namespace qel::test {
namespace {

class RasterPrintTest : public PrintTest {
protected:
    // Prints the document through a description of the driver and options to a file; the job's
    // status, with the file (absent when nothing was made).
    int printWith(const char* driver, const std::string& options, std::filesystem::path& out) {
        useDescription("case", driver, options);
        out = m_user / "out.prn";
        BatchPrintRequest request;
        request.windowless = true;
        request.outputName = out.string();
        return runBatchPrint(request);
    }
};

TEST_F(RasterPrintTest, InstalledDescriptionsNameTheDriversAndTheSetUpListsThem) {
    struct Case {
        const char* file;
        const char* driver;
        std::string options;
    };
    const Case cases[] = {
        {"pcl4img.pdr", "pcl4img.pds", ""},
        {"pcl5img2.pdr", "pcl5img2.pds", ""},
        {"dj500.pdr", "dj500.pds", ""},
        {"dj500c.pdr", "dj500c.pds", ""},
        {"dj560.pdr", "dj560.pds", ""},
        {"qnix.pdr", "qnix.pds", ""},
        {"qnix600.pdr", "qnix.pds", std::string("X\x02X\x02", 4)},
        {"bjc600.pdr", "bjc600.pds", ""},
        {"bjc600h.pdr", "bjc600.pds", "h"},
    };
    const std::string dir = std::string(QEL_INSTALL_DIR) + "/drv";
    const std::vector<std::string> listed = listPrnDriverFiles(dir + "/", ".pdr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PrnDescription desc;
        ASSERT_TRUE(readPrnDescription(dir + "/" + c.file, desc));
        EXPECT_EQ(desc.driverName, c.driver);
        EXPECT_EQ(std::string(desc.options.begin(), desc.options.end()), c.options);
        std::string row = desc.description;
        row.resize(37, ' ');
        EXPECT_NE(std::find(listed.begin(), listed.end(), row + c.file), listed.end());
    }
}

TEST_F(RasterPrintTest, ARefusedJobShowsTheDriversMessageAndLeavesNoOutput) {
    struct Case {
        const char* driver;
        std::string options;
        int paperKind;
        const char* message;
    };
    const Case cases[] = {
        {"dj500.pds", "", 5, "프린터가 지원하지 않는 용지입니다."_jh},
        {"dj500c.pds", "", 0, "프린터가 지원하지 않는 용지입니다."_jh},
        {"qnix.pds", std::string("X\x01X\x02", 4), 3, "Illigal Resolution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        buildPrintDoc(false, 2, printDocTexts(), printPaper(c.paperKind));
        std::filesystem::path out;
        EXPECT_NE(printWith(c.driver, c.options, out), 0);
        EXPECT_EQ(g_errorState.code, kErrCustom);
        EXPECT_STREQ(g_errorState.customText.data(), c.message);
        EXPECT_FALSE(std::filesystem::exists(out));
        resetErrorState();
    }
}

// With the printer set to make the copies, the PCL raster printer is told the count once; the
// ink-jets cannot, so the job repeats the pages. Without that switch every driver's pages repeat.
TEST_F(RasterPrintTest, CopiesAreAnnouncedOrThePagesRepeat) {
    const std::string kPageStart = "\x1b&l0E\x1b*p0x0Y";
    struct Case {
        const char* driver;
        bool switchOn;
        const char* announced; // the copies command, or none
        int runs;
    };
    const Case cases[] = {
        {"pcl4img.pds", true, "\x1b&l3X", 1},
        {"pcl4img.pds", false, "\x1b&l1X", 3},
        {"dj500.pds", true, nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + (c.switchOn ? " by the printer" : ""));
        buildPrintDoc(false, 2, printDocTexts(), printPaper(4));
        const int pages = g_editState.lastPage + 1;
        g_config.set(cfg::kCopiesByCommand, c.switchOn ? 1 : 0);
        g_printOptions.copies = 3;
        std::filesystem::path out;
        ASSERT_EQ(printWith(c.driver, "", out), 0) << g_errorState.code;
        const std::string bytes = readFile(out);
        if (c.announced) {
            EXPECT_NE(bytes.find(c.announced), std::string::npos);
        }
        int pageStarts = 0;
        for (std::size_t at = bytes.find(kPageStart); at != std::string::npos; at = bytes.find(kPageStart, at + 1))
            ++pageStarts;
        EXPECT_EQ(pageStarts, pages * c.runs);
    }
}

} // namespace
} // namespace qel::test

// Print jobs end to end: the spooler command a job runs (through a recording stand-in on PATH),
// jobs that must not be spooled, copies, the description files the build writes, and the pages
// the output loop sends in which order.
#include "tests/support/print_fixture.h"

#include "base/temp_registry.h"
#include "tests/support/iconv_oracle.h"
#include "ui/key_input.h"

// g++ 12 reports std::regex internals as maybe uninitialized in sanitizer builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <sys/stat.h>

namespace qel::test {
namespace {

// Runs whole print jobs with shell scripts in place of the real spoolers. A test builds a
// document, chooses a printer and port, runs the job, then checks the log the scripts wrote, the
// global error state and what is left in the temporary directory. The log path is shared by the
// three scripts, so it shows the order of commands as well as their arguments.
class PrintJobTest : public PrintTest {
protected:
    void SetUp() override {
        // Goes first because the paths below start from the base fixture's m_user.
        PrintTest::SetUp();
        m_bin = m_user / "bin";
        // Each script run adds two lines here: its name with its arguments, then the last six
        // bytes of the file named last. A complete PostScript file ends in "%%EOF" and a newline,
        // exactly six bytes, so a file spooled too early shows up as a different tail.
        m_log = m_user / "spool.log";
        // Each stand-in records its arguments and whether the named file was there, complete.
        for (const char* name : {"lp", "lpr", "myspool"})
            addStandIn(name, std::string("echo \"") + name + " $*\" >> '" + m_log.string() + "'\n" +
                                 "for last; do :; done\ntail -c 6 \"$last\" >> '" + m_log.string() + "'\n");
    }

    std::string spoolLog() const { return std::filesystem::exists(m_log) ? readFile(m_log) : std::string{}; }

    // The temporary output files left in the temporary directory.
    int leftoverFiles() const {
        // Counts every entry directly in the directory, whatever made it, so a test expecting 0
        // also catches stray files that are not print output.
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(m_temp), {}));
    }

    std::filesystem::path m_bin;
    std::filesystem::path m_log;
};

TEST_F(PrintJobTest, ThreeCopiesToLpRunThePagesOnceAndTheCommandWithTheCount) {
    buildPrintDoc(false, 4);
    // The first letter of the destination text is a flag, not part of the name: "Uoffice" must
    // reach lp as "-d office".
    usePrinter("ps2.pdr", kPortLp, "Uoffice");
    g_printOptions.copies = 3;
    ASSERT_EQ(runBatchPrint(BatchPrintRequest{}), 0) << g_errorState.code;
    const std::string log = spoolLog();
    EXPECT_TRUE(
        std::regex_search(log, std::regex("^lp -c -d office -n 3 " + m_temp.string() + "/p_0P[0-9a-f]{5}\\.prn\n")))
        << log;
    EXPECT_NE(log.find("%%EOF\n"), std::string::npos) << "the file was complete when spooled";
    // One line comes from the echoed command and one from the "%%EOF" tail; a command per copy
    // would give six.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << "one command";
    EXPECT_EQ(leftoverFiles(), 0) << "the spooled temporary file is removed";
}

TEST_F(PrintJobTest, LprAndUserCommandsGetTheirArguments) {
    buildPrintDoc(false, 2);
    struct Case {
        int port;
        const char* text;
        int copies;
        const char* expected;
    };
    // "Mlaser" with 2 copies gives -Plaser, -#2 and, for the M, -m. An empty text with one copy
    // leaves all three out. A user command keeps its own arguments and gets the file name after
    // them.
    const Case cases[] = {
        {kPortLpr, "Mlaser", 2, "^lpr -r -s -Plaser -#2 -m \\S+\\.prn\n"},
        {kPortLpr, "", 1, "^lpr -r -s \\S+\\.prn\n"},
        {kPortCommand, "myspool -x", 1, "^myspool -x \\S+\\.prn\n"},
    };
    for (const Case& c : cases) {
        // The scripts append and the patterns are anchored at the start of the log, so without
        // this the second case would be matched against the first case's command.
        std::filesystem::remove(m_log);
        usePrinter("ps1.pdr", c.port, c.text);
        g_printOptions.copies = c.copies;
        ASSERT_EQ(runBatchPrint(BatchPrintRequest{}), 0) << c.text;
        EXPECT_TRUE(std::regex_search(spoolLog(), std::regex(c.expected))) << spoolLog();
    }
}

// A spooler that does not take the file leaves it where it is, and the error says so and where.
TEST_F(PrintJobTest, AFailedSpoolerKeepsThePrintFileAndSaysWhere) {
    buildPrintDoc(false, 2);
    struct Case {
        int port;
        const char* program;
        const char* script; // null: the program is there but cannot be run
        const char* message;
    };
    // Three ways to fail, each with its own message: a non-zero exit status, death by a signal
    // (the script kills its own shell) and a program that cannot be started.
    const Case cases[] = {
        {kPortLp, "lp", "exit 3", "인쇄 명령(lp)이 실패했습니다(종료 상태 3)."},
        {kPortLpr, "lpr", "kill -9 $$", "인쇄 명령(lpr)이 신호 9로 끝났습니다."},
        {kPortLpr, "lpr", nullptr, "인쇄 명령(lpr)을 실행할 수 없습니다."},
        {kPortCommand, "myspool", "exit 1", "인쇄 명령(myspool)이 실패했습니다(종료 상태 1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        resetErrorState();
        const std::filesystem::path program = m_bin / c.program;
        std::ofstream(program) << "#!/bin/sh\n" << (c.script ? c.script : "") << "\n";
        // Mode 0644 takes away the execute bit, which is what makes the null-script case fail to
        // start.
        chmod(program.c_str(), c.script ? 0755 : 0644);
        usePrinter("ps2.pdr", c.port, c.port == kPortCommand ? c.program : "");
        EXPECT_NE(runBatchPrint(BatchPrintRequest{}), 0);
        ASSERT_EQ(g_errorState.code, kErrCustom);
        // Error texts are held in Johab while the literals here are UTF-8, so the expected text is
        // converted before comparing.
        EXPECT_EQ(std::string(g_errorState.customText.data()), test::johabFromUtf8(c.message));
        const std::string kept = g_printJob.outputName;
        EXPECT_EQ(g_errorState.detail, test::johabFromUtf8("인쇄 파일을 남겨 두었습니다: ") + kept);
        EXPECT_NE(readFile(kept).find("%%EOF"), std::string::npos) << "the kept file is whole";
        EXPECT_FALSE(isOwnTempFile(kept)) << "the exit would remove it";
        // The job gives up ownership of the kept file, so the test has to delete it.
        std::filesystem::remove(kept);
    }
}

TEST_F(PrintJobTest, ACancelledJobRunsNoSpooler) {
    buildPrintDoc(false, 6);
    usePrinter("ps2.pdr", kPortLp);
    // The job learns of a waiting key through this hook. Escape is queued before the job starts,
    // so it is already pending at the first poll.
    g_docUiHooks.keyWaiting = [] { return isKeyPending(); };
    ui->keys.text("\x1b");
    EXPECT_NE(runBatchPrint(BatchPrintRequest{}), 0);
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_EQ(spoolLog(), "");
    EXPECT_EQ(leftoverFiles(), 0) << "the unfinished output is removed";
}

TEST_F(PrintJobTest, OutputThatCannotBeWrittenIsNotSpooled) {
    // Linux's /dev/full opens normally but fails writes with "no space left", which gives a
    // disk-full error without filling a disk.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    buildPrintDoc(false, 2);
    usePrinter("ps2.pdr", kPortLp);
    BatchPrintRequest request;
    request.outputName = "/dev/full";
    EXPECT_NE(runBatchPrint(request), 0);
    EXPECT_EQ(g_errorState.code, kErrDiskFull);
    EXPECT_EQ(spoolLog(), "");
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "only a regular file the job wrote is removed";
}

TEST_F(PrintJobTest, BadDescriptionFilesEndTheJobWithAnError) {
    buildPrintDoc(false, 2);
    const std::filesystem::path drv = m_user / "drv";
    std::filesystem::create_directories(drv);
    // Points the driver directory at the test's own, so the descriptions written in the loop are
    // the ones found by name.
    g_dirTable.dirs[kDirDriver] = drv.string() + "/";
    PrnDescription good;
    good.driverName = "ps2.pds";
    const std::vector<uint8_t> valid = makePrnDescription(good);
    std::vector<uint8_t> badSignature = valid;
    // Each damaged variant changes one byte of a valid file and keeps its length, so only the
    // signature or the version can be the cause of the error.
    badSignature[3] = 'x';
    std::vector<uint8_t> badVersion = valid;
    badVersion[34] = 1;
    PrnDescription unknown = good;
    unknown.driverName = "nosuch.pds";
    PrnDescription longOptions = good;
    // Options of 64 characters are refused with kErrCustom when the file is whole. The same file
    // less its last byte must be reported as damaged instead, so truncation is told apart from
    // options that are too long.
    longOptions.options.assign(64, 'x');
    std::vector<uint8_t> cutShort = makePrnDescription(longOptions);
    cutShort.resize(cutShort.size() - 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int error;
    };
    const Case cases[] = {
        {"sig.pdr", badSignature, kErrDamagedFile},
        {"ver.pdr", badVersion, kErrDamagedFile},
        {"short.pdr", cutShort, kErrDamagedFile},
        {"unknown.pdr", makePrnDescription(unknown), kErrNoDriver},
        {"long.pdr", makePrnDescription(longOptions), kErrCustom},
        {"missing.pdr", {}, kErrFileMissing},
    };
    for (const Case& c : cases) {
        resetErrorState();
        // Empty bytes mean that no file is written, which is how missing.pdr comes to be missing.
        if (!c.bytes.empty()) {
            std::ofstream out(drv / c.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        usePrinter(c.name, kPortLp);
        EXPECT_NE(runBatchPrint(BatchPrintRequest{}), 0) << c.name;
        EXPECT_EQ(g_errorState.code, c.error) << c.name;
        EXPECT_EQ(spoolLog(), "") << c.name;
        EXPECT_EQ(leftoverFiles(), 0) << c.name;
    }
}

TEST_F(PrintJobTest, InstalledDescriptionsReadBackThroughTheReader) {
    struct Case {
        const char* file;
        const char* driver;
        const char* options;
    };
    for (const Case& c : {Case{"ps1.pdr", "ps1.pds", "-r0 -m2"}, Case{"ps2.pdr", "ps2.pds", "-r0 -m4"},
                          Case{"ps2_600.pdr", "ps2.pds", "-r1 -m5"}}) {
        PrnDescription desc;
        ASSERT_TRUE(readPrnDescription(std::string(QEL_INSTALL_DIR) + "/drv/" + c.file, desc)) << c.file;
        EXPECT_EQ(desc.driverName, c.driver);
        // The options are stored as a run of characters rather than a string, hence the copy
        // before comparing.
        EXPECT_EQ(std::string(desc.options.begin(), desc.options.end()), c.options);
        EXPECT_FALSE(desc.description.empty());
    }
}

TEST_F(PrintJobTest, CopiesByThePrinterAreAnnouncedOnceOtherwiseTheOutputRepeats) {
    buildPrintDoc(false, 2);
    // lastPage is an index from zero, so the count is one more.
    const int pages = g_editState.lastPage + 1;
    const std::filesystem::path out = m_user / "copies.ps";
    for (const bool byPrinter : {true, false}) {
        usePrinter("ps2.pdr", kPortFile);
        g_config.set(cfg::kCopiesByCommand, byPrinter ? 1 : 0);
        g_printOptions.copies = 2;
        BatchPrintRequest request;
        request.outputName = out.string();
        ASSERT_EQ(runBatchPrint(request), 0);
        const std::string ps = readFile(out);
        EXPECT_EQ(ps.find("/#copies 2 def") != std::string::npos, byPrinter);
        // The newline in the pattern ends the number, so an expected 2 cannot match a count of 24.
        EXPECT_NE(ps.find("%%Pages: " + std::to_string(byPrinter ? pages : 2 * pages) + "\n"), std::string::npos)
            << byPrinter;
    }
}

// However small the screen's glyph cache is set, a job keeps the glyphs of all its pages and
// renders each once; afterwards the cache is back within the screen's budget.
TEST_F(PrintJobTest, AJobRendersEachGlyphOnceWhateverTheScreensBudget) {
    buildPrintDoc(false, 16);
    usePrinter("ps2.pdr", kPortFile);
    BatchPrintRequest request;
    request.outputName = (m_user / "out.ps").string();
    std::vector<std::size_t> renders;
    for (const int16_t kb : {32767, 8}) { // the first holds everything, the second a few glyphs
        g_config.set(cfg::kGlyphCacheKb, kb);
        ASSERT_TRUE(startGlyphCache());
        setGlyphCacheBudget(screenGlyphCacheBudget());
        // The counter runs on across jobs, so each round takes the difference.
        const std::size_t before = g_glyphCache.renders;
        ASSERT_EQ(runBatchPrint(request), 0) << g_errorState.code;
        renders.push_back(g_glyphCache.renders - before);
        EXPECT_EQ(g_glyphCache.budget, kb * 1024u);
        EXPECT_LE(g_glyphCache.used, kb * 1024u);
    }
    // Keeps the equality below from passing on two jobs that rendered next to nothing.
    EXPECT_GT(renders[0], 100u);
    EXPECT_EQ(renders[1], renders[0]);
}

// The selection takes page numbers and returns indices into them. Odd and even go by the number,
// not the index: with numbers from 1, index 6 is page 7 and counts as odd.
TEST(PageSelection, RangesOddEvenAndReverseOrder) {
    const std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        int first, last, oddEven;
        bool reverse;
        int current;
        std::vector<int> expected; // indices
    };
    // The first field is either a range kind or a first page number. {3, 10000, odd} stops at the
    // last page there is: pages 3, 5 and 7, so indices 2, 4 and 6. For kRangeToCurrent with
    // current index 4, odd and reversed, pages 5, 3 and 1 give 4, 2 and 0.
    const Case cases[] = {
        {kRangeWholeDoc, 0, kBothSides, false, 0, {0, 1, 2, 3, 4, 5, 6}},
        {kRangeWholeDoc, 0, kOddPagesOnly, true, 0, {6, 4, 2, 0}},
        {kRangeWholeDoc, 0, kEvenPagesOnly, false, 0, {1, 3, 5}},
        {kRangeWholeDoc, 0, kEvenPagesOnly, true, 0, {5, 3, 1}},
        {kRangeCurrentPage, 0, kBothSides, false, 3, {3}},
        {kRangeFromCurrent, 0, kBothSides, false, 4, {4, 5, 6}},
        {kRangeToCurrent, 0, kOddPagesOnly, true, 4, {4, 2, 0}},
        {2, 5, kBothSides, true, 0, {4, 3, 2, 1}},
        {3, 10000, kOddPagesOnly, false, 0, {2, 4, 6}},
    };
    for (const Case& c : cases) {
        PrintOptions options;
        options.rangeFirst = c.first;
        options.rangeLast = c.last;
        options.oddEven = c.oddEven;
        options.reverse = c.reverse;
        options.currentPage = c.current;
        EXPECT_EQ(selectPages(options, numbers), c.expected) << c.first << " " << c.oddEven << " " << c.reverse;
    }
}

TEST_F(PrintJobTest, TwoPagesPerSheetAndOddPagesReversedGiveTheExpectedSheets) {
    buildPrintDoc(false, 16);
    const int pages = g_editState.lastPage + 1;
    ASSERT_GE(pages, 3);
    const std::filesystem::path out = m_user / "nup.ps";
    usePrinter("ps2.pdr", kPortFile);
    BatchPrintRequest request;
    request.outputName = out.string();

    // Half width: two pages side by side on one sheet.
    g_printOptions.pagesPerSheet = true;
    g_printOptions.scaleX = 50;
    ASSERT_EQ(runBatchPrint(request), 0) << g_errorState.code;
    // An odd page count leaves the last sheet half used, so the division rounds up: 5 pages take 3
    // sheets.
    EXPECT_NE(readFile(out).find("%%Pages: " + std::to_string((pages + 1) / 2) + "\n"), std::string::npos);

    // Each page alone: the odd pages from the last, compared with the band rendering page by page.
    resetPrintOptions();
    // Taken before the odd and reverse options are set, so that reference[i] is page i of the
    // whole document.
    const std::vector<PageRaster> reference = renderThroughBands(false);
    g_printOptions.oddEven = kOddPagesOnly;
    g_printOptions.reverse = true;
    g_outDevice.inner = MemoryPrinter::ops();
    // Drops pages from earlier rendering, so the sheets counted below come from this run alone.
    MemoryPrinter::get().pages.clear();
    g_outDevice.boundKind = kBoundBand;
    initBandDevice(&g_outDevice.current);
    PrnJob job;
    job.paperWidth = 7200;
    job.paperLength = 9000;
    PrnCaps caps;
    // Returns null on success and fills in the capabilities, which are stored in g_printJob before
    // the scale is set and the pages are sent.
    ASSERT_EQ(devBeginJob(&job, &caps), nullptr);
    g_printJob.caps = caps;
    g_devScaleSource.mode = kPrintPrinter;
    setDevScale();
    ASSERT_TRUE(outputDocChain(0));
    devEndJob();
    const std::vector<PageRaster>& sheets = MemoryPrinter::get().pages;
    std::vector<int> expected;
    // An even index is an odd page number. With 5 pages the sheets expected are 4, 2, 0.
    for (int i = pages - 1; i >= 0; --i)
        if (i % 2 == 0)
            expected.push_back(i);
    // Must stop the test on a mismatch, since the loop below indexes the sheets by the expected
    // count.
    ASSERT_EQ(sheets.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(sheets[k].pixels, reference[static_cast<std::size_t>(expected[k])].pixels) << "sheet " << k;
}

} // namespace
} // namespace qel::test

// Sending a fax from the fax dialog end to end: the fixture document printed into a fax file, a
// recording "sendfax" first on PATH that keeps a copy of what it was given, libtiff's tiffinfo on
// that copy; and the dialog's preview drawn on the fax paper.
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

#include "base/clock.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "core/doc_slot.h"
#include "gfx/popup_stack.h"
#include "render/paper_sizes.h"
#include "render/print/fax_device.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/toolkit_fixture.h"
#include "tools/fax_run.h"
#include "tools/fax_send.h"
#include "tools/office_ui_hooks.h"
#include "ui/print/fax_dialog.h"
#include "ui/print/print_dialog.h"
#include "ui/tools/phone_book.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

enum Word : uint16_t {
    kWordDown = 0x5000,
    kWordUp = 0x4800,
    kWordHome = 0x4700,
    kWordEnter = 0x1C0D,
    kWordEsc = 0x011B,
};

// Runs a command line; its standard output, and its standard error in `errors`.
std::string outputOf(const std::string& command, const std::filesystem::path& scratch, std::string& errors,
                     int& status) {
    const std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    status = std::system((command + " > '" + out.string() + "' 2> '" + err.string() + "'").c_str());
    errors = PrintTest::readFile(err);
    return PrintTest::readFile(out);
}

class FaxSendTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        buildPrintDoc(false, 10);
        m_bin = m_user / "bin";
        m_sent = m_user / "sent";
        m_log = m_user / "sendfax.log";
        std::filesystem::create_directories(m_bin);
        std::filesystem::create_directories(m_sent);
        // Every argument on a line of its own, and a copy of the last one (the fax file), which
        // is deleted once the command has ended.
        std::ofstream script(m_bin / "sendfax");
        script << "#!/bin/sh\n"
               << "for a; do printf '%s\\n' \"$a\"; done >> '" << m_log.string() << "'\n"
               << "for a; do last=\"$a\"; done\n"
               << "n=$(ls '" << m_sent.string() << "' | wc -l)\n"
               << "cp \"$last\" '" << m_sent.string() << "'/fax$n.tif\n";
        script.close();
        chmod((m_bin / "sendfax").c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        setenv("PATH", (m_bin.string() + ":" + m_savedPath).c_str(), 1);
        g_faxState.settings = FaxSettings{"sendfax", "-d ##", "-m -l"};
        // A4 at standard resolution; the printer feeds the fixture's own paper.
        g_config.set(cfg::kFaxPaperKind, kPaperKindA4);
        g_config.set(cfg::kFaxFine, 0);
    }
    void TearDown() override {
        setenv("PATH", m_savedPath.c_str(), 1);
        PrintTest::TearDown();
    }

    std::string sendLog() const { return std::filesystem::exists(m_log) ? readFile(m_log) : std::string(); }
    std::vector<std::filesystem::path> sentFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_sent))
            files.push_back(entry.path());
        return files;
    }
    // Fax files left in the temporary directory.
    int faxFilesLeft() const {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_temp))
            n += entry.path().extension() == ".fax" ? 1 : 0;
        return n;
    }
    // Row 0 of the fax dialog with a typed number.
    void sendTo(const std::string& number) {
        ui->keys.word(kWordEnter).text(number).word(kWordEnter);
        faxSendDlg();
        EXPECT_TRUE(ui->keys.empty());
    }
    std::vector<int> printerPaper() const {
        return {g_config.get(cfg::kPrinterPaperKind), g_config.get(cfg::kPrinterPaperWidth),
                g_config.get(cfg::kPrinterPaperLength)};
    }

    std::filesystem::path m_bin;
    std::filesystem::path m_sent;
    std::filesystem::path m_log;
    std::string m_savedPath;
};

TEST_F(FaxSendTest, ANumberSendsOneFaxFileThatLibtiffReads) {
    const std::vector<int> printer = printerPaper();
    sendTo("0123456789");
    EXPECT_EQ(g_errorState.code, 0);
    const std::vector<std::filesystem::path> sent = sentFiles();
    ASSERT_EQ(sent.size(), 1u) << sendLog();
    // The options and the number arrive as arguments of their own, the file last.
    const std::string log = sendLog();
    const std::string head = "-d\n0123456789\n-m\n-l\n";
    ASSERT_EQ(log.substr(0, head.size()), head);
    const std::filesystem::path file = log.substr(head.size(), log.size() - head.size() - 1);
    EXPECT_EQ(file.parent_path(), m_temp);
    EXPECT_EQ(file.extension(), ".fax");
    EXPECT_FALSE(std::filesystem::exists(file)) << "the fax file is deleted after sending";
    EXPECT_EQ(faxFilesLeft(), 0);
    EXPECT_EQ(printerPaper(), printer);

    if (std::system("command -v tiffinfo > /dev/null") != 0)
        QEL_SKIP_WITHOUT_ORACLE("tiffinfo (package libtiff-tools) is not installed");
    std::string errors;
    int status = 0;
    const std::string info = outputOf("tiffinfo '" + sent[0].string() + "'", m_user, errors, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "") << "tiffinfo warns";
    // One directory a page of the two-page document, each an A4 page of fax resolution.
    int pages = 0;
    for (std::size_t at = info.find("TIFF Directory"); at != std::string::npos;
         at = info.find("TIFF Directory", at + 1))
        ++pages;
    EXPECT_EQ(pages, g_editState.lastPage + 1);
    EXPECT_NE(info.find("Image Width: 1728"), std::string::npos) << info;
    EXPECT_NE(info.find("CCITT Group 3"), std::string::npos) << info;
}

// A number is one argument or nothing: blanks, quotes and shell words make no command at all.
TEST_F(FaxSendTest, ANumberWithBlanksOrQuotesRunsNothing) {
    const std::vector<int> printer = printerPaper();
    for (const char* number : {"12 34", "12'34", "12\"34", "12;ls", "-x"}) {
        SCOPED_TRACE(number);
        resetErrorState();
        sendTo(number);
        EXPECT_EQ(g_errorState.code, kErrCustom);
        EXPECT_STREQ(g_errorState.customText.data(), "팩스 번호가 올바르지 않습니다."_jh);
        EXPECT_EQ(faxFilesLeft(), 0);
        EXPECT_EQ(printerPaper(), printer);
    }
    EXPECT_EQ(sendLog(), "");
}

// The dialling prefix goes before the number; pulse dialling sends nothing, prints nothing and
// says why.
TEST_F(FaxSendTest, ThePrefixIsDialledFirstAndPulseDiallingSendsNothing) {
    g_config.set(cfg::kFaxPrefix, "9,");
    EXPECT_EQ(makeDialString("555"), "T9,555");
    sendTo("555");
    EXPECT_EQ(sendLog().substr(0, 10), "-d\n9,555\n-");

    std::filesystem::remove(m_log);
    g_config.set(cfg::kFaxPulseDialling, 1);
    EXPECT_EQ(makeDialString("555"), "P9,555");
    const std::vector<int> printer = printerPaper();
    resetErrorState();
    sendTo("555");
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_STREQ(g_errorState.customText.data(), "펄스 다이얼로는 팩스를 보낼 수 없습니다."_jh);
    EXPECT_EQ(sendLog(), "");
    EXPECT_EQ(faxFilesLeft(), 0);
    EXPECT_EQ(printerPaper(), printer);
}

// The dialog's preview is the preview of the document on the fax paper: the same picture as with
// the printer set to that paper, and another than on the printer's own.
TEST_F(FaxSendTest, ThePreviewShowsTheFaxPaper) {
    // B4, wider and longer than the fixture's paper, set with its size as the paper list sets it.
    const auto useB4 = [](auto kind, auto width, auto length) {
        g_config.set(kind, 6);
        g_config.set(width, static_cast<int16_t>(paperSizes[6].width));
        g_config.set(length, static_cast<int16_t>(paperSizes[6].length));
    };
    useB4(cfg::kFaxPaperKind, cfg::kFaxPaperWidth, cfg::kFaxPaperLength);
    const std::vector<int> printer = printerPaper();
    // The screen while the preview waits for its first key, opened by `keys` and `open`.
    const auto previewShot = [this](const std::vector<uint16_t>& keys, const std::function<void()>& open) {
        std::optional<PixelImage> shot;
        IdleSnapshot::arm(ui->screen, ui->keys, shot);
        for (const uint16_t word : keys)
            ui->keys.word(word);
        ui->keys.pause(10).word(kWordEsc);
        open();
        EXPECT_TRUE(ui->keys.empty());
        return shot;
    };
    const std::vector<uint16_t> previewRow = {kWordDown, kWordDown, kWordDown, kWordDown, kWordDown, kWordEnter};
    const std::optional<PixelImage> fromFax = previewShot(previewRow, faxSendDlg);
    EXPECT_EQ(printerPaper(), printer);
    const std::optional<PixelImage> own = previewShot({}, [] { printDlg(1); });
    useB4(cfg::kPrinterPaperKind, cfg::kPrinterPaperWidth, cfg::kPrinterPaperLength);
    const std::optional<PixelImage> onFaxPaper = previewShot({}, [] { printDlg(1); });
    ASSERT_TRUE(fromFax && own && onFaxPaper);
    EXPECT_TRUE(*fromFax == *onFaxPaper);
    EXPECT_FALSE(*fromFax == *own);
}

// The phone book of the fax dialog: three entries marked with A and sent with Enter, two passes.
// The second entry has no fax number, which the fax command would refuse: it fails in both passes
// while the others are sent once, and the log says so line by line.
TEST_F(FaxSendTest, MarkedPhoneBookEntriesAreSentPassAfterPassAndLogged) {
    const std::string script = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";
    ASSERT_EQ(std::system(("python3 '" + script + "' write '" + (m_user / "people.dbf").string() + "' ks").c_str()), 0);
    g_dirTable.dirs[kDirUser] = m_user.string() + "/";
    WallTime now;
    now.year = 2026;
    now.month = 12;
    now.day = 6;
    now.hour = 9;
    now.minute = 5;
    setWallTime(now);
    g_config.set(cfg::kFaxPasses, 2);
    ui->keys.word(kWordDown).word(kWordEnter).text("A").word(kWordEnter).word(kWordEsc);
    faxSendDlg();
    EXPECT_TRUE(ui->keys.empty());
    resetWallClock();
    EXPECT_EQ(g_errorState.code, 0);

    // The two numbers that could be dialled, each once, with the options and the fax file.
    std::string log = sendLog();
    std::vector<std::string> numbers;
    for (std::size_t at = log.find("-d\n"); at != std::string::npos; at = log.find("-d\n", at + 1))
        numbers.push_back(log.substr(at + 3, log.find('\n', at + 3) - at - 3));
    EXPECT_EQ(numbers, (std::vector<std::string>{"02-765-4321", "2"})) << log;
    EXPECT_EQ(faxFilesLeft(), 0);

    const std::string written = johabToUtf8(readFile(m_user / "faxlog.txt"));
    const std::string expected = "<< FAX 전송 기록 >> \t\t 2026.12.6 \n"
                                 "       수신자        팩스번호      결과  시간\n" +
                                 std::string(45, '=') +
                                 "\n"
                                 " #1    김철수        02-765-4321   성공   9:05\n"
                                 " #2    이영희                      실패   9:05\n"
                                 " #3    박  아        2             성공   9:05\n"
                                 " #1    이영희                      실패   9:05\n"
                                 "\n 보낼 곳: 3     시도: 3     성공: 2     실패:1    \n";
    EXPECT_EQ(written, expected);
}

// With pulse dialling nothing can be sent: the run says so before its first attempt and runs no
// fax command; a number written with blanks, parentheses and dots is dialled without them.
TEST_F(FaxSendTest, PulseDiallingSendsNothingAndNumbersLoseTheirPunctuation) {
    EXPECT_EQ(cleanDialNumber("(02) 123.45 67"), "021234567");
    EXPECT_EQ(cleanDialNumber("02) 123 -x"), "02123-x");
    const std::string script = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";
    ASSERT_EQ(std::system(("python3 '" + script + "' write '" + (m_user / "people.dbf").string() + "' ks").c_str()), 0);
    g_dirTable.dirs[kDirUser] = m_user.string() + "/";
    g_config.set(cfg::kFaxPulseDialling, 1);
    static std::vector<std::string> shown;
    shown.clear();
    setMsgBoxHook([](const char* text, int, int, int) {
        shown.push_back(johabToUtf8(text));
        return static_cast<int>(kKeyEscape);
    });
    ui->keys.word(kWordDown).word(kWordEnter).text("A").word(kWordEnter).word(kWordEsc);
    faxSendDlg();
    EXPECT_TRUE(ui->keys.empty());
    setMsgBoxHook(nullptr);
    EXPECT_EQ(sendLog(), "");
    EXPECT_EQ(faxFilesLeft(), 0);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "펄스 다이얼로는 팩스를 보낼 수 없습니다."), shown.end());
}

// The fax merge from the fax dialog: the merge dialog titled for the fax, the phone book as the
// source, every entry marked: each entry with a number gets a copy printed for it, and the entry
// without one is logged as failed.
TEST_F(FaxSendTest, AFaxMergeSendsEachEntryItsOwnCopy) {
    const std::string script = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";
    ASSERT_EQ(std::system(("python3 '" + script + "' write '" + (m_user / "people.dbf").string() + "' ks").c_str()), 0);
    g_dirTable.dirs[kDirUser] = m_user.string() + "/";
    // The merge row; the source item, the phone book; back to the start item.
    for (int i = 0; i < 4; ++i)
        ui->keys.word(kWordDown);
    ui->keys.word(kWordEnter).word(kWordDown).word(kWordEnter).word(kWordDown).word(kWordDown).word(kWordEnter);
    ui->keys.word(kWordHome).word(kWordEnter).text("A").word(kWordEnter).word(kWordEsc);
    faxSendDlg();
    EXPECT_TRUE(ui->keys.empty());
    EXPECT_EQ(sentFiles().size(), 2u) << sendLog();
    EXPECT_EQ(faxFilesLeft(), 0);
    const std::string written = johabToUtf8(readFile(m_user / "faxlog.txt"));
    EXPECT_NE(written.find("실패"), std::string::npos) << written;
    EXPECT_NE(written.find("보낼 곳: 3     시도: 3     성공: 2     실패:1"), std::string::npos) << written;
}

// The fax box of each attempt as the user sees it while the fax command runs: the attempt out of
// the entries counted, the entry's name and the number dialled with its prefix.
TEST_F(FaxSendTest, TheFaxBoxShowsEachAttempt) {
    const std::string script = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";
    ASSERT_EQ(std::system(("python3 '" + script + "' write '" + (m_user / "people.dbf").string() + "' ks").c_str()), 0);
    g_dirTable.dirs[kDirUser] = m_user.string() + "/";
    g_config.set(cfg::kFaxPrefix, "9,");
    static void (*shown)(int, int, const char*, const char*) = nullptr;
    static std::vector<PixelImage> boxes;
    static MemoryVideo* screen = nullptr;
    boxes.clear();
    screen = &ui->screen;
    installFaxBoxHooks();
    shown = g_officeUiHooks.openFaxBox;
    g_officeUiHooks.openFaxBox = [](int attempt, int count, const char* name, const char* number) {
        shown(attempt, count, name, number);
        const PopupEntry& box = g_popups.entries[static_cast<std::size_t>(g_popups.depth)];
        boxes.push_back(screen->image().crop(box.x, box.y, box.width, box.height));
    };
    ui->keys.word(kWordDown).word(kWordEnter).text("A").word(kWordEnter).word(kWordEsc);
    faxSendDlg();
    g_officeUiHooks.openFaxBox = shown;
    EXPECT_TRUE(ui->keys.empty());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(matchesGolden(boxes[0], "fax_box_first", "tests/ui/print/golden"));
    EXPECT_TRUE(matchesGolden(boxes[2], "fax_box_third", "tests/ui/print/golden"));
}

// A fax merge with the other window's data: every record is sent, each with a copy printed for it,
// the number taken from the field the user names; a number the fax command would refuse fails
// that record only, and one pass retries nothing.
TEST_F(FaxSendTest, AFaxMergeWithTheOtherWindowSendsEveryRecord) {
    g_dirTable.dirs[kDirUser] = m_user.string() + "/";
    ParaNode* const kept = g_docWindows.slots[1].paraList;
    g_docWindows.slots[1].paraList = makeRing({"2", "Kim", "111", "Lee", "abc (x)", "Park", "3.3.3"});
    g_docWindows.winCount = 2;
    for (int i = 0; i < 4; ++i)
        ui->keys.word(kWordDown);
    // The merge row, its start item, field 2 for the numbers.
    ui->keys.word(kWordEnter).word(kWordHome).word(kWordEnter).text("2").word(kWordEnter);
    faxSendDlg();
    EXPECT_TRUE(ui->keys.empty());
    EXPECT_EQ(g_errorState.code, 0);
    g_docWindows.winCount = 1;
    freeParaList(g_docWindows.slots[1].paraList, kOwnerNone);
    g_docWindows.slots[1].paraList = kept;

    std::string log = sendLog();
    std::vector<std::string> numbers;
    for (std::size_t at = log.find("-d\n"); at != std::string::npos; at = log.find("-d\n", at + 1))
        numbers.push_back(log.substr(at + 3, log.find('\n', at + 3) - at - 3));
    EXPECT_EQ(numbers, (std::vector<std::string>{"111", "333"})) << log;
    EXPECT_EQ(sentFiles().size(), 2u);
    EXPECT_EQ(faxFilesLeft(), 0);
    const std::string written = johabToUtf8(readFile(m_user / "faxlog.txt"));
    EXPECT_NE(written.find(" #2    abc (x)       abcx          실패"), std::string::npos) << written;
    EXPECT_NE(written.find("보낼 곳: 3     시도: 3     성공: 2     실패:1"), std::string::npos) << written;
}

} // namespace
} // namespace qel::test

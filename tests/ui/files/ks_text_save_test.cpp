// Saving as KS-code text the way a user does it: Alt+V, the last entry of the save-format menu and
// the proposed name, on a headless screen with scripted keys; and through the editing loop, where a
// text holding characters KS C 5601 lacks asks before it writes them as the stand-in. Plain texts
// in KS code through the editing loop: the syllables of KS C 5601's extended code are read, shown
// and written back in it, and a text save asks before it writes a character its code lacks.
#include "gfx/key_code.h"
#include "tests/support/file_cmd_fixture.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/main_loop_fixture.h"

#include "edit/command_dispatch.h"
#include "storage/ks_text_export.h"
#include "ui/input/input_method.h"
#include "ui/menus/menu_bar.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace qel::test {
namespace {

constexpr int kKsFormatDowns = 5; // the sixth and last format

class KsTextSaveTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        initMenus();
    }
    void chooseKsFormat() {
        for (int i = 0; i < kKsFormatDowns; ++i)
            press(XK_Down);
        type("\r");
    }
};

TEST_F(KsTextSaveTest, SaveAsWritesTheKsTextUnderTheProposedNameAndKeepsTheDocument) {
    setDocText({"first @ paragraph", "second"});
    setDocModified(kDocModified);
    setWinName(path("report.qel"));

    chooseKsFormat();
    type("\r"); // the proposed name, with the extension ".kwp"
    ASSERT_TRUE(runCmdKey(kKeyAltV));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_EQ(g_errorState.code, kErrNone);

    const std::string bytes = readFile(path("report.kwp"));
    ASSERT_GT(bytes.size(), kKsHeaderSize);
    EXPECT_EQ(bytes.substr(0, 2), "\x1A\x1A");
    EXPECT_EQ(bytes.substr(kKsHeaderSize), "first @@ paragraph\r\nsecond\r\n");
    // The document itself is not saved: its name, kind and changed state stay.
    EXPECT_EQ(winName(), path("report.qel"));
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_EQ(curDocFileKind().kind, kDocKindNative);
    EXPECT_FALSE(std::filesystem::exists(path("report.qel")));
}

TEST_F(KsTextSaveTest, EscAtTheNameWritesNothing) {
    setDocText({"text"});
    setWinName(path("report.qel"));
    chooseKsFormat();
    press(XK_Escape);
    EXPECT_FALSE(saveDocCmd(kSaveHowAs));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_FALSE(std::filesystem::exists(path("report.kwp")));
}

// The editing loop with the installed fonts: Alt+V, the KS format, the proposed name, then whatever
// the text makes the save ask.
class KsTextSaveLoopTest : public MainLoopTest {
protected:
    // Where the first line of the text stands on the screen (the page's margins above and left).
    static constexpr struct { int x, y, w, h; } kLineShot = {80, 155, 256, 40};

    std::string report(const char* ext) const { return (m_user / (std::string("report") + ext)).string(); }

    void installText(std::string_view utf8) {
        const std::vector<TextCode> codes = utf8ToText(utf8);
        ParaNode* head = makePara(Units(codes.begin(), codes.end()));
        initParaRing(head);
        installAndLayoutDoc(head);
        setCursor(head, 0);
        scrollToCursor();
        curDocSlot().modified = kDocSaved;
        curDocSlot().fileName = report(".qel");
    }

    // Alt+V, the sixth format, Enter on the proposed name "report.kwp".
    void scriptKsSave() {
        keys().key(XK_v, kModAlt).pause(kSettleMs);
        for (int i = 0; i < kKsFormatDowns; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs).key(XK_Return);
    }

    static std::string fileBytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The body of a written file (after its header) as UTF-8, decoded by iconv from `encoding`.
    static std::optional<std::string> bodyAsUtf8(const std::string& file, const char* encoding) {
        const std::string bytes = fileBytes(file);
        if (bytes.size() < kKsHeaderSize)
            return std::nullopt;
        return IconvOracle("UTF-8", encoding).convert(bytes.substr(kKsHeaderSize));
    }
};

// 됬 is no syllable of KS C 5601: the save says how many such characters the text holds and what
// they become, with the question on the screen. Esc and "no" write nothing and leave a file already
// there as it was; "yes" writes the file with the geta mark in the syllable's place, which both
// KS decoders read back.
TEST_F(KsTextSaveLoopTest, ACharacterKsLacksIsWrittenAsTheStandInOnlyAfterYes) {
    const struct {
        const char* what;
        uint32_t answer;
        bool oldFile;
        bool written;
    } cases[] = {
        {"Esc", XK_Escape, false, false},
        {"no", XK_n, false, false},
        {"Esc over an old file", XK_Escape, true, false},
        {"yes", XK_y, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(report(".kwp"));
        if (c.oldFile)
            std::ofstream(report(".kwp")) << "old";
        installText("됬다 ok");
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        scriptKsSave();
        keys().pause(kSettleMs).key(c.answer);
        runThenQuit();

        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_EQ(LoopShot::popups.size(), 1u) << "the question box";
        const PopupEntry& box = LoopShot::popups.back();
        EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, box.y, box.width, box.height), "ks_stand_in_question",
                                  "tests/ui/files/golden"));
        if (!c.written) {
            if (c.oldFile)
                EXPECT_EQ(fileBytes(report(".kwp")), "old");
            else
                EXPECT_FALSE(std::filesystem::exists(report(".kwp")));
            continue;
        }
        for (const char* encoding : {"EUC-KR", "CP949"})
            EXPECT_EQ(bodyAsUtf8(report(".kwp"), encoding), "〓다 ok\r\n") << encoding;
        EXPECT_FALSE(std::filesystem::exists(report(".qel"))) << "the document itself is not saved";
    }
}

// A text written on a Korean system (iconv's code page 949): 똠, 됬 and 햏 lie outside KS C 5601's
// 2350 syllables, in its extended code. Opened with Alt+O by its name in the reading method and code
// the open offers (line by line, KS), every syllable is in the window and on the screen; " ok" typed
// at the end and Alt+S write the whole text back in the code it came in.
TEST_F(KsTextSaveLoopTest, ATextOfTheExtendedCodeIsShownWholeAndSavedInIt) {
    IconvOracle toExtended("CP949", "UTF-8");
    const std::string file = report(".txt");
    std::ofstream(file, std::ios::binary) << toExtended.convert("똠방각하 일이 잘 됬다. 햏자\n").value_or("");
    setCurrentKeyboard(kKbdEnglish);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLast);
    keys().key(XK_o, kModAlt).pause(kSettleMs).key(XK_o, kModAlt).pause(kSettleMs).text(file + "\r");
    keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Return).pause(kSettleMs);
    runThenQuit();
    EXPECT_EQ(docUtf8(), "똠방각하 일이 잘 됬다. 햏자");
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(matchesGolden(LoopShot::image->crop(kLineShot.x, kLineShot.y, kLineShot.w, kLineShot.h),
                              "extended_ks_text_line", "tests/ui/files/golden"));

    // The quit after the save asks nothing on the screen, whatever the text save left the document.
    g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    keys().key(XK_End).text(" ok").key(XK_s, kModAlt).pause(kSettleMs);
    runThenQuit();
    EXPECT_EQ(fileBytes(file), toExtended.convert("똠방각하 일이 잘 됬다. 햏자 ok\n").value_or("<iconv>"));
}

// A text save in either code asks before it writes a character the code has no place for (é here)
// as the stand-in, with the question of the KS-code export naming the code: "no" writes nothing,
// "yes" writes the stand-in in its place, which iconv reads back in that code.
TEST_F(KsTextSaveLoopTest, ATextSaveAsksBeforeItWritesACharacterItsCodeLacks) {
    const struct {
        const char* what;
        bool ks;
        const char* encoding;
        const char* golden;
        uint32_t answer;
    } cases[] = {
        {"KS, no", true, "CP949", "ks_stand_in_question", XK_n},
        {"KS, yes", true, "CP949", "ks_stand_in_question", XK_y},
        {"Johab, yes", false, "JOHAB", "johab_stand_in_question", XK_y},
    };
    // The quit asks nothing on the screen, whatever the text save left the document.
    g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(report(".txt"));
        installText("café ok");
        curDocFileKind() = DocFileKind{}; // the code list starts on Johab
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        // Alt+V, the fifth format (one line a paragraph), the code, the proposed name "report.txt".
        keys().key(XK_v, kModAlt).pause(kSettleMs);
        for (int i = 0; i < 4; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
        if (c.ks)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(c.answer);
        runThenQuit();

        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_EQ(LoopShot::popups.size(), 1u) << "the question box";
        const PopupEntry& box = LoopShot::popups.back();
        EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, box.y, box.width, box.height), c.golden,
                                  "tests/ui/files/golden"));
        if (c.answer == XK_n) {
            EXPECT_FALSE(std::filesystem::exists(report(".txt")));
            continue;
        }
        EXPECT_EQ(IconvOracle("UTF-8", c.encoding).convert(fileBytes(report(".txt"))).value_or("<iconv>"),
                  "caf〓 ok\n");
    }
}

// A text KS C 5601 holds whole is written at once: no question comes (a question would take the
// quit's Alt+X and leave the script short).
TEST_F(KsTextSaveLoopTest, AKsTextIsSavedWithoutAQuestion) {
    installText("됐다 한글 ㄱ ok");
    scriptKsSave();
    runThenQuit();
    for (const char* encoding : {"EUC-KR", "CP949"})
        EXPECT_EQ(bodyAsUtf8(report(".kwp"), encoding), "됐다 한글 ㄱ ok\r\n") << encoding;
}

} // namespace
} // namespace qel::test

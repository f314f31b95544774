// The document information commands as a user drives them on a headless screen: the summary box
// on a window and on a file in the file dialog, and the password command, with what each leaves in
// the saved file and what the real open command then asks.
#include "tests/support/file_cmd_fixture.h"

#include "storage/doc_writer.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/screen/mode_answers.h"

#include <array>
#include <string>
#include <vector>

namespace qel::test {
namespace {

// A summary line as the units of a UTF-8 text, zero-filled.
std::array<TextCode, kSummaryLineUnits> lineOf(const std::string& utf8) {
    std::array<TextCode, kSummaryLineUnits> line{};
    const Units units = unitsFromUtf8(utf8);
    std::copy(units.begin(), units.end(), line.begin());
    return line;
}

DocSummary summaryOf(const std::array<std::string, kSummaryLines>& texts) {
    DocSummary summary;
    for (int i = 0; i < kSummaryLines; ++i)
        summary.lines[static_cast<std::size_t>(i)] = lineOf(texts[static_cast<std::size_t>(i)]);
    return summary;
}

// The title at file offset 102 and the summary at 158, read from the bytes as they lie in the file.
struct StoredSummary {
    std::string title;
    DocSummary summary;
};

StoredSummary storedSummaryOf(const std::string& file) {
    const std::string bytes = readFile(file);
    StoredSummary out;
    if (bytes.size() < 158 + 1008)
        return out;
    out.title = bytes.substr(102, 24).c_str();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int i = 0; i < kSummaryLines * kSummaryLineUnits; ++i)
        out.summary
            .lines[static_cast<std::size_t>(i / kSummaryLineUnits)][static_cast<std::size_t>(i % kSummaryLineUnits)] =
            static_cast<TextCode>(data[158 + 2 * i] | data[159 + 2 * i] << 8);
    return out;
}

class DocInfoTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        setCurrentKeyboard(kKbdEnglish);
    }
    // Opens a file through the open command's name prompt (Alt+O), with what the keys typed after.
    bool openByName(const std::string& name, const std::string& thenType) {
        press(XK_o, kModAlt);
        type((name + "\r").c_str());
        type(thenType.c_str());
        const bool opened = openDocCmd(nullptr);
        EXPECT_TRUE(keys().empty());
        return opened;
    }
    static std::string pageTitle() {
        const auto& title = curDocSlot().pageSetup.title;
        return std::string(title.data(), strnlen(title.data(), title.size()));
    }
};

// Each field fills its summary lines: Enter goes on to the next line of a field and, on a field's
// last line, to the next field; the title, a byte text of at most 24 bytes, also becomes line 0.
TEST_F(DocInfoTest, TheSummaryBoxFillsItsSixFieldsAndPutsTheTitleIntoLineZero) {
    DocSummary summary;
    std::string title;
    type((std::string(30, 'T') + "\r").c_str());
    type("Sales\rKim\r2026-12-15\ralpha\rbeta\rone\rtwo\rthree\r");
    EXPECT_EQ(showSummaryDlg(nullptr, summary, title), kKeyReturn);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(openPopupCount(), 0);
    const std::string typedTitle(kFileTitleSize, 'T');
    EXPECT_EQ(title, typedTitle) << "the title field takes 24 bytes";
    EXPECT_EQ(summary.lines,
              summaryOf({typedTitle, "Sales", "Kim", "2026-12-15", "alpha", "beta", "one", "two", "three"}).lines);

    // A Hangul title, typed after Shift+Space switches to the Hangul keyboard, is two bytes a
    // syllable in the title and one unit a syllable in line 0. Up and Down go from field to field;
    // Up on the first goes round to the last, whose lines Enter passes until the form ends.
    press(XK_space, kModShift);
    type("wpahr");
    press(XK_space, kModShift);
    press(XK_Down);
    press(XK_Down); // the author: typing replaces what was there
    type("Lee");
    press(XK_Up);
    press(XK_Up);
    press(XK_Up); // round to the other notes
    type("\r\r\r");
    EXPECT_EQ(showSummaryDlg("box.qel", summary, title), kKeyReturn);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(title, johab("제목"));
    EXPECT_EQ(summary.lines,
              summaryOf({"제목", "Sales", "Lee", "2026-12-15", "alpha", "beta", "one", "two", "three"}).lines);

    // Esc ends the box with 27; what the caller keeps is its own choice.
    press(XK_Escape);
    EXPECT_EQ(showSummaryDlg(nullptr, summary, title), kKeyEscape);
    EXPECT_EQ(openPopupCount(), 0);
}

// The window's summary: Esc keeps nothing, e-mail mode and the read-only state only show it;
// otherwise the typed fields are the window's, the document is modified, and the save writes them
// where a reader of the file finds them and the open command reads them back.
TEST_F(DocInfoTest, TheWindowSummaryIsKeptSavedAndOpenedAgain) {
    buildSampleDoc("summary test");
    setDocModified(kDocSaved);
    const DocSummary before = curDocSlot().summary; // a new document's date line
    const char* allFields = "Ignored\r\r\r\r\r\r\r\r\r";
    struct Case {
        const char* name;
        bool readOnly;
        bool mailMode;
        bool escape;
    };
    const Case shownOnly[] = {
        {"Esc", false, false, true},
        {"read-only", true, false, false},
        {"e-mail mode", false, true, false},
    };
    for (const Case& k : shownOnly) {
        SCOPED_TRACE(k.name);
        curDocSlot().readOnly = k.readOnly;
        g_keyInput.options.mailMode = k.mailMode;
        type(k.escape ? "Ignored" : allFields);
        if (k.escape)
            press(XK_Escape);
        docSummaryCmd();
        EXPECT_TRUE(keys().empty());
        EXPECT_EQ(pageTitle(), "");
        EXPECT_EQ(curDocSlot().summary.lines, before.lines);
        EXPECT_EQ(curDocSlot().modified, kDocSaved);
    }
    curDocSlot().readOnly = false;
    g_keyInput.options.mailMode = false;

    type("Plan\rBudget\rPark\r2026\rk1\rk2\ro1\ro2\ro3\r");
    docSummaryCmd();
    const DocSummary expected = summaryOf({"Plan", "Budget", "Park", "2026", "k1", "k2", "o1", "o2", "o3"});
    EXPECT_EQ(pageTitle(), "Plan");
    EXPECT_EQ(curDocSlot().summary.lines, expected.lines);
    EXPECT_EQ(curDocSlot().modified, kDocModified);

    ASSERT_EQ(saveDocFile(path("plan.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const StoredSummary stored = storedSummaryOf(path("plan.qel"));
    EXPECT_EQ(stored.title, "Plan");
    EXPECT_EQ(stored.summary.lines, expected.lines);

    ASSERT_TRUE(newEmptyDoc());
    EXPECT_EQ(pageTitle(), "");
    ASSERT_TRUE(openByName("plan.qel", "")) << g_errorState.code;
    EXPECT_EQ(pageTitle(), "Plan");
    EXPECT_EQ(curDocSlot().summary.lines, expected.lines);
    EXPECT_EQ(ringTexts(curDocSlot().paraList), (std::vector<std::string>{"summary test", "second"}));
}

// '+' on a listed document opens the summary box titled by the file's path over what the file holds
// and rewrites the file when the box ends with Enter; Esc leaves the file byte for byte.
TEST_F(DocInfoTest, PlusInTheFileDialogEditsTheSummaryOfAListedDocument) {
    // The document stays open in the window, which then holds what the file holds.
    saveSampleDoc("listed.qel", "listed text");
    setDocModified(kDocSaved);
    press(XK_Right); // the parent, then the document
    type("+");
    type("Listed title\rTopic\r\r\r\r\r\r\r\r");
    press(XK_Escape);
    EXPECT_FALSE(openDocCmd(nullptr));
    EXPECT_TRUE(keys().empty());
    const StoredSummary stored = storedSummaryOf(path("listed.qel"));
    EXPECT_EQ(stored.title, "Listed title");
    EXPECT_EQ(stored.summary.lines[kSummaryTitle], lineOf("Listed title"));
    EXPECT_EQ(stored.summary.lines[kSummarySubject], lineOf("Topic"));
    EXPECT_EQ(pageTitle(), "Listed title");
    EXPECT_EQ(curDocSlot().summary.lines, stored.summary.lines);

    const std::string written = readFile(path("listed.qel"));
    press(XK_Right);
    type("+");
    type("Other title");
    press(XK_Escape);
    press(XK_Escape);
    EXPECT_FALSE(openDocCmd(nullptr));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(readFile(path("listed.qel")), written);
}

std::string passwordOf(const DocPassword& pw) {
    std::string text;
    for (TextCode unit : pw.text) {
        if (unit == 0)
            break;
        text += static_cast<char>(unit);
    }
    return text;
}

// The password command through its prompts: four characters are refused with the message and
// asked again, five are taken; a wrong current password or a confirmation that differs gives
// error 64 and keeps the old one. The saved document then opens through the open command only
// with that password; an empty new password removes it.
TEST_F(DocInfoTest, ThePasswordCommandAndTheOpenCommandAgree) {
    buildSampleDoc("locked text");
    setDocModified(kDocSaved);
    type("abcd\r");
    pause(); // the message box opens: Esc closes it, then the new password is asked again
    press(XK_Escape);
    type("abcde\rabcde\r");
    setDocPasswordCmd();
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_EQ(passwordOf(curDocSlot().password), "abcde");
    EXPECT_EQ(curDocSlot().password.marker, hashPassword(curDocSlot().password.text.data()));
    EXPECT_EQ(curDocSlot().modified, kDocModified);

    struct Case {
        const char* name;
        const char* typed;
    };
    const Case refused[] = {
        {"a wrong current password", "abcdX\r"},
        {"a confirmation that differs", "abcde\rfghij\rfghiJ\r"},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        resetErrorState();
        type(k.typed);
        setDocPasswordCmd();
        EXPECT_TRUE(keys().empty());
        EXPECT_EQ(g_errorState.code, kErrBadPassword);
        EXPECT_EQ(passwordOf(curDocSlot().password), "abcde");
    }
    resetErrorState();

    // A read-only document keeps its password without asking.
    curDocSlot().readOnly = true;
    type("abcde\r\r");
    setDocPasswordCmd();
    EXPECT_FALSE(keys().empty());
    keys().clear();
    curDocSlot().readOnly = false;
    EXPECT_EQ(passwordOf(curDocSlot().password), "abcde");

    ASSERT_EQ(saveDocFile(path("locked.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    EXPECT_EQ(readFile(path("locked.qel")).find("locked"), std::string::npos);
    ASSERT_TRUE(newEmptyDoc());
    EXPECT_FALSE(openByName("locked.qel", "abcdf\r"));
    EXPECT_EQ(g_errorState.code, kErrBadPassword);
    // The open command leaves the window's document first; nothing of the file is read.
    EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{""});
    EXPECT_NE(winName(), path("locked.qel"));
    resetErrorState();
    ASSERT_TRUE(openByName("locked.qel", "abcde\r")) << g_errorState.code;
    EXPECT_EQ(ringTexts(curDocSlot().paraList), (std::vector<std::string>{"locked text", "second"}));
    EXPECT_EQ(passwordOf(curDocSlot().password), "abcde");

    // An empty new password removes protection: the next save opens without a question.
    type("abcde\r\r");
    setDocPasswordCmd();
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(curDocSlot().password.marker, 0);
    ASSERT_EQ(saveDocFile(path("open.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_TRUE(openByName("open.qel", "")) << g_errorState.code;
    EXPECT_EQ(ringTexts(curDocSlot().paraList), (std::vector<std::string>{"locked text", "second"}));
}

// The summary box as the user sees it while it waits for a key.
TEST_F(DocInfoTest, SummaryBoxGolden) {
    useInstalledFonts();
    DocSummary summary = summaryOf({"", "판매 계획", "Kim", "2026-12-15", "alpha", "beta", "one", "two", "three"});
    std::string title = "Annual report";
    IdleBoxShot shot;
    shot.arm(screen(), keys());
    pause();
    press(XK_Escape);
    showSummaryDlg(nullptr, summary, title);
    EXPECT_TRUE(shot.matches("summary_box", "tests/ui/golden"));
}

} // namespace
} // namespace qel::test

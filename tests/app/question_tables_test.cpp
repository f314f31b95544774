// The question tables as a program started without app/'s wiring has them: every question reports
// that the command is not available and gives the cancel answer, every drawing or polling entry
// shows nothing, and none of them crashes.
#include "base/error_state.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/error_report.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/key_code.h"
#include "render/print/print_ui_hooks.h"
#include "storage/doc_convert.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_password.h"
#include "tests/support/doc_file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

// What resetProgramState leaves: no table filled. The fixture's own answers are taken back too.
void clearQuestionTables() {
    // Each call puts one hook table back to its unfilled state. The password table is emptied
    // through its setter, which is handed a value-initialised table.
    resetErrorReport();
    resetFileUiHooks();
    resetDocUiHooks();
    resetDocWindowHooks();
    resetMacroState();
    resetStatusLineHooks();
    setPasswordUiHooks({});
    resetOpenAsHooks();
    resetDocFileUiHooks();
    resetPrintUiHooks();
}

// The base SetUp has to run first, because it fills in the fixture's own answers; clearing before
// it would let those answers back in. The error state is reset last, so a test body starts at
// kErrNone.
class QuestionTablesTest : public DocFileFixture {
protected:
    void SetUp() override {
        DocFileFixture::SetUp();
        clearQuestionTables();
        resetErrorState();
    }
};

// The cancel answer differs from question to question (-1, false, 0, kKeyEscape or
// kPreviewClosed), so each entry compares its own and hands the loop a plain bool.
struct Question {
    const char* entry;
    std::function<bool()> askAndCancel; // true when the cancel answer came back
};

TEST_F(QuestionTablesTest, EveryUnfilledQuestionReportsThatItIsNotAvailable) {
    // The file has to exist, so that loading it gets as far as asking how a plain text is to be
    // read.
    writeFile(path("notes.txt"), "plain text\r\n");
    const std::vector<Question> questions = {
        {"file layer: yes/no", [] { return askYesNoHook("Overwrite?", 0) == -1; }},
        {"file layer: directory",
         [] {
             // The string is both input and output. It starts with a path so that the comparison
             // shows a refused prompt leaves the caller's directory as it was.
             std::string dir = "/somewhere";
             return !promptDirHook("Where?", dir, 0) && dir == "/somewhere";
         }},
        {"document model: yes/no", [] { return askDocYesNo("Delete?", 0) == -1; }},
        {"document model: style list", [] { return chooseDocStyle("Style", 0, 0) == -1; }},
        {"document model: list",
         [] {
             return chooseDocItem("Which?", {"a", "b"}, 0, 0) == -1;
         }},
        {"macros: slot list", [] { return pickMacroDlg(0) == -1; }},
        {"macros: repeat count", [] { return g_macros.hooks.askRepeatCount(3) == -1; }},
        {"password prompt",
         [] {
             // The buffer starts zeroed, so a zero first code afterwards means that no password
             // text came back with the escape key.
             std::array<TextCode, kPasswordCapacity> text{};
             return askPassword("Password?", text.data()) == kKeyEscape && text[0] == 0;
         }},
        {"reading method of a text file", [this] { return load("notes.txt") == 0; }},
        {"code set of a text file",
         [this] {
             // The reading method is asked before the code set. Answering the first question here
             // lets the load go on to the second, which is still unfilled.
             g_openAsHooks.chooseReadMethod = [](int) { return int{kOpenAsTextLines}; };
             const bool refused = load("notes.txt") == 0;
             // The answer is taken back once the result is known, so that it does not stay in the
             // global table for later loads.
             resetOpenAsHooks();
             return refused;
         }},
        {"printing: picture-file set-up", [] { return !askPicOutSetup(); }},
        {"printing: preview", [] { return runPrintPreview(false) == kPreviewClosed; }},
        {"printing: leaving the document of a chain", [] { return !confirmLeavePrintDoc(); }},
        {"printing: opening the next document of a chain", [] { return !openPrintDoc("next.qel"); }},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.entry);
        // Without this reset, the error left by the previous question would let a silent one pass
        // the two checks below.
        resetErrorState();
        EXPECT_TRUE(q.askAndCancel());
        EXPECT_EQ(g_errorState.code, kErrCustom);
        // kErrCustom can carry different texts, so the code alone would not prove that this is the
        // "not available" message.
        EXPECT_STREQ(g_errorState.customText.data(), cmdNotAvailableText());
    }
}

TEST_F(QuestionTablesTest, WithoutAScreenOrKeyboardNothingIsDrawnOrWaiting) {
    // The entries that return nothing are joined by commas and end in true, so for them the test
    // asks that the calls return and leave no error. The others also check their idle value: the
    // stop key, for example, reads as kKeyEscape although no input is pending.
    const std::vector<std::pair<const char*, std::function<bool()>>> entries = {
        {"status line", [] { return redrawStatusLine(), redrawStatusRight(), showStatusInputText("x"), true; }},
        {"status clock", [] { return !drawStatusClock(" 1:00:00"); }},
        {"key poll", [] { return !isKeyWaiting(); }},
        {"load progress", [] { return showDocFileStatus(" 읽기... "_jh), showDocFileStatus(nullptr), true; }},
        {"document windows", [] { return leaveDocSubText(true), calcDocTextWin(), drawDocRulers(), true; }},
        {"printing: stop key", [] { return readPrintKey() == kKeyEscape && !isPrintInputPending(); }},
        {"printing: progress and redraw",
         [] { return unreadPrintKey(kKeyEscape), showPrintProgress(), redrawPrintScreen(), true; }},
        {"macros: add-on", [] { return !g_macros.hooks.addonRunning(); }},
    };
    for (const auto& [entry, call] : entries) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(call());
        // Unlike a question, an unfilled drawing or polling entry must stay silent. The error
        // state is not reset between entries, so an error set by one also shows up in those after
        // it.
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
}

TEST_F(QuestionTablesTest, WithoutAMessageBoxMessagesGoToTheStandardErrorOutput) {
    testing::internal::CaptureStderr();
    // Two keys are offered, Escape and Return. With nobody to press one, the answer is Escape, so
    // a message never counts as confirmed.
    EXPECT_EQ(showMsgBox("하나"_jh, kKeyEscape, kKeyReturn, kNoHelpTopic), kKeyEscape);
    EXPECT_EQ(showPrintMessage("둘"_jh, kNoHelpTopic), kKeyEscape);
    // An error that is set first and then reported takes the same way out as the two direct
    // messages.
    setError(kErrFileMissing);
    reportError();
    const std::string written = testing::internal::GetCapturedStderr();
    // The messages go in as Johab literals and are looked for as ordinary literals, so this also
    // checks that the text is converted on its way out.
    EXPECT_NE(written.find("qel: 하나\n"), std::string::npos) << written;
    EXPECT_NE(written.find("qel: 둘\n"), std::string::npos) << written;
    // One line break for each of the two messages and one for the reported error make three; a
    // message split over two lines would fail here.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3) << "the error reported as a third line";
}

} // namespace
} // namespace qel::test

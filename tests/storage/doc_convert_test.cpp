// Documents of older versions and of other makers open through the outside converter, a stand-in
// here that records its arguments; protected ones ask their password first, text files their
// reading method and code set, worksheets go to the importer.
#include "tests/support/doc_file_support.h"
#include "tests/support/stream_test_support.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/crc32.h"
#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/edit_state.h"
#include "storage/doc_records.h"
#include "storage/typed_file.h"

#include <zlib.h>

#include <filesystem>

namespace qel::test {
namespace {

// A stand-in for the outside converter: it records its arguments and writes a version 3.00
// document, a copy of the file named by CONVERTED_FROM, as its destination.
class ConverterTest : public DocFileFixture {
protected:
    void SetUp() override {
        DocFileFixture::SetUp();
        std::filesystem::create_directories(path("bin"));
        // The test's own directory stands first, so a ZEVODER.EXE put there is found before one
        // from elsewhere; the system directories stay because the script calls cp by its bare
        // name.
        m_env.set("PATH", path("bin") + ":/usr/bin:/bin");
        // Zero accepts the offer to convert; the case that declines it sets 1.
        g_questionLog.answer = 0;
    }
    // Not part of SetUp, so that a test which leaves out this call meets a program that is not
    // there.
    void installConverter() {
        const std::string script = path("bin/ZEVODER.EXE");
        // The log gets one argument to a line. The fourth argument is the destination, and cp puts
        // the prepared document there in place of a real conversion.
        writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$CONVERTER_LOG\"\ncp \"$CONVERTED_FROM\" \"$4\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        m_env.set("CONVERTER_LOG", path("args.txt"));
    }
};

TEST_F(ConverterTest, AnOlderDocumentIsConvertedAndLoaded) {
    setDocText({"converted text"});
    ASSERT_EQ(save("converted.qel"), 1);
    m_env.set("CONVERTED_FROM", path("converted.qel"));
    installConverter();
    // The signature alone makes this an older document; the rest is zeros. The word at offset 91,
    // where the protected case stores its password hash, stays 0, so this one counts as
    // unprotected.
    Bytes old(FileSigTable[kFileKindDocV120].begin(), FileSigTable[kFileKindDocV120].begin() + kFileSigSize);
    old.resize(400, 0);
    writeFile(path("old.qel"), std::string(old.begin(), old.end()));
    // An empty document in between makes sure that the text found after the load came from the
    // converter's output.
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("old.qel"), 1) << g_errorState.code;
    EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{"converted text"});
    EXPECT_EQ(curDocSlot().foreignExt, ".Q15");
    ASSERT_EQ(g_questionLog.questions.size(), 1u);
    EXPECT_EQ(g_questionLog.questions[0], johab("옛판 파일입니다. 읽을까요?"));
    const std::string args = readFile(path("args.txt"));
    const std::string destination = installDir(kDirTemp) + "$$$$$$$$.qel";
    EXPECT_EQ(args, "NULL\nNULL\n" + path("old.qel") + "\n" + destination + "\n//QEL1X\n");
    EXPECT_FALSE(std::filesystem::exists(destination)) << "the converter's output is removed";
}

TEST_F(ConverterTest, AnotherMakersDocumentGoesThroughTheConverterToo) {
    setDocText({"foreign"});
    ASSERT_EQ(save("converted.qel"), 1);
    m_env.set("CONVERTED_FROM", path("converted.qel"));
    installConverter();
    // The two leading bytes tell the format: the name's .abc fits neither the recorded switch nor
    // the .HNA kept with the document.
    writeFile(path("other.abc"), std::string("\x1a\x1a") + std::string(200, 'x'));
    ASSERT_EQ(load("other.abc"), 1) << g_errorState.code;
    EXPECT_NE(readFile(path("args.txt")).find("//HANA2"), std::string::npos);
    EXPECT_EQ(curDocSlot().foreignExt, ".HNA");
}

TEST_F(ConverterTest, WithoutTheConverterTheFileDoesNotOpen) {
    setDocText({"open document"});
    const std::string before = dumpDoc();
    Bytes old(FileSigTable[kFileKindDocV110].begin(), FileSigTable[kFileKindDocV110].begin() + kFileSigSize);
    old.resize(400, 0);
    writeFile(path("old.qel"), std::string(old.begin(), old.end()));
    EXPECT_EQ(load("old.qel"), 0);
    EXPECT_EQ(g_errorState.code, kErrFileMissing) << "the runner's error: the program is missing";
    EXPECT_EQ(g_errorState.fileName, "ZEVODER.EXE") << "the message names the converter";
    EXPECT_EQ(dumpDoc(), before);
    // Saying no to the question cancels.
    g_questionLog.answer = 1;
    // The converter is still missing, yet the error is now the cancel: the question comes before
    // the program is looked for.
    EXPECT_EQ(load("old.qel"), 0);
    EXPECT_EQ(g_errorState.code, kErrCancelled);
}

TEST_F(ConverterTest, AProtectedOlderDocumentAsksItsPasswordFirst) {
    Bytes old(FileSigTable[kFileKindDocV120].begin(), FileSigTable[kFileKindDocV120].begin() + kFileSigSize);
    old.resize(400, 0);
    DocPassword pw;
    setPasswordText(pw, "oldpass");
    // The hash of the right password sits in a little-endian word of the head, so a wrong one can
    // be refused without the converter, which is not installed here.
    storeLe16(&old[91], hashPassword(pw.text.data()));
    writeFile(path("old.qel"), std::string(old.begin(), old.end()));
    g_typedPassword = "wrong";
    EXPECT_EQ(load("old.qel"), 0);
    EXPECT_EQ(g_errorState.code, kErrBadPassword);
    EXPECT_TRUE(g_questionLog.questions.empty()) << "refused before the conversion is offered";
}

TEST_F(ConverterTest, TextFilesAskTheirReadingMethodAndCodeSet) {
    // Static, so that the hooks can write them without a capture; -1 means that a hook was not
    // called.
    static int preselected = -1;
    static int codeAsked = -1;
    g_openAsHooks.chooseReadMethod = [](int pre) {
        preselected = pre;
        return pre;
    };
    g_openAsHooks.askCodeSet = [](int current) {
        codeAsked = current;
        return current;
    };
    writeFile(path("plain.txt"), "plain English text\r\n");
    EXPECT_EQ(load("plain.txt"), 1);
    EXPECT_EQ(preselected, kOpenAsEnglish);
    EXPECT_EQ(codeAsked, -1) << "English text is read without a code set";
    writeFile(path("hangul.txt"), johab("한글 글") + "\r\n");
    EXPECT_EQ(load("hangul.txt"), 1);
    EXPECT_EQ(preselected, kOpenAsTextLines);
    EXPECT_EQ(codeAsked, kExtCodeJohab);
    // The line end closes the one paragraph and does not open an empty second one.
    EXPECT_EQ(ringTexts(curDocSlot().paraList).size(), 1u);

    // Without the interface no reading method can be chosen: the command is not available.
    resetOpenAsHooks();
    EXPECT_EQ(load("plain.txt"), 0);
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_STREQ(g_errorState.customText.data(), cmdNotAvailableText());
}

TEST_F(ConverterTest, AWorksheetGoesToTheImporterWithoutAReadingMethod) {
    static bool methodAsked = false;
    static OpenAsInfo imported;
    g_openAsHooks.chooseReadMethod = [](int pre) {
        methodAsked = true;
        return pre;
    };
    g_openAsHooks.importFile = [](const OpenAsInfo& info, int) {
        imported = info;
        return 1;
    };
    g_openAsHooks.askCodeSet = [](int current) { return current; };
    // A version record, one integer cell and the end record.
    writeFile(path("sheet.wk1"), std::string("\0\0\2\0\6\4\x0D\0\7\0\0\0\0\0\0\5\0\1\0\0\0", 21));
    EXPECT_EQ(load("sheet.wk1"), 1);
    EXPECT_FALSE(methodAsked);
    EXPECT_EQ(imported.kind, kOpenAsWorksheet);
    EXPECT_EQ(imported.flags, kOpenAsAskCodeSet) << "the Hangul code of its labels is asked";
    EXPECT_EQ(std::string(imported.label), johab("워크시트"));
    EXPECT_TRUE(g_questionLog.questions.empty());
}
} // namespace
} // namespace qel::test

// Plain-text files: the code guess against texts python3's own codecs wrote, the paragraph rules
// of the importer by table, and documents exported in each code set, read back by the importer
// and decoded by python3 and iconv.
#include "base/code_conv.h"
#include "base/unicode_map.h"
#include "core/para_list.h"
#include "storage/text_export.h"
#include "storage/text_import.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::test {
namespace {

// A Korean text of everyday words, with a Hanja, symbols and ASCII.
constexpr const char* kKoreanText = "이것은 한국어 문장입니다. 우리는 글을 쓰고 있다. 大韓 ※ 가격은 100원, ㄱ 끝";

// Goes back from TextCode to UTF-8. Expected strings are built by sending a literal through
// utf8ToText and then this, so they hold what the TextCode map makes of the text and not the raw
// literal.
std::string utf8Of(const std::vector<TextCode>& text) {
    return textToUtf8(text.data(), text.size());
}

// A ring of paragraphs of UTF-8 texts through the one TextCode map.
ParaNode* ringFromUtf8(const std::vector<std::string>& texts) {
    // The first paragraph opens the ring and each later one is linked behind `last`, which keeps
    // the order of `texts`. An empty vector gives nullptr, since no ring is ever started.
    ParaNode* head = nullptr;
    ParaNode* last = nullptr;
    for (const std::string& t : texts) {
        ParaNode* para = makePara(utf8ToText(t));
        if (!head)
            initParaRing(head = para);
        else
            linkParaAfter(last, para);
        last = para;
    }
    return head;
}

// Test files live in the scratch directory. Both readParas, which drives the reader alone, and
// docUtf8, which looks at the loaded document, show paragraphs through shownUtf8, so their results
// follow the same notation.
class TextFileTest : public DocFileFixture {
protected:
    // Runs a python3 program with the scratch directory as its first argument.
    void python(const std::string& program) {
        const std::string script = path("make.py");
        writeFile(script, program);
        // runAndRead hands back output, not an exit status, so the shell prints the status as
        // text. Stderr is merged in to put a Python traceback into the failure message. The
        // programs append file names straight to the first argument, so path("") has to end in a
        // separator.
        const std::string out = runAndRead("python3 " + script + " " + path("") + " 2>&1; echo rc=$?");
        ASSERT_NE(out.find("rc=0"), std::string::npos) << out;
    }

    // The paragraphs a reader makes of the bytes, as UTF-8 (control codes as <n>).
    static std::vector<std::string> readParas(const std::string& bytes, int flags, int codeSet = 0) {
        const Bytes data = bytesOf(bytes);
        // The source reads from `data`, so both must stay alive until the loop below has finished.
        MemoryBytes memory{data};
        TextParaReader reader(memory.source(), flags);
        std::array<uint8_t, kTextParaBufSize> buffer{};
        std::vector<std::string> paras;
        int tabs = 0;
        ParaNode* ring = nullptr;
        ParaNode* last = nullptr;
        // A count of zero means the text is over. A blank line must therefore give a nonzero
        // count, or the paragraphs after it would be lost.
        while (int count = reader.readTextPara(buffer, tabs)) {
            // The previous paragraph is passed in so the new one can be linked behind it; it is
            // null only in the first round, whose result is kept as the handle for freeing the
            // list.
            last = makeTextPara(last, flags, codeSet, buffer, count, tabs);
            if (!ring)
                ring = last;
            // The text is taken out as a string here, so the result does not depend on the ring
            // that is freed below.
            paras.push_back(shownUtf8(last));
        }
        if (ring)
            freeParaList(ring, kOwnerNone);
        return paras;
    }

    // The loop stops before the last unit of the paragraph, which is its end mark and not text. It
    // advances by getCodeLength because a control code can take several units, and stepping one by
    // one would read its payload as characters.
    static std::string shownUtf8(const ParaNode* para) {
        std::string shown;
        const TextCode* text = paraText(para);
        for (int i = 0; i < para->length - 1; i += getCodeLength(text[i])) {
            if (isCtrlCode(text[i]))
                shown += "<" + std::to_string(text[i]) + ">";
            else
                appendUtf8(shown, textCodeToUnicode(text[i]));
        }
        return shown;
    }

    // Every paragraph gets a "\n", the last one too, so a document of one empty paragraph gives
    // "\n". The list is circular, hence the test after the body: checking first would stop at the
    // head at once.
    static std::string docUtf8() {
        std::string all;
        const ParaNode* head = curDocSlot().paraList;
        const ParaNode* para = head;
        do {
            all += shownUtf8(para) + "\n";
            para = para->next;
        } while (para != head);
        return all;
    }
};

TEST_F(TextFileTest, GuessesTheCodeOfTextsPythonEncoded) {
    // The Korean line is written 20 times to give the guess enough to count, and the fixed seed 7
    // makes the random file the same on each run.
    python(std::string("import sys, random\n"
                       "d = sys.argv[1]\n"
                       "text = '") +
           kKoreanText +
           "\\r\\n' * 20\n"
           "open(d + 'johab.txt', 'wb').write(text.encode('johab'))\n"
           "open(d + 'ks.txt', 'wb').write(text.encode('euc_kr'))\n"
           "open(d + 'ascii.txt', 'wb').write(b'Plain English text.\\r\\nSecond line\\r\\n' * 20)\n"
           "r = random.Random(7)\n"
           "open(d + 'random.bin', 'wb').write(bytes(r.randrange(256) for _ in range(8000)))\n");
    struct Case {
        const char* file;
        int choice;
        const char* name;
        bool highBytes;
    };
    // Plain ASCII gets the same choice and name as Johab; only the high-byte flag, false there,
    // tells the two apart.
    for (const Case& c :
         {Case{"johab.txt", kGuessJohab, "ASC/KSSM", true}, Case{"ks.txt", kGuessKs, "ASC/KS", true},
          Case{"ascii.txt", kGuessJohab, "ASC/KSSM", false}, Case{"random.bin", kGuessAscii, "ASC/ENG", true}}) {
        SCOPED_TRACE(c.file);
        const char* name = nullptr;
        // Both outputs start with a wrong value, -1 and the opposite of the expected flag, so a
        // call that leaves one of them unset fails the checks.
        int choice = -1;
        bool high = !c.highBytes;
        ASSERT_TRUE(detectTextCode(name, path(c.file).c_str(), choice, &high));
        EXPECT_EQ(choice, c.choice);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(high, c.highBytes);
    }
    const char* name = nullptr;
    int choice = -1;
    EXPECT_FALSE(detectTextCode(name, path("missing.txt").c_str(), choice));
}

TEST_F(TextFileTest, ParagraphRulesOfTheImporter) {
    const std::string sixty(60, 'x');
    // With 3983 letters in front, the cut would fall between the two bytes of the Johab character.
    // The character has to move whole to the next paragraph, giving the letters alone and then
    // "가b".
    const std::string longLine(3983, 'a');
    const std::string ga = johab("가");
    struct Case {
        const char* what;
        std::string bytes;
        int flags;
        std::vector<std::string> paras;
    };
    // The two flag sets differ only in line mode, so the first two cases show its effect on the
    // same bytes: joined with a blank, or kept as two paragraphs.
    const int joined = kReadKeepTabs;
    const int lines = kReadKeepTabs | kReadLineMode;
    // Several cases work as pairs. Sixty letters without a period join the next line, while sixty
    // digits end the paragraph. In "ab\tc" the tab is either one code, <9>, or six blanks that
    // take the two letters to column 8. "one\n\n\ntwo" has three line ends, the first closing
    // "one" and the others leaving two empty paragraphs.
    const std::vector<Case> cases = {
        {"a long line without a period joins the next", sixty + "\r\nnext line\r\n", joined, {sixty + " next line"}},
        {"line mode keeps them apart", sixty + "\r\nnext line\r\n", lines, {sixty, "next line"}},
        {"a long line ending in a period ends the paragraph", sixty + ".\r\nnext\r\n", joined, {sixty + ".", "next"}},
        {"a short line ending in a comma is joined", "short,\r\n   more\r\n", joined, {"short, more"}},
        {"a long line of digits and signs ends the paragraph",
         std::string(60, '1') + "\nx\n",
         joined,
         {std::string(60, '1'), "x"}},
        {"a carriage return alone joins without a blank", sixty + "\rnext\r", joined, {sixty + "next"}},
        {"a kept tab in the third column is one tab code", "ab\tc\r\n", lines, {"ab<9>c"}},
        {"an unkept tab fills blanks to column 8", "ab\tc\r\n", kReadLineMode, {"ab      c"}},
        {"CR LF ends one paragraph, blank lines stay", "one\r\n\r\ntwo\r\n", joined, {"one", "", "two"}},
        {"blank lines of a line-feed file stay", "one\n\n\ntwo\n", joined, {"one", "", "", "two"}},
        {"Ctrl-Z ends the text", "one\r\ntwo\x1Athree\r\n", joined, {"one", "two"}},
        {"control characters become blanks",
         std::string("a\x01"
                     "b\r\n"),
         lines,
         {"a b"}},
        {"a lead byte before a line end is a blank", "a\xB0\r\nb\r\n", lines, {"a ", "b"}},
        {"the cut never splits a character", longLine + ga + "b\r\n", lines, {longLine, "가b"}},
        {"English reads code page 437",
         "\x9B\xB3\r\n",
         kReadLineMode | kReadSingleByte,
         {utf8Of({convPcCharToInt(0x9B), convPcCharToInt(0xB3)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readParas(c.bytes, c.flags), c.paras);
    }
}

TEST_F(TextFileTest, TwoByteTextsReadUnits) {
    // 가, tab, b, CR LF, 나, LF, form feed ends the text.
    const Units units = {utf8ToText("가")[0], 9, 'b', 13, 10, utf8ToText("나")[0], 10, 12, 'z', 13};
    // Units are stored low byte first, so 'b' becomes 62 00 and the CR LF pair 0D 00 0A 00. The
    // pair must end one paragraph without an empty one behind it, the tab becomes a single blank,
    // and the 'z' after the form feed must not appear.
    std::string bytes;
    for (TextCode u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    EXPECT_EQ(readParas(bytes, kReadTwoByte), (std::vector<std::string>{"가 b", "나"}));
}

TEST_F(TextFileTest, ExportedTextsDecodeWithPythonAndReadBack) {
    // The empty text in the middle checks that a blank paragraph survives both the export and the
    // import.
    const std::vector<std::string> texts = {kKoreanText, "", "second paragraph 漢字 ◆"};
    std::string expected;
    for (const std::string& t : texts)
        expected += utf8Of(utf8ToText(t)) + "\n";
    struct Case {
        int codeSet;
        const char* file;
        const char* codec;
        const char* iconv;
    };
    for (const Case& c :
         {Case{kExtCodeJohab, "doc.jo", "johab", "JOHAB"}, Case{kExtCodeKs, "doc.ks", "euc_kr", "EUC-KR"},
          Case{kExtCodeTwoByte, "doc.2b", nullptr, nullptr}}) {
        SCOPED_TRACE(c.file);
        // The ring is built anew in each round because the import at the end of the round replaces
        // the document.
        installDocRing(ringFromUtf8(texts));
        ASSERT_EQ(saveTextFile(path(c.file).c_str(), false, c.codeSet, false, false), 1);
        // No codec is given for the two-byte form, so its file is checked by its last two bytes,
        // the unit 0x1A stored low byte first.
        if (c.codec) {
            const std::string decoded = runAndRead("python3 -c \"import sys; sys.stdout.buffer.write(open(sys.argv[1], "
                                                   "'rb').read().decode(sys.argv[2]).encode('utf-8'))\" " +
                                                   path(c.file) + " " + c.codec);
            // Python reads and writes raw bytes, so equality also shows that lines end in a bare
            // "\n" and that nothing follows the last one.
            EXPECT_EQ(decoded, expected);
            EXPECT_EQ(runAndRead(std::string("iconv -f ") + c.iconv + " -t UTF-8 " + path(c.file)), expected);
        } else {
            const Bytes raw = readBytes(path(c.file));
            ASSERT_GE(raw.size(), 2u);
            EXPECT_EQ(raw[raw.size() - 2], 0x1A) << "the two-byte text ends with the unit 0x1A";
            EXPECT_EQ(raw[raw.size() - 1], 0);
        }
        // Read back the way it was written: one paragraph per line.
        ASSERT_EQ(importTextFile(path(c.file).c_str(), getTextReadFlags(kOpenAsTextLines, c.codeSet), c.codeSet, false),
                  1);
        EXPECT_EQ(docUtf8(), expected);
    }
}

TEST_F(TextFileTest, LayoutModeWritesIndentsAndEveryLine) {
    ParaNode* para = buildPara(utf8ToText("abcdef"), ParaLook{0, 0, 0, 0, 2, {}});
    // The paragraph has two line records, "abc" and "def", and only the first is indented.
    getLineRec(para, 0)->leftStart = 250; // two blanks
    getLineRec(para, 1)->leftStart = 0;
    installDocRing(ringOf({para}));
    // The same document is saved twice. With the layout flag set, each laid-out line gets its own
    // line and its indent as blanks; without it the paragraph is one line and the indent is
    // dropped.
    ASSERT_EQ(saveTextFile(path("laid.txt").c_str(), true, kExtCodeJohab, false, false), 1);
    EXPECT_EQ(readFile(path("laid.txt")), "  abc\ndef\n");
    ASSERT_EQ(saveTextFile(path("input.txt").c_str(), false, kExtCodeJohab, false, false), 1);
    EXPECT_EQ(readFile(path("input.txt")), "abcdef\n");
}

TEST_F(TextFileTest, OpeningATextFileAsksItsReadingAndCode) {
    // These are static so that the lambdas below can write to them without capturing anything.
    static int preselected = -1;
    static int codeDefault = -1;
    // Returns what was preselected, like a user who accepts the default, so the load goes on with
    // the importer's own proposal.
    g_openAsHooks.chooseReadMethod = [](int pre) {
        preselected = pre;
        return pre;
    };
    g_openAsHooks.askCodeSet = [](int current) {
        codeDefault = current;
        return current;
    };
    writeFile(path("plain.txt"), "Plain English text.\r\n");
    ASSERT_EQ(load("plain.txt"), 1);
    EXPECT_EQ(preselected, kOpenAsEnglish);
    EXPECT_EQ(docUtf8(), "Plain English text.\n");

    python(std::string("import sys\nopen(sys.argv[1] + 'ks.txt', 'wb').write(('") + kKoreanText +
           "\\r\\n' * 5).encode('euc_kr'))\n");
    // Cleared so that a value left by the first load cannot pass for the default offered in this
    // one.
    codeDefault = -1;
    ASSERT_EQ(load("ks.txt"), 1);
    EXPECT_EQ(preselected, kOpenAsTextLines);
    EXPECT_EQ(codeDefault, kExtCodeKs) << "the guessed code is the list's default";
    const std::string line = utf8Of(utf8ToText(kKoreanText));
    EXPECT_EQ(docUtf8().substr(0, line.size() + 1), line + "\n");

    // Esc in the code list cancels the load.
    g_openAsHooks.askCodeSet = [](int) { return -1; };
    // The -1 from the hook must stop the load with a return of 0 and the cancelled code, not be
    // taken as a code set.
    EXPECT_EQ(load("ks.txt"), 0);
    EXPECT_EQ(g_errorState.code, kErrCancelled);
}

} // namespace
} // namespace qel::test

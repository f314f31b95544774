// The KS-code text export read back by a reader of its own: python3's struct module takes the
// header apart, the page lengths cut the body into pages and every line must decode as EUC-KR.
// The documents are built through the model with their lines as the line breaker leaves them.
#include "tests/support/doc_file_support.h"
#include "tests/support/subprocess.h"

#include "base/file_ui_hooks.h"
#include "storage/ks_text_export.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qel::test {
namespace {

// Prints, for each file named, the header fields, the checks of the fixed bytes and every line of
// every page in hex; fails when a line does not decode as EUC-KR.
constexpr const char* kReader = R"(
import struct, sys
for name in sys.argv[1:]:
    print("file")
    data = open(name, 'rb').read()
    head, body = data[:512], data[512:]
    magic = head[0:2]
    code, count, lines, chars = struct.unpack_from('<4B', head, 15)
    lengths = struct.unpack_from('<156H', head, 200)
    fixed = head[62] == 6 and head[63:68] == b'\1' * 5 and head[70] == 1 and head[116] == 1
    known = set([0, 1, 15, 16, 17, 18, 62, 63, 64, 65, 66, 67, 70, 116])
    known |= set(range(25, 60)) | set(range(160, 180)) | set(range(200, 512))
    stray = [i for i in range(512) if i not in known and head[i] != 0]
    title = head[25:60].split(b'\0')[0]
    if len(title) == 35:
        title += head[160:180].split(b'\0')[0]
    print('magic', magic.hex())
    print('code', code)
    print('count', count)
    print('lines', lines)
    print('chars', chars)
    print('fixed', int(fixed and not stray))
    print('title', title.hex() or '-')
    print('size', len(body))
    print('lengths', *lengths)
    at = 0
    for page in range(count):
        text = body[at:at + lengths[page]]
        at += lengths[page]
        assert text.endswith(b'\r\n')
        for line in text[:-2].split(b'\r\n'):
            line.decode('euc_kr')
            print('line', page, line.hex() or '-')
    print('rest', body[at:].hex() or '-')
)";

struct KsFile {
    int code = -1;
    int count = -1;
    int lines = -1;
    int chars = -1;
    bool fixedBytes = false;
    std::string magic;
    std::string title;
    std::size_t bodySize = 0;
    std::vector<int> lengths;
    std::vector<std::vector<std::string>> pages;
    std::string rest; // body bytes no page length covers
};

std::string fromHex(const std::string& hex) {
    std::string bytes;
    if (hex == "-")
        return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string euckr(const char* utf8) {
    IconvOracle toKs("EUC-KR", "UTF-8");
    return toKs.convert(utf8).value();
}

struct TextRun {
    std::string utf8;
    int shape = 0;
};

class KsTextExportTest : public DocFileFixture {
protected:
    void SetUp() override {
        DocFileFixture::SetUp();
        registerMenuFont(0, johab("명조").c_str(), 0);
        registerMenuFont(0, johab("신고딕").c_str(), 0);
        curDocSlot().pageSetup.paperKind = kPaperKindA4;
        curDocSlot().pageSetup.landscape = 0;
    }

    static int shapeWith(void (*change)(CharShape&)) {
        CharShape shape = makeDefaultCharShape();
        change(shape);
        return internShape(shape);
    }

    // A paragraph of one line from runs of text in their shapes.
    static ParaNode* linePara(const std::vector<TextRun>& runs, uint8_t flags = 0) {
        Units units;
        ParaLook look;
        for (const TextRun& run : runs) {
            const Units part = unitsFromUtf8(run.utf8);
            units += part;
            look.shapes.insert(look.shapes.end(), part.size(), static_cast<int16_t>(run.shape));
        }
        look.shapes.push_back(0);
        look.flags = flags;
        return buildPara(units, look);
    }

    static void setDoc(const std::vector<ParaNode*>& paras) {
        ParaNode* head = ringOf(paras);
        installDocRing(head);
        renumberParas(head, head);
    }

    // A document of n one-line paragraphs "line 0", "line 1", ...
    static void setLines(int n) {
        std::vector<ParaNode*> paras;
        for (int i = 0; i < n; ++i)
            paras.push_back(linePara({{"line " + std::to_string(i)}}));
        setDoc(paras);
    }

    void exportTo(const std::string& name) {
        EXPECT_EQ(exportKsText(path(name).c_str(), curDocSlot().pageSetup, false), 0) << g_errorState.code;
        EXPECT_EQ(g_errorState.code, kErrNone);
    }

    // The files as the reader sees them, in one run of it.
    std::vector<KsFile> readFiles(const std::vector<std::string>& names) {
        std::vector<std::string> argv = {"python3", "-c", kReader};
        for (const std::string& name : names)
            argv.push_back(path(name));
        const ProgramResult result = runProgram(argv, {}, {}, 300000);
        EXPECT_EQ(result.exitCode, 0) << "the reader failed: a line is no EUC-KR text";
        std::vector<KsFile> files;
        std::istringstream in(result.output);
        std::string key;
        while (in >> key) {
            if (key == "file") {
                files.emplace_back();
                continue;
            }
            if (files.empty())
                break;
            KsFile& file = files.back();
            if (key == "magic") {
                in >> file.magic;
            } else if (key == "code") {
                in >> file.code;
            } else if (key == "count") {
                in >> file.count;
            } else if (key == "lines") {
                in >> file.lines;
            } else if (key == "chars") {
                in >> file.chars;
            } else if (key == "fixed") {
                int ok = 0;
                in >> ok;
                file.fixedBytes = ok == 1;
            } else if (key == "title") {
                std::string hex;
                in >> hex;
                file.title = fromHex(hex);
            } else if (key == "size") {
                in >> file.bodySize;
            } else if (key == "lengths") {
                for (int i = 0; i < kKsMaxPages; ++i) {
                    int length = 0;
                    in >> length;
                    file.lengths.push_back(length);
                }
            } else if (key == "line") {
                std::size_t page = 0;
                std::string hex;
                in >> page >> hex;
                file.pages.resize(std::max(file.pages.size(), page + 1));
                file.pages[page].push_back(fromHex(hex));
            } else if (key == "rest") {
                std::string hex;
                in >> hex;
                file.rest = fromHex(hex);
            }
        }
        files.resize(names.size());
        return files;
    }

    KsFile exportAndRead() {
        exportTo("out.kwp");
        return readFiles({"out.kwp"}).front();
    }

    // The only line of a one-line document, exported to `name`.
    void exportLine(const std::vector<TextRun>& runs, const std::string& name) {
        setDoc({linePara(runs)});
        exportTo(name);
    }
};

TEST_F(KsTextExportTest, TheHeaderDescribesTheBodyAndTheTextIsKs) {
    std::string title = johab("보고서 제목");
    std::copy(title.begin(), title.end(), curDocSlot().pageSetup.title.begin());
    setDoc({linePara({{"가나 text@mail"}}), linePara({{"한글"}})});
    const KsFile file = exportAndRead();
    EXPECT_EQ(file.magic, "1a1a");
    EXPECT_TRUE(file.fixedBytes) << "the constant bytes, and zero everywhere else";
    EXPECT_EQ(file.code, 1);
    EXPECT_EQ(file.lines, 62);
    EXPECT_EQ(file.chars, 96);
    EXPECT_EQ(file.title, euckr("보고서 제목"));
    EXPECT_EQ(file.count, 1);
    EXPECT_EQ(file.lengths[0], static_cast<int>(file.bodySize));
    ASSERT_EQ(file.pages.size(), 1u);
    // An at sign is written twice.
    EXPECT_EQ(file.pages[0], (std::vector<std::string>{euckr("가나 text@@mail"), euckr("한글")}));
    EXPECT_TRUE(file.rest.empty());
}

TEST_F(KsTextExportTest, PaperKindAndOrientationGiveTheCodeAndThePageOfText) {
    struct Case {
        int kind;
        bool landscape;
        int code;
        int lines;
        int chars;
    };
    const Case cases[] = {
        {0, false, 6, 66, 80},
        {0, true, 0, 42, 144},
        {1, false, 7, 66, 160},
        {1, true, 2, 52, 160},
        {2, false, 1, 62, 96},
        {2, true, 0, 42, 144},
        {3, false, 1, 62, 96},
        {3, true, 0, 42, 144},
        {4, false, 5, 52, 96},
        {4, true, 4, 36, 128},
        {5, false, 3, 76, 128},
        {5, true, 2, 52, 160},
        {6, false, 1, 62, 96},
        {6, true, 0, 42, 144},
        // Legal (15300 x 25200) and A3 (21047 x 29763): lines of 250 units, characters of 125 units
        // upright; turned, the lines across the width and twice the lines along the length.
        {7, false, 8, 100, 122},
        {7, true, 8, 61, 200},
        {8, false, 8, 119, 168},
        {8, true, 8, 84, 238},
    };
    setLines(1);
    std::vector<std::string> names;
    for (const Case& c : cases) {
        curDocSlot().pageSetup.paperKind = static_cast<uint8_t>(c.kind);
        curDocSlot().pageSetup.landscape = c.landscape;
        names.push_back("paper" + std::to_string(names.size()) + ".kwp");
        exportTo(names.back());
    }
    const std::vector<KsFile> files = readFiles(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Case& c = cases[i];
        const KsFile& file = files[i];
        SCOPED_TRACE("paper kind " + std::to_string(c.kind) + (c.landscape ? " landscape" : " portrait"));
        EXPECT_EQ(file.code, c.code);
        EXPECT_EQ(file.lines, c.lines);
        EXPECT_EQ(file.chars, c.chars);
    }
}

TEST_F(KsTextExportTest, AttributesBecomeEscapesOrMarkerPairs) {
    const int bold = shapeWith([](CharShape& s) { s.attributes = kAttrBold; });
    const int underline = shapeWith([](CharShape& s) { s.attributes = kAttrUnderline; });
    const int underlineBold = shapeWith([](CharShape& s) { s.attributes = kAttrUnderline | kAttrBold; });
    const int shade = shapeWith([](CharShape& s) { s.shadeRatio = 30; });
    const int reverse = shapeWith([](CharShape& s) { s.charColour = 7; });
    const int fullShade = shapeWith([](CharShape& s) { s.shadeRatio = 100; });
    const int gothic = shapeWith([](CharShape& s) { s.fonts[0] = 1; });
    const int small = shapeWith([](CharShape& s) { s.size = 200; });
    const int narrow = shapeWith([](CharShape& s) { s.widthRatios[0] = 70; });
    const int large = shapeWith([](CharShape& s) { s.size = 375; });
    const std::string x90(90, 'x');
    struct Case {
        const char* what;
        std::vector<TextRun> runs;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a bold word on its own line", {{"bold", bold}}, "@Ebold@F"},
        {"underline between two blanks on each side keeps the length",
         {{"ab  "}, {"word", underline}, {"  cd"}},
         "ab\xA1\xF6word\xA1\xF7"
         "cd"},
        {"underline with one blank on each side", {{"ab "}, {"word", underline}, {" cd"}}, "ab @-1word@-0 cd"},
        {"underline up to the line's end", {{"ab  "}, {"word", underline}}, "ab\xA1\xF6word\xA1\xF7"},
        {"shade",
         {{"a  "}, {"b", shade}, {"  c"}},
         "a\xA1\xE5"
         "b\xA1\xE4"
         "c"},
        {"shade without room", {{"a "}, {"b", shade}, {" c"}}, "a @z1b@z0 c"},
        {"reverse by colour", {{"a "}, {"b", reverse}}, "a @r1b@r0"},
        {"reverse by full shade", {{"a "}, {"b", fullShade}}, "a @r1b@r0"},
        {"Gothic, its leading blanks left out", {{"  word", gothic}}, "\xA1\xF4word\xA1\xF5"},
        {"Gothic without room", {{"a "}, {"word", gothic}, {" b"}}, "a @m1word@m0 b"},
        {"small by size", {{"a "}, {"b", small}}, "a @s-b@s0"},
        {"small by width at 10 points", {{"a "}, {"b", narrow}}, "a @s-b@s0"},
        {"large", {{"a "}, {"b", large}}, "a @s1b@s0"},
        {"underline first, then bold inside it",
         {{"a "}, {"b", underlineBold}, {"c", underline}, {" d"}},
         "a @E@-1b@Fc@-0 d"},
        {"a line of blanks drops its bold", {{"   ", bold}}, "   "},
        // Once escapes make the line longer than a line of the paper, the rest are left out.
        {"escapes stop at the line width", {{x90 + " "}, {"b", bold}, {" "}, {"d", bold}}, x90 + " @Eb@F d"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        names.push_back("line" + std::to_string(names.size()) + ".kwp");
        exportLine(c.runs, names.back());
    }
    const std::vector<KsFile> files = readFiles(names);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_EQ(files[i].pages.size(), 1u);
        EXPECT_EQ(files[i].pages[0], std::vector<std::string>{cases[i].expected});
    }
}

TEST_F(KsTextExportTest, TwentyPointCharactersMarkTheLineAbove) {
    const int doubled = shapeWith([](CharShape& s) { s.size = 500; });
    const int narrowTall = shapeWith([](CharShape& s) {
        s.size = 500;
        s.widthRatios[0] = 50;
    });
    const int bold = shapeWith([](CharShape& s) { s.attributes = kAttrBold; });
    const std::string ga = euckr("가");
    const std::string blanks96(96, ' ');

    // Wide: the character's bytes after as many 0x0B, and 0x0B above every column it now takes;
    // the line above is padded to the width of the paper's line.
    setDoc({linePara({{"abcdef"}}), linePara({{"x"}, {"가", doubled}})});
    KsFile file = exportAndRead();
    ASSERT_EQ(file.pages.size(), 1u);
    EXPECT_EQ(file.pages[0],
              (std::vector<std::string>{"a" + std::string(4, '\x0B') + "f" + blanks96.substr(6), "x\x0B\x0B" + ga}));

    // Narrow: only the line above gets 0x12, and never over a blank.
    setDoc({linePara({{"abcdef"}}), linePara({{"x"}, {"A ", narrowTall}})});
    file = exportAndRead();
    ASSERT_EQ(file.pages.size(), 1u);
    EXPECT_EQ(file.pages[0], (std::vector<std::string>{"a\x12"
                                                       "cdef" +
                                                           blanks96.substr(6),
                                                       "xA "}));

    // Escapes put into the line move the marks above with their characters.
    setDoc({linePara({{"abcdef"}}), linePara({{"x", bold}, {"가", doubled}})});
    file = exportAndRead();
    ASSERT_EQ(file.pages.size(), 1u);
    EXPECT_EQ(file.pages[0], (std::vector<std::string>{"  a  " + std::string(4, '\x0B') + "f" + blanks96.substr(6),
                                                       "@Ex@F\x0B\x0B" + ga}));

    // The first line of a page has no line above on its page.
    setDoc({linePara({{"가", doubled}})});
    file = exportAndRead();
    ASSERT_EQ(file.pages.size(), 1u);
    EXPECT_EQ(file.pages[0], (std::vector<std::string>{"\x0B\x0B" + ga}));
}

TEST_F(KsTextExportTest, PagesEndAfterTheirLinesAndAtBreaks) {
    // Exactly one full page of A4 (62 lines).
    setLines(62);
    KsFile file = exportAndRead();
    EXPECT_EQ(file.count, 1);
    EXPECT_EQ(file.lengths[0], static_cast<int>(file.bodySize));
    EXPECT_EQ(file.lengths[1], 0);
    ASSERT_EQ(file.pages.size(), 1u);
    EXPECT_EQ(file.pages[0].size(), 62u);
    EXPECT_EQ(file.pages[0].back(), "line 61");

    setLines(63);
    file = exportAndRead();
    EXPECT_EQ(file.count, 2);
    ASSERT_EQ(file.pages.size(), 2u);
    EXPECT_EQ(file.pages[0].size(), 62u);
    EXPECT_EQ(file.pages[1], std::vector<std::string>{"line 62"});
    EXPECT_EQ(file.lengths[0] + file.lengths[1], static_cast<int>(file.bodySize));

    // A paragraph with a page or column break ends its page; one more line follows.
    for (uint8_t flag : {kParaPageBreak, kParaColumnBreak}) {
        setDoc({linePara({{"one"}}), linePara({{"two"}}, flag), linePara({{"three"}})});
        file = exportAndRead();
        EXPECT_EQ(file.count, 2);
        EXPECT_EQ(file.pages, (std::vector<std::vector<std::string>>{{"one", "two"}, {"three"}}));
    }

    // A break on the last paragraph leaves no empty page behind.
    setDoc({linePara({{"one"}}, kParaPageBreak)});
    file = exportAndRead();
    EXPECT_EQ(file.count, 1);
}

TEST_F(KsTextExportTest, TheLinesOfAParagraphAreThoseOfItsLayout) {
    ParaLook look;
    look.lines = 3;
    setDoc({buildPara(unitsFromUtf8("aaabbbccc"), look)});
    const KsFile file = exportAndRead();
    ASSERT_EQ(file.pages.size(), 1u);
    EXPECT_EQ(file.pages[0], (std::vector<std::string>{"aaa", "bbb", "ccc"}));
}

TEST_F(KsTextExportTest, LineDrawingSymbolsBecomeSingleBytesByShape) {
    // Line style 0 and line style 6 (the last): shapes 0 to 10 give the same bytes.
    Units units;
    for (TextCode code = 0x3013; code < 0x3013 + 11; ++code)
        units.push_back(code);
    for (TextCode code = 0x3013 + 66; code <= 0x305F; ++code)
        units.push_back(code);
    setDoc({buildPara(units, ParaLook{})});
    const KsFile file = exportAndRead();
    ASSERT_EQ(file.pages.size(), 1u);
    const std::string shapes = "\x01\x16\x02\x19\x10\x17\x03\x15\x04\x06\x05";
    EXPECT_EQ(file.pages[0], std::vector<std::string>{shapes + shapes});
}

TEST_F(KsTextExportTest, TablesPicturesAndNotesLeaveNoTrace) {
    buildFixtureDoc();
    const KsFile file = exportAndRead();
    std::string all;
    for (const auto& page : file.pages)
        for (const std::string& line : page)
            all += line + "\n";
    // Captions, cell texts and note texts live in the codes' payloads: none reaches the file.
    EXPECT_EQ(all.find(euckr("그림 캡션")), std::string::npos);
    EXPECT_EQ(all.find(euckr("묻은 그림")), std::string::npos);
    // The paragraph of frames alone is an empty line; no byte of a code is written.
    EXPECT_NE(all.find("\n\n"), std::string::npos);
    for (char c : all)
        EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 || c == '\n') << int(c);
    EXPECT_NE(all.find(euckr(" 끝")), std::string::npos);
}

TEST_F(KsTextExportTest, PastTheHeadersLastPageSlotNothingIsWrittenIntoTheBody) {
    // 160 pages of 62 lines: the first 156 pages are recorded, the count stays at 156 and the body
    // holds every page after the header.
    setLines(160 * 62);
    const KsFile file = exportAndRead();
    EXPECT_EQ(file.count, kKsMaxPages);
    ASSERT_EQ(file.lengths.size(), static_cast<std::size_t>(kKsMaxPages));
    int recorded = 0;
    for (int length : file.lengths) {
        EXPECT_GT(length, 0);
        recorded += length;
    }
    EXPECT_EQ(file.rest.size(), file.bodySize - static_cast<std::size_t>(recorded));
    EXPECT_EQ(std::count(file.rest.begin(), file.rest.end(), '\n'), 4 * 62);
    EXPECT_EQ(file.pages.back().back(), "line " + std::to_string(156 * 62 - 1));
}

TEST_F(KsTextExportTest, AFileThatCannotBeCreatedGivesMinusOne) {
    setLines(1);
    EXPECT_EQ(exportKsText(path("missing/out.kwp").c_str(), curDocSlot().pageSetup, false), -1);
    EXPECT_NE(g_errorState.code, kErrNone);
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(KsTextExportTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
    setLines(1);
    writeFile(path("old.kwp"), "old");
    int questions = 0;
    static int* asked = &questions;
    g_fileUiHooks.askYesNo = [](const std::string&, int) {
        ++*asked;
        return 1; // no
    };
    EXPECT_EQ(exportKsText(path("old.kwp").c_str(), curDocSlot().pageSetup, true), -1);
    EXPECT_EQ(questions, 1);
    std::ifstream in(path("old.kwp"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

} // namespace
} // namespace qel::test

// Writes the seed inputs of the document, font file and office-file fuzz targets with the program's
// own writers: documents saved by the document writer in each version, plain, compressed and with a
// password, one with a picture embedded in it that the picture readers decode, font files written by
// the font writer with each kind of glyph lookup, and recent-files histories written by the history
// writer, with and without the whole list after the record (the office-file target is given the
// bytes after the file's signature). make_corpus.sh runs it; its output is committed under
// corpus/<target>/.
//
//   fuzz_seed_writer <doc seed dir> <font seed dir> <history seed dir>
#include "base/byte_order.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/temp_registry.h"
#include "devtools/font_writer.h"
#include "render/print/pic_encoders.h"
#include "storage/doc_summary.h"
#include "storage/file_history.h"
#include "storage/file_names.h"
#include "storage/typed_file.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/private_dir.h"
#include "tests/support/sample_fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {
namespace {

using namespace fontfile;
using namespace fontwriter;
using namespace literals;

std::string g_docDir;
std::string g_fontDir;
std::string g_historyDir;

// The family name the fuzz target reads back from the header.
constexpr const char* kFamily = "Seed Family";

struct DocSeed {
    const char* name;
    int mode;
    bool compress;
    const char* password;  // the fuzz target types "secret1" when asked
    bool everyFeature;     // the fixture document with every paragraph feature and code kind
    bool embedded = false; // a letter with a picture embedded in the document
    // The next file the page set-up chains to, numbering on into it; the render target saves its
    // input as "input.qel" and again as "next.qel".
    const char* next = "";
};

// A 16 x 16 black-and-white PCX picture of checks, run-length coded.
std::string checkedPcx() {
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 0x0A; // PCX
    bytes[1] = 5;    // version
    bytes[2] = 1;    // run-length coded
    bytes[3] = 1;    // bits per pixel
    storeLe16(&bytes[8], 15);
    storeLe16(&bytes[10], 15);
    storeLe16(&bytes[12], 72);
    storeLe16(&bytes[14], 72);
    bytes[16 + 3] = bytes[16 + 4] = bytes[16 + 5] = 255; // colour 1 white
    bytes[65] = 1;                                       // planes
    storeLe16(&bytes[66], 2);
    storeLe16(&bytes[68], 1);
    for (int row = 0; row < 16; ++row) {
        const uint8_t pattern = (row / 4) % 2 ? 0xF0 : 0x0F;
        const uint8_t line[2] = {pattern, pattern};
        appendPcxRow(bytes, line, 2);
    }
    return std::string(bytes.begin(), bytes.end());
}

// The picture becomes a file of the temporary directory that the document embeds when saved.
void embedPictureFirst(const std::string& bytes) {
    std::string name;
    ASSERT_EQ(makeTempName(installDir(kDirTemp) + "qel", name, ".pcx"), 0);
    noteOwnTempFile(name);
    std::ofstream(name, std::ios::binary) << bytes;
    PictureObj* picture = insertPictureFirst(newPictureFrame(name, 100, 100, 1200, 1200));
    ASSERT_NE(picture, nullptr);
    picture->storageKind = kPictureInTempFile;
}

class DocSeedWriter : public DocFileFixture, public ::testing::WithParamInterface<DocSeed> {};

TEST_P(DocSeedWriter, Writes) {
    const DocSeed& c = GetParam();
    if (c.everyFeature) {
        buildFixtureDoc();
    } else if (c.embedded) {
        installDocRing(ringOf({buildPara(unitsFromUtf8("묻은 그림이 든 편지"), ParaLook{})}));
        placeCursor(curDocSlot().paraList, 0);
        embedPictureFirst(checkedPcx());
    } else {
        Units first = unitsFromUtf8("한글 문서 ");
        first += codeUnits(kCodeTab, {1200});
        first += unitsFromUtf8("English 123.");
        installDocRing(ringOf({buildPara(first, ParaLook{}), buildPara(unitsFromUtf8("둘째 문단"), ParaLook{})}));
        placeCursor(curDocSlot().paraList, 0);
    }
    if (*c.next) {
        PageSetup& setup = curDocSlot().pageSetup;
        setup.nextDoc.fill(0);
        std::snprintf(setup.nextDoc.data(), setup.nextDoc.size(), "%s", c.next);
        setup.continuePageNumbers = 1;
        setup.continueFootnoteNumbers = 1;
    }
    g_config.set(cfg::kCompress, c.compress);
    if (*c.password) {
        DocSlot& slot = curDocSlot();
        setPasswordText(slot.password, c.password);
        slot.pageSetup.passwordMarker = hashPassword(slot.password.text.data());
        slot.pageSetup.blockFlag = makeScrambleKey(slot.password.text.data());
    }
    const std::string file = g_docDir + "/" + c.name;
    ASSERT_EQ(saveDocFile(file.c_str(), c.mode, kFileKindDocV300, false, false), 1) << g_errorState.code;
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, DocSeedWriter,
    ::testing::Values(DocSeed{"small_v300.qel", kSaveDoc, false, "", false},
                      DocSeed{"small_v300_compressed.qel", kSaveDoc, true, "", false},
                      DocSeed{"small_v300_password.qel", kSaveDoc, false, "secret1", false},
                      DocSeed{"small_v210.qel", kSaveV210, false, "", false},
                      DocSeed{"small_v200_password.qel", kSaveV200, false, "secret1", false},
                      DocSeed{"features_v300.qel", kSaveDoc, false, "", true},
                      DocSeed{"picture_v300.qel", kSaveDoc, false, "", false, true},
                      DocSeed{"chain_self_v300.qel", kSaveDoc, false, "", false, false, "input.qel"},
                      DocSeed{"chain_next_v300.qel", kSaveDoc, false, "", false, false, "next.qel"}));

// A triangle of the em square.
std::vector<uint8_t> triangleProgram() {
    OutlineProgram p;
    p.moveBy(100, 0);
    p.lineBy(800, 0);
    p.lineBy(-400, 700);
    p.close();
    p.end();
    return p.bytes();
}

// Latin 'A'..'H': a stored 8-pixel size with a glyph box each and one missing glyph, a stored
// 12-pixel size with one box for the group, and an outline size.
FontDescription latinFont() {
    FontDescription f;
    f.familyName = kFamily;
    f.fontName = "Seed Latin";
    f.languageMask = 1 << kLangEnglish;
    f.widths.push_back({'A', 'H', 0, {600}});
    f.widths.push_back({'a', 'c', 1, {500, 550, 600}});

    Group stored;
    stored.flags = kLookupRange;
    stored.first = 'A';
    stored.last = 'D';
    stored.glyphs = {{true, {1, 7, 6, 7}, glyphRows(6, 7, 0xFC)},
                     {false, {}, {}},
                     {true, {0, 5, 9, 5}, glyphRows(9, 5, 0xA5)},
                     {true, {0, 6, 4, 6}, glyphRows(4, 6, 0x90)}};
    Group common;
    common.flags = kLookupRange | kGroupCommonBox | kGroupNoBaseline;
    common.first = 'A';
    common.last = 'H';
    common.box = {1, 10, 8, 10};
    for (int i = 0; i < 8; ++i)
        common.glyphs.push_back({true, {}, glyphRows(8, 10, static_cast<uint8_t>(0x11 * i))});
    Group outline;
    outline.flags = kLookupRange | kGroupNoBaseline;
    outline.first = 'A';
    outline.last = 'H';
    outline.em = 1000;
    for (int i = 0; i < 8; ++i)
        outline.glyphs.push_back({true, {100, 800, 800, 800}, triangleProgram()});
    f.sizes = {SizeClass{100, 1, {outline}}, SizeClass{8, kSizeKindBitmap, {stored}},
               SizeClass{12, kSizeKindBitmap, {common}}};
    return f;
}

// Codes found through a sorted code list, in a Hangul font.
FontDescription codeListFont() {
    FontDescription f = latinFont();
    f.languageMask = 1 << kLangHangul;
    Group list;
    list.flags = kLookupCodeList;
    list.first = 0x9000;
    list.last = 0x9100;
    list.tableNumber = 1;
    list.tableBody = codeListTable({0x9000, 0x9050, 0x9100});
    list.glyphs.assign(3, {true, {0, 1, 8, 1}, {0x11}});
    f.sizes[1].groups = {list};
    return f;
}

TEST(SeedFonts, Fonts) {
    FontDescription scrambled = latinFont();
    scrambled.scrambleName = kScrambleNameA;
    scrambled.scramble = kScrambleA;
    const std::pair<const char*, FontDescription> fonts[] = {
        {"latin.huf", latinFont()},
        {"composed.huf", composedSampleFont(kLookupComposed, kFamily, "Seed Composed")},
        {"composed_moved.huf", composedSampleFont(kLookupComposedMoved, kFamily, "Seed Composed")},
        {"code_list.huf", codeListFont()},
        {"latin_scrambled.huf", scrambled},
    };
    for (const auto& [name, font] : fonts) {
        const std::vector<uint8_t> bytes = writeFontFile(font);
        std::ofstream(g_fontDir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

// Histories as the program leaves them: documents with titles, one waiting for its auto-saved
// copy; a full list; and a list holding a name too long for the record, which the whole list
// after the record keeps.
TEST_F(DocFileFixture, Histories) {
    const PrivateDir scratch("history");
    ASSERT_TRUE(scratch.made());
    const std::string user = scratch.path() + "/";
    g_dirTable.dirs[kDirUser] = user;
    const std::string longName = "/home/user/" + std::string(90, 'd') + "/report.qel";
    std::vector<std::pair<std::string, int>> full;
    for (int i = 1; i <= kHistoryEntries; ++i)
        full.emplace_back("/a/" + std::to_string(i) + ".qel", i % 4 ? kHistoryClosed : kHistoryAutoSaved);
    const struct {
        const char* name;
        std::vector<std::pair<std::string, int>> oldestFirst;
    } histories[] = {
        {"history_record.bin",
         {{"/home/user/letter.qel", kHistoryClosed},
          {"/home/user/report.qel", kHistoryAutoSaved},
          {"noname01.qel", kHistoryAutoSaved}}},
        {"history_full.bin", full},
        {"history_long_name.bin",
         {{"/home/user/letter.qel", kHistoryClosed},
          {longName, kHistoryAutoSaved},
          {"/home/user/x.qel", kHistoryClosed}}},
    };
    int entries = 0;
    for (const auto& history : histories) {
        resetFileHistory();
        // Every other document has a title.
        for (const auto& [name, mark] : history.oldestFirst) {
            ++entries;
            setSummaryTitle(curDocSlot().summary, entries % 2 ? "제목 "_jh + std::to_string(entries) : "");
            addToHistory(name, mark);
        }
        ASSERT_TRUE(saveFileHistory());
        std::ifstream in(user + kHistoryFileName, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto& sig = FileSigTable[kFileKindHistory];
        ASSERT_GT(bytes.size(), kFileSigSize);
        ASSERT_EQ(bytes.compare(0, kFileSigSize, reinterpret_cast<const char*>(sig.data()), kFileSigSize), 0);
        std::ofstream(g_historyDir + "/" + history.name, std::ios::binary) << bytes.substr(kFileSigSize);
    }
}

} // namespace
} // namespace qel::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <doc seed dir> <font seed dir> <history seed dir>\n", argv[0]);
        return 2;
    }
    // The fixtures work in a scratch directory of their own.
    qel::test::g_docDir = std::filesystem::absolute(argv[1]).string();
    qel::test::g_fontDir = std::filesystem::absolute(argv[2]).string();
    qel::test::g_historyDir = std::filesystem::absolute(argv[3]).string();
    return RUN_ALL_TESTS();
}

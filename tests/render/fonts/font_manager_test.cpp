/*
 * Drives the font manager through a procedural driver whose files are described in memory, and
 * compares its answers with worked numbers. Data passes through the tests in a fixed order: a
 * driver is registered, families name it, menu fonts number the families, files are opened, and
 * widths are then asked for by code, font number, attributes and size. The tests share the global
 * registry g_fontMgr and the driver state behind proceduralFont(), so a file has to be described
 * before the family that uses it is opened. Later tests put paragraph text and character shapes on
 * top and check that widths kept from earlier calls never answer for another shape or an older
 * registry.
 */
#include "render/fonts/font_manager.h"

#include "base/hangul_fields.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/char_metrics.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "tests/support/font_fixture.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qel {
namespace {

using namespace qel::test;
using namespace literals;

// Bit 15 (and the blank) Hangul, bit 14 Hanja, none of bits 10-13 Latin, 0x1Fxx Japanese, up to
// 0x1EFF other scripts, up to 0x37FF symbols, above that the user's own characters.
TEST(CodeLangTest, ClassifiesByTheHighBitsOfTheCode) {
    struct Case {
        TextCode code;
        int language;
    };
    // Several pairs sit on both sides of a border: 0x03FF and 0x0400, 0x1EFF and 0x1F00, 0x37FF
    // and 0x3800. Others fix which test comes first: 0xFFFF has bit 14 set as well but is Hangul,
    // and 0x7D97 is Hanja although its lower bits alone, 0x3D97, would fall in the user range.
    const Case cases[] = {
        {32, kLangHangul},       {0x8861, kLangHangul},  {0xFFFF, kLangHangul},  {'A', kLangEnglish},
        {0x03FF, kLangEnglish},  {0x4123, kLangHanja},   {0x7D97, kLangHanja},   {0x1F41, kLangJapanese},
        {0x1F00, kLangJapanese}, {0x1E00, kLangForeign}, {0x1EFF, kLangForeign}, {0x0400, kLangForeign},
        {0x2000, kLangSymbol},   {0x37FF, kLangSymbol},  {0x3900, kLangUser},    {0x3800, kLangUser},
        {0x3F00, kLangUser},     {0x2F00, kLangSymbol},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getCodeLang(c.code), c.language) << std::hex << c.code;
}

TEST(CodeLangTest, JamoNumbersFollowTheFieldTables) {
    struct Case {
        TextCode code;
        int initial, medial, final;
    };
    // The jamo number is not simply the field less one. Initial fields 1 and 20 give 0 and 19, yet
    // field 0 gives 20 and field 21 stays 21; final fields 1 and 17 give 0 and 16, yet 18 gives
    // 29. Medial field 8 gives -1, so a caller that indexes a table by the medial number has to
    // test for it.
    const Case cases[] = {
        {hangul::makeCode(0, 3, 0), 20, 1, 28},     {hangul::makeCode(1, 2, 1), 0, 0, 0},
        {hangul::makeCode(20, 29, 17), 19, 21, 16}, {hangul::makeCode(21, 8, 18), 21, -1, 29},
        {hangul::makeCode(31, 31, 31), 31, 26, 31}, {hangul::makeCode(2, 17, 30), 1, 22, 30},
    };
    for (const Case& c : cases) {
        JamoNumbers j = getJamoNumbers(c.code);
        EXPECT_EQ(j.initial, c.initial) << std::hex << c.code;
        EXPECT_EQ(j.medial, c.medial) << std::hex << c.code;
        EXPECT_EQ(j.final, c.final) << std::hex << c.code;
    }
}

using FontDriverTest = FontFixture;

TEST_F(FontDriverTest, SecondDriverOfTheSameNameIsRefusedAndTheFirstStays) {
    FontDriver* first = findFontDriver("proc");
    ASSERT_NE(first, nullptr);
    // The refused call carries a different path, so the unchanged pointer and the stored "/fonts/"
    // below show together that the entry was neither replaced nor edited in place.
    EXPECT_EQ(addFontDriver("proc", kProceduralDriverFile, "/elsewhere"), 0);
    EXPECT_EQ(findFontDriver("proc"), first);
    EXPECT_STREQ(first->path.data(), "/fonts/");
    EXPECT_EQ(g_fontMgr.drivers.size(), 1u);
}

// The stored path holds at most 80 characters, and the separator has to fit inside that limit.
TEST_F(FontDriverTest, DriverPathsEndInASeparatorUnlessEightyLong) {
    struct Case {
        std::string path;
        std::string stored;
    };
    // The three lengths straddle the limit: 79 characters leave room for the separator and become
    // 80, 80 leave none and are stored bare, and 90 are cut to the first 80 with no separator
    // added.
    const std::string seventyNine(79, 'p'), eighty(80, 'q'), ninety(90, 'r');
    const Case cases[] = {
        {"/usr/fonts", "/usr/fonts/"},
        {"/usr/fonts/", "/usr/fonts/"},
        {"c:\\fonts\\", "c:\\fonts\\"},
        {"c:", "c:"},
        {"", "/"},
        {seventyNine, seventyNine + "/"},
        {eighty, eighty},
        {ninety, ninety.substr(0, 80)},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A driver name already in use is refused, so each case registers under a fresh name, d0
        // for the first and d7 for the last.
        std::string name = "d" + std::to_string(n++);
        ASSERT_EQ(addFontDriver(name.c_str(), kProceduralDriverFile, c.path.c_str()), 1);
        EXPECT_EQ(std::string(findFontDriver(name.c_str())->path.data()), c.stored) << c.path;
    }
}

// Both names start with the same 32 bytes and differ after them, in length too: 40 against 41.
// They count as one name in the lookup and in the duplicate check, so names need to differ within
// their first 32 bytes.
TEST_F(FontDriverTest, NamesAreComparedOverThirtyTwoBytes) {
    std::string longName(40, 'n');
    ASSERT_EQ(addFontDriver(longName.c_str(), kProceduralDriverFile, "/"), 1);
    std::string sameStart = std::string(32, 'n') + "different";
    EXPECT_NE(findFontDriver(sameStart.c_str()), nullptr);
    EXPECT_EQ(addFontDriver(sameStart.c_str(), kProceduralDriverFile, "/"), 0);
}

TEST_F(FontDriverTest, UnknownDriverFilesAndFailingInitialisersRegisterNothing) {
    EXPECT_EQ(addFontDriver("other", "other.fdr", "/"), 0);
    // The procedural driver's initialiser now reports this text as its failure. It is set after
    // the unknown file has been tried, so the two refusals have separate causes.
    proceduralFont().initError = "no font memory";
    EXPECT_EQ(addFontDriver("failing", kProceduralDriverFile, "/"), 0);
    EXPECT_EQ(findFontDriver("other"), nullptr);
    EXPECT_EQ(findFontDriver("failing"), nullptr);
    // The one driver left is the fixture's "proc"; a failed registration must not leave a
    // half-filled entry in the list.
    EXPECT_EQ(g_fontMgr.drivers.size(), 1u);
}

// Sends the font manager's message file into a private directory, so a test can compare the whole
// log byte for byte.
class FontMessageTest : public FontFixture {
protected:
    void SetUp() override {
        m_dir = qel::test::makePrivateDir("fontmsg");
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no messages are
        // written to an unintended place.
        ASSERT_FALSE(m_dir.empty());
        // The user directory is replaced before the base SetUp runs, so whatever that does with
        // the font manager already sees the private one. The entry is stored with its trailing
        // separator.
        g_dirTable.dirs[kDirUser] = m_dir.string() + "/";
        FontFixture::SetUp();
    }
    void TearDown() override {
        closeFontMgr(); // the message file closes before its directory goes
        qel::test::removePrivateDir(m_dir.string());
    }
    // Reads the whole log in binary mode, so line ends compare exactly. A file that does not exist
    // gives an empty string. Call closeFontMgr() first, since the manager holds the file open
    // until then.
    std::string messages() {
        std::ifstream in(m_dir / "kvofont.msg", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path m_dir;
};

TEST_F(FontMessageTest, RegistrationStepsAreLoggedOnlyWhenAsked) {
    // Logging has not been asked for yet, so this text must be missing from the expected log,
    // which starts with the first driver.
    logFontMsg("not written\n");
    // Starting the manager again also empties the registry. That is why "proc" can be added once
    // more below without being refused as a duplicate.
    initFontMgr(true);
    proceduralFont().initError = "broken";
    addFontDriver("bad", kProceduralDriverFile, "/b");
    // The failure has to be cleared before the next registration, or "proc" would fail like "bad"
    // and the families below would find no driver.
    proceduralFont().initError = nullptr;
    addFontDriver("proc", kProceduralDriverFile, "/a");
    // The four names fill the style slots 0 to 3: regular, italic, bold, bold italic. Empty names
    // are passed over without a message, so the log shows styles 0 and 2 alone.
    addFontFamily(kLangEnglish, "Serif", {"serif.r", "", "serif.b", ""}, "", "proc");
    addFontFamily(kLangEnglish, "Sans", {"sans.r", "", "", ""}, "", "nodriver");
    // The duplicate name is found late: the log shows the style file being added first and the
    // refusal after it. With an unknown driver, as for "Sans", the work stops before a style is
    // touched.
    addFontFamily(kLangEnglish, "Serif", {"serif2.r", "", "", ""}, "", "proc");
    addPseudoFont(kLangEnglish, "Roman", "Serif");
    registerMenuFont(kLangEnglish, "Serif", 's');
    registerMenuFont(kLangEnglish, "Serif", 's');
    // A single menu font is registered at this point, so 5 is out of range. OpenFont0 reports that
    // instead of taking font 0, unlike getFontFamily, which falls back to it.
    OpenFont0(5, kLangEnglish);
    OpenFont0(0, kLangEnglish); // serif.r and serif.b are not in the driver: both fail with 99
    closeFontMgr();
    EXPECT_EQ(messages(), "Adding font driver bad, file name is proc.fdr\n"
                          "Font driver initialization error : broken\n"
                          "Adding font driver proc, file name is proc.fdr\n"
                          "Adding font Serif, driver = proc\n"
                          "\tadding file serif.r as style 0\n"
                          "\tadding file serif.b as style 2\n"
                          "Adding font Sans, driver = nodriver\n"
                          "Cannot find font driver\n"
                          "Adding font Serif, driver = proc\n"
                          "\tadding file serif2.r as style 0\n"
                          "Font name is already registered\n"
                          "Cannot add font\n"
                          "Adding pseudo font : language = 1, name = Roman, base font = Serif\n"
                          "Registering font : language = 1, name = Serif, hot key = s\n"
                          "Registering font : language = 1, name = Serif, hot key = s\n"
                          "Font name is already registered\n"
                          "Invalid font for OpenFont0 : lang = 1, font = 5\n"
                          "Opening font : family = Serif, style = 0, file = serif.r\n"
                          "Cannot open font error code = 99\n"
                          "Opening font : family = Serif, style = 2, file = serif.b\n"
                          "Cannot open font error code = 99\n");
}

using FontRegistryTest = FontFixture;

TEST_F(FontRegistryTest, FamiliesNamesAndMenuFonts) {
    ASSERT_EQ(addFontFamily(kLangEnglish, "Serif", {"a", "c", "b", "d"}, "", "proc"), 1);
    // The fallback is given by name and looked up at registration. "Serif" exists by now and is
    // linked; "Nothing", on the next line, is not found, yet the family is still registered and
    // its fallback stays null.
    ASSERT_EQ(addFontFamily(kLangEnglish, "Sans", {"e", "", "", ""}, "Serif", "proc"), 1);
    ASSERT_EQ(addFontFamily(kLangEnglish, "Mono", {"f", "", "", ""}, "Nothing", "proc"), 1);
    EXPECT_EQ(addFontFamily(kLangEnglish, "Mono", {"g", "", "", ""}, "", "proc"), 0);
    EXPECT_TRUE(addPseudoFont(kLangEnglish, "Roman", "Serif"));
    EXPECT_FALSE(addPseudoFont(kLangEnglish, "Ghost", "Nothing"));
    // Refused although the base "Sans" exists, because the name "Roman" is already taken by the
    // pseudo font above.
    EXPECT_FALSE(addPseudoFont(kLangEnglish, "Roman", "Sans"));

    const FontLanguageTable& table = g_fontMgr.languages[kLangEnglish];
    ASSERT_EQ(table.families.size(), 3u);
    FontFamily* serif = table.families[0].get();
    // The first family registered for a language becomes its base family, which unknown menu names
    // and fallback chains end in.
    EXPECT_EQ(table.base, serif);
    EXPECT_EQ(table.families[1]->fallback, serif);
    EXPECT_EQ(table.families[2]->fallback, nullptr);
    for (int s = 0; s < 4; ++s) {
        ASSERT_NE(serif->styles[static_cast<std::size_t>(s)], nullptr);
        EXPECT_EQ(serif->styles[static_cast<std::size_t>(s)]->styleNumber, s);
        // Indexing "acbd" by style number follows the order in the call above: slot 1 is italic
        // with file "c", slot 2 is bold with file "b".
        EXPECT_EQ(std::string(serif->styles[static_cast<std::size_t>(s)]->fileName.data()), std::string(1, "acbd"[s]));
    }
    EXPECT_EQ(table.families[1]->styles[1], nullptr);
    for (std::size_t i = 0; i < table.families.size(); ++i)
        EXPECT_EQ(table.families[i]->number, static_cast<int>(i));
    // A pseudo font is another name for an existing family, not a family of its own: the entry
    // leads to the same object and the family count stayed at three.
    EXPECT_EQ(findFontNameEntry(kLangEnglish, "Roman")->family, serif);

    // Registration: an unknown name becomes another name of the base family.
    EXPECT_EQ(registerMenuFont(kLangEnglish, "Sans", 'g'), 0);
    // Menu numbers run in order of registration and are independent of family numbers: "Sans" is
    // family 1 but menu font 0, and "Roman" is menu font 1 on family 0.
    EXPECT_EQ(registerMenuFont(kLangEnglish, "Roman", '1'), 1);
    EXPECT_EQ(registerMenuFont(kLangEnglish, "Fancy", '*'), 2);
    EXPECT_EQ(registerMenuFont(kLangEnglish, "Sans", 'x'), -1);
    EXPECT_EQ(registerMenuFont(kLangHanja, "Fancy", 0), -1); // no family in that language
    EXPECT_EQ(getFontFamily(kLangEnglish, 2), serif);
    // Hot keys come back in upper case, so 'g' reads as 'G'. The '*' given for "Fancy" comes back
    // as 0, the same answer as for a number past the last font.
    EXPECT_EQ(getFontHotKey(0, kLangEnglish), 'G');
    EXPECT_EQ(getFontHotKey(1, kLangEnglish), '1');
    EXPECT_EQ(getFontHotKey(2, kLangEnglish), 0);
    EXPECT_EQ(getFontHotKey(3, kLangEnglish), 0);
    EXPECT_EQ(findFontIndex("Fancy", kLangEnglish), 2);
    EXPECT_EQ(findFontIndex("Mono", kLangEnglish), -1); // a family, but not registered
    EXPECT_STREQ(getFontName(1, kLangEnglish), "Roman");
    EXPECT_EQ(getFontName(3, kLangEnglish), nullptr);
    EXPECT_EQ(getFontName(-1, kLangEnglish), nullptr);
    EXPECT_EQ(getFontCount(kLangEnglish), 3);

    // A number out of range counts as font 0; a language without fonts has no family.
    EXPECT_EQ(getFontFamily(kLangEnglish, 200), table.families[1].get());
    EXPECT_EQ(getFontFamily(kLangEnglish, -1), table.families[1].get());
    EXPECT_EQ(getFontFamily(kLangHanja, 0), nullptr);

    // The chooser list: the "any" entry, then each name fitted to the longest with its hot key.
    ASSERT_TRUE(buildFontNameList(kLangEnglish));
    const FontChooserList& list = g_fontNameLists.languages[kLangEnglish];
    ASSERT_EQ(list.count, 4);
    // The longest names have five characters. Each item pads the name to five, then adds a blank
    // and the hot key, seven in all: "Sans" gets two blanks before its G, and "Fancy", without a
    // key, ends in two blanks.
    const std::vector<std::string> items = {"       ", "Sans  G", "Roman 1", "Fancy  "};
    for (int i = 0; i < list.count; ++i)
        EXPECT_EQ(list.item(i), items[static_cast<std::size_t>(i)]);
    // One character per list entry in the same order, with a blank for the "any" entry and for
    // "Fancy", so a position in this string is also a position in the list.
    EXPECT_STREQ(list.hotKeys, " G1 ");
}

TEST_F(FontRegistryTest, OpenFontOpensTheFallbackChainOnceAndDropsFailingStyles) {
    file("base.r");
    file("mid.r");
    // The file exists but its open returns an error, while "missing.bi" below is never described
    // at all. Both kinds of failure have to lead to the same dropped style.
    file("mid.b").openResult = 5;
    file("top.r");
    addFontFamily(kLangEnglish, "Base", {"base.r", "", "", ""}, "", "proc");
    addFontFamily(kLangEnglish, "Mid", {"mid.r", "", "mid.b", ""}, "Base", "proc");
    addFontFamily(kLangEnglish, "Top", {"top.r", "", "", "missing.bi"}, "Mid", "proc");
    // "Mid" gets no menu number, so the only way to it is the fallback link from "Top".
    int top = registerMenuFont(kLangEnglish, "Top", 0);
    int base = registerMenuFont(kLangEnglish, "Base", 0);
    EXPECT_FALSE(OpenFont0(7, kLangEnglish));
    EXPECT_TRUE(OpenFont0(top, kLangEnglish));
    // The five attempts are top.r, missing.bi, mid.r, mid.b and base.r. Failed attempts count too,
    // and the call still succeeds although two styles are lost.
    EXPECT_EQ(proceduralFont().opens, 5);
    const FontLanguageTable& table = g_fontMgr.languages[kLangEnglish];
    EXPECT_TRUE(table.families[0]->opened && table.families[1]->opened && table.families[2]->opened);
    // A style that fails to open is removed from its slot, so later lookups treat it like one that
    // was never named and pass on to another style or the fallback.
    EXPECT_EQ(table.families[1]->styles[kStyleBold], nullptr);
    EXPECT_EQ(table.families[2]->styles[kStyleBoldItalic], nullptr);
    EXPECT_NE(table.families[2]->styles[kStyleRegular], nullptr);
    EXPECT_EQ(proceduralFont().closes, 2); // each failed style was closed before it was freed
    EXPECT_TRUE(OpenFont0(base, kLangEnglish));
    // "Base" was opened as the end of the chain from "Top", so asking for it by its own number
    // succeeds without another open.
    EXPECT_EQ(proceduralFont().opens, 5);
}

TEST_F(FontRegistryTest, CloseFontMgrClosesStylesAndShutsDriversDown) {
    file("a");
    file("b");
    // addFamily registers the family with a menu number and opens its files, unlike the plain
    // addFontFamily on the next line.
    addFamily(kLangEnglish, "A", {"a", "b", "", ""});
    addFontFamily(kLangHangul, "K", {"k", "", "", ""}, "", "proc"); // never opened: closed all the same
    closeFontMgr();
    // Two styles of "A" and one of "K". The driver itself is shut down once, however many styles
    // used it.
    EXPECT_EQ(proceduralFont().closes, 3);
    EXPECT_EQ(proceduralFont().shutDowns, 1);
    EXPECT_TRUE(g_fontMgr.drivers.empty());
    EXPECT_EQ(getFontCount(kLangEnglish), 0);
}

// A preload reaches the driver when the family, the file of that very style and the exact size are
// all there. Size 20 is not rounded to 16 or 24, and a missing italic is not replaced by the
// regular file.
TEST_F(FontRegistryTest, PreloadKeepsOnlyAStoredSizeOfTheRegularStyle) {
    file("r").bitmapSizes = {12, 16, 24};
    file("b").bitmapSizes = {16};
    addFamily(kLangEnglish, "A", {"r", "", "b", ""});
    preloadFontBitmaps(kLangEnglish, "A", kStyleRegular, 16);
    preloadFontBitmaps(kLangEnglish, "A", kStyleRegular, 20); // no such size
    preloadFontBitmaps(kLangEnglish, "A", kStyleItalic, 16);  // no italic file
    preloadFontBitmaps(kLangEnglish, "Nope", kStyleRegular, 16);
    // The style number is masked: 2 | 4 is 6, and 6 & 3 is 2 again, so this loads the bold file.
    preloadFontBitmaps(kLangEnglish, "A", kStyleBold | 4, 16); // style number & 3
    ASSERT_EQ(proceduralFont().preloads.size(), 2u);
    EXPECT_EQ(proceduralFont().preloads[0].file, "r");
    // The index is the place of the size in the file's own list: 16 is second in {12, 16, 24},
    // hence 1, and first in the bold file's list, hence 0.
    EXPECT_EQ(proceduralFont().preloads[0].index, 1);
    EXPECT_EQ(proceduralFont().preloads[0].ratio, 1); // keep
    EXPECT_EQ(proceduralFont().preloads[1].file, "b");
    EXPECT_EQ(proceduralFont().preloads[1].index, 0);
}

// Sets up four families whose files differ in em and in the codes they know, so a width together
// with its em tells which file answered.
class CharWidthTest : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        // All files are described before the first addFamily call, because that call opens them.
        // "reg" serves two families, one with and one without a bold file beside it.
        file("reg").widths = {singleWidthRange('A', 'Z', 500)};
        file("bold").widths = {singleWidthRange('A', 'Z', 600)};
        file("bold").em = 2000;
        file("other").widths = {singleWidthRange('a', 'z', 400)};
        file("other").em = 800;
        file("odd").widths = {singleWidthRange('A', 'Z', 500)};
        file("odd").em = 990;
        m_regular = addFamily(kLangEnglish, "Regular", {"reg", "", "", ""});
        m_withBold = addFamily(kLangEnglish, "WithBold", {"reg", "", "bold", ""});
        // "WithBold" has to be registered already, since the fallback name is looked up during
        // this call and an unknown name would leave no fallback.
        m_fallsBack = addFamily(kLangEnglish, "FallsBack", {"other", "", "", ""}, "WithBold");
        m_odd = addFamily(kLangEnglish, "Odd", {"odd", "", "", ""});
    }
    // The case tables use the literal numbers 0 to 3 for these families, so the order of the
    // addFamily calls above must not change.
    int m_regular = -1, m_withBold = -1, m_fallsBack = -1, m_odd = -1;
};

TEST_F(CharWidthTest, AttributesTheStyleFileLacksWidenOrNarrow) {
    struct Case {
        int font;
        TextCode code;
        int attributes;
        int width, em;
    };
    // Bold and shadow add a share of the em, and superscript or subscript then scales the sum by
    // 16 / 25. Bold adds nothing when a real bold file answers: 600 + (2008 >> 4) = 725, and 725 x
    // 16 / 25 = 464. The em handed back stays that of the answering file. A code no file knows
    // gives 1200 of an em of 1200, and bold still widens that by 1210 / 20 = 60.
    const Case cases[] = {
        {0, 'A', 0, 500, 1000},
        {0, 'A', kAttrBold, 550, 1000},               // + (1000 + 10) / 20
        {1, 'A', kAttrBold, 600, 2000},               // the bold file answers
        {1, 'A', kAttrBold | kAttrItalic, 600, 2000}, // bold italic: bold file first
        {1, 'A', kAttrItalic, 500, 1000},             // italic: regular before bold
        {0, 'A', kAttrShadow, 563, 1000},             // + (1000 + 8) >> 4
        {0, 'A', kAttrBold | kAttrShadow, 613, 1000}, // both
        {0, 'A', kAttrSuperscript, 320, 1000},        // 500 x 16 / 25
        {0, 'A', kAttrSubscript, 320, 1000},
        {0, 'A', kAttrBold | kAttrSuperscript, 352, 1000},                // 550 x 16 / 25
        {0, 'A', kAttrItalic | kAttrOutline | kAttrUnderline, 500, 1000}, // no change
        {1, 'A', kAttrBold | kAttrShadow | kAttrSubscript, 464, 2000},    // (600 + 125) x 16 / 25
        {0, 'a', 0, 1200, 1200},                                          // nobody knows it
        {0, 'a', kAttrBold, 1260, 1200},
        {2, 'a', 0, 400, 800},            // its own file
        {2, 'A', kAttrBold, 600, 2000},   // from the fallback
        {2, '0', 0, 1200, 1200},          // through the base family to the end
        {3, 'A', kAttrBold, 550, 990},    // + (990 + 10) / 20
        {3, 'A', kAttrShadow, 562, 990},  // + (990 + 8) >> 4
        {200, 'A', kAttrBold, 550, 1000}, // out of range: font 0
    };
    for (const Case& c : cases) {
        int em = 0;
        EXPECT_EQ(getCharWidthAtEm(c.code, c.font, c.attributes, &em), c.width)
            << "font " << c.font << " code " << c.code << " attributes " << c.attributes;
        EXPECT_EQ(em, c.em) << "font " << c.font << " code " << c.code;
    }
}

TEST_F(CharWidthTest, ShapeAndKeyWidthsScaleBySizeAndRatio) {
    struct Case {
        int font, size, ratio, attributes;
        int width;
    };
    // At ratio 100 the result is rounded, at other ratios it is truncated: 500 x 251 / 1000 =
    // 125.5 gives 126, but 500 x 250 x 150 / 100000 = 187.5 gives 187. Joining the two paths into
    // one would move widths by a unit.
    const Case cases[] = {
        {0, 250, 100, 0, 125},        // mulDivRound(500, 250, 1000)
        {0, 251, 100, 0, 126},        // 125.5 rounds up
        {0, 250, 150, 0, 187},        // 500 x 250 x 150 / 100000 truncated
        {0, 250, 50, kAttrBold, 68},  // 550 x 250 x 50 / 100000 = 68.75
        {1, 250, 100, kAttrBold, 75}, // 600 x 250 / 2000
        {0, 3175, 200, 0, 3175},
    };
    for (const Case& c : cases) {
        GlyphShape shape = shapeOf(c.font, c.size, c.attributes, c.ratio);
        EXPECT_EQ(getShapeCharWidth('A', &shape), c.width) << c.font << " " << c.size << " " << c.ratio;
        // The key holds the same request in narrower fields, so the cases have to keep the size
        // within int16_t and the ratio within uint8_t. Both ways of asking must agree.
        GlyphKey key{static_cast<uint8_t>(c.font), static_cast<uint8_t>(c.attributes), 'A',
                     static_cast<int16_t>(c.size), static_cast<uint8_t>(c.ratio),      0};
        EXPECT_EQ(getGlyphKeyWidth(&key), c.width);
    }
    // The shape's own language picks font and ratio.
    GlyphShape mixed = shapeOf(0, 250);
    // Only the Latin entries change, so an answer taken from another language's font or ratio
    // would not come out as 150.
    mixed.fonts[kLangEnglish] = static_cast<uint8_t>(m_withBold);
    mixed.ratios[kLangEnglish] = 200;
    mixed.attributes = kAttrBold;
    EXPECT_EQ(getShapeCharWidth('A', &mixed), 150); // 600 x 250 x 200 / 200000
}

// Widths are kept once measured: every shape asked twice, in an order where shapes that differ in
// one field alone follow each other, gets what the design width and em make of it.
TEST_F(CharWidthTest, KeptShapeWidthsAnswerEachShapeForItself) {
    // Works the width out afresh from the design width and em, so the kept value is compared with
    // a calculation that does not go through it. Doubles are used because the product exceeds 32
    // bits: 1200 x 30000000 x 200 is 7.2e12, which a double still holds exactly.
    const auto expected = [](const GlyphShape& shape, TextCode code) {
        int em = 0;
        const int width = getCharWidthAtEm(code, shape.fonts[kLangEnglish], shape.attributes, &em);
        const int ratio = shape.ratios[kLangEnglish];
        const double exact = double(width) * shape.size * ratio / (double(em) * 100);
        return ratio == 100 ? static_cast<int>(std::floor(exact + 0.5)) : static_cast<int>(exact);
    };
    // The first pass measures and the second asks for the same shapes again after many others have
    // come between, so both fresh and kept answers are checked.
    for (int pass = 0; pass < 2; ++pass)
        for (int font : {m_regular, m_withBold, m_fallsBack, m_odd})
            for (int attributes : {0, int(kAttrBold), int(kAttrSuperscript), int(kAttrBold | kAttrShadow)})
                for (int ratio : {50, 100, 101, 200})
                    for (int size : {1, 250, 251, (1 << 22) - 1, 1 << 22, 3 << 22, 30000000})
                        for (TextCode code : {TextCode('A'), TextCode('a'), TextCode('0')}) {
                            const GlyphShape shape = shapeOf(font, size, attributes, ratio);
                            // A fatal assertion stops at the first mismatch; the loops make 2688
                            // checks.
                            ASSERT_EQ(getShapeCharWidth(code, &shape), expected(shape, code))
                                << "pass " << pass << " font " << font << " attributes " << attributes << " ratio "
                                << ratio << " size " << size << " code " << code;
                        }
}

// A width measured before a family's files were opened, or before the registry was made again,
// is not the one given afterwards.
TEST_F(FontRegistryTest, KeptWidthsFollowOpenedFilesAndANewRegistry) {
    file("late").widths = {singleWidthRange('A', 'Z', 500)};
    ASSERT_EQ(addFontFamily(kLangEnglish, "Late", {"late", "", "", ""}, "", "proc"), 1);
    const int font = registerMenuFont(kLangEnglish, "Late", 0);
    ASSERT_GE(font, 0);
    const GlyphShape shape = shapeOf(font, 250);
    EXPECT_EQ(getShapeCharWidth('A', &shape), 250); // no file open: 1200 of an em of 1200
    // Opening the file has to put the kept 250 out of use: the same shape now gets 500 x 250 /
    // 1000 = 125.
    ASSERT_TRUE(OpenFont0(font, kLangEnglish));
    EXPECT_EQ(getShapeCharWidth('A', &shape), 125);

    initFontMgr(false);
    ASSERT_EQ(addFontDriver("proc", kProceduralDriverFile, "/fonts"), 1);
    file("wide").widths = {singleWidthRange('A', 'Z', 800)};
    // The new family must receive the old number. The shape is then identical to the one measured
    // before, and a width left over from the old registry would show up as 125 instead of 800 x
    // 250 / 1000 = 200.
    ASSERT_EQ(addFamily(kLangEnglish, "Wide", {"wide", "", "", ""}), font);
    EXPECT_EQ(getShapeCharWidth('A', &shape), 200);
}

// A character shape whose text groups all use `font` at 10 points.
CharShape charShapeOf(int font) {
    CharShape shape;
    shape.size = 250;
    shape.fonts.fill(static_cast<uint8_t>(font));
    shape.widthRatios.fill(100);
    return shape;
}

// Text measured through a character shape keeps each code's width and advance per shape: shapes
// that differ in one field alone, measured in turn and each twice, get what the font manager gives
// for that shape, and the letter spacing of their own.
TEST_F(CharWidthTest, TextWidthsAnswerEachCharacterShapeForItself) {
    struct ShapeCase {
        const char* name;
        void (*change)(CharShape&);
    };
    // Each entry changes at most one field of the plain shape. The spacing of the Hangul group
    // must leave the Latin 'B' as it is, and the "font" entry yields the same width from another
    // family, since both use the file "reg".
    const ShapeCase cases[] = {
        {"plain", [](CharShape&) {}},
        {"size", [](CharShape& s) { s.size = 251; }},
        {"ratio", [](CharShape& s) { s.widthRatios[kLangEnglish] = 150; }},
        {"bold", [](CharShape& s) { s.attributes = kAttrBold; }},
        {"spacing", [](CharShape& s) { s.letterSpacings[kLangEnglish] = -30; }},
        {"other group's spacing", [](CharShape& s) { s.letterSpacings[kLangHangul] = 40; }},
        {"font", [](CharShape& s) { s.fonts[kLangEnglish] = 0; }},
    };
    std::vector<CharShape> shapes;
    for (const ShapeCase& c : cases) {
        CharShape shape = charShapeOf(m_withBold);
        c.change(shape);
        shapes.push_back(shape);
    }
    ParaNode* para = newParaNode(3, 1, true);
    ASSERT_NE(para, nullptr);
    paraText(para)[0] = 'A';
    paraText(para)[1] = 'B';
    paraText(para)[2] = kParaEndCode;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const CharShape& shape = shapes[k];
            const GlyphShape glyph = glyphShapeOf(shape);
            const int width = getShapeCharWidth('B', &glyph);
            const int percent = shape.letterSpacings[kLangEnglish];
            // The spacing is a percentage of the width, rounded half away from zero; the 50 takes
            // the sign of the percentage because integer division cuts towards zero. For width 125
            // and -30 percent, (-3750 - 50) / 100 is -38, so the advance is 87.
            const int advance = width + (width * percent + (percent < 0 ? -50 : 50)) / 100;
            EXPECT_EQ(getGlyphWidth('B', shape), width) << cases[k].name;
            // The paragraph holds shape indices, not shapes, so the shape is interned first. A
            // negative index means it could not be stored and must not reach the text.
            const int16_t index = static_cast<int16_t>(internShape(shape));
            ASSERT_GE(index, 0);
            paraShapes(para)[0] = paraShapes(para)[1] = index;
            int bare = 0;
            // The advance includes the letter spacing, while the last argument receives the width
            // without it.
            EXPECT_EQ(getCharAdvance(para, 0, 1, &bare), advance) << cases[k].name;
            EXPECT_EQ(bare, width) << cases[k].name;
        }
    freeParaNode(para, kOwnerNone);
}

// A line's text width sums the advances of its units in their own shapes, up to the last unit
// that is no break point, and leaves the index at the line's end.
TEST_F(CharWidthTest, LineTextWidthsLeaveOutTheBreaksAtTheLineEnd) {
    CharShape wide = charShapeOf(m_withBold);
    wide.attributes = kAttrBold;
    wide.letterSpacings[kLangEnglish] = 20;
    const int plainShape = internShape(charShapeOf(m_regular));
    const int wideShape = internShape(wide);
    ASSERT_GE(plainShape, 0);
    ASSERT_GE(wideShape, 0);
    // "AB CD  E": the shapes alternate every two units.
    const std::vector<TextCode> text = {'A', 'B', ' ', 'C', 'D', ' ', ' ', 'E', kParaEndCode};
    ParaNode* para = newParaNode(static_cast<int>(text.size()), 1, true);
    ASSERT_NE(para, nullptr);
    std::copy(text.begin(), text.end(), paraText(para));
    // i / 2 % 2 gives plain, plain, wide, wide and so on: A and B are plain, the first blank and C
    // wide, D and the next blank plain, the last blank and E wide.
    for (std::size_t i = 0; i < text.size(); ++i)
        paraShapes(para)[i] = static_cast<int16_t>(i / 2 % 2 ? wideShape : plainShape);
    const auto advance = [para](int i) { return getCharAdvance(para, 0, i, nullptr); };
    const struct {
        int from, end;
        int width;
    } cases[] = {
        {0, 2, advance(0) + advance(1)},
        {0, 3, advance(0) + advance(1)},
        {0, 7, advance(0) + advance(1) + advance(2) + advance(3) + advance(4)},
        {3, 8, advance(3) + advance(4) + advance(5) + advance(6) + advance(7)},
        {2, 3, 0},
        {4, 4, 0},
    };
    for (const auto& c : cases) {
        int index = c.from;
        EXPECT_EQ(getLineTextWidth(para, 0, &index, c.end), c.width) << c.from << ".." << c.end;
        // The index moves to the end even where trailing blanks were left out of the width, so a
        // caller can go on from there.
        EXPECT_EQ(index, c.end);
    }
    // Guards the test itself: C measures 75 plus a spacing of 15, A measures 125. If both shapes
    // measured alike, the sums above would not notice a unit measured in the wrong shape.
    EXPECT_NE(advance(3), advance(0)) << "the shapes measure apart";
    freeParaNode(para, kOwnerNone);
}

// Widths kept for a character shape are measured again once the fonts answer differently: after
// the family's files were opened, and after the registry was made again.
TEST_F(FontRegistryTest, CharShapeWidthsFollowOpenedFilesAndANewRegistry) {
    file("late").widths = {singleWidthRange('A', 'Z', 500)};
    ASSERT_EQ(addFontFamily(kLangEnglish, "Late", {"late", "", "", ""}, "", "proc"), 1);
    const int font = registerMenuFont(kLangEnglish, "Late", 0);
    ASSERT_GE(font, 0);
    const CharShape shape = charShapeOf(font);
    EXPECT_EQ(getGlyphWidth('A', shape), 250); // no file open: 1200 of an em of 1200
    ASSERT_TRUE(OpenFont0(font, kLangEnglish));
    EXPECT_EQ(getGlyphWidth('A', shape), 125);

    initFontMgr(false);
    ASSERT_EQ(addFontDriver("proc", kProceduralDriverFile, "/fonts"), 1);
    file("wide").widths = {singleWidthRange('A', 'Z', 800)};
    // As with the glyph shapes above, the number has to be the same one, or the unchanged shape
    // would name another font and the kept width would not be put to the test.
    ASSERT_EQ(addFamily(kLangEnglish, "Wide", {"wide", "", "", ""}), font);
    EXPECT_EQ(getGlyphWidth('A', shape), 200);
}

// A measurer keeps a shape's table between codes: it measures each code as the single
// measurements do, and looks the table up again once other shapes have dropped the tables and once
// a font was opened.
TEST_F(FontRegistryTest, AMeasurerFollowsDroppedTablesAndOpenedFiles) {
    file("late").widths = {singleWidthRange('A', 'Z', 500)};
    ASSERT_EQ(addFontFamily(kLangEnglish, "Late", {"late", "", "", ""}, "", "proc"), 1);
    const int font = registerMenuFont(kLangEnglish, "Late", 0);
    ASSERT_GE(font, 0);
    CharShape shape = charShapeOf(font);
    shape.letterSpacings[kLangEnglish] = 20;
    const int index = internShape(shape);
    ASSERT_GE(index, 0);
    // One measurer lives through all the steps, so what it keeps from one row is still there in
    // the next. The rows depend on their order and cannot be moved around.
    CharMeasurer measurer;
    const struct {
        const char* step;
        TextCode code;
        int width, advance;
    } cases[] = {
        {"unopened", 'A', 250, 300},       // 1200 of an em of 1200, spaced by a fifth
        {"unopened", 'B', 250, 300},       // a second code from the same table
        {"blank", ' ', 125, 125},          // of the Hangul group: unspaced
        {"tables dropped", 'A', 250, 300}, // measured again in a new table
        {"file opened", 'A', 125, 150},    // the file's own width
        {"file opened", 'B', 125, 150},    // and the other code too
    };
    for (const auto& c : cases) {
        // The step is a plain character pointer, so it is wrapped in a string_view to compare the
        // text and not the addresses.
        if (std::string_view(c.step) == "tables dropped") {
            // A hundred shapes of other sizes are measured to push the kept tables out. None has
            // size 250, so the shape under test is not measured again by accident.
            for (int size = 1; size <= 100; ++size) {
                CharShape other = shape;
                other.size = static_cast<int16_t>(size);
                getGlyphWidth('A', other);
            }
        } else if (std::string_view(c.step) == "file opened" && c.code == 'A') {
            ASSERT_TRUE(OpenFont0(font, kLangEnglish));
        }
        const CharWidths widths = measurer.measure(&c.code, index);
        EXPECT_EQ(widths.width, c.width) << c.step << " " << c.code;
        EXPECT_EQ(widths.advance, c.advance) << c.step << " " << c.code;
        // The same code is measured a second way, as width and spacing in separate calls, so the
        // measurer is held to the single measurements as well as to the numbers in the table.
        const int width = getCharWidth(&c.code, shape);
        EXPECT_EQ(width, c.width) << c.step << " " << c.code;
        EXPECT_EQ(width + getCharSpacing(c.code, width, shape), c.advance) << c.step << " " << c.code;
    }
}

TEST_F(FontRegistryTest, HangulWidthsByJamoGroupsAndTheMedialGap) {
    WidthRange composed;
    composed.first = 0x8000;
    composed.last = 0xFFFF;
    composed.kind = kWidthHangul;
    composed.medialGroups = 2;
    composed.finalGroups = 2;
    composed.finalGroup.fill(1);
    composed.finalGroup[0] = 0;  // no final consonant
    composed.medialGroup[4] = 1; // the vowel of field 6 (jamo 4)
    // The widths are laid out by medial group first, then final group: entry = medial group x 2 +
    // final group. Medial field 6 with final field 2 falls in groups 1 and 1, entry 3, width 1050;
    // with final field 1, which is no final consonant, it is entry 2, width 1000.
    composed.widths = {900, 950, 1000, 1050};
    // The second range covers the same codes, so the order matters: it answers when the first
    // cannot place a code, as for medial fields 8 and 9.
    file("h").widths = {composed, singleWidthRange(0x8000, 0xFFFF, 777)};
    addFamily(kLangHangul, "H", {"h", "", "", ""});
    struct Case {
        TextCode code;
        int width;
    };
    const Case cases[] = {
        {johabOfCodePoint(U'가'), 900},    {johabOfCodePoint(U'각'), 950},   {hangul::makeCode(2, 6, 1), 1000},
        {hangul::makeCode(2, 6, 2), 1050}, {hangul::makeCode(2, 8, 1), 777}, // medial 8 is no vowel: the next range
        {hangul::makeCode(2, 9, 2), 777},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getCharWidthAtEm(c.code, 0, 0, nullptr), c.width) << std::hex << c.code;
}

// A range that covers a code but cannot give its width is passed over and the search goes on, so
// the last, all-covering range with 321 shows which ones were skipped.
TEST_F(FontRegistryTest, WidthTablesThatDoNotHoldTheCodeAreSkipped) {
    WidthRange shortTable = perCodeWidthRange('a', {10, 20, 30});
    // 'b' is the second code and finds 20, but 'y' would be entry 24 of a table of three.
    shortTable.last = 'z'; // claims more codes than it has widths
    WidthRange badGroups;
    badGroups.first = 0x8000;
    badGroups.last = 0xFFFF;
    badGroups.kind = kWidthHangul;
    badGroups.medialGroups = 1;
    badGroups.finalGroups = 1;
    // A group of -1 marks the initial as belonging to no group, so the range has no entry for the
    // syllable asked for below.
    badGroups.initialGroup.fill(-1);
    badGroups.widths = {5};
    WidthRange unknownKind = singleWidthRange('0', '9', 44);
    unknownKind.kind = 7;
    file("w").widths = {shortTable, badGroups, unknownKind, singleWidthRange(0, 0xFFFF, 321)};
    addFamily(kLangEnglish, "W", {"w", "", "", ""});
    // The language of the code picks the table of families, so the same file is registered for
    // Hangul too; otherwise the Hangul range would never be consulted.
    addFamily(kLangHangul, "W", {"w", "", "", ""});
    EXPECT_EQ(getCharWidthAtEm('b', 0, 0, nullptr), 20);
    EXPECT_EQ(getCharWidthAtEm('y', 0, 0, nullptr), 321);
    EXPECT_EQ(getCharWidthAtEm('5', 0, 0, nullptr), 321);
    EXPECT_EQ(getCharWidthAtEm(johabOfCodePoint(U'가'), 0, 0, nullptr), 321);

    // A file without an em cannot turn widths into sizes: it answers nothing.
    file("zero").em = 0;
    file("zero").widths = {singleWidthRange('A', 'Z', 500)};
    addFamily(kLangSymbol, "Z", {"zero", "", "", ""});
    GlyphShape shape = shapeOf(0, 250);
    EXPECT_EQ(getShapeCharWidth(0x2000, &shape), 250);
}

TEST_F(FontRegistryTest, HangulFixedWidth) {
    file("fixed").widths = {singleWidthRange(0x8000, 0xFFFF, 1000)};
    file("varied").widths = {singleWidthRange(0x8000, 0x9000, 1000), singleWidthRange(0x9001, 0xFFFF, 900)};
    file("none");
    addFamily(kLangHangul, "Fixed", {"fixed", "", "", ""});
    // There is no regular file here, so the bold one has to be asked. Its two ranges differ, 1000
    // and 900, and 0 means that the font has no single Hangul width.
    addFamily(kLangHangul, "Varied", {"", "", "varied", ""});
    addFamily(kLangHangul, "Bare", {"none", "", "", ""});
    // "Fixed" was registered first and is therefore the base family, where the search ends up for
    // a family with no file in any style.
    addFontFamily(kLangHangul, "Empty", {"", "", "", ""}, "", "proc");
    registerMenuFont(kLangHangul, "Empty", 0);
    EXPECT_EQ(getHangulFixedWidth(0), 1000);
    EXPECT_EQ(getHangulFixedWidth(1), 0);
    EXPECT_EQ(getHangulFixedWidth(2), 1000); // no width table: the em
    EXPECT_EQ(getHangulFixedWidth(3), 1000); // no style file: on to the base family "Fixed"
}

// This test uses no fixture, so it registers the procedural driver, starts the manager and adds
// "proc" itself, in that order.
TEST(FontRegistryLimitTest, AtMostTwoHundredFiftySixFamiliesAndFontsPerLanguage) {
    registerProceduralDriver();
    initFontMgr(false);
    ASSERT_EQ(addFontDriver("proc", kProceduralDriverFile, "/"), 1);
    for (int i = 0; i < kMaxFontsPerLanguage; ++i) {
        std::string name = "F" + std::to_string(i);
        ASSERT_EQ(addFontFamily(kLangUser, name.c_str(), {"f", "", "", ""}, "", "proc"), 1);
        // Numbers are handed out without gaps from 0. Shapes store the font number in a uint8_t,
        // which holds 0 to 255, so raising the limit would need wider fields there as well.
        ASSERT_EQ(registerMenuFont(kLangUser, name.c_str(), 0), i);
    }
    EXPECT_EQ(addFontFamily(kLangUser, "One more", {"f", "", "", ""}, "", "proc"), 0);
    // A pseudo font takes up no family, so it can still be added when the families are full.
    // Giving it a menu number fails all the same, because the menu fonts have reached their own
    // limit.
    EXPECT_TRUE(addPseudoFont(kLangUser, "Alias", "F0"));
    EXPECT_EQ(registerMenuFont(kLangUser, "Alias", 0), -1);
}

} // namespace
} // namespace qel

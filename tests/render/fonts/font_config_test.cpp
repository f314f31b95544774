/*
 * Checks how a font configuration in Johab text fills the global font registry, and how loading
 * ends the program when no usable configuration is found. The texts start as UTF-8 sections; one
 * can be swapped or dropped before they are joined under a header line and encoded. The fixture
 * writes the result into a private user, system or current directory and points the directory
 * table there before loadFontConfig runs. The tests then read the registry, the menu lists and the
 * procedural font's record of preloads. Loads that must end the program run in a child process, so
 * the test process goes on.
 */
#include "render/fonts/font_config.h"

#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "tests/support/font_fixture.h"
#include "tests/support/private_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qel {
namespace {

using namespace qel::test;
namespace fs = std::filesystem;

// Interface texts of the configuration are Johab on disk; the tests write them as UTF-8.
std::string toJohab(const std::string& utf8) {
    // Decodes one UTF-8 character per round and appends its Johab code. The input must be
    // complete, valid UTF-8, since the number of following bytes is taken from the lead byte alone
    // and is not checked against the end of the string.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += utf8[i++];
            continue;
        }
        // The count is the number of bytes after the lead, and it also gives the mask for the
        // lead's payload bits. For 한, bytes ED 95 9C, the count is 2 and the mask 0x0F: 0x0D, then
        // 0x355, then 0xD55C.
        int count = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        char32_t cp = lead & (0x3F >> count);
        for (int k = 1; k <= count; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(count) + 1;
        // The high byte goes out first, so a Johab character is two bytes in reading order
        // whatever the machine's byte order.
        uint16_t code = johabOfCodePoint(cp);
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
    return out;
}

using Sections = std::vector<std::pair<std::string, std::string>>;

// A configuration that loads although some records in it are unusable: a representative font
// naming Nothing, a resident bitmap for the language 몰라 and one of size 99. Those must be dropped
// without an error. The order of the sections matters, because a key is looked for to the end of
// the file and one test takes the menu section by its index 3.
const Sections kGoodSections = {
    {"글꼴드라이버", "DOS = 기본, PROC.FDR, /Fonts\n"},
    {"글꼴정의", "한글 = 명조, MJ.R, , , , 기본,\n"
                 "     = 고딕, GD.R, GD.B, , , 기본, 명조\n"
                 "영문 = Serif, A, B, C, D, 기본,\n"
                 "한자 = 명조, MJ.R, , , , 기본,\n"
                 "일어 = 명조, MJ.R, , , , 기본,\n"
                 "기타외국어 = 명조, MJ.R, , , , 기본,\n"
                 "특수기호 = 명조, MJ.R, , , , 기본,\n"
                 "사용자 = 명조, MJ.R, , , , 기본,\n"},
    {"다른이름", "한글 = 신명조, 명조\n"
                 "영문 = Times, Serif\n"
                 "한자 =\n"
                 "일어 =\n"
                 "기타외국어 =\n"
                 "특수기호 =\n"
                 "사용자 =\n"},
    {"메뉴등록", "한글 = 명조, m\n"
                 "     = 고딕, g\n"
                 "     = 신명조, s\n"
                 "영문 = Serif, s\n"
                 "     = Times, t\n"
                 "     = Courier, c\n"
                 "한자 = 명조, m\n"
                 "일어 = 명조, m\n"
                 "기타외국어 = 명조, m\n"
                 "특수기호 = 명조, m\n"
                 "사용자 = 명조, m\n"},
    {"대표글꼴", "대표글꼴 = 바탕, b, 명조, Serif, 명조, 명조, 명조, 명조, 명조\n"
                 "         = 없는것, x, 명조, Nothing, 명조, 명조, 명조, 명조, 명조\n"
                 "         = 고딕체, g, 고딕, Times, 명조, 명조, 명조, 명조, 명조\n"},
    {"상주비트맵", "DOS = 한글, 명조, 16\n"
                   "    = 영문, Serif, 12\n"
                   "    = 몰라, Serif, 12\n"
                   "    = 영문, Serif, 99\n"},
    {"시스템글꼴", "DOS = 명조, Serif, 명조, 명조, 명조, 명조, 명조\n"},
};

// The header has to be the very first line, as the loader judges the file by it. Passing another
// header gives a file that is whole except for its version line.
std::string configText(const Sections& sections, const std::string& header = kFontConfigHeader) {
    std::string text = header + "\n; made by the tests\n";
    for (const auto& [name, body] : sections)
        text += "[" + name + "]\n" + body;
    return toJohab(text);
}

// The good configuration with one section's body replaced, or with the section dropped.
Sections withSection(const std::string& name, const std::string& body, bool drop = false) {
    // Keeps the order of the sections, so keys that are searched for past their own section meet
    // the same text as in the good file. With drop set the body is ignored; a name that matches no
    // section gives an unchanged copy.
    Sections out;
    for (const auto& section : kGoodSections) {
        if (section.first != name)
            out.push_back(section);
        else if (!drop)
            out.emplace_back(name, body);
    }
    return out;
}

// Gives each test its own user, system and current directories and a set of procedural font files
// that the configuration can name. Nothing is loaded in SetUp, so a test first writes its files
// and then calls loadFontConfig.
class FontConfigTest : public FontFixture {
protected:
    void SetUp() override {
        registerProceduralDriver();
        m_root = qel::test::makePrivateDir("fontcfg");
        ASSERT_FALSE(m_root.empty());
        for (const char* d : {"user", "sys", "cwd"})
            fs::create_directories(m_root / d);
        // Entries of the directory table end in a slash, which the file name is put straight
        // after.
        g_dirTable.dirs[kDirUser] = (m_root / "user").string() + "/";
        g_dirTable.dirs[kDirSystem] = (m_root / "sys").string() + "/";
        // The names are lower case although the configuration writes MJ.R or A: the loader lowers
        // file names, and the tests expect them back in that form.
        for (const char* name : {"mj.r", "gd.r", "gd.b", "a", "b", "c", "d"})
            file(name).widths = {singleWidthRange(0, 0xFFFF, 1000)};
        // The position in this list is the size index a preload reports: 16 is index 1 of mj.r and
        // 12 is index 0 of a. Size 99 is in neither list, so its record has nothing to load.
        file("mj.r").bitmapSizes = {12, 16};
        file("a").bitmapSizes = {12};
    }
    void TearDown() override { qel::test::removePrivateDir(m_root.string()); }
    void write(const char* dir, const std::string& text, const char* name = kFontConfigName) {
        // Binary mode keeps the Johab bytes and line ends as they are. The stream is a temporary,
        // so the file is flushed and closed before the loader can open it; an existing file is
        // replaced.
        std::ofstream(m_root / dir / name, std::ios::binary) << text;
    }
    static std::string johab(const char* utf8) { return toJohab(utf8); }

    fs::path m_root;
};

TEST_F(FontConfigTest, AGoodConfigurationFillsTheRegistry) {
    write("sys", configText(kGoodSections));
    loadFontConfig(false);

    FontDriver* driver = findFontDriver(johab("기본").c_str());
    ASSERT_NE(driver, nullptr);
    // The record says /Fonts: the path is lowered and given its closing slash on the way in.
    EXPECT_STREQ(driver->path.data(), "/fonts/");

    // Style files A, B, C, D are regular, bold, italic and bold italic.
    const FontFamily* serif = findFontNameEntry(kLangEnglish, "Serif")->family;
    // Styles are indexed with italic as bit 0 and bold as bit 1, while the record lists bold
    // before italic. So index 1 is file c and index 2 is file b.
    const char* expected[4] = {"a", "c", "b", "d"};
    for (int s = 0; s < 4; ++s) {
        ASSERT_NE(serif->styles[static_cast<std::size_t>(s)], nullptr);
        EXPECT_STREQ(serif->styles[static_cast<std::size_t>(s)]->fileName.data(), expected[s]);
    }
    const FontFamilyEntry* gothic = findFontNameEntry(kLangHangul, johab("고딕").c_str());
    ASSERT_NE(gothic, nullptr);
    // The last field of the 고딕 record names 명조 as its fallback, and 명조 is the base because it is
    // the first Hangul family. The other name 신명조 leads to that same family object, not to a copy.
    EXPECT_EQ(gothic->family->fallback, g_fontMgr.languages[kLangHangul].base);
    EXPECT_EQ(findFontNameEntry(kLangHangul, johab("신명조").c_str())->family, g_fontMgr.languages[kLangHangul].base);

    // Menu fonts, with a name that was no family's becoming another name of the base family.
    EXPECT_EQ(getFontCount(kLangHangul), 3);
    EXPECT_EQ(getFontCount(kLangEnglish), 3);
    // Courier is in neither the definitions nor the other names. It still takes the third English
    // menu place, index 2, and is served by the base family Serif.
    EXPECT_EQ(findFontIndex("Courier", kLangEnglish), 2);
    EXPECT_EQ(getFontFamily(kLangEnglish, 2), serif);
    EXPECT_EQ(getFontHotKey(1, kLangEnglish), 'T');
    for (int language = 2; language < kLanguageCount; ++language)
        EXPECT_EQ(getFontCount(language), 1) << language;
    const FontChooserList& english = g_fontNameLists.languages[kLangEnglish];
    // The chooser list has an empty entry in front of the three menu fonts, so its indexes are one
    // higher than those of getFontCount.
    ASSERT_EQ(english.count, 4);
    for (int i = 0; i < english.count; ++i)
        EXPECT_EQ(getFontListName(english, i), (std::vector<std::string>{"", "Serif", "Times", "Courier"})[i]);

    // The representative naming an unknown font is dropped.
    ASSERT_EQ(g_fontMgr.repFonts.size(), 2u);
    EXPECT_STREQ(g_fontMgr.repFonts[1].name.data(), johab("고딕체").c_str());
    EXPECT_EQ(g_fontMgr.repFonts[1].hotKey, 'g');
    // These are menu indexes by language: 고딕 is the second Hangul menu font and Times the second
    // English one, hence 1 and 1. The remaining languages have one menu font, index 0.
    std::array<uint8_t, kLanguageCount> fonts = {1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(g_fontMgr.repFonts[1].fonts, fonts);
    const FontChooserList& representative = g_fontNameLists.representative;
    ASSERT_EQ(representative.count, 2);
    EXPECT_EQ(getFontListName(representative, 0), johab("바탕"));
    EXPECT_EQ(getFontListName(representative, 1), johab("고딕체"));
    // The list holds the hot keys in upper case, while the representative font's own record above
    // keeps the 'g' as written.
    EXPECT_STREQ(representative.hotKeys, "BG");

    // Resident bitmaps: only sizes the font stores, only for known language names.
    ASSERT_EQ(proceduralFont().preloads.size(), 2u);
    EXPECT_EQ(proceduralFont().preloads[0].file, "mj.r");
    EXPECT_EQ(proceduralFont().preloads[0].index, 1);
    EXPECT_EQ(proceduralFont().preloads[1].file, "a");
    EXPECT_EQ(proceduralFont().preloads[1].index, 0);

    // The system fonts are open.
    EXPECT_TRUE(serif->opened);
    // 명조 and Serif are the names in the system-font record. 고딕 is not among them and has to stay
    // closed until something asks for it.
    EXPECT_TRUE(g_fontMgr.languages[kLangUser].base->opened);
    EXPECT_FALSE(gothic->family->opened);
    EXPECT_EQ(g_errorState.code, 0);
}

TEST_F(FontConfigTest, SearchOrderIsTheOptionThenTheUserThenTheSystemDirectory) {
    // The variant registers a fourth English menu font, so the count tells which file was read.
    std::string menu = kGoodSections[3].second;
    // Inserting before 한자 puts the line at the end of the English records, where a line without a
    // key continues the key above it.
    menu.insert(menu.find("한자"), "     = Mono, o\n");
    const std::string variant = configText(withSection("메뉴등록", menu));
    const std::string good = configText(kGoodSections);
    const std::string badHeader = configText(kGoodSections, "; QEL Font Configuration V2.00");
    const std::string option = (m_root / "cwd" / "mine.ini").string();
    struct Case {
        const char* what;
        std::string user, system, named; // empty: no such file
        // Set apart from the text so that the option can name a file that does not exist.
        bool withOption;
        int englishFonts;
    };
    const Case cases[] = {
        {"the user file before the system file", variant, good, "", false, 4},
        {"the system file when the user has none", "", variant, "", false, 4},
        {"a user file with a wrong header gives way", badHeader, good, "", false, 3},
        {"the named file before the user file", good, good, variant, true, 4},
        {"a named file that is missing", variant, good, "", true, 4},
    };
    for (const Case& c : cases) {
        // Files of the round before must go, or a case with an empty text would still find one.
        // The registry needs no clearing: the third case expects 3 fonts after two rounds with 4,
        // so a load has to replace what was there.
        for (const char* dir : {"user", "sys"})
            fs::remove(m_root / dir / kFontConfigName);
        fs::remove(option);
        if (!c.user.empty())
            write("user", c.user);
        if (!c.system.empty())
            write("sys", c.system);
        if (!c.named.empty())
            write("cwd", c.named, "mine.ini");
        resetErrorState();
        loadFontConfig(false, c.withOption ? option.c_str() : nullptr);
        EXPECT_EQ(getFontCount(kLangEnglish), c.englishFonts) << c.what;
        EXPECT_EQ(g_errorState.code, 0) << c.what; // places tried in vain leave no error behind
    }
}

// Each broken file ends the program with its message and status 1.
TEST_F(FontConfigTest, BrokenConfigurationsEndTheProgramWithTheirMessage) {
    struct Case {
        const char* what;
        std::string text; // empty: no file at all
        std::string message;
    };
    // When no place has a file, the message quotes the path in the system directory, the last one
    // tried.
    const std::string systemPath = (m_root / "sys" / kFontConfigName).string();
    // A key that occurs nowhere from its section to the end of the file makes the file invalid. A
    // key that is found, even in a later section, but yields no usable record gives the message
    // about the missing font or driver. Thus 사용자 absent from the menu section is invalid, while 한자
    // absent from the definitions is met again among the other names and ends as a language
    // without a font.
    const Case cases[] = {
        {"no file", "", "File not found, " + systemPath},
        {"wrong header", configText(kGoodSections, "; QEL Font Configuration V2.00"), "Invalid kvofont.int"},
        {"no driver section", configText(withSection("글꼴드라이버", "", true)), "Invalid kvofont.int"},
        // A key is looked for up to the end of the file: here the resident bitmaps' records are
        // read as drivers.
        {"a driver key only in a later section", configText(withSection("글꼴드라이버", "WIN = 기본, proc.fdr, /\n")),
         "At least 1 font driver is needed."},
        {"no usable driver", configText(withSection("글꼴드라이버", "DOS = 기본, other.fdr, /\n")),
         "At least 1 font driver is needed."},
        {"a language without a family",
         configText(withSection("글꼴정의", "한글 = 명조, MJ.R, , , , 기본,\n영문 = Serif, A, , , , 없는,\n"
                                            "한자 = 명조, MJ.R, , , , 기본,\n일어 = 명조, MJ.R, , , , 기본,\n"
                                            "기타외국어 = 명조, MJ.R, , , , 기본,\n특수기호 = 명조, MJ.R, , , , 기본,\n"
                                            "사용자 = 명조, MJ.R, , , , 기본,\n")),
         "At least 1 font is required for each language"},
        {"a language key missing from the definitions, found among the other names",
         configText(withSection("글꼴정의", "한글 = 명조, MJ.R, , , , 기본,\n영문 = Serif, A, , , , 기본,\n")),
         "At least 1 font is required for each language"},
        {"a language key missing from the menu registration and after it",
         configText(withSection("메뉴등록", "한글 = 명조, m\n영문 = Serif, s\n한자 = 명조, m\n일어 = 명조, m\n"
                                            "기타외국어 = 명조, m\n특수기호 = 명조, m\n")),
         "Invalid kvofont.int"},
        {"no system-font key",
         configText(withSection("시스템글꼴", "WIN = 명조, Serif, 명조, 명조, 명조, 명조, 명조\n")),
         "Invalid kvofont.int"},
        {"no other-name section", configText(withSection("다른이름", "", true)), "Invalid kvofont.int"},
        {"a language without a menu font",
         configText(withSection("메뉴등록", "한글 = 명조, m\n영문 = Serif, s\n한자 = 명조, m\n일어 \n"
                                            "기타외국어 = 명조, m\n특수기호 = 명조, m\n사용자 = 명조, m\n")),
         "At least 1 font is required for each language"},
        {"no representative font",
         configText(withSection("대표글꼴", "대표글꼴 = 없는것, x, 명조, Nothing, 명조, 명조, 명조, 명조, 명조\n")),
         "At least 1 representitive font is required"},
        {"no resident-bitmap section", configText(withSection("상주비트맵", "", true)), "Invalid kvofont.int"},
        {"no system-font record", configText(withSection("시스템글꼴", "DOS \n")), "Invalid kvofont.int"},
        {"an unknown system font",
         configText(withSection("시스템글꼴", "DOS = 명조, Nothing, 명조, 명조, 명조, 명조, 명조\n")),
         "Cannot open system font Nothing for " + johab("영문") + ", -1"},
    };
    for (const Case& c : cases) {
        // The user directory stays empty throughout, so the system file is the one candidate.
        fs::remove(m_root / "sys" / kFontConfigName);
        if (!c.text.empty())
            write("sys", c.text);
        // The load runs in a child process, which leaves this process's registry untouched. A
        // death test matches standard error only, so standard output is pointed there first. The
        // line end added to the message makes sure nothing follows it on its line.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                loadFontConfig(false);
            },
            ::testing::ExitedWithCode(1), ::testing::HasSubstr(c.message + "\n"))
            << c.what;
    }
}

TEST_F(FontConfigTest, AFileInTheCurrentDirectoryIsFoundOnlyWhenNamed) {
    write("cwd", configText(kGoodSections));
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process. It is put back before the checks, so
    // later tests and the removal of the private directory do not run from inside it.
    fs::current_path(m_root / "cwd");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            loadFontConfig(false);
        },
        ::testing::ExitedWithCode(1), ::testing::HasSubstr("File not found"));
    loadFontConfig(false, kFontConfigName);
    fs::current_path(before);
    EXPECT_EQ(getFontCount(kLangHangul), 3);
}

TEST_F(FontConfigTest, RecordParsers) {
    struct BitmapCase {
        const char* language;
        int expected;
    };
    // A language must match by its whole name: 특수 is only the beginning of 특수기호 and gives -1, as
    // does an empty field. Font and size are still filled in for such records, so the caller has
    // to look at the language before using them.
    const BitmapCase bitmapCases[] = {{"한글", 0}, {"사용자", 6}, {"기타외국어", 4}, {"특수", -1}, {"", -1}};
    for (const BitmapCase& c : bitmapCases) {
        IniRecord record;
        record.fields.resize(3);
        record.fields[0].text = johab(c.language);
        record.fields[1].text = "Serif";
        record.fields[2].text = "24";
        BitmapRecord out;
        parseBitmapRecord(record, out);
        EXPECT_EQ(out.language, c.expected) << c.language;
        EXPECT_STREQ(out.font.data(), "Serif");
        EXPECT_EQ(out.size, 24);
    }
}

} // namespace
} // namespace qel

// The keyboard, paper-default and code dialogs as the user runs them: scripted keys through the
// menus (F10 and the menu keys, or the hot key) on a layout document, the settings they leave in
// g_config and the characters they put into the text; the Latin-1 mnemonics against python3's
// unicodedata and the paper table against the paper standards.
#include "app/start_services.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "render/paper_sizes.h"
#include "storage/config.h"
#include "tests/support/golden_image.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"
#include "tests/support/subprocess.h"
#include "tests/support/window_fixture.h"
#include "ui/input/code_input.h"
#include "ui/input/keyboard_dialogs.h"
#include "ui/toolkit/line_editor.h"
#include "ui/x11/key_table.h"

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

class KeyboardDialogsTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        installQuestionTables();
        installKeyboardDialogs();
        ASSERT_TRUE(m_dict.made());
        g_dirTable.dirs[kDirDict] = m_dict.path() + "/";
        setDocParas({"ab"});
        setCursor(g_editState.curText, 1);
    }

    static std::vector<TextCode> cursorParaCodes() {
        const ParaNode* para = g_editState.curText;
        return std::vector<TextCode>(paraText(para), paraText(para) + para->length - 1);
    }

    // Shift+space with the left Shift key through the input method; the character typed after it.
    static int shiftSpaceThen(ScriptedKeyboard& keys, const char* text) {
        const uint16_t shiftSpace = chooseKeyWord(buildKeyEntry(XK_space, XK_space), kModShift);
        keys.word(shiftSpace, kPcLeftShift).text(text);
        return getInputKey(0, 0, kCaretNone);
    }

    PrivateDir m_dict{"kbddict"};
};

// Dvorak assigned to slot 1 (Tab on the slot, the English group, its second keyboard): Shift+space
// then alternates between slot 0's keyboard and Dvorak; Enter on a slot makes its keyboard current.
TEST_F(KeyboardDialogsTest, DvorakInSlotOneAlternatesWithSlotZero) {
    menuCommand(3, 1, -1);
    press(XK_Down);
    press(XK_Tab);
    press(XK_Down);
    press(XK_Return);
    press(XK_Down);
    press(XK_Return);
    press(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(keyboardSlot(1), kKbdDvorak);
    EXPECT_EQ(g_config.get(cfg::kKeyboardSlots, 1), kKbdDvorak);

    setCurrentKeyboard(keyboardSlot(0));
    EXPECT_EQ(shiftSpaceThen(keys(), "s"), 'o') << "Dvorak's o lies on the s key";
    EXPECT_EQ(currentKeyboard(), kKbdDvorak);
    shiftSpaceThen(keys(), "a");
    EXPECT_EQ(currentKeyboard(), keyboardSlot(0));

    menuCommand(3, 1, -1);
    press(XK_Down);
    press(XK_Return);
    run();
    expectScriptUsed();
    EXPECT_EQ(currentKeyboard(), kKbdDvorak);
}

// The choice list: a group and its keyboard become current; Esc in a sub-list goes back to the
// groups; the Hanja group without its dictionary shows the error and chooses nothing.
TEST_F(KeyboardDialogsTest, ChoosingAKeyboardByGroup) {
    menuCommand(3, 0, -1);
    for (int i = 0; i < 4; ++i)
        press(XK_Down);
    press(XK_Return);
    press(XK_Return);
    run();
    expectScriptUsed();
    EXPECT_EQ(currentKeyboard(), kKbdGreek);
    EXPECT_EQ(g_config.get(cfg::kCurrentKeyboard), kKbdGreek);

    menuCommand(3, 0, -1);
    press(XK_Return); // the Hangul group
    press(XK_Escape);
    press(XK_Down);
    press(XK_Down);
    press(XK_Down);
    press(XK_Return); // the Hanja group: the error box, which takes no key typed before it opened
    keys().pause(10);
    press(XK_Escape);
    press(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(currentKeyboard(), kKbdGreek);
}

// The paper defaults: "사용자정의" and Esc at the width prompt keep kind and size; a named paper
// takes its size; a margin typed in millimetres; new documents take the block on leaving.
TEST_F(KeyboardDialogsTest, PaperDefaults) {
    g_config.set(cfg::kDefaultPaperKind, kPaperKindA4);
    g_config.set(cfg::kDefaultPaperLength, paperSizes[kPaperKindA4].length);
    g_config.set(cfg::kDefaultPaperWidth, paperSizes[kPaperKindA4].width);
    auto openDefaults = [&] {
        menuCommand(0, 11, -1);
        for (int i = 0; i < 4; ++i)
            press(XK_Down);
        press(XK_Return);
    };
    openDefaults();
    press(XK_Return); // the paper item
    press(XK_End);    // "사용자정의"
    press(XK_Return);
    type("200\n");
    press(XK_Escape); // at the width
    press(XK_Escape);
    press(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperKind), kPaperKindA4);
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperLength), paperSizes[kPaperKindA4].length);
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperWidth), paperSizes[kPaperKindA4].width);

    openDefaults();
    press(XK_Return);
    press(XK_Home);
    for (int i = 0; i < 4; ++i)
        press(XK_Down); // " B5"
    press(XK_Return);
    press(XK_Down); // the top margin
    press(XK_Return);
    type("30\n");
    press(XK_Escape);
    press(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperKind), 5);
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperLength), paperSizes[5].length);
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperWidth), paperSizes[5].width);
    EXPECT_NEAR(g_config.get(cfg::kDefaultMargins, kMarginTop), 30 * 1800 / 25.4, 1);
    const PageSetup setup = makeDefaultPageSetup();
    EXPECT_EQ(setup.paperKind, 5);
    EXPECT_EQ(setup.margins[kMarginTop], g_config.get(cfg::kDefaultMargins, kMarginTop));
}

// "사용자 자판1" lists the driver directory's "*.key" files; the one chosen names the user page in
// the keyboard list. A name longer than the 12-character field is refused with a message and the
// setting stays.
TEST_F(KeyboardDialogsTest, UserKeyboardFilesByName) {
    const PrivateDir drivers("kbddrv");
    ASSERT_TRUE(drivers.made());
    const std::string page = readFile(std::string(QEL_INSTALL_DIR) + "/drv/user1.key");
    ASSERT_FALSE(page.empty());
    for (const char* name : {"greek.key", "averylongname.key"})
        writeFile(drivers.file(name), page);
    g_dirTable.dirs[kDirDriver] = drivers.path() + "/";
    auto chooseUserFile = [&](int row) {
        menuCommand(0, 11, -1);
        press(XK_Down); // "사용자 자판1"
        press(XK_Return);
        press(XK_Home);
        for (int i = 0; i < row; ++i)
            press(XK_Down);
        press(XK_Return);
    };
    chooseUserFile(1); // sorted: averylongname.key, greek.key
    press(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(g_config.get(cfg::kUserKeyboard1), "greek.key");
    EXPECT_STREQ(keyboardName(kKbdUser1), "greek.key");

    chooseUserFile(0);
    keys().pause(10); // the message takes no key typed before it opened
    press(XK_Escape);
    press(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(g_config.get(cfg::kUserKeyboard1), "greek.key");
}

// The named papers at 1800 units per inch: ISO A4 and A3, JIS B5 and B4, and the inch sizes.
TEST(PaperTableTest, SizesMatchTheStandards) {
    constexpr double kMm = 1800 / 25.4;
    const struct {
        int kind;
        double width;
        double length;
    } cases[] = {
        {1, 8 * 1800.0, 11 * 1800.0}, {2, 13.2 * 1800, 11 * 1800.0}, {3, 210 * kMm, 297 * kMm},
        {4, 8.5 * 1800, 11 * 1800.0}, {5, 182 * kMm, 257 * kMm},     {6, 257 * kMm, 364 * kMm},
        {7, 8.5 * 1800, 14 * 1800.0}, {8, 297 * kMm, 420 * kMm},
    };
    for (const auto& c : cases) {
        EXPECT_LE(std::abs(paperSizes[static_cast<std::size_t>(c.kind)].width - c.width), 1.0) << c.kind;
        EXPECT_LE(std::abs(paperSizes[static_cast<std::size_t>(c.kind)].length - c.length), 1.0) << c.kind;
    }
}

// The code prompt on Ctrl+F10: AC00 goes into the text; 1F (a control code) inserts nothing.
TEST_F(KeyboardDialogsTest, TypedCodesGoIntoTheText) {
    m_first = kKeyCtrlF10;
    type("AC00\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(cursorParaCodes(), (std::vector<TextCode>{'a', 0xAC00, 'b'}));

    m_first = kKeyCtrlF10;
    type("1F\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(cursorParaCodes(), (std::vector<TextCode>{'a', 0xAC00, 'b'}));
}

// Ctrl+F10 in a text field asks for a code too; the code goes into the field.
TEST_F(KeyboardDialogsTest, CtrlF10InATextFieldTypesTheCode) {
    std::vector<TextCode> text(kEditLineCodes, 0);
    press(XK_F10, kModCtrl);
    type("AC00\n");
    press(XK_Return);
    EXPECT_EQ(promptInput("name", kEditWide, 20, text.data(), 0, 0, -1), kKeyReturn);
    expectScriptUsed();
    EXPECT_EQ(text[0], 0xAC00);
    EXPECT_EQ(text[1], 0);
}

// The code table: the set list's first set is page 0, where PgUp stays; a code chosen there goes
// into the text. PgDn on page 0x3F stays, and the page is kept for the next use.
TEST_F(KeyboardDialogsTest, CodeTablePagesEndAtBothSides) {
    menuCommand(3, 7, -1);
    press(XK_Tab);
    press(XK_Home);
    press(XK_Return);
    press(XK_Page_Up);
    for (int i = 0; i < 0x41; ++i)
        press(XK_Right);
    press(XK_Return);
    run();
    expectScriptUsed();
    EXPECT_EQ(g_codeInput.page, 0);
    EXPECT_EQ(cursorParaCodes(), (std::vector<TextCode>{'a', 'A', 'b'}));

    menuCommand(3, 7, -1);
    press(XK_Tab, kModShift);
    press(XK_End); // the end of the first row, then the last page
    press(XK_End);
    press(XK_Return);
    press(XK_Page_Down);
    press(XK_Escape);
    run();
    expectScriptUsed();
    EXPECT_EQ(g_codeInput.page, 0x3F);
    EXPECT_EQ(cursorParaCodes(), (std::vector<TextCode>{'a', 'A', 'b'}));
}

// Cells of page 0 chosen with the arrow keys: the quotes and the middle dot go into the text; the
// delete code and the places 0x80-0x9F that stand for no character are blank and insert nothing.
TEST_F(KeyboardDialogsTest, CodeTableCellsWithoutACharacterInsertNothing) {
    struct Case {
        int cell;
        std::vector<TextCode> text;
    };
    const Case cases[] = {
        {0x7F, {'a', 'b'}}, {0x80, {'a', 'b'}}, {0x81, {'a', 0x81, 'b'}}, {0x85, {'a', 0x85, 'b'}},
        {0x86, {'a', 'b'}}, {0x9F, {'a', 'b'}}, {0xA1, {'a', 0xA1, 'b'}},
    };
    for (const Case& c : cases) {
        setDocParas({"ab"});
        setCursor(g_editState.curText, 1);
        menuCommand(3, 7, -1);
        press(XK_Tab);
        press(XK_Home);
        press(XK_Return);
        for (int i = 0; i < c.cell; ++i)
            press(XK_Right);
        press(XK_Return);
        run();
        expectScriptUsed();
        EXPECT_EQ(cursorParaCodes(), c.text) << std::hex << c.cell;
        EXPECT_EQ(isCodeTableChar(c.cell), c.text.size() == 3) << std::hex << c.cell;
    }
}

// The table of page 0 as it waits for a key: control codes and the codes without a character blank,
// the code under the highlight on the help line.
TEST_F(KeyboardDialogsTest, CodeTableGolden) {
    useInstalledFonts();
    g_codeInput.page = 0;
    std::optional<PixelImage> shot;
    IdleSnapshot::arm(m_ui->screen, keys(), shot);
    keys().pause(10);
    press(XK_Escape);
    EXPECT_EQ(codeTableDlg(0), 0);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(matchesGolden(shot->crop(200, 126, 395, 345), "code_table"));
}

// What a mnemonic spells: "A`" is LATIN CAPITAL LETTER A WITH GRAVE, and so on.
std::string spelledName(const std::string& m) {
    static const std::map<std::string, std::string> whole = {
        {"?", "INVERTED QUESTION MARK"},      {"!", "INVERTED EXCLAMATION MARK"},
        {"AE", "LATIN CAPITAL LETTER AE"},    {"ae", "LATIN SMALL LETTER AE"},
        {"D-", "LATIN CAPITAL LETTER ETH"},   {"'o", "LATIN SMALL LETTER ETH"},
        {"X", "MULTIPLICATION SIGN"},         {"-", "DIVISION SIGN"},
        {"p", "LATIN CAPITAL LETTER THORN"},  {"P", "LATIN SMALL LETTER THORN"},
        {"ss", "LATIN SMALL LETTER SHARP S"},
    };
    static const std::map<char, std::string> accents = {
        {'`', "GRAVE"},     {'\'', "ACUTE"},     {'^', "CIRCUMFLEX"}, {'~', "TILDE"},
        {'"', "DIAERESIS"}, {'o', "RING ABOVE"}, {',', "CEDILLA"},    {'/', "STROKE"},
    };
    if (auto it = whole.find(m); it != whole.end())
        return it->second;
    const bool capital = std::isupper(static_cast<unsigned char>(m[0])) != 0;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(m[0])));
    return std::string("LATIN ") + (capital ? "CAPITAL" : "SMALL") + " LETTER " + letter + " WITH " + accents.at(m[1]);
}

TEST(CodeMnemonicTest, EachMnemonicGivesTheCodeItSpells) {
    std::vector<std::string> mnemonics = {"!", "?", "AE", "ae", "D-", "'o", "X", "-", "p", "P", "ss"};
    for (char letter : std::string("AEIOUYaeiouyCcNn"))
        for (char accent : std::string("`'^~\"o,/"))
            mnemonics.push_back(std::string{letter, accent});
    std::ostringstream script;
    script << "import unicodedata\n"
           << "for c in range(0xA1, 0x100):\n"
           << "    print('%X %s' % (c, unicodedata.name(chr(c), '')))\n";
    const ProgramResult python = runProgram({"python3", "-c", script.str()});
    ASSERT_EQ(python.exitCode, 0);
    std::map<std::string, int> byName;
    std::istringstream lines(python.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        byName[line.substr(space + 1)] = std::stoi(line.substr(0, space), nullptr, 16);
    }
    int found = 0;
    for (const std::string& m : mnemonics) {
        const auto it = byName.find(spelledName(m));
        const int code = parseCodeText(m);
        if (it == byName.end()) {
            // No Latin-1 character has that name; the text is read as hexadecimal digits or refused.
            EXPECT_TRUE(code < 0xA1 || code > 0xFF) << m;
            continue;
        }
        ++found;
        EXPECT_EQ(static_cast<int>(textCodeToUnicode(static_cast<TextCode>(code))), it->second) << m;
    }
    // The codes 0xBF to 0xFF and the inverted exclamation mark each have their mnemonic.
    EXPECT_EQ(found, 0xFF - 0xBF + 2);
}

} // namespace
} // namespace qel::test

// The spelling menu's dictionary and option dialogs as a user reaches them from the Tools menu:
// the user dictionary editor with its keys and its ".usr" word lists (read back by Python's Johab
// codec), the language and check option dialogs with their marks, the choice of supplemental
// dictionaries and the mark dictionary editor. Without the spelling dictionaries the menu's
// spelling item is grey.
#include "base/johab_literal.h"
#include "core/bridge/editor_modes.h"
#include "devtools/supp_dic_writer.h"
#include "lang/spell/spell_engine_state.h"
#include "storage/config.h"
#include "tests/support/menu_keys.h"
#include "tests/support/spell_loop_fixture.h"
#include "tests/support/stalling_fifo.h"
#include "tests/support/subprocess.h"
#include "ui/input/input_method.h"
#include "ui/lang/spell_check.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qel {
namespace {

using test::LoopShot;

constexpr int kToolsMenu = 8;
constexpr int kSpellItem = 0;
enum SpellSub { kLanguages = 1, kOptions = 2, kUserDic = 4, kSupplemental = 5, kMarks = 6 };

class SpellDialogsTest : public test::SpellLoopTest {
protected:
    void SetUp() override {
        test::SpellLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        settleScreenColours();
        installLines({""});
        showMenuBar();
    }

    // The spelling menu's item, chosen with the menu keys.
    void openItem(int sub) {
        test::pressMenuChoice(keys(), kToolsMenu, kSpellItem, sub);
        keys().pause(kSettleMs);
    }
    void press(uint32_t keysym, unsigned modifiers = 0) { keys().key(keysym, modifiers).pause(kSettleMs); }
    void type(std::string_view text) { keys().text(text).pause(kSettleMs); }

    std::string userPath(const char* name) const { return (m_user / name).string(); }

    // The user dictionary's list texts without their marks, in the list's order, as UTF-8.
    static std::vector<std::string> userWords() {
        std::vector<std::string> words;
        for (int n = 0; n < userDicCount(); ++n) {
            std::array<TextCode, kUserItemCodes> item{};
            getUserDicItem(n, item.data());
            std::size_t length = 1;
            while (item[length])
                ++length;
            words.push_back(textToUtf8(item.data() + 1, length - 1));
        }
        return words;
    }

    static int32_t option(int slot) {
        int32_t value = -1;
        getSpellOption(slot, value);
        return value;
    }
};

// The lines of a Johab file as Python's codec decodes them; a file it cannot decode gives none.
std::vector<std::string> johabLines(const std::string& path) {
    const test::ProgramResult result = test::runProgram(
        {"python3", "-c", "import sys; sys.stdout.write(open(sys.argv[1], 'rb').read().decode('johab'))", path});
    if (result.exitCode != 0)
        return {};
    std::vector<std::string> lines;
    std::string line;
    for (const char c : result.output) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    EXPECT_TRUE(line.empty()) << "every line ends with a line feed";
    return lines;
}

// Writes UTF-8 lines into a Johab file through Python's codec.
void writeJohab(const std::string& path, const std::string& utf8) {
    const test::ProgramResult result = test::runProgram(
        {"python3", "-c", "import sys; open(sys.argv[1], 'wb').write(sys.stdin.read().encode('johab'))", path}, utf8);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

// Alt+O reads a ".usr" list: a word ending in 하다, one with spacing marks, a Latin word, a line of
// digits that is refused, and a line of 151 bytes read as a line of 150 bytes (too long a word)
// and one of a single letter. Alt+S writes the list, and after Del on every word Alt+O reads the
// written list back to the same words.
TEST_F(SpellDialogsTest, UsrListsGoOutAndComeBackWithTheSameWords) {
    const std::string in = userPath("in.usr");
    const std::string out = userPath("out.usr");
    writeJohab(
        in, "뷁뚫하다\n쀍 뛟+뀕\nqelx\n123\n" + [] {
            std::string line;
            for (int i = 0; i < 75; ++i)
                line += "뷁";
            return line + "q\n";
        }());
    std::vector<std::string>& notices = watchNotices();
    openItem(kUserDic);
    // The file dialog opens on its list; Alt+O turns to its name field.
    press(XK_o, kModAlt);
    press(XK_o, kModAlt);
    type(in + "\r");
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    press(XK_Return);
    press(XK_s, kModAlt);
    type(out + "\r");
    press(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "user_dic_editor", "tests/edit/golden"));
    EXPECT_EQ(notices, std::vector<std::string>{"올린 낱말/못 올린 낱말 : 4/2"});
    const std::vector<std::string> words = userWords();
    EXPECT_EQ(words, (std::vector<std::string>{"q", "qelx", "뷁뚫하다", "쀍 뛟+뀕"}));
    EXPECT_EQ(johabLines(out), words);

    notices.clear();
    openItem(kUserDic);
    for (std::size_t i = 0; i < words.size(); ++i)
        press(XK_Delete);
    press(XK_o, kModAlt);
    press(XK_o, kModAlt);
    type(out + "\r");
    press(XK_Return);
    press(XK_Escape);
    runThenQuit();
    EXPECT_EQ(notices, std::vector<std::string>{"올린 낱말/못 올린 낱말 : 4/0"});
    EXPECT_EQ(userWords(), words);
}

// Alt+O with a name that is no word list it can take: a FIFO nobody writes to, a link to /dev/zero
// and a sparse file of 2 GB, far more than the user dictionary's 65,535 words can come from. Each
// is refused at once with a message naming it, where the reading waited for a writer or read until
// memory ran out, and the dictionary stays as it was.
TEST_F(SpellDialogsTest, AUsrNameThatIsNoWordListItCanTakeIsRefused) {
    const std::filesystem::path dir = m_user / "a folder whose name makes every path in it too long to show whole";
    std::filesystem::create_directory(dir);
    test::StallingFifo pipe((dir / "pipe.usr").string());
    ASSERT_TRUE(pipe.made());
    std::filesystem::create_symlink("/dev/zero", dir / "zero.usr");
    std::ofstream(dir / "huge.usr").close();
    std::filesystem::resize_file(dir / "huge.usr", std::uintmax_t{2} << 30);
    const struct {
        const char* name;
        const char* notice;
    } cases[] = {
        {"pipe.usr", "pipe.usr 는 일반 파일이 아닙니다."},
        {"zero.usr", "zero.usr 는 일반 파일이 아닙니다."},
        {"huge.usr", "huge.usr 는 너무 큰 파일입니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string>& notices = watchNotices();
        openItem(kUserDic);
        press(XK_o, kModAlt);
        press(XK_o, kModAlt);
        type((dir / c.name).string() + "\r");
        press(XK_Return);
        press(XK_Escape);
        runThenQuit();
        EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        EXPECT_TRUE(userWords().empty());
    }
    EXPECT_FALSE(pipe.released()) << "the import waited on the FIFO";
}

// Ins adds a typed word and refuses one with digits (the error shown); "+" changes the current
// word; F2 finds a word or says none is there; Del deletes the current word. The status line shows
// the editor's keys meanwhile.
TEST_F(SpellDialogsTest, TheEditorAddsChangesFindsAndDeletesWords) {
    std::vector<std::string>& notices = watchNotices();
    openItem(kUserDic);
    press(XK_Insert);
    type("qelx\r");
    press(XK_Insert);
    type("abc1\r");
    press(XK_Return);
    press(XK_Insert);
    type("zorblat\r");
    keys().text("+").pause(kSettleMs);
    // The word is offered selected: End keeps it and adds to it.
    press(XK_End);
    type("s\r");
    press(XK_F2);
    type("nothing\r");
    press(XK_Escape);
    press(XK_F2);
    type("qelx\r");
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    press(XK_Delete);
    press(XK_Escape);
    runThenQuit();
    EXPECT_EQ(userWords(), std::vector<std::string>{"zorblats"});
    EXPECT_EQ(notices, (std::vector<std::string>{"잘못 입력했습니다.", "찾는 문자열이 없습니다."}));
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "user_dic_keys", "tests/edit/golden"));
    EXPECT_EQ(g_editorModes.heldKeyHelp, kKeyHelpNone) << "the editor's keys leave the status line";
}

// Enter closes the editor: the Del after it goes to the document, the word stays.
TEST_F(SpellDialogsTest, EnterClosesTheEditor) {
    openItem(kUserDic);
    press(XK_Insert);
    type("qelx\r");
    press(XK_Return);
    press(XK_Delete);
    runThenQuit();
    EXPECT_EQ(userWords(), std::vector<std::string>{"qelx"});
}

// Alt+S asks before it writes over a file; a file in a directory that does not exist is reported
// naming the directory, and a word without a Johab form is left out and reported, the others
// written.
TEST_F(SpellDialogsTest, ExportAsksBeforeOverwritingAndReportsWhatItCannotWrite) {
    const std::string out = userPath("old.usr");
    std::ofstream(out) << "old\n";
    UserDicRecord unconvertible;
    unconvertible.word = {0x8061, 0x8061};
    unconvertible.lengthFlags = 2 | kUserPermanent;
    unconvertible.counts = 1;
    unconvertible.categories[0] = kCategoryNoun;
    std::vector<std::string>& notices = watchNotices();
    openItem(kUserDic);
    press(XK_Insert);
    type("qelx\r");
    press(XK_Escape);
    runThenQuit();
    spellEngine().userDic.records.push_back(unconvertible);

    openItem(kUserDic);
    for (const char answer : {'n', 'y'}) {
        press(XK_s, kModAlt);
        type(out + "\r");
        keys().text(std::string(1, answer)).pause(kSettleMs);
    }
    press(XK_Return);
    press(XK_s, kModAlt);
    type(userPath("missing/new.usr") + "\r");
    press(XK_Return);
    press(XK_Escape);
    runThenQuit();
    EXPECT_EQ(johabLines(out), std::vector<std::string>{"qelx"});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], "조합형으로 바꿀 수 없는 낱말 1개는 저장하지 않았습니다.");
    // The directory that is missing is named.
    EXPECT_EQ(notices[1], "그런 디렉토리가 없습니다. (" + userPath("missing/") + ")");
    EXPECT_FALSE(std::filesystem::exists(userPath("missing")));
}

// The check option dialog shows each option's mark: "복합명사 띄기" a circle for 0. Enter steps
// the chosen item: "혼동어 검사" goes cross, "-", "+" and back to the cross. Esc keeps the values
// in the engine and the settings.
TEST_F(SpellDialogsTest, OptionMarksFollowTheValues) {
    EXPECT_EQ(option(kOptCompoundNouns), 0);
    openItem(kOptions);
    press(XK_Return); // 복합명사 띄기: 1, a cross
    for (int i = 0; i < 8; ++i)
        press(XK_Down);
    press(XK_Return); // 혼동어 검사: "-"
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    press(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "spell_options", "tests/edit/golden"));
    EXPECT_EQ(option(kOptCompoundNouns), 1);
    EXPECT_EQ(option(kOptConfusable), 1);
    EXPECT_EQ(g_config.get(cfg::kSpellOptions[kOptCompoundNouns]), 1);

    for (const auto& [presses, value] : {std::pair{1, 2}, std::pair{1, 0}, std::pair{3, 0}}) {
        openItem(kOptions);
        press(XK_End);
        for (int i = 0; i < presses; ++i)
            press(XK_Return);
        press(XK_Escape);
        runThenQuit();
        EXPECT_EQ(option(kOptConfusable), value) << presses;
        EXPECT_EQ(g_config.get(cfg::kSpellOptions[kOptConfusable]), value) << presses;
    }
}

// The language dialog switches each language; with none left the check says to choose one first.
TEST_F(SpellDialogsTest, LanguagesSwitchAndNoneLeftStopsTheCheck) {
    std::vector<std::string>& notices = watchNotices();
    openItem(kLanguages);
    press(XK_Return);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    press(XK_Down);
    press(XK_Return);
    press(XK_Down);
    press(XK_Return);
    press(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "spell_languages", "tests/edit/golden"));
    for (const int slot : {kOptCheckHangul, kOptCheckHanja, kOptCheckEnglish}) {
        EXPECT_EQ(option(slot), 0) << slot;
        EXPECT_EQ(g_config.get(cfg::kSpellOptions[static_cast<std::size_t>(slot)]), 0) << slot;
    }
    openItem(0);
    press(XK_Return);
    press(XK_Return);
    runThenQuit();
    EXPECT_EQ(notices, std::vector<std::string>{"검사대상 언어를 먼저 선정하십시오."});
}

// Six supplemental dictionaries: Enter chooses the first five, the sixth changes nothing, and Enter
// on a chosen one takes it back. Without any the item reports error 103.
TEST_F(SpellDialogsTest, SupplementalDictionariesAreChosenFiveAtMost) {
    std::vector<std::string>& notices = watchNotices();
    openItem(kSupplemental);
    press(XK_Escape);
    runThenQuit();
    EXPECT_EQ(notices, std::vector<std::string>{"선택할 보조사전이 없습니다."});

    for (int i = 1; i <= 6; ++i) {
        spellwriter::SuppWord word{utf8ToText("낱말"), {}, {kCategoryNoun}};
        spellwriter::SuppDicSource source{utf8ToText("보조사전 " + std::to_string(i)), {word}};
        std::string error;
        ASSERT_TRUE(spellwriter::writeSuppDic(source, (m_dict / ("supp" + std::to_string(i) + ".dax")).string(), error))
            << error;
    }
    notices.clear();
    openItem(kSupplemental);
    for (int i = 0; i < 6; ++i) {
        press(XK_Return);
        press(XK_Down);
    }
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    press(XK_Home);
    press(XK_Down);
    press(XK_Return);
    press(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "supp_dic_list", "tests/edit/golden"));
    EXPECT_TRUE(notices.empty());
    std::vector<std::string> slots;
    for (int slot = 0; slot < kSuppSlotCount; ++slot) {
        std::vector<TextCode> title;
        for (int i = 0; i < kSuppTitleCodes; ++i)
            if (const auto c = g_config.get(cfg::kSupplementalDictionaries, slot * kSuppTitleCodes + i))
                title.push_back(static_cast<TextCode>(c));
            else
                break;
        slots.push_back(textToUtf8(title.data(), title.size()));
    }
    // The list is in the order of the files' names; the second was taken back.
    EXPECT_EQ(slots, (std::vector<std::string>{"보조사전 1", "", "보조사전 3", "보조사전 4", "보조사전 5"}));
}

// Ins asks a symbol and the final sound it is read with; the pair shows in the list and goes into
// "mark.dic" in the user directory. Del deletes it again.
TEST_F(SpellDialogsTest, MarksAreAddedAndDeleted) {
    setCurrentKeyboard(kKbdHangul2);
    openItem(kMarks);
    press(XK_Insert);
    type("%\r");
    type("xm\r");
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    press(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "mark_dic_list", "tests/edit/golden"));
    EXPECT_EQ(std::filesystem::file_size(userPath("mark.dic")), 128u + 4u);
    ASSERT_EQ(openMarkDic(), 0);
    TextCode reading = 0;
    EXPECT_EQ(lookUpMark('%', reading), 0);
    EXPECT_EQ(textToUtf8(&reading, 1), "트");
    closeMarkDic();

    openItem(kMarks);
    press(XK_Delete);
    press(XK_Escape);
    runThenQuit();
    EXPECT_EQ(std::filesystem::file_size(userPath("mark.dic")), 128u);
}

// Without the spelling dictionaries the Tools menu's spelling item is grey.
TEST_F(SpellDialogsTest, WithoutDictionariesTheSpellingItemIsGrey) {
    g_editorModes.dictPresent[kDictFileSpelling] = false;
    updateMenuStates(true);
    EXPECT_FALSE(isMenuItemEnabled(kToolsMenu, kSpellItem));
    keys().key(XK_F10).text(std::to_string(kToolsMenu + 1));
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "spell_item_grey", "tests/edit/golden"));
}

} // namespace
} // namespace qel

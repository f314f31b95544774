// The keyboard-macro editor as the user drives it with scripted keys: keys typed in by pressing
// them (raw from the keyboard driver), moved over, deleted, whole macros copied, cut, pasted,
// renamed, written to a macro file and read back; the question on leaving and what reaches the
// macro file at exit; the key names next to the X front end's own key words; a golden picture.
#include "tests/support/file_cmd_fixture.h"

#include "core/bridge/editor_modes.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/macro_glossary.h"
#include "edit/command_dispatch.h"
#include "storage/settings_files.h"
#include "storage/typed_file.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/macros/macro_dialogs.h"
#include "ui/macros/macro_editor.h"
#include "ui/menus/menu_bar.h"
#include "ui/x11/key_table.h"

#include <X11/keysym.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {
namespace {

// The word the X front end gives for a key, as the scripted keyboard types it.
uint16_t wordOf(uint32_t keysym, unsigned modifiers = 0) {
    return chooseKeyWord(buildKeyEntry(keysym, usShiftedKeysym(keysym)), modifiers);
}

MacroRec macroOf(const char* name, const std::vector<uint16_t>& words) {
    MacroRec macro;
    std::strncpy(macro.name.data(), name, macro.name.size() - 1);
    for (std::size_t i = 0; i < words.size(); ++i)
        macro.keys[i] = words[i];
    macro.count = static_cast<int16_t>(words.size());
    return macro;
}

std::vector<uint16_t> wordsOf(const MacroRec& macro) {
    return std::vector<uint16_t>(macro.keys.begin(), macro.keys.begin() + macro.count);
}

bool sameMacro(const MacroRec& a, const MacroRec& b) {
    return a.name == b.name && a.keys == b.keys && a.shiftBytes == b.shiftBytes && a.count == b.count;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each key the X front end can give is named by what the user pressed; the names come from the
// key code its word stands for.
TEST(MacroKeyNamesTest, KeysAreNamedByWhatWasPressed) {
    struct Case {
        uint32_t keysym;
        unsigned modifiers;
        const char* name;
    };
    constexpr unsigned kCtrl = kModCtrl, kAlt = kModAlt, kShift = kModShift;
    const Case cases[] = {
        {XK_a, kCtrl, "^A"},          {XK_z, kCtrl, "^Z"},
        {XK_BackSpace, 0, "BS"},      {XK_Tab, 0, "Tab"},
        {XK_Return, kCtrl, "^Ent"},   {XK_Return, 0, "Enter"},
        {XK_Escape, 0, "Esc"},        {XK_BackSpace, kCtrl, "^BS"},
        {XK_q, kAlt, "@Q"},           {XK_b, kAlt, "@B"},
        {XK_m, kAlt, "@M"},           {XK_1, kAlt, "@1"},
        {XK_0, kAlt, "@0"},           {XK_minus, kAlt, "@Min"},
        {XK_equal, kAlt, "@Equ"},     {XK_Home, 0, "Home"},
        {XK_Next, 0, "PgDn"},         {XK_Insert, 0, "Ins"},
        {XK_Delete, 0, "Del"},        {XK_F1, 0, "F1"},
        {XK_F10, kShift, "~F10"},     {XK_F3, kCtrl, "^F3"},
        {XK_F4, kAlt, "@F4"},         {XK_Tab, kShift, "~Tab"},
        {XK_Escape, kShift, "~Esc"},  {XK_space, kShift, "~Spc"},
        {XK_space, kCtrl, "^Space"},  {XK_Up, kShift, "~Up"},
        {XK_KP_Add, kCtrl, "^GPlus"}, {XK_Delete, kAlt, "@Del"},
        {XK_1, kCtrl, "^1"},          {XK_9, kCtrl, "^9"},
        {XK_0, kCtrl, "^0"},          {XK_q, kAlt | kShift, "@~Q"},
        {XK_l, kAlt | kShift, "@~L"}, {XK_m, kAlt | kShift, "@~M"},
    };
    for (const Case& c : cases) {
        const uint16_t word = wordOf(c.keysym, c.modifiers);
        const char* name = keyNameOf(keyWordToCode(word));
        ASSERT_NE(name, nullptr) << c.name;
        EXPECT_STREQ(name, c.name) << std::hex << word;
    }
    EXPECT_EQ(keyNameOf(keyWordToCode(wordOf(XK_a))), nullptr) << "characters show as themselves";
    EXPECT_EQ(keyNameOf(keyWordToCode(0x1EB0)), nullptr) << "a Hangul byte has no name";
    // Codes no key of this front end gives keep their names: the old mouse codes below the
    // Ctrl+digits, and the keypad's left bracket.
    EXPECT_STREQ(keyNameOf(768), "MMSG");
    EXPECT_STREQ(keyNameOf(769), "LBREL");
    EXPECT_STREQ(keyNameOf(608), "cLBKT");
    // Mouse keys are stored as their own codes with the mouse's shift byte.
    EXPECT_STREQ(keyNameOf(storedKeyCode(kKeyMousePress, kMouseShiftByte)), "MMSG");
    EXPECT_STREQ(keyNameOf(storedKeyCode(kKeyMouseDrag, kMouseShiftByte)), "LM_DRG");
    EXPECT_EQ(storedKeyCode(0x0F00, 0), kKeyShiftTab);
}

TEST(MacroKeyNamesTest, KeyWordsBecomeKeyCodes) {
    const std::pair<uint16_t, KeyCode> cases[] = {
        {0x3B00, 315}, {0x1E61, 'a'}, {0x1EB0, 0xB0}, {0x1C0D, 13}, {0x6402, 514}, {0x6423, 547}, {0x650B, 779},
    };
    for (const auto& [word, code] : cases)
        EXPECT_EQ(keyWordToCode(word), code) << std::hex << word;
}

// The screen each time the program waits idle for a key, which a pause in the script brings.
struct IdleScreens {
    static inline std::vector<PixelImage> images;
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;
};

class MacroEditorTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        initMenus();
        std::filesystem::create_directories(m_root + "/user");
    }

    // Runs the editor over the script, which it must use up exactly.
    void runEditor() {
        EXPECT_EQ(editMacrosCmd(), 0);
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
        EXPECT_EQ(openPopupCount(), 0);
        EXPECT_EQ(g_macros.mode, kMacroIdle);
        EXPECT_EQ(g_editorModes.heldKeyHelp, kKeyHelpNone);
    }
    void recordIdleScreens() {
        IdleScreens::images.clear();
        IdleScreens::screen = &screen();
        IdleScreens::keys = &keys();
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            IdleScreens::images.push_back(IdleScreens::screen->image());
            return IdleScreens::keys->wait(timeoutMs);
        };
    }
    void recordOn() { press(XK_b, kModAlt); }
    void recordOff() { press(XK_b, kModAlt); }
    // Esc, then the answer to "편집한 매크로를 등록할까요?".
    void leaveAnswering(uint32_t answer) {
        press(XK_Escape);
        press(answer);
    }
};

// Keys typed in record mode go in as the keyboard driver gives them, Alt+E, Alt+Z and the macro
// keys left out; Ins flips the Insert state they carry. Yes on leaving hands the macros over and
// marks them for saving, so the exit writes them to "qel.mac".
TEST_F(MacroEditorTest, RecordedKeysAreRegisteredOnYesAndReachTheMacroFileAtExit) {
    recordOn();
    type("a");
    press(XK_Return, kModCtrl);
    press(XK_e, kModAlt);
    press(XK_z, kModAlt);
    press(XK_3, kModAlt);
    press(XK_Insert);
    press(XK_1, kModCtrl);
    press(XK_Insert);
    type(" ");
    recordOff();
    leaveAnswering(XK_Return); // yes is preselected
    runEditor();

    const MacroRec& macro = g_macros.slots[0];
    const std::vector<uint16_t> expected = {wordOf(XK_a),           wordOf(XK_Return, kModCtrl), wordOf(XK_Insert),
                                            wordOf(XK_1, kModCtrl), wordOf(XK_Insert),           wordOf(XK_space)};
    EXPECT_EQ(wordsOf(macro), expected);
    const std::vector<uint8_t> shifts(macro.shiftBytes.begin(), macro.shiftBytes.begin() + macro.count);
    EXPECT_EQ(shifts, (std::vector<uint8_t>{0, 0x04, 0x80, 0x84, 0, 0}));
    EXPECT_TRUE(g_macros.changed);

    saveSettings();
    const std::vector<uint8_t> file = fileBytes(m_root + "/user/qel.mac");
    ASSERT_EQ(file.size(), kFileSigSize + kSavedMacros * kMacroRecSize);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + kFileSigSize, FileSigTable[kFileKindMacro].begin()));
    const uint8_t* record = file.data() + kFileSigSize;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(record[24 + 2 * i] | record[25 + 2 * i] << 8, expected[i]) << i;
        EXPECT_EQ(record[224 + i], shifts[i]) << i;
    }
    EXPECT_EQ(record[324], expected.size());
}

TEST_F(MacroEditorTest, NoOnLeavingKeepsTheMacrosAndEscOnTheQuestionStaysInTheEditor) {
    g_macros.slots[0] = macroOf("kept", {wordOf(XK_x)});
    const MacroRec before = g_macros.slots[0];
    press(XK_Delete);
    press(XK_Escape);
    press(XK_Escape); // the question: stay
    press(XK_Delete); // nothing left to delete: the editor still runs
    leaveAnswering(XK_n);
    runEditor();
    EXPECT_TRUE(sameMacro(g_macros.slots[0], before));
    EXPECT_FALSE(g_macros.changed);
}

TEST_F(MacroEditorTest, WithAHundredKeysRecordingInInsertModeDropsTheLastKey) {
    std::vector<uint16_t> words;
    for (int i = 0; i < kMacroMaxKeys; ++i)
        words.push_back(static_cast<uint16_t>(0x1E00 + 'a' + i % 26));
    g_macros.slots[2] = macroOf("full", words);
    press(XK_3, kModAlt); // the slot
    recordOn();
    type("zy");
    recordOff();
    leaveAnswering(XK_y);
    runEditor();

    const MacroRec& macro = g_macros.slots[2];
    EXPECT_EQ(macro.count, kMacroMaxKeys);
    EXPECT_EQ(macro.keys[0], wordOf(XK_z));
    EXPECT_EQ(macro.keys[1], wordOf(XK_y));
    EXPECT_TRUE(std::equal(macro.keys.begin() + 2, macro.keys.end(), words.begin()));
    EXPECT_EQ(g_macros.editor.slot, 2) << "the slot is kept for the next opening";
}

// In replace mode a key before the last one is replaced; the cursor moves on after each key.
TEST_F(MacroEditorTest, ReplaceModeOverwritesTheKeyAtTheCursor) {
    g_macros.slots[0] = macroOf("three", {wordOf(XK_a), wordOf(XK_b), wordOf(XK_c)});
    press(XK_Insert);
    press(XK_Right);
    recordOn();
    type("q");
    recordOff();
    leaveAnswering(XK_y);
    runEditor();
    EXPECT_EQ(wordsOf(g_macros.slots[0]), (std::vector<uint16_t>{wordOf(XK_a), wordOf(XK_q), wordOf(XK_c)}));
}

// The record loop waits on the keyboard driver's own key test: mouse events neither end the
// wait nor come in as keys; the edit loop later reads and ignores them.
TEST_F(MacroEditorTest, MouseEventsDoNotEnterARecording) {
    g_input.queuedKinds = kStartupQueuedKinds;
    recordOn();
    keys().click(300, 200);
    type("k");
    keys().click(310, 210);
    recordOff();
    leaveAnswering(XK_y);
    runEditor();
    EXPECT_EQ(wordsOf(g_macros.slots[0]), std::vector<uint16_t>{wordOf(XK_k)});
}

TEST_F(MacroEditorTest, CopyPasteCutRenameAndClearWorkOnWholeMacros) {
    const MacroRec first = macroOf("one", {wordOf(XK_a), wordOf(XK_b)});
    g_macros.slots[0] = first;
    press(XK_c, kModCtrl);
    press(XK_Next); // slot 1
    press(XK_v, kModCtrl);
    type("+");
    type("\b\b\btwo\r");
    press(XK_Prior); // slot 0
    press(XK_x, kModCtrl);
    press(XK_Prior); // slot 10, by wrapping
    press(XK_v, kModCtrl);
    press(XK_n, kModAlt); // cleared again
    leaveAnswering(XK_y);
    runEditor();

    EXPECT_EQ(g_macros.slots[0].count, 0);
    EXPECT_EQ(g_macros.slots[0].name[0], 0) << "a cut clears the whole slot";
    EXPECT_EQ(wordsOf(g_macros.slots[1]), wordsOf(first));
    EXPECT_STREQ(g_macros.slots[1].name.data(), "two");
    EXPECT_TRUE(sameMacro(g_macros.slots[10], MacroRec{}));
    EXPECT_TRUE(g_macros.editor.clipboardFull);
    EXPECT_TRUE(sameMacro(g_macros.editor.clipboard, first));
    EXPECT_EQ(g_macros.editor.slot, 10);
}

// On a slot without keys Ctrl+C, Ctrl+X and Del change nothing, so Esc leaves without a question.
TEST_F(MacroEditorTest, AnEmptySlotTakesNoCopyCutOrDelete) {
    press(XK_c, kModCtrl);
    press(XK_x, kModCtrl);
    press(XK_Delete);
    press(XK_v, kModCtrl); // the clipboard is empty
    press(XK_Escape);
    runEditor();
    EXPECT_FALSE(g_macros.editor.clipboardFull);
    EXPECT_FALSE(g_macros.changed);
}

TEST_F(MacroEditorTest, TheEditorDoesNotOpenWhileAMacroRecordsOrPlays) {
    for (int mode : {kMacroRecording, kMacroPlaying}) {
        g_macros.mode = mode;
        press(XK_Escape);
        const PixelImage before = screen().image();
        EXPECT_EQ(editMacrosCmd(), 0);
        EXPECT_EQ(keys().pending(), 1u) << "no key is read";
        EXPECT_EQ(changedArea(before, screen().image()).w, 0) << "nothing is drawn";
        keys().clear();
    }
}

// The slot written with Alt+S is a 356-byte file that Alt+O reads back into a cleared slot.
TEST_F(MacroEditorTest, AMacroWrittenToAFileReadsBackTheSame) {
    g_macros.slots[0] = macroOf("mine", {wordOf(XK_a), wordOf(XK_F5), wordOf(XK_1, kModCtrl)});
    g_macros.slots[0].shiftBytes[1] = 0x80;
    const MacroRec before = g_macros.slots[0];
    press(XK_s, kModAlt);
    type("keys.qem\r"); // the name
    type("\r");         // the macro's name as the file's title
    press(XK_n, kModAlt);
    press(XK_o, kModAlt);
    press(XK_Right); // past the parent directory to the macro file
    type("\r");
    leaveAnswering(XK_y);
    runEditor();

    const std::vector<uint8_t> file = fileBytes(path("keys.qem"));
    ASSERT_EQ(file.size(), 356u);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + kFileSigSize, FileSigTable[kFileKindOneMacro].begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + kFileSigSize), "mine");
    EXPECT_TRUE(sameMacro(g_macros.slots[0], before));
    EXPECT_EQ(g_macroGlossary.macroFileName, path("keys.qem"));
}

// An existing file is replaced only when the user says yes; the old one stays otherwise.
TEST_F(MacroEditorTest, SavingOverAnExistingFileAsksFirst) {
    const std::string target = path("old.qem");
    std::ofstream(target) << "older contents";
    const MacroRec macro = macroOf("new", {wordOf(XK_n)});
    for (uint32_t answer : {XK_n, XK_y}) {
        type("old.qem\r\r");
        press(answer);
        EXPECT_EQ(saveMacroFileCmd(macro), answer == XK_y);
        EXPECT_TRUE(keys().empty());
        EXPECT_EQ(fileBytes(target).size(), answer == XK_y ? 356u : 14u);
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_root))
        EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".qem") << entry.path();
}

// Older single-macro files have no signature and hold only the key part of a record: 302 bytes,
// or 301 when the count's high byte was left off.
TEST_F(MacroEditorTest, OlderUnsignedMacroFilesOfBothLengthsLoad) {
    for (std::size_t length : {std::size_t{301}, std::size_t{302}}) {
        std::vector<uint8_t> bytes(length, 0);
        bytes[0] = 0x61; // 'a' on its key
        bytes[1] = 0x1E;
        bytes[2] = 0x00; // F5
        bytes[3] = 0x3F;
        bytes[200] = 0x80;
        bytes[300] = 2;
        const std::string name = "old" + std::to_string(length) + ".qem";
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), length);
        MacroRec macro = macroOf("named", {1, 2, 3, 4, 5});
        press(XK_o, kModAlt); // the file dialog's name prompt
        type((name + "\r").c_str());
        ASSERT_TRUE(loadMacroFileCmd(macro)) << length;
        EXPECT_EQ(wordsOf(macro), (std::vector<uint16_t>{0x1E61, 0x3F00})) << length;
        EXPECT_EQ(macro.shiftBytes[0], 0x80);
        EXPECT_EQ(macro.name[0], 0) << "the name is cleared";
    }
    // Any other length without a signature is no macro file: the record stays.
    std::ofstream(path("other.qem")) << std::string(303, 'x');
    MacroRec macro = macroOf("named", {1});
    press(XK_o, kModAlt);
    type("other.qem\r");
    EXPECT_FALSE(loadMacroFileCmd(macro));
    EXPECT_TRUE(sameMacro(macro, macroOf("named", {1})));
}

// The Input menu's hot key Alt+E opens the editor from the command dispatcher.
TEST_F(MacroEditorTest, AltEOpensTheEditorThroughTheMenuCommand) {
    g_macros.slots[4] = macroOf("five", {wordOf(XK_a)});
    press(XK_5, kModAlt);
    press(XK_Delete);
    leaveAnswering(XK_y);
    EXPECT_TRUE(runCmdKey(274));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_EQ(g_macros.slots[4].count, 0);
    EXPECT_TRUE(g_macros.changed);
}

// Moving far down scrolls the grid a row at a time; coming back draws it as it was. The test
// font's glyphs reach out of their 16-pixel cells, so only two rows of keys that the scrolling
// never draws anew show characters; the others are Hangul bytes, which show blank.
TEST_F(MacroEditorTest, ScrollingDownAndBackRestoresTheGrid) {
    std::vector<uint16_t> words;
    for (int i = 0; i < 80; ++i)
        words.push_back(i / 5 == 4 || i / 5 == 7 ? static_cast<uint16_t>(0x1E00 + 'a' + i % 26) : uint16_t{0x1EB0});
    g_macros.slots[0] = macroOf("long", words);
    recordIdleScreens();
    keys().pause(10);
    for (int i = 0; i < 12; ++i)
        press(XK_Down);
    keys().pause(10);
    for (int i = 0; i < 12; ++i)
        press(XK_Up);
    keys().pause(10);
    press(XK_Escape);
    runEditor();
    const std::vector<PixelImage>& shots = IdleScreens::images;
    ASSERT_GE(shots.size(), 3u);
    EXPECT_NE(changedArea(shots.front(), shots[shots.size() / 2]).w, 0) << "the grid moved";
    // The grid and the title above it; the position below changes its length.
    const int x = (kTestScreenWidth - 280) / 2;
    const int y = (kTestScreenHeight - 200) / 2;
    EXPECT_EQ(changedArea(shots.front().crop(x, y, 282, 181), shots.back().crop(x, y, 282, 181)).w, 0);
}

// The box as the user sees it: a named macro whose keys show by character, name or blank.
TEST_F(MacroEditorTest, GoldenMacroEditor) {
    useInstalledFonts();
    g_macros.slots[1] =
        macroOf("demo keys", {wordOf(XK_a), wordOf(XK_space), wordOf(XK_Return), wordOf(XK_Return, kModCtrl), 0x1EB0,
                              wordOf(XK_1, kModCtrl), wordOf(XK_0, kModCtrl), wordOf(XK_q, kModAlt | kModShift),
                              wordOf(XK_F5), wordOf(XK_Home, kModCtrl), wordOf(XK_BackSpace)});
    press(XK_Next);
    recordIdleScreens();
    keys().pause(10);
    press(XK_Escape);
    runEditor();
    ASSERT_FALSE(IdleScreens::images.empty());
    const int x = (kTestScreenWidth - 280) / 2;
    const int y = (kTestScreenHeight - 200) / 2;
    EXPECT_TRUE(matchesGolden(IdleScreens::images.front().crop(x, y, 284, 204), "macro_editor"));
}

} // namespace
} // namespace qel::test

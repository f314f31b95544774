/*
 * Edits screen, auto-save and ruler settings through modal boxes and shows the paths the program
 * runs with. The settings dialogs start from the current values, let a menu, form or list change
 * them, and write the result to g_config. Esc in the form or the list leaves the settings
 * untouched, while Esc in the colour menu ends the editing and applies what was picked so far. The
 * colour dialog also updates g_screenColours and the colour map, with pickScreenColor changing one
 * entry of its local array at a time. The information box changes no setting: it draws line after
 * line through drawInfoLine and waits for a key.
 */
#include "ui/options/option_dialogs.h"

#include "base/current_dir.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "storage/config.h"
#include "storage/config_ranges.h"
#include "storage/settings_files.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/screen_colours.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qel {

using namespace literals;

ProgramFiles g_programFiles;

void resetProgramFiles() {
    g_programFiles = ProgramFiles{};
}

namespace {

constexpr int kSwatchSize = 16;
// The sample every swatch shows: a framed square with a filled centre, the look of a character
// cell in that colour.
constexpr std::array<uint16_t, kSwatchSize> kSwatchSample = {
    0x0000, 0x7FFE, 0x7FFE, 0x6006, 0x6006, 0x67E6, 0x67E6, 0x67E6,
    0x67E6, 0x67E6, 0x67E6, 0x6006, 0x6006, 0x7FFE, 0x7FFE, 0x0000,
};
constexpr int kColourItemWidth = 8;
constexpr int kAutoSaveFormWidth = 300; // pixels
constexpr int kInfoWidth = 480;
constexpr int kInfoRowHeight = 18;
// The labels in programInfoDlg are padded to exactly 17 bytes in Johab, where a syllable takes
// two: the system directory label is 6 + 1 + 8 bytes and 2 blanks. With a shorter label the first
// bytes of the path would escape the abbreviation; with a longer one the label's end would be
// abbreviated along with the path.
constexpr std::size_t kInfoLabelBytes = 17;
constexpr std::size_t kInfoPathChars = 42;

// The colours an item offers: all 16, or for the highlights black and the bright ones.
std::vector<int> candidatesOf(int item) {
    std::vector<int> colours;
    if (item == kColourHighlight1 || item == kColourHighlight2) {
        colours.push_back(0);
        for (int c = 8; c <= 14; ++c)
            colours.push_back(c);
    } else {
        // The light colour gets 15 choices, without 7, so a position in the list is not the colour
        // number: position 7 holds colour 8. Callers have to go through the vector to turn one
        // into the other.
        for (int c = 0; c < 16; ++c)
            if (item != kColourLight || c != 7)
                colours.push_back(c);
    }
    return colours;
}

// Fills the square with bg, then sets the pixels of the sample in fg. Bit 15 is the leftmost
// pixel, so the row 0x6006 paints columns 1, 2, 13 and 14.
void drawSwatch(int x, int y, int fg, int bg) {
    vdFillRect(x, y, kSwatchSize, kSwatchSize, bg);
    for (int row = 0; row < kSwatchSize; ++row)
        for (int col = 0; col < kSwatchSize; ++col)
            if (kSwatchSample[static_cast<std::size_t>(row)] & (0x8000u >> col))
                vdPoint(x + col, y + row, fg);
}

} // namespace

bool pickScreenColor(int item, ColourChoices& colours, int left, int itemTop) {
    const std::vector<int> candidates = candidatesOf(item);
    const int count = static_cast<int>(candidates.size());
    const auto found = std::find(candidates.begin(), candidates.end(), colours[static_cast<std::size_t>(item)]);
    // A colour that is not among the candidates, such as 7 for a highlight, starts the marker on
    // the first swatch.
    int current = found == candidates.end() ? 0 : static_cast<int>(found - candidates.begin());
    const int top = itemTop - 2;
    // Two pixels of margin on each side of the swatches: 16 colours give right = left + 259, a box
    // 260 pixels wide for 256 pixels of swatches.
    const int right = left + kSwatchSize * count + 3;
    openPopup(left, top, right, itemTop + 19);
    pushScreenCtx();
    const int x0 = left + 2;
    const int y0 = top + 2;
    for (int i = 0; i < count; ++i) {
        const int candidate = candidates[static_cast<std::size_t>(i)];
        // Each swatch previews the real pair: a background candidate is shown under the chosen
        // text colour, and the other items are shown on the chosen background. Earlier picks in
        // the same dialog therefore show up here before they are applied.
        if (item == kColourBackground)
            drawSwatch(x0 + kSwatchSize * i, y0, colours[kColourText], candidate);
        else
            drawSwatch(x0 + kSwatchSize * i, y0, candidate, colours[kColourBackground]);
    }
    bool taken = false;
    for (;;) {
        // The marker is a two-pixel bar under the swatches. Redrawing the whole bar on each pass
        // erases the old position, so the swatches themselves need no redrawing.
        for (int i = 0; i < count; ++i)
            vdFillRect(x0 + kSwatchSize * i, y0 + kSwatchSize, kSwatchSize, 2, i == current ? kDialogFg : kDialogBg);
        const KeyCode key = waitKey();
        if (key == kKeyRight || key == kKeySpace)
            current = (current + 1) % count;
        else if (key == kKeyLeft)
            current = (current + count - 1) % count;
        else if (key == kKeyHome)
            current = 0;
        else if (key == kKeyEnd)
            current = count - 1;
        else if (key == kKeyReturn) {
            colours[static_cast<std::size_t>(item)] = candidates[static_cast<std::size_t>(current)];
            taken = true;
            break;
        } else if (key == kKeyEscape)
            break;
    }
    // The drawing context pushed after the box was opened is popped before the box closes, on both
    // ways out of the loop.
    popDrawCtx(0);
    closePopup();
    return taken;
}

void colorDlg() {
    ScreenColours& sc = g_screenColours;
    if (g_graphics.screen.planes <= 1) {
        // Inverse video: the old background becomes the text colour and the light colour.
        const int text = sc.background;
        // Both old colours are read before either is overwritten. The swap is its own inverse, so
        // running the command again brings the first look back.
        const int background = sc.text;
        sc.pale = text;
        initColorMap(text, background);
        sc.text = text;
        sc.background = background;
        sc.emphasis = {text, text};
    } else {
        // The choices are collected in a local array, and the screen keeps its colours until the
        // menu is left.
        ColourChoices colours = {sc.text, sc.background, g_config.get(cfg::kLightColour) & 15, sc.emphasis[0],
                                 sc.emphasis[1]};
        const char* names[] = {"글자색"_jh, "바탕색"_jh, "옅은색"_jh, "강조색1"_jh, "강조색2"_jh};
        ItemMenu menu("화면색"_jh, kColourItemWidth, 5, nullptr, help_topic::kScreenColours);
        for (int i = 0; i < 5; ++i)
            menu.setItem(i, names[i]);
        for (;;) {
            const int item = menu.run();
            if (item < 0)
                break;
            // Turns a text column into pixels at 8 per column: a side column of 30 gives 20 * 8 +
            // 52 = 212.
            const int dialogColumn = menu.sideColumn() - kColourItemWidth - 2;
            pickScreenColor(item, colours, dialogColumn * 8 + 52, menu.itemRow(item));
            menu.setCurrent(item);
        }
        // Text in the colour of its background would be unreadable, so in that case the whole set
        // of choices is dropped, the light and highlight colours included, and the old colours are
        // stored again below.
        if (colours[kColourText] != colours[kColourBackground]) {
            sc.text = colours[kColourText];
            sc.background = colours[kColourBackground];
            initColorMap(sc.text, sc.background);
            // A light colour equal to the background would vanish, so the text colour takes its
            // place, and that substitute is also what gets stored.
            sc.pale = colours[kColourLight] == sc.background ? sc.text : colours[kColourLight];
            sc.emphasis = {colours[kColourHighlight1], colours[kColourHighlight2]};
        }
    }
    resetScreen(true);
    g_config.set(cfg::kTextColour, static_cast<uint8_t>(sc.text));
    g_config.set(cfg::kBackgroundColour, static_cast<uint8_t>(sc.background));
    g_config.set(cfg::kLightColour, static_cast<uint8_t>(sc.pale));
    g_config.set(cfg::kHighlightColours, 0, static_cast<uint8_t>(sc.emphasis[0]));
    g_config.set(cfg::kHighlightColours, 1, static_cast<uint8_t>(sc.emphasis[1]));
}

bool autoSaveDlg() {
    // The form edits these two locals through the pointers in its fields. The settings change only
    // after Enter, so both counts are stored together or not at all; a count of 0 turns that kind
    // of saving off.
    int16_t idle = g_config.get(cfg::kAutoSaveIdleSeconds);
    int16_t every = g_config.get(cfg::kAutoSaveMinutes);
    std::array<NumField, 2> fields{};
    fields[0] = NumField{"쉴 때 몇 초 후에 저장"_jh, 0, 0, 0, kMaxAutoSaveIdleSeconds, 0, kUnitPlain, &idle,
                         help_topic::kAutoSaveIdle};
    fields[1] = NumField{"무조건 몇 분마다 저장"_jh, 0, 0, 0, kMaxAutoSaveMinutes, 0, kUnitPlain, &every,
                         help_topic::kAutoSaveEvery};
    if (runNumberForm(fields.data(), 2, 0, 0, kAutoSaveFormWidth, "*.asv 자동 저장 (0=하지 않음)"_jh, 16, 216,
                      kEachFieldsHelp) != kKeyReturn)
        return false;
    g_config.set(cfg::kAutoSaveIdleSeconds, idle);
    g_config.set(cfg::kAutoSaveMinutes, every);
    return true;
}

bool chooseRulerUnit() {
    const char* const unitNames[] = {"밀리"_jh, "인치"_jh, "15cpi", "12cpi", "10cpi"};
    const std::vector<std::string> units(std::begin(unitNames), std::end(unitNames));
    // The remainder keeps the starting index inside the five names even for a larger stored byte:
    // 7 would start on entry 2, 15cpi.
    const int chosen =
        runPickList("눈금자 단위"_jh, units, nullptr, g_config.get(cfg::kRulerUnit) % 5, 0, 0, help_topic::kRulerUnit);
    if (chosen < 0)
        return false;
    g_config.set(cfg::kRulerUnit, static_cast<uint8_t>(chosen));
    return true;
}

void drawInfoLine(const std::string& text, int* row) {
    std::string line = text.substr(0, std::min(text.size(), kInfoLabelBytes));
    // Text no longer than the label has no path part; the test also keeps substr from being called
    // with a start past the end, which would throw.
    if (text.size() > kInfoLabelBytes)
        line += abbrevPath(std::string_view(text).substr(kInfoLabelBytes), kInfoPathChars);
    drawStrAt(8, kInfoWidth - 17, *row * kInfoRowHeight + 4, 0, line.c_str(), 0);
    ++*row;
}

void programInfoDlg() {
    const DocWindows& windows = g_docWindows;
    // The height follows the number of lines: one window gives 9 lines and a height of 188, two
    // give 10 lines and 206. Either way the last line starts 22 pixels above the bottom, at 166 or
    // 184. A new line needs the constant raised by kInfoRowHeight.
    const int height = 170 + kInfoRowHeight * windows.winCount;
    openTitledPopup(0, 0, kInfoWidth, height, "유닉스용 큐엘 3.0"_jh, nullptr);
    std::string current;
    getCurDir("", current);
    const DocSlot& mine = windows.slots[static_cast<std::size_t>(windows.curWin)];
    // Row 0 would lie under the 18-pixel title bar; row 1 starts at pixel 22.
    int row = 1;
    drawInfoLine("큐엘 프로그램    qel"_jh, &row);
    drawInfoLine(std::string("환경 설정   (-c) "_jh) + g_settings.path, &row);
    drawInfoLine(std::string("글꼴 설정   (-f) "_jh) + g_programFiles.fontConfig, &row);
    drawInfoLine(std::string("기본 스타일 (-s) "_jh) + g_programFiles.styleFile, &row);
    drawInfoLine(std::string("시스템 디렉토리  "_jh) + installDir(kDirSystem), &row);
    drawInfoLine(std::string("사용자 디렉토리  "_jh) + installDir(kDirUser), &row);
    drawInfoLine(std::string("임시 디렉토리    "_jh) + installDir(kDirTemp), &row);
    drawInfoLine(std::string("현재 디렉토리    "_jh) + current, &row);
    drawInfoLine(std::string("현재 편집문서    "_jh) + mine.fileName, &row);
    if (windows.winCount == 2) {
        // With two windows the indexes are 0 and 1, so 1 - curWin is the other one.
        const DocSlot& other = windows.slots[static_cast<std::size_t>(1 - windows.curWin)];
        drawInfoLine(std::string("다른 편집문서    "_jh) + other.fileName, &row);
    }
    {
        // The inner block limits the help topic to the wait for the key; the guard is gone before
        // the box closes.
        HelpTopicGuard help(help_topic::kProgramInfo);
        waitKey();
    }
    closePopup();
}

} // namespace qel

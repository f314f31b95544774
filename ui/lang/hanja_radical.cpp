/*
 * Leads the user to a Hanja through three nested lists: the radicals, the stroke counts under the
 * chosen radical, then the characters of that group. Each level is read from the radical file just
 * before its list opens. The list helpers fill a menu description, runGrid adds the grid shape and
 * runs it, and the highlighted item comes back through `current`. The picker and a plain look-up
 * by meaning reach the line editor and the input method as hooks.
 */
#include "ui/lang/hanja_radical.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "lang/hanja/hanja_files.h"
#include "ui/input/input_method.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace qel {

namespace {

using namespace literals;

// A list of one-code wide items (each code and a terminator).
struct CodeItems {
    // Two slots per code, the code and a 0, which is why runCodeList sets the stride to two codes.
    std::vector<TextCode> items;
    explicit CodeItems(const std::vector<TextCode>& codes) {
        for (TextCode c : codes)
            items.insert(items.end(), {c, 0});
    }
};

// Rounds the row count up and caps it at maxRows: 20 items in 7 columns give (20 + 6) / 7 = 3
// rows.
int runGrid(MenuDesc& list, int count, int columns, int maxRows) {
    list.last = static_cast<int16_t>(count - 1);
    list.current = static_cast<int16_t>(std::clamp<int>(list.current, 0, count - 1));
    list.columns = static_cast<uint8_t>(columns);
    list.rows = static_cast<uint8_t>(std::clamp((count + columns - 1) / columns, 1, maxRows));
    list.flags = kMenuOwnBox;
    return runMenu(list);
}

int runCodeList(const char* title, const std::vector<TextCode>& codes, int16_t& current, int columns, int rows) {
    CodeItems wide(codes);
    MenuDesc list;
    list.title = title;
    list.helpLine = "~F9 자전"_jh;
    list.items = wide.items.data();
    list.stride = 2 * static_cast<int>(sizeof(TextCode));
    list.itemWidth = 3;
    list.textKind = kStrWide;
    list.helpTopic = help_topic::kHanjaRadicals;
    list.current = current;
    const int result = runGrid(list, static_cast<int>(codes.size()), columns, rows);
    // Handed back so that a caller that keeps the variable reopens the list on the same item.
    current = list.current;
    return result;
}

int runStrokeList(const std::vector<HanjaStrokeGroup>& groups, int16_t& current) {
    std::vector<std::array<char, 4>> items(groups.size());
    // The clamp holds each number to three characters, from -99 to 999, which with the terminator
    // exactly fill the four bytes.
    for (std::size_t i = 0; i < groups.size(); ++i)
        std::snprintf(items[i].data(), items[i].size(), "%3d", std::clamp(groups[i].strokes, -99, 999));
    MenuDesc list;
    list.title = "획수"_jh;
    list.items = items.data();
    list.stride = static_cast<int>(sizeof(items[0]));
    list.itemWidth = 5;
    list.helpTopic = help_topic::kHanjaStrokes;
    list.current = current;
    const int result = runGrid(list, static_cast<int>(groups.size()), 5, 6);
    current = list.current;
    return result;
}

} // namespace

TextCode pickHanjaByRadical() {
    // Tested before opening, so that the error can name the file together with a note on where it
    // is found.
    if (!fileExistsInDir(kHanjaRadicalFile, kDirDict)) {
        const char* where = " 확장팩에 있는 "_jh;
        const std::string text = std::string(where) + kHanjaRadicalFile;
        setErrorFileName(text.c_str());
        setError(kErrFileMissing);
        return 0;
    }
    HanjaRadicalFile file;
    std::vector<HanjaRadical> radicals;
    if (!file.open() || !file.readRadicals(radicals))
        return 0;
    std::vector<TextCode> radicalCodes;
    for (const HanjaRadical& r : radicals)
        radicalCodes.push_back(r.code);
    // Declared outside the loop, so leaving the stroke list returns to the radical just used;
    // groupAt starts at 0 again for each radical.
    int16_t radicalAt = 0;
    for (;;) {
        const int radical = runCodeList("부수"_jh, radicalCodes, radicalAt, 15, 15);
        if (radical < 0)
            return 0;
        std::vector<HanjaStrokeGroup> groups;
        if (!file.readStrokeGroups(radicals[static_cast<std::size_t>(radical)], groups))
            return 0;
        int16_t groupAt = 0;
        for (;;) {
            const int group = runStrokeList(groups, groupAt);
            if (group < 0)
                break;
            std::vector<TextCode> hanja;
            if (!file.readHanjaOfGroup(groups[static_cast<std::size_t>(group)], hanja))
                return 0;
            int16_t hanjaAt = 0;
            // A negative result falls through to the inner loop, which shows the stroke list again
            // at the same group.
            const int chosen = runCodeList("한자"_jh, hanja, hanjaAt, 7, 8);
            if (chosen >= 0)
                return hanja[static_cast<std::size_t>(chosen)];
        }
    }
}

int findHanjaByMeaning(const TextCode* text, int count, TextCode& out) {
    return lookupHanjaMeaning(text, count, out);
}

void installHanjaRadicalHooks() {
    g_lineEditor.hooks.pickHanjaByRadical = pickHanjaByRadical;
    g_inputMethod.hooks.findHanjaByMeaning = findHanjaByMeaning;
}

} // namespace qel

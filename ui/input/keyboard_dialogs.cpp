/*
 * Runs the dialogs that choose the current keyboard, assign keyboards to slots, pick the keyboard
 * and dictionary files, and set the paper and margins for new documents. Each one loops over a
 * menu whose negative result means leaving; values are edited in locals and reach the input method
 * or g_config after they are accepted. The slot dialog reuses the keyboard choice through its out
 * pointer, and the file settings dialog opens the page defaults as its last item. Page defaults
 * are copied to g_paperState when their dialog closes. The input method and the line editor reach
 * these dialogs through hooks, which have to be installed first.
 */
#include "ui/input/keyboard_dialogs.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/key_code.h"
#include "lang/spell/spell_engine.h"
#include "render/paper_sizes.h"
#include "storage/config.h"
#include "storage/settings_files.h"
#include "ui/input/code_input.h"
#include "ui/input/input_method.h"
#include "ui/input/keyboard_files.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

// Index of the Hanja row in keyboardGroups(); it has to follow that row if the table is reordered.
constexpr int kHanjaGroup = 3;
constexpr std::size_t kSettingsNameSize = kKeyboardFileNameSize - 1; // 12 characters
constexpr int kMaxListedFiles = 50;
constexpr int kFileListRows = 10;
constexpr int kFileListItemWidth = 13;

// The keyboard numbers from first to last must be consecutive, because pickGroupKeyboard counts
// through them and turns a list row back into a number by adding first.
struct KeyboardGroup {
    const char* name; // Johab
    int helpTopic;
    int first; // the group's keyboards: first to last
    int last;
};

// The order here is the row order of keyboardChoiceDlg, which passes its row on as the group
// index.
const std::array<KeyboardGroup, 6>& keyboardGroups() {
    static const std::array<KeyboardGroup, 6> groups = {{
        {"한글"_jh, 537, kKbdHangul2, kKbdHangulRomaja},
        {"영문"_jh, 541, kKbdEnglish, kKbdDvorak},
        {"일어"_jh, 542, kKbdHiragana, kKbdHangulKatakana},
        {"한자"_jh, 0, kKbdHanjaMeaning, kKbdHanjaMeaning},
        {"외국문자"_jh, 544, kKbdGreek, kKbdHebrew},
        {"특수문자"_jh, 545, kKbdFullLatin, kKbdUser2},
    }};
    return groups;
}

// The keyboard of a group's sub-list, or -1 for Esc. The Hanja group has no list: its keyboard
// needs the meaning dictionary, and without it the error is shown and nothing is chosen.
int pickGroupKeyboard(int group, int x, int y) {
    const KeyboardGroup& g = keyboardGroups()[static_cast<std::size_t>(group)];
    if (group == kHanjaGroup) {
        if (checkHanjaMeaningFile())
            return kKbdHanjaMeaning;
        reportError();
        return -1;
    }
    std::vector<std::string> names;
    for (int k = g.first; k <= g.last; ++k)
        names.emplace_back(keyboardName(k));
    // The current keyboard may belong to another group. Clamping then starts the list at the
    // nearer end: in a group of three, a lower number gives row 0 and a higher one row 2.
    const int current = std::clamp(currentKeyboard() - g.first, 0, g.last - g.first);
    const int chosen = runPickList(nullptr, names, nullptr, current, x, y, g.helpTopic);
    return chosen < 0 ? -1 : g.first + chosen;
}

// A notice that a name does not fit the settings' 12-character field.
void refuseLongName(const std::string& name) {
    const char* tooLong = " : 화일 이름은 12자를 넘을 수 없습니다."_jh;
    const std::string text = name + tooLong;
    msgBox(text.c_str(), kKeyEscape, kKeyReturn, -1);
}

// Without a slash the whole string is the name; a path that ends in a slash gives an empty one.
// "dic/my.dic" gives "my.dic".
std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The files of the pattern, sorted by name, at most kMaxListedFiles.
std::vector<std::string> listFiles(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names;
    FindRec rec;
    // dir and pattern are joined as they stand, so dir must bring its own trailing separator. Any
    // result other than 0 ends the search, which leaves the list empty when the first call finds
    // nothing.
    for (int found = findFirstFile(dir + pattern, rec, kAttrFile); found == 0; found = findNextFile(rec))
        names.push_back(rec.name);
    // Sorting comes before the cut, so what is dropped depends on the names and not on the order
    // the search found them: of 60 files the last 10 by name go.
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<std::size_t>(kMaxListedFiles))
        names.resize(kMaxListedFiles);
    return names;
}

// --- The default paper. ---

// The names of the paper kinds 0-8 as the paper list and the defaults list show them.
const std::array<const char*, kPaperKinds>& paperNames() {
    // Indexed by paper kind, so the order must match paperSizes and the stored kind.
    static const std::array<const char*, kPaperKinds> names = {
        "사용자정의"_jh, "프린트 80"_jh, "프린트132"_jh, " A4", "레터"_jh, " B5", " B4", "리갈"_jh, " A3",
    };
    return names;
}
// Kind 8 has a name because the settings may hold it, but the paper list does not offer it.
constexpr int kListedPapers = 7; // kinds 1-7; the user-defined paper ends the list

struct MarginItem {
    const char* item;   // the list's label
    const char* prompt; // the number prompt's label
};

// Row i stands for margin i in both cfg::kDefaultMargins and PageSetup::margins, so the rows
// cannot be reordered alone.
const std::array<MarginItem, 7>& marginItems() {
    static const std::array<MarginItem, 7> items = {{
        {"위쪽   여백   "_jh, "위쪽 여백"_jh},
        {"아래쪽 여백   "_jh, "아래쪽 여백"_jh},
        {"왼쪽   여백   "_jh, "왼쪽 여백"_jh},
        {"오른쪽 여백   "_jh, "오른쪽 여백"_jh},
        {"머리말 길이   "_jh, "머리말 길이"_jh},
        {"꼬리말 길이   "_jh, "꼬리말 길이"_jh},
        {"제본   여백   "_jh, "제본 여백"_jh},
    }};
    return items;
}

// Asks one length in the unit the dialog shows; the unit the user types is kept for the next.
bool askLength(const char* label, int x, int y, int16_t& value, int minimum, int maximum, int helpTopic,
               LengthUnit& unit) {
    // Anything but Return counts as cancelled, and the callers then drop the value.
    return promptLength(label, x, y, &value, minimum, maximum, helpTopic, unit) == kKeyReturn;
}

// The settings' paper block into the set-up new documents start with.
void takeNewDocPaper() {
    // Starts from a complete default set-up, so fields outside the settings' paper block have
    // values too.
    PageSetup setup = makeDefaultPageSetup();
    takeDefaultPaper(setup);
    g_paperState.newDocSetup = setup;
    g_paperState.newDocSetupSet = true;
}

} // namespace

// With out null the choice becomes the current keyboard and the status line is redrawn; otherwise
// it is only stored in *out. Esc in a sub-list, or a missing Hanja dictionary, leads back to the
// groups. False comes only from leaving the group list, and *out is then untouched.
bool keyboardChoiceDlg(int x, int y, int* out) {
    const auto& groups = keyboardGroups();
    const int itemWidth = out ? 9 : 12;
    ItemMenu list(out ? nullptr : "글자판 선택"_jh, itemWidth, static_cast<int>(groups.size()), nullptr,
                  help_topic::kKeyboardGroups, 0, x, y);
    for (std::size_t i = 0; i < groups.size(); ++i)
        list.setItem(static_cast<int>(i), groups[i].name);
    for (;;) {
        const int group = list.run();
        if (group < 0)
            return false;
        list.setCurrent(group);
        const int listX = list.sideColumn() - itemWidth - 2 + 5;
        // The sub-list moves down 16 pixels per group, to stay beside the chosen row: group 2
        // gives itemRow(0) + 18 + 32.
        const int keyboard = pickGroupKeyboard(group, listX, list.itemRow(0) + 18 + 16 * group);
        if (keyboard < 0)
            continue;
        if (out) {
            *out = keyboard;
        } else {
            setCurrentKeyboard(keyboard);
            redrawStatusLine();
        }
        return true;
    }
}

// Tab replaces the keyboard of the highlighted slot and stays in the menu; choosing a slot makes
// its keyboard current and leaves. The box is opened once and runMenu is called repeatedly on it,
// so every way out has to pass closePopup.
void keyboardAssignDlg() {
    constexpr int kItemWidth = 14;
    constexpr int kStride = kItemWidth + 2;
    // One flat buffer with 16 bytes per slot, so slot 2 starts at byte 32. The menu holds a
    // pointer into it, and fill rewrites it in place so that pointer stays valid.
    std::array<char, kKeyboardSlotCount * kStride> items{};
    auto fill = [&] {
        items.fill(0);
        // At most 15 bytes are copied into a cleared slot, so the last byte remains zero even for
        // a long name.
        for (int i = 0; i < kKeyboardSlotCount; ++i)
            std::strncpy(items.data() + i * kStride, keyboardName(keyboardSlot(i)), kStride - 1);
    };
    fill();
    MenuDesc desc;
    desc.title = "글자판 배당"_jh;
    desc.helpLine = "Tab 설정"_jh;
    desc.items = items.data();
    desc.rows = kKeyboardSlotCount;
    desc.itemWidth = kItemWidth;
    desc.stride = kStride;
    desc.last = kKeyboardSlotCount - 1;
    desc.helpTopic = help_topic::kTabEnds;
    openMenuBox(desc);
    for (;;) {
        const int chosen = runMenu(desc);
        if (chosen == kMenuTab) {
            int keyboard = -1;
            if (keyboardChoiceDlg(desc.x + kItemWidth + 2, desc.y + 16 * desc.current, &keyboard)) {
                setKeyboardSlot(desc.current, keyboard);
                fill();
            }
            continue;
        }
        if (chosen >= 0) {
            setCurrentKeyboard(keyboardSlot(chosen));
            redrawStatusLine();
        }
        break;
    }
    closePopup();
}

// name is both the file to highlight first and the result. It changes only on success: no matching
// file, a cancelled menu and a name over 12 characters all return false and leave it alone.
bool pickFileInDir(int x, int y, const std::string& dir, const std::string& pattern, std::string& name) {
    const std::vector<std::string> files = listFiles(dir, pattern);
    if (files.empty())
        return false;
    std::vector<char> items(files.size() * kKeyboardFileNameSize, 0);
    int current = 0;
    // Labels are cut to 12 characters so that each keeps its zero byte. If name is not among the
    // files, the first row stays highlighted.
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::memcpy(items.data() + i * kKeyboardFileNameSize, files[i].data(),
                    std::min(files[i].size(), kSettingsNameSize));
        if (files[i] == name)
            current = static_cast<int>(i);
    }
    MenuDesc desc;
    desc.items = items.data();
    desc.current = static_cast<int16_t>(current);
    // With 25 files the box shows 10 rows, while last is 24.
    desc.rows = static_cast<uint8_t>(std::min<std::size_t>(files.size(), kFileListRows));
    desc.itemWidth = kFileListItemWidth;
    desc.stride = static_cast<int32_t>(kKeyboardFileNameSize);
    desc.last = static_cast<int16_t>(files.size() - 1);
    desc.x = static_cast<int16_t>(x);
    desc.y = static_cast<int16_t>(y);
    desc.flags = kMenuOwnBox;
    const int chosen = runMenu(desc);
    if (chosen < 0)
        return false;
    // Taken from the file list, not from the label, which may be cut; only the full name can show
    // that it is too long.
    const std::string& picked = files[static_cast<std::size_t>(chosen)];
    if (picked.size() > kSettingsNameSize) {
        refuseLongName(picked);
        return false;
    }
    name = picked;
    return true;
}

void keyboardFilesDlg() {
    ItemMenu list("기타 환경 설정"_jh, 15, 5, nullptr, 0, 0, 25, 130);
    list.setItem(0, " 3벌식 자판"_jh);
    list.setItem(1, "사용자 자판1"_jh);
    list.setItem(2, "사용자 자판2"_jh);
    list.setItem(3, "사용자 사전"_jh);
    list.setItem(4, "용지/여백 설정"_jh);
    for (;;) {
        const int item = list.run();
        if (item < 0)
            return;
        list.setCurrent(item);
        const std::string& drivers = installDir(kDirDriver);
        if (item <= 2) {
            // Row 0 is the .kbd file; rows 1 and 2 are the user keyboards 0 and 1 with .key files.
            const CfgField<CfgKind::Text> field = item == 0 ? cfg::kKeyboardFile : userKeyboardField(item - 1);
            std::string name = g_config.get(field);
            if (pickFileInDir(list.sideColumn(), 144 + 16 * item, drivers, item == 0 ? "*.kbd" : "*.key", name)) {
                // The name is stored before the files are loaded again. Clearing the error code
                // afterwards keeps an error from that load from lingering.
                g_config.set(field, name);
                loadKeyboardFiles();
                g_errorState.code = kErrNone;
            }
        } else if (item == 3) {
            std::string name = g_config.get(cfg::kUserDictionary);
            if (promptFileName("맞춤법용 사용자 정의 사전 화일은?"_jh, kEditFileOpen, 70, name, 0, 0, 0) != kKeyReturn)
                continue;
            name = baseNameOf(name);
            // The length is tested without the directory. An unchanged name takes neither branch,
            // so the open dictionaries are left alone.
            if (name.size() > kSettingsNameSize) {
                refuseLongName(name);
            } else if (name != g_config.get(cfg::kUserDictionary)) {
                // The words of the old dictionary are kept before the checker reads the new one.
                saveUserDic();
                closeSpellDics(false);
                g_config.set(cfg::kUserDictionary, name);
            }
        } else {
            pageDefaultsDlg(20, 120);
        }
    }
}

namespace {

// The paper list; the size prompts show and keep the unit.
bool pickPaperIn(int x, int y, int& kind, int& length, int& width, LengthUnit& unit) {
    // Rows 0-6 are kinds 1-7 and row 7 is kind 0, the user-defined paper.
    std::vector<std::string> names(paperNames().begin() + 1, paperNames().begin() + 1 + kListedPapers);
    names.emplace_back(paperNames()[0]);
    // Kind 3 starts on row 2 and kind 0 on row 7; a kind that is not listed, such as 8, starts on
    // row 0. x and y place only the size prompts, not this list.
    const int current = kind >= 1 && kind <= kListedPapers ? kind - 1 : kind == 0 ? kListedPapers : 0;
    const int chosen = runPickList(nullptr, names, nullptr, current, 49, 159, help_topic::kDocPaper);
    if (chosen < 0)
        return false;
    if (chosen < kListedPapers) {
        kind = chosen + 1;
        length = paperSizes[static_cast<std::size_t>(kind)].length;
        width = paperSizes[static_cast<std::size_t>(kind)].width;
        return true;
    }
    // Clamped first so that the prompt opens on a value it would accept: a length of 1000 is
    // offered as 2130. The upper limit also keeps the casts within 16 bits.
    int16_t newLength = static_cast<int16_t>(std::clamp(length, 2130, 28400));
    int16_t newWidth = static_cast<int16_t>(std::clamp(width, 7100, 28400));
    // Cancelling the length skips the width. The caller's kind, length and width are written only
    // after both are accepted, so a cancel leaves them whole.
    if (!askLength("길이"_jh, x, y, newLength, 2130, 28400, help_topic::kUserPaperSize, unit) ||
        !askLength("폭"_jh, x, y + 16, newWidth, 7100, 28400, help_topic::kUserPaperSize, unit))
        return false;
    kind = 0;
    length = newLength;
    width = newWidth;
    return true;
}

// Says so when the margins of `wanted` leave the text less than the usable area on its paper
// (marginsFitPaper); true when they are refused.
bool refuseMarginsOffPaper(const PageSetup& wanted) {
    if (marginsFitPaper(wanted))
        return false;
    msgBox("여백이 너무 넓습니다. 본문에 가로 세로 1인치(25.4 mm)는 남아야 합니다."_jh, kKeyEscape, kKeyReturn,
           help_topic::kDefaultMargins);
    return true;
}

} // namespace

bool pickPaperKind(int x, int y, int& kind, int& length, int& width) {
    // The unit lasts for this one call, unlike in pageDefaultsDlg, which carries it from prompt to
    // prompt.
    LengthUnit unit = kUnitMillimetre;
    return pickPaperIn(x, y, kind, length, width, unit);
}

// Each accepted change goes to g_config at once, so leaving the list does not undo it. The rows
// are rebuilt every turn, which shows new values and a changed unit. On leaving, the stored values
// become the set-up for new documents, even if nothing was changed.
void pageDefaultsDlg(int x, int y) {
    constexpr int kItemWidth = 25;
    const auto& margins = marginItems();
    LengthUnit unit = kUnitMillimetre;
    ItemMenu list("용지/여백 환경 설정"_jh, kItemWidth, 1 + static_cast<int>(margins.size()), nullptr, 0, 0, 49, 186);
    for (;;) {
        // A stored kind past the end of the name table is shown as the last one, which keeps the
        // index in range.
        const int kind = std::min<int>(g_config.get(cfg::kDefaultPaperKind), kPaperKinds - 1);
        list.setItem(0, std::string("용지   종류   "_jh) + paperNames()[static_cast<std::size_t>(kind)]);
        for (std::size_t i = 0; i < margins.size(); ++i) {
            // The field fills all four characters and has no terminator, so the string below is
            // built with an explicit length.
            char value[4];
            fmtUnitField(value, 4, g_config.get(cfg::kDefaultMargins, static_cast<int>(i)), unit);
            list.setItem(static_cast<int>(i) + 1, std::string(margins[i].item) + std::string(value, 4));
        }
        const int item = list.run();
        if (item < 0)
            break;
        list.setCurrent(item);
        if (item == 0) {
            int newKind = kind;
            int length = g_config.get(cfg::kDefaultPaperLength);
            int width = g_config.get(cfg::kDefaultPaperWidth);
            if (!pickPaperIn(x + 10, y + 14, newKind, length, width, unit))
                continue;
            PageSetup wanted;
            // Loads the stored margins, so the new paper is checked against them before anything
            // is saved.
            takeDefaultPaper(wanted);
            wanted.paperKind = static_cast<uint8_t>(newKind);
            wanted.paperLength = static_cast<int16_t>(length);
            wanted.paperWidth = static_cast<int16_t>(width);
            if (!refuseMarginsOffPaper(wanted)) {
                // Kind, length and width are saved together or not at all, so the kind cannot
                // disagree with the size.
                g_config.set(cfg::kDefaultPaperKind, wanted.paperKind);
                g_config.set(cfg::kDefaultPaperLength, wanted.paperLength);
                g_config.set(cfg::kDefaultPaperWidth, wanted.paperWidth);
            }
            continue;
        }
        // Row 0 is the paper, so row 1 is margin 0.
        const int margin = item - 1;
        // Apart from the binding margin, the limit is a third of the stored paper length: 28400
        // gives 9466. It bounds one value only; whether the margins together fit is tested below.
        const int maximum =
            margin == kMarginBinding ? kMaxLengthInPercentField : g_config.get(cfg::kDefaultPaperLength) / 3;
        int16_t value = g_config.get(cfg::kDefaultMargins, margin);
        if (!askLength(margins[static_cast<std::size_t>(margin)].prompt, x - 6, y + 14 + 16 * item, value, 0, maximum,
                       help_topic::kDefaultMargins, unit))
            continue;
        PageSetup wanted;
        takeDefaultPaper(wanted);
        wanted.margins[static_cast<std::size_t>(margin)] = value;
        if (!refuseMarginsOffPaper(wanted))
            g_config.set(cfg::kDefaultMargins, margin, value);
    }
    takeNewDocPaper();
}

void installKeyboardDialogs() {
    // Passing null makes the choice take effect as the current keyboard; the result is not needed.
    g_inputMethod.hooks.keyboardChoiceDlg = [] { keyboardChoiceDlg(0, 0, nullptr); };
    g_inputMethod.hooks.keyboardAssignDlg = keyboardAssignDlg;
    // Opens code input by handing the line editor's key hook a Ctrl+F10, and returns its answer as
    // the character code.
    g_lineEditor.hooks.inputCodeDlg = [] { return static_cast<TextCode>(lineEditKeyHook(kKeyCtrlF10)); };
}

} // namespace qel

/*
 * Keeps the user's row of toolbox buttons as a list of command numbers and turns each number into
 * a menu choice or a direct call. A number indexes one fixed table, which supplies the menu place
 * to run and the name to show. The list is filled from a file or from defaults, and the editor
 * changes the same global state in place, holding a snapshot to go back to. Running a button
 * writes the global menu choice first and then calls that menu's handler, which takes no
 * arguments. Changing an entry clears its screen place, so the buttons have to be registered again
 * afterwards.
 */
#include "ui/screen/toolbox.h"

#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "storage/config.h"
#include "storage/record_layout.h"
#include "storage/typed_file.h"
#include "ui/files/choice_menu.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_engine.h"
#include "ui/print/print_dialog.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

using namespace qel::literals;

// The mouse zones and the two list dialogs point straight into its entries, so a reset assigns new
// contents and leaves the object where it is.
ToolboxState g_toolbox;

namespace {

// These two must match row 40 of the command table, {9, 6}, and kPrintPreviewCmd must stay the
// index of its row. Moving a row means changing them too.
constexpr int kZoomMenu = 9;
constexpr int kZoomItem = 6;
constexpr int kPrintPreviewCmd = 4;
constexpr int kPickListRows = 15;

// The file's body is one record of layout 24: the description, the count and a command number
// for each of the 60 places. The layout has no gaps, so the image the typed file reads and writes
// is the packed record itself.
using ToolboxCmdWords = std::array<uint16_t, kToolboxCmdCount>;
using ToolboxDescBytes = std::array<uint8_t, kToolboxDescSize>;

// Leaves the sub-text only when the editing context says one is open, unlike leaveSubTextDirect,
// which does so unconditionally.
void leaveSubTextIfAny() {
    if (g_docWindows.editCtx == kEditSubText)
        leaveDocSubText(false);
}

// Has the argument-free form that ToolboxCmd::direct requires.
void leaveSubTextDirect() {
    leaveDocSubText(false);
}

// A row's position is its command number, which toolbox files store and which selects the button's
// icon pair, so reordering rows would change the meaning of saved toolboxes. Rows may share a menu
// place: 3 and 4 are both {1, 11}, told apart by number, while 28 and 46 are both {3, 12}, told
// apart by sub-item 0 or 4. Rows 27 and 56 have a direct function, so their menu and item of 0 are
// mere fillers.
const std::array<ToolboxCmd, kToolboxCmdCount>& buildCmdTable() {
    static const std::array<ToolboxCmd, kToolboxCmdCount> table = {{
        {1, 0, -1, "새 글"_jh, "새 글  @N"_jh, nullptr},
        {1, 1, -1, "불러오기"_jh, "불러오기ㅁ @O"_jh, nullptr},
        {1, 3, -1, "저장하기"_jh, "저장하기  @S"_jh, nullptr},
        {1, 11, -1, "인쇄"_jh, "인쇄ㅁ @P"_jh, nullptr},
        {1, 11, -1, "화면인쇄"_jh, "화면 인쇄"_jh, nullptr},
        {2, 2, -1, "오려두기"_jh, "오려두기  ^X"_jh, nullptr},
        {2, 1, -1, "복사하기"_jh, "복사하기  ^C"_jh, nullptr},
        {2, 3, -1, "붙이기"_jh, "붙이기  ^V"_jh, nullptr},
        {2, 8, -1, "찾기"_jh, "쉬운찾기ㅁ F2"_jh, nullptr},
        {1, 7, -1, "빠른찾기"_jh, "빠른찾기ㅁ ^QX"_jh, nullptr},
        {4, 0, -1, "글자모양"_jh, "글자 모양ㅁ @L"_jh, nullptr},
        {4, 1, -1, "문단모양"_jh, "문단 모양ㅁ @T"_jh, nullptr},
        {4, 9, -1, "모양복사"_jh, "모양 복사  @C"_jh, nullptr},
        {8, 0, 0, "맞춤법"_jh, "맞춤법 시작ㅁ F8"_jh, nullptr},
        {6, 0, -1, "그림"_jh, "그림ㅁ ^NI"_jh, nullptr},
        {6, 4, -1, "글상자"_jh, "글상자  ^NB"_jh, nullptr},
        {6, 2, -1, "수식"_jh, "수식  ^NM"_jh, nullptr},
        {6, 7, -1, "고치기"_jh, "고치기ㅁ ^NK"_jh, nullptr},
        {0, 8, -1, "전화번호부"_jh, "전화번호부ㅁ ~F1"_jh, nullptr},
        {8, 3, -1, "영한사전"_jh, "영한 사전ㅁ F12"_jh, nullptr},
        {8, 2, 0, "유의어사전보기"_jh, "유의어 사전 보기ㅁ  ^F12"_jh, nullptr},
        {0, 2, -1, "설명서"_jh, "설명서"_jh, nullptr},
        {8, 10, 2, "이전위치로"_jh, "하이퍼텍스트 이전위치로  ^KB"_jh, nullptr},
        {2, 9, -1, "바꾸기"_jh, "쉬운바꾸기ㅁ ^F2"_jh, nullptr},
        {3, 0, -1, "글자판선택"_jh, "글자판 선택ㅁ @F2"_jh, nullptr},
        {3, 7, -1, "코드표"_jh, "코드표ㅁ"_jh, nullptr},
        {3, 8, -1, "글자겹침"_jh, "글자 겹침ㅁ"_jh, nullptr},
        {0, 0, -1, "한자사전"_jh, "한자 사전  F9"_jh, [] { ungetKey(kKeyF9); }},
        {3, 12, 0, "문자열"_jh, "문자열  ^KD"_jh, nullptr},
        {5, 2, 0, "각주"_jh, "각주  ^NN"_jh, nullptr},
        {3, 11, 1, "개요번호 삽입"_jh, "개요번호 삽입  ^Ins"_jh, nullptr},
        {4, 10, -1, "스타일"_jh, "스타일ㅁ F6"_jh, nullptr},
        {4, 3, -1, "편집용지"_jh, "편집용지ㅁ F7"_jh, nullptr},
        {5, 5, -1, "쪽번호달기"_jh, "쪽 번호 달기ㅁ ^NP"_jh, nullptr},
        {5, 10, -1, "다단"_jh, "다단ㅁ"_jh, nullptr},
        {8, 1, 0, "빠른교정"_jh, "빠른교정 내용보기ㅁ ~F8"_jh, nullptr},
        {8, 13, 0, "블록합계"_jh, "블록 합계"_jh, nullptr},
        {8, 14, -1, "소트"_jh, "소트ㅁ"_jh, nullptr},
        {6, 3, -1, "선"_jh, "선ㅁ ^NL"_jh, nullptr},
        {6, 1, -1, "표"_jh, "표ㅁ ^NT"_jh, nullptr},
        {9, 6, -1, "화면확대"_jh, "화면 확대ㅁ"_jh, nullptr},
        {9, 0, 0, "조판부호"_jh, "조판 부호ㅁ ^GC"_jh, nullptr},
        {9, 7, -1, "쪽윤곽"_jh, "쪽 윤곽  ^GL"_jh, nullptr},
        {0, 1, -1, "도움말"_jh, "도움말ㅁ F1"_jh, nullptr},
        {2, 15, -1, "책갈피"_jh, "책갈피ㅁ ^QB"_jh, nullptr},
        {1, 9, -1, "단말기"_jh, "단말기  @F10"_jh, nullptr},
        {3, 12, 4, "파일이름"_jh, "파일이름ㅁ"_jh, nullptr},
        {0, 5, -1, "글자판보기"_jh, "글자판 보기ㅁ @F1"_jh, nullptr},
        {5, 0, -1, "머리말"_jh, "머리말ㅁ ^NH"_jh, nullptr},
        {5, 1, -1, "꼬리말"_jh, "꼬리말ㅁ ^NF"_jh, nullptr},
        {4, 7, 6, "글자속성 크게"_jh, "글자속성 크게  @~E"_jh, nullptr},
        {4, 7, 7, "글자속성 작게"_jh, "글자속성 작게  @~R"_jh, nullptr},
        {8, 11, -1, "DBF 보기"_jh, "DBF 보기ㅁ"_jh, nullptr},
        {0, 6, -1, "달력"_jh, "달력ㅁ"_jh, nullptr},
        {0, 4, -1, "한걸음씩"_jh, "한 걸음씩ㅁ"_jh, nullptr},
        {3, 2, -1, "상용구내용"_jh, "상용구내용ㅁ ^F3"_jh, nullptr},
        {0, 0, -1, "숨은 창 닫기"_jh, "숨은 창 닫기"_jh, leaveSubTextDirect},
        {1, 6, 0, "문서요약"_jh, "문서요약ㅁ ^QI"_jh, nullptr},
        {4, 6, -1, "쪽테두리"_jh, "쪽테두리ㅁ"_jh, nullptr},
        {8, 4, -1, "한자자전"_jh, "한자자전ㅁ ~F9"_jh, nullptr},
    }};
    return table;
}

// Wiping the entry first zeroes the name, so copying at most 19 of its 20 bytes always leaves a
// terminator. It also resets x and y to 0 until drawToolbox sets them again.
void setEntryCmd(ToolboxEntry& entry, int cmd) {
    entry = ToolboxEntry{};
    entry.cmd = static_cast<int16_t>(cmd);
    std::strncpy(entry.name.data(), toolboxCmdTable()[static_cast<std::size_t>(cmd)].listName, entry.name.size() - 1);
}

// Runs up to and including index 60, the spare entry behind the last possible button.
void clearEntriesFrom(int n) {
    for (int i = n; i <= kToolboxCmdCount; ++i)
        g_toolbox.entries[static_cast<std::size_t>(i)] = ToolboxEntry{};
}

// g_docWindows holds its own copy of the count, which goes stale whenever t.count changes without
// this call.
void publishCount() {
    g_docWindows.toolboxButtons = g_toolbox.count;
}

// Looks at the first count entries only, since cleared entries carry cmd 0 and would pass for
// command 0.
bool hasCmd(int cmd) {
    for (int i = 0; i < g_toolbox.count; ++i)
        if (g_toolbox.entries[static_cast<std::size_t>(i)].cmd == cmd)
            return true;
    return false;
}

// Puts cmd in at `at`; false when the toolbox is full or already holds it (each told).
bool insertCmd(int at, int cmd, bool* stop) {
    ToolboxState& t = g_toolbox;
    // A full toolbox sets *stop to end the caller's insert loop. A duplicate leaves it alone, so
    // the user can choose another command.
    if (t.count >= kToolboxCmdCount) {
        msgBox("도구상자가 이미 모두 설정되었습니다."_jh, kKeyEscape, kKeyReturn, -1);
        *stop = true;
        return false;
    }
    if (hasCmd(cmd)) {
        msgBox("도구상자에 이미 등록이 되어있습니다."_jh, kKeyEscape, kKeyReturn, -1);
        return false;
    }
    // The position may lie outside the list, for instance when it is empty, so it is limited to 0
    // up to count, where count means appending.
    at = std::clamp(at, 0, t.count);
    // Moving from the back keeps entries from being overwritten before they are copied. With count
    // at most 59 here, the last one lands at index 59 or lower.
    std::move_backward(t.entries.begin() + at, t.entries.begin() + t.count, t.entries.begin() + t.count + 1);
    setEntryCmd(t.entries[static_cast<std::size_t>(at)], cmd);
    ++t.count;
    clearEntriesFrom(t.count);
    return true;
}

// Closes the gap by shifting the later entries down, then clears the leftover copy at the old end.
// Like insertCmd, it leaves the published count to the caller.
void deleteEntry(int at) {
    ToolboxState& t = g_toolbox;
    if (at < 0 || at >= t.count)
        return;
    std::move(t.entries.begin() + at + 1, t.entries.begin() + t.count, t.entries.begin() + at);
    --t.count;
    clearEntriesFrom(t.count);
}

std::string userPath(const char* name) {
    return installDir(kDirUser) + name;
}

} // namespace

const std::array<ToolboxCmd, kToolboxCmdCount>& toolboxCmdTable() {
    return buildCmdTable();
}

void resetToolbox() {
    g_toolbox = ToolboxState{};
    g_docWindows.toolboxButtons = 0;
}

// Installs commands 0 to n - 1 in table order: 23 gives the standard set, 60 every command. The
// description is left as it was.
void setToolboxDefaults(int n) {
    ToolboxState& t = g_toolbox;
    n = std::clamp(n, 0, kToolboxCmdCount);
    clearEntriesFrom(0);
    for (int i = 0; i < n; ++i)
        setEntryCmd(t.entries[static_cast<std::size_t>(i)], i);
    t.count = n;
    publishCount();
}

bool loadToolboxFile(const std::string& path) {
    PathParts parts;
    splitPathRaw(path, parts);
    const std::string dir = parts.drive + parts.dir;
    const std::string name = parts.name + parts.ext;
    // The image starts out zeroed, so unpacking it before fd is tested works on defined bytes. Its
    // 148 bytes are 24 of description, 4 of count and 60 command words of 2.
    std::vector<uint8_t> image(kToolboxRecordSize);
    const int fd = loadTypedFile(dir, name, kFileKindToolbar, image, true);
    RecordUnpacker record(recLayout(kLayoutToolboxRec), image);
    ToolboxDescBytes description{};
    record.getBytes(description);
    const uint32_t count = record.getDword();
    ToolboxCmdWords cmds{};
    record.getWords(cmds);
    // The count is checked before anything in the toolbox is replaced, because it bounds the loop
    // over cmds below.
    if (fd == -1 || count < 1 || count > kToolboxCmdCount) {
        // The default buttons stand in for the file, so the error code is cleared and the caller
        // learns of the failure from the return value alone.
        g_errorState.code = kErrNone;
        setToolboxDefaults(kToolboxDefaultCount);
        return false;
    }
    ToolboxState& t = g_toolbox;
    t.description.fill(0);
    // Copies 23 of the 24 bytes, which keeps the text terminated even when the file fills the
    // whole field.
    std::copy_n(description.begin(), t.description.size() - 1, t.description.begin());
    clearEntriesFrom(0);
    for (std::size_t i = 0; i < count; ++i) {
        const uint16_t cmd = cmds[i];
        if (cmd >= kToolboxCmdCount)
            t.entries[i] = ToolboxEntry{}; // an unknown command is kept as command 0 without a name
        else
            setEntryCmd(t.entries[i], cmd);
    }
    t.count = static_cast<int>(count);
    publishCount();
    return true;
}

bool saveToolboxFile(const std::string& path) {
    const ToolboxState& t = g_toolbox;
    ToolboxDescBytes description{};
    std::copy_n(t.description.begin(), description.size() - 1, description.begin());
    // Places past the count are written as 0, which is also a valid command number, so a reader
    // must go by the stored count.
    ToolboxCmdWords cmds{};
    for (int i = 0; i < t.count; ++i)
        cmds[static_cast<std::size_t>(i)] = static_cast<uint16_t>(t.entries[static_cast<std::size_t>(i)].cmd);
    std::vector<uint8_t> image(kToolboxRecordSize);
    RecordPacker(recLayout(kLayoutToolboxRec), image)
        .putBytes(description)
        .putDword(static_cast<uint32_t>(t.count))
        .putWords(cmds);
    PathParts parts;
    splitPathRaw(path, parts);
    return saveTypedFile(parts.drive + parts.dir, parts.name + parts.ext, kFileKindToolbar, image);
}

// The description is cleared here because a failed load leaves it untouched. The loaded mark is
// set whether or not the file was usable, so defaults taken in its place are written back by
// saveToolbox as well.
void loadToolbox() {
    g_toolbox.description.fill(0);
    loadToolboxFile(userPath(kToolboxFileName));
    g_toolbox.loaded = true;
}

// Without the loaded mark nothing is written, so a program that ends before loadToolbox ran can't
// replace the user's file with an empty toolbox.
bool saveToolbox() {
    return g_toolbox.loaded && saveToolboxFile(userPath(kToolboxFileName));
}

// Builds the choice from the menu bar's own sub-menu texts, so both show the same wording. Places
// beyond the sub-menu's count become empty strings. A negative result means that nothing was
// chosen or the sub-menu was not found.
int askZoomKind() {
    const int sub = findSubMenu(kZoomMenu, kZoomItem);
    if (sub < 0)
        return -1;
    const SubMenu& menu = g_menuBar.subMenus[static_cast<std::size_t>(sub)];
    std::array<const char*, 6> texts{};
    for (int i = 0; i < 6; ++i) {
        const char* text =
            i < menu.count ? g_menuBar.subTexts[static_cast<std::size_t>(menu.firstText + i)].data() : "";
        // The sub-menu's texts start with their radio or check marker.
        texts[static_cast<std::size_t>(i)] = *text == '$' || *text == '@' ? text + 1 : text;
    }
    return runChoiceMenu("화면 확대"_jh, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, 0, 0);
}

// Works in a fixed order: the menu choice is set, a direct function is run if there is one, the
// item's enabled state is checked, special cases are handled and the menu's handler is called
// last.
void runToolboxEntry(const ToolboxEntry& entry) {
    if (entry.cmd < 0 || entry.cmd >= kToolboxCmdCount)
        return;
    const ToolboxCmd& cmd = toolboxCmdTable()[static_cast<std::size_t>(entry.cmd)];
    g_menuChoice.menu = cmd.menu;
    g_menuChoice.item = cmd.item;
    // For -1 the previous sub-item stays in g_menuChoice. Command 50 sets 6 here and command 51
    // sets 7, which is all that separates their menu choices.
    if (cmd.sub >= 0)
        g_menuChoice.sub = cmd.sub;
    // Direct commands return before the enabled check, as their menu and item do not name a real
    // menu place.
    if (cmd.direct) {
        cmd.direct();
        redrawStatusLine();
        return;
    }
    // The item states are brought up to date first, because the check below would otherwise judge
    // by an earlier situation of the document.
    updateMenuStates(false);
    if (!isMenuItemEnabled(cmd.menu, cmd.item))
        return;
    if (cmd.menu == kZoomMenu && cmd.item == kZoomItem) {
        const int kind = askZoomKind();
        if (kind < 0)
            return;
        g_menuChoice.sub = kind;
    }
    // Tested by command number because command 3 has the same menu and item and must go on to the
    // ordinary handler.
    if (entry.cmd == kPrintPreviewCmd) {
        leaveSubTextIfAny();
        printDlg(1); // straight to the preview
        return;
    }
    MenuHandler handler = g_menuHandlers[static_cast<std::size_t>(cmd.menu)];
    if (handler)
        handler();
    redrawStatusLine();
}

// Shows the buttons in toolbox order, so the chosen row is directly the index of the entry to run.
void toolboxListCmd() {
    ToolboxState& t = g_toolbox;
    if (t.count <= 0)
        return;
    MenuDesc list;
    list.title = "도구상자"_jh;
    // The list reads its texts from the entries themselves: it steps by whole entries and shows
    // the first 20 bytes of each. This needs name to stay the first member of ToolboxEntry.
    list.items = t.entries.data();
    list.stride = sizeof(ToolboxEntry);
    list.itemWidth = kToolboxNameSize;
    list.rows = static_cast<uint8_t>(std::min(t.count, kPickListRows));
    list.last = static_cast<int16_t>(t.count - 1);
    list.flags = kMenuOwnBox;
    list.helpTopic = help_topic::kToolboxList;
    const int chosen = runMenu(list);
    if (chosen >= 0 && chosen < t.count)
        runToolboxEntry(t.entries[static_cast<std::size_t>(chosen)]);
}

// Offers all 60 commands, including those that can't be reached through the menu bar, and returns
// the command number or -1.
int pickToolboxCmd(int x, int y) {
    std::array<std::array<char, kToolboxNameSize>, kToolboxCmdCount> names{};
    for (int i = 0; i < kToolboxCmdCount; ++i)
        std::strncpy(names[static_cast<std::size_t>(i)].data(), toolboxCmdTable()[static_cast<std::size_t>(i)].listName,
                     kToolboxNameSize - 1);
    MenuDesc list;
    list.title = "항목 선택"_jh;
    list.items = names.data();
    list.stride = kToolboxNameSize;
    list.itemWidth = kToolboxNameSize;
    list.rows = kPickListRows;
    list.last = kToolboxCmdCount - 1;
    // The list takes its column in units of 8 pixels but its row in pixels, so only x is divided.
    list.x = static_cast<int16_t>(x / 8);
    list.y = static_cast<int16_t>(y);
    list.flags = kMenuOwnBox;
    // Starts on the command after the last pick, so neighbouring commands can be added one after
    // another. The initial -1 gives 0, and 59 wraps round to 0.
    list.current = static_cast<int16_t>((g_toolbox.lastPicked + 1) % kToolboxCmdCount);
    const int chosen = runMenu(list);
    if (chosen < 0 || chosen >= kToolboxCmdCount)
        return -1;
    g_toolbox.lastPicked = chosen;
    return chosen;
}

namespace {

// The command of the item chosen on the menu bar: kNoCommandChosen when nothing was chosen,
// kNoToolboxCommand for an item no toolbox command runs.
constexpr int kNoCommandChosen = -1;
constexpr int kNoToolboxCommand = -2;

// Translates the menu choice back into a command number by searching the table. The first match
// wins, so {1, 11} yields 3 and never 4.
int chooseCmdOnMenuBar() {
    if (!runMenuBar(kKeyF10))
        return kNoCommandChosen;
    const MenuChoice& choice = g_menuChoice;
    const auto& table = toolboxCmdTable();
    for (int n = 0; n < kToolboxCmdCount; ++n) {
        const ToolboxCmd& cmd = table[static_cast<std::size_t>(n)];
        // Direct commands are skipped, since their filler menu and item of 0 could match a real
        // choice. A row with sub -1 accepts any sub-item.
        if (!cmd.direct && cmd.menu == choice.menu && cmd.item == choice.item && (cmd.sub < 0 || cmd.sub == choice.sub))
            return n;
    }
    return kNoToolboxCommand;
}

} // namespace

// Edits g_toolbox itself while the list is open and compares it with a snapshot on leaving. Each
// pass of the loop handles one result of the list: a move, a special key, or Enter or Esc.
bool editToolbox() {
    leaveSubTextIfAny();
    ToolboxState& t = g_toolbox;
    // The menu bar offers only the toolbox's commands, and reports a chosen one instead of running it.
    const MenuPlaces menuPlaces = enterToolboxEditing();
    const int heldKeyHelp = g_editorModes.heldKeyHelp;
    g_editorModes.heldKeyHelp = kKeyHelpToolboxEditor;
    redrawStatusLine();
    // A full copy, taken before the first edit, serves both the comparison on leaving and the way
    // back.
    const ToolboxState before = t;
    static const KeyCode keys[] = {kKeyIns,  kKeyCtrlIns, kKeyDel,  kKeyAltN, kKeyAltO,
                                   kKeyAltS, kKeyAltD,    kKeyAltM, 'M',      0};
    GridDlgDesc dlg;
    dlg.title = "도구상자 편집"_jh;
    dlg.helpLine = " Ins 추가  Del 삭제  M 이동"_jh;
    // The dialog works on the live entries, so inserts and deletes show without copying, but
    // dlg.last must follow the count.
    dlg.items = t.entries.data();
    dlg.stride = sizeof(ToolboxEntry);
    dlg.itemWidth = kToolboxNameSize;
    dlg.rows = kPickListRows;
    dlg.flags = kMenuOwnBox;
    dlg.helpTopic = help_topic::kToolboxEditor;
    dlg.specialKeys = keys;
    dlg.emptyText = "";
    bool changed = false;
    for (;;) {
        dlg.last = static_cast<int16_t>(t.count - 1);
        const int result = runListDlg(dlg);
        // Special keys come back as -2 minus their index in keys: -2 is kKeyIns and -4 is kKeyDel.
        // Values at or below kGridMovedBase report a move instead.
        const int special = result <= -2 && result > kGridMovedBase ? -result - 2 : -1;
        if (result <= kGridMovedBase)
            continue; // the list moved the entry itself
        if (special >= 0) {
            const KeyCode key = keys[special];
            if (key == kKeyIns || key == kKeyCtrlIns) {
                bool stop = false;
                // Adding goes on until the user cancels the choice or the toolbox is full, so
                // several commands can be put in with one key press.
                while (!stop) {
                    // Adding 7 to the pixel column is undone by the division by 8 in
                    // pickToolboxCmd, so the pick list opens in the editor's own column, 33 pixels
                    // lower.
                    const int cmd = key == kKeyIns ? chooseCmdOnMenuBar() : pickToolboxCmd(dlg.x * 8 + 7, dlg.y + 33);
                    // This test has to come before the one for negative values: an item without a
                    // toolbox command reopens the menu bar, while a cancelled choice ends the
                    // adding.
                    if (cmd == kNoToolboxCommand)
                        continue;
                    if (cmd < 0)
                        break;
                    if (insertCmd(dlg.current, cmd, &stop)) {
                        // The cursor moves on past the new entry but never beyond the last one.
                        dlg.current = static_cast<int16_t>(std::min(dlg.current + 1, t.count - 1));
                        dlg.last = static_cast<int16_t>(t.count - 1);
                    }
                }
            } else if (key == kKeyDel) {
                deleteEntry(dlg.current);
                // Deleting the last entry moves the cursor up by one, and the outer max keeps it
                // at 0 when the list becomes empty.
                dlg.current = static_cast<int16_t>(std::max(0, std::min<int>(dlg.current, t.count - 1)));
            } else if (key == kKeyAltN) {
                t.description.fill(0);
                t.count = 0;
                clearEntriesFrom(0);
            } else if (key == kKeyAltO) {
                std::string name;
                if (selectFileByExt("읽을 도구 상자 파일이름은?"_jh, ".qtb", help_topic::kToolboxLoad, name) ==
                    kKeyReturn)
                    loadToolboxFile(name);
            } else if (key == kKeyAltS) {
                std::string name = "noname.qtb";
                std::string desc(t.description.data());
                if (askFileNameForm("도구 상자 저장"_jh, name, desc, help_topic::kToolboxSave) == kKeyReturn) {
                    t.description.fill(0);
                    std::strncpy(t.description.data(), desc.c_str(), t.description.size() - 1);
                    saveToolboxFile(name);
                }
            } else if (key == kKeyAltD) {
                setToolboxDefaults(kToolboxDefaultCount);
                msgBox("도구상자가 기본값으로 설정되었습니다."_jh, kKeyEscape, kKeyReturn, -1);
            } else if (key == kKeyAltM) {
                setToolboxDefaults(kToolboxCmdCount);
                msgBox("도구상자가 모두 설정되었습니다."_jh, kKeyEscape, kKeyReturn, -1);
            }
            continue;
        }
        // Enter or Esc: leave, asking whether an edit is kept.
        bool same = t.count == before.count;
        // Commands are compared by position, so a new order counts as an edit. Names follow from
        // the commands, and a changed description alone does not raise the question.
        for (int i = 0; same && i < t.count; ++i)
            same = t.entries[static_cast<std::size_t>(i)].cmd == before.entries[static_cast<std::size_t>(i)].cmd;
        if (same)
            break;
        const int answer = askYesNo("편집한 도구상자를 등록할까요?"_jh, 0);
        // A negative answer returns to the list with the edits still in place.
        if (answer < 0)
            continue;
        // Answer 1 puts the snapshot back, including its description. lastPicked is not restored.
        if (answer == 1) {
            t.count = before.count;
            t.entries = before.entries;
            t.description = before.description;
        }
        changed = true;
        break;
    }
    // Inserting, deleting and emptying the list change the count without publishing it, so it is
    // brought up to date here for every way out.
    publishCount();
    leaveToolboxEditing(menuPlaces);
    g_editorModes.heldKeyHelp = heldKeyHelp;
    redrawStatusLine();
    // Even with the same commands, entries may have been deleted and put in again, which zeroes
    // their places. Registering sets the places and mouse zones anew without painting.
    if (!changed)
        drawToolbox(kToolboxRegisterOnly);
    return changed;
}

} // namespace qel

/*
 * Picks a macro slot, asks its name or a repeat count, and moves single macros between memory and
 * files of their own. The slot list works on g_macros directly, while the file commands work on
 * the record their caller passes, so the macro editor can hand in its working copy. The file
 * commands also go through two globals, g_fileNameState and g_macroGlossary, which are set before
 * the dialog or the loader runs.
 */
#include "ui/macros/macro_dialogs.h"

#include "base/current_dir.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/macro_glossary.h"
#include "storage/file_names.h"
#include "storage/settings_files.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/line_editor.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kSlotItemSize = 39;
constexpr int kMacroNameCells = 23;
constexpr const char* kSlotLabels[kMacroSlotCount] = {" Alt1  ", " Alt2  ", " Alt3  ", " Alt4  ", " Alt5  ", " Alt6  ",
                                                      " Alt7  ", " Alt8  ", " Alt9  ", " Alt0  ", " Alt-  "};

bool askMacroName(MacroRec& slot) {
    std::array<char, kEditLineCodes> name{};
    std::snprintf(name.data(), kMacroNameSize, "%s", slot.name.data());
    KeyCode key =
        promptInput("매크로 이름은?"_jh, kEditBytes, kMacroNameCells, name.data(), 0, 0, help_topic::kMacroName);
    if (key == kKeyEscape)
        return false;
    setMacroName(slot, name.data());
    return true;
}

} // namespace

int pickMacroSlotDlg(int mode) {
    // The 7-byte label and the name share 39 bytes with the final zero, so up to 31 bytes of a
    // name are shown.
    std::array<std::array<char, kSlotItemSize>, kMacroSlotCount> items{};
    for (int i = 0; i < kMacroSlotCount; ++i)
        std::snprintf(items[static_cast<std::size_t>(i)].data(), kSlotItemSize, "%s%s", kSlotLabels[i],
                      g_macros.slots[static_cast<std::size_t>(i)].name.data());
    MenuDesc list;
    list.title = mode == 0 ? "매크로 정의"_jh : "매크로 되풀이"_jh;
    list.items = items.data();
    list.stride = kSlotItemSize;
    list.itemWidth = kSlotItemSize - 1;
    list.rows = kMacroSlotCount;
    list.last = kMacroSlotCount - 1;
    list.flags = kMenuOwnBox;
    list.helpTopic = help_topic::kMacroSlotList;
    int slot = runMenu(list);
    if (slot < 0 || slot >= kMacroSlotCount)
        return -1;
    if (mode == 0 && !askMacroName(g_macros.slots[static_cast<std::size_t>(slot)]))
        return -1;
    return slot;
}

int askMacroRepeatCount(int defaultCount) {
    int16_t value = static_cast<int16_t>(defaultCount < 1 || defaultCount > kMaxMacroRepeat ? 1 : defaultCount);
    KeyCode key = promptInt("몇 번 반복할까요"_jh, 0, 0, &value, 1, kMaxMacroRepeat, help_topic::kMacroRepeat);
    return key == kKeyEscape ? -1 : value;
}

bool saveMacroFileCmd(const MacroRec& macro) {
    std::string name = "noname.qem";
    makePathInCurDir(name);
    std::string title = macro.name.data();
    // The default extension is shared state: it is .qem just for this dialog and goes back to .qel
    // before the key is looked at, so that Esc cannot leave .qem behind for the next dialog.
    g_fileNameState.dlgDefaultExt = ".qem";
    const int key = askFileNameForm("매크로파일 저장"_jh, name, title, help_topic::kMacroFileSave);
    g_fileNameState.dlgDefaultExt = ".qel";
    if (key == kKeyEscape)
        return false;
    makeFullPath(name);
    if (fileExists(name) && askFileQuestion(name, " 파일을 덮어쓸까요?"_jh, 1) != 0)
        return false;
    // The typed title goes into a copy, because the caller's macro is const and keeps its old
    // name.
    MacroRec named = macro;
    setMacroName(named, title);
    return saveMacroFile(name, named, false);
}

bool loadMacroFileCmd(MacroRec& macro) {
    // The dialog writes its choice through this reference into g_macroGlossary, since
    // loadMacroFile is given the record but no name.
    std::string& name = g_macroGlossary.macroFileName;
    name = "*.qem";
    if (selectFileByExt("읽을 매크로파일 이름은?"_jh, ".qem", help_topic::kMacroFileLoad, name) == kKeyEscape)
        return false;
    return loadMacroFile(macro);
}

} // namespace qel

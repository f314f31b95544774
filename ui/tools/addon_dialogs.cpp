/*
 * Runs the add-on list as a loop: the rows are rebuilt from the stored list, one result is taken
 * from the user, and the matching change is made before the list is shown again. Running an entry,
 * moving one or pressing Esc ends the loop. Entries are edited on copies, so an abandoned prompt
 * changes nothing. The flags in g_addons link the parts: changed lists from a damaged file bring
 * one notice during the work and a question at exit, whose answer is left in replaceBroken.
 */
#include "ui/tools/addon_dialogs.h"

#include "base/byte_text.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/driver_module.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "render/view_services.h"
#include "ui/menus/menu_engine.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/editable_list.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <array>
#include <sys/stat.h>

namespace qel {

using namespace literals;

namespace {

constexpr int kListCells = 40;
constexpr int kPromptBytes = 75;
// The prompts stand beside the list.
constexpr int kPromptX = 8;
constexpr int kPromptY = 40;

// The text is edited in a zeroed buffer and written back only when the prompt is not left with
// Esc. `bytes` must stay below kEditLineCodes, so that a zero remains after the longest text
// copied in.
bool askText(const char* prompt, int bytes, int helpTopic, std::string& text) {
    std::array<char, kEditLineCodes> buffer{};
    text.copy(buffer.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(bytes)));
    if (promptInput(prompt, kEditBytes, bytes, buffer.data(), kPromptX, kPromptY, helpTopic) == kKeyEscape)
        return false;
    text = buffer.data();
    return true;
}

// stat follows symbolic links, so a link to a regular file passes, while a directory, a missing
// path or an empty one does not.
bool isProgramFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "/usr/bin/vi" gives "vi"; a path without a slash comes back whole, and one ending in a slash
// gives an empty name.
std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Said once, at the first change of lists that came from a damaged file.
void tellListsNotKept() {
    AddonState& a = g_addons;
    if (!a.fileBroken || !a.changed || a.brokenNoticeShown)
        return;
    a.brokenNoticeShown = true;
    msgBox("손상된 qeladdon.ini 를 두면 바꾼 덧실행 목록은 저장되지 않습니다."_jh, kKeyEscape, kKeyEscape, -1);
}

} // namespace

bool editAddonEntry(AddonRec& entry, bool isNew) {
    // All prompts work on this copy; `entry` is assigned only after the last one, which is what
    // keeps it intact when the user presses Esc halfway.
    AddonRec edited = entry;
    if (!askText("덧실행의 이름은?"_jh, kAddonNameBytes, help_topic::kAddonName, edited.name))
        return false;
    edited.name = storableAddonText(edited.name);
    // The path is asked again, starting from what was just entered, until it names a regular file
    // and fits the length limit. Esc is the only other way out.
    for (;;) {
        if (promptFileName("덧실행 프로그램의 경로는?"_jh, kEditFileOpen, kPromptBytes, edited.path, kPromptX, kPromptY,
                           help_topic::kAddonPath) == kKeyEscape)
            return false;
        edited.path = storableAddonText(edited.path);
        // The list's file keeps 80 bytes of a path: a longer one cut there would run another file.
        if (edited.path.size() > static_cast<std::size_t>(kAddonPathBytes))
            msgBox("덧실행 프로그램의 경로가 너무 깁니다. 80자 안의 경로를 쓰십시오."_jh, kKeyEscape, kKeyEscape, -1);
        else if (isProgramFile(edited.path))
            break;
    }
    // A program with a window of its own needs no terminal, so the question is skipped and any
    // earlier terminal mark is overwritten with a blank.
    if (runsInOwnWindow(edited.path)) {
        edited.terminal = ' ';
    } else {
        // Answer 0 is yes and a negative one is Esc; any other leaves the entry without a
        // terminal.
        const int answer = askYesNo("단말기 위에서 실행할까요?"_jh, 0);
        if (answer < 0)
            return false;
        edited.terminal = answer == 0 ? kAddonInTerminal : ' ';
    }
    if (!askText("덧실행을 실행시킬 때 덧붙일 인자는?"_jh, kPromptBytes, help_topic::kAddonArguments, edited.arguments))
        return false;
    edited.arguments = storableAddonText(edited.arguments);
    // Only a new entry gets the program's file name in place of an empty one; an existing entry
    // may have its name emptied.
    if (isNew && edited.name.empty())
        edited.name = cutBytes(fileNameOf(edited.path), kAddonNameBytes);
    entry = edited;
    return true;
}

int runAddonModule(const char* name, const char*) {
    constexpr int kModuleEntries = 3;
    g_uiScreen.moduleRunning = true;
    g_addons.moduleRunning = true;
    // The zones are held in this local until the end, so every path added between here and the
    // restoring lines must still reach them.
    std::vector<MouseZone> zones = std::move(g_mouseZones.zones);
    g_mouseZones.zones.clear();
    pushDrawCtx();
    std::array<void*, kModuleEntries> entries{};
    const int loaded = loadDriverModule(entries.data(), name, -1, 0);
    // A loaded module would run here, handed the service table, its data, the name and the arguments.
    if (loaded == 0)
        unloadDriverModule(entries.data());
    popDrawCtx(0);
    g_mouseZones.zones = std::move(zones);
    g_uiScreen.moduleRunning = false;
    g_addons.moduleRunning = false;
    return loaded == 0 ? 0 : -1;
}

void pickAndRunAddon() {
    static constexpr KeyCode kSpecialKeys[] = {kKeyIns, kKeyDel, '+', '=', 'M', 0};
    EditableList list("덧실행"_jh, " Ins 추가  Del 지우기  + 수정  M 이동"_jh, kListCells, help_topic::kAddonList,
                      kSpecialKeys);
    bool added = false;
    for (;;) {
        const std::vector<AddonRec>& addons = addonList(kAddonPrograms);
        const int count = static_cast<int>(addons.size());
        std::vector<std::string> names;
        for (const AddonRec& addon : addons)
            names.push_back(addon.name);
        // Rows 0 to count-1 are entries and row count is the empty one. Negative results stand for
        // Esc, a move or a special key, and are told apart in that order.
        const int result = runEditableList(list, names);
        if (result == kMenuEsc)
            break;
        if (result <= kGridMovedBase) {
            // A move ends the list without running anything.
            moveAddon(kAddonPrograms, list.movedFrom, kGridMovedBase - result);
            tellListsNotKept();
            break;
        }
        if (result >= 0 && result < count) {
            const AddonRec chosen = addons[static_cast<std::size_t>(result)];
            runAddon(chosen);
            break;
        }
        // Special keys come back as -2 minus their position in kSpecialKeys: Ins gives -2 and so
        // 0, Del -3 and so 1, '+' -4 and so 2.
        const int special = result >= 0 ? 0 : -result - 2;
        const int current = list.current;
        if (result == count || special == 0) {
            AddonRec entry;
            if (editAddonEntry(entry, true)) {
                insertAddon(kAddonPrograms, entry, current);
                added = true;
            }
        } else if (special == 1) {
            removeAddon(kAddonPrograms, current);
        } else if (current < count) {
            // An edit is a removal followed by an insertion at the same row, so the entry keeps
            // its place. It is copied first because the removal changes the list it comes from.
            AddonRec entry = addons[static_cast<std::size_t>(current)];
            if (editAddonEntry(entry, false)) {
                removeAddon(kAddonPrograms, current);
                insertAddon(kAddonPrograms, entry, current);
            }
        }
        tellListsNotKept();
    }
    if (added)
        invalidateView(kRepaintView, nullptr, 0);
}

bool confirmAddonsAtExit() {
    AddonState& a = g_addons;
    if (!a.fileBroken || !a.changed)
        return true;
    // The second argument preselects no. Esc returns before replaceBroken is touched, so an
    // earlier answer stands.
    const int answer = askYesNo("손상된 qeladdon.ini 대신 바꾼 덧실행 목록을 저장할까요?"_jh, 1);
    if (answer < 0)
        return false;
    a.replaceBroken = answer == 0;
    return true;
}

} // namespace qel

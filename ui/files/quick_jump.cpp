/*
 * Keeps a short list of named directories, lets the user edit it and changes the program's current
 * directory to the one chosen. loadQuickJumpList fills g_quickJump from a fixed-size file image,
 * runQuickJumpDlg shows and edits it, and saveQuickJumpList writes it back when its changed flag
 * is set. Entry 0 stands for the start directory: it is rebuilt on loading, and the edit, insert
 * and delete functions leave it alone. The other functions count on it being there, so
 * resetQuickJumpList or loadQuickJumpList has to run before the list is used.
 */
#include "ui/files/quick_jump.h"

#include "base/byte_order.h"
#include "base/byte_text.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "storage/typed_file.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/editable_list.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace literals;

QuickJumpList g_quickJump;

namespace {

constexpr int kNameCells = 29;
constexpr int kPathCells = 75;
// The prompt takes more than an extension can hold; normQuickJumpExt cuts the text down to a dot
// and three characters afterwards.
constexpr int kExtCells = 20;
constexpr int kItemCells = 32;
constexpr std::size_t kFieldBufferSize = 256;

// The path is taken from startDir, or from the current directory at the time of the call when
// startDir is empty.
QuickJumpEntry startEntry() {
    QuickJumpEntry entry;
    entry.name = "{큐엘을 실행한 디렉토리}"_jh;
    entry.path = g_quickJump.startDir;
    if (entry.path.empty())
        fetchCurDir("", entry.path);
    entry.ext = ".qel";
    return entry;
}

// A field of the file image up to its terminator and never past its slot, so a file without
// terminators cannot make a string run on.
std::string fieldText(const std::vector<uint8_t>& image, std::size_t offset, std::size_t size) {
    const char* start = reinterpret_cast<const char*>(image.data() + offset);
    return std::string(start, strnlen(start, size - 1));
}

// The image starts zero-filled and at most size - 1 bytes are copied, so a terminator remains
// behind even a cut text.
void putField(std::vector<uint8_t>& image, std::size_t offset, std::size_t size, const std::string& text) {
    std::memcpy(image.data() + offset, text.data(), std::min(text.size(), size - 1));
}

// The list file keeps a path in a field of its own size; a longer one, cut, would name another
// directory, so its entry stays out of the file.
bool fitsListFile(const QuickJumpEntry& entry) {
    return entry.path.size() < kQuickJumpPathSize;
}

// One prompt on a copy of the text; false on Esc.
bool promptText(const char* prompt, int mode, int cells, std::string& text, int x, int y, int helpTopic) {
    // The caller's text is replaced only after the prompt is accepted; on Esc it keeps its old
    // value.
    std::array<char, kFieldBufferSize> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s", cutBytes(text, static_cast<std::size_t>(cells)).c_str());
    if (promptInput(prompt, mode, cells, buffer.data(), x, y, helpTopic) == 27)
        return false;
    text = buffer.data();
    return true;
}

bool jumpTo(const QuickJumpEntry& entry, std::string& drive, std::string& dir, std::string* ext) {
    // The old directory is remembered first, so a failed change can be followed by a return to it
    // before the message appears.
    const std::string remembered = g_curDirState.curDirStr;
    if (!setCurDir(drive, entry.path)) {
        if (!remembered.empty())
            setCurDir(drive, remembered);
        msgBox("선택하신 디렉토리가 현재 존재하지 않습니다."_jh, 27, 27, -1);
        return false;
    }
    // The file list counts as changed only when the jump led somewhere else; jumping to the
    // directory already current leaves the flag alone.
    if (g_curDirState.curDirStr != remembered)
        g_fileSysState.fileListChanged = true;
    drive = g_curDirState.curDriveStr;
    dir = g_curDirState.curDirStr;
    if (ext && !entry.ext.empty())
        *ext = entry.ext;
    return true;
}

} // namespace

void resetQuickJumpList() {
    // startDir is copied out before the whole list is replaced, because startEntry reads it again
    // from g_quickJump.
    const std::string startDir = g_quickJump.startDir;
    g_quickJump = QuickJumpList{};
    g_quickJump.startDir = startDir;
    g_quickJump.entries.push_back(startEntry());
}

void resetQuickJumpState() {
    g_quickJump = QuickJumpList{};
}

bool loadQuickJumpList() {
    resetQuickJumpList();
    std::vector<uint8_t> image(kQuickJumpListSize);
    const int fd = loadTypedFile(installDir(kDirUser), kQuickJumpFileName, kFileKindQuickList, image, true);
    const uint32_t count = loadLe32(image.data());
    // A count of 0 or above 20 is refused before any entry is read, which keeps the offsets below
    // inside the image. The list then holds just the entry made by the reset.
    if (fd == -1 || count < 1 || count > kQuickJumpMax) {
        g_errorState.code = kErrNone;
        return false;
    }
    for (std::size_t i = 1; i < count; ++i) {
        // An entry takes 30 + 1024 + 5 = 1059 bytes after the 4-byte count. Entry 1 starts at
        // 1063, with its path at 1093 and its extension at 2117. Slot 0 is skipped because entry 0
        // has been rebuilt.
        const std::size_t at = 4 + i * kQuickJumpEntrySize;
        QuickJumpEntry entry;
        entry.name = fieldText(image, at, kQuickJumpNameSize);
        entry.path = fieldText(image, at + kQuickJumpNameSize, kQuickJumpPathSize);
        entry.ext = fieldText(image, at + kQuickJumpNameSize + kQuickJumpPathSize, kQuickJumpExtSize);
        g_quickJump.entries.push_back(std::move(entry));
    }
    return true;
}

bool saveQuickJumpList() {
    if (!g_quickJump.changed)
        return false;
    std::vector<uint8_t> image(kQuickJumpListSize);
    uint32_t count = 0;
    for (std::size_t i = 0; i < g_quickJump.entries.size(); ++i) {
        // A copy is taken so that clearing an overlong path for the file leaves the list in memory
        // as it is.
        QuickJumpEntry entry = g_quickJump.entries[i];
        // Entry 0 is made again at every start; only its place matters.
        if (i == 0 && !fitsListFile(entry))
            entry.path.clear();
        if (!fitsListFile(entry))
            continue;
        // The offset follows the entries written, not the loop index, so a skipped entry leaves no
        // gap. If entry 1 of three is too long, entry 2 goes to slot 1 and the stored count is 2.
        const std::size_t at = 4 + count * kQuickJumpEntrySize;
        putField(image, at, kQuickJumpNameSize, entry.name);
        putField(image, at + kQuickJumpNameSize, kQuickJumpPathSize, entry.path);
        putField(image, at + kQuickJumpNameSize + kQuickJumpPathSize, kQuickJumpExtSize, entry.ext);
        ++count;
    }
    // The count is stored lowest byte first, as loadLe32 reads it back: 3 becomes 3, 0, 0, 0.
    for (std::size_t k = 0; k < 4; ++k)
        image[k] = static_cast<uint8_t>(count >> (8 * k));
    // When writing fails, the changed flag stays set and a later call tries again.
    if (!saveTypedFile(installDir(kDirUser), kQuickJumpFileName, kFileKindQuickList, image))
        return false;
    g_quickJump.changed = false;
    return true;
}

// Gives "" for an empty text or one starting with a blank. ".html" and "a.html" both become
// ".htm", and "text" becomes ".tex".
std::string normQuickJumpExt(const std::string& typed) {
    if (typed.empty() || typed[0] == ' ')
        return {};
    if (typed[0] == '.')
        return typed.substr(0, 4);
    const std::size_t dot = typed.find('.');
    if (dot != std::string::npos)
        return "." + typed.substr(dot + 1, 3);
    return "." + typed.substr(0, 3);
}

bool editQuickJumpEntry(int x, int y, int index) {
    auto& entries = g_quickJump.entries;
    if (index <= 0 || index >= static_cast<int>(entries.size()))
        return false;
    QuickJumpEntry& entry = entries[static_cast<std::size_t>(index)];
    std::string name = entry.name;
    if (!promptText("빨리 가기 이름은?"_jh, kEditBytes, kNameCells, name, x, y, help_topic::kQuickJumpName))
        return false;
    entry.name = cutBytes(name, kQuickJumpNameSize - 1);
    g_quickJump.changed = true;
    std::string path = entry.path;
    if (promptFileName("빨리 가기 경로는?"_jh, kEditDir, kPathCells, path, x, y, help_topic::kQuickJumpPath) == 27)
        return false;
    entry.path = path;
    // The entry stays in the list and can be used until the program ends; the message says only
    // that the file will not hold it.
    if (!fitsListFile(entry))
        msgBox("경로가 길어서 이 항목은 빨리 가기 파일에 저장되지 않습니다."_jh, 27, 27, -1);
    // An entry left without a name takes the beginning of its path, so its row in the list is not
    // blank.
    if (entry.name.empty())
        entry.name = cutBytes(entry.path, kNameCells);
    std::string ext = entry.ext;
    if (!promptText("기본 확장자는?"_jh, kEditNumeric, kExtCells, ext, x, y, help_topic::kQuickJumpExtension))
        return false;
    entry.ext = normQuickJumpExt(ext);
    return true;
}

bool insertQuickJumpEntry(int x, int y, int index, const std::string&, const std::string& dir) {
    auto& entries = g_quickJump.entries;
    if (static_cast<int>(entries.size()) >= kQuickJumpMax)
        return false;
    // The lower bound 1 keeps entry 0 in front, and the upper bound allows adding at the end. The
    // clamp needs a list with at least entry 0 in it.
    index = std::clamp(index, 1, static_cast<int>(entries.size()));
    QuickJumpEntry entry;
    entry.path = dir;
    entries.insert(entries.begin() + index, entry);
    g_quickJump.changed = true;
    // The new entry must already be in the list, as the editing function works by index. It is
    // taken out again when editing is broken off.
    if (editQuickJumpEntry(x, y, index))
        return true;
    entries.erase(entries.begin() + index);
    return false;
}

bool deleteQuickJumpEntry(int index) {
    auto& entries = g_quickJump.entries;
    if (index <= 0 || index >= static_cast<int>(entries.size()))
        return false;
    entries.erase(entries.begin() + index);
    g_quickJump.changed = true;
    return true;
}

bool runQuickJumpDlg(std::string& drive, std::string& dir, std::string* ext) {
    static constexpr KeyCode kSpecialKeys[] = {kKeyIns, kKeyDel, '+', 0};
    EditableList list("빨리 가기"_jh, " Ins 추가  Del 지우기  + 수정"_jh, kItemCells, help_topic::kQuickJump,
                      kSpecialKeys);
    for (;;) {
        auto& entries = g_quickJump.entries;
        const int count = static_cast<int>(entries.size());
        std::vector<std::string> names;
        for (const QuickJumpEntry& entry : entries)
            names.push_back(entry.name);
        const int result = runEditableList(list, names);
        int16_t& current = list.current;
        if (result == kMenuEsc)
            return false;
        const std::string here = g_curDirState.curDirStr;
        if (result >= 0 && result < count) {
            // A copy is used for the jump. An entry with no path leads nowhere, so the dialog
            // simply comes up again.
            const QuickJumpEntry entry = entries[static_cast<std::size_t>(result)];
            if (entry.path.empty())
                continue;
            return jumpTo(entry, drive, dir, ext);
        }
        // Special keys come back as negative results in the order of kSpecialKeys: -2 gives 0
        // (Ins), -3 gives 1 (Del) and -4 gives 2 ('+'). Enter on the empty row below the entries
        // gives 0 too, and so adds an entry.
        const int special = result >= 0 ? 0 : -result - 2;
        const bool onEmptyRow = current >= count;
        if (special == 0 || (special == 2 && onEmptyRow)) {
            // On the start entry the new one goes to position 1, since position 0 is taken for
            // good.
            const int at = current == 0 ? 1 : current;
            if (insertQuickJumpEntry(0, 0, at, drive, here))
                current = static_cast<int16_t>(at);
        } else if (special == 1) {
            deleteQuickJumpEntry(current);
        } else if (special == 2) {
            editQuickJumpEntry(0, 0, current);
        }
    }
}

} // namespace qel

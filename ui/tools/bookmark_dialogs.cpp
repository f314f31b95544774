/*
 * Lets the user manage, pick and name bookmarks over the tables kept per window, with one more
 * table for the bookmarks of another file. The management list rebuilds its rows from the table on
 * every round, so each insertion, deletion or renaming shows at once, and it ends when a bookmark
 * is gone to or Esc is pressed. Names travel as zero-terminated arrays of 16 codes. Block
 * bookmarks carry braces in the table but not in the prompt, so the braces are added for comparing
 * and taken off for editing.
 */
#include "ui/tools/bookmark_dialogs.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_edit.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "gfx/key_code.h"
#include "render/view_services.h"
#include "tools/bookmark_files.h"
#include "tools/bookmarks.h"
#include "tools/hyperlinks.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/editable_list.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <string>

namespace qel {

using namespace literals;

namespace {

// Wide enough for the key line under the rows.
constexpr int kListCells = 30;
constexpr int kPromptX = 8;
constexpr int kPromptY = 40;

// A block bookmark's name: the typed name (at most 12 codes) in braces.
std::array<TextCode, 16> braced(const std::array<TextCode, 16>& name) {
    // The array starts zeroed, and two braces with 12 codes fill at most 14 places, so the result
    // stays terminated. "abc" becomes "{abc}"; codes after the twelfth are dropped.
    std::array<TextCode, 16> out{'{'};
    std::size_t n = 0;
    while (n < 12 && name[n]) {
        out[n + 1] = name[n];
        ++n;
    }
    out[n + 1] = '}';
    return out;
}

std::string displayName(const std::array<TextCode, 16>& name) {
    // Room for two bytes for each of the 16 codes and the closing zero.
    char bytes[2 * 16 + 1];
    wstrToBytes(name.data(), bytes, static_cast<int>(sizeof bytes));
    return bytes;
}

} // namespace

bool askBookmarkName(std::array<TextCode, 16>& name) {
    for (;;) {
        // The buffer is filled afresh from `name` on each round, so after an empty entry the
        // prompt offers the starting name again.
        std::array<TextCode, kEditLineCodes> buffer{};
        // The last place of `name` is left out, as it can hold only the terminator.
        std::copy(name.begin(), name.end() - 1, buffer.begin());
        if (promptInput("책갈피의 이름은?"_jh, kEditWide, 30, buffer.data(), kPromptX, kPromptY,
                        help_topic::kBookmarkName) == kKeyEscape)
            return false;
        if (buffer[0] == 0) {
            msgBox("책갈피의 이름이 없습니다."_jh, -1, 0, -1);
            continue;
        }
        // `name` is written only here, after a non-empty entry, so Esc leaves it as it was.
        // Clearing it first zeroes the places the copy does not reach.
        name = {};
        std::copy_n(buffer.begin(), kBookmarkNameCodes, name.begin());
        return true;
    }
}

namespace {

// '+' in the list: the new name is asked, starting from the old one without its braces, until it
// is free or the user gives up.
void renameBookmarkDlg(const BookmarkEntry& entry) {
    // The old name is copied because `entry` refers to a row of the table that the renaming works
    // on.
    const std::array<TextCode, 16> old = entry.name;
    std::array<TextCode, 16> name{};
    const bool braced = entry.kind != kBookmarkPosition;
    int n = 0;
    // For a block bookmark the copy starts after the opening brace and stops at the closing one:
    // "{abc}" is offered as "abc". A position bookmark is copied from its first code.
    for (std::size_t i = braced ? 1 : 0; i < old.size() && old[i] && !(braced && old[i] == '}'); ++i)
        name[static_cast<std::size_t>(n++)] = old[i];
    // The typed name stays in `name`, so after a clash the prompt opens with it for correction.
    while (askBookmarkName(name)) {
        if (renameBookmark(old.data(), name.data()))
            return;
        msgBox("같은 이름의 책갈피가 있습니다."_jh, -1, 0, -1);
    }
}

} // namespace

bool pickBookmark(const std::string& path, std::array<TextCode, 16>& name) {
    int t = g_docWindows.curWin;
    if (!path.empty()) {
        // Another file's bookmarks are read into a table of their own, which leaves those of the
        // open windows alone.
        t = kOtherFileBookmarks;
        if (!readBookmarkBlk(path, t))
            return false;
    }
    EditableList list("책갈피"_jh, "Enter 선택"_jh, kListCells, help_topic::kBookmarkList, nullptr);
    // The last row is taken by the document's start, added below, so the empty row for a new entry
    // is switched off.
    list.emptyRow = false;
    const std::vector<BookmarkEntry>& table = bookmarkTable(t);
    std::vector<std::string> names;
    for (const BookmarkEntry& entry : table)
        names.push_back(displayName(entry.name));
    names.push_back(kDocStartBookmark);
    // The document's start is preselected. With 5 bookmarks they are rows 0 to 4 and the start is
    // row 5, which is how the chosen row is told apart below.
    list.current = static_cast<int16_t>(table.size());
    const int chosen = runEditableList(list, names);
    if (chosen < 0)
        return false;
    name = {};
    if (chosen < static_cast<int>(table.size()))
        name = table[static_cast<std::size_t>(chosen)].name;
    else
        bytesToWstr(kDocStartBookmark, name.data(), static_cast<int>(name.size()));
    return true;
}

void runBookmarkDlg(bool onCode) {
    static constexpr KeyCode kSpecialKeys[] = {kKeyIns, kKeyDel, '+', '=', 0};
    EditableList list("책갈피"_jh, "  Ins 삽입  Del 삭제  + 수정"_jh, kListCells, help_topic::kBookmarkList,
                      kSpecialKeys);
    const int t = g_docWindows.curWin;
    // The row after the last bookmark is the empty one, so Enter straight away adds a bookmark
    // unless the lookup below finds a better row.
    list.current = static_cast<int16_t>(bookmarkTable(t).size());
    if (onCode) {
        const TextCode* unit = paraText(getCursorPara()) + getCursorIndex();
        // The payload is asked for only when the code under the cursor is a bookmark's; otherwise
        // the empty row stays selected.
        const auto* payload = *unit == kCodeBookmark ? getCodePayload<BookmarkPayload>(unit) : nullptr;
        int index = 0;
        if (payload && findBookmark(t, payload->name.data(), &index))
            list.current = static_cast<int16_t>(index);
    }
    for (;;) {
        std::vector<BookmarkEntry>& table = bookmarkTable(t);
        const int count = static_cast<int>(table.size());
        std::vector<std::string> names;
        for (const BookmarkEntry& entry : table)
            names.push_back(displayName(entry.name));
        const int result = runEditableList(list, names);
        if (result == kMenuEsc)
            return;
        if (result >= 0 && result < count) {
            // The name is copied out of the table before the jump, so it does not depend on the
            // row staying in place.
            const std::array<TextCode, 16> name = table[static_cast<std::size_t>(result)].name;
            goBookmark(name.data());
            invalidateView(kRepaintView, nullptr, 0);
            return;
        }
        // Special keys come back as -2 minus their position in kSpecialKeys, so Ins gives 0, Del
        // 1, and '+' and '=' give 2 and 3, which both rename.
        const int special = result >= 0 ? 0 : -result - 2;
        const int current = list.current;
        if (result == count || special == 0) {
            // A full table takes no new bookmark; the list simply opens again.
            if (count >= kMaxBookmarks)
                continue;
            std::array<TextCode, 16> name = defaultBookmarkName();
            while (askBookmarkName(name)) {
                // The clash is looked for under the name as it will be stored: with a block
                // marked, a typed "abc" is compared as "{abc}", so a position bookmark "abc" does
                // not stand in its way. The insertion below still gets the name without braces.
                if (findBookmark(t, (isBlockMarked() ? braced(name) : name).data(), nullptr)) {
                    msgBox("같은 이름의 책갈피가 있습니다."_jh, -1, 0, -1);
                    continue;
                }
                if (isBlockMarked())
                    insBlockBookmark(name.data());
                else
                    insBookmark(name.data());
                invalidateView(kRepaintView, nullptr, 0);
                break;
            }
        } else if (special == 1 && current < count) {
            // Deleting by name changes the table, so the name must be a copy and not a reference
            // into the row.
            const std::array<TextCode, 16> name = table[static_cast<std::size_t>(current)].name;
            delBookmarkCodes(name.data());
            invalidateView(kRepaintView, nullptr, 0);
        } else if (special >= 2 && current < count) {
            renameBookmarkDlg(table[static_cast<std::size_t>(current)]);
        }
    }
}

} // namespace qel

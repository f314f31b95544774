/*
 * Edits a hypertext link record through a menu that is refilled from a working copy on each turn
 * of a loop. The pickers change only that copy, and the caller's record is written when the last
 * row is chosen and isLinkUsable accepts the copy. One bookmark field serves both kinds of link:
 * an empty target file means a place in this document, a filled one a place in that file.
 */
#include "ui/tools/link_dialogs.h"

#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/keyboard_macro.h"
#include "core/doc_slot.h"
#include "tools/hyperlinks.h"
#include "ui/files/file_dialog.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/message_box.h"
#include "ui/tools/bookmark_dialogs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace qel {

using namespace literals;

namespace {

constexpr std::size_t kShownFileBytes = 13;
constexpr int kLinkItemWidth = 30;

// The values are the menu's row numbers, used for setItem and again in the switch on the result of
// run, so this order is the order on screen.
enum LinkItem : int { kItemBookmark, kItemOtherDoc, kItemTargetBookmark, kItemMacro, kItemStyle, kItemDone };

std::string bookmarkText(const LinkRec& link) {
    // Room for two bytes for each code and the closing zero.
    char bytes[2 * kLinkBookmarkCodes + 1];
    wstrToBytes(link.bookmark.data(), bytes, static_cast<int>(sizeof bytes));
    return bytes;
}

std::string targetFileText(const LinkRec& link) {
    return std::filesystem::path(link.target.data()).filename().string().substr(0, kShownFileBytes);
}

std::string docPattern() {
    const std::filesystem::path dir = std::filesystem::path(curDocSlot().fileName).parent_path();
    return dir.empty() ? std::string("*.qel") : (dir / "*.qel").string();
}

// A bookmark of the file; both are set when one is chosen.
void pickTargetBookmark(LinkRec& link, const std::string& file) {
    std::array<TextCode, 16> name{};
    // The picker fills a local name, so giving up here leaves the link's bookmark and target as
    // they were.
    if (!pickBookmark(file, name))
        return;
    link.bookmark = name;
    // Filling with zeros first and copying at most kLinkTargetSize - 1 bytes keeps the target
    // zero-terminated and leaves no tail of an earlier, longer name.
    link.target.fill(0);
    std::copy_n(file.begin(), std::min<std::size_t>(file.size(), kLinkTargetSize - 1), link.target.begin());
    link.kind = 0;
}

void chooseOtherDoc(LinkRec& link) {
    std::string file = docPattern();
    if (selectFileByExt("이동하고자 하는 파일은?"_jh, ".qel", help_topic::kLinkSettings, file) == kKeyEscape)
        return;
    // Stored as an absolute path so that the link does not depend on the current directory.
    pickTargetBookmark(link, std::filesystem::absolute(file).string());
}

} // namespace

bool pickMacroForLink(LinkRec& link) {
    const int slot = pickMacroDlg(1);
    if (slot < 0 || slot >= kMacroSlotCount)
        return false;
    const MacroRec& macro = g_macros.slots[static_cast<std::size_t>(slot)];
    // An empty slot is refused before anything is copied, so the link keeps the macro it had.
    if (macro.count <= 0)
        return false;
    link.macro = macro;
    return true;
}

bool linkSettingsDlg(LinkRec& link, int* style) {
    LinkRec copy = link;
    ItemMenu menu("하이퍼텍스트 설정"_jh, kLinkItemWidth, 6, nullptr, help_topic::kLinkSettings);
    for (;;) {
        const bool hasTarget = copy.target[0] != 0;
        // A macro name may fill its whole field without a closing zero; the extra zeroed byte
        // supplies one.
        char macroName[kMacroNameSize + 1] = {};
        std::copy_n(copy.macro.name.begin(), kMacroNameSize, macroName);
        // The single bookmark is shown in this row or in the one under the other document, never
        // in both, depending on whether a target file is set.
        menu.setItem(kItemBookmark, "책갈피    "_jh + (hasTarget ? std::string() : bookmarkText(copy)));
        menu.setItem(kItemOtherDoc, "다른 문서 "_jh + (hasTarget ? targetFileText(copy) : std::string()));
        menu.setItem(kItemTargetBookmark, "   책갈피 "_jh + (hasTarget ? bookmarkText(copy) : std::string()));
        menu.setItem(kItemMacro, "매크로      "_jh + std::string(copy.macro.count > 0 ? macroName : ""));
        menu.setItem(kItemStyle, "모양         "_jh + std::string(!style                         ? ""
                                                                  : *style == kLinkStyleTextLook ? "글자"_jh
                                                                                                 : "단추"_jh));
        menu.setItem(kItemDone, "- 완 료 -"_jh);
        const int chosen = menu.run();
        // Makes the next turn open on the row just used; max turns the negative result of a
        // cancelled menu into row 0.
        menu.setCurrent(std::max(chosen, 0));
        switch (chosen) {
        case kItemBookmark: {
            std::array<TextCode, 16> name{};
            if (pickBookmark("", name)) {
                // Clearing the target together with setting the bookmark turns a link to another
                // file back into one within this document.
                copy.bookmark = name;
                copy.target.fill(0);
                copy.kind = 0;
            }
            break;
        }
        case kItemOtherDoc:
            chooseOtherDoc(copy);
            break;
        case kItemTargetBookmark:
            // With a target set, only the bookmark is asked for again; without one the file must
            // be chosen first. The target is passed as a temporary string, which matters because
            // pickTargetBookmark clears copy.target before it copies the name back.
            if (hasTarget)
                pickTargetBookmark(copy, copy.target.data());
            else
                chooseOtherDoc(copy);
            break;
        case kItemMacro:
            pickMacroForLink(copy);
            break;
        case kItemStyle:
            if (style)
                *style = *style == kLinkStyleTextLook ? kLinkStyleButtonLook : kLinkStyleTextLook;
            break;
        case kItemDone:
            // A refused copy is not lost: after the message the loop goes on with the edits made
            // so far.
            if (isLinkUsable(copy)) {
                link = copy;
                return true;
            }
            msgBox("책갈피나 매크로가 지정되지 않았습니다."_jh, -1, 0, help_topic::kLinkMissing);
            break;
        default:
            return false;
        }
    }
}

} // namespace qel

// One run of a list of the list engine: its geometry, scroll position, type-ahead buffer and move
// state. list_run.cpp draws the list and moves the highlight; list_run_keys.cpp answers keys and
// the mouse.
#pragma once

#include "base/text_code.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/key_code.h"
#include "ui/menus/menu_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qel::menu_list {

// The row height of the list's items in pixels.
int rowHeightOf(const MenuDesc& d);

inline bool hasHotKeys(const MenuDesc& d) {
    return d.hotKeys && d.hotKeys[0];
}

class ListRun {
public:
    ListRun(MenuDesc& desc, GridDlgDesc* grid);

    int run();

private:
    int rowCount() const { return m_d.last < 0 ? 0 : m_d.last / m_d.columns + 1; }
    bool fitsOnePage() const { return rowCount() <= m_d.rows; }
    int maxTop() const { return std::max(0, rowCount() - m_d.rows); }
    bool moreBelow() const { return (m_top + m_d.rows) * m_d.columns <= m_d.last; }
    char* item(int index) const {
        return static_cast<char*>(m_d.items) + static_cast<std::ptrdiff_t>(m_d.stride) * index;
    }
    bool moving() const { return m_picked >= 0; }
    // The first code of a TextCode item.
    int itemCode(int index) const {
        TextCode code = 0;
        std::memcpy(&code, item(index), sizeof code);
        return code;
    }

    int specialIndex(KeyCode key) const {
        if (!m_grid || !m_grid->specialKeys)
            return -1;
        for (int k = 0; m_grid->specialKeys[k] != 0; ++k)
            if (m_grid->specialKeys[k] == key)
                return k;
        return -1;
    }
    bool isCodeTable() const { return m_d.helpTopic == help_topic::kCodeTable; }
    bool isStyleList() const { return !m_grid && m_d.helpTopic == help_topic::kStyleList; }
    bool isHanjaList() const { return !m_grid && m_d.helpTopic == help_topic::kHanjaCandidates; }
    bool moveAllowed() const {
        return isStyleList() || isHanjaList() || specialIndex('M') >= 0 || specialIndex('m') >= 0;
    }
    bool firstFixed() const {
        return isStyleList() || isHanjaList() || specialIndex(kGridFixFirst) >= 0 ||
               m_d.helpTopic == help_topic::kQuickJump;
    }

    void placeFirstRow();
    int finish(int result);
    void drawFrame();
    void drawItem(int index, int row, int column);
    // Draws every visible row; an abortable pass gives up as soon as a key waits.
    bool drawRows(bool abortable);
    int marks() const;
    void drawBottomLine();
    void showHighlight(bool on);
    void moveTo(int index);
    // Scrolls one row keeping the highlight in view; false when the list cannot scroll that way.
    bool scrollRow(int direction);
    // A held scroll mark scrolls again after a pause and then steadily until the button is
    // released or other input arrives; key input drops the release that ends it.
    void repeatScroll(int direction);
    // The step of a movement key, before the move-mode rules.
    std::optional<int> movementTarget(KeyCode key) const;
    // While an item is carried in a grid dialog the highlight never rests on the last item (nor on
    // item 0 where that one is fixed).
    int keepOffEnds(KeyCode key, int target) const;
    // Takes the carried item out and puts it at the current place; the run ends.
    int dropPicked();
    std::optional<int> handleKey(KeyCode key);
    std::optional<int> listKindKey(KeyCode key);
    // Builds the items and the title again from the list's owner.
    void refillFromOwner();
    // The owner's answer to Ins, Del or another key; true when it took the key.
    bool ownerKey(KeyCode key);
    // A file action on the current row ends the run when it reports a change.
    std::optional<int> fileAction(bool (*action)(MenuDesc&, int), int result);
    std::optional<int> fileListKey(KeyCode key);
    bool typeAheadActive() const;
    // The first item whose name starts with the prefix, compared without case; -1 for none.
    int findPrefix(const std::string& prefix) const;
    std::optional<int> charKey(KeyCode key);
    // M picks the current item up, or drops the carried one at the current place (ending the run).
    // A grid dialog's last item stays where it is.
    std::optional<int> pickOrDrop();
    std::optional<int> mousePress();

    static constexpr char kIconCheckMarkByte = 6;

    MenuDesc& m_d;
    GridDlgDesc* m_grid;
    std::optional<ListOwner> m_owner;
    std::vector<TextCode> m_ownerItems;
    std::string m_ownerTitle;
    void* m_callerItems = nullptr;
    const char* m_callerTitle = nullptr;
    int m_h = 16;
    int m_w = 8;
    int m_width = 0;
    int m_itemTop = 1;
    int m_bottomLine = 0;
    int m_top = 0;
    int m_hlRow = 0;
    bool m_hlShown = false;
    bool m_rowsDirty = true;
    bool m_drawnOnce = false;
    bool m_ownBox = false;
    std::string m_typeAhead;
    int m_picked = -1;
    KeyCode m_key = 0;
};

} // namespace qel::menu_list

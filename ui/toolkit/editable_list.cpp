/*
 * Copies the texts into one block of fixed-size rows, runs the toolkit's list dialog over it and
 * stores the highlight, scroll place and moved row back in the list for the next run.
 */
#include "ui/toolkit/editable_list.h"

#include "base/byte_text.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

constexpr int kVisibleRows = 10;

} // namespace

int runEditableList(EditableList& list, const std::vector<std::string>& texts) {
    const int count = static_cast<int>(texts.size());
    const int last = list.emptyRow ? count : count - 1;
    if (last < 0)
        return kMenuEsc;
    // Each row has room for its terminator: three texts of 20 cells give a stride of 21 and a
    // block of 21 * 4 + 1 = 85 bytes, all zero at first.
    const std::size_t stride = static_cast<std::size_t>(list.itemCells) + 1;
    // The rows and the empty one after them, each with its terminator, and one after the last.
    std::vector<char> items(stride * static_cast<std::size_t>(count + 1) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const std::string shown =
            cutBytes(texts[static_cast<std::size_t>(i)], static_cast<std::size_t>(list.itemCells));
        std::memcpy(items.data() + stride * static_cast<std::size_t>(i), shown.data(), shown.size());
    }
    GridDlgDesc desc;
    desc.title = list.title;
    desc.helpLine = list.helpLine;
    desc.items = items.data();
    // The kept row may lie past the end if the caller has removed texts since the last run.
    desc.current = std::clamp<int16_t>(list.current, 0, static_cast<int16_t>(last));
    desc.columns = 1;
    desc.rows = kVisibleRows;
    desc.itemWidth = list.itemCells;
    desc.stride = static_cast<int32_t>(stride);
    desc.last = static_cast<int16_t>(last);
    desc.flags = kMenuOwnBox;
    desc.helpTopic = static_cast<int16_t>(list.helpTopic);
    desc.specialKeys = list.specialKeys;
    desc.scrollRow = list.scrollRow;
    const int result = runToolkitListDlg(desc);
    list.movedFrom = desc.movedFrom;
    list.current = desc.current;
    list.scrollRow = desc.scrollRow;
    return result;
}

} // namespace qel

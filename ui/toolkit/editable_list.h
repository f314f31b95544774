// The one-column list a user edits in place (the documents to print, the quick-jump entries): a
// row for each text in its own box, ten rows shown, and an empty row after the last on which new
// entries go in. The caller handles the list's keys and keeps the highlighted row and the scrolled
// place between runs.
#pragma once

#include "gfx/key_code.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct EditableList {
    EditableList(const char* title, const char* helpLine, int itemCells, int helpTopic, const KeyCode* specialKeys)
        : title(title), helpLine(helpLine), itemCells(itemCells), helpTopic(helpTopic), specialKeys(specialKeys) {}

    const char* title = nullptr;
    const char* helpLine = nullptr; // the key line under the rows
    int itemCells = 0;              // the width of a row; longer texts are cut to it
    int helpTopic = 0;
    const KeyCode* specialKeys = nullptr; // the caller's keys, ended by 0
    int16_t current = 0;                  // the highlighted row, kept between runs
    int16_t scrollRow = 0;                // the top visible row, kept between runs
    bool emptyRow = true;                 // false: a pick list, whose last row is the last text
    int16_t movedFrom = -1;               // after a move ('M' among the special keys): the old row
};

// Runs the list over the texts and returns runListDlg's result: a row (the empty row is
// texts.size()), kMenuEsc, -(i + 2) for special key i, or, when 'M' is a special key and the user
// moved a row, kGridMovedBase - the row's new place (its old one in movedFrom). A pick list of no
// texts returns kMenuEsc.
int runEditableList(EditableList& list, const std::vector<std::string>& texts);

} // namespace qel

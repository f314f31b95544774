// The style list dialog of the Format menu with its keys for moving, deleting, adding, editing,
// reading and saving styles; the style definition dialog; the style-name prompt and the list box of
// the current window's styles that the other style questions use.
#pragma once

#include "core/style_table.h"

namespace qel {

// The style list of the Format menu (F6): choosing a style applies it.
void styleDlg();

// The style definition dialog for style n of the current window (a new style when n is the count):
// edits a copy of `record` and, when done, stores it at n and returns true (`record` then holds
// what was stored). Esc gives up every change.
bool editStyle(StyleRec& record, int n);

// Asks a style name (Johab, at most 19 bytes) into `name`, starting from its text. An empty name or
// one that a style other than n has is not taken (the second sets error 69) and the prompt comes
// again. False on Esc.
bool askStyleName(const char* prompt, std::array<char, kStyleNameSize>& name, int n);

// The current window's styles as a list titled `title`, `current` highlighted; with `withExtra`
// the item `extraItem` follows the styles (its index is the style count). The chosen index, -1 for
// Esc, or in the style list (help topic 825) the list's own results (menu_engine.h).
int styleListBox(const char* title, const char* extraItem, int helpTopic, bool withExtra, int current);

} // namespace qel

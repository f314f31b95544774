// The record browser of the open dBASE table: a pop-up grid of records that the user scrolls,
// searches, jumps in and marks (one by one or by a condition), and in which the fields are chosen
// for their roles or for loading; and the viewing command of the tools menu built on it.
#pragma once

namespace qel {

// Runs the browser in a DbfBrowseMode: 1 for Enter, 0 for Esc, 2 after Tab and a typed number
// (modes 1 and 2). The window stays open for the next call until the table or its view closes.
int browseDbf(int mode);
// A list of the field names (a phone book: its column labels); the chosen field's index or -1.
int pickDbfField(const char* title, int current, int helpTopic);
// Asks for a table and its Hangul code, shows it in the viewing mode and closes it.
void viewDbfFile();
// Fills the table's hooks for its window.
void installDbfBrowserHooks();

} // namespace qel

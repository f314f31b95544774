// The phone book and the fax runs as the user drives them: the record browser over the phone book
// or a table, the dial box of the phone book, the fax box of every attempt, and the fax merges.
#pragma once

namespace qel {

// Runs the phone-book driver of a FaxRunKind; dbfName is the table of a fax merge with a table.
void runPhoneBook(int kind, const char* dbfName);
// The program menu's phone book.
void openPhoneBook();
// Draws a text in the status line of the open fax box.
void drawFaxStatus(const char* text);
// Fills the fax tool's hooks for its boxes.
void installFaxBoxHooks();

} // namespace qel

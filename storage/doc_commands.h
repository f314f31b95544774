// The file commands of a document window that the window code calls: the question before a
// changed document is left, and closing the window's document. Only these two stand here until
// the file commands are complete.
#pragma once

namespace qel {

// Whether the current window's document may be left: true when it is saved or the user chose.
bool confirmSaveDoc();
// Closes the current window's document, leaving a new empty one.
bool closeDocCmd();

} // namespace qel

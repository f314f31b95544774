// The handlers of the cursor movement and deletion keys: character, word, line, screen, page and
// text moves, view scrolling, the deletions of characters, words and lines, and the insert key.
// The editing key table (core/main_loop.h) binds them to their keys.
#pragma once

#include "gfx/key_code.h"

namespace qel {

void moveCharLeft();
void moveCharRight();
// Left and Right of the main loop: they also enter and leave tables.
void moveCharLeftEx();
void moveCharRightEx();
void moveLineUp();
void moveLineDown();
void moveWordLeft();
void moveWordRight();
// Forward over word characters to the first code that is not one, inside the paragraph.
void moveWordEnd();
void pageUpKey();
void pageDownKey();
void shiftPageUpKey();
void shiftPageDownKey();
void moveViewTop();
void moveViewBottom();
// The text start without a scroll request.
void moveDocStart();
void moveDocTop();
void moveDocEnd();
// The first line of the page at that index of the page table, laying out further when needed; a
// negative index means the first page, an index past the last page does nothing.
void gotoPageIdx(int index);
// The index in the page table of the page holding the cursor.
int cursorPageIdx();
void moveLineStart();
void moveLineEnd();
void moveParaStart();
void moveParaEnd();
void scrollViewLeft();
void scrollViewRight();
void scrollViewUp();
void scrollViewDown();

void deleteChar();
// Joins the next paragraph to the cursor paragraph, keeping the break for undelete.
void joinWithNext();
void backspaceChar();
void deleteWordRight();
void deleteWordLeft();
void deleteToLineEnd();
void deleteLine();
void toggleInsertMode();
void insertKey();

} // namespace qel

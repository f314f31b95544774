// The texts of their own that headers, footers, notes, hidden comments, captions, box texts and
// equations hold: the commands that insert or open them, entering one with its title, width and
// one-column layout, and the automatic start of a new note or caption.
#pragma once

#include "base/text_code.h"

#include <string>

namespace qel {

struct ParaNode;

// How a sub-text is entered.
enum SubTextEntry : int {
    kEnterExisting = 0,
    kEnterNew = 1,           // a note just inserted or a caption being made: it gets its automatic start
    kEnterNewLookCopied = 2, // a new note whose text took the look of the previous note
};

// The title the status line shows for a sub-text kind (with the note or object number).
std::string makeSubTextTitle(int kind, int boxKind, int number);

// The ring a holder keeps for a sub-text kind, and replacing it.
ParaNode* getSubTextRing(int kind, void* holder);
void setSubTextRing(int kind, void* holder, ParaNode* ring);

// Switches editing into the text the payload holds (kinds as SubTextKind); false, still in the
// main text, when the holder has no text.
bool enterSubText(void* payload, int kind, int entry, bool quiet);

// The Header (which 0) or Footer (1) command: new asks the pages and inserts the code.
bool editHeaderFooter(int which, bool isNew);
bool editHiddenComment(bool isNew);
// Footnote (kind 0) or endnote (1).
bool editFootnote(int kind, bool isNew);

// The control code at the cursor (-1 at a character or the paragraph end) and its payload.
void* getCursorCodePayload(int* code);

} // namespace qel

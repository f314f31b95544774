// Footnote areas: a footnote's lines go into the note areas at the foot of the columns, from the
// last area in use on, moving on a column or a page where a line does not fit.
#pragma once

namespace qel {

struct NotePayload;

// The note's text follows the current column width.
void fitNoteText(NotePayload* note);
// A footnote met on a placed line of `anchorPage` goes into the note areas from the last page on.
void placeFootnote(int anchorPage, int column, NotePayload* note);

} // namespace qel

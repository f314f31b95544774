// Pagination: the laid-out lines of the current text over pages and columns, with footnote areas,
// endnotes, protection, breaks, page settings codes and floating frames; on demand up to a
// paragraph (resumable a page after it) or in the background until a key is waiting.
#pragma once

#include "base/text_code.h"

namespace qel {

struct HeaderPayload;
struct ParaNode;

// Fills the table until paragraph number n is placed (-1: the whole text and its endnotes); with
// `interruptible` it stops whenever a key is waiting. Beyond the page limit: error 73.
void paginateUpTo(int n, bool interruptible);
// The idle loop's step: the whole text, interruptible.
void paginateInBackground();

// Heights kept together: widow/orphan (the first two and the last two lines of a paragraph) and
// protected blocks (a block's lines from its first line; a three-line widow/orphan paragraph).
int keepLinesHeight(ParaNode* para, int line, int height);
int protectedHeight(ParaNode* ringHead, ParaNode* para, int line, int height);
// The gap below a line: the paragraph's line spacing applied to the line's height.
int getLineGapOf(ParaNode* para, int line);

// Page settings codes of a placed line on page `page`.
void setPageHeaderFooter(int page, HeaderPayload* header);
void applyNewNumberCode(int page, const TextCode* code);
void applyPageNumPosCode(int page, const TextCode* code);
void applyOddPageCode(int page, const TextCode* code);
// The paragraph's shape takes the current page's column settings.
void setParaColumns(ParaNode* para);

} // namespace qel

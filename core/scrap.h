// The scrap: the program's own clipboard ring (a head that never holds text, then the copied
// paragraphs), the kind of the last block put into it, and the block commands that copy, cut or
// delete the marked block into it and paste it back as a block or column-wise as an area.
#pragma once

#include "base/text_code.h"
#include "core/char_metrics.h"

namespace qel {

struct ParaNode;

enum ScrapBlockCmd : int { kScrapCopy = 1, kScrapCut = 2, kScrapDelete = 4 };
enum PasteKind : int { kPasteAsBlock = 1, kPasteAsArea = 2 };

struct ScrapState {
    ParaNode* ring = nullptr; // made on first use
    int pasteKind = kPasteAsBlock;
    int areaColumnX = 0; // the cursor column an area paste lines its paragraphs up at
};

// One per program: the scrap is shared by both windows, so text cut in one is pasted in the other.
extern ScrapState g_scrap;
// Frees the ring; tests start with an empty scrap.
void resetScrap();
// The scrap ring, made when there is none yet; null with error 50.
ParaNode* getScrapRing();
bool isScrapEmpty();
// Makes `ring` the scrap and returns the previous ring (null when there was none).
ParaNode* swapScrapList(ParaNode* ring);
// The scrap becomes one paragraph of the units of 32 and above of the text. False when n <= 0
// or memory runs out (the old content is then kept). The document is not changed by it, so it
// stays as saved.
bool setScrapText(const TextCode* text, int n);
// Copies (1), cuts (2) or deletes (4) the marked block. A failure leaves the document as it was.
bool copyCutBlock(int kind);
// Empties the scrap; its ring stays.
void emptyScrap();
// Takes every bookmark code out of a ring held outside the document (the scrap, deleted text kept
// for undelete): a bookmark is pasted once and never brought back.
void stripScrapBookmarks(ParaNode* ring);
// Copies (1) or cuts (2) the cursor's line, from its start to the start of the next line, behind
// what the scrap already holds, so that repeated calls collect lines.
bool copyCutLine(int kind);
// Pastes the scrap at the cursor; with `ask` the user chooses block or area first. The pasted
// text's start and end go to the optional positions.
bool pasteScrap(bool ask, CodePos* start, CodePos* end);
// Pastes one scrap paragraph into dst's first line at g_scrap.areaColumnX; the index behind the
// pasted text, or -1 with dst unchanged.
int pasteRectPara(const ParaNode* src, ParaNode* dst);

} // namespace qel

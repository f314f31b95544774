// The ring of paragraphs that makes a text: linking and unlinking nodes with the protected-block
// rules, splitting and joining paragraphs with their breaks, flags, code masks and shapes, keeping
// the paragraph numbers in ring order, and turning a window into a new empty document.
#pragma once

namespace qel {

struct PageSetup;
struct ParaNode;

// Paragraph numbers are 16-bit: a ring holds at most this many paragraphs.
inline constexpr int kMaxRingParas = 65536;

// The paragraphs of the ring `head` is in (null: 0).
int countRingParas(const ParaNode* head);

// `node` becomes a ring of its own, number 0, flags 0.
void initParaRing(ParaNode* node);
// A ring of one empty paragraph (the end code alone); null with error 50.
ParaNode* newParaRing();
// Links `newNode` after `node`; the new node takes the number after node's, so ring order stays
// readable until the next renumbering.
void linkParaAfter(ParaNode* node, ParaNode* newNode);
// A new paragraph linked after `node`; null with error 50 (also when node's number is the last a
// 16-bit number can take) or 51.
ParaNode* newParaAfter(ParaNode* node, int capacity, int lines, bool withShapes);
// As newParaAfter; the new paragraph takes node's look, protection and breaks (node loses its
// column and page break, so the break stays after the second part).
ParaNode* newParaAfterLike(ParaNode* node, int capacity, int lines, bool withShapes);
// dst takes src's paragraph shape (the reference moves) and character shape (-1: the typing shape).
void copyParaShapes(const ParaNode* src, ParaNode* dst);
// copyParaShapes and the style number.
void copyParaLook(const ParaNode* src, ParaNode* dst);
// Copies n units, and their shapes when dst has a shape array; marks the document modified.
void copyParaUnits(const ParaNode* src, int srcPos, ParaNode* dst, int dstPos, int n);

// Takes `node` out of the ring (never the head); a protected block keeps its first and last marks.
void unlinkPara(ParaNode* head, ParaNode* node);
// unlinkPara and freeParaNode with the owner; nothing for the head.
void deletePara(ParaNode* head, ParaNode* node, int owner);
// The head gets 0, each paragraph after `from` its predecessor's number + 1. False with error 50
// when the ring holds more paragraphs than 16-bit numbers count (the excess keep the last number).
bool renumberParas(ParaNode* head, ParaNode* from);

// Splits `node` before unit `index`, which lies in line `line`; false with the text unchanged when
// memory runs out, the ring is full, or the index does not lie on a code boundary inside the text.
bool splitPara(ParaNode* node, int line, int index);
// The Enter split at the cursor of the current text, with relayout.
bool splitParaAtCursor();
// Appends the next paragraph to `node` and deletes it; false when `node` is the ring's last
// paragraph or memory runs out (error 50, or 51 when the result would be too long).
bool joinParas(ParaNode* head, ParaNode* node, int owner);
bool joinParaWithNext(ParaNode* node, int owner);

// The empty-paragraph rule of pagination.
bool isParaAtColumnTop();
void fixEmptyColumnTop();

// Copies a page set-up into the current window and makes it current.
void setPageSetup(const PageSetup& record);
// Turns the current window into a new empty document; false with the old document kept when
// memory runs out.
bool newEmptyDoc();
// The window's view of a document just put in: the top line and an empty block at `ring`, no page
// laid out and no frames or notes gathered yet. The page table is the caller's to reset, once the
// page set-up it starts from is in place.
void resetDocView(ParaNode* ring);
// Makes `ring` the current window's document in place of its old ring, which is freed: the ring
// becomes the current text, the page table starts empty and the paragraphs are numbered.
void setDocRing(ParaNode* ring);
// Lays out every paragraph of the current text anew from its first line, without paginating.
void relayoutCurText();
// Lays out every paragraph of the current text anew and paginates the whole document.
void layoutWholeDoc();
// Both: a ring made elsewhere (a test's or a benchmark's document) becomes the document, laid out
// and paginated. The cursor is left to the caller.
void installAndLayoutDoc(ParaNode* ring);

} // namespace qel

// The deleted-text buffers and undelete: the last three deletions kept in three rotating rings
// (typing deletions collect in the newest while the cursor stays put, a deleted block fills one of
// its own), and putting them back at the cursor; edit/undelete_cycle runs the Ctrl+Z cycle.
#pragma once

#include <array>

namespace qel {

struct ParaNode;

inline constexpr int kDeleteBufCount = 3;

enum DeletedKind : int { kDeletedTyping = 0, kDeletedBlock = 1, kDeletedArea = 2 };

struct DeletedTextBuf {
    ParaNode* ring = nullptr; // head: an empty paragraph; the deleted text follows it
    int kind = kDeletedTyping;
};

struct UndeleteState {
    std::array<DeletedTextBuf, kDeleteBufCount> bufs{}; // newest first
    int count = 0;
    bool newBufferNext = true; // the next deletion opens a new buffer
    int backward = 0;          // while above 0 deletions run backwards (Backspace)
    bool running = false;      // the Ctrl+Z cycle shows its prompt
};

// One per program: deleted text is kept across both windows, so Ctrl+Z brings it back wherever the cursor is.
extern UndeleteState g_undelete;
// Frees the rings and starts empty.
void resetUndelete();

// A cursor move not caused by a deletion: the next deletion opens a new buffer.
void noteCursorMoveForUndelete();

// Opens a new buffer: the oldest ring is emptied and becomes the newest. False when memory for
// the rings runs out.
bool rotateDeleteBufs();
// Keeps units [at, at + count) of the paragraph (the cursor's) before a deletion asked to keep its
// text removes them; at the paragraph's end code the kept piece is the paragraph break.
void saveForUndelete(ParaNode* para, int at, int count);
// A bookmark code alone is not kept: true when the deletion is one.
bool skipBookmarkDelete(ParaNode* para, int at, int count);
// Deletes the marked block into a buffer of its own; false when no block is marked.
bool deleteBlockToBuffers();
// Put buffer i back at the cursor as the marked block; false when nothing was restored.
bool restoreTypedDeletion(int i);
bool restoreBlockDeletion(int i);
// Deletes again the marked block a restore put back, leaving no block.
void deleteRestoredBlock();

// While one lives, deletions run backwards: their pieces go to the front of the buffer.
class BackwardDeletion {
public:
    BackwardDeletion() { ++g_undelete.backward; }
    ~BackwardDeletion() { --g_undelete.backward; }
    BackwardDeletion(const BackwardDeletion&) = delete;
    BackwardDeletion& operator=(const BackwardDeletion&) = delete;
};

} // namespace qel

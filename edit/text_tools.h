// Small editing tools of the Input and Format menus: the glossary (storing a block's start as an
// entry, expanding the abbreviation before the cursor, the entry list), replacing codes at the
// cursor by a text, case conversion of a block's ASCII letters, and giving a block a remembered
// character or paragraph shape (the second step of shape copy).
#pragma once

#include "base/text_code.h"
#include "core/shape_copy.h"
#include "gfx/key_code.h"

namespace qel {

inline constexpr KeyCode kGlossaryListKey = 352; // Ctrl+F3

// The marked block's start becomes the newest glossary entry; the oldest is dropped.
bool addBlockToGlossary();
// With kGlossaryListKey the entry list (the chosen text goes in at the cursor); otherwise the
// abbreviation before the cursor, or before the one character typed after it, is expanded. True
// when text was put in.
bool glossaryCmd(KeyCode key);
// Replaces the n units at the cursor by the 0-terminated text (n < 1: inserts it in the typing
// shape; otherwise it takes the shape of the last replaced unit). 1 on success, 0 on failure.
int replStrAtCursor(const TextCode* text, int n);

enum CaseConvKind : int { kCaseUpper = 0, kCaseLower = 1, kCaseToggle = 2, kCaseWordStart = 3 };
// Converts the ASCII letters of the marked block; true when any changed.
bool convertBlockCase(int kind);
// The list that asks the kind, then convertBlockCase.
void caseConvCmd();

// Without a block the shapes at the cursor are remembered; with one, the user chooses which of
// the remembered shapes the block takes.
void shapeCopyCmd();

// 0 character shape, 1 paragraph shape, 2 both, -1 Esc.
int askShapeCopyKind();
void applyCopiedCharShape(int charShape);
void applyCopiedParaShape(int paraShape);

} // namespace qel

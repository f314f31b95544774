// Outline codes at the cursor: inserting a shape definition or a numbered item, changing the
// definition at the cursor, moving items between levels (at the cursor or over the marked block),
// and the automatic tabs that indent an item by its level. Each edit renumbers the document.
#pragma once

#include "core/outline_num.h"

namespace qel {

// The automatic tabs, a setting of the configuration; on unless turned off.
bool areOutlineTabsOn();
void setOutlineTabsOn(bool on);

// With the automatic tabs on, leaves exactly `level` tab codes before `position` (the start of an
// outline code) in the cursor's paragraph: tabs beyond that many are deleted and missing ones
// inserted right before the code. The cursor then stands after the code.
void fixOutlineTabs(int position, int level);

// Moves the nearest numbered item at or before the cursor in its paragraph whose level + step
// stays within 0-6 by step levels; false when there is none.
bool shiftOutlineLevel(int step);
// Moves every numbered item of every paragraph of the marked block by step levels, where the new
// level stays within 0-6; the block ends and the cursor stands at its end. False when nothing moved.
bool shiftBlockOutlineLevels(int step);

// Inserting (insert true) a code of `kind` at the cursor: a definition takes `record`; a numbered
// item copies the outline code before it (one number on when that is an item) or, without one,
// is numbered in style 1, and gets its tabs. Not inserting, `record` replaces the definition at
// the cursor. Then the document is renumbered. False when nothing changed.
bool putOutlineCode(bool insert, int kind, const OutlineCodeRec& record);
bool insOutlineNum();

} // namespace qel

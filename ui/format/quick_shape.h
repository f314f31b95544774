// The quick adjustments of the Format menu: paragraph margins, indents and line spacing by fixed
// steps (also driven by the mouse on the ruler), and the quick character attributes.
#pragma once

#include "gfx/key_code.h"

namespace qel {

// The key value with which the sub-text code asks for a right-aligned paragraph.
inline constexpr KeyCode kParaAttrAlignRightKey = 1;

// Sub-item 0-10 of the menu (core/quick_shape_steps.h), or the current key: the ruler mouse keys
// 3840 (press: takes the marker under the pointer), 3845 (drag: moves it) and 3841 (release:
// drops it), or kParaAttrAlignRightKey. Nothing in the read-only state.
void paraAttrCmd(int subItem, KeyCode key = 0);
// Sub-item 0-11.
void charAttrCmd(int subItem);

// Whether a ruler marker is taken (a drag on the ruler is under way).
bool isRulerDragOn();
void resetRulerDrag();

} // namespace qel

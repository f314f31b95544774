// The quick adjustments of the Format menu: paragraph margins, indents and line spacing by fixed
// steps (also driven by the mouse on the ruler), and the quick character attributes.
#pragma once

namespace qel {

// Sub-item 0-10, or the ruler mouse keys 3840 (press), 3845 (drag) and 3841 (release).
void paraAttrCmd(int subItem);
// Sub-item 0-11.
void charAttrCmd(int subItem);

} // namespace qel

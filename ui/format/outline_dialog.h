// The outline numbering commands of the Input menu: the outline shape list "개요 모양", the user
// format menu "개요모양 정의" with its list of number forms and its character prompts, inserting a
// number, moving items between levels and the automatic tabs.
#pragma once

#include "core/outline_num.h"

namespace qel {

struct OutlineDialogState {
    // The last format defined through the user format menu, where the next one starts.
    OutlineCodeRec rememberedFormat;
};
// One per program: the outline dialog starts from the format last defined, in either window.
extern OutlineDialogState g_outlineDialog;
void resetOutlineDialog();

// Sub-items of the command: 0 the shape list, 1 insert a number, 2 one level deeper, 3 one level
// back, 4 the automatic tabs on or off. With a block marked only 2 and 3 act, on the whole block.
void outlineNumCmd(int sub);

// The shape list for a new definition at the cursor (isNew), or for the definition at the cursor.
void outlineShapeDlg(bool isNew);

// The user format menu on a copy of `record`; on "- 완료 -" the copy with its style set (128 when a
// level shows a bullet, else 0) is stored back and the result is true. Esc changes nothing.
bool userOutlineFormatDlg(OutlineCodeRec& record);

} // namespace qel

// The hypertext link dialog of a button: the bookmark of this document or of another document to
// go to, the macro to play there and, for a new button, its look.
#pragma once

#include "objects/frame_obj.h"

namespace qel {

// The looks of a new hypertext button.
enum LinkStyle : int { kLinkStyleTextLook = 1, kLinkStyleButtonLook = 2 };

// "하이퍼텍스트 설정" on a copy of the record, written back when done; `style` (null when an existing
// button is edited) toggles between the text and the button look. False for Esc.
bool linkSettingsDlg(LinkRec& link, int* style);
// Copies a keyboard macro the user picks into the record; false when none was chosen or it is empty.
bool pickMacroForLink(LinkRec& link);

} // namespace qel

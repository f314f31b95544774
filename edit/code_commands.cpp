/*
 * Picks the editor for one control code by its kind. findCodeToEdit chooses the code and hands
 * back the frame when the code belongs to one, then the switch starts the matching dialog. A
 * search that finds nothing ends the command silently, while a found code without an editor here
 * is reported as not available.
 */
#include "edit/code_commands.h"

#include "base/error_state.h"
#include "core/code_edit.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/para_node.h"
#include "edit/sub_text.h"
#include "objects/object_services.h"
#include "ui/codes/code_editors.h"
#include "ui/format/outline_dialog.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/tools/bookmark_dialogs.h"
#include "ui/tools/cross_ref_dialogs.h"

namespace qel {

void editCodeAtCursor() {
    FrameObj* frame = nullptr;
    const int code = findCodeToEdit(&frame);
    if (code < 0)
        return;
    // Only the kCodeNewNumber case reads this pointer: unit[1] is the text unit right behind the
    // one at the cursor.
    const TextCode* unit = paraText(getCursorPara()) + getCursorIndex();
    switch (code) {
    case kCodeBookmark:
        runBookmarkDlg(true);
        break;
    case kCodeDateFormat:
        editDateFormat(false);
        break;
    // Boxes, pictures and lines share one editor, so the kind is passed along with the frame.
    case kCodeBox:
    case kCodePicture:
    case kCodeLine:
        editFrame(frame, code, 0);
        break;
    case kCodeComment:
        editHiddenComment(false);
        break;
    case kCodeHeader:
        editHeaderFooter(0, false);
        break;
    case kCodeNote:
        editFootnote(0, false);
        break;
    case kCodeNewNumber:
        editNewNumber(unit[1], false);
        break;
    case kCodePageNumPos:
        editPageNumPos(false);
        break;
    case kCodeOddPageHide:
        editHideCode(kHideOnPage, false);
        break;
    case kCodeMergeField:
        editMergeField(false);
        break;
    case kCodeOverlap:
        editOverlapChars(false);
        break;
    case kCodeIndexMark:
        editIndexMark(false);
        break;
    case kCodeCrossRef:
        editCrossRef();
        break;
    case kCodeOutline:
        outlineShapeDlg(false);
        break;
    default:
        reportCmdNotAvailable();
        break;
    }
}

} // namespace qel

// The texts a control code's payload holds (the cells and caption of a box, the caption of a
// picture or line, the text of a comment, header or note), for the walks that visit every text of a
// document.
#pragma once

#include "core/ctrl_codes.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"

namespace qel {

// Visits each ring (possibly null) nested in the payload `object` of the code at `code`.
template <class VisitRing>
void forNestedRings(TextCode* code, void* object, VisitRing visit) {
    switch (*code) {
    case kCodeBox: {
        auto* box = static_cast<BoxObj*>(object);
        for (int cell = 0; box->cells && cell < box->cellCount; ++cell)
            visit(box->cells[cell].text);
        visit(box->caption);
        break;
    }
    case kCodePicture:
    case kCodeLine:
        visit(static_cast<FrameObj*>(getCodeFrame(code))->caption);
        break;
    case kCodeComment:
        visit(static_cast<CommentPayload*>(object)->text);
        break;
    case kCodeHeader:
        visit(static_cast<HeaderPayload*>(object)->text);
        break;
    case kCodeNote:
        visit(static_cast<NotePayload*>(object)->text);
        break;
    default:
        break;
    }
}

} // namespace qel

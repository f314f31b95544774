// The texts a control code's payload holds (the cells and caption of a box, the caption of a
// picture or line, the text of a comment, header or note), for the walks that visit every text of a
// document.
#pragma once

#include "core/ctrl_codes.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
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

// Walks a ring and every text nested in its codes' payloads: each paragraph, then each of its
// codes with a payload. A paragraph is visited before its codes are walked, so the visit may take
// codes out of it.
template <class VisitPara, class VisitCode>
void walkNestedTexts(ParaNode* ring, VisitPara visitPara, VisitCode visitCode) {
    if (!ring)
        return;
    ParaNode* para = ring;
    do {
        visitPara(para);
        TextCode* text = paraText(para);
        for (int i = 0; i < para->length - 1; i += getCodeLength(text[i])) {
            if (!isCtrlCode(text[i]) || !hasPayload(text[i]))
                continue;
            visitCode(text + i);
            if (void* object = lookupPayload(getCodeHandle(text + i), text[i]))
                forNestedRings(text + i, object,
                               [&](ParaNode* nested) { walkNestedTexts(nested, visitPara, visitCode); });
        }
        para = para->next;
    } while (para != ring);
}

template <class Visit>
void walkNestedCodes(ParaNode* ring, Visit visit) {
    walkNestedTexts(
        ring, [](ParaNode*) {}, visit);
}

} // namespace qel

#include "objects/object_services.h"

#include "base/error_state.h"
#include "base/memory.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "objects/frame_obj.h"

namespace qel {

FrameObj* getCodeFrame(const TextCode* code) {
    switch (code[0]) {
    case kCodeBox:
        return getCodePayload<BoxObj>(code);
    case kCodePicture:
        return getCodePayload<PictureObj>(code);
    case kCodeLine:
        return getCodePayload<LineObj>(code);
    default:
        return nullptr;
    }
}

bool editFrame(FrameObj*, int, int) {
    reportCmdNotAvailable();
    return false;
}

bool selectNextCell(CellWalk&) {
    return false;
}

void freeCellTexts(BoxObj* box, int n, bool freeArray, int owner) {
    if (!box)
        return;
    for (int i = 0; i < n && i < box->cellCount && box->cells; ++i) {
        freeParaList(box->cells[i].text, owner);
        box->cells[i].text = nullptr;
    }
    if (freeArray) {
        freeMem(box->cells);
        box->cells = nullptr;
        box->cellCount = 0;
    }
}

bool getInlineEqnMetrics(const TextCode*, int*, int*) {
    return false;
}

void measureRunHeight(const ParaNode* para, const TextCode* first, int count, int* ascent, int* height) {
    int index = static_cast<int>(first - paraText(para));
    int tallest = getRunHeight(para, index, index + count);
    *ascent = tallest * 85 / 100;
    *height = tallest;
}

} // namespace qel

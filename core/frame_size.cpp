#include "core/frame_size.h"

#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/eqn_format.h"
#include "objects/frame_obj.h"

#include <cstring>

namespace qel {

namespace {

// Taller texts are not measured further: no frame gets that high.
constexpr int kMaxMeasuredHeight = 20000;
// Caption position codes up to this one put the caption above or below the content.
constexpr int kLastCaptionAboveBelow = 3;

bool hasCaptionText(const ParaNode* ring) {
    return ring && (ring->next != ring || ring->length > 1);
}

} // namespace

int frameMarginsH(const FrameObj& frame) {
    return frame.outerMargins[kFrameLeft] + frame.outerMargins[kFrameRight] + frame.innerMargins[kFrameLeft] +
           frame.innerMargins[kFrameRight];
}

int frameMarginsV(const FrameObj& frame) {
    return frame.outerMargins[kFrameTop] + frame.outerMargins[kFrameBottom] + frame.innerMargins[kFrameTop] +
           frame.innerMargins[kFrameBottom];
}

void calcFrameSize(FrameObj* frame) {
    if (!frame)
        return;
    if (frame->ownerCode == kCodeBox) {
        auto* box = static_cast<BoxObj*>(frame);
        if (box->boxKind != kBoxTable && box->cells && box->cellCount > 0) {
            CellRec& cell = box->cells[0];
            cell.x = 0;
            cell.y = 0;
            cell.width = box->contentWidth;
            cell.height = box->contentHeight;
        }
    }
    // A caption given room is shown: the caption dialog and its text decide it, as a file does.
    frame->hasCaption = takesCaptionRoom(*frame) ? 1 : 0;
    frame->outerWidth = static_cast<int16_t>(frame->contentWidth + frame->sideCaptionWidth + frameMarginsH(*frame));
    frame->outerHeight = static_cast<int16_t>(frame->contentHeight + frame->captionBand + frameMarginsV(*frame));
}

void calcFrameTextSize(FrameObj* frame) {
    if (!frame)
        return;
    frame->captionBand = 0;
    int height = hasCaptionText(frame->caption) ? measureRingHeight(frame->caption) : 0;
    frame->captionTextHeight = static_cast<int16_t>(height);
    if (frame->captionPos <= kLastCaptionAboveBelow) {
        frame->sideCaptionWidth = 0;
        frame->captionBand = static_cast<int16_t>(height ? height + kCaptionGap : 0);
    }
    calcFrameSize(frame);
}

// The equation is formatted again; the frame then follows the content size.
void refreshEquationSize(BoxObj* box) {
    if (box && box->boxKind == kBoxEquation) {
        formatEqnObj(box, nullptr);
        calcFrameSize(box);
    }
}

int measureRingHeight(ParaNode* first) {
    if (!first)
        return 0;
    int height = 0;
    ParaNode* para = first;
    do {
        for (int line = 0; line < para->lineCount; ++line) {
            height += getLineHeight(para, line);
            if (line == 0)
                height += getParaShapeOf(para).spaceAbove;
            bool lastLine = para->next == first && line == para->lineCount - 1;
            if (!lastLine)
                height += getLineGap(para, line);
            if (height > kMaxMeasuredHeight)
                return height;
        }
        para = para->next;
    } while (para != first);
    return height;
}

void padFieldCopy(char* dst, const char* src, int n) {
    int i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = ' ';
}

} // namespace qel

// The size arithmetic of frames whose texts change: margins, the outer size from content and
// caption, the caption's size from its text, and the fixed-width fields the frame dialogs fill.
#pragma once

#include "core/bridge/editor_services.h"

namespace qel {

struct FrameObj;

// The caption above or below a frame keeps this gap to the content (units).
inline constexpr int kCaptionGap = 213;

// Left and right (resp. top and bottom) outer and inner margins together.
int frameMarginsH(const FrameObj& frame);
int frameMarginsV(const FrameObj& frame);
// The outer size from the content, the caption and the margins; a box other than a table gets
// its single cell over the whole content.
void calcFrameSize(FrameObj* frame);

// The height of a ring's text laid out as it is: lines, their gaps and the space above each
// paragraph (stops counting past 20000 units).
int measureRingHeight(ParaNode* first);

// Copies a 0-terminated string into an n-byte field, blank-padded after its end, unterminated.
void padFieldCopy(char* dst, const char* src, int n);

} // namespace qel

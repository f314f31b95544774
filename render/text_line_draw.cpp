#include "render/text_line_draw.h"

#include "base/line_dirs.h"
#include "base/text_bytes.h"
#include "core/char_metrics.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_layout.h"
#include "core/office_services.h"
#include "core/outline_num.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "gfx/graphics.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/frame_draw.h"
#include "render/hit_test.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace qel {

namespace {

// The marks of paragraph ends, blanks and tab leaders are symbols of the system's own range that
// our symbol fonts carry no glyphs for; they are drawn with the symbols of the same look that the
// fonts have: the pilcrow and the middle dot.
constexpr TextCode kParaEndMark = 13458; // in place of 12617
constexpr TextCode kBlankMark = 13316;   // in place of 12618
constexpr TextCode kLeaderDot = 13316;   // in place of 12390
constexpr int kCrossRefTextUnits = 80;
constexpr int kMaxTextUnits = 96;

bool paraMarksShown() {
    return isDocView() && g_config.get(cfg::kMarksShown) != 0;
}

int codeColourPixel() {
    return g_config.get(cfg::kHighlightColours, 0);
}

int unitsPerDot() {
    return std::max(g_devScale.xDen / std::max(g_devScale.xNum, 1), 1);
}

// A character in a screen colour of its own (the marks of shown codes).
void drawCharInPixel(TextCode code, const CharShape& shape, int x, int y, int pixel) {
    GraphicsState& g = g_graphics;
    const int saved = g.docColours[0];
    g.docColours[0] = pixel;
    CharShape marked = shape;
    marked.charColour = 0;
    drawDocChar(code, marked, x, y);
    g.docColours[0] = saved;
}

int roundPercent(int value, int percent) {
    return (value * percent + 50) / 100;
}

void drawTabLeader(int x, int baseline, int width, const CharShape& shape) {
    const int step = shape.size >= 20 ? shape.size / 4 : 5;
    const int span = width - 2 * step;
    const int count = span / step;
    for (int i = 0; i < count; ++i)
        drawDocChar(kLeaderDot, shape, x + step + span * i / count, baseline);
}

void drawNumberCode(const TextCode* code, const CharShape& shape, int x, int baseline) {
    std::array<TextCode, 24> text{};
    char bytes[24];
    if (code[0] == kCodeNote) {
        const NotePayload* note = getCodePayload<NotePayload>(code);
        if (!note)
            return;
        const uint8_t suffix = curDocSlot().pageSetup.footnoteSuffix;
        std::snprintf(bytes, sizeof bytes, suffix ? "%d%c" : "%d", note->number, suffix);
        bytesToWstr(bytes, text.data(), static_cast<int>(text.size()));
        drawCodeText(kCodeNote, x, baseline - roundPercent(shape.size, 21), shape, text.data(), 0);
        return;
    }
    if (code[0] == kCodeAutoNumber && code[1] == 0) {
        const RepaintState& r = g_repaint;
        if (isDocView() && r.drawingSubText && g_docWindows.editCtx != kEditMainText) {
            std::snprintf(bytes, sizeof bytes, "##");
        } else {
            std::snprintf(bytes, sizeof bytes, "%d", r.drawingPageNumber);
        }
        bytesToWstr(bytes, text.data(), static_cast<int>(text.size()));
        int offset = 0;
        if (isDocView()) {
            // Layout reserved an em; a narrower number is centred in it.
            const int width = getCodeTextWidth(kCodeAutoNumber, shape, text.data());
            if (width < shape.size)
                offset = (shape.size - width) / 2;
        }
        drawCodeText(kCodeAutoNumber, x + offset, baseline, shape, text.data(), 0);
        return;
    }
    if (code[0] == kCodeAutoNumber) {
        std::snprintf(bytes, sizeof bytes, "%d", static_cast<int16_t>(code[2]));
        bytesToWstr(bytes, text.data(), static_cast<int>(text.size()));
        drawCodeText(kCodeAutoNumber, x, baseline, shape, text.data(), 0);
    }
}

// An object placed as a character stands on the baseline with 85 % of its height above it.
void drawInlineFrame(const TextCode* code, int x, int baseline) {
    FrameObj* frame = getCodeFrame(code);
    if (!frame || frame->anchorKind != kAnchorChar)
        return;
    int ascent = frame->outerHeight * 85 / 100;
    int descent = 0;
    if (!getInlineEqnMetrics(code, &ascent, &descent))
        ascent = frame->outerHeight * 85 / 100;
    const RepaintState& r = g_repaint;
    frame->placedX = static_cast<int16_t>(x - r.textOriginX);
    frame->placedY = static_cast<int16_t>(std::max(baseline - ascent - r.textOriginY, -g_pageGeom.textTop));
    updateFrameYSpan(*frame);
    drawFrameObj(frame, r.textOriginX, r.textOriginY, false);
}

// A shaded paragraph's shade runs on through the gap below each line but its last, so that it
// shows as one block.
int shadeBottom(ParaNode* para, int line, int y2) {
    if (getParaShapeOf(para).shadeRatio == 0 || line + 1 >= para->lineCount)
        return y2;
    return y2 + std::max(getLineGap(para, line), 0);
}

// The bottom of a line's band on the screen: it reaches through the gap below the line, which
// belongs to the line alone, so that what hangs below the line's height is cleared and drawn with
// it: glyphs that reach lower than the line's descent (an underscore does), a shade, and the
// strokes that join a line-drawing character to the line below.
int lineBandBottom(ParaNode* para, int line, int y2) {
    return y2 + std::max(getLineGap(para, line), 0);
}

} // namespace

void sendClip() {
    DrawState& c = g_graphics.current;
    const int32_t mode = c.mode;
    c.mode = kDrawCopy;
    vdFillRect(0, 0, 0, 0, 0);
    c.mode = mode;
}

void drawUnderline(const CharShape& shape, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    if (shape.shadeRatio != 0)
        fillDocShade(x, y, width, height, shape.shadeRatio, shape.shadeColour);
    if (shape.attributes & kAttrUnderline) {
        const int lineY = y + height - (isDocView() ? unitsPerDot() : 0);
        const int colour = shape.shadeRatio == 100 ? shape.charColour : shape.shadeColour;
        drawDocLine(x, lineY, x + width, lineY, shape.shadeRatio == 0 ? shape.charColour : colour);
    }
}

int drawCodeText(int kind, int x, int baseline, const CharShape& shape, const TextCode* text, int extraSpacing) {
    CharShape drawn = shape;
    if (kind == kCodeNote)
        drawn.size = static_cast<int16_t>(shape.size * 3 / 4);
    int pen = x;
    for (int i = 0; text[i]; ++i) {
        if (text[i] > kFirstCharCode)
            drawDocChar(text[i], drawn, pen, baseline);
        const int width = getCharWidth(text + i, drawn);
        pen += width + getCharSpacing(text[i], width, drawn) + extraSpacing;
    }
    return pen - x;
}

void drawCodesInShape(int x, int y, const CharShape& shape, const TextCode* codes, int count) {
    const int limit = count > 0 ? count : 10000;
    DrawState& c = g_graphics.current;
    const int32_t mode = c.mode;
    c.mode = kDrawTransparent;
    const GlyphShape glyph = glyphShapeOf(shape);
    const int units = std::max(g_devScale.xDen / std::max(g_devScale.xNum, 1), 1);
    int pen = x;
    for (int i = 0; i < limit && codes[i]; ++i) {
        const int width = getCharWidth(codes + i, shape);
        const int advance = (width + getCharSpacing(codes[i], width, shape)) / units;
        drawUnderline(shape, pen * units, (y - shape.size / units) * units, advance * units, shape.size);
        drawCharGlyph(codes[i], &glyph, pen, y - 1);
        pen += advance;
    }
    c.mode = mode;
}

void drawParaBorder(int x1, int y1, int x2, int y2, ParaNode* para, int line) {
    const ParaShape& shape = getParaShapeOf(para);
    const int top = line == 0 ? y1 - shape.spaceAbove : y1;
    if (shape.shadeRatio != 0)
        fillDocShade(x1, top, x2 - x1, shadeBottom(para, line, y2) - top, shape.shadeRatio, 0);
    if (shape.borderLine == 0)
        return;
    const int kind = shape.borderLine | 0x80;
    const int dot = isDocView() ? unitsPerDot() : 0;
    if (line == 0 && !(shape.borderJoining && getParaShapeOf(para->prev).borderJoining && para->number != 0))
        drawBorderSide(x1, top, x2, top, 2, kind);
    if (line == para->lineCount - 1 &&
        !(shape.borderJoining && getParaShapeOf(para->next).borderJoining && para->next->number != 0))
        drawBorderSide(x1, y2 - dot, x2, y2 - dot, 3, kind);
}

void beginLineDraw(int x1, int y1, int x2, int y2, ParaNode* para, int line) {
    if (!g_graphics.lineBandOpen) {
        pushDrawCtx();
        int left = x1, top = y1, right = x2, bottom = std::min(y2, getViewHeightUnits());
        if (para) {
            const ParaShape& shape = getParaShapeOf(para);
            if (line == 0)
                top -= shape.spaceAbove;
            bottom = std::min(lineBandBottom(para, line, y2), getViewHeightUnits());
        }
        docToDevXY(&left, &top);
        docToDevXY(&right, &bottom);
        DrawState& c = g_graphics.current;
        const int clipLeft = std::max(left, c.clipX), clipTop = std::max(top, c.clipY);
        const int clipRight = std::min(right, c.clipX + c.clipW), clipBottom = std::min(bottom, c.clipY + c.clipH);
        setDrawClip(clipLeft, clipTop, std::max(clipRight - clipLeft, 0), std::max(clipBottom - clipTop, 0));
        c.mode = kDrawCopy;
        const bool clear = clipRight > clipLeft && clipBottom > clipTop && !g_repaint.bandFilled;
        if (clear)
            vdFillRect(clipLeft, clipTop, clipRight - clipLeft, clipBottom - clipTop, c.bg);
        else
            sendClip();
        c.mode = kDrawTransparent;
        g_graphics.lineBandOpen = true;
    }
    if (para)
        drawParaBorder(x1, y1, x2, y2, para, line);
}

void endLineDraw() {
    if (!g_graphics.lineBandOpen)
        return;
    g_graphics.lineBandOpen = false;
    popDrawCtx(0);
}

namespace {

struct LineCtx {
    ParaNode* para;
    int line;
    int top;
    int height;
    int baseline;
    int gap;
};

// Draws a control code at the pen; the pen moves on by getCharShownAdvance.
void drawCtrlCode(const LineCtx& lc, const TextCode* code, const CharShape& shape, int x, int advance) {
    if (areCodesShown()) {
        char name[64];
        getCodeName(code, name, sizeof name, kCodeNameBracketed);
        std::array<TextCode, 64> text{};
        bytesToWstr(name, text.data(), static_cast<int>(text.size()));
        int pen = x;
        for (int i = 0; text[i]; ++i) {
            if (text[i] > kFirstCharCode)
                drawCharInPixel(text[i], shape, pen, lc.baseline, codeColourPixel());
            pen += text[i] >= 0x80 ? shape.size : shape.size / 2;
        }
        return;
    }
    drawUnderline(shape, x, lc.top, advance, lc.height);
    TextCode text[kMaxTextUnits + 1] = {};
    switch (code[0]) {
    case kCodeDate:
        formatDateCodeText(code, text);
        drawCodeText(kCodeDate, x, lc.baseline, shape, text, 0);
        break;
    case kCodeTab:
        if (code[2])
            drawTabLeader(x, lc.baseline, advance, shape);
        break;
    case kCodeBox:
    case kCodePicture:
    case kCodeLine:
        drawInlineFrame(code, x, lc.baseline);
        break;
    case kCodeNote:
    case kCodeAutoNumber:
        drawNumberCode(code, shape, x, lc.baseline);
        break;
    case kCodeOutline: {
        OutlineLabel label;
        if (fmtOutlineNum(readOutlineCode(code), label))
            drawCodeText(kCodeOutline, x, lc.baseline, shape, label.data(), 0);
        break;
    }
    case kCodeMergeField:
        if (getMergeFieldValue(code, text) && text[0])
            drawCodeText(kCodeMergeField, x, lc.baseline, shape, text, 0);
        break;
    case kCodeOverlap: {
        int widest = 0;
        for (int i = 1; i <= 3 && code[i]; ++i)
            widest = std::max(widest, getCharWidth(code + i, shape));
        for (int i = 1; i <= 3 && code[i]; ++i)
            drawDocChar(code[i], shape, x + (widest - getCharWidth(code + i, shape)) / 2, lc.baseline);
        break;
    }
    case kCodeSoftHyphen:
        if (code[1] > 0)
            drawDocChar('-', shape, x, lc.baseline);
        break;
    case kCodeCrossRef: {
        const CrossRefPayload* crossRef = getCodePayload<CrossRefPayload>(code);
        if (crossRef && crossRef->isReference == 1 && crossRef->data) {
            const int units = std::min(crossRef->dataLength / 2, kCrossRefTextUnits);
            std::copy_n(crossRef->data, units, text);
            text[units] = 0;
            drawCodeText(kCodeCrossRef, x, lc.baseline, shape, text, 0);
        }
        break;
    }
    default:
        break;
    }
}

void recordTextHit(ParaNode* para, int index) {
    if (g_hitTest.kind == kHitNone || g_hitTest.kind == kHitTextPos)
        recordHit(kHitTextPos, nullptr, para, index);
}

int lineEnd(const ParaNode* para, int line) {
    return line + 1 < para->lineCount ? getLineRec(para, line + 1)->start : para->length;
}

int lineBaseline(ParaNode* para, int line, int top, int height) {
    if (para->codeMask & (1u << kCodeBox)) {
        int ascent = 0, total = 0;
        const LineRec* record = getLineRec(para, line);
        measureRunHeight(para, paraText(para) + record->start, lineEnd(para, line) - record->start, &ascent, &total);
        return top + ascent - 1;
    }
    return top + roundPercent(height, 85) - 1;
}

// How far down a line is drawn: as tall as its tallest content, which the pages also give it.
// A line whose spacing is protected takes its gap from a smaller height, which must not cut off
// the object that makes it tall.
int drawnLineHeight(ParaNode* para, int line) {
    return std::max<int>(getLineHeight(para, line), getLineRec(para, line)->tallest);
}

} // namespace

int drawTextLine(ParaNode* para, int line, int top, int columnX, int rightClip) {
    LineRec* record = getLineRec(para, line);
    const int height = drawnLineHeight(para, line);
    const int bottom = top + height;
    const ParaShape& paraShape = getParaShapeOf(para);
    const int spaceAbove = line == 0 ? paraShape.spaceAbove : 0;
    const int bandBottom = lineBandBottom(para, line, bottom);
    if (!isYSpanToDraw(top - spaceAbove, bandBottom))
        return bandBottom;
    const int gap = getLineGap(para, line);
    LineCtx lc{para, line, top, height, lineBaseline(para, line, top, height), gap};
    const int right = std::min(columnX + record->rightLimit, rightClip);
    beginLineDraw(columnX, top, right, bottom, para, line);

    // Headers, footers and notes drawn around the text being edited hold no part of its block.
    int blockFrom = 0, blockTo = 0;
    const bool inBlock = g_editState.blockMode != kBlockNone && !g_repaint.drawingSubText &&
                         getBlockSpanInPara(para, &blockFrom, &blockTo);
    int highlightLeft = -1, highlightRight = -1;

    const TextCode* text = paraText(para);
    const int end = lineEnd(para, line);
    int pen = columnX + std::max(record->leftLimit, record->leftStart);
    bool seenNonBlank = false;
    // A hit-test pass records the code under the pointer, or the line's start or last code when
    // the pointer lies left or right of its text.
    const int hitBottom = bottom + std::max(gap, 0) - 1;
    bool hitOnLine = !g_hitTest.active || (g_hitTest.kind != kHitNone && g_hitTest.kind != kHitTextPos);
    const int textLeft = pen;
    int lastIndex = record->start;
    for (int i = record->start; i < end && pen < right; i += getCodeLength(text[i])) {
        const TextCode code = text[i];
        const CharShape& shape = getCharShape(getCharShapeAt(para, i));
        int advance = getCharShownAdvance(para, line, i);
        const int penBefore = pen;
        if (code == kParaEndCode) {
            if (paraMarksShown())
                drawCharInPixel(kParaEndMark, shape, pen, lc.baseline, codeColourPixel());
            advance = 0;
        } else if (isCtrlCode(code)) {
            drawCtrlCode(lc, text + i, shape, pen, advance);
            // An object placed as a character was hit while its line is drawn: the line knows
            // where its code stands.
            if (g_hitTest.active && g_hitTest.kind == kHitFrame && g_hitTest.object == getCodeFrame(text + i))
                recordHit(kHitFrameBeforeLine, g_hitTest.object, para, i);
        } else if (code == kFirstCharCode) {
            if (areCodesShown())
                drawCharInPixel(kBlankMark, shape, pen, lc.baseline, codeColourPixel());
            else if (shape.shadeRatio != 0 || (shape.attributes & kAttrUnderline))
                drawUnderline(shape, pen, top, advance, height);
        } else {
            seenNonBlank = true;
            drawUnderline(shape, pen, top, advance, height);
            // Line-drawing characters join across the line spacing on the screen as on paper.
            drawLineDrawingChar(code, shape, pen, lc.baseline, advance, gap);
        }
        pen += advance;
        lastIndex = i;
        if (g_hitTest.active && !hitOnLine &&
            isPtrInDocRect(penBefore, top, std::max(pen, penBefore + 1) - 1, hitBottom)) {
            recordTextHit(para, i);
            hitOnLine = true;
        }
        if (inBlock && i >= blockFrom && i < blockTo) {
            if (highlightLeft < 0)
                highlightLeft = penBefore;
            highlightRight = std::max(pen, penBefore + (code == kParaEndCode ? shape.size / 2 : 0));
        }
    }
    (void)seenNonBlank;
    if (!hitOnLine && isPtrInDocRect(columnX, top, rightClip, hitBottom))
        recordTextHit(para, isPtrInDocRect(columnX, top, textLeft, hitBottom) ? record->start : lastIndex);
    if (highlightLeft >= 0 && highlightRight > highlightLeft && isScreenMode()) {
        int x1 = highlightLeft, y1 = top, x2 = std::min(highlightRight, right), y2 = bottom + std::max(gap, 0);
        docToDevXY(&x1, &y1);
        docToDevXY(&x2, &y2);
        vdXorRect(x1, y1, x2 - x1, y2 - y1);
    }
    endLineDraw();
    return bandBottom;
}

namespace {

// An object of a line placed as a character and the x where the line puts it.
struct PlacedFrame {
    const TextCode* code;
    int x;
};

// The objects of the line in a column at `columnX` that reach past `right` (the line's right end
// cut to the column's), where the line puts them, as drawTextLine walks it.
std::vector<PlacedFrame> framesPastLine(ParaNode* para, int line, int columnX, int right, int viewRight) {
    std::vector<PlacedFrame> past;
    const LineRec* record = getLineRec(para, line);
    const TextCode* text = paraText(para);
    const int end = lineEnd(para, line);
    int pen = columnX + std::max(record->leftLimit, record->leftStart);
    for (int i = record->start; i < end && pen < viewRight; i += getCodeLength(text[i])) {
        const TextCode code = text[i];
        if (code == kCodeBox || code == kCodePicture || code == kCodeLine) {
            const FrameObj* frame = getCodeFrame(text + i);
            if (frame && frame->anchorKind == kAnchorChar && pen + frame->outerWidth > right)
                past.push_back({text + i, pen});
        }
        if (code != kParaEndCode)
            pen += getCharAdvance(para, line, i, nullptr);
    }
    return past;
}

constexpr uint32_t kFrameCodes = (1u << kCodeBox) | (1u << kCodePicture) | (1u << kCodeLine);

} // namespace

bool reachesPastColumn(ParaNode* para, int line, int columnWidth) {
    const int right = std::min<int>(getLineRec(para, line)->rightLimit, columnWidth);
    return getInlineFramesEnd(para, line) > right;
}

void drawFramesPastLine(ParaNode* para, int line, int top, int columnX, int rightClip) {
    if (!(para->codeMask & kFrameCodes) || g_hitTest.active || areCodesShown() || !isScreenMode())
        return;
    const LineRec* record = getLineRec(para, line);
    const int height = drawnLineHeight(para, line);
    const int spaceAbove = line == 0 ? getParaShapeOf(para).spaceAbove : 0;
    const int bandBottom = lineBandBottom(para, line, top + height);
    if (!isYSpanToDraw(top - spaceAbove, bandBottom))
        return;
    const int right = std::min(columnX + record->rightLimit, rightClip);
    const int viewRight = getViewWidthUnits();
    if (right >= viewRight)
        return;
    const std::vector<PlacedFrame> past = framesPastLine(para, line, columnX, right, viewRight);
    if (past.empty())
        return;
    pushDrawCtx();
    int left = right, clipTop = top - spaceAbove, clipRight = viewRight,
        clipBottom = std::min(bandBottom, getViewHeightUnits());
    docToDevXY(&left, &clipTop);
    docToDevXY(&clipRight, &clipBottom);
    DrawState& c = g_graphics.current;
    left = std::max(left, c.clipX);
    clipTop = std::max(clipTop, c.clipY);
    clipRight = std::min(clipRight, c.clipX + c.clipW);
    clipBottom = std::min(clipBottom, c.clipY + c.clipH);
    if (clipRight > left && clipBottom > clipTop) {
        // In copy mode every drawing operation sends this clip again: the objects' own line bands
        // send theirs and leave them behind.
        setDrawClip(left, clipTop, clipRight - left, clipBottom - clipTop);
        c.mode = kDrawCopy;
        const int baseline = lineBaseline(para, line, top, height);
        for (const PlacedFrame& placed : past)
            drawInlineFrame(placed.code, placed.x, baseline);
    }
    popDrawCtx(0);
}

namespace {

// The shape that draws a line-drawing glyph `span` wide: its script's width ratio scaled so that
// the glyph's advance spans that width. A piece measures two blanks while the fonts' line glyphs
// are narrower than the em, so a piece drawn at its own advance would leave a gap before its
// neighbour and its upright would stand left of its cell's middle; scaled to the cell, horizontal
// strokes meet end to end and uprights stand in the middle of their column on every line. The
// ratio is rounded up, so a stroke rather overlaps its neighbour by a fraction of a pixel than
// falls short of it.
CharShape spanningShape(TextCode code, const CharShape& shape, int span) {
    const std::size_t lang = static_cast<std::size_t>(getCodeLang(code));
    int em = 0;
    const int width = getCharWidthAtEm(code, shape.fonts[lang], shape.attributes, &em);
    if (width <= 0 || em <= 0 || shape.size <= 0 || span <= 0)
        return shape;
    const int64_t wanted = static_cast<int64_t>(span) * em * 100, per = static_cast<int64_t>(width) * shape.size;
    CharShape spanning = shape;
    spanning.widthRatios[lang] = static_cast<uint8_t>(std::clamp<int64_t>((wanted + per - 1) / per, 1, 255));
    return spanning;
}

// The standard box-drawing characters join across the gap below and the extra width to the right
// with their own vertical and horizontal pieces of the same weight.
void drawMixedLineExtension(TextCode code, const CharShape& shape, int x, int baseline, int h, int cell, int extra,
                            int gapBelow) {
    const int strokes = getMixedLineStrokes(code);
    if (strokes == 0)
        return;
    const int kind = strokes >> 4;
    const bool doubleKinds = code >= kFirstDoubleLineChar;
    if ((strokes & kLineDown) && gapBelow > 0) {
        const TextCode vertical = doubleKinds && (kind == 3 || kind == 6) ? 14298 : (strokes & 0x80) ? 13805 : 13794;
        const CharShape spanning = spanningShape(vertical, shape, cell);
        for (int offset = 2 * h; offset * 2 < 2 * gapBelow + 5 * h; offset += h)
            drawDocChar(vertical, spanning, x, baseline + offset);
    }
    if ((strokes & kLineRight) && extra > 0) {
        const TextCode horizontal = doubleKinds && (kind == 3 || kind == 5) ? 14317 : (strokes & 0x20) ? 13804 : 13793;
        drawDocChar(horizontal, spanningShape(horizontal, shape, extra), x + cell, baseline);
    }
}

} // namespace

void drawLineDrawingChar(TextCode code, const CharShape& shape, int x, int baseline, int advance, int gapBelow) {
    if (getLineDirs(code) == 0) {
        drawDocChar(code, shape, x, baseline);
        return;
    }
    // The piece fills its cell, the width layout gave it; letter spacing adds the extra beyond.
    const int cell = getGlyphWidth(code, shape);
    drawDocChar(code, spanningShape(code, shape, cell), x, baseline);
    if (shape.attributes & kAttrItalic)
        return;
    const int h = std::max(shape.size / 4, 1);
    const int extra = advance - cell;
    if (code < kFirstBasicLinePiece || code > kLastBasicLinePiece) {
        drawMixedLineExtension(code, shape, x, baseline, h, cell, extra, gapBelow);
        return;
    }
    const int basic = getBasicLineDirs(code);
    if (!(basic & (kLineDown | kLineRight)))
        return;
    const int m = (code - kFirstBasicLinePiece) / kLinePiecesPerSet * 2;
    const TextCode horizontal = static_cast<TextCode>(m + 12293), vertical = static_cast<TextCode>(m + 12294);
    // The offsets run while below the gap plus one and a half steps. A vertical piece is a whole
    // em high: one step down it would stand above a corner's middle, so the pieces below start at
    // the second step, where the character's own stroke begins. The vertical piece spans the cell
    // as the character does, so that its stroke continues the character's upright.
    if ((basic & kLineDown) && gapBelow >= 0 && (gapBelow != 0 || horizontal != 12297)) {
        const CharShape spanning = spanningShape(vertical, shape, cell);
        for (int offset = 2 * h; offset * 2 < 2 * gapBelow + 3 * h; offset += h)
            drawDocChar(vertical, spanning, x, baseline + offset);
    }
    // The letter spacing beyond the cell is spanned by one horizontal piece exactly that wide, so
    // that the stroke reaches the next character and stops there.
    if ((basic & kLineRight) && extra > 0)
        drawDocChar(horizontal, spanningShape(horizontal, shape, extra), x + cell, baseline);
}

int drawPrintLine(ParaNode* para, int line, int top, int columnX, int rightLimit) {
    const int height = drawnLineHeight(para, line);
    const int bottom = top + height;
    if (checkDrawAbort() != 0)
        return bottom;
    LineRec* record = getLineRec(para, line);
    // A frame that keeps the text's line spacing reaches past its line, so a line holding frames is
    // drawn in every band and left to the band's clipping. A glyph's image may also reach past the
    // line's box (a descent below the line's lower part, a mark above it): half a line above and
    // below is drawn too, so a glyph cut by a band edge keeps its rows in the next band.
    const uint32_t frameCodes = (1u << kCodeBox) | (1u << kCodePicture) | (1u << kCodeLine);
    const int reach = height / 2;
    if (!(para->codeMask & frameCodes) &&
        !isDocRectInBand(columnX, top - reach, columnX + record->rightLimit, bottom + reach, true))
        return bottom;
    const int gap = getLineGap(para, line);
    LineCtx lc{para, line, top, height, lineBaseline(para, line, top, height), gap};
    const int right = std::min(columnX + record->rightLimit, rightLimit);
    drawParaBorder(columnX, top, right, bottom, para, line);
    const TextCode* text = paraText(para);
    const int end = lineEnd(para, line);

    // Page numbers were laid out in an em; the difference to the real number is spread over the
    // line's characters so that the line keeps its length.
    int spread = 0;
    if (para->codeMask & (1u << kCodeAutoNumber)) {
        int difference = 0, characters = 0;
        for (int i = record->start; i < end; i += getCodeLength(text[i])) {
            ++characters;
            if (text[i] == kCodeAutoNumber && text[i + 1] == 0) {
                const CharShape& shape = getCharShape(getCharShapeAt(para, i));
                difference += shape.size - getNumberTextWidth(kCodeAutoNumber, g_repaint.drawingPageNumber, shape);
            }
        }
        spread = characters > 0 ? difference / characters : 0;
    }
    int pen = columnX + std::max(record->leftLimit, record->leftStart);
    for (int i = record->start; i < end && pen < right; i += getCodeLength(text[i])) {
        const TextCode code = text[i];
        const CharShape& shape = getCharShape(getCharShapeAt(para, i));
        int advance = getCharShownAdvance(para, line, i);
        if (code == kParaEndCode)
            break;
        if (isCtrlCode(code)) {
            drawCtrlCode(lc, text + i, shape, pen, advance);
        } else if (code == kFirstCharCode) {
            if (shape.shadeRatio != 0 || (shape.attributes & kAttrUnderline))
                drawUnderline(shape, pen, top, advance, height);
        } else {
            drawUnderline(shape, pen, top, advance, height);
            drawLineDrawingChar(code, shape, pen, lc.baseline, advance, gap);
        }
        pen += advance + spread;
    }
    return bottom;
}

std::string formatRoman(int n) {
    static constexpr std::array<const char*, 10> kDigits = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    std::string out;
    if (n <= 0)
        return out;
    out.append(static_cast<std::size_t>(n / 1000), 'm');
    auto digit = [&](int d, char one, char five, char ten) {
        for (const char* p = kDigits[static_cast<std::size_t>(d)]; *p; ++p)
            out.push_back(*p == 'i' ? one : *p == 'v' ? five : ten);
    };
    digit(n / 100 % 10, 'c', 'd', 'm');
    digit(n / 10 % 10, 'x', 'l', 'c');
    digit(n % 10, 'i', 'v', 'x');
    return out;
}

} // namespace qel

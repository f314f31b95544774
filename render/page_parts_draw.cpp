/*
 * Draws the text areas of a page outside the body: headers, footers, page numbers and endnotes.
 * Headers, footers and endnotes all pass through drawParasInRect, which lays out whole lines in a
 * rectangle, clears what stays free below them and reports a pick during a hit-test pass.
 * Positions are in document units, with pageY and xOffset giving the place of the page, and the
 * same code serves the document view and other output by choosing the line drawer.
 */
#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/char_metrics.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/frame_draw.h"
#include "render/hit_test.h"
#include "render/page_setup.h"
#include "render/text_line_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace qel {

using namespace literals;

namespace {

// Headers, footers, notes and page numbers of pages that run past this are not looked at.
constexpr int kTextHeightLimit = 20000;

int drawLine(ParaNode* para, int line, int top, int left, int right) {
    return isDocView() ? drawTextLine(para, line, top, left, right) : drawPrintLine(para, line, top, left, right);
}

// Does nothing while printing, when the repaint has already filled the band, or for an empty or
// reversed rectangle, so callers may pass a gap that came out zero or negative.
void clearBand(int x1, int y1, int x2, int y2) {
    if (g_devScale.mode == kPrintNone && !g_repaint.bandFilled && x2 > x1 && y2 > y1)
        fillDocRectPixels(x1, y1, x2 - x1, y2 - y1, g_graphics.current.bg);
}

// The height of a text ring: its lines with their gaps (the last gap not counted).
int getRingTextHeight(ParaNode* head) {
    if (!head)
        return 0;
    // Two one-line paragraphs of height 100 with gaps of 60 and no space above give 320 - 60 =
    // 260. Past the limit the walk stops, and the result is only a partial height.
    int height = 0, lastGap = 0;
    ParaNode* para = head;
    do {
        for (int line = 0; line < para->lineCount && height <= kTextHeightLimit; ++line) {
            height += getLineHeight(para, line) + (line == 0 ? getParaShapeOf(para).spaceAbove : 0);
            lastGap = getLineGap(para, line);
            height += lastGap;
        }
        para = para->next;
    } while (para != head && height <= kTextHeightLimit);
    return height - lastGap;
}

int textAreaWidth() {
    const PageSetup& setup = curDocSlot().pageSetup;
    return g_pageGeom.pageWidth - setup.margins[kMarginLeft] - setup.margins[kMarginRight] -
           setup.margins[kMarginBinding];
}

// The note after `note` in the note list that has text, footnotes only.
NotePayload* nextFootnote(NotePayload* note) {
    for (NotePayload* next = note ? note->nextNote : nullptr; next; next = next->nextNote)
        if (next->kind == kFootnote && next->text)
            return next;
    return nullptr;
}

} // namespace

// Starts at firstLine of para, which may lie in the middle of a ring, and goes on to the end of
// that ring. A line that does not fit whole ends the drawing. Passing notes makes the text of each
// following footnote continue below.
void drawParasInRect(ParaNode* para, int firstLine, int top, int height, int left, int right, NotePayload* notes,
                     int subKind, void* holder) {
    if (!para)
        return;
    const int bottom = top + height;
    // A pick on the area enters its text; with notes, the note whose text starts at or above the
    // pointer.
    const bool hitHere =
        para != g_editState.curText && hitSubTextArea(subKind, holder, left, top, right - 1, bottom - 1);
    pushDrawCtx();
    if (isDocView()) {
        // The top of the clip stays as it is and only its bottom moves up to the area's end, so
        // tall glyphs cannot spill below. popDrawCtx at the end undoes this.
        int clipBottom = bottom + 1;
        int dummy = 0;
        docToDevXY(&dummy, &clipBottom);
        narrowClipRows(g_graphics.current.clipY, clipBottom - g_graphics.current.clipY);
    }
    const RepaintState saved = g_repaint;
    g_repaint.drawingSubText = true;
    int y = top;
    int lastGap = 0;
    int line = firstLine;
    NotePayload* note = notes;
    bool full = false;
    while (para && !full) {
        const ParaShape& shape = getParaShapeOf(para);
        for (; line < para->lineCount; ++line) {
            const int above = line == 0 ? shape.spaceAbove : 0;
            const int lineHeight = getLineHeight(para, line);
            // The gap after a line is not counted: in a height of 250, lines of height 100 with a
            // gap of 50 start at 0 and 150, and the second just fits.
            if (y + above + lineHeight > bottom) {
                full = true;
                break;
            }
            y += above;
            // Stored from the top of the area, so the value does not depend on where the page is
            // scrolled.
            getLineRec(para, line)->y = static_cast<int16_t>(y - top);
            drawLine(para, line, y, left, right);
            lastGap = getLineGap(para, line);
            y += lineHeight + lastGap;
        }
        if (full)
            break;
        line = 0;
        // The paragraphs form a ring whose head has number 0, so meeting 0 again means that the
        // text is finished.
        if (para->next->number != 0) {
            para = para->next;
            continue;
        }
        // The ring ends; notes go on with the next note of the list.
        note = nextFootnote(note);
        if (!note || !notes)
            break;
        // y already includes the gap after the last line, so only the rest is added: with a
        // setting of 280 and a last gap of 60, y moves 220 further.
        const int between = curDocSlot().pageSetup.footnoteGaps[2] - lastGap;
        clearBand(left, y, right, y + between);
        y += between;
        lastGap = 0;
        para = note->text;
        if (hitHere && isPtrInDocRect(left, y, right - 1, bottom - 1))
            g_hitTest.object = note;
    }
    // A negative gap has pulled y up into the last line. Taking it back keeps the clearing below
    // from erasing the bottom of that line.
    if (lastGap < 0)
        y -= lastGap;
    if (y < bottom)
        clearBand(left, y, right, bottom + 1);
    // Only this one flag is restored; other changes that drawing the lines made to the repaint
    // state are kept.
    g_repaint.drawingSubText = saved.drawingSubText;
    popDrawCtx(0);
}

void drawHeadersFooters(int page, int pageY, int xOffset, bool drawHeader, bool drawFooter) {
    const PageGeometry& geom = g_pageGeom;
    // The strip left of the page is cleared even outside the page view, before the early return.
    if (g_devScale.mode == kPrintNone && xOffset > 0)
        clearBand(0, pageY, xOffset, pageY + geom.pageLength);
    if (!geom.pageView)
        return;
    const PageRec& record = getPageTable()[page];
    // The side follows the printed page number, not the index in the page table, so renumbering
    // can swap the odd and even headers.
    const int slot = (record.pageNumber & 1) ? kOddPageSlot : kEvenPageSlot;
    const int right = xOffset + textAreaWidth();
    const int savedNumber = g_repaint.drawingPageNumber;
    g_repaint.drawingPageNumber = record.pageNumber;
    if (drawHeader && !(record.hiddenItems & 0x01)) {
        const HeaderPayload* header = record.headers[static_cast<std::size_t>(slot)];
        if (header && header->text)
            drawParasInRect(header->text, 0, pageY + geom.topMargin, geom.headerMargin, xOffset, right, nullptr,
                            kSubHeader, const_cast<HeaderPayload*>(header));
    }
    if (drawFooter && !(record.hiddenItems & 0x02)) {
        const HeaderPayload* footer = record.footers[static_cast<std::size_t>(slot)];
        if (footer && footer->text) {
            // A footer rests on the bottom margin: text 300 high starts 300 above it. Taller text
            // is capped at the footer area and loses its last lines, not its first.
            const int height = std::min(getRingTextHeight(footer->text), geom.footerMargin);
            drawParasInRect(footer->text, 0, pageY + geom.pageLength - geom.bottomMargin - height, height, xOffset,
                            right, nullptr, kSubFooter, const_cast<HeaderPayload*>(footer));
        }
    }
    // Depends only on the page's own hidden bit, so the number is drawn even when the caller asks
    // for neither header nor footer.
    if (!(record.hiddenItems & 0x04))
        drawPageNumber(page, pageY, xOffset);
    g_repaint.drawingPageNumber = savedNumber;
}

// Positions 1 to 3 are top left, centre and right, 4 to 6 the same at the bottom. 7 and 8 change
// sides with the page number; 0 means no number.
void drawPageNumber(int page, int pageY, int xOffset) {
    const PageGeometry& geom = g_pageGeom;
    const PageRec& record = getPageTable()[page];
    const int position = record.numberPos;
    if (position == 0 || position > 8)
        return;
    const int styleIndex = findStyle("쪽번호"_jh);
    const CharShape& shape = getCharShape(getStyle(std::max(styleIndex, 0)).charShape);

    std::string number;
    // 0 is decimal, 1 upper-case Roman and 2 Roman as formatRoman returns it; 3 to 5 repeat these
    // between dashes, so page 12 in style 3 reads "- 12 -".
    const int style = record.numberStyle % 6;
    if (style == 0 || style == 3) {
        number = std::to_string(record.pageNumber);
    } else {
        number = formatRoman(record.pageNumber);
        if (style == 1 || style == 4)
            for (char& c : number)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (style >= 3)
        number = "- " + number + " -";
    std::array<TextCode, 64> text{};
    bytesToWstr(number.c_str(), text.data(), static_cast<int>(text.size()));
    int width = 0;
    for (int i = 0; text[static_cast<std::size_t>(i)]; ++i)
        width += getCharWidth(&text[static_cast<std::size_t>(i)], shape);

    const int free = textAreaWidth() - width;
    int across = position;
    if (position == 7 || position == 8) {
        const bool odd = record.pageNumber & 1;
        // Position 7 becomes 3 (top right) on odd pages and 1 (top left) on even ones; position 8
        // becomes 6 or 4 in the same way at the bottom.
        across = (position == 7 ? 1 : 4) + (odd ? 2 : 0);
    }
    const int column = (across - 1) % 3; // 0 left, 1 centre, 2 right
    const int x = xOffset + (column == 0 ? 0 : column == 1 ? free / 2 : free);
    int baseline = 0;
    // The number lies just inside the header or footer area. Where that area has no height, it
    // moves half a margin outwards, into the middle of the margin. The baseline is then raised by
    // 15 percent of the character size, 15 units for a size of 100.
    if (across <= 3) {
        baseline = geom.topMargin + shape.size - 1;
        if (geom.headerMargin == 0)
            baseline -= geom.topMargin / 2;
    } else {
        baseline = geom.pageLength - geom.bottomMargin - 1;
        if (geom.footerMargin == 0)
            baseline += geom.bottomMargin / 2;
    }
    baseline -= shape.size * 15 / 100;
    baseline += pageY;
    if (isDocView()) {
        beginLineDraw(x, baseline - shape.size, x + width, baseline + shape.size / 4 + 1, nullptr, 0);
        drawCodeText(0, x, baseline, shape, text.data(), 0);
        endLineDraw();
    } else {
        drawCodeText(0, x, baseline, shape, text.data(), 0);
    }
}

void drawEndnotePage(int page, int pageY, int xOffset) {
    const PaginationState& state = g_editState.pagination;
    if (page < state.endnoteStartPage)
        return;
    const PageRec& record = getPageTable()[page];
    const int columns = calcPageColumns(page);
    (void)columns;
    for (int c = 0; c < state.colCount; ++c) {
        const ColumnRec& column = record.columns[static_cast<std::size_t>(c)];
        if (!column.note || column.note->kind != kEndnote || !column.notePara)
            continue;
        int top = pageY + g_pageGeom.textTop;
        // Only endnotes that begin in the first column of their first page start lower; when they
        // begin in a later column, no column is shifted.
        if (page == state.endnoteStartPage && c == state.endnoteStartCol && c == 0)
            top += 360;
        const int x = xOffset + c * state.colPitch;
        drawParasInRect(column.notePara, column.noteLine, top, g_pageGeom.textBottom - g_pageGeom.textTop, x,
                        x + g_editState.colWidth, nullptr, kSubEndnote, column.note);
        // Reached only for columns that hold endnote text, since the others were skipped above.
        drawColumnSeparators(page, c, pageY, xOffset);
    }
}

} // namespace qel

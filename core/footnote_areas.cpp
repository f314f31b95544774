#include "core/footnote_areas.h"

#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_node.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "render/page_setup.h"

#include <algorithm>

namespace qel {

namespace {

bool hasNoteArea(int page) {
    const PageRec& record = getPageTable()[page];
    for (int c = 0; c < getPageColumnCount(page); ++c)
        if (record.columns[static_cast<std::size_t>(c)].noteHeight > 0)
            return true;
    return false;
}

// The column a note area is entered in; see placeFootnote.
struct NoteColumn {
    int page = 0;
    int column = 0;
    bool holdsText = false;
    bool wasEmpty = false;
    int used = 0;
    int lastGap = 0;
};

} // namespace

void fitNoteText(NotePayload* note) {
    if (!note || note->width == g_editState.colWidth)
        return;
    note->width = static_cast<int16_t>(g_editState.colWidth);
    layoutParaChain(note->text, g_editState.colWidth);
    // The note's areas on pages laid out before hold its old lines.
    g_editState.pagination.changedToEnd = true;
}

void placeFootnote(int anchorPage, int, NotePayload* note) {
    if (!note || note->kind == kEndnote || !note->text)
        return;
    fitNoteText(note);
    PaginationState& state = g_editState.pagination;
    const PageSetup& setup = curDocSlot().pageSetup;
    int limit = getPageLimit();
    PageRec* pages = getPageTable();

    // Notes fill in order: the note goes on after the last note area in use, which may lie on a
    // later page when earlier notes ran on.
    NoteColumn at;
    at.page = std::clamp(anchorPage, 0, limit - 1);
    for (int page = std::min(g_editState.lastPage, limit - 1); page > at.page; --page) {
        if (hasNoteArea(page)) {
            at.page = page;
            break;
        }
    }
    for (int c = getPageColumnCount(at.page) - 1; c > 0; --c) {
        if (pages[at.page].columns[static_cast<std::size_t>(c)].noteHeight > 0) {
            at.column = c;
            break;
        }
    }
    bool placedAny = false;
    ParaNode* para = note->text;
    int line = 0;
    auto enter = [&](NoteColumn& where) {
        ColumnRec& record = pages[where.page].columns[static_cast<std::size_t>(where.column)];
        where.wasEmpty = record.noteHeight <= 0;
        if (where.wasEmpty) {
            record.noteHeight = 0;
            record.note = note;
            record.notePara = para;
            record.noteLine = static_cast<int16_t>(line);
            record.noteAnchorPage = static_cast<int16_t>(anchorPage);
        } else if (!placedAny) {
            record.noteHeight += setup.footnoteGaps[2];
        }
        where.holdsText = record.lastPara != nullptr;
        where.used =
            where.holdsText ? record.filled + setup.footnoteGaps[0] + setup.footnoteGaps[1] : setup.footnoteGaps[1];
        where.lastGap = 0;
    };
    enter(at);
    // Every line either fits or moves the note on by a column; a column of a page the text has
    // not reached takes any line, so the walk ends within the page limit.
    for (int moves = 0; para && moves <= limit * kMaxPageColumns;) {
        ColumnRec& record = pages[at.page].columns[static_cast<std::size_t>(at.column)];
        const LineRec* lineRecord = getLineRec(para, line);
        bool fits = state.bodyHeight - record.noteHeight - lineRecord->tallest >= at.used ||
                    (!at.holdsText && record.noteHeight == 0);
        if (fits) {
            const ParaShape& shape = getParaShapeOf(para);
            record.noteHeight += lineRecord->tallest + (line == 0 ? shape.spaceAbove : 0);
            placedAny = true;
            at.lastGap = 0;
            bool lastOfPara = line + 1 >= para->lineCount;
            bool lastOfNote = lastOfPara && para->next == note->text;
            if (!lastOfNote) {
                at.lastGap = getLineGapOf(para, line) + (lastOfPara ? shape.spaceBelow : 0);
                record.noteHeight += at.lastGap;
            }
            if (!lastOfPara) {
                ++line;
            } else if (lastOfNote) {
                para = nullptr;
            } else {
                para = para->next;
                line = 0;
            }
            continue;
        }
        if (at.lastGap > 0)
            record.noteHeight -= at.lastGap;
        if (record.noteHeight <= 0 && at.wasEmpty)
            record.note = nullptr; // nothing of the note stayed here
        ++moves;
        if (at.column + 1 < getPageColumnCount(at.page)) {
            ++at.column;
        } else {
            if (at.page + 1 >= limit)
                return;
            ++at.page;
            at.column = 0;
            if (at.page > g_editState.lastPage) {
                claimPageForRun(at.page);
                pages[at.page].columnShape = pages[at.page - 1].columnShape;
                initColumnRecs(at.page, 0, g_editState.curText, 0);
                g_editState.lastPage = at.page;
            }
        }
        enter(at);
    }
}

} // namespace qel

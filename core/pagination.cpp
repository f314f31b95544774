#include "core/pagination.h"

#include "base/error_state.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/footnote_areas.h"
#include "core/frame_layout.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "render/page_setup.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <vector>

namespace qel {

namespace {

constexpr uint32_t codeBit(int code) {
    return 1u << code;
}

constexpr uint32_t kFrameCodes = codeBit(kCodeBox) | codeBit(kCodePicture) | codeBit(kCodeLine);
constexpr uint32_t kPageCodes =
    codeBit(kCodeHeader) | codeBit(kCodeNewNumber) | codeBit(kCodePageNumPos) | codeBit(kCodeOddPageHide);
// Endnotes that begin in the column the text ended in keep this distance from it.
constexpr int kEndnoteGap = 360;
// A page laid out again this often for moved frame codes sends further such frames to the next page.
constexpr int kMaxPageRestarts = 8;
// How often a line is broken again for the frames beside it before its limits are taken as they are.
constexpr int kMaxBreakAttempts = 3;
// With a target, the endnote part stops this many pages in.
constexpr int kEndnotePagesWithTarget = 2;
// At most this many empty paragraphs per column take no room under the hide-empty-lines setting.
constexpr int kMaxHiddenParas = 2;

PaginationState& pagination() {
    return g_editState.pagination;
}

const PageSetup& pageSetup() {
    return curDocSlot().pageSetup;
}

int16_t toShort(int value) {
    return static_cast<int16_t>(std::clamp(value, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

int getPaperLength() {
    const PageSetup& setup = pageSetup();
    return setup.landscape ? setup.paperWidth : setup.paperLength;
}

int getNoteReserve(const ColumnRec& column) {
    if (column.noteHeight <= 0)
        return 0;
    return column.noteHeight + pageSetup().footnoteGaps[0] + pageSetup().footnoteGaps[1];
}

NotePayload* findEndnoteWithText(NotePayload* note) {
    while (note && !note->text)
        note = note->nextNote;
    return note;
}

bool differsFromPageColumns(const ParaNode* para) {
    const PaginationState& state = pagination();
    const ParaShape& shape = getParaShapeOf(para);
    return shape.columns != state.colCount || shape.columnDivider != state.colKind || shape.columnGap != state.colGap;
}

// Sums the lines kept together from `para`: through the paragraph flagged last of its block, or
// through `para` alone; stops once the sum passes the paper length.
int sumKeptLines(ParaNode* ringHead, ParaNode* para, bool wholeBlock) {
    int paper = getPaperLength();
    int total = 0;
    for (ParaNode* at = para;;) {
        for (int line = 0; line < at->lineCount; ++line) {
            total += getLineRec(at, line)->tallest + getLineGapOf(at, line);
            if (total > paper)
                return total;
        }
        if (!wholeBlock || (at->flags & kParaProtLast) || at->next == ringHead)
            return total;
        at = at->next;
    }
}

enum class ColumnEnd { Continue, Full, ColumnBreak, PageBreak, NewColumns, RingEnd, Stopped, RestartPage };
enum class PageEnd { Next, Stopped, RestartPage, Complete };

// One pagination run: the flow position, which part of the flow it is in, and the page and
// column being filled.
class PaginationRun {
public:
    PaginationRun(ParaNode* head, int target, bool interruptible)
        : m_head(head), m_target(target), m_interruptible(interruptible), m_limit(getPageLimit()) {}

    void execute() {
        PaginationState& state = pagination();
        PageRec* pages = getPageTable();
        pages[0].columns[0].firstPara = m_head;
        pages[0].columns[0].firstLine = 0;
        int page = 0;
        m_ring = m_head;
        if (state.paused && state.dirtyPos.para) {
            page = std::clamp<int>(state.dirtyPos.page, 0, m_limit - 1);
            m_para = state.dirtyPos.para;
            m_line = state.dirtyPos.line;
            if (m_target != -1 && m_target < m_para->number)
                return;
        } else {
            LinePos pos = state.dirtyPos.para ? state.dirtyPos : makeTextPos(m_head, 0);
            searchPageTable(pos);
            page = findRestartPage(pos.page, &m_para, &m_line);
        }
        m_line = std::clamp(m_line, 0, std::max(m_para->lineCount - 1, 0));
        state.pagesDone = page - 1;
        // A resumed run keeps the pages its first part reached with footnotes.
        g_editState.lastPage = state.paused ? std::max(g_editState.lastPage, page - 1) : page - 1;
        state.lastPageCols = 0;
        state.bodyHeight = getBodyHeight();
        state.frameMoveLimit = state.bodyHeight - state.bodyHeight / 4;
        state.anchorMovesRefused = false;
        m_framesMayNarrow = false;
        for (const FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame)
            m_framesMayNarrow |= frame->anchorKind != kAnchorChar && frame->wrapKind != kFlowTransparent;
        m_completeFrom = state.writtenUpTo + 1;
        runPages(page);
        if (state.pending)
            state.writtenUpTo = std::max(state.writtenUpTo, g_editState.lastPage);
    }

private:
    void runPages(int page) {
        PaginationState& state = pagination();
        bool pastTarget = false;
        int endnotePages = 0;
        int restarts = 0;
        for (;;) {
            if (restarts == 0 && canKeepPagesFrom(page)) {
                keepPagesFrom();
                return;
            }
            savePagesForRestart(page);
            PageEnd end = fillPage(page);
            if (end == PageEnd::Stopped || end == PageEnd::Complete)
                return;
            if (end == PageEnd::RestartPage) {
                restorePagesForRestart(page);
                if (++restarts >= kMaxPageRestarts)
                    state.anchorMovesRefused = true;
                continue;
            }
            restarts = 0;
            state.anchorMovesRefused = false;
            if (page + 1 < m_limit) {
                ++page;
            } else {
                // The text left over is laid onto the last page again; it is not shown correctly.
                // A fill that placed nothing (a frame no line fits beside) would repeat forever,
                // so the next fill takes its first line whatever happens.
                setError(kErrTooManyPages);
                getPageTable()[page].runStamp = 0;
                m_forceNextLine = m_placedOnPage == 0;
            }
            if (m_textPart) {
                if (m_target == -1 || m_para->number <= m_target)
                    continue;
                if (pastTarget) {
                    state.dirtyPos = makeTextPos(m_para, m_line);
                    state.dirtyPos.page = static_cast<int16_t>(page);
                    state.paused = true;
                    return;
                }
                pastTarget = true;
            } else if (m_target != -1 && ++endnotePages >= kEndnotePagesWithTarget) {
                // The rest of the endnotes waits for a whole run, which starts again at the text's
                // last page.
                ParaNode* last = m_head->prev;
                state.dirtyPos = makeTextPos(last, last->lineCount - 1);
                state.paused = false;
                return;
            }
        }
    }

    // A page laid out again from its start (a frame's code moved) must not keep what its first
    // attempt wrote into note areas of this and later pages.
    void savePagesForRestart(int page) {
        m_saved.clear();
        if (!g_editState.pageFrames)
            return;
        m_savedLastPage = g_editState.lastPage;
        const PageRec* pages = getPageTable();
        for (int at = page; at <= std::max(page, std::min(g_editState.lastPage, m_limit - 1)); ++at)
            m_saved.push_back(pages[at]);
    }

    void restorePagesForRestart(int page) {
        PageRec* pages = getPageTable();
        for (std::size_t k = 0; k < m_saved.size(); ++k)
            pages[page + static_cast<int>(k)] = m_saved[k];
        g_editState.lastPage = m_savedLastPage;
    }

    // What a page hands on to the next one, which starts with it.
    struct PageHandOn {
        std::array<HeaderPayload*, 2> headers{};
        std::array<HeaderPayload*, 2> footers{};
        uint8_t numberPos = 0;
        uint8_t numberStyle = 0;
        int16_t columnShape = 0;
        int16_t pageNumber = 0;
        bool operator==(const PageHandOn&) const = default;
    };
    static PageHandOn handOnOf(const PageRec& record) {
        return PageHandOn{record.headers,     record.footers,     record.numberPos,
                          record.numberStyle, record.columnShape, record.pageNumber};
    }

    // Whether the pages from `page` on can stay as the complete table has them: nothing from the
    // page's first line on changed, the page begins where it began, the page before hands it
    // what it handed it before, and no note area runs onto it from earlier pages, in the table
    // or in this run.
    bool canKeepPagesFrom(int page) const {
        const PaginationState& state = pagination();
        if (!m_textPart || m_forceNextLine || state.changedToEnd || !state.lastChangedPara)
            return false;
        if (m_para->number <= state.lastChangedPara->number)
            return false;
        if (!m_completeBefore || m_completeBeforePage != page - 1 || page > state.complete.pagesDone ||
            g_editState.lastPage >= page)
            return false;
        const PageRec* pages = getPageTable();
        const PageRec& kept = pages[page];
        if (kept.columns[0].firstPara != m_para || kept.columns[0].firstLine != m_line)
            return false;
        if (handOnOf(pages[page - 1]) != *m_completeBefore)
            return false;
        for (int c = 0; c < getPageColumnCount(page); ++c) {
            const ColumnRec& column = kept.columns[static_cast<std::size_t>(c)];
            if (column.noteHeight > 0 && column.noteAnchorPage < page)
                return false;
        }
        return true;
    }

    void keepPagesFrom() {
        PaginationState& state = pagination();
        state.pagesDone = state.complete.pagesDone;
        state.lastPageCols = state.complete.lastPageCols;
        state.endnoteStartPage = state.complete.endnoteStartPage;
        state.endnoteStartCol = state.complete.endnoteStartCol;
        g_editState.lastPage = state.complete.lastPage;
        completeRun();
    }

    PageEnd fillPage(int page) {
        PaginationState& state = pagination();
        m_placedOnPage = 0;
        PageRec& record = getPageTable()[page];
        // The complete table's page, before this run writes it.
        m_completeBefore.reset();
        if (m_textPart && page >= m_completeFrom && g_editState.lastPage < page) {
            m_completeBefore = handOnOf(record);
            m_completeBeforePage = page;
        }
        if (m_textPart) {
            initPageRec(page, m_para, m_line);
            if (m_line == 0 && ((m_para->flags & kParaLayoutBreak) || m_para == m_head))
                record.columnShape = m_para->paraShape;
        } else {
            initPageRec(page, m_head, 0);
        }
        // Taken once a page: the lines of its columns make it current again (placeLineFrames).
        m_pageColumns = getPageColumns(page);
        usePageColumns(m_pageColumns);
        g_editState.lastPage = std::max(g_editState.lastPage, page);
        if (m_textPart) {
            state.pagesDone = page;
            state.lastPageCols = state.colCount;
        }
        for (int column = 0; column < state.colCount; ++column) {
            ColumnRec& columnRecord = record.columns[static_cast<std::size_t>(column)];
            if (column > 0 && record.endKind == kPageEndPageBreak) {
                initColumnRecs(page, column, m_para, m_line);
                continue;
            }
            startColumn(columnRecord);
            ColumnEnd end = fillColumn(page, column);
            m_placedOnPage += m_placedInColumn;
            switch (end) {
            case ColumnEnd::Stopped:
                // Nothing records where this run stopped: the next one starts again at the dirty
                // position, also when this one was resuming a pause.
                if (m_textPart && state.pagesDone == page)
                    state.lastPageCols = column;
                state.paused = false;
                return PageEnd::Stopped;
            case ColumnEnd::RestartPage:
                return PageEnd::RestartPage;
            case ColumnEnd::Continue:
            case ColumnEnd::Full:
                break;
            case ColumnEnd::ColumnBreak:
                record.endKind = kPageEndColumnBreak;
                break;
            case ColumnEnd::PageBreak:
                record.endKind = kPageEndPageBreak;
                break;
            case ColumnEnd::NewColumns:
                record.endKind = kPageEndNewColumns;
                initColumnRecs(page, column + 1, m_para, m_line);
                return PageEnd::Next;
            case ColumnEnd::RingEnd:
                if (!m_textPart)
                    return completeRun();
                state.lastPageCols = column;
                initPagesAfter(m_head, 0);
                if (!startEndnotePart(page, column))
                    return completeRun();
                if (m_endnotesHere) {
                    // The endnotes go on in the column the text ended in.
                    --column;
                    m_continueColumn = true;
                }
                break;
            }
        }
        return PageEnd::Next;
    }

    PageEnd completeRun() {
        PaginationState& state = pagination();
        state.paused = false;
        state.pending = false;
        state.lastChangedPara = nullptr;
        state.changedToEnd = false;
        state.writtenUpTo = -1;
        state.complete = PaginationEnd{state.pagesDone, state.lastPageCols, g_editState.lastPage,
                                       state.endnoteStartPage, state.endnoteStartCol};
        return PageEnd::Complete;
    }

    void startColumn(ColumnRec& column) {
        PaginationState& state = pagination();
        if (m_continueColumn) {
            m_continueColumn = false;
            return;
        }
        if (m_textPart) {
            column.firstPara = m_para;
            column.firstLine = static_cast<int16_t>(m_line);
            column.lastPara = nullptr;
            column.lastLine = static_cast<int16_t>(m_line);
        } else {
            column.note = m_endnote;
            column.notePara = m_para;
            column.noteLine = static_cast<int16_t>(m_line);
        }
        column.filled = 0;
        state.columnY = 0;
        m_hiddenInColumn = 0;
        m_narrowed = false;
        m_placedInColumn = 0;
    }

    // Decides where the endnotes begin: in this column after a gap, when their first line fits
    // and the column has neither notes nor narrowing frames, else at the next column or page.
    bool startEndnotePart(int page, int column) {
        PaginationState& state = pagination();
        if (g_docWindows.editCtx != kEditMainText)
            return false;
        m_endnote = findEndnoteWithText(g_editState.endnotes);
        if (!m_endnote)
            return false;
        m_textPart = false;
        fitNoteText(m_endnote);
        m_ring = m_endnote->text;
        m_para = m_ring;
        m_line = 0;
        const ColumnRec& record = getPageTable()[page].columns[static_cast<std::size_t>(column)];
        int first = getLineRec(m_para, 0)->tallest + getParaShapeOf(m_para).spaceAbove;
        bool fits = state.columnY + kEndnoteGap + first < state.bodyHeight;
        m_endnotesHere = fits && record.noteHeight == 0 && !m_narrowed;
        if (m_endnotesHere) {
            state.columnY += kEndnoteGap;
            state.endnoteStartPage = page;
            state.endnoteStartCol = column;
        } else if (column + 1 < state.colCount) {
            state.endnoteStartPage = page;
            state.endnoteStartCol = column + 1;
        } else {
            state.endnoteStartPage = page + 1;
            state.endnoteStartCol = 0;
        }
        return true;
    }

    // Frames on the line: page and paper frames placed, the limits taken at columnY, paragraph
    // frames placed, the limits again; a line broken with other limits is broken again until
    // they agree.
    ColumnEnd placeLineFrames(int page, int column) {
        PaginationState& state = pagination();
        bool mainText = g_docWindows.editCtx >= kEditMainText;
        if (m_textPart && mainText && (m_para->codeMask & kFrameCodes)) {
            int index = 0;
            int frameY = 0;
            if (scanLineCodes(page, column, m_para, m_line, kScanPageFrames, &index, &frameY)) {
                ParaNode* para = nullptr;
                int line = 0;
                if (!moveFrameAnchor(page, column, m_para, m_line, index, frameY, &para, &line))
                    return ColumnEnd::Stopped;
                m_para = para;
                m_line = line;
                return ColumnEnd::RestartPage;
            }
        }
        for (int attempt = 0;; ++attempt) {
            // What ran since the last line (frames, notes, breaking) may have left other columns
            // current; the line is measured in its page's.
            usePageColumns(m_pageColumns);
            const LineRec* record = getLineRec(m_para, m_line);
            int y = state.columnY;
            bool touched = false;
            bool differs = false;
            if (!framesStandBesideLines() && !(m_textPart && mainText && (m_para->codeMask & kFrameCodes))) {
                // Nothing stands beside the line: it has the column's whole width.
                differs = record->leftLimit != 0 || record->rightLimit != getWholeColumnRight();
            } else {
                // The rows the line takes with its space above and the gap below it.
                int band = (m_line == 0 ? getParaShapeOf(m_para).spaceAbove : 0) + record->tallest +
                           std::max(getLineGap(m_para, m_line), 0);
                LineRec probe = *record;
                touched = getLineFrameLimitsAtColumns(page, column, &y, &probe, band);
                if (m_textPart && mainText && (m_para->codeMask & kFrameCodes)) {
                    int index = 0;
                    int frameY = 0;
                    scanLineCodes(page, column, m_para, m_line, kScanParaFrames, &index, &frameY);
                    probe = *getLineRec(m_para, m_line);
                    y = state.columnY;
                    usePageColumns(m_pageColumns);
                    touched = getLineFrameLimitsAtColumns(page, column, &y, &probe, band);
                }
                record = getLineRec(m_para, m_line);
                differs = probe.leftLimit != record->leftLimit || probe.rightLimit != record->rightLimit;
            }
            // Breaking again can move a frame's code onto this line, which places the frame and
            // changes the limits once more; a line whose height flips it in and out of a frame
            // could go on forever, so the attempts are bounded.
            if (differs && attempt < kMaxBreakAttempts) {
                breakLinesAgain(m_para, m_line, page, column);
                continue;
            }
            m_narrowed |= touched;
            state.columnY = y;
            return ColumnEnd::Continue;
        }
    }

    // Whether every line of the paragraph was broken for this column's width. Lines an edit laid
    // out while the page table was out of date can be broken for another width; decisions that
    // look ahead at a paragraph's lines (widow/orphan, protected blocks) need them current, or
    // the result would depend on which run found them.
    static bool isBrokenForColumn(const ParaNode* para) {
        int right = g_editState.colWidth - 1;
        for (int line = 0; line < para->lineCount; ++line) {
            const LineRec* record = getLineRec(para, line);
            if (record->leftLimit != 0 || record->rightLimit != right)
                return false;
        }
        return true;
    }

    // Where frames stand, a paragraph's lines depend on where it is placed, so it is broken anew
    // when its placing starts; so is every paragraph while a merge runs, its fields taking each
    // record's values; elsewhere only when its lines were broken for another width.
    void breakParaForColumn(ParaNode* para, int page, int column) {
        if ((m_framesMayNarrow && (hasFrameCodes(para) || framesMayNarrowFrom(page))) || mergeRunning() ||
            !isBrokenForColumn(para))
            breakLinesAgain(para, 0, page, column);
    }

    // Lines the run breaks anew are a change like an edit's: a later run that stops short of the
    // paragraph must not keep pages laid out with its old lines.
    static void breakLinesAgain(ParaNode* para, int line, int page, int column) {
        if (layoutParaLines(para, line, page, column, pagination().columnY))
            noteParaChanged(para);
    }

    static bool hasFrameCodes(const ParaNode* para) { return para->codeMask & kFrameCodes; }

    // A floating frame that still waits for its place or stands on this page or a later one.
    static bool framesMayNarrowFrom(int page) {
        for (const FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame) {
            if (frame->anchorKind != kAnchorChar && frame->wrapKind != kFlowTransparent &&
                (frame->page < 0 || frame->page >= page))
                return true;
        }
        return false;
    }

    ColumnEnd fillColumn(int page, int column) {
        PaginationState& state = pagination();
        PageRec& pageRecord = getPageTable()[page];
        ColumnRec& record = pageRecord.columns[static_cast<std::size_t>(column)];
        bool mainText = g_docWindows.editCtx >= kEditMainText;
        for (;;) {
            if (m_interruptible && isKeyWaiting())
                return ColumnEnd::Stopped;
            record.filled = state.columnY;
            if (m_line == 0) {
                breakParaForColumn(m_para, page, column);
                if (m_para->flags & kParaProtFirst) {
                    for (ParaNode* inBlock = m_para->next; inBlock != m_ring; inBlock = inBlock->next) {
                        breakParaForColumn(inBlock, page, column);
                        if (inBlock->flags & kParaProtLast)
                            break;
                    }
                }
            }
            ColumnEnd framed = placeLineFrames(page, column);
            if (framed != ColumnEnd::Continue)
                return framed;

            ParaNode* para = m_para;
            int line = m_line;
            const ParaShape& shape = getParaShapeOf(para);
            int spaceBelow = shape.spaceBelow;
            LineRec* lineRecord = getLineRec(para, line);
            int tallest = lineRecord->tallest;
            int height = tallest + (line == 0 ? shape.spaceAbove : 0);
            int gap = lineGap(para, line, shape);
            int need = height;
            if (para->flags & (kParaWidowOrphan | kParaProtFirst))
                need = protectedHeight(m_ring, para, line, height);
            bool emptyColumn = state.columnY == 0 && record.noteHeight == 0 && !m_narrowed;
            bool hidden = false;
            if (!emptyColumn && !m_forceNextLine && state.columnY >= state.bodyHeight - need - getNoteReserve(record)) {
                if (pageSetup().hideBlankLines && para->length == 1 && para->lineCount == 1 &&
                    m_hiddenInColumn < kMaxHiddenParas) {
                    hidden = true;
                    ++m_hiddenInColumn;
                    height = 0;
                    tallest = 0;
                } else {
                    markLineFramesReplace(para, line);
                    return ColumnEnd::Full;
                }
            }
            m_forceNextLine = false;
            state.columnY += height;
            lineRecord->y = toShort(state.columnY - tallest);
            record.filled = state.columnY;
            if (m_textPart) {
                record.lastPara = para;
                record.lastLine = static_cast<int16_t>(line);
            }
            ++m_placedInColumn;
            if (m_textPart && mainText) {
                int index = 0;
                int frameY = 0;
                if (para->codeMask & codeBit(kCodeNote))
                    scanLineCodes(page, column, para, line, kScanFootnotes, &index, &frameY);
                if (para->codeMask & kPageCodes)
                    scanLineCodes(page, column, para, line, kScanPageCodes, &index, &frameY);
            }
            const bool paraEnds = line + 1 >= para->lineCount;
            if (!paraEnds) {
                state.columnY += gap;
            } else {
                if (m_textPart && g_docWindows.editCtx == kEditMainText && differsFromPageColumns(para)) {
                    setParaColumns(para);
                    noteParaChanged(para);
                }
                if (!hidden)
                    state.columnY += spaceBelow + gap;
            }
            if (!nextLineInRing(m_para, m_line, m_ring)) {
                if (m_textPart)
                    return ColumnEnd::RingEnd;
                m_endnote = findEndnoteWithText(m_endnote->nextNote);
                if (!m_endnote)
                    return ColumnEnd::RingEnd;
                fitNoteText(m_endnote);
                m_ring = m_endnote->text;
                m_para = m_ring;
                m_line = 0;
                continue;
            }
            if (!paraEnds)
                continue;
            if (m_textPart && (m_para->flags & kParaLayoutBreak))
                return ColumnEnd::NewColumns;
            if (para->flags & kParaPageBreak)
                return ColumnEnd::PageBreak;
            if (para->flags & kParaColumnBreak)
                return ColumnEnd::ColumnBreak;
        }
    }

    // Lines of a text mostly share their height and spacing: the last pair keeps its gap.
    int lineGap(ParaNode* para, int line, const ParaShape& shape) {
        const int height = getLineHeight(para, line);
        if (height != m_gapHeight || shape.lineSpacing != m_gapSpacing) {
            m_gapHeight = height;
            m_gapSpacing = shape.lineSpacing;
            m_gap = applyLineSpacing(height, shape.lineSpacing);
        }
        return m_gap;
    }

    ParaNode* m_head;
    int m_target;
    bool m_interruptible;
    int m_limit;

    ParaNode* m_ring = nullptr; // the ring being flowed: the text, or an endnote's text
    ParaNode* m_para = nullptr;
    int m_line = 0;
    bool m_textPart = true;
    NotePayload* m_endnote = nullptr;
    bool m_endnotesHere = false;
    bool m_continueColumn = false;

    int m_hiddenInColumn = 0;
    bool m_narrowed = false;
    int m_placedInColumn = 0;
    int m_placedOnPage = 0;
    PageColumns m_pageColumns; // the geometry of the page being filled
    bool m_forceNextLine = false;
    bool m_framesMayNarrow = false;
    int m_gapHeight = INT_MIN; // lineGap's last height and spacing, and their gap
    int m_gapSpacing = 0;
    int m_gap = 0;

    std::vector<PageRec> m_saved;
    int m_savedLastPage = 0;

    // Pages from here on held the complete table when the run started.
    int m_completeFrom = 0;
    std::optional<PageHandOn> m_completeBefore;
    int m_completeBeforePage = -1;
};

} // namespace

int getLineGapOf(ParaNode* para, int line) {
    return applyLineSpacing(getLineHeight(para, line), getParaShapeOf(para).lineSpacing);
}

void paginateUpTo(int n, bool interruptible) {
    PaginationState& state = pagination();
    ParaNode* head = g_editState.curText;
    if (!state.pending || !head)
        return;
    if (interruptible && isKeyWaiting())
        return;
    PaginationRun(head, n, interruptible).execute();
}

void paginateInBackground() {
    paginateUpTo(-1, true);
}

int keepLinesHeight(ParaNode* para, int line, int height) {
    int count = para->lineCount;
    if ((line == 0 && count >= 2) || (line != 0 && line == count - 2))
        return height + getLineGapOf(para, line) + getLineRec(para, line + 1)->tallest;
    return height;
}

int protectedHeight(ParaNode* ringHead, ParaNode* para, int line, int height) {
    constexpr uint8_t kBlockFlags = kParaProtFirst | kParaProtInside | kParaProtLast;
    bool inBlock = para->flags & kBlockFlags;
    if ((para->flags & kParaWidowOrphan) && !inBlock) {
        if (para->lineCount != 3)
            return keepLinesHeight(para, line, height);
        // Three lines cannot be split without leaving one alone: the paragraph moves whole.
        return line == 0 ? sumKeptLines(ringHead, para, false) : height;
    }
    if ((para->flags & kParaProtFirst) && line == 0)
        return sumKeptLines(ringHead, para, true);
    return height;
}

void setPageHeaderFooter(int page, HeaderPayload* header) {
    if (!header)
        return;
    PageRec& record = getPageTable()[page];
    auto& slots = header->kind == kFooterKind ? record.footers : record.headers;
    if (header->pages == kAllPages || header->pages == kEvenPages)
        slots[kEvenPageSlot] = header;
    if (header->pages == kAllPages || header->pages == kOddPages)
        slots[kOddPageSlot] = header;
}

void applyNewNumberCode(int page, const TextCode* code) {
    if (code[1] == 0)
        getPageTable()[page].pageNumber = static_cast<int16_t>(code[2]);
}

void applyPageNumPosCode(int page, const TextCode* code) {
    PageRec& record = getPageTable()[page];
    record.numberPos = static_cast<uint8_t>(code[1] & 0xFF);
    record.numberStyle = static_cast<uint8_t>(code[2] & 0xFF);
}

void applyOddPageCode(int page, const TextCode* code) {
    PageRec& record = getPageTable()[page];
    if (code[1] == 0) {
        if (record.pageNumber % 2 == 0)
            ++record.pageNumber;
    } else if (code[1] == 1) {
        record.hiddenItems = static_cast<uint8_t>(code[2] & 0xFF);
    }
}

void setParaColumns(ParaNode* para) {
    const PaginationState& state = pagination();
    ParaShape shape = getParaShapeOf(para);
    shape.columns = static_cast<uint8_t>(state.colCount);
    shape.columnDivider = static_cast<uint8_t>(state.colKind);
    shape.columnGap = static_cast<int16_t>(state.colGap);
    replaceParaShape(para->paraShape, shape);
}

} // namespace qel

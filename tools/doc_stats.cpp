#include "tools/doc_stats.h"

#include "core/ctrl_codes.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"

#include <cstring>

namespace qel {

namespace {

// Document units of a half-width character, and so of a half-square.
constexpr int kUnitsPerHalfSquare = 125;

bool isLoneBox(const ParaNode* para) {
    const TextCode* text = paraText(para);
    return text[0] == kCodeBox && text[CtrlCodeLengths[kCodeBox]] == kCodeParaEnd;
}

bool isWideMark(TextCode code) {
    return (code >= 'A' && code <= 'Z') || (code >= 129 && code <= 133) ||
           (code < 128 && std::strchr("()<>?!~_[]{}'\";:", static_cast<char>(code)) && code != 0);
}

// Walks one paragraph, counting into the statistics and the half-squares of the manuscript line
// being filled.
class ParaCounter {
public:
    ParaCounter(const ParaNode* para, DocStats* stats, int64_t* manuscript)
        : m_para(para), m_text(paraText(para)), m_stats(stats), m_manuscript(manuscript),
          m_indentSquares(getParaShapeOf(para).indent / kUnitsPerHalfSquare) {}

    // Counts the paragraph; at its end a line partly filled counts, and so does an empty one-line
    // paragraph (which countDocStats takes back when no text follows it).
    void count() {
        const bool lone = isLoneBox(m_para);
        if (m_stats) {
            m_stats->paragraphs += lone ? 0 : 1;
            m_stats->lines += m_para->lineCount - (lone ? 1 : 0);
        }
        int i = 0;
        while (m_text[i] != kCodeParaEnd) {
            if (m_text[i] > ' ') {
                while (m_text[i] > ' ')
                    countWordChar(i++);
                if (m_stats)
                    ++m_stats->words;
            } else {
                i += countOtherCode(i);
            }
        }
        if (!m_manuscript || lone)
            return;
        if (m_used != 0 || m_para->lineCount == 1)
            ++*m_manuscript;
    }

    bool isEmptyLine() const { return m_used == 0 && m_para->lineCount == 1; }

private:
    // The first line's indent, or a later line's hanging indent, where a text line starts.
    void addLineIndent(int i) {
        while (m_nextLine < m_para->lineCount && getLineRec(m_para, m_nextLine)->start < i)
            ++m_nextLine;
        if (m_nextLine >= m_para->lineCount || getLineRec(m_para, m_nextLine)->start != i)
            return;
        if (m_nextLine == 0 && m_indentSquares > 0)
            m_used += m_indentSquares;
        else if (m_nextLine > 0 && m_indentSquares < 0)
            m_used -= m_indentSquares;
        ++m_nextLine;
    }

    void countWordChar(int i) {
        if (m_stats)
            ++m_stats->characters;
        if (!m_manuscript)
            return;
        const int width = getSquareWidth(m_text + i, m_dotRun);
        if (width == 2 && m_used % 2 == 1)
            ++m_used;
        m_used += width;
        if (m_used > kHalfSquaresPerLine) {
            ++*m_manuscript;
            m_used = width;
        }
        addLineIndent(i);
    }

    // A blank, tab or control code: one character, and what a code holds. Returns its length.
    int countOtherCode(int i) {
        const TextCode code = m_text[i];
        const int length = getCodeLength(code);
        if (m_stats)
            ++m_stats->characters;
        if (code == kCodeHeader || code == kCodeNote) {
            const ParaNode* ring = code == kCodeHeader ? textOf<HeaderPayload>(i) : textOf<NotePayload>(i);
            if (ring && m_manuscript)
                countDocStats(ring, nullptr, m_manuscript);
        } else if (code == kCodeBox || code == kCodePicture) {
            if (m_stats)
                ++m_stats->uncountedObjects;
            const BoxObj* box = code == kCodeBox ? getCodePayload<BoxObj>(m_text + i) : nullptr;
            if (box && box->boxKind != kBoxTable && box->boxKind != kBoxEquation && m_stats)
                for (int c = 0; c < box->cellCount && box->cells; ++c)
                    if (box->cells[c].text)
                        countDocStats(box->cells[c].text, m_stats, nullptr);
        }
        if (!m_manuscript)
            return length;
        addLineIndent(i);
        int width = 0;
        if (code == kCodeNote)
            width = 2;
        else if (code == ' ' || code == kCodeTab)
            width = getSquareWidth(m_text + i, m_dotRun);
        if (width != 0 && width % 2 == 0 && m_used % 2 == 1)
            ++m_used;
        m_used += width;
        if (m_used > kHalfSquaresPerLine) {
            ++*m_manuscript;
            m_used -= kHalfSquaresPerLine;
        }
        return length;
    }

    template <class Payload>
    const ParaNode* textOf(int i) const {
        const Payload* payload = getCodePayload<Payload>(m_text + i);
        return payload ? payload->text : nullptr;
    }

    const ParaNode* m_para;
    const TextCode* m_text;
    DocStats* m_stats;
    int64_t* m_manuscript;
    int m_indentSquares;
    int m_used = 0; // half-squares of the manuscript line being filled
    int m_nextLine = 0;
    int m_dotRun = 0;
};

} // namespace

void countDocStats(const ParaNode* ring, DocStats* stats, int64_t* manuscriptLines) {
    if (!ring)
        return;
    // Empty lines at the end of a text fill no paper: the count stands as it did after the last
    // paragraph that was neither an empty line nor a lone box.
    int64_t kept = manuscriptLines ? *manuscriptLines : 0;
    const ParaNode* para = ring;
    do {
        ParaCounter counter(para, stats, manuscriptLines);
        counter.count();
        if (manuscriptLines && !counter.isEmptyLine() && !isLoneBox(para))
            kept = *manuscriptLines;
        para = para->next;
    } while (para != ring);
    if (manuscriptLines)
        *manuscriptLines = kept;
}

int getSquareWidth(const TextCode* code, int& dotRun) {
    const TextCode c = *code;
    if (c == '.')
        return ++dotRun % 3 == 0 ? 2 : 0;
    dotRun = 0;
    if (c == ',')
        return 0;
    if (c == ' ' || c == kCodeTab) {
        const TextCode* next = code + getCodeLength(c);
        while (*next != kCodeParaEnd && (*next == ' ' || isCtrlCode(*next)))
            next += getCodeLength(*next);
        if (*next == kCodeParaEnd)
            return 0;
        return c == ' ' ? 2 : code[1] / kUnitsPerHalfSquare;
    }
    if (isWideMark(c))
        return 2;
    if (c >= 0x4000 || (c >= 0x1D00 && c <= 0x23FF) || (c >= 0x3300 && c <= 0x37FF) || (c >= 0x3C00 && c <= 0x3FFF))
        return 2;
    return 1;
}

} // namespace qel

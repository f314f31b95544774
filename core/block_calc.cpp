/*
 * Adds up the decimal numbers found in the marked text and leaves the sum or average in the scrap
 * as text. blockCalcCmd takes the selected cells one by one, or the plain block when there are
 * none, and passes a single CalcState through every paragraph span. Each span is scanned by
 * skipping blanks and bracketed groups, parsing a number and moving on. An error ends the scan
 * before the scrap is touched. Division and digit grouping come last, on the finished total.
 */
#include "core/block_calc.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/ctrl_codes.h"
#include "core/dec_num.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "objects/object_services.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// parseDecNum's look-ahead; the span's end bounds it more closely.
constexpr int kNumberLimit = 10000;

bool isDigit(TextCode c) {
    return c >= '0' && c <= '9';
}

// Shared by all paragraphs and cells of one command; thousands stays set once a grouped number has
// been seen.
struct CalcState {
    DecNum sum;
    int count = 0;
    bool thousands = false;
};

// Adds the numbers of one paragraph's span; false with the error set when a number is too long
// or the sum overflows.
bool addSpanNumbers(const ParaNode* para, int from, int to, CalcState& calc) {
    const TextCode* text = paraText(para);
    const TextCode* end = text + to;
    const TextCode* pos = text + from;
    while (pos < end && *pos != kCodeParaEnd) {
        pos = skipToNumber(pos, end);
        if (pos >= end || *pos == kCodeParaEnd)
            break;
        const TextCode c = *pos;
        // Must run before parseDecNum, which moves pos past the number and its commas.
        if (c == '+' || c == '-' || c == '.' || isDigit(c))
            calc.thousands = calc.thousands || hasThousandsSep(pos, end);
        const TextCode* start = pos;
        DecNum number;
        bool cut = false;
        const int limit = static_cast<int>(std::min<std::ptrdiff_t>(end - pos, kNumberLimit));
        if (parseDecNum(pos, number, limit, &cut) > 0) {
            if (cut)
                return setCustomError("블록에 너무 긴 숫자가 있어 계산하지 못했습니다."_jh), false;
            if (!addDecNum(calc.sum, number))
                return setCustomError("블록의 합계가 너무 커서 계산하지 못했습니다."_jh), false;
            ++calc.count;
        }
        // The code that ended the number may start the next number or a group: read it again.
        if (pos > start) {
            const TextCode last = pos[-1];
            if (last == '(' || last == '+' || last == '-')
                --pos;
        }
        // Guarantees progress: a lone "-" may be stepped back onto itself above, and would
        // otherwise be read forever.
        if (pos <= start)
            pos = start + getCodeLength(*start);
    }
    return true;
}

bool addBlockNumbers(CalcState& calc) {
    ParaNode* first = nullptr;
    ParaNode* last = nullptr;
    getBlockParas(first, last);
    for (ParaNode* para = first; para; para = para->next) {
        int from = 0, to = 0;
        getBlockSpanInPara(para, &from, &to);
        if (!addSpanNumbers(para, from, to, calc))
            return false;
        // The paragraph list is circular, so reaching its head again ends the walk even if last
        // was not met.
        if (para == last || para->next == getCurText())
            break;
    }
    return true;
}

// Fills the integer digits from the units place leftwards: 12 puts '2' in the last place and '1'
// before it.
DecNum decFromCount(int count) {
    DecNum number;
    for (std::size_t i = kDecIntDigits; count > 0 && i-- > 0; count /= 10)
        number.digits[i] = static_cast<char>('0' + count % 10);
    return number;
}

} // namespace

const TextCode* skipToNumber(const TextCode* pos, const TextCode* end) {
    while (pos < end) {
        if (*pos == ' ') {
            ++pos;
        } else if (*pos == '(') {
            // Moves by whole codes, so that a unit inside a longer code is not taken for ")".
            while (pos < end && *pos != ')' && *pos != kCodeParaEnd)
                pos += getCodeLength(*pos);
            if (pos < end && *pos == ')')
                ++pos;
        } else {
            break;
        }
    }
    // A code's length may carry pos past end, so the result is clamped.
    return pos < end ? pos : end;
}

bool hasThousandsSep(const TextCode* pos, const TextCode* end) {
    for (++pos; pos < end; ++pos) {
        if (*pos == ',')
            return true;
        if (!isDigit(*pos))
            return false;
    }
    return false;
}

void insThousandsSeps(std::string& number) {
    const std::size_t signs = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    std::size_t point = number.find('.');
    if (point == std::string::npos)
        point = number.size();
    std::string grouped = number.substr(0, signs);
    // For "-1234567.5" the point is at 8, so commas go in at i = 2 and i = 5, giving
    // "-1,234,567.5".
    for (std::size_t i = signs; i < point; ++i) {
        if (i > signs && (point - i) % 3 == 0)
            grouped += ',';
        grouped += number[i];
    }
    grouped += number.substr(point);
    number = grouped;
}

bool putTextInScrap(const std::string& text) {
    std::vector<TextCode> codes(text.size() + 1);
    const int n = bytesToWstr(text.c_str(), codes.data(), static_cast<int>(codes.size()));
    return setScrapText(codes.data(), n);
}

bool blockCalcCmd(int average) {
    CalcState calc;
    CellWalk walk;
    if (selectNextCell(walk)) {
        do {
            if (!addBlockNumbers(calc)) {
                // The cell walk is run to its end on failure too, not dropped at the failing cell.
                while (selectNextCell(walk)) {
                }
                return false;
            }
        } while (selectNextCell(walk));
    } else if (!addBlockNumbers(calc)) {
        return false;
    }
    // The count test avoids dividing by zero when the block holds no number.
    if (average && calc.count > 0)
        divDecNum(calc.sum, decFromCount(calc.count));
    std::string result;
    fmtDecNum(calc.sum, result);
    if (calc.thousands)
        insThousandsSeps(result);
    return putTextInScrap(result);
}

} // namespace qel

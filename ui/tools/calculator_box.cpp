#include "ui/tools/calculator_box.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "tools/calculator.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qel {

using namespace literals;

namespace {

constexpr int kBoxWidthSpan = 280;
constexpr int kBoxHeight = 109;
constexpr int kFieldX = 24;
constexpr int kFieldY = 65;
constexpr int kTextRight = 247;
constexpr int kAnswerX = 16;
constexpr std::size_t kAnswerCells = (kTextRight + 1 - kAnswerX) / 8;
// The text shown on the answer line for a round.
std::string answerLine(const CalcResult& result) {
    switch (result.outcome) {
    case CalcOutcome::Answer:
    case CalcOutcome::BcError:
        return result.text;
    case CalcOutcome::TimedOut:
        return "계산이 너무 오래 걸립니다"_jh;
    case CalcOutcome::NotWholeRemainder:
        return "%는 정수끼리만 됩니다"_jh;
    case CalcOutcome::NotRun:
        break;
    }
    return {};
}

// The answer line as it fits the box: an answer or message longer than the line (or cut by the
// engine) ends in the ellipsis, so that nobody takes the part shown for the whole.
std::string fittedLine(const CalcResult& result) {
    std::string line = answerLine(result);
    const bool ascii = std::none_of(line.begin(), line.end(), [](char c) { return c & 0x80; });
    if (!ascii || (!result.cut && line.size() <= kAnswerCells))
        return line;
    line.resize(std::min(line.size(), kAnswerCells - 2));
    return line + kEllipsisMarkText;
}

} // namespace

void runCalculator() {
    const GraphicsState& g = g_graphics;
    const int x1 = (g.screen.width - kBoxWidthSpan) / 16 * 8;
    const int x2 = (g.screen.width + kBoxWidthSpan) / 16 * 8 + 7;
    const int y1 = (g.screen.height - kBoxHeight) / 2 - 4;
    const int y2 = (g.screen.height + kBoxHeight) / 2 - 4;
    openPopup(x1, y1, x2, y2);
    const int width = x2 - x1;
    drawStrCentered(0, width, 7, 0, "  계산기  "_jh);
    drawRect(11, 31, width - 18, 52, g.current.fg);
    drawStrCentered(0, width, 90, 0, "+ - * / () .. ^Enter");

    CalculatorState& calc = g_calculator;
    std::array<char, kCalcExpressionBytes + 1> line{};
    std::memcpy(line.data(), calc.expression.data(),
                std::min<std::size_t>(calc.expression.size(), kCalcExpressionBytes));
    EditField field{line.data(), kCalcExpressionBytes, kCalcExpressionBytes, kEditNumeric | kEditCtrlEnter};
    KeyCode key = 0;
    while ((key = editLine(field, kFieldX, kFieldY, help_topic::kCalculator)) != kKeyEscape) {
        calc.expression = line.data();
        if (calc.expression.empty())
            continue;
        const CalcResult result = evalCalcExpr(calc.expression);
        calc.answer = result.outcome == CalcOutcome::Answer ? result.text : std::string();
        // Each line is cleared whole, so a shorter text leaves nothing of the one before.
        drawStrAt(kFieldX, kTextRight, 33, 0, calc.expression.c_str(), kStrKeepToRow);
        drawStrAt(kAnswerX, kTextRight, 49, 0, fittedLine(result).c_str(), kStrKeepToRow | kStrEllipsis);
        if (key == kKeyCtrlEnter)
            break;
    }
    closePopup();
    if (key == kKeyCtrlEnter && !isReadOnlyState())
        typeCalcResult(calc.answer);
}

} // namespace qel

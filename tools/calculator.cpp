#include "tools/calculator.h"

#include "storage/filter_cmd.h"
#include "tools/office_ui_hooks.h"

namespace qel {

CalculatorState g_calculator;

void resetCalculator() {
    g_calculator = CalculatorState{};
}

namespace {

std::string withoutLineEnd(std::string line) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

} // namespace

CalcResult evalCalcExpr(std::string_view expression) {
    const std::string input = std::string(expression) + "\nquit";
    setFilterBuf({}, 0, 0);
    setFilterBuf(input, input.size(), 2);
    setFilterBuf({}, kCalcAnswerBytes + 1, 1);
    FilterBufs& bufs = g_filterBufs;
    bufs.hasErrors = true;
    // bc breaks long numbers into lines of 70 characters unless told not to.
    bufs.extraEnv = {"BC_LINE_LENGTH=0"};
    runFilterArgv({"bc"}, true, g_calculator.timeoutMs);
    const ChildResult run = bufs.lastResult;
    CalcResult result;
    if (run.outcome == ChildOutcome::FailedToStart) {
        reportFilterFailure("bc");
    } else if (run.outcome == ChildOutcome::TimedOut) {
        result.outcome = CalcOutcome::TimedOut;
    } else if (!bufs.errors.empty()) {
        result.outcome = CalcOutcome::BcError;
        result.text = withoutLineEnd(bufs.errors);
    } else {
        result.outcome = CalcOutcome::Answer;
        result.text = withoutLineEnd(bufs.output);
    }
    setFilterBuf({}, 0, 0);
    return result;
}

void typeCalcResult(std::string_view answer) {
    const std::size_t end = std::min<std::size_t>(answer.size(), kCalcAnswerBytes);
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char byte = static_cast<unsigned char>(answer[i]);
        if (byte & 0x80)
            break;
        if (byte != ' ' && g_officeUiHooks.typeChar)
            g_officeUiHooks.typeChar(byte);
    }
}

} // namespace qel

#include "tools/calculator.h"

#include "storage/filter_cmd.h"
#include "tools/bc_remainder.h"
#include "tools/office_ui_hooks.h"

namespace qel {

CalculatorState g_calculator;

void resetCalculator() {
    g_calculator = CalculatorState{};
}

namespace {

// The decimal places bc works to: its own default of none would give 1/8 = 0.
constexpr const char* kCalcScale = "scale=20\n";

std::string withoutLineEnd(std::string line) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

// bc writes a fraction as ".125" and keeps every place of the scale; a user reads "0.125".
std::string tidyNumber(std::string number) {
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
    }
    const std::size_t start = !number.empty() && number[0] == '-' ? 1 : 0;
    if (number.size() == start)
        return "0";
    if (number[start] == '.')
        number.insert(start, 1, '0');
    return number == "-0" ? "0" : number;
}

// bc's message without the place it names ("(standard_in) 2: ", "Runtime error (func=(main),
// adr=3): "), which means nothing to the user.
std::string errorWithoutPlace(std::string message) {
    for (const std::string_view head : {std::string_view("(standard_in) "), std::string_view("Runtime error ")}) {
        const std::size_t colon = message.find(": ");
        if (message.starts_with(head) && colon != std::string::npos)
            return message.substr(colon + 2);
    }
    return message;
}

} // namespace

CalcResult evalCalcExpr(std::string_view expression) {
    const std::string input =
        kCalcScale + remainderDefinition() + withRemainderCalls(std::string(expression)) + "\nquit";
    setFilterBuf({}, 0, 0);
    setFilterBuf(input, input.size(), 2);
    // One byte more than is kept: an answer of exactly 80 bytes still ends with its line feed.
    setFilterBuf({}, kCalcAnswerBytes + 2, 1);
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
    } else if (bufs.output.find(kNotWholeRemainderMark) != std::string::npos) {
        result.outcome = CalcOutcome::NotWholeRemainder;
    } else if (!bufs.errors.empty()) {
        result.outcome = CalcOutcome::BcError;
        result.text = errorWithoutPlace(withoutLineEnd(bufs.errors));
    } else {
        result.outcome = CalcOutcome::Answer;
        const bool whole = !bufs.output.empty() && bufs.output.back() == '\n';
        result.text = withoutLineEnd(bufs.output);
        if (whole && !result.text.empty())
            result.text = tidyNumber(result.text);
        result.cut = !whole && !result.text.empty();
        if (result.text.size() > static_cast<std::size_t>(kCalcAnswerBytes)) {
            result.text.resize(kCalcAnswerBytes);
            result.cut = true;
        }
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

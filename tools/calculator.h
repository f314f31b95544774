// The calculator's engine: an expression handed to the outside program bc (which does all the
// arithmetic, to 20 decimal places; % gives the remainder of whole numbers) with "quit" after it,
// the first line of its output as the answer, and the typing of an answer into the document.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// The most of an answer that is kept and typed.
inline constexpr int kCalcAnswerBytes = 80;
inline constexpr int kCalcExpressionBytes = 30;

struct CalculatorState {
    std::string expression; // kept between the calculator's rounds and runs
    std::string answer;     // the last answer; empty when the last round gave none
    int timeoutMs = 10000;  // bc is stopped after this long (an expression may never end)
};

// One per program: the calculator keeps its expression and answer from one use to the next.
extern CalculatorState g_calculator;
void resetCalculator();

enum class CalcOutcome {
    Answer,            // text: the first line bc wrote (empty for an assignment), as a user writes numbers
    BcError,           // text: bc's message without the place it names
    TimedOut,          // bc was stopped
    NotWholeRemainder, // a % of a number with a fraction
    NotRun,            // bc could not be run; the error has been reported
};

struct CalcResult {
    CalcOutcome outcome = CalcOutcome::NotRun;
    std::string text;
    bool cut = false; // the answer was longer than the 80 bytes kept
};

// Runs bc on the expression (long answers are not wrapped, and cut to 80 bytes). A whole answer
// loses the trailing zeros of its fraction and gets a 0 before a leading point.
CalcResult evalCalcExpr(std::string_view expression);

// Types the answer at the cursor character by character: blanks are skipped, and typing stops at
// the first byte with bit 7 set, at the end, or after 80 bytes.
void typeCalcResult(std::string_view answer);

} // namespace qel

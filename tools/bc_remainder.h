// The calculator's remainder: bc's own % keeps the scale (7%3 is 0.00000000000000000001 at 20
// places), so each a%b of an expression becomes a call of a bc function that takes the remainder of
// whole numbers at scale 0 (the sign of the dividend, as bc gives it) and, for numbers with a
// fraction, writes a mark and stops bc.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// The line bc writes instead of the remainder of numbers with a fraction.
inline constexpr std::string_view kNotWholeRemainderMark = "qel_remainder: not whole";

// The function's definition, for bc's input before the expression.
std::string remainderDefinition();
// The expression with every a%b whose operands can be told (a product of numbers, names, calls,
// array elements and brackets, with powers and signs) written as a call of the function; a '%'
// without them, or inside a string or a comment, is left for bc.
std::string withRemainderCalls(std::string expression);

} // namespace qel

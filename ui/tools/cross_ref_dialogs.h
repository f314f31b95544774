// The cross-reference commands of the Tools menu: a target named at the cursor.
#pragma once

namespace qel {

// Asks the name of a new cross-reference target (starting from the text at the cursor) and inserts
// its code at the cursor, with the number kind the object after it suggests. Esc or an empty name
// inserts nothing.
void insRefTarget();

} // namespace qel

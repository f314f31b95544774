// The whole program's state back to where loading the program left it: every module's state
// record reset, in the order their references need. The tests run it around every test.
#pragma once

namespace qel {

void resetProgramState();

} // namespace qel

#include "tests/support/state_reset.h"

#include "app/program_state.h"
#include "tests/support/procedural_font.h"

namespace qel::test {

void resetAllState() {
    resetProgramState();
    // After the font manager's reset, which tells the procedural driver it shuts down.
    resetProceduralFont();
}

} // namespace qel::test

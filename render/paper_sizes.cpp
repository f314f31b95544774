/*
 * Holds the program's single paper state and restores its defaults.
 */
#include "render/paper_sizes.h"

namespace qel {

PaperState g_paperState;

void resetPaperState() {
    g_paperState = PaperState{};
}

} // namespace qel

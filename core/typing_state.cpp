/*
 * Resetting the shared typing record restores insert mode and clears line protection.
 */
#include "core/typing_state.h"

namespace qel {

TypingState g_typing;

void resetTyping() {
    g_typing = TypingState{};
}

} // namespace qel

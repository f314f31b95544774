#include "core/edit_state.h"

namespace qel {

EditState g_editState;

void resetEditState() {
    g_editState = EditState{};
}

} // namespace qel

#include "core/doc_model.h"

#include "core/doc_slot.h"
#include "core/doc_ui_hooks.h"
#include "core/edit_state.h"
#include "core/payload_registry.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "storage/temp_registry.h"

namespace qel {

void resetDocModel() {
    resetDocWindows();
    resetEditState();
    resetStyleTables();
    resetPayloads();
    resetShapePools();
    resetTempFiles();
    resetDocUiHooks();
}

} // namespace qel

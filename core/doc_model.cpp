#include "core/doc_model.h"

#include "base/temp_registry.h"
#include "core/doc_slot.h"
#include "core/doc_ui_hooks.h"
#include "core/edit_state.h"
#include "core/payload_registry.h"
#include "core/scrap.h"
#include "core/sel_text.h"
#include "core/shape_copy.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "core/typing_state.h"
#include "core/undelete.h"

namespace qel {

void resetDocModel() {
    resetDocWindows();
    // The deleted-text rings hold shapes and payloads: they go before the pools do.
    resetUndelete();
    resetScrap();
    resetSelText();
    resetShapeCopy();
    resetTyping();
    resetEditState();
    resetStyleTables();
    resetPayloads();
    resetShapePools();
    resetTempFiles();
    resetDocUiHooks();
}

} // namespace qel

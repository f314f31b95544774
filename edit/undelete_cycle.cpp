/*
 * Runs a key loop at the cursor: every Ctrl+Z takes out the block restored last and tries the next
 * buffer, and the first other key ends the loop. `marked` carries over from turn to turn whether a
 * restored block stands in the text, so it decides both that removal and what the closing key has
 * to settle.
 */
#include "edit/undelete_cycle.h"

#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/undelete.h"
#include "gfx/key_code.h"
#include "render/view_services.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"

namespace qel {

void restoreDeleted() {
    UndeleteState& undelete = g_undelete;
    EditState& state = g_editState;
    if (!state.cursorPara)
        return;
    undelete.running = true;
    KeyCode key = kKeyCtrlZ;
    int shown = -1;
    bool marked = false;
    while (key == kKeyCtrlZ) {
        if (marked) {
            deleteRestoredBlock();
            marked = false;
        }
        // The cycle has one position past the last buffer that restores nothing: with count 3 it
        // runs 0, 1, 2, 3, 0. With count 0 it stays at 0.
        shown = (shown + 1) % (undelete.count + 1);
        if (shown < undelete.count) {
            const DeletedTextBuf& buf = undelete.bufs[static_cast<std::size_t>(shown)];
            marked = buf.kind == kDeletedTyping ? restoreTypedDeletion(shown) : restoreBlockDeletion(shown);
        }
        scrollToCursor();
        // The status line shows the cycle's keys while it runs.
        redrawStatusLine();
        HelpTopicGuard help(help_topic::kUndelete);
        key = getInputKey(0, 0, kCaretText);
    }
    if (marked) {
        if (key == kKeyEscape) {
            deleteRestoredBlock();
        } else {
            state.blockMode = kBlockNone;
            invalidateView(kRepaintView, nullptr, 0);
        }
    }
    undelete.running = false;
    redrawStatusLine();
    undelete.newBufferNext = true;
}

} // namespace qel

/*
 * Holds the program's one set of editor modes and restores its defaults.
 */
#include "core/bridge/editor_modes.h"

namespace qel {

EditorModes g_editorModes;

void resetEditorModes() {
    g_editorModes = EditorModes{};
}

} // namespace qel

/*
 * Holds the glossary state; a reset also drops unsaved changes.
 */
#include "core/bridge/macro_glossary.h"

namespace qel {

MacroGlossary g_macroGlossary;

void resetMacroGlossary() {
    g_macroGlossary = MacroGlossary{};
}

} // namespace qel

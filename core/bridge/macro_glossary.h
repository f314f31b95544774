// The glossary the user keeps between runs: its forty entries and the flag that tells the exit to
// save them, and the single-macro file last named. The macro slots themselves live with key input
// (core/bridge/keyboard_macro.h).
#pragma once

#include "base/text_code.h"
#include "core/bridge/keyboard_macro.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

inline constexpr int kSavedMacros = 10; // the slots saved in the macro file; slot 10 is the start-up macro

inline constexpr int kGlossaryEntries = 40;

struct GlossaryEntry {
    std::array<TextCode, 3> abbreviation{}; // up to 2 codes and a 0
    std::array<TextCode, 50> text{};        // up to 49 codes and a 0
};

struct MacroGlossary {
    std::array<GlossaryEntry, kGlossaryEntries> glossary{}; // the newest first
    bool glossaryChanged = false;
    std::string macroFileName; // the single-macro file last named
};

// One per program: the glossary and the macro file name are the user's, read and written with the settings.
extern MacroGlossary g_macroGlossary;
void resetMacroGlossary();

} // namespace qel

// The keyboard macros and the glossary the user keeps between runs: their records, the eleven
// macro slots and forty glossary entries, and the flags that tell the exit to save them.
#pragma once

#include "core/text_code.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

inline constexpr int kMacroSlots = 11; // Alt+1 ... Alt+0 and Alt+- (the start-up macro)
inline constexpr int kSavedMacros = 10;
inline constexpr int kMacroKeys = 100;
inline constexpr std::size_t kMacroNameSize = 24;

struct MacroRec {
    std::array<char, kMacroNameSize> name{};
    std::array<uint16_t, kMacroKeys> keys{};
    std::array<uint8_t, kMacroKeys> shifts{};
    int16_t count = 0; // 0: empty
};

inline constexpr int kGlossaryEntries = 40;

struct GlossaryEntry {
    std::array<TextCode, 3> abbreviation{}; // up to 2 codes and a 0
    std::array<TextCode, 50> text{};        // up to 49 codes and a 0
};

struct MacroGlossary {
    std::array<MacroRec, kMacroSlots> macros{};
    bool macrosChanged = false;
    std::array<GlossaryEntry, kGlossaryEntries> glossary{}; // the newest first
    bool glossaryChanged = false;
    std::string macroFileName; // the single-macro file last named
};

extern MacroGlossary g_macroGlossary;
void resetMacroGlossary();

} // namespace qel

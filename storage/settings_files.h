// The files the user's settings live in: "qel.cfg" (the settings block), "qel.mac" (ten keyboard macros), single-macro
// files
// "*.qem" and "qel.gls" (the glossary); where they are looked for, read at start-up and written at
// exit when they changed.
#pragma once

#include "core/bridge/macro_glossary.h"
#include "render/page_setup.h"
#include "storage/config.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

inline constexpr std::size_t kOldMacroKeysSize = 302; // keys, shift states and count without the name

struct SettingsState {
    std::string configOption; // the path given with -c; empty without
    std::string path;         // the settings file that was read, compared with at exit
    bool fromWorkingDir =
        false; // that file is the working directory's (it names no commands, directories, files or dialling)
    // Whether this run may write the settings files at all: a batch print leaves them as they are,
    // whatever it read (they are the interactive sessions').
    bool writable = true;
    // While the screen elements are hidden, the choices they are shown with again.
    bool elementsKept = false;
    uint8_t keptRulers = 0;
    uint8_t keptElements = 0;
    uint8_t keptToolbox = 0;
    uint8_t keptAddonBar = 0;
};

// One per program: the program reads one settings file at start and writes it back at exit.
extern SettingsState g_settings;
void resetSettingsState();

// Remembers the rulers, screen elements (without bit 7), toolbox and add-on bar as they are and
// hides them all, leaving only bit 7 of the screen elements set.
void hideScreenElements();

// Finds and reads the settings file, then the macros and glossary (the interface loads the
// keyboard files the settings name). True when a
// settings file was taken; false when none was found (start-up then stops) or the system's own is
// no settings file (error 199 "qel.cfg : Invalid config").
bool loadSettings();
// At exit: the settings when they differ from the file that was read (into the user directory),
// the macros and the glossary when they changed; nothing when the run may not write them.
void saveSettings();

// Reads the older macro file into the ten records (names cleared); true when the last key
// sequence was read whole.
bool loadOldMacroFile(const std::string& dir, const std::string& name, std::array<MacroRec, kMacroSlotCount>& macros);
// Writes one macro as a single-macro file, asking first when `path` exists (`ask`); replaced only
// when written whole.
bool saveMacroFile(const std::string& path, const MacroRec& macro, bool ask);
// Reads one macro from the remembered single-macro file (g_macroGlossary.macroFileName); an older
// file without signature holds only the key part. True on success; a file that is neither sets
// error 71.
bool loadMacroFile(MacroRec& macro);

// The settings' default paper block (kind, orientation, size and margins) into a set-up.
void takeDefaultPaper(PageSetup& setup, const Config& config = g_config);

// The packed forms of the macro and glossary records (layouts 15 and 14).
inline constexpr std::size_t kMacroRecSize = 326;
inline constexpr std::size_t kGlossaryEntrySize = 106;
std::array<uint8_t, kMacroRecSize> packMacroRec(const MacroRec& macro);
MacroRec unpackMacroRec(const uint8_t* packed);

} // namespace qel

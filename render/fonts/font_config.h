// The font configuration "kvofont.ini": read once at start-up, it registers the font drivers, the
// families of every language with their style files, their other names, the fonts of the font
// menus, the representative font combinations, the resident bitmap sizes and the system fonts
// that must open. Almost every fault in it ends the program.
#pragma once

#include "base/ini_reader.h"
#include "render/fonts/font_manager.h"

namespace qel {

inline constexpr const char* kFontConfigName = "kvofont.ini";
inline constexpr const char* kFontConfigHeader = "; QEL Font Configuration V3.00";

// Reads the configuration: the file named by the start-up option -f (null or empty: none), then
// "kvofont.ini" in the user directory, then in the system directory. Returns only when it
// succeeded; every fault ends the program through fatalExit with its message.
void loadFontConfig(bool withMessages, const char* configName = nullptr);

// A representative entry from its record (name, hot key, one font name per language); false when
// one of the seven names is not a registered font of its language.
bool makeRepFontEntry(const IniRecord& record, RepFontEntry& entry);

struct BitmapRecord {
    int language = -1; // -1 when the language name is not one of the seven
    FontName font{};
    int size = 0;
};
// A resident-bitmap record: language name, font name, size in pixels.
void parseBitmapRecord(const IniRecord& record, BitmapRecord& out);

} // namespace qel

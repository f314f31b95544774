// The thesaurus command: the browser that shows the related words of a Korean word in side-by-side
// windows with a history of steps walked with Left and Right, the input history "hanth.his", and
// the options dialog. The file and its entry parser are lang/dict/thesaurus.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kThesHistoryWords = 20;
inline constexpr int kThesMaxSteps = 256;
inline constexpr const char* kThesHistoryFile = "hanth.his";
// The line list of one window: 50 lines of 27 codes.
inline constexpr std::size_t kThesWindowListBytes = 50 * 27 * sizeof(TextCode);

// The eight settings bytes, in their stored order.
struct ThesSettings {
    uint8_t view = 1; // 0 by part of speech, 1 by kind
    uint8_t senseLines = 0;
    uint8_t windows = 3;
    uint8_t similar = 1;
    uint8_t opposite = 1;
    uint8_t consult = 1;
    uint8_t weight = 0;
    uint8_t other = 0;
};

// The most windows the screen holds side by side.
int maxThesWindows();
ThesSettings loadThesSettings();
void storeThesSettings(const ThesSettings& s);

// sub-item 0: the browser; 1: the options.
void runThesaurus(int subItem);

// The input history's file: words of up to 27 codes, newest last. Reading gives an empty list for
// a missing or foreign file; writing replaces the file (mode 0600), false on failure.
using ThesWord = std::array<TextCode, 27>;
std::vector<ThesWord> readThesHistory(const std::string& path);
bool writeThesHistory(const std::string& path, const std::vector<ThesWord>& words);

} // namespace qel

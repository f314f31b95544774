// The sizes of the named paper kinds and the user paper size: kind 0 is a paper of the user's
// size, kinds 1 to 8 the named papers of the table.
#pragma once

#include "render/page_setup.h"

#include <array>
#include <cstdint>

namespace qel {

struct PaperSize {
    int16_t width = 0;
    int16_t length = 0;
};

inline constexpr int kPaperKinds = 9;
inline constexpr int kPaperKindA4 = 3;
// The sizes a paper of the user's size may have, in DocUnit (about 20 mm to 45 cm).
inline constexpr int kMinUserPaperSize = 1420;
inline constexpr int kMaxUserPaperSize = 31950;

// Width and length in DocUnit of kinds 1 to 8; entry 0 is unused.
inline constexpr std::array<PaperSize, kPaperKinds> paperSizes = {{
    {0, 0},
    {14400, 19800}, // 8 x 11 in
    {23760, 19800}, // 13.2 x 11 in
    {14882, 21047}, // A4
    {15300, 19800}, // Letter
    {12898, 18213}, // B5
    {18213, 25795}, // B4
    {15300, 25200}, // Legal
    {21047, 29763}, // A3
}};

struct PaperState {
    // Entry 0 of the user paper-size table: the size of a user-size paper, as the settings or the
    // last opened document gave it.
    PaperSize userPaperSize;
    // The page set-up new documents start with once the settings gave its paper block.
    bool newDocSetupSet = false;
    PageSetup newDocSetup;
};

// One per program: the user paper size and the new documents' page set-up come from the settings.
extern PaperState g_paperState;
void resetPaperState();

} // namespace qel

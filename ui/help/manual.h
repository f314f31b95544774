// The on-line manual: ordinary documents in a manual directory, opened in the editor from a small
// menu, with the document and the reading settings left behind restored afterwards. The manual
// directory is kept in "manual.cfg" in the user directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qel {

inline constexpr const char* kManualCfgName = "manual.cfg";
inline constexpr const char* kManualContentsName = "content.qel";
inline constexpr int kManualSigSize = 30;
inline constexpr int kManualDirSize = 162; // with its terminating 0
inline constexpr int kManualRecordSize = 166;

// "QEL Manual Config V1.00 " and the bytes 1A 01 02 03 04 05.
extern const std::array<uint8_t, kManualSigSize> kManualCfgSignature;

// The view settings a reader of the manual gets, kept while the manual is open.
struct ReadingSettings {
    uint8_t guideLines = 0;
    uint8_t pageOutline = 0;
    int16_t zoom = 100;
    uint8_t marksShown = 0;
    uint8_t enterTables = 1;
};

struct ManualState {
    std::string dir; // the manual directory; empty: the installation's default
    bool changed = false;
    std::string keptDoc;            // the document open before the manual; empty when none
    ReadingSettings keptSettings{}; // the settings in force before the manual
};

// One per program: one manual is read at a time, in place of the current document.
extern ManualState g_manual;

void resetManual();

// The manual directory in force: the one read or chosen, else the installation's.
std::string manualDir();
// The manual directory, "/" added when missing, then "content.qel".
std::string getManualDocPath();

// Reads a manual settings file; false when it is missing, carries another signature or is short.
bool readManualCfgFile(const std::string& path, std::string& dir);
// Writes it whole, replacing the old file only after a complete write.
bool writeManualCfgFile(const std::string& path, const std::string& dir);

// "manual.cfg" of the user directory, else the installation's default in the system directory.
bool readManualCfg();
bool writeManualCfg();

// The manual command of the program menu.
void runManual();

} // namespace qel

// The window settings of the X front end: the 12 values of "qelx.ini" (window geometry, fax and
// tips settings), the display name and the -g geometry, and the placement of the window on the
// display that follows from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

inline constexpr int kXSettingCount = 12;
inline constexpr int kXSettingValueSize = 20; // 19 characters and the terminator
inline constexpr const char* kXIniName = "qelx.ini";
inline constexpr const char* kXIniHeader = "; QEL/X Configuration V1.00";
inline constexpr int kMinWindowWidth = 300;
inline constexpr int kMinWindowHeight = 400;

// The keys of "qelx.ini" in file order.
inline constexpr std::array<const char*, kXSettingCount> kXSettingKeys = {
    "x",       "y",      "width",  "height",   "faxcmd",    "faxphone",
    "faxmail", "faxetc", "faxfmt", "tipswhen", "tipscount", "tipslevel"};

struct XSettings {
    std::array<std::array<char, kXSettingValueSize>, kXSettingCount> values{};
    std::string userDir;  // where "qelx.ini" lives; empty: the user directory of the directory table
    bool writable = true; // false for a batch print, which never writes window settings
    std::array<char, 40> displayName{};
    // Window geometry: from the settings, -g, then the window itself.
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int wmCompatible = 1; // "faxcmd" read as a number at start; shown as a menu check mark
};

// One per program: the X window settings are read from one file at start and written back at exit.
extern XSettings g_xSettings;

void resetXSettings();

// Reads "qelx.ini" from userDir (the user directory of the directory table when empty) and takes
// the window geometry from it (at least 300 x 400), or 900 x 636 when it has no size.
void loadXSettings(const std::string& userDir);
// The display to open: name, else $DISPLAY, else "unix:0"; exported as DISPLAY.
void setDisplayName(const char* name);
// Option -g "WxH[{+-}X{+-}Y]"; false (and nothing changed) when it is malformed or too small.
bool parseGeometry(const char* text);
// Loads the 12 values from "qelx.ini" in the user directory; all empty when the file is missing or
// does not start with the header, or when no user directory is known.
void readXIni();
// Stores the window geometry into the table and writes "qelx.ini" through a temporary in the user
// directory; the old file stays unless every write and the close succeeded. false on failure.
// Writes nothing, and succeeds, while the settings are not writable or no user directory is known:
// the file is never made anywhere else.
bool saveXSettings();
bool setXIniValue(std::string_view key, std::string_view value);
bool getXIniValue(std::string_view key, std::string& out);

struct WindowGeometry {
    int x, y, width, height;
};
// Where the window goes on a display of the given size: an unusable size falls back to at most
// 900 x 636, an unusable position centres the window, negative positions count from the right
// and bottom edges.
WindowGeometry placeWindow(int displayWidth, int displayHeight, WindowGeometry wanted);

} // namespace qel

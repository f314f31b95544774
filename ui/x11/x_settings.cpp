/*
 * Keeps the X window settings in g_xSettings, both as a table of short strings that mirrors the
 * ini file and as typed fields for the geometry. At start loadXSettings fills the table and
 * derives the fields from it, and parseGeometry can then override them. On saving, the geometry
 * fields go back into the table before the file is written. placeWindow stands apart from this
 * state: it turns a wanted geometry into one that suits the display.
 */
#include "ui/x11/x_settings.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/ini_reader.h"
#include "base/install_dirs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

XSettings g_xSettings;

void resetXSettings() {
    g_xSettings = XSettings{};
}

namespace {

// Longer values are cut to 19 characters without notice, and the slot is terminated in each case,
// so valueOf can hand it out as a C string.
void storeValue(std::array<char, kXSettingValueSize>& slot, std::string_view value) {
    std::size_t n = std::min(value.size(), slot.size() - 1);
    std::memcpy(slot.data(), value.data(), n);
    slot[n] = '\0';
}

int keyIndex(std::string_view key) {
    for (int i = 0; i < kXSettingCount; ++i)
        if (key == kXSettingKeys[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

// The pointer leads into the table itself, so a later storeValue to the same slot changes the text
// behind it.
const char* valueOf(int index) {
    return g_xSettings.values[static_cast<std::size_t>(index)].data();
}

// The user directory with its final '/'; empty when none is known, and then no name is made of
// it: a bare name would be the working directory's file.
std::string iniDir() {
    std::string dir = g_xSettings.userDir.empty() ? installDir(kDirUser) : g_xSettings.userDir;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// A number past an int's range reads as the nearest end of it, never wrapped.
int decimalOf(const char* text) {
    return static_cast<int>(std::clamp<long>(std::strtol(text, nullptr, 10), INT_MIN, INT_MAX));
}

} // namespace

void readXIni() {
    // Emptying the first character is enough, as the slots are read as C strings. It comes before
    // the early returns, so a failed load leaves no old values.
    for (auto& value : g_xSettings.values)
        value[0] = '\0';
    const std::string dir = iniDir();
    if (dir.empty())
        return;
    // A missing or foreign file only means the defaults: it is no error to report.
    ErrorState saved = g_errorState;
    std::string text;
    int loaded = loadIniText(text, dir, kXIniName, kXIniHeader);
    g_errorState = saved;
    if (loaded != kIniLoaded)
        return;
    for (int i = 0; i < kXSettingCount; ++i) {
        // Each search starts at the top of the text, so the keys may stand in another order than
        // in the table. A key that is absent leaves its slot empty.
        std::size_t pos = findIniKey(text, 0, kXSettingKeys[static_cast<std::size_t>(i)]);
        std::string value;
        if (pos == kIniNone || text[pos] != '=' || getIniValueLine(text, pos, value) == kIniNone)
            continue;
        storeValue(g_xSettings.values[static_cast<std::size_t>(i)], value);
    }
}

void loadXSettings(const std::string& userDir) {
    XSettings& s = g_xSettings;
    // Must be set before readXIni, which finds its directory through this field.
    s.userDir = userDir.empty() ? installDir(kDirUser) : userDir;
    readXIni();
    s.wmCompatible = valueOf(4)[0] ? decimalOf(valueOf(4)) : 1;
    // The position is taken only together with a full size. Widths of "100" and "40000" become 300
    // and 32767.
    if (valueOf(2)[0] && valueOf(3)[0]) {
        s.x = static_cast<int16_t>(decimalOf(valueOf(0)));
        s.y = static_cast<int16_t>(decimalOf(valueOf(1)));
        // A size beyond what the record holds is cut to its largest, not wrapped below the least.
        s.width = static_cast<int16_t>(std::clamp(decimalOf(valueOf(2)), kMinWindowWidth, INT16_MAX));
        s.height = static_cast<int16_t>(std::clamp(decimalOf(valueOf(3)), kMinWindowHeight, INT16_MAX));
    } else {
        s.width = 900;
        s.height = 636;
    }
}

void setDisplayName(const char* name) {
    if (!name || !*name)
        name = std::getenv("DISPLAY");
    if (!name || !*name)
        name = "unix:0";
    auto& slot = g_xSettings.displayName;
    std::size_t n = std::min(std::strlen(name), slot.size() - 1);
    // Copied before setenv, since name may point at the environment's own DISPLAY string, which
    // that call can replace.
    std::memcpy(slot.data(), name, n);
    slot[n] = '\0';
    setenv("DISPLAY", slot.data(), 1);
}

bool parseGeometry(const char* text) {
    if (!text)
        return false;
    int separators = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '+' || *p == '-' || *p == 'x')
            ++separators;
        else if (*p < '0' || *p > '9')
            return false;
    }
    // One separator is a bare size, three a size with a position. "800x600-10+20" has three and
    // gives x -10 and y 20. This count also keeps the reading below from running past the
    // terminator.
    if (separators != 1 && separators != 3)
        return false;
    const char* p = text;
    auto number = [&p]() {
        long v = 0;
        // Stops adding digits at 100000 so that v cannot overflow: "1234567" yields 123456, and
        // the loop after it skips the 7. Such a size is then refused as too large.
        while (*p >= '0' && *p <= '9' && v < 100000)
            v = v * 10 + (*p++ - '0');
        while (*p >= '0' && *p <= '9')
            ++p;
        return static_cast<int>(v);
    };
    int width = number();
    if (*p++ != 'x')
        return false;
    int height = number();
    bool withPosition = separators == 3;
    int x = 0, y = 0;
    if (withPosition) {
        char sign = *p++;
        if (sign != '+' && sign != '-')
            return false;
        x = number();
        if (sign == '-')
            x = -x;
        sign = *p++;
        if (sign != '+' && sign != '-')
            return false;
        y = number();
        if (sign == '-')
            y = -y;
    }
    if (*p || width < kMinWindowWidth || height < kMinWindowHeight || width > INT16_MAX || height > INT16_MAX)
        return false;
    // Nothing is stored before this point, so a refused text leaves the settings untouched.
    XSettings& s = g_xSettings;
    s.width = static_cast<int16_t>(width);
    s.height = static_cast<int16_t>(height);
    if (withPosition) {
        s.x = static_cast<int16_t>(std::clamp(x, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
        s.y = static_cast<int16_t>(std::clamp(y, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
    }
    return true;
}

bool saveXSettings() {
    XSettings& s = g_xSettings;
    const std::string dir = iniDir();
    if (!s.writable || dir.empty())
        return true;
    char number[16];
    // The order must match the first four keys of kXSettingKeys. The other slots are written as
    // the table holds them.
    const int16_t geometry[4] = {s.x, s.y, s.width, s.height};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(number, sizeof number, "%d", geometry[i]);
        storeValue(s.values[static_cast<std::size_t>(i)], number);
    }
    // The header has to be the first line, or readXIni would not accept the file at the next
    // start.
    std::string text = std::string(kXIniHeader) + "\n";
    for (int i = 0; i < kXSettingCount; ++i)
        text += std::string(kXSettingKeys[static_cast<std::size_t>(i)]) + " = " + valueOf(i) + "\n";

    std::string path;
    if (!normFilePath(dir + kXIniName, path))
        return false;
    return replaceFileAtomically(path, [&](int fd) { return writeFd(fd, text.data(), text.size()); });
}

// Changes only the table in memory until saveXSettings runs. That call overwrites "x", "y",
// "width" and "height" with the geometry fields, so setting those keys here does not last.
bool setXIniValue(std::string_view key, std::string_view value) {
    int index = keyIndex(key);
    if (index < 0)
        return false;
    storeValue(g_xSettings.values[static_cast<std::size_t>(index)], value);
    return true;
}

// A known key without a value succeeds with an empty string; an unknown key leaves out as it was.
bool getXIniValue(std::string_view key, std::string& out) {
    int index = keyIndex(key);
    if (index < 0)
        return false;
    out = valueOf(index);
    return true;
}

WindowGeometry placeWindow(int displayWidth, int displayHeight, WindowGeometry wanted) {
    WindowGeometry g = wanted;
    // One bad dimension replaces both: on a 1024 x 768 display, 1010 x 500 is wider than 1004 and
    // becomes 900 x 636.
    if (g.width < kMinWindowWidth || g.width > displayWidth - 20 || g.height < kMinWindowHeight ||
        g.height > displayHeight - 40) {
        g.width = std::min(900, displayWidth - 20);
        g.height = std::min(636, displayHeight - 40);
    }
    int xLimit = 3 * displayWidth / 4;
    int yLimit = 3 * displayHeight / 4;
    // The position 0, 0 counts as not set. On that display a 900 x 636 window is centred at 52,
    // 51. The margins of 20 and 40 keep a centred position from being negative, so the steps below
    // do not move it again.
    if ((g.x == 0 && g.y == 0) || g.x < -xLimit || g.x > xLimit || g.y < -yLimit || g.y > yLimit) {
        g.x = (displayWidth - g.width) / 2 - 10;
        g.y = (displayHeight - g.height) / 2 - 15;
    }
    // Needs the final width: x -10 with a width of 900 on a display of 1024 becomes 114, which is
    // 10 short of the right edge.
    if (g.x < 0)
        g.x += displayWidth - g.width;
    if (g.y < 0)
        g.y += displayHeight - g.height;
    return g;
}

} // namespace qel

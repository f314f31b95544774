// The toolbox: the 60 fixed toolbox commands (their numbers are stored in "qel.qtb"), the buttons
// the user put on it with their places on the screen, loading and saving the toolbox file,
// drawing the buttons below the menu bar, running a button's command through the menu handlers,
// the keyboard list of the buttons and the toolbox editor.
#pragma once

#include "gfx/key_code.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

inline constexpr int kToolboxCmdCount = 60;
inline constexpr int kToolboxDefaultCount = 23;
inline constexpr int kToolboxNameSize = 20;
inline constexpr int kToolboxDescSize = 24;
inline constexpr int kToolboxRecordSize = 148;
inline constexpr KeyCode kToolboxListKey = 577;
inline constexpr const char* kToolboxFileName = "qel.qtb";

struct ToolboxCmd {
    int32_t menu = 0;
    int32_t item = 0;
    int32_t sub = -1; // -1: the menu's current sub-item is kept
    const char* listName = nullptr;
    const char* tip = nullptr;
    void (*direct)() = nullptr; // an operation of its own instead of a menu choice
};

// Indexed by command number.
const std::array<ToolboxCmd, kToolboxCmdCount>& toolboxCmdTable();

struct ToolboxEntry {
    std::array<char, kToolboxNameSize> name{};
    int16_t x = 0; // set when drawn
    int16_t y = 0;
    int16_t cmd = 0;
};

struct ToolboxState {
    // One more than the buttons, so the entry after the last is always clear.
    std::array<ToolboxEntry, kToolboxCmdCount + 1> entries{};
    int count = 0;
    std::array<char, kToolboxDescSize> description{};
    int lastPicked = -1; // the command pickToolboxCmd chose last
    bool loaded = false; // read at start-up: only then is it written back at exit
};

// One per program: the screen has one toolbox, read at start-up and written back at exit.
extern ToolboxState g_toolbox;
void resetToolbox();

void setToolboxDefaults(int n);
// From the user directory, or the default 23 buttons when there is no usable file.
void loadToolbox();
// Writes it to the user directory, when it was read at start-up.
bool saveToolbox();
// False (with the default buttons) when the file is missing, foreign, damaged or holds a count
// outside 1-60.
bool loadToolboxFile(const std::string& path);
bool saveToolboxFile(const std::string& path);

// Mode 0 draws the band and its buttons and records their places; kToolboxRegisterOnly only
// records the places again.
inline constexpr int kToolboxRegisterOnly = 0x3101;
void drawToolbox(int mode);
void redrawToolbox();
// Draws button `button` (an index into the entries) raised or pressed at its place.
void drawToolboxButton(int button, bool pressed);
// Draws a 4-plane icon of `rows` rows, each four planes of `bytesPerRow` / 4 bytes.
void drawIcon(int x, int y, int width, int rows, int bytesPerRow, const uint8_t* bits);
// The button under a screen position, or -1.
int findToolboxButton(int x, int y);
// Runs a button's command; the button's mouse zone calls it when a press is released on it.
void runToolboxEntry(const ToolboxEntry& entry);

void toolboxListCmd();
int pickToolboxCmd(int x, int y);
int askZoomKind();
// True when the toolbox was changed (the caller repaints the screen).
bool editToolbox();

} // namespace qel

// Bringing the program up: the start-up steps from the command line to the first document, the
// display and keyboard devices as one pair, and the whole run from start-up to shut-down.
#pragma once

namespace qel {

struct DeviceState {
    bool open = false;
    bool started = false;
};

// One per program: the program's devices are opened and started once for the whole run.
extern DeviceState g_devices;
void resetDeviceState();

// The whole run; returns the exit status of a normal end: 0, or 1 when a batch print failed (its
// message said on the standard error output when there is no window).
int runProgram(int argc, char** argv);
// The start-up steps; the index in argv of the named document, 0 when none is named.
int startUp(int argc, char** argv);
// Writes the usage text and shuts down. Asked for (-?), the text goes to the standard output and
// the status is 0; after an option without its value, to the standard error after a line naming
// the option, and the status is kExitBadCommandLine.
[[noreturn]] void printUsage(bool asked);

// 0 when both devices opened; a driver that cannot open ends the program with its own text.
int openDevices();
void closeDevices();
int startDevices(bool withVideo);
int stopDevices(bool withVideo);

// Slot 0 of each shape pool: the default character shape (with the fonts found for each script
// group), paragraph shape and tab set.
void initDefaultShapes();
// The default style set from the style file (null or empty: none), else the window's own styles,
// else the single style "바탕글"; both windows take it.
void initDefaultStyles(const char* styleFile);

// Notes which of the dictionary files the language tools offer are installed.
void findDictFiles();

// The first-document steps of the run.
// False when the document did not open (the error set, or cleared when a question was cancelled).
// A name of no file starts a new document of that name, unless the file must exist (batch
// printing): then it is error 65.
bool openNamedFile(const char* name, bool mustExist);
void runStartupMacro();

} // namespace qel

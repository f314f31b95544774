// The fax output device: the fax file a fax job prints into (TIFF class F pages behind the band
// device), and the steps around a job that the fax sending tool takes: open the fax file, hand it
// with the number to the configured fax command, delete it.
#pragma once

#include "render/print/fax_tiff.h"
#include "render/print/out_device.h"

#include <string>
#include <string_view>

namespace qel {

inline constexpr int kFaxDialMax = 50;    // characters of a dial string
inline constexpr int kFaxSettingMax = 51; // characters of one fax setting used in the command

inline constexpr int kFaxSettingStored = 19; // characters the window settings file keeps of a value

// The fax settings of the window settings file ("faxcmd", "faxphone" with "##" for the number,
// "faxetc"), which start-up copies here.
struct FaxSettings {
    std::string command;
    std::string phone;
    std::string extra;
};

struct FaxState {
    FaxSettings settings;
    std::string fileName;   // empty when there is none
    bool fileOpen = false;  // a fax file was opened for the running send; the stream is the printer output
    std::string dialString; // "T" (tone) or "P" (pulse) and the number
    FaxTiffWriter writer;
};

extern FaxState g_faxState;
// Forgets the fax state; an open fax file is closed and removed first.
void resetFaxState();

// Sets the fax setting of a window settings key ("faxcmd", "faxphone", "faxetc"), cut to what the
// file keeps, and writes it back to the file at once; false for another key or a failed write.
bool setFaxSetting(std::string_view key, std::string_view value);

// The fax device's operations (begin job needs an open fax file).
OutDeviceOps faxDeviceOps();

// Makes a new fax file in the temporary directory and opens it as the printer output stream.
bool openFaxFile();
// Runs the fax command for the dial string on the fax file; false when the dial string is too
// long, there is no fax file, the command cannot be built or did not succeed.
bool sendFaxFile(std::string_view dialString);
// Closes and removes the fax file and forgets it with the dial string; the error state stays as it
// was before the call.
void deleteFaxFile();
// After a fax send: forgets that a fax file was opened for it.
void clearFaxFileFlag();
// Whether the fax command takes the text (a prefix and a number) as a number to dial: digits and
// the dialling marks ",*#+-", not starting with '-'.
bool isDialNumber(std::string_view number);
// Builds the command from the fax settings and runs it without a shell on the file. Only tone
// dialling sends. False when the command cannot be built (a bad or unsafe number and overlong
// settings are refused with a custom error message) or the command did not end with status 0.
bool runFaxCommand(std::string_view dialString, const std::string& fileName);
// True (error 197 set) when a key is waiting and it is Esc; another waiting key stays waiting.
bool checkEscCancel();

} // namespace qel

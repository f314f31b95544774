// Printing into picture files: the device behind the band device that writes each page as one
// black-and-white PCX or GIF87a file, its settings for the program's run (chosen in a dialog of
// the interface) and the batch option that selects them.
#pragma once

#include "render/print/out_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

enum PicOutFormat : int { kPicOutGif = 0, kPicOutPcx = 1 };

inline constexpr int kPicOutMinDpi = 50;
inline constexpr int kPicOutMaxDpi = 200;

struct PicOutSettings {
    int format = kPicOutGif;
    int16_t dpiX = 200;
    int16_t dpiY = 200;
    bool reverse = false;    // PCX bytes inverted
    std::string basePath;    // directory and name of the page files, without extension
    std::string defaultName; // offered by the file-name prompt
    std::string defaultExt;  // likewise
    bool chosen = false;     // the print job goes to picture files
};

// The running job: the page counter, the page size in dots and the page file being written.
struct PicOutJob {
    int page = 0;
    int width = 0;
    int height = 0;
    int fd = -1;          // the page's replacement temporary while it is written
    std::string fileName; // the page file, as the program names it
    std::string diskName; // the same on the disk
    std::string tempName; // its replacement temporary
    int rowsWritten = 0;
    bool writeFailed = false;
    // The user agreed to overwrite an existing page file of this job: later pages replace theirs
    // without asking again.
    bool replaceAgreed = false;
    std::vector<uint8_t> pending; // coded bytes not yet written to the file
    // The page replaces a file of its name: it is synced before it takes that file's place, so a
    // failing disk leaves the old file. New pages are synced all at once when the job ends.
    bool replacing = false;
    std::string syncDir; // where the job's new pages are, until the job syncs them
};

struct PicOutState {
    PicOutSettings settings;
    PicOutJob job;
};

// One per program: the picture-file settings are kept between jobs, and one job writes at a time.
extern PicOutState g_picOut;
// Closes a page file left open and forgets settings and job.
void resetPicOut();

// The batch option after "--b=": "gif" or "pcx" in any case, optionally followed by a resolution
// of 50 to 200 dots per inch for both axes. True when the text named a format.
bool parsePicOutOpt(const char* text);
// In a batch run, tells on standard error when the resolution the option text asked for (after
// its three letters) is not the one the page images get: missing, or outside 50-200.
void reportPicOutDpi(const char* text);
// The settings dialog; in batch mode the base path is the print output name without extension.
// True when a format and a file name were chosen.
bool runPicOutSetup();
// The format and the page files' name as the dialog chose them: the base path is the name
// without its extension.
void setPicOutFile(int format, const std::string& fileName);
void initPicOutDevice(OutDeviceOps* table);
// The name of a page's file for the current settings, pages counted from 1.
std::string picOutFileName(int page);

// Key input calls this for the picture-output keys; there is nothing to do for them.
void keyHookStub();

} // namespace qel

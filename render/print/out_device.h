// The output-device layer as far as the renderer needs it: the table of device operations that
// printing, fax and picture-file jobs bind, the entry points the device-scaled drawing calls (with
// the tile offset of split printing), and the printer output stream every driver writes into.
#pragma once

#include "base/text_code.h"
#include "gfx/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct CharShape;

struct PrnJob {
    int32_t copies = 1;
    int32_t paperKind = 0;
    int32_t paperWidth = 0;
    int32_t paperLength = 0;
    int32_t landscape = 0;
    int32_t port = 0;
    int32_t optionLength = 0;
    const uint8_t* options = nullptr;
};

struct PrnCaps {
    int32_t dpiX = 0;
    int32_t dpiY = 0;
    int32_t planes = 1;
    int32_t lineGroup = 0;
    int32_t copiesByDevice = 0;
    int32_t landscapeByDevice = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t printableWidth = 0;
    int32_t printableHeight = 0;
};

// The ten device operations in slot order. Drawing slots take device dots relative to the current
// drawing state's origin and draw within its clip. A null slot does nothing (false for slot 9).
struct OutDeviceOps {
    void* ctx = nullptr;
    const char* (*beginJob)(void* ctx, const PrnJob* job, PrnCaps* caps) = nullptr;                    // 0
    void (*endJob)(void* ctx) = nullptr;                                                               // 1
    void (*beginPage)(void* ctx) = nullptr;                                                            // 2
    int (*endPage)(void* ctx) = nullptr;                                                               // 3
    void (*putImage)(void* ctx, int x, int y, const Bitmap* bitmap) = nullptr;                         // 4
    void (*putBits)(void* ctx, int x, int y, int w, int h, const uint8_t* bits, int colour) = nullptr; // 5
    void (*putGlyph)(void* ctx, TextCode code, const CharShape* shape, int x, int y) = nullptr;        // 6
    void (*putDot)(void* ctx, int x, int y, int colour) = nullptr;                                     // 7
    void (*drawLine)(void* ctx, int x1, int y1, int x2, int y2, int colour) = nullptr;                 // 8
    bool (*isRectVisible)(void* ctx, int x, int y, int w, int h) = nullptr;                            // 9
};

// How the driver bound by name reaches the drawing: not at all, behind the band device, or directly.
enum BoundKind : int { kBoundNone = 0, kBoundBand = 1, kBoundDirect = 2 };

// The printer status record: the keyboard's operations stored at start-up, the cancel flag and
// the port status (no printer port is read here, so the status stays 0).
struct PrnStatus {
    bool (*keyAvailable)() = nullptr;
    int (*readKey)() = nullptr;
    int16_t cancel = 0;
    int16_t portStatus = 0;
};

struct OutDeviceState {
    OutDeviceOps current;
    OutDeviceOps inner; // behind the band device, or the direct device before it is copied
    int boundKind = kBoundNone;
    int tileX = 0; // dots of an enlarged page's sheet
    int tileY = 0;
    // The printer output stream: a file or device while a job writes one, else the bytes are kept
    // here. A file is written as the replacement temporary of its target, which it becomes only
    // once complete; a device is written in place.
    int streamFd = -1;
    std::vector<uint8_t> streamPending; // bytes not yet handed to the descriptor
    std::string streamTemp;             // the replacement being written; empty: in place
    std::string streamTarget;
    std::vector<uint8_t> kept;
    uint64_t streamFlushed = 0; // bytes handed to the descriptor since the stream opened
    // Set when a byte could not be written to the stream: the job's output is incomplete.
    bool writeFailed = false;
    PrnStatus status;
};

// One per program: one print job at a time writes to one output device and its stream.
extern OutDeviceState g_outDevice;
void resetOutDevice();

void setOutDevice(const OutDeviceOps& ops);

// Chooses the current device for the job's print mode (the inner one by the driver name for the
// printer); false with the error set when none can be had.
bool openOutputDev(const char* driverName, int printMode);
void closeOutputDev(int printMode);

// Opens the printer output stream: on a device or pipe as it is, on a file through a replacement
// temporary beside it, so that an old file stays whole until the output is complete. False with
// the error set (a missing directory is error 3, with the path as the error's detail).
bool openPrnStream(const char* path);
bool isPrnStreamOpen();
// Moves the write position of a file output (the fax writer fills in fields behind it); false
// when that failed.
bool seekPrnStream(uint32_t offset);
// Puts complete output in place while the stream stays open (the fax file, which its command
// reads before the stream closes). False (error 53 set unless another error is) when a byte, the
// sync or the rename failed; the target is then as it was.
bool commitPrnStream();
// Where the next byte of the output goes: bytes written since the stream opened, or bytes kept.
uint64_t prnStreamPosition();
// Writes bytes over earlier output, from a position prnStreamPosition gave, in the bytes still
// held or in place in a file. False when that output can no longer be changed (a pipe or a
// device took it, or the write failed); the output is then as it was.
bool overwritePrnStream(uint64_t position, const uint8_t* bytes, std::size_t n);
// Closes the stream. Complete output without a pending error takes its place; anything else is
// removed and an old file stays as it was. False (error 53 set unless another error is) when the
// output did not take its place, so an incomplete file is never taken for finished output.
bool closePrnStream();
// Closes the stream and removes output not yet in place, leaving the error state as it was.
void discardPrnStream();

const char* devBeginJob(const PrnJob* job, PrnCaps* caps);
// Ends the job on the device, then calls the job-end hook: what was kept for the job's pages only
// (rendered pictures spilled to files) is dropped there, whether the job finished or failed.
void devEndJob();
using JobEndHook = void (*)();
void setJobEndHook(JobEndHook hook);
void devBeginPage();
int devEndPage();
void devPutImage(int x, int y, const Bitmap* bitmap);
void devPutBits(int x, int y, int w, int h, const uint8_t* bits, int colour);
void devPutGlyph(TextCode code, const CharShape* shape, int x, int y);
void devPutDot(int x, int y, int colour);
void devDrawLine(int x1, int y1, int x2, int y2, int colour);
bool devIsRectVisible(int x, int y, int w, int h);

// Writes one byte unless an error is set (so a failed or cancelled job stops producing output);
// returns the byte.
int putPrnByte(int c);
// Writes a zero-terminated text whatever the error state.
void putPrnStr(const char* text);
void putPrnBytes(const uint8_t* bytes, int n);

int setPrnStatusKeys(bool (*keyAvailable)(), int (*readKey)());
// Turns a set cancel flag into error 197; a nonzero port status is shown and may set the flag.
void checkPrnStatus();
// Shows the message for the status bits 0x28; false (error 197 set) when the user pressed Esc.
bool askPrnStatus(int status);

} // namespace qel

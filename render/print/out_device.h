// The output-device layer as far as the renderer needs it: the table of device operations that
// printing, fax and picture-file jobs bind, the entry points the device-scaled drawing calls (with
// the tile offset of split printing), and the printer output stream every driver writes into.
#pragma once

#include "core/text_code.h"
#include "ui/bitmap.h"

#include <cstdint>
#include <cstdio>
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

struct OutDeviceState {
    OutDeviceOps current;
    int tileX = 0; // dots of an enlarged page's sheet
    int tileY = 0;
    // The printer output stream: a file while a job writes one, else the bytes are kept here.
    std::FILE* stream = nullptr;
    std::vector<uint8_t> kept;
};

extern OutDeviceState g_outDevice;
void resetOutDevice();

void setOutDevice(const OutDeviceOps& ops);

const char* devBeginJob(const PrnJob* job, PrnCaps* caps);
void devEndJob();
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

} // namespace qel

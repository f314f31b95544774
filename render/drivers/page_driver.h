// The printer-driver framework: the smaller driver interface (`PageDriverOps`) most built-in drivers
// are written against, the glyph identity handed to them, binding a driver by its ".pds" name, the
// generic adapter that puts a page driver behind the device operations, and the print output name.
#pragma once

#include "base/byte_order.h"
#include "gfx/driver_ops.h"
#include "render/print/out_device.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

inline constexpr int kDriverMessageSize = 64;

// The identity of a rendered glyph: the glyph key's seven bytes and the print scales. Drivers that
// cache glyphs compare the first seven bytes.
struct GlyphId {
    uint8_t font = 0;
    uint8_t style = 0;
    uint16_t code = 0;
    uint16_t size = 0;
    uint8_t ratio = 0;
    uint8_t scaleX = 100;
    uint8_t scaleY = 100;
    // Where the bitmap lies from the pen: its left column this many columns right of it, its top
    // row this many rows above the baseline. No part of the identity.
    int32_t xOffset = 0;
    int32_t yOffset = 0;

    // The seven identity bytes in their file order (code and size little-endian).
    std::array<uint8_t, 7> identity() const {
        std::array<uint8_t, 7> bytes{font, style};
        storeLe16(bytes.data() + 2, code);
        storeLe16(bytes.data() + 4, size);
        bytes[6] = ratio;
        return bytes;
    }
};

// What a page driver's begin job is given and reports. The message buffer holds the option text on
// entry, an empty text on success or the driver's refusal.
struct PageDriverJob {
    std::array<char, kDriverMessageSize> message{};
    int optionLength = 0; // bytes of the option block in the message buffer
    int paperKind = 0;
    int paperWidth = 0; // DocUnits
    int paperLength = 0;
    int landscape = 0; // in: requested; out: whether the driver turns the page
    int copies = 1;    // in: requested; out: copies the printer makes
    int dpiX = 0, dpiY = 0;
    int planes = 1;
    int lineGroup = 1;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0; // dots
    int originX = 0, originY = 0;
};

// An EPS file to copy into the printer stream: its bounding box in points, the rectangle its box
// fills and the clip, as inclusive corners, both in driver dots.
struct EpsPlacement {
    const char* path = nullptr;
    double llx = 0, lly = 0, urx = 0, ury = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
};

struct PageDriverOps {
    void* ctx = nullptr;
    void (*kind)(void* ctx, int* kind) = nullptr;
    void (*beginJob)(void* ctx, PageDriverJob* job) = nullptr;
    void (*endJob)(void* ctx) = nullptr;
    void (*beginPage)(void* ctx) = nullptr;
    void (*endPage)(void* ctx) = nullptr;
    void (*line)(void* ctx, int x1, int y1, int x2, int y2, int colour) = nullptr;
    void (*bits)(void* ctx, int x, int y, const uint8_t* rows, int width, int height, int colour) = nullptr;
    void (*image)(void* ctx, int x, int y, uint8_t* const* planes, int width, int height) = nullptr;
    int (*glyphByCode)(void* ctx, int x, int y, const GlyphId* id, int colour) = nullptr;
    void (*glyphImage)(void* ctx, const GlyphId* id, int x, int y, const uint8_t* rows, int width, int height,
                       int colour) = nullptr;
    // Only the drivers of a page language that can run an EPS file have it; false when the file
    // could not be read.
    bool (*embedEps)(void* ctx, const EpsPlacement* eps) = nullptr;
};

// Fills a built-in driver's table: its operations `fns` (those it lacks left null) on its context.
void fillPageDriverOps(PageDriverOps* ops, void* ctx, const PageDriverOps& fns);

// Binds the built-in driver of a ".pds" name (any case) into the table: the bound kind, or 0 with
// error 94 when no such driver is built in.
int bindPrnDriver(OutDeviceOps* table, const char* name);
// Fills the page driver table for an adapter driver name; false for any other name.
bool bindPageDriver(PageDriverOps* ops, const char* name);

// Puts an EPS picture (placed in dots from the drawing origin, as on the screen) into the printer
// stream when the bound driver can embed one, fitted to its rectangle and clipped to the request's
// clip and the current one. False when the driver cannot, or the file could not be read: the
// picture's place then stays empty.
bool embedEpsInPrinterStream(const EpsShowRequest& request);

// The current clip rectangle as inclusive corners in driver coordinates.
void getDriverClip(int* x1, int* y1, int* x2, int* y2);

struct PrnOutNameState {
    std::string fixedName; // from the command line
    bool fixed = false;
    std::string generated; // the last temporary output name this layer made
};
// One per program: the printer output name of the command line and the last one made serve every job.
extern PrnOutNameState g_prnOutName;
void resetPrnOutName();

void setPrnOutName(const char* name);
// The print output file's name: the fixed name when one is in force; otherwise, for the printer and
// fax modes, a new file made exclusively in the temporary directory; the empty text in other modes
// or when no file can be made.
std::string getPrnOutName(int printMode);
// Removes the file only when this layer made it.
void removePrnOutFile(const std::string& name);
// The program is done with a print file this layer made without removing it: a spooler took it,
// or it stays for the user. A later copy of the program leaves it where it is.
void endPrnOutFile(const std::string& name);

} // namespace qel

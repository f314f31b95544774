#include "render/print/out_device.h"

#include "core/error_state.h"
#include "ui/graphics.h"

namespace qel {

OutDeviceState g_outDevice;

void resetOutDevice() {
    g_outDevice = OutDeviceState{};
}

void setOutDevice(const OutDeviceOps& ops) {
    g_outDevice.current = ops;
}

namespace {

OutDeviceOps& dev() {
    return g_outDevice.current;
}

bool hasTile() {
    return g_outDevice.tileX != 0 || g_outDevice.tileY != 0;
}

// Moves one coordinate into the tile: the coordinate itself when it lies beyond the tile's
// start, else the drawing origin (and when that would go negative, the clip as well).
void shiftIntoTile(int& at, int offset, int32_t& origin, int32_t& clip) {
    if (at > offset) {
        at -= offset;
        return;
    }
    origin -= offset;
    if (origin < 0) {
        const int d = -origin;
        origin = 0;
        at -= d;
        clip -= d;
    }
}

// Runs a drawing call with the state shifted into the current tile, then restores the state.
template <class Call>
void inTile(int& x, int& y, Call call) {
    GraphicsState& g = g_graphics;
    const DrawState saved = g.current;
    const DrawState savedViewport = g.docViewport;
    shiftIntoTile(y, g_outDevice.tileY, g.current.originY, g.current.clipY);
    shiftIntoTile(x, g_outDevice.tileX, g.current.originX, g.current.clipX);
    call();
    g.current = saved;
    g.docViewport = savedViewport;
}

} // namespace

const char* devBeginJob(const PrnJob* job, PrnCaps* caps) {
    return dev().beginJob ? dev().beginJob(dev().ctx, job, caps) : nullptr;
}

void devEndJob() {
    if (dev().endJob)
        dev().endJob(dev().ctx);
}

void devBeginPage() {
    if (dev().beginPage)
        dev().beginPage(dev().ctx);
}

int devEndPage() {
    return dev().endPage ? dev().endPage(dev().ctx) : 1;
}

void devPutImage(int x, int y, const Bitmap* bitmap) {
    if (!dev().putImage || !bitmap)
        return;
    if (!hasTile())
        return dev().putImage(dev().ctx, x, y, bitmap);
    const DrawState& c = g_graphics.current;
    if (y + c.originY + bitmap->height <= g_outDevice.tileY || x + c.originX + bitmap->width <= g_outDevice.tileX)
        return;
    inTile(x, y, [&] { dev().putImage(dev().ctx, x, y, bitmap); });
}

void devPutBits(int x, int y, int w, int h, const uint8_t* bits, int colour) {
    if (!dev().putBits)
        return;
    if (!hasTile())
        return dev().putBits(dev().ctx, x, y, w, h, bits, colour);
    const DrawState& c = g_graphics.current;
    if (y + c.originY + h <= g_outDevice.tileY || x + c.originX + w <= g_outDevice.tileX)
        return;
    inTile(x, y, [&] { dev().putBits(dev().ctx, x, y, w, h, bits, colour); });
}

void devPutGlyph(TextCode code, const CharShape* shape, int x, int y) {
    if (!dev().putGlyph)
        return;
    if (!hasTile())
        return dev().putGlyph(dev().ctx, code, shape, x, y);
    inTile(x, y, [&] {
        if (y >= 0 && x + g_graphics.current.originX >= 0)
            dev().putGlyph(dev().ctx, code, shape, x, y);
    });
}

void devPutDot(int x, int y, int colour) {
    if (dev().putDot)
        dev().putDot(dev().ctx, x - g_outDevice.tileX, y - g_outDevice.tileY, colour);
}

void devDrawLine(int x1, int y1, int x2, int y2, int colour) {
    if (!dev().drawLine)
        return;
    if (!hasTile())
        return dev().drawLine(dev().ctx, x1, y1, x2, y2, colour);
    const int startY = y1, startX = x1;
    inTile(x1, y1, [&] {
        y2 -= startY - y1;
        x2 -= startX - x1;
        if ((y1 < 0 && y2 < 0) || (x1 < 0 && x2 < 0))
            return;
        dev().drawLine(dev().ctx, x1, y1, x2, y2, colour);
    });
}

bool devIsRectVisible(int x, int y, int w, int h) {
    if (!dev().isRectVisible)
        return false;
    return dev().isRectVisible(dev().ctx, x - g_outDevice.tileX, y - g_outDevice.tileY, w, h);
}

int putPrnByte(int c) {
    if (g_errorState.code != 0)
        return c;
    const uint8_t byte = static_cast<uint8_t>(c);
    if (g_outDevice.stream)
        std::fputc(byte, g_outDevice.stream);
    else
        g_outDevice.kept.push_back(byte);
    return c;
}

void putPrnStr(const char* text) {
    for (; text && *text; ++text) {
        const uint8_t byte = static_cast<uint8_t>(*text);
        if (g_outDevice.stream)
            std::fputc(byte, g_outDevice.stream);
        else
            g_outDevice.kept.push_back(byte);
    }
}

void putPrnBytes(const uint8_t* bytes, int n) {
    for (int i = 0; i < n; ++i)
        putPrnByte(bytes[i]);
}

} // namespace qel

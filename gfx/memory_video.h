// The memory video driver: a true-colour framebuffer that performs every slot of the video table
// exactly as the X Window driver does on a 24-bit display (same clipping rules, raster operations
// and line pixels), so interface code can be drawn, inspected and compared without a server.
#pragma once

#include "gfx/driver_ops.h"
#include "gfx/pixel_image.h"

#include <array>
#include <cstdint>
#include <map>

namespace qel {

class MemoryVideo {
public:
    // The 16 colours of a PC display as 0xRRGGBB, as a 24-bit X display shows them.
    static const std::array<uint32_t, 16> kPcColours;

    // A window of width x height on a display of displayWidth x displayHeight (the full-screen
    // window's size). planes 4 gives the 16-colour palette, 1 the two-colour one (even colour
    // numbers white, odd black). The window starts black, like the X window.
    explicit MemoryVideo(int width = 800, int height = 600, int planes = 4, int displayWidth = 1024,
                         int displayHeight = 768);
    MemoryVideo(const MemoryVideo&) = delete;
    MemoryVideo& operator=(const MemoryVideo&) = delete;

    // Fills the screen description and the table; what FrontEnd::openVideo calls.
    const char* open(ScreenInfo* info, VideoDriverOps* ops);

    // What the window shows (the image the X driver keeps in its backing pixmap).
    const PixelImage& image() const { return m_window; }
    // The full-screen window's image while it is open.
    const PixelImage& fullScreenImage() const { return m_fullScreen; }
    uint32_t pixel(int x, int y) const { return m_window.contains(x, y) ? m_window.at(x, y) : 0; }
    uint32_t paletteRgb(int colour) const { return m_palette[static_cast<std::size_t>(colour & 15)]; }
    // Colour number at (x, y): the lowest number whose palette entry is that pixel, -1 for none.
    int colourAt(int x, int y) const;
    // Fills the whole window with a colour number, as if it had been drawn so before.
    void clear(int colour);
    // A new window size: the overlap keeps its pixels, the rest is black.
    void resize(int width, int height);

    bool isOpen() const { return m_open; }
    bool isShown() const { return m_shown; }
    bool isFullScreen() const { return m_drawingFullScreen; }
    int windowBackground() const { return m_windowBg; }
    int bellCount() const { return m_bells; }
    int savedAreaCount() const { return static_cast<int>(m_saved.size()); }
    int pointerX() const { return m_pointerX; }
    int pointerY() const { return m_pointerY; }

    // The front end's services beside the table.
    void setWindowBg(int colour) { m_windowBg = colour; }
    void ringBell() { ++m_bells; }
    ScreenSave saveRect(int x, int y, int w, int h);
    void restoreRect(ScreenSave save, int x, int y, int w, int h);
    void freeRect(ScreenSave save);

private:
    struct Clip {
        bool active = false;
        int x = 0, y = 0, w = 0, h = 0;
    };

    PixelImage& target() { return m_drawingFullScreen ? m_fullScreen : m_window; }
    void setGcClip(const DrawState* st);
    bool inClip(int x, int y) const;
    void plot(int x, int y, uint32_t value);
    uint32_t pix(int colour) const { return m_palette[static_cast<std::size_t>(colour & 15)]; }

    int close();
    int show();
    int point(const DrawState* st, int x, int y, int colour);
    int line(const DrawState* st, int x1, int y1, int x2, int y2, int colour);
    int fillRect(const DrawState* st, int x, int y, int w, int h, int colour);
    int xorRect(const DrawState* st, int x, int y, int w, int h);
    int copyArea(const DrawState* st, int dstX, int dstY, int srcX, int srcY, int w, int h);
    int putImage(const DrawState* st, const Bitmap* bitmap, int dstX, int dstY, int srcX, int srcY, int w, int h);
    int putBits(const DrawState* st, const uint8_t* bits, int x, int y, int w, int h);
    int openFullScreen();
    int closeFullScreen();

    friend struct MemoryVideoSlots;

    PixelImage m_window;
    PixelImage m_fullScreen;
    int m_planes;
    int m_displayWidth;
    int m_displayHeight;
    std::array<uint32_t, 16> m_palette{};
    Clip m_clip;
    bool m_open = false;
    bool m_shown = false;
    bool m_drawingFullScreen = false;
    int m_windowBg = 0;
    int m_bells = 0;
    int m_pointerX = 0;
    int m_pointerY = 0;
    ScreenSave m_nextSave = 1;
    std::map<ScreenSave, PixelImage> m_saved;
};

} // namespace qel

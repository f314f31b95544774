/*
 * Decodes the packed picture and draws it in the current viewport. Both showings end in drawLogo,
 * which takes the single stream on a one-plane screen and four colour planes otherwise; unpackLogo
 * picks the stream and unpackLogoStream fills a 9600-byte buffer from it.
 */
#include "ui/help/about_box.h"

#include "core/bridge/help_topic_ids.h"
#include "gfx/bitmap.h"
#include "gfx/graphics.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

std::size_t unpackLogoStream(const uint8_t* data, std::size_t size, bool invert, uint8_t* out) {
    std::memset(out, 0, kLogoPlaneBytes);
    std::size_t written = 0;
    std::size_t column = 0;
    const uint8_t mask = invert ? 0xFF : 0x00;
    for (std::size_t i = 0; i < size && written < kLogoPlaneBytes;) {
        std::size_t count = 1;
        uint8_t value = data[i++];
        if (value >= 0xC0) {
            count = value & 0x3F;
            // A stream that ends right after a count byte stops here, and the bytes not yet
            // written stay 0 even with invert.
            if (i >= size)
                break;
            value = data[i++];
        }
        // A run stops at the end of its row.
        count = std::min<std::size_t>(count, kLogoRowBytes - column);
        // At column 38 a run of 5 writes 2 bytes and drops 3. The cut also keeps the output inside
        // the buffer, whose size is a whole number of rows.
        for (std::size_t k = 0; k < count; ++k)
            out[written++] = value ^ mask;
        column += count;
        if (column == kLogoRowBytes)
            column = 0;
    }
    return written;
}

void unpackLogo(bool onePlane, int plane, uint8_t* out) {
    // Plane 2 gives index 3; the mask keeps the index within the five streams.
    const int index = onePlane ? 0 : 1 + (plane & 3);
    const LogoStream& stream = kLogoImages[static_cast<std::size_t>(index)];
    unpackLogoStream(stream.data, stream.size, !onePlane, out);
}

void drawLogo(bool framed) {
    GraphicsState& g = g_graphics;
    if (framed) {
        const int x = (g.screen.width - kLogoWidth) / 2;
        const int y = (g.screen.height - kLogoHeight) / 2;
        drawShadowRect(x - 1, y - 1, kLogoWidth + 1, kLogoHeight + 1, g.current.fg);
        // The viewport stays set on return, so the picture's corner is now 0, 0.
        setViewport(x, y, kLogoWidth, kLogoHeight);
    }
    if (g.screen.planes == 1) {
        std::vector<uint8_t> bits(kLogoPlaneBytes);
        saveUiColors();
        unpackLogo(true, 0, bits.data());
        vdPutBits(bits.data(), 0, 0, kLogoWidth, kLogoHeight);
        restoreUiColors();
        return;
    }
    Bitmap* bitmap = newBitmap(kBitmapSeparatePlanes, kLogoWidth, kLogoHeight, 4);
    if (!bitmap)
        return;
    for (int p = 0; p < 4; ++p)
        unpackLogo(false, p, bitmapPlane(bitmap, p));
    vdPutImage(bitmap, 0, 0, 0, 0, kLogoWidth, kLogoHeight);
    freeBitmap(bitmap);
}

KeyCode showAboutBox() {
    const GraphicsState& g = g_graphics;
    const int x = (g.screen.width - kLogoWidth) / 2;
    const int y = (g.screen.height - kLogoHeight) / 2;
    openPopup(x - 1, y - 1, x + kLogoWidth, y + kLogoHeight);
    drawLogo(false);
    KeyCode key;
    {
        // The inner scope pops the topic as soon as the key arrives, before the box closes.
        HelpTopicGuard help(help_topic::kAbout);
        key = waitKey();
    }
    closePopup();
    return key;
}

} // namespace qel

// Feeds arbitrary bytes to the HP-GL and Lotus PIC plot drawing (the first byte picks which, the
// second the frame size): every line must come in a document colour 0-7, PIC lines inside the
// space its 16-bit points can reach, and neither may read past the bytes.
#include "objects/plot_draw.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <span>

namespace {

int g_width = 0;
int g_height = 0;
bool g_lotus = false;

void checkLine(void*, int x1, int y1, int x2, int y2, int colour) {
    if (colour < 0 || colour > 7)
        std::abort();
    if (g_lotus) {
        const long long maxX = 65535LL * g_width / qel::kLotusSpaceX + 1;
        const long long minY = -65535LL * g_height / qel::kLotusSpaceY - 1;
        for (const int x : {x1, x2})
            if (x < 0 || x > maxX)
                std::abort();
        for (const int y : {y1, y2})
            if (y < minY || y > g_height)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    g_lotus = data[0] & 1;
    g_width = 100 * (data[1] + 1);
    g_height = 70 * (data[1] + 1);
    qel::PicInput input(std::span<const uint8_t>(data + 2, size - 2));
    const qel::PlotCanvas canvas{nullptr, checkLine, nullptr};
    if (g_lotus)
        qel::drawLotusPic(input, canvas, g_width, g_height);
    else
        qel::drawHpglPlot(input, canvas, g_width, g_height);
    if (input.tell() > size - 2)
        std::abort();
    return 0;
}

#include "render/drivers/ps_driver_internal.h"

#include "render/drivers/raster_coders.h"
#include "render/print/fax_tiff.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qel::postscript {

namespace {

// A budget that lets a coding grow as large as it must.
constexpr std::size_t kNoBudget = SIZE_MAX;

// Rows of a bitmap coded two-dimensionally, each against the one above it, into `coded`. With a
// `budget` of bytes for the whole bitmap, the coding is given up (false) as soon as the rows coded
// so far pass their share of it by more than a row's plain bytes: a dithered photograph, which
// codes to about twice its plain bytes, is given up within its first rows.
bool faxCodeRows(const uint8_t* rows, int width, int height, std::size_t budget, std::vector<uint8_t>& coded) {
    coded.clear();
    FaxBitWriter bits;
    bits.setSink([](void* ctx, uint8_t byte) { static_cast<std::vector<uint8_t>*>(ctx)->push_back(byte); }, &coded);
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    const uint8_t* above = nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows + rowBytes * static_cast<std::size_t>(y);
        codeFaxRow2D(bits, above, row, width);
        if (budget != kNoBudget) {
            const std::size_t share = budget * static_cast<std::size_t>(y + 1) / static_cast<std::size_t>(height);
            if (coded.size() > budget || coded.size() > share + rowBytes)
                return false;
        }
        above = row;
    }
    bits.flush();
    return coded.size() <= budget;
}

// The byte that ends run-length coded data.
constexpr uint8_t kRunLengthEnd = 128;

} // namespace

void putText(const char* text) {
    putPrnStr(text);
}

void putNum(long value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    putPrnStr(buffer);
}

void putLine(const char* text) {
    putPrnStr(text);
    putPrnStr("\n");
}

// Points of a dot count at the driver's resolution, with four decimals where needed.
void putPoints(const PsDriver& d, long dots) {
    char buffer[32];
    const long scaled = dots * 72 * 10000 / d.dpi;
    if (scaled % 10000 == 0)
        std::snprintf(buffer, sizeof buffer, "%ld", scaled / 10000);
    else
        std::snprintf(buffer, sizeof buffer, "%ld.%04ld", scaled / 10000, scaled % 10000);
    putPrnStr(buffer);
}

void putHex(const uint8_t* bytes, long n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "<";
    text.reserve(static_cast<std::size_t>(n * 2 + n / kHexBytesPerLine + 4));
    for (long i = 0; i < n; ++i) {
        if (i % kHexBytesPerLine == 0)
            text += '\n';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    text += "\n>";
    putText(text.c_str());
}

// ASCII85 as a Level 2 string: four bytes become five digits of base 85 from '!', four zero bytes
// a 'z', and a last group of n bytes n + 1 digits. No line of it begins with '%', which a document
// reader would take for a comment.
void putAscii85(const uint8_t* bytes, std::size_t n) {
    std::string text = "<~";
    std::size_t lineStart = text.size();
    auto put = [&](char c) {
        if (text.size() - lineStart >= kHexBytesPerLine * 2) {
            text += '\n';
            lineStart = text.size();
            if (c == '%')
                text += ' ';
        }
        text += c;
    };
    text.reserve(n * 5 / 4 + n / (kHexBytesPerLine * 2) + 8);
    for (std::size_t at = 0; at < n; at += 4) {
        const std::size_t k = std::min<std::size_t>(4, n - at);
        uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i)
            group = group << 8 | (i < k ? bytes[at + i] : 0u);
        if (k == 4 && group == 0) {
            put('z');
            continue;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + group % 85);
            group /= 85;
        }
        for (std::size_t i = 0; i <= k; ++i)
            put(digits[i]);
    }
    text += "~>";
    putText(text.c_str());
}

std::vector<uint8_t> faxCodedGlyph(const PendingGlyph& glyph) {
    std::vector<uint8_t> coded;
    faxCodeRows(glyph.bits.data(), glyph.width, glyph.height, kNoBudget, coded);
    return coded;
}

// Writes a Level 2 bitmap's string in the smallest of three codings: its plain bytes, run-length
// coded (as a wide white area or a rule codes well) or fax-coded (as line art or a picture of few
// changes does); a dithered photograph codes well in neither and goes plain. Gives the prolog
// procedure that decodes the string, to follow the bitmap's width and height: " DF", " DR" or none.
const char* putLevel2Bitmap(const uint8_t* rows, int width, int height) {
    const std::size_t plain = static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height);
    std::vector<uint8_t> runs;
    packBitsEncode(rows, plain, runs);
    runs.push_back(kRunLengthEnd);
    std::vector<uint8_t> fax;
    if (faxCodeRows(rows, width, height, std::min(plain, runs.size()) - 1, fax)) {
        putAscii85(fax.data(), fax.size());
        return " DF";
    }
    if (runs.size() < plain) {
        putAscii85(runs.data(), runs.size());
        return " DR";
    }
    putAscii85(rows, plain);
    return "";
}

void setGrey(PsDriver& d, int colour) {
    const int index = ((colour % 8) + 8) % 8;
    if (index == d.grey)
        return;
    putNum(index);
    putLine(" G");
    d.grey = index;
}

void putLandscapeTurn(const PsDriver& d) {
    if (!d.landscape)
        return;
    putLine("pageHeight 72 mul devRes div 0 translate");
    putLine("90 rotate");
}

} // namespace qel::postscript

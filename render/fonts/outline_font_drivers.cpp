/*
 * Supplies the operation tables of the two built-in outline font drivers and binds them to their
 * file names. Both tables share the header reading, closing, stored bitmaps and preloading, and
 * differ in opening and rendering. Opening settles how glyph programs are to be read, from the
 * scramble name in the file: driver A records the answer in the style's driverWord, which renderA
 * reads later, while driver B refuses files with another name. A style must therefore be opened by
 * the same driver that renders it.
 */
#include "render/fonts/outline_font_drivers.h"

#include "render/fonts/font_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

using namespace fontfile;

// The comparison covers all kNameSize bytes, so the wanted name is first brought to that fixed
// form; bytes after the visible name count as well.
bool scrambleNameIs(const std::array<uint8_t, kNameSize>& name, const char* wanted) {
    const FontName padded = makeFontName(wanted);
    return std::memcmp(name.data(), padded.data(), kNameSize) == 0;
}

bool isZero(const std::array<uint8_t, kNameSize>& name) {
    return std::all_of(name.begin(), name.end(), [](uint8_t b) { return b == 0; });
}

void shutDownNothing(FontDriver*) {}

// Opens the style's file and reads its header; the file is closed again in any case.
int openAndReadHeader(FontStyle* style, const char* familyName) {
    const int fd = openStyleFile(style);
    if (fd < 0)
        return kFontNotFound;
    const int result = readFontHeader(fd, style, familyName);
    ::close(fd);
    return result;
}

// The entries set here serve both drivers, so a change to one of them affects files of either
// kind.
void fillOperations(FontDriver* driver, int (*open)(FontStyle*, const char*),
                    bool (*render)(FontStyle*, TextCode, int, int, int, int*, GlyphImage*, int*)) {
    driver->shutDown = shutDownNothing;
    driver->openFontFile = open;
    driver->closeTypeface = closeFontFile;
    driver->getStoredBitmap = getStoredFontBitmap;
    driver->renderGlyph = render;
    driver->preload = preloadFontSize;
}

} // namespace

const char* initDriverA(FontDriver* driver) {
    fillOperations(driver, openFileA, renderA);
    return nullptr;
}

const char* initDriverB(FontDriver* driver) {
    fillOperations(driver, openFileB, renderB);
    return nullptr;
}

void registerOutlineFontDrivers() {
    // Each name is tested on its own, so an existing binding for one does not keep the other from
    // being registered.
    auto bound = [](const char* fileName) {
        return std::any_of(g_fontMgr.builtinDrivers.begin(), g_fontMgr.builtinDrivers.end(),
                           [&](const BuiltinFontDriver& d) { return d.fileName == fileName; });
    };
    if (!bound(kDriverFileA))
        registerBuiltinFontDriver(kDriverFileA, initDriverA);
    if (!bound(kDriverFileB))
        registerBuiltinFontDriver(kDriverFileB, initDriverB);
}

int openFileA(FontStyle* style, const char* familyName) {
    const int result = openAndReadHeader(style, familyName);
    if (result == kFontOk) {
        const auto name = getFontScrambleName(style);
        // An all-zero name means plain glyph programs. An unfamiliar name does not fail the
        // opening, because the file's stored bitmaps can still be used.
        style->driverWord = isZero(name)                           ? kScrambleNone
                            : scrambleNameIs(name, kScrambleNameA) ? kScrambleWithA
                                                                   : kScrambleUnknown;
    }
    return result;
}

int openFileB(FontStyle* style, const char* familyName) {
    int result = openAndReadHeader(style, familyName);
    if (result == kFontOk && !scrambleNameIs(getFontScrambleName(style), kScrambleNameB)) {
        // The header has been read into the style by now, so the style is closed before the
        // refusal is returned.
        closeFontFile(style);
        result = kFontOtherProduct;
    }
    return result;
}

// The style bits are ignored and so come back unchanged, which leaves every missing effect to
// synthStyle. Returning false for an unknown scrambling lets renderGlyphFor go on to the stored
// bitmaps; a null descrambler goes with programs that are not scrambled.
bool renderA(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int ratio, int*, GlyphImage* out,
             int* glyphFlags) {
    if (style->driverWord == kScrambleUnknown)
        return false;
    return renderFontOutline(style, code, outlineIndex, pixelSize, ratio, out, glyphFlags,
                             style->driverWord == kScrambleWithA ? descramblerA : nullptr);
}

// Needs no selector, since openFileB lets only files with driver B's scramble name through.
bool renderB(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int ratio, int*, GlyphImage* out,
             int* glyphFlags) {
    return renderFontOutline(style, code, outlineIndex, pixelSize, ratio, out, glyphFlags, descramblerB);
}

// kScrambleA belongs with kScrambleNameA: the name test in openFileA decides whether renderA
// passes this function on, so the two constants must change together.
int descramblerA(uint8_t* bytes, std::size_t n) {
    unscrambleBytes(bytes, n, kScrambleA);
    return 1;
}

int descramblerB(uint8_t* bytes, std::size_t n) {
    unscrambleBytes(bytes, n, kScrambleB);
    return 1;
}

} // namespace qel

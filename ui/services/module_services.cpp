/*
 * Gives modules Hangul code conversion, the scrap as flat 16-bit text, a temporary change of the
 * drawing colours and the Hanja list. The scrap functions translate between a module's array and
 * the program's paragraph ring in either direction. setDrawColors and svcRestoreColors share one
 * saved set of colours, filled only while a module runs and used up by the restore.
 */
#include "ui/services/module_services.h"

#include "base/code_conv.h"
#include "core/ctrl_codes.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "gfx/graphics.h"
#include "ui/lang/hanja_list.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/screen_colours.h"

#include <array>

namespace qel {

namespace {

// What setDrawColors overwrites, taken together so it can go back together; the values mean
// something only while saved is true.
struct SavedColours {
    bool saved = false;
    int fg = 0;
    int bg = 0;
    int defaultFg = 0;
    int defaultBg = 15;
    std::array<uint8_t, 16> map{};
};
// One per program: the screen is one, and an add-on module's colour changes are undone from here.
SavedColours g_savedColours;

} // namespace

uint16_t svcConvHangulCode(uint16_t code, int direction) {
    if (direction == kKsToJohab)
        return ksToJohab(code);
    return direction == kJohabToKs ? johabToKs(code) : code;
}

// Bad arguments are refused before the ring is cleared, so the old scrap survives them. With n = 0
// the scrap simply becomes empty.
int svcPutScrapText(const TextCode* text, int n) {
    ParaNode* ring = getScrapRing();
    if (!ring || n < 0 || (n > 0 && !text))
        return -1;
    clearParaRing(ring, kOwnerScrap);
    int start = 0;
    while (start < n) {
        int end = start;
        int chars = 0;
        while (end < n && text[end] != kParaEndCode) {
            chars += text[end] >= 32;
            ++end;
        }
        // The first pass counts what will be kept so the node gets its size at once: A, 13, B
        // gives two paragraphs of 1 + 1 units.
        ParaNode* para = newParaNode(chars + 1, 1, false);
        if (!para)
            return -1;
        TextCode* out = paraText(para);
        for (int i = start; i < end; ++i)
            if (text[i] >= 32)
                *out++ = text[i];
        para->flags = 0;
        para->charShape = 0;
        // ring is the list's anchor and ring->prev its last paragraph, so this appends and keeps
        // the text's order.
        linkParaAfter(ring->prev, para);
        start = end + 1;
    }
    return n;
}

int svcGetScrapText(TextCode* buffer, int n) {
    if (n <= 0 || !buffer || !g_scrap.ring)
        return 0;
    int written = 0;
    for (const ParaNode* para = g_scrap.ring->next; para != g_scrap.ring && written < n; para = para->next) {
        const TextCode* text = paraText(para);
        // Steps by whole codes, so a control code several units long gives one blank and its inner
        // units are not read as characters.
        for (int i = 0; i < para->length && written < n; i += getCodeLength(text[i])) {
            if (text[i] == kParaEndCode)
                buffer[written++] = kParaEndCode;
            else
                buffer[written++] = isCtrlCode(text[i]) ? TextCode{' '} : text[i];
        }
    }
    return written;
}

void setDrawColors(int foreground, int background) {
    GraphicsState& g = g_graphics;
    ScreenColours& colours = g_screenColours;
    if (g_uiScreen.moduleRunning) {
        // Only one set is kept: a second call while the module runs saves the colours of the
        // first.
        g_savedColours =
            SavedColours{true, g.current.fg, g.current.bg, g.defaultState.fg, g.defaultState.bg, colours.map};
    }
    g.current.fg = foreground;
    g.current.bg = background;
    g.defaultState.fg = foreground;
    g.defaultState.bg = background;
    colours.map[0] = static_cast<uint8_t>(foreground);
    colours.map[7] = colours.map[15] = static_cast<uint8_t>(background);
}

void resetModuleServices() {
    g_savedColours = SavedColours{};
}

void svcRestoreColors() {
    if (!g_savedColours.saved)
        return;
    GraphicsState& g = g_graphics;
    g.current.fg = g_savedColours.fg;
    g.current.bg = g_savedColours.bg;
    g.defaultState.fg = g_savedColours.defaultFg;
    g.defaultState.bg = g_savedColours.defaultBg;
    g_screenColours.map = g_savedColours.map;
    // A second restore without a new setDrawColors does nothing.
    g_savedColours.saved = false;
}

int svcPickHanjaForWord(TextCode* text, int end, int inDocument) {
    if (!text || end < 0)
        return -1;
    return pickHanjaForWord(text, end, inDocument != 0);
}

} // namespace qel

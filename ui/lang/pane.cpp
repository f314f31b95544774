/*
 * Draws, measures and scrolls text in rectangular panes, with the pen, glyph key, colours and line
 * metrics held in one shared g_paneState. Markup codes in the text change that state, and the
 * glyphs after them take their family, style and colour from it. Measuring and drawing fill the
 * same glyph key, so widths follow the attribute in force at the time of the call. initPaneFonts
 * has to run before text is drawn, since it finds and opens the two font families of each language
 * group. The file also keeps arrays with their capacity stored in front of the elements.
 */
#include "ui/lang/pane.h"

#include "base/johab_literal.h"
#include "base/memory.h"
#include "gfx/graphics.h"
#include "lang/dict/compressed_dict_format.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "ui/help/help_topics.h"

#include <algorithm>

namespace qel::pane {

using namespace qel::literals;

PaneState g_paneState;

Point addPoints(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}

Point subPoints(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}

// Both coordinates must hold, so this is not the opposite of pointAtMost: (5,1) against (3,3)
// fails both tests.
bool pointAtLeast(Point p, Point q) {
    return p.x >= q.x && p.y >= q.y;
}

bool pointAtMost(Point p, Point q) {
    return p.x <= q.x && p.y <= q.y;
}

namespace {

// The three header words, padded so that the elements after it keep the heap's alignment (a line
// table holds pointers).
struct alignas(16) CountedHeader {
    int32_t elementSize;
    int32_t capacity;
    int32_t unused;
};
static_assert(sizeof(CountedHeader) == 16);

// Valid only for a pointer that newCountedArray returned, because the header is found by stepping
// back its fixed size.
const CountedHeader* headerOf(const void* elements) {
    return reinterpret_cast<const CountedHeader*>(static_cast<const char*>(elements) - sizeof(CountedHeader));
}

// Text colour, glyph attribute and second family per markup attribute.
struct MarkupStyle {
    int colour;
    uint8_t glyphAttribute;
    bool gothic;
};
constexpr std::array<MarkupStyle, 8> kMarkupStyles = {{
    {0, 0, false},
    {9, 0, true},
    {12, 0, true},
    {9, 0, false},
    {8, 0, true},
    {8, 0x20, false}, // superscript
    {9, 0x02, true},  // bold
    {7, 0, true},
}};
// 29 & 7 is 5, the superscript's slot in the table, so applyMarkupCode must test for this code
// before it looks there.
constexpr TextCode kSubscriptMarkup = 29;
// Lies above the three attribute bits, so the family and the attribute share one field.
constexpr int kGothicFlag = 0x80;

bool isCapital(TextCode c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

// The OR makes the capacity at least count and never below 16: 0 gives 16, 5 gives 21, 40 gives
// 56. Returns null when the allocation fails; otherwise the pointer is past the header and must be
// released with freeCountedArray, not freeMem.
void* newCountedArray(int count, int elementSize) {
    const int capacity = count | 16;
    void* block =
        allocMem(sizeof(CountedHeader) + static_cast<std::size_t>(capacity) * static_cast<std::size_t>(elementSize));
    if (!block)
        return nullptr;
    auto* header = static_cast<CountedHeader*>(block);
    *header = {elementSize, capacity, 0};
    return header + 1;
}

void freeCountedArray(void* elements) {
    if (elements)
        freeMem(const_cast<CountedHeader*>(headerOf(elements)));
}

int countedArrayCapacity(const void* elements) {
    return elements ? headerOf(elements)->capacity : 0;
}

// Takes a size but stores the opposite corner in screen coordinates: origin (10,20) with size
// (100,50) ends at (110,70).
Pane::Pane(Point origin, Point size, int colourIndex, void* ownerPointer)
    : topLeft(origin), bottomRight(addPoints(origin, size)), owner(ownerPointer),
      colour(static_cast<uint8_t>(colourIndex)) {}

void Pane::redraw() {
    PaneState& s = g_paneState;
    vdFillRect(topLeft.x, topLeft.y, width(), height(), colour);
    s.update.right = width();
    s.update.bottom = height();
    drawContents(s.update);
}

// A pane drawn in full no longer needs its scrolled band, so the record that scrollPane left for
// it is dropped here.
void Pane::drawContents(const PaneRect&) {
    if (g_paneState.lastScrolled == this)
        g_paneState.lastScrolled = nullptr;
}

// Lies two pixels outside the pane on each side, hence the 4 added to width and height, so filling
// the pane leaves the frame alone.
void Pane::drawFrame() {
    drawRect(topLeft.x - 2, topLeft.y - 2, width() + 4, height() + 4, g_graphics.current.fg);
}

void Pane::activate() {
    g_paneState.active = this;
}

void Pane::onChar(TextCode) {}

int Pane::onKey(int) {
    return kNotHandled;
}

void Pane::onMouse(int, Point) {}

void Pane::placeCaret() {}

// Also puts the font indexes back to their defaults, so initPaneFonts must run again before text
// is drawn.
void resetPaneState() {
    g_paneState = PaneState{};
    setPaneFontSize(17);
}

int initPaneFonts() {
    PaneState& s = g_paneState;
    for (int group = kLanguageCount - 1; group >= 0; --group) {
        const auto g = static_cast<std::size_t>(group);
        // A negative index, for a family the group does not have, becomes font 0, so the index
        // always fits the unsigned byte's lower end.
        const int myeongjo = std::max(findFontIndex("명조"_jh, group), 0);
        const int gothic = std::max(findFontIndex("고딕"_jh, group), 0);
        s.myeongjo[g] = static_cast<uint8_t>(myeongjo);
        s.gothic[g] = static_cast<uint8_t>(gothic);
        OpenFont0(myeongjo, group);
        OpenFont0(gothic, group);
    }
    setPaneFontSize(s.fontSize);
    s.colourScreen = g_graphics.screen.planes > 1;
    s.key.ratio = 100;
    return 1;
}

// The metrics use integer division: size 17 gives a line height of 20, a baseline of 14 and a half
// cell of 8.
void setPaneFontSize(int size) {
    PaneState& s = g_paneState;
    s.fontSize = size;
    s.lineHeight = size + size / 5;
    s.baseline = size - size / 5;
    s.halfCell = size / 2;
    s.key.size = static_cast<int16_t>(size);
    s.key.ratio = 100;
}

// Copies the current foreground, so set that colour before calling this.
void resetPaneAttr() {
    PaneState& s = g_paneState;
    s.attribute = 0;
    s.key.style = 0;
    s.textColour = g_graphics.current.fg;
}

bool isPaneMarkup(TextCode code) {
    return isMarkupCode(g_dictModeState.mode, code);
}

TextCode paneEndCode() {
    return endCodeOf(g_dictModeState.mode);
}

// Sets the style for the text that follows and returns how far the pen must move. Bit 3 asks for
// half a cell: code 26 is attribute 2 with that bit set, so it gives colour 12, the gothic family
// and a half-cell gap. The subscript returns 0 although its bit 3 is set.
int applyMarkupCode(TextCode code) {
    PaneState& s = g_paneState;
    const int attribute = code & 7;
    s.attribute = attribute;
    if (code == kSubscriptMarkup) {
        s.key.style = 0x40;
        s.textColour = s.colourScreen ? 8 : 0;
        return 0;
    }
    const MarkupStyle& style = kMarkupStyles[static_cast<std::size_t>(attribute)];
    s.textColour = style.colour;
    s.key.style = style.glyphAttribute;
    // Without colours the text is drawn in 0, and attributes 1 to 3 are told apart by glyph style
    // instead; 4 to 7 keep the style from the table.
    if (!s.colourScreen) {
        s.textColour = 0;
        if (attribute <= 3)
            s.key.style = static_cast<uint8_t>(attribute);
    }
    if (style.gothic)
        s.attribute |= kGothicFlag;
    return code & 8 ? s.halfCell : 0;
}

namespace {

// Fills the glyph key for a code in the attribute's family.
void setGlyphKey(TextCode code) {
    // Leaves key.style as applyMarkupCode or resetPaneAttr set it. The clamp keeps the language
    // group inside the font tables.
    PaneState& s = g_paneState;
    const auto group = static_cast<std::size_t>(std::clamp(getCodeLang(code), 0, kLanguageCount - 1));
    s.key.code = code;
    s.key.font = s.attribute & kGothicFlag ? s.gothic[group] : s.myeongjo[group];
    s.key.size = static_cast<int16_t>(s.fontSize);
    s.key.ratio = 100;
}

} // namespace

int accentRaise(TextCode accent, TextCode previous) {
    const bool high = (accent >= 0x4A0 && accent <= 0x4BF) || (accent >= 0x4E0 && accent <= 0x4FF);
    return high && isCapital(previous) ? g_paneState.lineHeight / 8 : 0;
}

// Codes up to 23 take no room, 24 to 32 take half a cell, and combining accents take none because
// they sit on the glyph before. The rest are measured in the current attribute's font, which
// overwrites the shared glyph key.
int paneCharWidth(TextCode code) {
    if (code <= 23)
        return 0;
    if (code <= 32)
        return g_paneState.halfCell;
    if (isCombiningAccent(code))
        return 0;
    setGlyphKey(code);
    return getGlyphKeyWidth(&g_paneState.key);
}

int paneTextWidth(const TextCode* text, int n) {
    int width = 0;
    for (int i = 0; i < n && text[i]; ++i)
        width += paneCharWidth(text[i]);
    return width;
}

void drawPaneGlyph(const TextCode* p) {
    PaneState& s = g_paneState;
    const TextCode code = *p;
    if (code == ' ') {
        s.penX += paneCharWidth(code);
        return;
    }
    setGlyphKey(code);
    const GlyphImage* glyph = getCachedGlyph(&s.key);
    if (!glyph->bits)
        return;
    DrawState& st = g_graphics.current;
    const DrawState saved = st;
    st.fg = s.textColour;
    st.mode = kDrawTransparent;
    // The pen already stands past the base glyph, so its width is taken off again: pen 100, base
    // width 10 and accent width 4 give x = 93, centred on 95. Pen and previous glyph stay
    // unchanged, so a second accent lands on the same base.
    if (isCombiningAccent(code)) {
        // Centred over the glyph before, raised over a capital when the accent sits high.
        const int x = s.penX + (s.previousWidth - glyph->width) / 2 - s.previousWidth;
        const int y = s.penY - accentRaise(code, s.previousCode);
        vdPutBits(glyph->bits, x, y - glyph->yOffset, glyph->width, glyph->height);
        st = saved;
        return;
    }
    vdPutBits(glyph->bits, s.penX + glyph->xOffset, s.penY - glyph->yOffset, glyph->width, glyph->height);
    st = saved;
    const int width = paneCharWidth(code);
    s.previousCode = code;
    s.previousWidth = width;
    s.penX += width;
}

// Markup codes are skipped without being applied, so the whole text keeps the attribute in force
// at the call.
void drawPaneTextClipped(const TextCode* text, int right) {
    PaneState& s = g_paneState;
    const int blank = paneCharWidth(' ');
    for (const TextCode* p = text; *p && s.penX < right - blank; ++p)
        if (!isPaneMarkup(*p))
            drawPaneGlyph(p);
}

void drawPaneLine(const TextCode* text, int n, TextCode startAttr) {
    // startAttr is the markup in force where the line begins, 0 to keep the current one. Its
    // returned gap is ignored, so the line starts at the pen.
    PaneState& s = g_paneState;
    if (startAttr)
        applyMarkupCode(startAttr);
    for (int i = 0; i < n && text[i]; ++i) {
        if (isPaneMarkup(text[i]))
            s.penX += applyMarkupCode(text[i]);
        else if (text[i] != kMoreTextCode && text[i] != paneEndCode())
            drawPaneGlyph(text + i);
    }
}

// Replaces the topic on top of the help stack; with an empty stack or a depth beyond the table
// nothing changes.
void setPaneHelpTopic(int topic) {
    HelpTopicState& h = g_helpTopics;
    if (h.depth > 0 && h.depth <= kHelpTopicDepth)
        h.topics[static_cast<std::size_t>(h.depth - 1)] = topic;
}

// A positive delta moves the picture up: with height 100 and delta 20, rows 20 to 99 go to 0 to
// 79, and 80 to 99 are filled. A negative one moves it down and fills the top. For 0 or a delta of
// the full height or more, all is filled and the height is returned, which tells the caller to
// redraw everything.
int scrollRect(Point origin, Point size, int colour, int delta) {
    if (delta > 0 && delta < size.y) {
        vdCopyArea(origin.x, origin.y, origin.x, origin.y + delta, size.x, size.y - delta);
        vdFillRect(origin.x, origin.y + size.y - delta, size.x, delta, colour);
        return delta;
    }
    if (delta < 0 && -delta < size.y) {
        vdCopyArea(origin.x, origin.y - delta, origin.x, origin.y, size.x, size.y + delta);
        vdFillRect(origin.x, origin.y, size.x, -delta, colour);
        return delta;
    }
    vdFillRect(origin.x, origin.y, size.x, size.y, colour);
    return size.y;
}

// Moves the pixels and records in s.band, relative to the pane, the strip that still needs
// drawing; the text itself is not drawn here. At height 100, delta 20 leaves the band 80 to 100
// and delta -20 leaves 0 to 20.
int scrollPane(Pane& pane, int delta) {
    PaneState& s = g_paneState;
    const int height = pane.height();
    const int result = scrollRect(pane.topLeft, {pane.width(), height}, pane.colour, delta);
    s.lastScrolled = &pane;
    s.band.left = 0;
    s.band.right = pane.width();
    if (delta == 0 || result == height) {
        s.band.top = 0;
        s.band.bottom = height;
    } else if (result > 0) {
        s.band.top = height - result;
        s.band.bottom = height;
    } else {
        s.band.top = 0;
        s.band.bottom = -result;
    }
    return 1;
}

void clearPaneArea(Pane& pane, Point offset, Point size) {
    const Point at = addPoints(pane.topLeft, offset);
    vdFillRect(at.x, at.y, size.x, size.y, pane.colour);
}

// Drawn with XOR, so a second call on the same row restores it; y counts from the pane's top.
void invertPaneRow(Pane& pane, int y) {
    vdXorRect(0, pane.topLeft.y + y, pane.width(), g_paneState.lineHeight);
}

} // namespace qel::pane

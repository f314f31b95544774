// Panes: rectangular parts of the dictionary window that draw themselves, take keys, characters
// and mouse events, and show a caret. They share one drawing state (`g_paneState`): the pen, the
// font size, the markup attribute in force and the caret. Pane text is 16-bit codes with inline
// markup codes (their range and the code that ends a text follow the key mode of the dictionary
// opened last), drawn in two families, Myeongjo and Gothic.
#pragma once

#include "base/text_code.h"
#include "render/fonts/glyph_types.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel::pane {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

Point addPoints(Point a, Point b);
Point subPoints(Point a, Point b);
bool pointAtLeast(Point p, Point q);
bool pointAtMost(Point p, Point q);

// A heap array whose header {element size, capacity, unused} lies before the elements; callers
// keep the count of elements in use themselves. The capacity is the count with bit 4 set (10 gives
// 26, 50 stays 50). Null when memory runs out.
void* newCountedArray(int count, int elementSize);
void freeCountedArray(void* elements);
int countedArrayCapacity(const void* elements);

struct PaneRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline constexpr int kNotHandled = 2147483647; // INT_MAX: onKey left the key alone
inline constexpr int kMouseClick = 4098;
inline constexpr int kMouseChange = 4102;
inline constexpr TextCode kFieldEndSymbol = 0x21E9;

class Pane {
public:
    Pane(Point origin, Point size, int colour, void* owner);
    virtual ~Pane() = default;
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    virtual void redraw();
    virtual void drawContents(const PaneRect& rect);
    virtual void drawFrame();
    virtual void activate();
    virtual void onChar(TextCode code);
    virtual int onKey(int key);
    virtual void onMouse(int event, Point point);
    virtual void placeCaret();

    int width() const { return bottomRight.x - topLeft.x; }
    int height() const { return bottomRight.y - topLeft.y; }

    Point topLeft;
    Point bottomRight; // exclusive
    void* owner = nullptr;
    uint8_t colour = 0;
};

// The drawing state all panes share.
struct PaneState {
    PaneRect band;                // the strip the last scroll uncovered, pane-relative
    Pane* lastScrolled = nullptr; // its pane; the window's loop paints the band after each key
    int caretX = 0;
    int caretY = 0;
    int caretWidth = 0;
    int penX = 0;
    int penY = 0; // the baseline
    int fontSize = 17;
    int lineHeight = 17 + 17 / 5;
    int baseline = 17 - 17 / 5;
    int halfCell = 17 / 2;
    PaneRect update;
    Pane* active = nullptr;
    bool colourScreen = true;
    int attribute = 0; // 0-7, plus 0x80 when it selects the Gothic family
    int textColour = 0;
    GlyphKey key{};
    std::array<uint8_t, kLanguageCount> myeongjo{};
    std::array<uint8_t, kLanguageCount> gothic{};
    TextCode previousCode = 0;
    int previousWidth = 0;
};

// One per program: the dictionary window's panes draw through one shared pen, caret and font.
extern PaneState g_paneState;

// Everything back to the state at program start (font size 17, no active pane).
void resetPaneState();

// Looks the two families up and opens them, sets the font size and the colour flag; 1.
int initPaneFonts();
void setPaneFontSize(int size);
void resetPaneAttr();
// Applies a markup code; the pen advance it asks for (half a cell for codes with bit 3 set).
int applyMarkupCode(TextCode code);

// The markup codes and the end code of the key mode of the dictionary opened last.
bool isPaneMarkup(TextCode code);
TextCode paneEndCode();
inline bool isCombiningAccent(TextCode code) {
    return code >= 1184 && code <= 1279;
}

// How many pixels an accent is raised over the code before it: the high accents over a capital.
int accentRaise(TextCode accent, TextCode previous);

int paneCharWidth(TextCode code);
int paneTextWidth(const TextCode* text, int n);
// Draws the code at the pen and advances it; accents sit over the glyph before.
void drawPaneGlyph(const TextCode* p);
void drawPaneTextClipped(const TextCode* text, int right);
void drawPaneLine(const TextCode* text, int n, TextCode startAttr);

// Makes the topic the help topic on top (the window pushed one when it opened).
void setPaneHelpTopic(int topic);

int scrollRect(Point origin, Point size, int colour, int delta);
int scrollPane(Pane& pane, int delta);
void clearPaneArea(Pane& pane, Point offset, Point size);
void invertPaneRow(Pane& pane, int y);

} // namespace qel::pane

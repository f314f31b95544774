// Text views of the dictionary window: `TextView` word-wraps a long text with markup into a line
// table and scrolls it by lines and pages, asking its owner for more text past what is loaded;
// `ListView` is a list of short items with a highlight bar; `TextBrowser` adds a character caret
// that moves by characters and English words and a search.
#pragma once

#include "ui/lang/pane.h"

#include <cstdint>

namespace qel::pane {

struct LineEntry {
    const TextCode* start = nullptr; // into the text its owner keeps
    int32_t length = 0;
    int32_t indent = 0;
    TextCode startAttr = 0; // the markup code in force at the line's start
};

inline constexpr TextCode kTextStartAttr = 22;
// Items of a list live in slots of this many codes (21 and the 0 that ends them).
inline constexpr int kItemSlot = 22;
inline constexpr int kItemIndent = 40;

class TextView : public Pane {
public:
    TextView(Point origin, Point size, int colour, void* owner, int lineCapacity);
    ~TextView() override;

    void drawContents(const PaneRect& rect) override;
    int onKey(int key) override;
    void onMouse(int event, Point point) override;
    virtual int setColumn(int col);
    virtual int setLine(int line);
    virtual int fetchMore(int n);

    int capacity() const { return countedArrayCapacity(lines); }
    const LineEntry& line(int k) const { return lines[k]; }

    LineEntry* lines = nullptr; // null when it could not be allocated
    int lineCount = 0;
    int topLine = 0;
    int caretColumn = 0;
    int caretLine = 0;
    int visibleRows = 0;
    int topMargin = 2;
};

class ListView : public TextView {
public:
    ListView(Point origin, Point size, int colour, void* owner, int lineCapacity);
    ~ListView() override;

    void drawContents(const PaneRect& rect) override;
    void activate() override;
    int onKey(int key) override;
    void onMouse(int event, Point point) override;

    Pane* previous = nullptr; // active before the list popped up
    TextCode* items = nullptr;
    int itemCapacity = 0;
    Point popupOrigin;
};

class TextBrowser : public TextView {
public:
    using TextView::TextView;

    void activate() override;
    int onKey(int key) override;
    int setColumn(int col) override;
    int setLine(int line) override;
};

// True for codes that end a word: blanks, control and half-cell markup codes and everything but
// letters, Hangul syllables, a few Latin letters, accents and the mode's other markup codes.
bool isBreakCode(TextCode code);

// Where a line starting at p ends within room pixels.
const TextCode* breakLine(const TextCode* p, int room, TextCode& carried);
// Wraps the text into the view's table from startLine (0: a new text, which starts with the
// attribute given); the number of lines. A text that stopped where more is not loaded wraps on from
// the line after the last counted one when its start is given.
int wrapText(TextView& view, const TextCode* text, int firstIndent, int width, int startLine,
             TextCode startAttr = kTextStartAttr);
void layoutText(TextView& view, const TextCode* text, int startLine, TextCode startAttr = kTextStartAttr);
int moveCaret(TextView& view, int col, int line);
void moveCaretTo(TextView& view, const TextCode* p);
void relayoutKeepingCaret(TextView& view);
int scrollView(TextView& view, int n);
int findText(TextView& view, const TextCode* pattern);
int foldedPrefix(const TextCode* text, const TextCode* pattern);
const TextCode* wordAtCaret(const TextView& view);
int columnAtX(const LineEntry& entry, int x);
void addListItem(ListView& list, const TextCode* word);
void setViewBottom(TextView& view, int y);

} // namespace qel::pane

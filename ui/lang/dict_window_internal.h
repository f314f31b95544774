// What the files of the dictionary window share: its four panes (the search field, the entry view,
// the recent words and the word list) with the dictionary they show, and the steps one file takes
// for another (the look-up, the layout and drawing, the window's keys).
#pragma once

#include "base/text_code.h"
#include "lang/dict/dictionary.h"
#include "lang/word_at_cursor.h"
#include "ui/lang/dict_edit_field.h"
#include "ui/lang/text_view.h"

#include <deque>
#include <memory>
#include <vector>

namespace qel::dict_window {

inline constexpr int kHelpDictWindow = 760;
inline constexpr int kMaxWord = 21;
inline constexpr TextCode kFallback[] = {' ', 0};

inline bool isSyllable(TextCode c) {
    return c > 0x8040;
}

inline std::vector<TextCode> zeroEnded(std::vector<TextCode> word) {
    word.push_back(0);
    return word;
}

class EntryView : public pane::TextBrowser {
public:
    EntryView() : TextBrowser({16, 24}, {1, 1}, 15, nullptr, 1000) {}
    void activate() override;
    void onChar(TextCode code) override;
    int onKey(int key) override;
    // Pages a long entry through the dictionary's two-page window.
    int fetchMore(int n) override;
    // Whether the first line shown is the entry's first.
    bool atEntryStart() const;
    // Whether the text laid out ends with the entry (nothing is left to load).
    bool atEntryEnd() const;
};

class HistoryList : public pane::ListView {
public:
    HistoryList(int capacity) : ListView({0, 0}, {300, 16}, 7, nullptr, capacity) {}
    void activate() override;
    int onKey(int key) override;
    bool popped = false;
};

class WordList : public HistoryList {
public:
    WordList() : HistoryList(99) {}
    int fetchMore(int n) override;
    // Fills the list from the current entry on; the lines it holds.
    int fill(const TextCode* pattern);
    std::vector<TextCode> pattern;
    std::deque<std::vector<TextCode>> found;
    void rebuild();
    // Matches from the headword `from` on in the direction, at most n.
    std::vector<std::vector<TextCode>> walk(const std::vector<TextCode>& from, int direction, int n, bool skipFirst);
};

class SearchField : public pane::EditField {
public:
    SearchField(HistoryList* owner) : pane::EditField({120, 6}, {300, 16}, 15, owner) {}
    void onChar(TextCode code) override;
    int onKey(int key) override;
};

// The four panes and the dictionary, built when the window first opens.
struct DictPanes {
    DictPanes();
    Dictionary dict;
    std::unique_ptr<EntryView> entry;
    std::unique_ptr<WordList> words;
    std::unique_ptr<HistoryList> history;
    std::unique_ptr<SearchField> search;
};

// The panes, built on first use.
DictPanes& panes();

// The keys the whole window answers in any pane; 0 when the key is not one of them.
int dictWindowKey(int key);

// Looking up (dict_window_lookup.cpp).
void showCurrentEntry();
// The stem of a Latin word that the open dictionary holds as a headword (0-ended); empty when
// the stemmer finds none.
std::vector<TextCode> foundStem(const TextCode* word, int n);
int lookUpField();
bool switchDictionary(int mode);

// The frame (dict_window_frame.cpp): its settings file, layout, drawing, moving and sizing.
int screenW();
int screenH();
int boundRight();
int boundBottom();
// Reads the settings file into the window's rectangle and colour (the default rectangle without one).
void readConfig();
void drawDictWindow();
void layoutDictWindow(bool keepCaret);
void adjustDictWindowByKeys();
void dragDictWindow(bool resize, int fromX, int fromY);

} // namespace qel::dict_window

// The English-Korean and Korean-English dictionary window: a movable, resizable window over the
// document with a search field, an entry view, a pop-up list of recent words and a pop-up list of
// the headwords a wildcard pattern matches. Enter on a word of an entry looks it up (switching
// dictionaries when it is in the other script); English words are first reduced by the stemmer.
// Its rectangle and colour choice live in "enghan.cfg" in the user directory.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct ParaNode;

// The settings file: six little-endian 32-bit integers.
struct DictWindowConfig {
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;
    int32_t colour = 1;
    int32_t fontSize = 17;
};
inline constexpr std::size_t kDictConfigSize = 24;
inline constexpr const char* kDictConfigName = "enghan.cfg";

std::array<uint8_t, kDictConfigSize> encodeDictConfig(const DictWindowConfig& config);
// False when fewer than 24 bytes are given.
bool decodeDictConfig(const uint8_t* bytes, std::size_t size, DictWindowConfig& config);
// Whether a stored rectangle fits a screen of that size: inside it, at least a third as wide and
// a quarter as high.
bool dictRectFits(const DictWindowConfig& config, int screenWidth, int screenHeight);
// Writes the file (mode 0600) in place of the old one; false with the error code set on failure.
bool writeDictWindowConfig(const std::string& path, const DictWindowConfig& config);

// The window's place and state, for the menu command and tests.
struct DictWindowState {
    int left = -1, top = -1, right = -1, bottom = -1;
    int savedLeft = 0, savedTop = 0, savedRight = 0, savedBottom = 0;
    bool maximised = false;
    bool colour = true;
    bool opened = false;              // the fonts and the settings file were read in this run
    bool present[2] = {false, false}; // haneng.dic, enghan.dic found at the first opening
    int mode = 1;                     // 1 English-Korean, 0 Korean-English: the dictionary open now
    int lastMode = -1;                // the mode of the last window
    bool running = false;
    bool boxOpen = false;                           // the window's pop-up box is open
    std::vector<std::vector<TextCode>> callerWords; // the next-word key's list
    std::size_t callerPos = 0;
    // Where the next-word key goes on reading the document without a caller's list.
    const ParaNode* scanPara = nullptr;
    int scanIndex = 0;
    std::vector<TextCode> findString;
};

// One per program: the screen shows at most one dictionary window, which keeps its place between uses.
extern DictWindowState g_dictWindow;

// Closes everything and forgets the state of the run (tests start each case from here).
void resetDictWindow();

// Opens the window on the first word of text (ASCII letters when latin, Hangul syllables when
// not) in the matching dictionary; 0 when the dictionary cannot be opened.
int runEngKorDict(const TextCode* text, int latin);
// Opens it on the first of a list of words that the next-word key (F8) then steps through.
int runEngKorDictList(const std::vector<std::vector<TextCode>>& words);
// Opens "enghan.dic" (latin) or "haneng.dic" from the dictionary directory, else the user's.
int openBilingualDict(int latin);
// Whether the open dictionary holds the word as a headword.
bool findEngWordExact(const TextCode* word);
// At most n codes of the word (21 from 23 on) reduced by the stemmer; the expanded word when no
// stem is found.
std::vector<TextCode> stemForLookup(const TextCode* word, int n);
// 0 when the pattern ("?" any one code, "*" the rest) matches the word, else a signed weight: 2
// when the first difference lies before any "?", 1 after one.
int wildcardMatch(const TextCode* pattern, const TextCode* word);

// What the window shows now: the search field's text, the entry view's lines and the word list's
// items (empty before the window was first opened).
std::vector<TextCode> dictSearchText();
std::vector<std::vector<TextCode>> dictEntryLines();
std::vector<std::vector<TextCode>> dictListedWords();
// The lines the entry view shows now, and the one the caret is on.
std::vector<std::vector<TextCode>> dictShownLines();
std::vector<TextCode> dictCaretLine();
// The pane with the caret: 0 none, 1 search field, 2 entry view, 3 recent words, 4 word list.
int dictActivePane();
// Draws the window again from nothing as it stands; false (nothing drawn) while it is not open or
// a list pops up over it.
bool redrawDictWindow();

// The menu command: the word at the document cursor in the English-Korean dictionary.
void engKorDictCmd();

} // namespace qel

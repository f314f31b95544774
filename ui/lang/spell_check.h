// The spelling checker as the user drives it: the engine's set-up at start-up, the spelling menu's
// command, the walk through the current text and one level into its objects, the prompt in the
// bottom pane for each reported word, and the collecting mode that gathers up to 100 words into a
// list corrected before the text changes in one pass. The engine is reached through
// lang/spell/spell_engine.h only; the document windows through core's DocWindowHooks.
#pragma once

#include "base/text_code.h"
#include "core/bridge/editor_services.h"
#include "gfx/key_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel {

struct ParaNode;

// Registers the memory and path callbacks with the engine and copies its twelve options from the
// settings; false when a registration was refused.
bool initSpeller();
// The shut-down hook of the engine; nothing to do.
int exitSpeller();
// The engine's path callback: the file of a dictionary slot, or null for a slot above 11.
char* getSpellDicPath(int slot, char* buffer, std::size_t size);

// The spelling menu's command by the chosen sub-item (0 check; 1-6 the language, option, look-up,
// user-dictionary, supplemental and mark dialogs).
void runSpellMenu();
// A menu of four short texts (at most 11 bytes each) in a box of its own, centred; the chosen
// index, or -1 for Esc.
int runFourItemMenu(const char* title, const std::array<const char*, 4>& texts, int helpTopic);

// The dialogs of the spelling menu's items 1, 2 and 4-6, which another module provides; a null
// entry says the command is not available. Item 3, the dictionary look-up, is ui/lang/dic_lookup.
struct SpellDialogHooks {
    std::array<void (*)(), 7> items{};
};

// One word collected in collecting mode: the word with up to one word of context on each side.
inline constexpr int kSpellContextCodes = 24;
inline constexpr int kMaxSpellErrors = 100;
struct SpellErrRec {
    std::array<TextCode, kSpellContextCodes + 1> text{};
    SubTextPos place;
    ParaNode* para = nullptr;
    uint32_t start = 0; // of the context in the paragraph
    uint8_t length = 0; // of the context
    uint8_t changed = 0;
    uint8_t wordOffset = 0;
};

// The key reader of the collected words' list (help topic 742): the current record's word shown in
// the document behind the pane, then a key read.
KeyCode readErrListKey(std::vector<SpellErrRec>& records, int current);

// The spelling pane at the bottom of the screen, which the check and the dictionary look-up share.
// Opening it opens the dictionaries (false when they cannot be opened) and loads the chosen
// supplemental ones; zoomSplit shows a split screen's current window alone meanwhile.
bool openSpellPane(bool zoomSplit);
void closeSpellPane();
void clearSpellPane();
// The suggestion grid: begun empty, each item drawn as the engine makes it (lookUp: no explanation
// shown by itself), the engine's poll stopping at nine items or a waiting key.
void beginSuggestionGrid(bool lookUp);
void drawSuggestionItem(const TextCode* item);
bool pollSuggestionStop();
// The explanation line of item n.
void showSuggestionExplanation(int n);

// The bottom pane's state as the status line reads it.
enum SpellPaneState : int { kPaneNone = 0, kPaneSpelling = 1, kPaneLookUp = 3 };

struct SpellCheckState {
    SpellDialogHooks dialogs;
    bool paneOpen = false;
    int paneState = kPaneNone;
    // The suggestion grid being drawn: the items so far and the second column's x.
    std::vector<const TextCode*> items;
    int secondColumnX = 0;
    bool inLookUp = false;
    bool autoTake = false;
    // Where the word-comparison pop-up opens over the confusable list.
    int comparisonX = 0;
    int comparisonY = 0;
    // The titles of the supplemental dictionaries while their list is open, in the order found.
    std::vector<std::vector<TextCode>> suppTitles;
};

// One per program: one spelling check runs at a time, in the one bottom pane.
extern SpellCheckState g_spellCheck;
void resetSpellCheck();

} // namespace qel

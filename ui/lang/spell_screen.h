// The spelling screens' shared pieces: the bottom pane's geometry and drawing, the suggestion grid
// and its explanations, the collected words' list and the supplemental dictionaries' loading.
// Internal to the spelling screens (spell_check.cpp, spell_pane.cpp, spell_err_list.cpp).
#pragma once

#include "base/text_code.h"
#include "gfx/graphics.h"
#include "lang/spell/spell_engine.h"
#include "ui/lang/spell_check.h"

#include <vector>

namespace qel::spell_screen {

inline constexpr int kMaxSuggestions = 9;
inline constexpr int kPromptX = 80;
// The message kinds of a suggestion item that matter here.
inline constexpr int kMessageConfusableFirst = 15;
inline constexpr int kMessageConfusableLast = 17;

inline int screenHeight() {
    return g_graphics.screen.height;
}

inline int paneTop() {
    return screenHeight() - 130;
}

inline bool optionOn(int slot) {
    int32_t value = 0;
    return getSpellOption(slot, value) == 0 && value != 0;
}

inline int codeCount(const TextCode* text) {
    int n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// The key help of the check's prompt.
extern const char* const kCheckKeyHelp;

// --- The pane and the suggestion grid (spell_pane.cpp).

void clearPaneRows(int top, int height);
void clearPane();
void drawPaneText(int x, int top, const void* text, int flags);
// The text of a suggestion item, after its mark.
const TextCode* itemText(const TextCode* item);
// The explanation line of suggestion n.
void showExplanation(int n);

// Makes at most nine suggestions for the reported word, drawing each as it comes.
void makeSuggestions(const TextCode* run, const SpellResult& result, std::vector<TextCode>& buffer);

// Whether an item of the grid is a confusable word.
bool anyConfusable();

// With confusable words checked and a confusable item offered, the pop-up compares the entry the
// current item (or else the first confusable item) came from with its partners.
void compareConfusables(int current);

// F5 at the prompt: an English word in the English-Korean dictionary window when there is one,
// else a look-up of the chosen kind whose items take the place of the suggestions.
void lookUpFromPrompt(const std::vector<TextCode>& word, std::vector<TextCode>& suggestions);

// --- The collected words' list (spell_err_list.cpp).

// Runs the list until Esc; the records may be reordered and changed. It is the list engine's
// one-column list of help topic 742, drawn in the pane, whose keys the owner table gives to
// readErrListKey.
void runErrListDlg(std::vector<SpellErrRec>& records, std::vector<TextCode>& suggestions);

// The changed records go into the text, the last place first so the earlier starts stay valid.
void applyErrList(std::vector<SpellErrRec>& records);

// --- The check (spell_check.cpp).

// Loads the chosen supplemental dictionaries; a slot whose file cannot be loaded is emptied.
void loadSuppDics();

} // namespace qel::spell_screen

/*
 * Turns the text of the search field into an entry on show, and opens whichever of the two
 * bilingual dictionaries is wanted. lookUpField sends a wildcard pattern to the word list and
 * other words to the dictionary, an English one by its stem; showCurrentEntry then lays the entry
 * out and writes its headword back into the field. The open dictionary is shared through panes(),
 * so a search here moves the current entry that the other panes read. switchDictionary closes the
 * old dictionary before it opens the next.
 */
#include "ui/lang/dict_window.h"
#include "ui/lang/dict_window_internal.h"

#include "base/byte_order.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "gfx/graphics.h"
#include "lang/dict/dictionary.h"
#include "lang/dict/eng_stemmer.h"
#include "render/dev_scale.h"
#include "ui/input/input_method.h"
#include "ui/lang/dict_edit_field.h"
#include "ui/lang/text_view.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_widgets.h"
#include "ui/toolkit/line_editor.h"

#include <algorithm>

namespace qel::dict_window {

using namespace qel::pane;

namespace {

constexpr int kHelpWordList = 766;
constexpr int kBellVolume = 50;

void ringTwice() {
    ringBell(kBellVolume);
    ringBell(kBellVolume);
}

} // namespace

void showCurrentEntry() {
    DictPanes& p = panes();
    // Without text both panes keep what they showed.
    const TextCode* text = p.dict.entryText(p.dict.currentEntry());
    if (!text)
        return;
    layoutText(*p.entry, text, 0);
    // The field now holds the entry's normalised headword instead of the typed word, which is why
    // lookUpField copies the typed word beforehand.
    std::vector<TextCode> key = normaliseKeyWord(g_dictModeState.mode, text);
    key.push_back(0);
    p.entry->redraw();
    setFieldText(*p.search, key.data(), kFieldCapacity);
    p.search->redraw();
}

// The stem of a Latin word that the open dictionary holds as a headword (0-ended); empty when
// the stemmer finds none.
std::vector<TextCode> foundStem(const TextCode* word, int n) {
    // stemForLookup hands back the word itself when it finds no stem, so the result is checked
    // against the index once more.
    std::vector<TextCode> stem = zeroEnded(stemForLookup(word, n));
    return findEngWordExact(stem.data()) ? stem : std::vector<TextCode>{};
}

// Every search of the window goes through here: a word typed, picked in an entry or in the recent
// words, or read from the text. An English word is looked up by its stem when the dictionary holds
// it. Afterwards the field's text shows selected, so that the next word typed replaces it.
int lookUpField() {
    DictPanes& p = panes();
    const TextCode* text = fieldText(*p.search);
    if (!text || text[0] == '?') {
        ringTwice();
        selectFieldText(*p.search);
        return -1;
    }
    // The field's length counts the closing 0, hence the - 1.
    const bool wild = std::any_of(text, text + p.search->length - 1, [](TextCode c) { return c == '*' || c == '?'; });
    if (wild) {
        std::vector<TextCode> typed(text, text + p.search->length);
        // A pattern without matches falls through and is searched for as it stands, without a line
        // in the recent words.
        if (p.words->fill(typed.data()) > 0) {
            addListItem(*p.history, typed.data());
            setPaneHelpTopic(kHelpWordList);
            p.words->activate();
            return 0;
        }
    }
    std::vector<TextCode> typed(text, text + p.search->length);
    const std::vector<TextCode> stem =
        wild || g_dictWindow.mode != 1 ? std::vector<TextCode>{} : foundStem(text, p.search->length - 1);
    if (!p.dict.findEntry(stem.empty() ? text : stem.data())) {
        ringTwice();
        selectFieldText(*p.search);
        return -1;
    }
    showCurrentEntry();
    if (!wild)
        addListItem(*p.history, typed.data());
    return 0;
}

// Closes the open dictionary and opens the one of the mode; the window's title follows.
bool switchDictionary(int mode) {
    DictPanes& p = panes();
    closeDictionary(p.dict);
    // When the file does not open, the other dictionary is opened again; the mode must therefore
    // be 0 or 1.
    if (!openBilingualDict(mode)) {
        openBilingualDict(1 - mode);
        return false;
    }
    g_dictWindow.mode = mode;
    drawDictWindow();
    return true;
}

} // namespace qel::dict_window

namespace qel {

using namespace qel::dict_window;
using namespace qel::literals;
using namespace qel::pane;

// Returns 0 for a match; otherwise the sign is positive when the pattern sorts after the word, and
// the size is 2 for a difference before any "?" and 1 after one. WordList::walk stops on 2 alone:
// "c?t" against "dog" gives -2, so no later word can match, but against "cub" it gives 1 and a
// match may still follow. Blanks are skipped on both sides. Capitals are folded in the word only,
// so the pattern must come in lower case.
int wildcardMatch(const TextCode* pattern, const TextCode* word) {
    bool afterAny = false;
    for (;;) {
        while (*pattern == ' ')
            ++pattern;
        while (*word == ' ')
            ++word;
        const TextCode pc = *pattern;
        if (pc == '*')
            return 0;
        TextCode wc = *word;
        if (wc >= 'A' && wc <= 'Z')
            wc = static_cast<TextCode>(wc - 'A' + 'a');
        if (pc == '?' && wc) {
            afterAny = true;
        } else if (pc != wc) {
            return (pc > wc ? 1 : -1) * (afterAny ? 1 : 2);
        } else if (pc == 0) {
            return 0;
        }
        ++pattern;
        ++word;
    }
}

namespace {

bool dictFileExists(const char* name) {
    return fileExists(g_dirTable.dirs[kDirDict] + name) || fileExists(g_dirTable.dirs[kDirUser] + name);
}

} // namespace

int openBilingualDict(int latin) {
    DictWindowState& w = g_dictWindow;
    const char* name = latin ? "enghan.dic" : "haneng.dic";
    std::string path = g_dirTable.dirs[kDirDict] + name;
    if (!fileExists(path))
        path = g_dirTable.dirs[kDirUser] + name;
    DictPanes& p = panes();
    if (!fileExists(path) || !p.dict.open(latin ? 255 : 256, path))
        return 0;
    w.mode = latin ? 1 : 0;
    // Done once, at the first successful open; followWord reads these flags before it switches.
    if (!w.opened) {
        w.opened = true;
        w.present[0] = dictFileExists("haneng.dic");
        w.present[1] = dictFileExists("enghan.dic");
        initPaneFonts();
        readConfig();
    }
    return 1;
}

bool findEngWordExact(const TextCode* word) {
    DictPanes& p = panes();
    return p.dict.isOpen() && findKey(p.dict.index(), word, false) > 0;
}

std::vector<TextCode> stemForLookup(const TextCode* word, int n) {
    const std::size_t limit = static_cast<std::size_t>(n >= 23 ? kMaxWord : std::max(n, 0));
    std::vector<TextCode> cut;
    for (std::size_t i = 0; i < limit && word[i]; ++i)
        cut.push_back(word[i]);
    cut.push_back(0);
    // The normalised key loses its blanks and keeps the low byte of each code, since the stemmer
    // works on bytes.
    const std::vector<TextCode> expanded = normaliseKeyWord(DictMode::Latin, cut.data(), kMaxWord);
    std::string bytes;
    for (TextCode c : expanded)
        if (c != ' ')
            bytes.push_back(static_cast<char>(c & 0xFF));
    std::string stem;
    // The stemmer tries its candidates on the open dictionary through this call.
    const StemLookup lookup = [](std::string_view candidate) {
        std::vector<TextCode> codes(candidate.begin(), candidate.end());
        codes.push_back(0);
        return findEngWordExact(codes.data());
    };
    if (!bytes.empty() && stemEngWord(bytes, lookup, stem))
        return std::vector<TextCode>(stem.begin(), stem.end());
    return std::vector<TextCode>(bytes.begin(), bytes.end());
}

} // namespace qel

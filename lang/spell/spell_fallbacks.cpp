// The operations of the word checker, the analyser, the suggestion makers and the user, mark,
// supplemental and replace-buffer dictionaries while their parts are not built: each finds nothing
// and answers its failure value, so callers take their "nothing found" paths.
#include "base/error_state.h"
#include "lang/spell/spell_engine.h"

namespace qel {

namespace {

std::span<const TextCode* const> noSuggestions(int& count, int maxItems, TextCode* buffer, std::size_t capacity,
                                               SuggestionCallback onItem) {
    beginSuggestions(buffer, capacity, maxItems, onItem);
    return endSuggestions(count);
}

} // namespace

int checkSpellText(const TextCode*, int&, SpellResult*, int, bool, bool) {
    return 0;
}

std::span<const TextCode* const> makeSpellSuggestions(const TextCode*, const SpellResult&, int& count, int maxItems,
                                                      TextCode* buffer, std::size_t capacity, SuggestionCallback onItem,
                                                      bool (*)()) {
    return noSuggestions(count, maxItems, buffer, capacity, onItem);
}

std::span<const TextCode* const> suggestKoreanTypos(const TextCode*, int& count, int, int maxItems, TextCode* buffer,
                                                    std::size_t capacity, SuggestionCallback onItem, bool (*)()) {
    return noSuggestions(count, maxItems, buffer, capacity, onItem);
}

std::span<const TextCode* const> listLemmas(const TextCode*, int& count, int maxItems, TextCode* buffer,
                                            std::size_t capacity, SuggestionCallback onItem) {
    return noSuggestions(count, maxItems, buffer, capacity, onItem);
}

int checkEnglishStem(const TextCode*, int, int) {
    return 0;
}

int analyseWord(const uint8_t*, SpellAnalysis& a, SpellAnalysis& b, uint8_t*, uint8_t*) {
    a = SpellAnalysis{};
    b = SpellAnalysis{};
    return 0;
}

int lookUpStem(const uint8_t*, DicEntryInfo&, int) {
    return 0;
}

uint8_t getFinalClass(TextCode) {
    return 0xDE; // unknown
}

int addUserDicWord(const TextCode*, int) {
    reportSpellError(kErrBadEntry);
    return -1;
}

int findUserDicWord(const TextCode*, DicEntryInfo&) {
    return -1;
}

int replaceUserDicWord(const TextCode*, const TextCode*, int) {
    reportSpellError(kErrBadEntry);
    return -1;
}

int removeUserDicWord(const TextCode*) {
    return -1;
}

int getUserDicItem(int, TextCode* out) {
    out[0] = ' ';
    out[1] = 0;
    return 0;
}

int delUserDicItem(int, int) {
    return 0;
}

int saveUserDic() {
    return 0;
}

int addMarkPair(const TextCode*, TextCode) {
    reportSpellError(kErrBadEntry);
    return -1;
}

int getMarkPair(int, TextCode* out) {
    out[0] = 0;
    return -1;
}

int delMarkDicItem(int) {
    return 0;
}

int lookUpMark(TextCode, TextCode&) {
    return -1;
}

int listSuppDics(std::vector<std::string>& names) {
    names.clear();
    return 0;
}

int addSuppDic(const char*) {
    return -1;
}

void closeSuppDic(int) {}

void closeSuppDics() {}

int rememberCorrection(const TextCode*, const TextCode*) {
    return -1;
}

} // namespace qel

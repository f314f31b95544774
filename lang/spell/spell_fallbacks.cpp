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

std::span<const TextCode* const> makeSpellSuggestions(const TextCode*, const SpellResult&, int& count, int maxItems,
                                                      TextCode* buffer, std::size_t capacity, SuggestionCallback onItem,
                                                      bool (*)()) {
    return noSuggestions(count, maxItems, buffer, capacity, onItem);
}

std::span<const TextCode* const> suggestKoreanTypos(const TextCode*, int& count, int, int maxItems, TextCode* buffer,
                                                    std::size_t capacity, SuggestionCallback onItem, bool (*)()) {
    return noSuggestions(count, maxItems, buffer, capacity, onItem);
}

int findStandardForm(int, const TextCode*, int&) {
    return -1;
}

} // namespace qel

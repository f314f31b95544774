// The suggestion list: items written into the host's buffer without duplicates, each handed to the
// host as it is added, with a message kind for each of the first 30.
#include "lang/spell/spell_engine_state.h"

namespace qel {

namespace {

// Builds one suggestion list at a time in the engine's shared state. beginSuggestions resets it,
// addSuggestion appends to the host's buffer, and endSuggestions hands out the item pointers. An
// item is a mark, a text and a zero, with a second such group when there is a second text. The
// pointers lead into the host's buffer, which must outlive them.
SuggestionListState& list() {
    return spellEngine().suggestions;
}

std::size_t codeCount(const TextCode* text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

bool sameText(const TextCode* a, const TextCode* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

} // namespace

// The accept filter is cleared too, so it has to be set after this call. A null buffer gets
// capacity 0, and every addition then fails as full.
void beginSuggestions(TextCode* buffer, std::size_t capacity, int maxItems, SuggestionCallback onItem) {
    SuggestionListState& s = list();
    s.buffer = buffer;
    s.capacity = buffer ? capacity : 0;
    s.used = 0;
    s.maxItems = maxItems;
    s.onItem = onItem;
    s.accepts = nullptr;
    s.items.clear();
    s.kinds.clear();
}

bool isSuggested(const TextCode* text) {
    for (const TextCode* item : list().items) {
        const TextCode* own = item + 1;
        // With a first text of 3 codes, own moves from index 1 to 6.
        if (item[0] == kMarkLoanword)
            own += codeCount(own) + 2; // the second text, after its own mark
        if (sameText(own, text))
            return true;
    }
    return false;
}

// Returns -1 only when the list or buffer is full; duplicates and refused texts give 0, so
// generators carry on.
int addSuggestion(uint16_t mark, const TextCode* text, const TextCode* second, int kind, int extra) {
    SuggestionListState& s = list();
    if (static_cast<int>(s.items.size()) >= s.maxItems)
        return -1;
    if (isSuggested(mark == kMarkLoanword && second ? second : text))
        return 0;
    if (s.accepts && mark != kMarkUnverified && !s.accepts(text, kind))
        return 0;
    const std::size_t length = codeCount(text);
    const std::size_t secondLength = second ? codeCount(second) : 0;
    const std::size_t need = length + 2 + (second ? secondLength + 2 : 0);
    // Tested before anything is written, so a full buffer leaves the earlier items whole.
    if (s.used + need > s.capacity)
        return -1;
    TextCode* item = s.buffer + s.used;
    TextCode* out = item;
    *out++ = mark;
    for (std::size_t i = 0; i <= length; ++i)
        *out++ = text[i];
    if (second) {
        *out++ = kMarkOrdinary;
        for (std::size_t i = 0; i <= secondLength; ++i)
            *out++ = second[i];
    }
    s.used += need;
    if (s.kinds.size() < kSuggestionKindsLimit)
        s.kinds.push_back({static_cast<int16_t>(kind), static_cast<int16_t>(extra)});
    s.items.push_back(item);
    if (s.onItem)
        s.onItem(item);
    return 0;
}

std::span<const TextCode* const> endSuggestions(int& count) {
    count = static_cast<int>(list().items.size());
    return list().items;
}

} // namespace qel

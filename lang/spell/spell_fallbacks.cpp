// The operations of the word checker, the analyser, the suggestion makers and the user, mark,
// supplemental and replace-buffer dictionaries while their parts are not built: each finds nothing
// and answers its failure value, so callers take their "nothing found" paths.
#include "base/error_state.h"
#include "lang/spell/spell_engine.h"

namespace qel {

// Without the English word list every English word passes and none has suggestions.
bool loadEngIndex(int) {
    return true;
}
void freeEngIndex() {}
int checkEngWord(const char*) {
    return 1;
}
int lookupEngWord(const char*, const char*, int, int, int) {
    return 0;
}
int suggestEngWords(const char*, bool (*)(), EngCandidateCallback) {
    return 0;
}
std::span<const EngWord> engSuggestions() {
    return {};
}

} // namespace qel

// Quick correction while typing: the word before the cursor replaced by its entry in the
// quick-correction dictionaries. Until those dictionaries are read, the correction finds nothing;
// tests can watch where typing asks for it.
#pragma once

namespace qel {

// Corrects the word that ends at the cursor.
void quickCorrAtCursor();

// Sees every correction request (tests count them); null: none.
using QuickCorrectObserver = void (*)();
void setQuickCorrectObserver(QuickCorrectObserver observer);
// Back to no observer.
void resetQuickCorrect();

} // namespace qel

// The command that turns Japanese kana in the text into Hangul syllables of the same reading:
// the kana of the marked block, or the run of kana that ends at the cursor.
#pragma once

namespace qel {

// Converts in place: each kana with a syllable becomes it, a kana followed by a small ya, yu or
// yo becomes one syllable and the small kana is deleted (kept for undelete). Afterwards the cursor
// stays (with a block) or moves one code on (without one). True when anything changed.
bool kanaToHangulCmd();

} // namespace qel

// The search and replace engine: the one SearchState that find again repeats, matching the find
// string at a text position, the walk over the current text (with H also through the texts of
// headers, footers, notes, comments, boxes and captions), replacing at the cursor with the Korean
// particle that follows made to fit, and the quiet and bookmark searches other modules use.
#pragma once

#include "base/text_code.h"
#include "core/char_shape_cond.h"
#include "core/doc_slot.h"

#include <array>
#include <cstdint>

namespace qel {

struct ParaNode;

inline constexpr int kSearchStrMax = 50;
inline constexpr int kSearchOptionsMax = 20;
inline constexpr int kBookmarkNameUnits = 16;

enum SearchMode : int {
    kQuickFindMode = 0,
    kQuickReplaceMode = 1,
    kFindMode = 2,
    kReplaceMode = 3,
    kCodeFindMode = 4,
    kQuietFindMode = 5, // set up as a find with "GUH"
};

// Per-code masks: exact, ASCII letters in either case, any code.
inline constexpr uint32_t kExactMask = 0xFFFF;
inline constexpr uint32_t kCapitalsMask = 0xFFDF;
inline constexpr uint32_t kAnyCodeMask = 0;

// The key a code search looks for when it looks for any code.
inline constexpr int kAnyCodeKey = 0;
// The key of a paragraph end of a chosen style.
inline constexpr int kStyleParaEndKey = 525;
inline constexpr int kBookmarkAnyKind = -1;
// The error of a bookmark search that found none.
inline constexpr int kErrNoBookmark = 104;

struct SearchState {
    std::array<TextCode, kSearchStrMax + 1> findStr{};
    int findLength = 0;
    std::array<TextCode, kSearchStrMax + 1> replaceStr{};
    int replaceLength = 0;
    std::array<uint32_t, kSearchStrMax> masks{};
    uint32_t firstMask = kExactMask;
    std::array<char, kSearchOptionsMax + 1> options{}; // upper-cased
    int mode = kFindMode;
    int count = 1;
    bool countGiven = false;
    int direction = 1; // 1 forward, -1 backward
    bool wholeWords = false;
    bool ask = true;
    bool fromStart = false; // G
    bool searching = false;
    bool particles = false; // S
    bool subTexts = false;  // H
    bool shapeCondOn = false;
    bool bookmarkSearch = false;
    int codeKey = kAnyCodeKey; // mode 4: code | subtype << 8
    int codeStyle = 0;         // the style of a search for kStyleParaEndKey
    std::array<TextCode, kBookmarkNameUnits> bookmarkName{};
    int bookmarkKind = kBookmarkAnyKind;
    CharShapeCond findShape;
    CharShapeCond newShape;
};

// One per program: the last search and its options are repeated from any window and by the quick finder.
extern SearchState g_searchState;
// The state at start: nothing to find, both shape conditions "any"; the saved copy is forgotten.
void resetSearchState();
// Keeps the whole state in a second copy (save), or puts that copy back.
void saveSearchState(bool save);

// Steps 5 and 6 of setting up a search: flags back to their defaults, the options read left to
// right (digits give the count), and the per-code masks built from the find string.
void applySearchOptions(SearchState& state);

// Empties the find string when the last search was a code search or the string starts with a
// control code.
void clearCodeFindStr();

// The length in units of the match of the current search at `index`, 0 when there is none.
int matchAtPos(const ParaNode* para, int index);

// Where a search found something: a paragraph of the current text, or of the text of a header,
// footer, note, comment, box or caption whose code stands at holderPara/holderIndex.
struct SearchPlace {
    int kind = kSubMainText;
    ParaNode* holderPara = nullptr;
    int holderIndex = 0;
    ParaNode* para = nullptr;
    int index = 0;
    int length = 0;
};

struct SearchWalk {
    bool reached = false;  // the n-th match was found
    bool anyFound = false; // `last` holds the last match met
    SearchPlace last;
};

// The walk of findNext from the cursor without moving it: matches of the current search counted
// until the n-th, in the current direction. A replace in the main text with a marked block stops at
// the block's end and takes no match running past it.
SearchWalk walkSearch(int n);

// What the search needs of the document windows, which app/'s wiring fills in.
struct SearchHooks {
    // Makes the text of the holder's code at holderPara/holderIndex current (the place's kind);
    // false when it cannot be entered.
    bool (*enterSubText)(const SearchPlace& place) = nullptr;
};
// One per program: the search enters sub-texts of the one set of document windows through app/'s hook.
extern SearchHooks g_searchHooks;
void resetSearchHooks();

// Where a search starts: with G the direction becomes forward and the cursor goes to the start of
// the text; otherwise, in quick find or when asked to step first, the cursor moves one character in
// the search direction, so that a match under it is not found again.
void moveToSearchStart(bool stepFirst);

// Walks as walkSearch and puts the cursor on the last match met (entering its text). Error 52
// when the n-th match was not found; true when it was.
bool findNext(int n);

// What follows the last code of a replacement decides the particle after it.
enum ParticleFinal : int {
    kNoParticleRule = -1, // not a Hangul syllable or digit: the particle stays
    kEndsInVowel = 0,
    kEndsInRieul = 1,     // ㄹ: 로 like a vowel, 을 은 이 과 like a consonant
    kEndsInConsonant = 2, // any other final consonant
};
ParticleFinal getParticleFinal(TextCode last);

// Replaces the `foundLength` units at the cursor of the current text by the replacement; with the
// S option the particle after it is made to fit the replacement's last code. New units take the
// shape the cursor's unit had; with `newShape` every written character takes that change (its
// masks made as for changeBlockCharShape). The paragraph is not relaid out. False when there was
// no room; else `lengthChange` says by how many units the text after the replacement moved (the
// inserted or removed 으 included).
bool replaceAtCursor(int foundLength, int replLength, const TextCode* replacement, const CharShapeCond* newShape,
                     int* lengthChange);

// Searches the current find string, in any character shape, from the start of the text with
// "GUH": true when found (the cursor on it), else false with the not-found error cleared.
bool findTextQuiet();

// Puts the cursor on the bookmark code of that name and kind (kBookmarkAnyKind any, else the
// BookmarkKind); searches the current text, then the main text and its sub-texts. Error 104 when
// there is none. The search state is kept.
bool findBookmarkCode(const TextCode* name, int kind);

} // namespace qel

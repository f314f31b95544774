/*
 * Finds text or control codes by walking the circular paragraph rings unit by unit, and writes
 * replacements at the cursor. applySearchOptions must run first, since it turns the option letters
 * and the find string into the flags and masks in g_searchState that matchAtPos reads. walkSearch
 * then builds a SearchWalker, which tests each position with matchAtPos and reports the last match
 * met without touching the cursor. findNext, findTextQuiet and findBookmarkCode pass that place to
 * placeCursorAt, which makes a sub-text current before setting the cursor in it. Replacing works
 * only on the cursor's paragraph and relies on the caller for the length of the match.
 */
#include "core/search.h"

#include "base/error_state.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "base/wide_string.h"
#include "core/bridge/editor_services.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/edit_state.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "render/fonts/font_manager.h"

#include <cctype>
#include <cstring>

namespace qel {

SearchState g_searchState;
SearchHooks g_searchHooks;

namespace {

// One per program: the user's search, set aside while the quick finder or an inner search runs.
SearchState g_savedSearch;

bool isAsciiLetter(TextCode code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// A code that belongs to a word for the whole-word test: letters and digits of any script.
// Blanks, control codes, ASCII punctuation, the Latin-1 signs and the symbol rows (the line
// pieces among them) end a word.
bool isWordLetter(TextCode code) {
    // These low codes are turned away first, so the character tests below see neither control
    // codes nor blanks.
    if (code <= kFirstCharCode)
        return false;
    if (code < 0x80)
        return std::isalnum(code) != 0;
    // From here on the decision is made in Unicode: 0xA0 to 0xBF are the Latin-1 signs, and 0xD7
    // and 0xF7 are the multiplication and division signs that stand among the accented letters.
    const char32_t ch = textCodeToUnicode(code);
    if ((ch >= 0xA0 && ch <= 0xBF) || ch == 0xD7 || ch == 0xF7)
        return false;
    return getCodeLang(code) != kLangSymbol;
}

// An empty condition must count as none: applySearchOptions then leaves shapeCondOn off, which
// spares matchAtPos the shape test and lets a find pass over soft hyphens.
bool hasAnyField(const CharShapeCond& cond) {
    return cond.onBits || cond.offBits || getShapeCondFlags(cond) != 0;
}

// A code without a payload never matches. The name must be equal as a whole, and the kind is
// compared only when a certain kind was asked for.
bool isBookmarkMatch(const TextCode* code, const SearchState& s) {
    const auto* bookmark = getCodePayload<BookmarkPayload>(code);
    if (!bookmark || compareWstr(bookmark->name.data(), s.bookmarkName.data()) != 0)
        return false;
    return s.bookmarkKind == kBookmarkAnyKind || bookmark->kind == s.bookmarkKind;
}

// The code search of matchAtPos: the code's length when the code at `index` is the one searched.
int matchCodeAt(const ParaNode* para, int index, const SearchState& s) {
    const TextCode code = paraText(para)[index];
    if (!isCtrlCode(code))
        return 0;
    // A search for any code passes over paragraph ends and tabs, which would otherwise stop it in
    // nearly every paragraph.
    if (s.codeKey == kAnyCodeKey)
        return code != kParaEndCode && code != kCodeTab ? getCodeLength(code) : 0;
    if (s.codeKey == kStyleParaEndKey)
        return code == kParaEndCode && para->style == s.codeStyle ? 1 : 0;
    // The key carries the subtype above the low eight bits, so two codes of the same number can
    // differ here. A search for the plain paragraph end accepts every paragraph end, whatever key
    // getCodeKey gives it.
    const int key = getCodeKey(para, index);
    if (key != s.codeKey && !(s.codeKey == kParaEndCode && code == kParaEndCode))
        return 0;
    if (s.bookmarkSearch && !isBookmarkMatch(paraText(para) + index, s))
        return 0;
    return getCodeLength(code);
}

// One text a code holds for the walk with H.
struct HeldText {
    int kind = kSubMainText;
    ParaNode* ring = nullptr;
};

// The texts the code at `code` holds, in the order the walk searches them forward; their count.
int getHeldTexts(const TextCode* code, std::array<HeldText, 2>& out) {
    int count = 0;
    // Null texts are dropped here, so the walker can follow ring->prev and ring->next without a
    // test. A box adds at most two texts, its cell and its caption, which is why two entries are
    // enough.
    auto add = [&](int kind, ParaNode* ring) {
        if (ring)
            out[static_cast<std::size_t>(count++)] = HeldText{kind, ring};
    };
    switch (*code) {
    case kCodeComment:
        if (const auto* comment = getCodePayload<CommentPayload>(code))
            add(kSubComment, comment->text);
        break;
    case kCodeHeader:
        if (const auto* header = getCodePayload<HeaderPayload>(code))
            add(header->kind == kFooterKind ? kSubFooter : kSubHeader, header->text);
        break;
    case kCodeNote:
        if (const auto* note = getCodePayload<NotePayload>(code))
            add(note->kind == kEndnote ? kSubEndnote : kSubFootnote, note->text);
        break;
    case kCodeBox:
        if (const auto* box = getCodePayload<BoxObj>(code)) {
            // A table's cells are entered only by the table editor; its caption is searched.
            const bool oneText = box->boxKind == kBoxTextBox || box->boxKind == kBoxTextButton;
            if ((oneText || box->boxKind == kBoxEquation) && box->cells && box->cellCount > 0)
                add(box->boxKind == kBoxEquation ? kSubEquation : kSubBoxCell, box->cells[0].text);
            if (box->hasCaption)
                add(box->boxKind == kBoxEquation ? kSubEquationCaption : kSubTableCaption, box->caption);
        }
        break;
    case kCodePicture:
        if (const auto* picture = static_cast<const FrameObj*>(lookupPayload(getCodeHandle(code), kCodePicture)))
            if (picture->hasCaption)
                add(kSubPictureCaption, picture->caption);
        break;
    default:
        break;
    }
    return count;
}

// The walk of findNext over one text and, from the main text, through the texts its codes hold.
class SearchWalker {
public:
    explicit SearchWalker(int n) : m_state(g_searchState), m_left(n) {
        const EditState& edit = g_editState;
        const bool inMain = g_docWindows.editCtx == kEditMainText;
        // Held texts are entered only when the walk starts in the main text. With the walkers' own
        // test for kSubMainText this keeps the recursion one level deep: a note inside a text box
        // is not entered.
        m_enterHeld = m_state.subTexts && inMain;
        const bool replacing = m_state.mode == kQuickReplaceMode || m_state.mode == kReplaceMode;
        // Without a block to respect, m_limitPara stays null and equals no paragraph, so the limit
        // tests below need no flag of their own.
        if (replacing && inMain && edit.blockMode != kBlockNone && m_state.direction > 0) {
            m_limitPara = edit.blockEndPara;
            m_limitIndex = edit.blockEndIndex;
        }
        // With H any code may hold a text with a bookmark in it, so every paragraph with some code
        // is examined. Without H only the bookmark's own bit counts. The mask matters only in a
        // bookmark search.
        m_paraMask = m_state.subTexts ? ~0u : 1u << kCodeBookmark;
    }

    // Both walks answer true when the search is over: the n-th match, the range end, a cancel.
    bool forward(ParaNode* head, ParaNode* para, int index, const SearchPlace& holder) {
        for (;;) {
            if (para == m_limitPara && index >= m_limitIndex && holder.kind == kSubMainText)
                return true;
            // Only a paragraph entered at its start can be skipped whole; one entered at the
            // cursor is walked from there. The ring has no null end, so coming back to head is
            // what stops the loop.
            if (index == 0 && !examines(para)) {
                if (para->next == head)
                    return false;
                para = para->next;
                continue;
            }
            // The code itself is tested before the texts it holds; backward keeps the exact
            // reverse of this order.
            if (visit(para, index, holder))
                return true;
            const TextCode code = paraText(para)[index];
            if (m_enterHeld && holder.kind == kSubMainText && isCtrlCode(code)) {
                std::array<HeldText, 2> held;
                const int count = getHeldTexts(paraText(para) + index, held);
                for (int k = 0; k < count; ++k) {
                    const SearchPlace inner{held[static_cast<std::size_t>(k)].kind, para, index, nullptr, 0, 0};
                    ParaNode* ring = held[static_cast<std::size_t>(k)].ring;
                    // The inner walk shares m_left and m_walk with the outer one, so matches are
                    // counted through all texts in reading order. Its false only means that this
                    // text is used up, and the outer walk goes on behind the code.
                    if (forward(ring, ring, 0, inner))
                        return true;
                }
            }
            // The last unit of a paragraph is its end code, so length - 1 is the last position to
            // test. A cancel is looked at only here and ends the walk with false, like the end of
            // the ring; an outer walk then meets the same error at the end of its own paragraph.
            if (index >= para->length - 1) {
                if (para->next == head || g_errorState.code == kErrCancelled)
                    return false;
                para = para->next;
                index = 0;
            } else {
                // A control code can take several units. Stepping over its whole length keeps its
                // inner units from being read as text.
                index += getCodeLength(code);
            }
        }
    }

    bool backward(ParaNode* head, ParaNode* para, int index, const SearchPlace& holder) {
        for (;;) {
            // The mirror of the skip in forward: a paragraph is passed over whole only when it is
            // entered at its end code.
            if (index == para->length - 1 && !examines(para)) {
                if (para == head)
                    return false;
                para = para->prev;
                index = para->length - 1;
                continue;
            }
            const TextCode code = paraText(para)[index];
            if (m_enterHeld && holder.kind == kSubMainText && isCtrlCode(code)) {
                std::array<HeldText, 2> held;
                const int count = getHeldTexts(paraText(para) + index, held);
                // Held texts come last to first, each from the end code of its last paragraph, and
                // before the code itself is tested.
                for (int k = count - 1; k >= 0; --k) {
                    const SearchPlace inner{held[static_cast<std::size_t>(k)].kind, para, index, nullptr, 0, 0};
                    ParaNode* last = held[static_cast<std::size_t>(k)].ring->prev;
                    if (backward(held[static_cast<std::size_t>(k)].ring, last, last->length - 1, inner))
                        return true;
                }
            }
            if (visit(para, index, holder))
                return true;
            if (index == 0) {
                if (para == head || g_errorState.code == kErrCancelled)
                    return false;
                para = para->prev;
                index = para->length - 1;
            } else {
                // Units cannot simply be counted down, because the unit before may be the tail of
                // a longer code; getPrevCharIndex finds where that code or character starts.
                index = getPrevCharIndex(paraText(para), index);
            }
        }
    }

    const SearchWalk& result() const { return m_walk; }

private:
    // In a bookmark search only paragraphs that may hold what is searched are looked at.
    bool examines(const ParaNode* para) const { return !m_state.bookmarkSearch || (para->codeMask & m_paraMask) != 0; }

    // A candidate lowers the count; true at the n-th.
    bool visit(ParaNode* para, int index, const SearchPlace& holder) {
        const SearchState& s = m_state;
        // A cheap test of the first unit alone, which spares most positions the full match. It
        // relies on firstMask and findStr[0] belonging to the same search.
        if ((s.firstMask & (paraText(para)[index] ^ s.findStr[0])) != 0)
            return false;
        const int length = matchAtPos(para, index);
        if (length == 0)
            return false;
        // A match may end exactly at the block's end but not behind it. With the limit at 10, a
        // match at 8 of length 2 is taken and one of length 3 is not. The refused match does not
        // end the walk.
        if (holder.kind == kSubMainText && para == m_limitPara && index + length > m_limitIndex)
            return false;
        // Each match is recorded before it is counted, so when there are fewer than n the result
        // still names the last one met.
        m_walk.anyFound = true;
        m_walk.last = holder;
        m_walk.last.para = para;
        m_walk.last.index = index;
        m_walk.last.length = length;
        // With n = 3 the count goes from 3 to 2 to 1 and the third match ends the walk. An n of 0
        // or less acts like 1.
        if (m_left <= 1) {
            m_walk.reached = true;
            return true;
        }
        --m_left;
        return false;
    }

    const SearchState& m_state;
    int m_left;
    bool m_enterHeld = false;
    ParaNode* m_limitPara = nullptr;
    int m_limitIndex = 0;
    uint32_t m_paraMask = ~0u;
    SearchWalk m_walk;
};

// The particle pairs: the form after a final consonant, the form after a vowel.
constexpr TextCode kParticlePairs[4][2] = {
    {johabOfCodePoint(U'은'), johabOfCodePoint(U'는')},
    {johabOfCodePoint(U'을'), johabOfCodePoint(U'를')},
    {johabOfCodePoint(U'이'), johabOfCodePoint(U'가')},
    {johabOfCodePoint(U'과'), johabOfCodePoint(U'와')},
};
constexpr TextCode kEu = johabOfCodePoint(U'으');
constexpr TextCode kRo = johabOfCodePoint(U'로');

// After a particle: a blank, a control code, "!" or "?".
bool endsParticle(TextCode code) {
    return code == kBlankCode || isCtrlCode(code) || code == '!' || code == '?';
}

// Makes the particle at `after` fit; the units it inserted (1) or removed (-1).
int adjustParticle(ParaNode* para, int after, ParticleFinal final, int keptShape) {
    if (final == kNoParticleRule)
        return 0;
    const TextCode* text = paraText(para);
    const bool roFits = final != kEndsInConsonant;
    // 으로 loses its 으 after a vowel or ㄹ, and 로 gains one after any other final consonant. Neither
    // case looks at what follows, unlike the pairs below.
    if (text[after] == kEu && text[after + 1] == kRo) {
        if (!roFits)
            return 0;
        cutParaUnits(para, after, 1);
        return -1;
    }
    if (text[after] == kRo) {
        // When no room can be made, the particle stays as it is and the replacement still counts
        // as done. After the insertion the text is fetched anew through paraText instead of using
        // the earlier pointer.
        if (roFits || !insParaBlanks(para, findLineOfIndex(para, after), after, 1, 0))
            return 0;
        paraText(para)[after] = kEu;
        setCharShapeAt(para, after, keptShape);
        return 1;
    }
    // ㄹ takes the consonant form here, although it went with the vowels for 로. After a final
    // consonant form is 0, so a 는 followed by a blank equals pair[1] and becomes 은. The length
    // stays the same, hence the 0.
    const int form = final == kEndsInVowel ? 1 : 0;
    for (const auto& pair : kParticlePairs) {
        if (text[after] == pair[1 - form] && endsParticle(text[after + 1])) {
            paraText(para)[after] = pair[form];
            return 0;
        }
    }
    return 0;
}

// The paragraph of a sub-text may be given to setCursor only once that text is current. If there
// is no hook or it refuses, the cursor stays where it was.
void placeCursorAt(const SearchPlace& place) {
    if (place.kind != kSubMainText && !(g_searchHooks.enterSubText && g_searchHooks.enterSubText(place)))
        return;
    setCursor(place.para, place.index);
    g_editState.scrollReq |= kScrollCursorSet;
}

} // namespace

// The default members alone are not relied on for "any shape", so both conditions are reset
// explicitly before the copy is made.
void resetSearchState() {
    g_searchState = SearchState{};
    resetShapeCond(g_searchState.findShape);
    resetShapeCond(g_searchState.newShape);
    g_savedSearch = g_searchState;
}

// There is a single copy, not a stack: a second save overwrites the first. findBookmarkCode uses
// this pair itself, so a state saved before calling it is replaced by the one current at the call.
void saveSearchState(bool save) {
    if (save)
        g_savedSearch = g_searchState;
    else
        g_searchState = g_savedSearch;
}

void resetSearchHooks() {
    g_searchHooks = SearchHooks{};
}

// Mode, find string, code key and find shape must be set before this runs, because the wildcard
// rule, the masks and shapeCondOn are worked out from them. The bookmark fields are left alone.
void applySearchOptions(SearchState& s) {
    s.count = 0;
    s.firstMask = kExactMask;
    s.direction = 1;
    s.particles = s.subTexts = s.wholeWords = s.fromStart = false;
    s.ask = true;
    bool anyCase = false, wildcards = false;
    for (const char* c = s.options.data(); *c; ++c) {
        switch (*c) {
        case 'G':
            s.fromStart = true;
            break;
        case 'B':
            s.direction = -1;
            break;
        case 'W':
            s.wholeWords = true;
            break;
        case 'U':
            anyCase = true;
            break;
        case 'N':
            s.ask = false;
            break;
        case '?':
            wildcards = s.mode == kFindMode;
            break;
        case 'H':
            s.subTexts = true;
            break;
        case 'S':
            s.particles = true;
            break;
        default:
            // Digits add up across the whole option string, other letters between them included:
            // "12" and "1W2" both give 12. Unknown letters are ignored.
            if (*c >= '0' && *c <= '9')
                s.count = s.count * 10 + (*c - '0');
            break;
        }
    }
    // No digits or a plain 0 means one match; countGiven keeps the difference between that and a
    // typed 1.
    s.countGiven = s.count > 0;
    if (!s.countGiven)
        s.count = 1;
    s.shapeCondOn = s.mode != kCodeFindMode && hasAnyField(s.findShape);
    for (int i = 0; i < s.findLength && i < kSearchStrMax; ++i) {
        TextCode& code = s.findStr[static_cast<std::size_t>(i)];
        uint32_t& mask = s.masks[static_cast<std::size_t>(i)];
        if (s.mode == kCodeFindMode) {
            mask = kExactMask;
        } else if (wildcards && code == '?') {
            // The mask selects the bits that must agree. For 'a' and 'A', 0x61 ^ 0x41 is 0x20, the
            // one bit 0xFFDF leaves out. Only letters get this mask, since '[' and '{' also differ
            // by just that bit. The find string itself is changed to capitals.
            mask = kAnyCodeMask;
        } else if (anyCase && isAsciiLetter(code)) {
            code = toUpperCode(code);
            mask = kCapitalsMask;
        } else {
            mask = kExactMask;
        }
    }
    s.firstMask = s.mode == kCodeFindMode && s.codeKey == kAnyCodeKey ? kAnyCodeMask : s.masks[0];
}

// A code search leaves a control code in the find string, which must not turn up as ordinary text
// in the next search. An ordinary string is kept.
void clearCodeFindStr() {
    SearchState& s = g_searchState;
    if (s.mode == kCodeFindMode || (s.findLength > 0 && isCtrlCode(s.findStr[0]))) {
        s.findStr.fill(0);
        s.findLength = 0;
        if (s.mode == kCodeFindMode)
            s.mode = kFindMode;
    }
}

int matchAtPos(const ParaNode* para, int index) {
    const SearchState& s = g_searchState;
    if (s.mode == kCodeFindMode)
        return matchCodeAt(para, index, s);
    if (s.findLength <= 0)
        return 0;
    const TextCode* text = paraText(para);
    // A plain find reads a word through its soft hyphens. Replacing does not, so a replacement
    // never swallows a hyphen within the match, and neither does a search for a character shape.
    const bool skipHyphens = (s.mode == kQuickFindMode || s.mode == kFindMode) && !s.shapeCondOn;
    CharShapeCond cond = s.findShape;
    // The second mask becomes the union of both: onBits 0x01 with offBits 0x02 gives 0x03. It is
    // done on a copy, so the state's own condition stays as set.
    cond.offBits = static_cast<uint8_t>(cond.onBits | cond.offBits);
    const int condFlags = s.shapeCondOn ? getShapeCondFlags(cond) : 0;
    int at = index;
    for (int i = 0; i < s.findLength;) {
        // No bounds test is needed: the paragraph's end code is a control code and makes the match
        // fail before the walk could leave the text.
        const TextCode code = text[at];
        if (isCtrlCode(code)) {
            if (code != kCodeSoftHyphen || !skipHyphens)
                return 0;
            at += getCodeLength(code);
            continue;
        }
        const auto k = static_cast<std::size_t>(i);
        if ((s.masks[k] & (code ^ s.findStr[k])) != 0)
            return 0;
        if (s.shapeCondOn && !matchShapeAt(para, at, condFlags, cond))
            return 0;
        ++i;
        ++at;
    }
    // Both neighbours must be no word letters. At index 0 there is no left one; on the right there
    // is at least the paragraph's end code.
    if (s.wholeWords && ((index > 0 && isWordLetter(text[index - 1])) || isWordLetter(text[at])))
        return 0;
    // The length covers soft hyphens passed over, so it can be larger than findLength.
    return at - index;
}

SearchWalk walkSearch(int n) {
    SearchWalker walker(n);
    const EditState& edit = g_editState;
    if (!edit.curText || !edit.cursorPara)
        return {};
    const SearchPlace top;
    if (g_searchState.direction < 0)
        walker.backward(edit.curText, edit.cursorPara, edit.cursorIndex, top);
    else
        walker.forward(edit.curText, edit.cursorPara, edit.cursorIndex, top);
    return walker.result();
}

// G wins over B: the direction is turned forward even if the options asked for backward, since
// nothing lies before the start of the text.
void moveToSearchStart(bool stepFirst) {
    SearchState& s = g_searchState;
    if (s.fromStart) {
        s.direction = 1;
        setCursor(g_editState.curText, 0);
    } else if (s.mode == kQuickFindMode || stepFirst) {
        if (s.direction < 0)
            moveCharLeft();
        else
            moveCharRight();
    }
}

// With n = 5 and three matches the cursor goes to the third, the error is set and the answer is
// false. Without a match the cursor does not move.
bool findNext(int n) {
    const SearchWalk walk = walkSearch(n);
    if (walk.anyFound)
        placeCursorAt(walk.last);
    if (!walk.reached)
        setError(kErrNotFound);
    return walk.reached;
}

ParticleFinal getParticleFinal(TextCode last) {
    if (last >= '0' && last <= '9') {
        // Digits go by their Korean reading: 영, 삼 and 육 end in a consonant, 일, 칠 and 팔 in ㄹ, and
        // 이, 사, 오 and 구 in a vowel.
        switch (last - '0') {
        case 0:
        case 3:
        case 6:
            return kEndsInConsonant;
        case 1:
        case 7:
        case 8:
            return kEndsInRieul;
        default:
            return kEndsInVowel;
        }
    }
    // A lone consonant or vowel is no full syllable and gives no rule.
    if (!hangul::isHangulCode(last) || hangul::initialIndex(hangul::initialOf(last)) < 0 ||
        hangul::medialIndex(hangul::medialOf(last)) < 0)
        return kNoParticleRule;
    constexpr int kRieul = 8;
    const int final = hangul::finalIndex(hangul::finalOf(last));
    if (final < 0)
        return kNoParticleRule;
    return final == 0 ? kEndsInVowel : final == kRieul ? kEndsInRieul : kEndsInConsonant;
}

bool replaceAtCursor(int foundLength, int replLength, const TextCode* replacement, const CharShapeCond* newShape,
                     int* lengthChange) {
    EditState& edit = g_editState;
    ParaNode* para = edit.cursorPara;
    const int at = edit.cursorIndex;
    // The shape is read before any unit moves; adjustParticle needs it for an inserted 으.
    const int keptShape = getCharShapeAt(para, at);
    // Only the difference is inserted or cut, then the whole replacement is written over the
    // match. Found 3 and new 5 inserts 2 units; found 5 and new 2 cuts 3. The insertion is the one
    // step that can fail, and it comes before anything is changed.
    int change = replLength - foundLength;
    if (change > 0 && !insParaBlanks(para, findLineOfIndex(para, at), at, change, 0))
        return false;
    if (change < 0)
        cutParaUnits(para, at, -change);
    std::memcpy(paraText(para) + at, replacement, static_cast<std::size_t>(replLength) * sizeof(TextCode));
    setDocModified(kDocModified);
    // An empty replacement has no last code to judge by, so the particle is left alone. A
    // replacement 2 units longer that also gains an 으 reports 3.
    if (g_searchState.particles && replLength > 0)
        change += adjustParticle(para, at + replLength, getParticleFinal(replacement[replLength - 1]), keptShape);
    if (newShape) {
        CharShapeCond shapeChange = *newShape;
        // Again on a copy, so the caller's condition can be used for the next replacement: offBits
        // 0x01 becomes 0xFE. The range is still right after the particle step, which changes only
        // what lies behind it.
        shapeChange.offBits = static_cast<uint8_t>(~shapeChange.offBits);
        for (int i = at; i < at + replLength; ++i)
            applyShapeChangeAt(para, i, shapeChange);
    }
    if (lengthChange)
        *lengthChange = change;
    return true;
}

// The caller puts the text into g_searchState first. Mode, options and find shape are overwritten
// and not put back.
bool findTextQuiet() {
    SearchState& s = g_searchState;
    s.mode = kFindMode;
    s.options.fill(0);
    std::strcpy(s.options.data(), "GUH");
    // The text in any shape, whatever condition an earlier search left (or none has set yet).
    resetShapeCond(s.findShape);
    applySearchOptions(s);
    EditState& edit = g_editState;
    if (s.findLength <= 0 || !edit.curText)
        return false;
    ParaNode* const oldPara = edit.cursorPara;
    const int oldIndex = edit.cursorIndex;
    // The cursor fields are only borrowed as the walk's starting point and restored before
    // anything else happens, so a failed search leaves the cursor where it was.
    edit.cursorPara = edit.curText;
    edit.cursorIndex = 0;
    const SearchWalk walk = walkSearch(s.count);
    edit.cursorPara = oldPara;
    edit.cursorIndex = oldIndex;
    if (!walk.anyFound) {
        if (g_errorState.code == kErrNotFound)
            setError(kErrNone);
        return false;
    }
    placeCursorAt(walk.last);
    return true;
}

bool findBookmarkCode(const TextCode* name, int kind) {
    saveSearchState(true);
    SearchState& s = g_searchState;
    s.mode = kCodeFindMode;
    s.codeKey = kCodeBookmark;
    s.findStr.fill(0);
    s.findStr[0] = kCodeBookmark;
    s.findLength = 1;
    s.options.fill(0);
    resetShapeCond(s.findShape);
    applySearchOptions(s);
    s.bookmarkSearch = true;
    s.bookmarkName.fill(0);
    // One unit less than the array is copied, so at most 15, and the zero filled in before remains
    // as the end mark.
    copyWstrN(s.bookmarkName.data(), name, kBookmarkNameUnits - 1);
    s.bookmarkKind = kind;

    // From the start of the current text, then of the main text, then through its sub-texts.
    auto searchFromStart = [] {
        EditState& edit = g_editState;
        ParaNode* const oldPara = edit.cursorPara;
        const int oldIndex = edit.cursorIndex;
        edit.cursorPara = edit.curText;
        edit.cursorIndex = 0;
        const SearchWalk walk = walkSearch(1);
        edit.cursorPara = oldPara;
        edit.cursorIndex = oldIndex;
        if (walk.reached)
            placeCursorAt(walk.last);
        return walk.reached;
    };
    bool found = searchFromStart();
    if (!found && g_docWindows.editCtx != kEditMainText) {
        // Leaving may not succeed, so the context is checked again before the main text is
        // searched.
        leaveDocSubText(true);
        found = g_docWindows.editCtx == kEditMainText && searchFromStart();
    }
    if (!found) {
        // Set after applySearchOptions, which would clear it. Each pass builds a new walker, so
        // this one picks the flag up and also enters the held texts.
        g_searchState.subTexts = true;
        found = searchFromStart();
    }
    saveSearchState(false);
    if (!found)
        setError(kErrNoBookmark);
    return found;
}

} // namespace qel

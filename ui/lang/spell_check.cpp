// The spelling check as the user drives it: the walk through the text and its objects, the prompt
// for each reported word, the collecting mode, the check command, the engine's set-up and the menu.
#include "ui/lang/spell_check.h"
#include "ui/lang/spell_screen.h"

#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/bridge/help_topic_ids.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "gfx/graphics.h"
#include "lang/spell/spell_engine.h"
#include "objects/eqn_script.h"
#include "objects/frame_obj.h"
#include "objects/table_nav.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/lang/dic_lookup.h"
#include "ui/lang/dict_window.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_commands.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qel {

using namespace literals;

namespace spell_screen {

namespace {

// A run of paragraph text: the engine gets at most 3056 codes of the 3072-code work buffer.
constexpr int kWorkCodes = 3072;

// Size of the buffer for suggestions, and of the one for base forms in addWordToUserDic.
constexpr int kSuggestionCodes = 2048;

constexpr int kWordRowCodes = 49;

constexpr int kProgressX = 520;

// The most steps checkSpelling moves the cursor back to find the start of a word. It stops earlier
// at the paragraph start or after a code not above the blank.
constexpr int kWordStartLimit = 40;

// The first four values are the item numbers of the menu in askScope, so the two orders must
// agree. kScopeBlock is not in that menu; it is used when a block is marked.
enum SpellScope : int { kScopeFromCursor = 0, kScopeWhole = 1, kScopeWord = 2, kScopeCollect = 3, kScopeBlock = 4 };

// Results of the prompt.
enum PromptResult : int { kPromptStop = 0, kPromptGoOn = 1, kPromptRecheck = 2, kPromptAfterReplacement = 3 };

// The cursor is set first because the hook replaces text at the cursor. The result is false when
// no hook is installed or the replacement fails.
bool replaceWord(ParaNode* para, int at, int length, const TextCode* text) {
    const DocWindowHooks& w = g_docWindowHooks;
    setCursor(para, at);
    return w.replaceAtCursor && w.replaceAtCursor(text, length);
}

// The word is shown by making it the ordinary block, which overwrites any block marked before.
// This only invalidates the view; the caller repaints it.
void markWord(ParaNode* para, int start, int end) {
    EditState& state = g_editState;
    state.blockMode = kBlockOrdinary;
    state.blockStartPara = para;
    state.blockStartIndex = start;
    state.blockEndPara = para;
    state.blockEndIndex = end;
    invalidateView(kRepaintView, nullptr, 0);
}

void clearWordMark() {
    g_editState.blockMode = kBlockNone;
    invalidateView(kRepaintView, nullptr, 0);
}

// A replacement is remembered with the engine's error reporting off.
void rememberPair(const TextCode* wrong, const TextCode* right) {
    // The former setting is saved and put back, since reporting may already have been off.
    const bool report = isSpellErrorReport();
    setSpellErrorReport(false);
    rememberCorrection(wrong, right);
    setSpellErrorReport(report);
}

// The "새 낱말은?" prompt over a text of at most 49 codes; false for Esc.
bool askNewWord(std::vector<TextCode>& word, int helpTopic, int y) {
    TextCode field[kEditLineCodes] = {};
    const int n = std::min<int>(static_cast<int>(word.size()), kEditMaxCells / 2);
    std::copy_n(word.begin(), n, field);
    const KeyCode key = promptInput("새 낱말은?"_jh, kEditWide, 40, field, kPromptX, y, helpTopic);
    if (key != kKeyReturn)
        return false;
    // The text is taken over only on Return. An emptied field also gives false, so callers treat
    // it like Esc.
    word.assign(field, field + codeCount(field));
    return !word.empty();
}

// F4: the word, or its base form the user types, goes into the user dictionary.
void addWordToUserDic(std::vector<TextCode> word) {
    std::vector<TextCode> lemmas(kSuggestionCodes);
    int count = 0;
    word.push_back(0);
    const auto items = listLemmas(word.data(), count, 5, lemmas.data(), lemmas.size(), nullptr);
    bool ask = false;
    // With two or more base forms the first is offered for editing before anything is added.
    // Otherwise the word is tried as it stands, and the prompt appears only if it is refused.
    if (count >= 2) {
        const TextCode* first = itemText(items[0]);
        word.assign(first, first + codeCount(first));
        word.push_back(0);
        ask = true;
    }
    for (;;) {
        if (ask) {
            TextCode field[kEditLineCodes] = {};
            std::copy_n(word.begin(), std::min<int>(static_cast<int>(word.size()), kEditMaxCells / 2), field);
            const KeyCode key = promptInput("으뜸꼴을 치세요."_jh, kEditWide, 40, field, kPromptX, screenHeight() - 114,
                                            help_topic::kSpellBaseForm);
            if (key != kKeyReturn)
                return;
            // The extra code is the zero at the end, which addUserDicWord and the next round of
            // the prompt need.
            word.assign(field, field + codeCount(field) + 1);
        }
        if (addUserDicWord(word.data(), true) >= 0)
            return;
        // A full dictionary ends the loop with its error left set, because another spelling would
        // not help. Any other refusal clears the error and asks again until a form is accepted or
        // the user presses Esc.
        if (g_errorState.code == kErrSpellDicFull)
            return;
        g_errorState.code = kErrNone;
        ask = true;
    }
}

// What the walk does after a prompt. newLength is filled only with kPromptAfterReplacement; the
// default result stops the walk.
struct PromptOutcome {
    int result = kPromptStop;
    int newLength = 0;
};

// Replaces the reported word by the chosen text.
PromptOutcome takeReplacement(ParaNode* para, int start, int length, const TextCode* text, bool confusable) {
    PromptOutcome out;
    // The old text is copied before the replacement, which changes the paragraph, because
    // rememberPair needs it afterwards.
    std::vector<TextCode> old(paraText(para) + start, paraText(para) + start + length);
    old.push_back(0);
    // A failed replacement returns the default outcome, so the whole walk stops.
    if (!replaceWord(para, start, length, text))
        return out;
    // The cursor goes back to the start of the word because walkPara takes its next index from
    // there.
    setCursor(para, start);
    out.result = kPromptRecheck;
    // A chosen text that is itself among the listed items could be reported again as confusable,
    // so the walk goes on behind it. Comparing one code more than the text has includes the end
    // zero, so a longer item with the same beginning does not match.
    if (confusable) {
        for (const TextCode* item : g_spellCheck.items)
            if (std::equal(text, text + codeCount(text) + 1, itemText(item))) {
                out.result = kPromptAfterReplacement;
                out.newLength = codeCount(text);
            }
    }
    rememberPair(old.data(), text);
    return out;
}

// The prompt of one reported word: start and length in the paragraph, the run and its result.
PromptOutcome promptSpellError(ParaNode* para, const TextCode* run, int runStart, const SpellResult& result,
                               std::vector<TextCode>& suggestions) {
    // The engine counts from the start of the run: a word at 12 in a run that begins at 3000
    // stands at 3012 in the paragraph.
    const int start = runStart + result.start;
    const int length = result.length;
    // Scrolling to the end of the word and then to its start brings both into view where they fit,
    // and the start in any case.
    setCursor(para, start + length);
    scrollToCursor();
    setCursor(para, start);
    scrollToCursor();
    markWord(para, start, start + length);
    repaintView(false);

    clearPane();
    TextCode shown[kWordRowCodes + 1] = {};
    // The row shows the word, cut to 49 codes and never reaching the paragraph's end code. A word
    // of 60 codes with 200 left in the paragraph shows 49.
    const int n = std::min({kWordRowCodes, para->length - 1 - start, length <= 48 ? length : kWordRowCodes});
    std::copy_n(paraText(para) + start, std::max(n, 0), shown);
    drawPaneText(32, paneTop(), shown, kStrWide);
    if (optionOn(kOptBeep))
        ringBell(0);
    makeSuggestions(run, result, suggestions);
    SpellCheckState& s = g_spellCheck;
    bool confusable = anyConfusable();
    // The word is copied because the keys below edit it or hand it on, each from its unchanged
    // form.
    std::vector<TextCode> word(paraText(para) + start, paraText(para) + start + length);

    PromptOutcome out;
    // Each way out from here on passes through this step, which removes the mark and clears the
    // pane. A replacement given as its argument has already been made by then.
    auto finish = [&](PromptOutcome o) {
        clearWordMark();
        repaintView(false);
        clearPane();
        return o;
    };
    // With automatic taking on, the first suggestion is used without waiting for a key.
    if (s.autoTake && !s.items.empty())
        return finish(takeReplacement(para, start, length, itemText(s.items[0]), confusable));

    int current = 0;
    bool keysAnew = true;
    const HelpTopicGuard help(help_topic::kSpellPrompt);
    for (;;) {
        // The comparison is drawn once on entry and again only after F5 or F6, not for each key.
        if (std::exchange(keysAnew, false))
            compareConfusables(current);
        const KeyCode key = waitKey();
        // Counted anew for each key because the look-up under F5 works with the suggestions and
        // may change them.
        const int count = static_cast<int>(s.items.size());
        if (key == kKeyF5) {
            lookUpFromPrompt(word, suggestions);
            // The look-up has used the pane, so the word row is drawn again, the confusable flag
            // is asked anew and the choice returns to the first item.
            drawPaneText(32, paneTop(), shown, kStrWide);
            confusable = anyConfusable();
            current = 0;
            keysAnew = true;
            continue;
        }
        if (key == kKeyF6) {
            keysAnew = true;
            continue;
        }
        if (key == kKeyReturn || key == kKeySpace) {
            out.result = kPromptGoOn;
            return finish(out);
        }
        // The outcome still holds its default here, so Esc stops the whole check.
        if (key == kKeyEscape)
            return finish(out);
        if (key == kKeyF2) {
            // A copy is edited, so leaving the prompt with Esc keeps the word for the other keys.
            std::vector<TextCode> typed = word;
            if (askNewWord(typed, help_topic::kSpellNewWord, screenHeight() - 114)) {
                typed.push_back(0);
                return finish(takeReplacement(para, start, length, typed.data(), confusable));
            }
            continue;
        }
        if (key == kKeyF3) {
            std::vector<TextCode> entry = word;
            entry.push_back(0);
            // The word is added exactly as it stands, with error reporting off and the result
            // ignored. If it contains a blank the walk goes on behind it; otherwise the check
            // restarts at the word.
            const bool report = isSpellErrorReport();
            setSpellErrorReport(false);
            addUserDicWord(entry.data(), false);
            setSpellErrorReport(report);
            out.result =
                std::find(word.begin(), word.end(), TextCode(' ')) != word.end() ? kPromptGoOn : kPromptRecheck;
            setCursor(para, start);
            return finish(out);
        }
        if (key == kKeyF4) {
            addWordToUserDic(word);
            setCursor(para, start);
            // The word is checked again whether or not it was added, so cancelling the base form
            // prompt does not skip it.
            out.result = kPromptRecheck;
            return finish(out);
        }
        if ((key == kKeyUp || key == kKeyDown) && count > 0) {
            // The choice wraps round: with 5 items, Up from 0 gives (0 + 4) % 5 = 4 and Down from
            // 4 gives 0. The test for count > 0 keeps the remainder from dividing by zero.
            current = (current + (key == kKeyUp ? count - 1 : 1)) % count;
            showExplanation(current);
            continue;
        }
        // Key '3' takes index 2, if there are that many items. The first code of an item is its
        // mark: a loanword item cannot be taken, and an unverified one opens in the prompt first,
        // where Esc leads back to waiting for a key.
        if (key >= '1' && key <= '9' && key - '1' < count) {
            const TextCode* item = s.items[static_cast<std::size_t>(key - '1')];
            if (item[0] == kMarkLoanword)
                continue;
            std::vector<TextCode> text(itemText(item), itemText(item) + std::min(codeCount(itemText(item)), 49));
            if (item[0] == kMarkUnverified && !askNewWord(text, help_topic::kSpellNewWord, screenHeight() - 114))
                continue;
            text.push_back(0);
            return finish(takeReplacement(para, start, length, text.data(), confusable));
        }
    }
}

struct Collection {
    std::vector<SpellErrRec> records;
    bool tooMany = false;
};

bool isBlank(TextCode c) {
    return c == ' ';
}

// Grows the context of the word at the cursor and keeps it unless it overlaps the last record.
bool collectSpellError(int length, Collection& c) {
    // The reported word must start at the cursor; walkPara sets it there before the call.
    ParaNode* para = g_editState.cursorPara;
    const TextCode* text = paraText(para);
    // Leaves out the paragraph's end code, so the context never includes it.
    const int end0 = para->length - 1;
    int start = g_editState.cursorIndex;
    int end = std::min(start + length, end0);
    // The limit holds for word and context together. The left side grows first, and the right side
    // gets what is left.
    auto room = [&] { return end - start < kSpellContextCodes; };
    // To the left: over blanks, then over a word.
    while (start > 0 && room() && isBlank(text[start - 1]))
        --start;
    // Codes up to 31 end the context, so it does not run into control codes.
    while (start > 0 && room() && text[start - 1] > 31 && !isBlank(text[start - 1]))
        --start;
    while (end < end0 && room() && isBlank(text[end]))
        ++end;
    while (end < end0 && room() && text[end] > 31 && !isBlank(text[end]))
        ++end;
    // Only the last record is compared, and touching ranges do not overlap. After a record
    // covering 10 to 19, a context starting at 20 is kept and one starting at 18 is dropped.
    if (!c.records.empty()) {
        const SpellErrRec& last = c.records.back();
        if (last.para == para && static_cast<int>(last.start) < end &&
            start < static_cast<int>(last.start) + static_cast<int>(last.length))
            return false;
    }
    SpellErrRec rec;
    if (g_docWindowHooks.getSubTextLoc)
        g_docWindowHooks.getSubTextLoc(rec.place);
    rec.para = para;
    rec.start = static_cast<uint32_t>(start);
    rec.length = static_cast<uint8_t>(end - start);
    // Where the word begins inside its context: a word at 25 with a context from 18 gives 7.
    rec.wordOffset = static_cast<uint8_t>(g_editState.cursorIndex - start);
    std::copy(text + start, text + end, rec.text.begin());
    c.records.push_back(rec);
    char line[96];
    std::snprintf(line, sizeof line, "틀린 낱말수 %d 개      "_jh, static_cast<int>(c.records.size()));
    clearPaneRows(screenHeight() - 98, 16);
    drawPaneText(16, screenHeight() - 98, line, 0);
    drawPaneText(16 + 8 * static_cast<int>(std::strlen(line)), screenHeight() - 98, rec.text.data(), kStrWide);
    return true;
}

// One object serves the main walk and the walks inside its objects, so `changed` covers them all
// and the work buffer is reused at each level. A set `collection` makes the walk gather words
// instead of prompting.
struct Walk {
    int scope = kScopeFromCursor;
    std::vector<TextCode> work = std::vector<TextCode>(kWorkCodes);
    std::vector<TextCode> suggestions = std::vector<TextCode>(kSuggestionCodes);
    Collection* collection = nullptr;
    bool changed = false;
    int firstNumber = 0;
    int paraCount = 1;
};

// Reads a waiting key: Esc stops the walk, others are dropped.
bool escPressed() {
    // Keys are taken only until Esc is found; those typed after it stay waiting.
    while (isKeyPending())
        if (waitKeyNoHelp() == kKeyEscape)
            return true;
    return false;
}

// Declared ahead because the walk calls walkParaObjects, which calls it again with `nested` set.
// Nested walks do not look for objects, so this goes one level deep.
bool walkSpellCheck(ParaNode* first, ParaNode* last, Walk& walk, bool nested);

// The objects of a paragraph whose text is checked: one level down from the main text.
bool walkParaObjects(ParaNode* para, Walk& walk) {
    constexpr uint32_t kObjectCodes =
        (1u << kCodeBox) | (1u << kCodePicture) | (1u << kCodeComment) | (1u << kCodeHeader) | (1u << kCodeNote);
    // codeMask has a bit for each control code in the paragraph, so one without these objects is
    // left without a scan.
    if (!(para->codeMask & kObjectCodes))
        return true;
    const DocWindowHooks& w = g_docWindowHooks;
    // Stepping by the length of each code jumps over the data inside a control code, which could
    // otherwise be taken for codes.
    for (int i = 0; i < para->length - 1; i += getCodeLength(paraText(para)[i])) {
        const TextCode code = paraText(para)[i];
        // The control code test comes first because shifting a 32-bit value by 32 or more is
        // undefined.
        if (!isCtrlCode(code) || !((1u << code) & kObjectCodes))
            continue;
        setCursor(para, i);
        const TextCode* at = paraText(para) + i;
        // Walks the text just entered, whose last paragraph is the one before its first in the
        // ring. The text is then left even when the walk was stopped, and the cursor returns to
        // the object so that the scan can go on.
        auto nestedWalk = [&]() {
            const bool completed = walkSpellCheck(g_editState.curText, g_editState.curText->prev, walk, true);
            if (w.leaveSubText)
                w.leaveSubText(!walk.changed);
            setCursor(para, i);
            return completed;
        };
        // False for a missing payload, a missing hook or a text that cannot be entered; the object
        // is then passed over and the walk continues.
        auto enter = [&](void* payload, int kind) {
            return payload && w.enterSubText && w.enterSubText(payload, kind);
        };
        if (code == kCodeBox) {
            auto* box = getCodePayload<BoxObj>(at);
            if (!box || box->boxKind == kBoxEquation)
                continue;
            // The cells and the caption are separate texts, each entered and left by itself. A
            // stop in either ends the whole walk.
            if (enterTable(box, 0, 0, true, 0) && !nestedWalk())
                return false;
            if (box->hasCaption && enter(box, kSubTableCaption) && !nestedWalk())
                return false;
        } else if (code == kCodePicture) {
            auto* picture = getCodePayload<PictureObj>(at);
            if (picture && picture->hasCaption && enter(picture, kSubPictureCaption) && !nestedWalk())
                return false;
        } else if (code == kCodeComment) {
            if (enter(getCodePayload<CommentPayload>(at), kSubComment) && !nestedWalk())
                return false;
        } else if (code == kCodeHeader) {
            auto* header = getCodePayload<HeaderPayload>(at);
            if (header && enter(header, header->kind == kFooterKind ? kSubFooter : kSubHeader) && !nestedWalk())
                return false;
        } else if (code == kCodeNote) {
            auto* note = getCodePayload<NotePayload>(at);
            if (note && enter(note, note->kind == kEndnote ? kSubEndnote : kSubFootnote) && !nestedWalk())
                return false;
        }
    }
    return true;
}

// Checks one paragraph from the index on; false when the walk stops.
bool walkPara(ParaNode* para, int index, Walk& walk, bool nested) {
    const int mode = walk.scope == kScopeWord ? 2 : 1;
    // Set after a correction and passed to the first engine call of the run read next, then
    // cleared.
    bool resume = false;
    for (;;) {
        const int runStart = index;
        // Fills the work buffer from `index` and gives the index where the next run begins.
        const int next = getEqnScript(para, walk.work.data(), index, kWorkCodes, mode);
        bool fresh = true;
        int pos = 0;
        bool retake = false;
        for (;;) {
            // The share is counted from the first paragraph checked: for paragraphs 5 to 14,
            // paragraph 7 gives 3 of 10. Nested texts are left out because their paragraphs are
            // not part of that range.
            if (!nested)
                showPercent(static_cast<uint32_t>(para->number - walk.firstNumber + 1),
                            static_cast<uint32_t>(walk.paraCount), kProgressX, true);
            if (escPressed())
                return false;
            SpellResult result;
            // `fresh` is true only for the first call on a run. Later calls go on in the same run
            // until one finds nothing more.
            const int found = checkSpellText(walk.work.data(), pos, &result, 1, fresh, resume);
            fresh = false;
            resume = false;
            if (found <= 0)
                break;
            if (walk.collection) {
                setCursor(para, runStart + result.start);
                Collection& c = *walk.collection;
                // The limit is tested before a record is added. The error stops the walk, but
                // checkSpelling still shows the words collected so far.
                if (static_cast<int>(c.records.size()) >= kMaxSpellErrors) {
                    c.tooMany = true;
                    setError(82);
                    return false;
                }
                // The result is not needed: a word whose context overlaps the last record is
                // simply not listed.
                collectSpellError(result.length, c);
                continue;
            }
            const PromptOutcome o = promptSpellError(para, walk.work.data(), runStart, result, walk.suggestions);
            if (o.result == kPromptStop)
                return false;
            if (o.result == kPromptGoOn)
                continue;
            walk.changed = true;
            drawPaneKeyHelp(kCheckKeyHelp);
            // The text may have changed, so the run is read again from the cursor: at the word for
            // a recheck, behind it after a confusable replacement. With the cursor at 10 and a new
            // text of 3 codes it starts at 13.
            index = g_editState.cursorIndex + (o.result == kPromptAfterReplacement ? o.newLength : 0);
            resume = true;
            retake = true;
            break;
        }
        if (retake)
            continue;
        if (walk.scope == kScopeWord)
            return true;
        // Ends at the paragraph's end code, and also when the next index has not moved forward,
        // which would repeat the same run for ever.
        if (next >= para->length - 1 || next <= runStart)
            return true;
        index = next;
    }
}

bool walkSpellCheck(ParaNode* first, ParaNode* last, Walk& walk, bool nested) {
    if (!nested) {
        walk.firstNumber = first->number;
        // The minimum of 1 keeps the share from being taken of zero.
        walk.paraCount = std::max(last->number - first->number + 1, 1);
        drawPaneKeyHelp(kCheckKeyHelp);
    }
    const bool inTable = nested && g_docWindows.editCtx == kEditTable;
    for (;;) {
        ParaNode* para = first;
        int index = g_editState.cursorIndex;
        // Only the main walk starts at the cursor; a nested text is checked from its beginning.
        if (nested)
            index = 0;
        for (;;) {
            if (!walkPara(para, index, walk, nested))
                return false;
            // The paragraph's own text comes first. Its runs are finished by now, so the nested
            // walks may overwrite the shared work buffer.
            if (!nested && !walkParaObjects(para, walk))
                return false;
            if (para == last || walk.scope == kScopeWord)
                break;
            para = para->next;
            index = 0;
        }
        // Entering a table opens its first cell; the walk then repeats for each further cell until
        // there is no next one.
        if (!inTable || !gotoNextCell(false))
            return true;
        first = g_editState.curText;
        last = first->prev;
        setCursor(first, 0);
    }
}

int askScope() {
    return runFourItemMenu("검사할 범위"_jh, {"현재부터"_jh, "전체"_jh, "낱말"_jh, "한번에"_jh},
                           help_topic::kSpellScope);
}

bool anyLanguage() {
    return optionOn(kOptCheckHangul) || optionOn(kOptCheckHanja) || optionOn(kOptCheckEnglish);
}

void showEndMessage() {
    // Names the languages that are switched on: with Hangul and English the text begins "[한글] [영어]
    // ".
    std::string text;
    if (optionOn(kOptCheckHangul))
        text += "[한글] "_jh;
    if (optionOn(kOptCheckHanja))
        text += "[한자] "_jh;
    if (optionOn(kOptCheckEnglish))
        text += "[영어] "_jh;
    text += "에 대한 맞춤법 검사가 끝났습니다."_jh;
    msgBox(text.c_str(), kKeyEscape, kKeyReturn, -1);
}

void checkSpelling() {
    int scope = kScopeBlock;
    EditState& state = g_editState;
    ParaNode* last = nullptr;
    // A marked block takes the place of the scope menu, and the walk begins at its first
    // paragraph.
    if (isBlockMarked()) {
        setCursor(state.blockStartPara, state.blockStartIndex);
        last = state.blockEndPara;
    } else {
        scope = askScope();
        if (scope < 0)
            return;
        // Paragraphs form a ring, so the one before the first is the last of the text.
        last = state.curText->prev;
        if (scope == kScopeWhole)
            setCursor(state.curText, 0);
        if (scope == kScopeWord)
            last = state.cursorPara;
    }
    // For a single word the check ends without the message.
    if (!anyLanguage()) {
        if (scope != kScopeWord)
            msgBox("검사대상 언어를 먼저 선정하십시오."_jh, -1, 0, help_topic::kSpellNoLanguage);
        return;
    }
    Walk walk;
    walk.scope = scope;
    Collection collection;
    if (scope == kScopeCollect) {
        collection.records.reserve(kMaxSpellErrors);
        walk.collection = &collection;
    }
    // Entering and leaving the objects' texts lays them out again, which marks the document as
    // changed; a check that corrected nothing leaves it as it found it.
    const uint8_t modified = curDocSlot().modified;
    if (!openSpellPane(true))
        return;
    bool applied = false;
    // The check starts at the start of the word the cursor stands in.
    for (int n = 0;
         n < kWordStartLimit && state.cursorIndex > 0 && paraText(state.cursorPara)[state.cursorIndex - 1] > ' '; ++n)
        setCursor(state.cursorPara, state.cursorIndex - 1);
    const bool completed = walkSpellCheck(state.cursorPara, last, walk, false);
    if (walk.collection && !collection.records.empty()) {
        state.blockMode = kBlockNone;
        // The error of the walk is put aside so that the list starts without one. It comes back
        // below unless the list or the replacing has set another.
        const int error = g_errorState.code;
        g_errorState.code = kErrNone;
        runErrListDlg(collection.records, walk.suggestions);
        // The document is changed only if an entry was edited and the question is answered with
        // its first choice.
        if (std::any_of(collection.records.begin(), collection.records.end(),
                        [](const SpellErrRec& r) { return r.changed != 0; }) &&
            askYesNo("고친 내용으로 본문을 바꿀까요?"_jh, 0) == 0) {
            applyErrList(collection.records);
            applied = true;
        }
        if (g_errorState.code == kErrNone)
            g_errorState.code = error;
    }
    closeSpellPane();
    // Working through the list can leave the cursor inside an object's text, so it is taken back
    // to the main text.
    if (walk.collection && g_docWindows.editCtx != kEditMainText && g_docWindowHooks.leaveSubText)
        g_docWindowHooks.leaveSubText(false);
    if (!walk.changed && !applied)
        curDocSlot().modified = modified;
    if (g_docWindowHooks.refreshView)
        g_docWindowHooks.refreshView();
    if (scope == kScopeWord)
        return;
    if ((completed && g_errorState.code == kErrNone) || (walk.collection && collection.records.empty()))
        showEndMessage();
}

} // namespace

void loadSuppDics() {
    for (int slot = 0; slot < kSuppSlotCount; ++slot) {
        std::array<TextCode, kSuppTitleCodes> title{};
        // The titles lie one after another in the setting, one code to an index, so slot 2 starts
        // at 2 * kSuppTitleCodes.
        for (int i = 0; i < kSuppTitleCodes; ++i)
            title[static_cast<std::size_t>(i)] =
                static_cast<TextCode>(g_config.get(cfg::kSupplementalDictionaries, slot * kSuppTitleCodes + i));
        title.back() = 0;
        if (!title[0])
            continue;
        // A dictionary that cannot be added is wiped from the settings, so the next start finds
        // its slot empty.
        if (addSuppDic(title.data()) != 0)
            for (int i = 0; i < kSuppTitleCodes; ++i)
                g_config.set(cfg::kSupplementalDictionaries, slot * kSuppTitleCodes + i, 0);
    }
}

} // namespace spell_screen

using namespace spell_screen;

// The state shared by the prompt, the menu and the pane, among it the suggestions, the automatic
// taking and the table of dialogs.
SpellCheckState g_spellCheck;

void resetSpellCheck() {
    g_spellCheck = SpellCheckState{};
}

bool initSpeller() {
    // The engine needs its memory and path functions before its options are set. The first refusal
    // skips the rest, and a negative size is asked for as 0.
    const bool registered =
        setSpellAllocFn([](int32_t size) { return allocMem(static_cast<std::size_t>(std::max(size, 0))); }) == 0 &&
        setSpellReallocFn([](void* block, int32_t size) {
            return reallocMem(block, static_cast<std::size_t>(std::max(size, 0)));
        }) == 0 &&
        setSpellFreeFn(freeMem) == 0 && setSpellPathFn(getSpellDicPath) == 0;
    if (!registered)
        return false;
    for (int i = 0; i < kSpellOptionCount; ++i)
        setSpellOption(i, g_config.get(cfg::kSpellOptions[static_cast<std::size_t>(i)]));
    return true;
}

int exitSpeller() {
    return 1;
}

char* getSpellDicPath(int slot, char* buffer, std::size_t size) {
    static const char* const kFiles[kSpellSlotCount] = {
        "natmal3.dic", "natmal3.inf", "ssikkut3.dic", "tossi3.dic", "user30.dic", "engdic.dic", "", "",
        "warning.dic", "sphelp.dic",  "a_i.dat",      "mark.dic"};
    // Null means a bad slot, no buffer or a path that does not fit; otherwise the result is the
    // caller's buffer.
    if (slot < 0 || slot >= kSpellSlotCount || !buffer || size == 0)
        return nullptr;
    const std::string& dictDir = g_dirTable.dirs[kDirDict];
    const std::string& userDir = g_dirTable.dirs[kDirUser];
    std::string path;
    if (slot == kSlotUserDic)
        path = userDir + g_config.get(cfg::kUserDictionary);
    else if (slot == kSlotLoanwordDir || slot == kSlotSupplementalDir)
        path = dictDir;
    else if (slot == kSlotReplaceBuffer || slot == kSlotMarkDic)
        path = userDir + kFiles[slot];
    else
        path = dictDir + kFiles[slot];
    // The end zero needs a byte too, so a buffer of 64 bytes takes a path of at most 63.
    if (path.size() >= size) {
        // The spelling engine takes paths of a fixed size: a dictionary beyond it is named, so the
        // check never ends without a word.
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        char text[kErrorTextSize];
        std::snprintf(text, sizeof text, "%s 사전파일의 경로가 너무 깁니다."_jh, name.c_str());
        setCustomError(text);
        return nullptr;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return buffer;
}

void runSpellMenu() {
    const MenuChoice& choice = g_menuChoice;
    switch (menuCmdAt(choice.menu, choice.item, choice.sub)) {
    case MenuCmd::kSpellCheck:
        checkSpelling();
        return;
    case MenuCmd::kSpellDictionary:
        runDicLookupCmd();
        return;
    default:
        break;
    }
    const int sub = choice.sub;
    const auto& items = g_spellCheck.dialogs.items;
    // Sub-item 0 is not looked up in the table. A number past its end or an empty entry is
    // reported as not available instead of being called.
    if (sub > 0 && sub < static_cast<int>(items.size()) && items[static_cast<std::size_t>(sub)])
        items[static_cast<std::size_t>(sub)]();
    else
        reportCmdNotAvailable();
}

} // namespace qel

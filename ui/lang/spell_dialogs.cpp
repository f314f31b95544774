/*
 * Puts the spelling menu's choices and small dictionaries on screen as lists. The language and
 * option dialogs share runOptionItems, which reads the engine's values, steps them in a local copy
 * and writes engine and settings together once the menu ends. The supplemental list works straight
 * on the settings: its titles are gathered in g_spellCheck.suppTitles, and its callbacks compare
 * them with the stored slots at each call. The mark list passes through to the mark dictionary,
 * which has to be open before the list runs. The menu's entries for these dialogs stay null until
 * installSpellDialogs has run.
 */
#include "ui/lang/spell_dialogs.h"
#include "ui/lang/word_list_editor.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/key_code.h"
#include "lang/spell/spell_engine.h"
#include "storage/config.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/user_dic_editor.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace qel {

using namespace literals;

namespace {

// --- Languages and check options ------------------------------------------------------------------

// How an option's mark shows its value.
enum class MarkKind {
    OnWhenSet,   // a circle when not 0, else a cross
    OnWhenClear, // a circle when 0 (a spacing the check leaves alone), else a cross
    ThreeWay,    // a cross for 0, "-" for 1, "+" for 2
};

// One row of an option dialog; slot is both the engine's option number and the index into
// cfg::kSpellOptions, so the two numberings have to agree.
struct OptionItem {
    const char* label;
    int slot;
    MarkKind mark;
};

// A three-way value other than 1 or 2 gets the cross, as 0 does.
char markOf(MarkKind kind, int32_t value) {
    switch (kind) {
    case MarkKind::OnWhenClear:
        return static_cast<char>(value == 0 ? kIconCircle : kIconCross);
    case MarkKind::ThreeWay:
        return value == 1 ? '-' : value == 2 ? '+' : static_cast<char>(kIconCross);
    case MarkKind::OnWhenSet:
        break;
    }
    return static_cast<char>(value != 0 ? kIconCircle : kIconCross);
}

// The value starts at 0, so an option the engine leaves unwritten reads as 0.
int32_t optionValue(int slot) {
    int32_t value = 0;
    getSpellOption(slot, value);
    return value;
}

// The items with their marks, labels padded so the marks stand in one column; choosing an item
// steps its value (modulo 3 for a three-way item, else 2); Esc stores every value.
void runOptionItems(const char* title, const OptionItem* items, int count, int helpTopic) {
    // Widths are in bytes. The 2 added to a label leaves room for a blank and the mark: a longest
    // label of 9 under a title of 9 gives 11, the text padded to 10 and the mark in the 11th
    // place.
    std::size_t widest = std::strlen(title);
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, std::strlen(items[i].label) + 2);
    // Indexed by row, not by option slot; count must not exceed kSpellOptionCount.
    std::array<int32_t, kSpellOptionCount> values{};
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = optionValue(items[i].slot);
    // A mark drawn as a character covers only its glyph's box: each row is cleared first, so no
    // part of the icon it replaces stays.
    ItemMenu menu(title, static_cast<int>(widest), count, nullptr, helpTopic, kStrFillRow);
    // Each round writes all rows again from the local values, which is how a changed mark comes to
    // be shown.
    for (;;) {
        for (int i = 0; i < count; ++i) {
            std::string text = items[i].label;
            text.resize(widest - 1, ' ');
            text += markOf(items[i].mark, values[static_cast<std::size_t>(i)]);
            menu.setItem(i, text);
        }
        const int chosen = menu.run();
        if (chosen < 0)
            break;
        int32_t& value = values[static_cast<std::size_t>(chosen)];
        // A three-way item goes 0, 1, 2 and back to 0; the others alternate between 0 and 1.
        value = (value + 1) % (items[chosen].mark == MarkKind::ThreeWay ? 3 : 2);
        // Keeps the bar on the changed item, so choosing again steps the same value.
        menu.setCurrent(chosen);
    }
    // Here the row index turns into the option's slot. The engine takes the value for this run,
    // the settings keep it; values the user left alone are written as well.
    for (int i = 0; i < count; ++i) {
        const int32_t value = values[static_cast<std::size_t>(i)];
        setSpellOption(items[i].slot, value);
        g_config.set(cfg::kSpellOptions[static_cast<std::size_t>(items[i].slot)], static_cast<uint8_t>(value));
    }
}

// --- Supplemental dictionaries ----------------------------------------------------------------------

constexpr int kSuppListRows = 8;
constexpr int kSuppListColumns = 30;
constexpr int kSuppItemCodes = 64;
// A title as the settings keep it: at most kSuppTitleCodes - 1 codes and a 0.
constexpr int kSuppTitleKept = kSuppTitleCodes - 1;

// The list callbacks take no context argument, so they reach the titles through the shared state.
std::vector<std::vector<TextCode>>& suppTitles() {
    return g_spellCheck.suppTitles;
}

// Called once per dictionary found. The first code of the item is skipped and the rest cut to what
// a settings slot can hold; without the cut a long title would never compare equal to its stored
// form.
void collectSuppTitle(const TextCode* item) {
    std::vector<TextCode> title;
    for (const TextCode* c = item + 1; *c && static_cast<int>(title.size()) < kSuppTitleKept; ++c)
        title.push_back(*c);
    suppTitles().push_back(std::move(title));
}

// The slots lie end to end in one settings array: code 3 of slot 2 is at 2 * kSuppTitleCodes + 3.
TextCode slotCode(int slot, int i) {
    return static_cast<TextCode>(g_config.get(cfg::kSupplementalDictionaries, slot * kSuppTitleCodes + i));
}

// Compares up to and including the ending 0, so a title that is only the beginning of the stored
// one does not match. An empty title matches a free slot, which chosenSlotOf rules out first.
bool slotHolds(int slot, const std::vector<TextCode>& title) {
    for (int i = 0; i < kSuppTitleCodes; ++i) {
        const TextCode wanted = i < static_cast<int>(title.size()) ? title[static_cast<std::size_t>(i)] : 0;
        if (slotCode(slot, i) != wanted)
            return false;
        if (!wanted)
            return true;
    }
    return true;
}

// Writes the whole slot, zeros after the title, so nothing of a longer earlier title stays. An
// empty title frees the slot, since a first code of 0 marks it free.
void setSlot(int slot, const std::vector<TextCode>& title) {
    for (int i = 0; i < kSuppTitleCodes; ++i)
        g_config.set(cfg::kSupplementalDictionaries, slot * kSuppTitleCodes + i,
                     static_cast<int16_t>(i < static_cast<int>(title.size()) ? title[static_cast<std::size_t>(i)] : 0));
}

// The settings' slot that holds the title; -1 none.
int chosenSlotOf(const std::vector<TextCode>& title) {
    for (int slot = 0; slot < kSuppSlotCount; ++slot)
        if (slotCode(slot, 0) && slotHolds(slot, title))
            return slot;
    return -1;
}

int suppDicCount() {
    return static_cast<int>(suppTitles().size());
}

// A row is a check mark or a blank, then the title, cut so that the ending 0 fits: with size 64,
// at most 62 title codes. An index out of range gives a lone blank. The size must be at least 1.
void getSuppDicItem(int n, TextCode* out, int size) {
    int o = 0;
    if (n >= 0 && n < suppDicCount() && size > 1) {
        const std::vector<TextCode>& title = suppTitles()[static_cast<std::size_t>(n)];
        out[o++] = chosenSlotOf(title) >= 0 ? TextCode{kIconCheckMark} : TextCode{' '};
        for (const TextCode c : title)
            if (o < size - 1)
                out[o++] = c;
    } else if (size > 1) {
        out[o++] = ' ';
    }
    out[o] = 0;
}

// Enter: a chosen dictionary is taken back; another takes the first free slot, if any.
int onSuppDicKey(MenuDesc&, int index, KeyCode key) {
    // Other keys give -1; Enter on a title gives its row, even when no slot was free and nothing
    // changed.
    if (key != kKeyReturn || index < 0 || index >= suppDicCount())
        return -1;
    const std::vector<TextCode>& title = suppTitles()[static_cast<std::size_t>(index)];
    const int chosen = chosenSlotOf(title);
    if (chosen >= 0) {
        setSlot(chosen, {});
        return index;
    }
    // Slots freed earlier are used again, so the slot order need not follow the order of choosing.
    for (int slot = 0; slot < kSuppSlotCount; ++slot)
        if (!slotCode(slot, 0)) {
            setSlot(slot, title);
            break;
        }
    return index;
}

// --- Mark dictionary -------------------------------------------------------------------------------

constexpr int kMarkListRows = 8;
constexpr int kMarkListColumns = 5;
constexpr int kMarkItemWidth = 6;
// The symbol, a colon, the sound and the ending 0.
constexpr int kMarkItemCodes = 4;
constexpr int kMarkPromptWidth = 26;

void fmtMarkDicTitle(char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "등록기호 선택 [전체: %3d개]"_jh, markPairCount());
}

// The colon is left out when the symbol is a blank, so that such a pair shows no lone colon. The
// size must be at least 1.
void getMarkDicItem(int n, TextCode* out, int size) {
    std::array<TextCode, 4> pair{};
    getMarkPair(n, pair.data());
    const std::array<TextCode, kMarkItemCodes> item = {pair[1], pair[1] == ' ' ? TextCode{' '} : TextCode{':'}, pair[2],
                                                       0};
    const int codes = std::min(size - 1, kMarkItemCodes - 1);
    std::copy_n(item.begin(), codes, out);
    out[codes] = 0;
}

// Ins: a symbol, then the syllable whose final sound it is read with.
int insMarkDicItem(int) {
    // Only the first code of each typed text is used. Leaving either prompt without Enter, or
    // giving no symbol, returns -1 before the dictionary is touched.
    TextCode symbol[kEditLineCodes] = {};
    if (promptInput("추가할 기호는?"_jh, kEditWide, kMarkPromptWidth, symbol, 0, 0, help_topic::kMarkSymbol) !=
            kKeyReturn ||
        !symbol[0])
        return -1;
    TextCode sound[kEditLineCodes] = {};
    if (promptInput("추가할 끝소리는?"_jh, kEditWide, kMarkPromptWidth, sound, 0, 0, help_topic::kMarkFinalSound) !=
        kKeyReturn)
        return -1;
    // A negative index means the pair was not added; it is reported here and still handed back to
    // the list.
    const int index = addMarkPair(symbol[0], sound[0]);
    if (index < 0)
        reportError();
    return index;
}

bool delMarkDicListItem(int n) {
    return delMarkDicItem(n) == 1;
}

} // namespace

void runSpellLangDlg() {
    static constexpr OptionItem kItems[] = {
        {"한글 검사"_jh, kOptCheckHangul, MarkKind::OnWhenSet},
        {"한자 검사"_jh, kOptCheckHanja, MarkKind::OnWhenSet},
        {"영어 검사"_jh, kOptCheckEnglish, MarkKind::OnWhenSet},
    };
    runOptionItems("검사 언어"_jh, kItems, static_cast<int>(std::size(kItems)), help_topic::kSpellLanguages);
}

void runSpellOptDlg() {
    static constexpr OptionItem kItems[] = {
        {"복합명사 띄기"_jh, kOptCompoundNouns, MarkKind::OnWhenClear},
        {"보조용언 띄기"_jh, kOptAuxiliaryPredicates, MarkKind::OnWhenClear},
        {"띄어쓰기 검사"_jh, kOptSpacing, MarkKind::OnWhenSet},
        {"-이/-히  검사"_jh, kOptAdverbIHi, MarkKind::OnWhenSet},
        {"중복낱말 검사"_jh, kOptRepeatedUnits, MarkKind::OnWhenSet},
        {"영어 뒤 토씨"_jh, kOptEnglishParticle, MarkKind::OnWhenSet},
        {"경고음 효과"_jh, kOptBeep, MarkKind::OnWhenSet},
        {"자동 수행"_jh, kOptAutoRun, MarkKind::OnWhenSet},
        {"혼동어 검사"_jh, kOptConfusable, MarkKind::ThreeWay},
    };
    runOptionItems("검사 방법"_jh, kItems, static_cast<int>(std::size(kItems)), help_topic::kSpellOptions);
}

void runSuppDicDlg() {
    // collectSuppTitle only appends, so titles left from before would show up twice.
    suppTitles().clear();
    listSuppDics(nullptr, nullptr, collectSuppTitle);
    if (suppTitles().empty()) {
        setError(kErrNoSuppDic);
        return;
    }
    ListOwner owner;
    owner.count = suppDicCount;
    owner.itemText = getSuppDicItem;
    owner.otherKey = onSuppDicKey;
    OwnedListLayout layout;
    layout.topic = help_topic::kSuppDicList;
    layout.title = "보조사전 선택"_jh;
    layout.helpLine = "Enter 선택/해제"_jh;
    layout.rows = kSuppListRows;
    layout.width = kSuppListColumns;
    layout.itemCodes = kSuppItemCodes;
    runOwnedList(layout, owner);
    // Nothing is left to store: onSuppDicKey has put each choice into the settings as it was made.
    suppTitles().clear();
}

void runMarkDicEditor() {
    // Without an open dictionary there are no pairs to list, so neither the save nor the close
    // below is reached.
    if (openMarkDic() != 0)
        return;
    ListOwner owner;
    owner.count = markPairCount;
    owner.itemText = getMarkDicItem;
    owner.title = fmtMarkDicTitle;
    owner.insert = insMarkDicItem;
    owner.remove = delMarkDicListItem;
    OwnedListLayout layout;
    layout.topic = help_topic::kMarkDicList;
    layout.helpLine = "Ins 추가  Del 삭제"_jh;
    layout.rows = kMarkListRows;
    layout.columns = kMarkListColumns;
    layout.width = kMarkItemWidth;
    layout.itemCodes = kMarkItemCodes;
    runOwnedList(layout, owner);
    // The close writes the pairs back too, but says nothing when that fails.
    if (saveMarkDic() != 0)
        reportError();
    closeMarkDic();
}

void installSpellDialogs() {
    auto& items = g_spellCheck.dialogs.items;
    items[1] = runSpellLangDlg;
    items[2] = runSpellOptDlg;
    // The hook takes no arguments, so the editor's flag is bound here.
    items[4] = [] { runUserDicEditor(true); };
    items[5] = runSuppDicDlg;
    items[6] = runMarkDicEditor;
}

} // namespace qel

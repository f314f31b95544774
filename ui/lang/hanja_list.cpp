#include "ui/lang/hanja_list.h"

#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/help_topic_ids.h"
#include "lang/hanja/hanja_dic.h"
#include "lang/hanja/hanja_reading.h"
#include "storage/config.h"
#include "ui/lang/hanja_char_window.h"
#include "ui/lang/hanja_radical.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

namespace {

using namespace literals;

constexpr int kListRows = 7;
constexpr TextCode kOpenBracket = '(';
constexpr TextCode kCloseBracket = ')';

// The candidates of one word: n codes each; for the reading of one syllable the first `level1` of
// them are level-1 Hanja.
struct Candidates {
    std::vector<TextCode> reading;
    std::vector<TextCode> codes;
    bool fromDictionary = false;
    int level1 = 0;
    int n() const { return static_cast<int>(reading.size()); }
    int count() const { return n() ? static_cast<int>(codes.size()) / n() : 0; }
};

int countCodes(const TextCode* list) {
    int n = 0;
    while (list && list[n])
        ++n;
    return n;
}

// Looks the word up; narrows it to its last syllable when the dictionary has nothing for it.
bool findCandidates(const TextCode* text, int end, int& start, Candidates& found) {
    TextCode word[kHangulWordMax + 1] = {};
    start = findHanjaWordStart(text, word, end, true);
    if (start < 0)
        return false;
    int n = end - start + 1;
    auto words = lookupHanjaWords(word, n);
    if (!words && n > 1) {
        start = end;
        word[0] = text[end];
        n = 1;
        words = lookupHanjaWords(word, n);
    }
    found.reading.assign(word, word + n);
    found.codes.clear();
    if (words) {
        found.fromDictionary = true;
        found.codes.assign(words.get(), words.get() + countCodes(words.get()));
        return true;
    }
    auto set = getHanjaReadingSet(word[0]);
    if (!set)
        return false;
    found.fromDictionary = false;
    found.codes.assign(set.get(), set.get() + countCodes(set.get()));
    found.level1 = countLevel1OfReading(word[0]);
    return !found.codes.empty();
}

const char* listHelpLine(const Candidates& c, bool large, bool bothLevels) {
    if (c.n() >= 2)
        return "M 이동  Del 지우기"_jh;
    if (c.fromDictionary)
        return "M  ~F9"_jh;
    if (bothLevels)
        return "Tab 1<->2수준"_jh;
    return large ? " M 이동  ~F9 자전"_jh : nullptr;
}

// The list's geometry for words of n syllables and `items` items.
void placeList(MenuDesc& list, int n, int items, bool large) {
    int columns = items > 42 ? 10 : 5;
    if (n == 2)
        columns = 4;
    else if (n == 3)
        columns = 3;
    else if (n > 3)
        columns = 2;
    list.columns = static_cast<uint8_t>(columns);
    list.rows = static_cast<uint8_t>(std::clamp((items + columns - 1) / columns, 1, kListRows));
    list.itemWidth = large ? 3 * n + 1 : 2 * n + 1 + (n == 4 ? 1 : n == 3 ? 3 : 0);
    list.flags = static_cast<uint8_t>(kMenuOwnBox | (large ? kMenuLargeRows : kMenuTallRows));
}

// The runs of the list until a result that ends it: the chosen item's codes or a bracket form in
// `form`, or false. Each page's item 0 is the Hangul reading, the candidates follow from item 1.
bool runCandidateList(Candidates& c, bool inDocument, bool& plain, std::vector<TextCode>& form) {
    const bool large = g_config.get(cfg::kEnlargedHanja) != 0;
    int page = 0;
    int current = 1;
    for (;;) {
        const int n = c.n();
        const bool bothLevels = !c.fromDictionary && c.level1 > 0 && c.level1 < c.count();
        int first = 0;
        int count = c.count();
        if (bothLevels) {
            first = page == 0 ? 0 : c.level1;
            count = page == 0 ? c.level1 : c.count() - c.level1;
        }
        // Each item: n codes and a terminator; the reading, then the page's candidates.
        const int stride = n + 1;
        const int itemCount = count + 1;
        std::vector<TextCode> items(static_cast<std::size_t>(itemCount * stride), 0);
        std::copy(c.reading.begin(), c.reading.end(), items.begin());
        for (int i = 0; i < count; ++i)
            std::copy_n(c.codes.begin() + (first + i) * n, n, items.begin() + (i + 1) * stride);
        MenuDesc list;
        list.title = "한자 사전"_jh;
        list.helpLine = listHelpLine(c, large, bothLevels);
        list.items = items.data();
        list.stride = stride * static_cast<int>(sizeof(TextCode));
        list.last = static_cast<int16_t>(count);
        list.current = static_cast<int16_t>(std::clamp(current, 0, count));
        list.textKind = kStrWide;
        list.hotKeys = "1234567890";
        list.helpTopic = help_topic::kHanjaCandidates;
        placeList(list, n, itemCount, large);
        // The help line (and the scroll marks at its left) must fit in the box.
        if (list.helpLine) {
            const int cells = static_cast<int>(std::strlen(list.helpLine)) + 6;
            list.itemWidth = std::max(list.itemWidth, (cells + list.columns - 1) / list.columns);
        }
        const int result = runMenu(list);
        const auto item = [&](int index) {
            return std::vector<TextCode>(items.begin() + index * stride, items.begin() + index * stride + n);
        };
        // Item 0 is the reading itself: choosing it leaves the word as Hangul.
        if (result >= 0 || result == kMenuCodeTable) {
            form = item(result >= 0 ? result : 0);
            plain = true;
            return true;
        }
        if (result == kMenuTab && bothLevels) {
            page = 1 - page;
            current = 1;
            continue;
        }
        // The bracket forms, deleting and moving act on a candidate, never on the reading (the list
        // refuses those keys on item 0).
        if ((result == kMenuInsert || result == kMenuShiftTab) && inDocument && list.current > 0) {
            const std::vector<TextCode> chosen = item(list.current);
            const bool hanjaFirst = result == kMenuInsert;
            const std::vector<TextCode>& outer = hanjaFirst ? chosen : c.reading;
            const std::vector<TextCode>& inner = hanjaFirst ? c.reading : chosen;
            form = outer;
            form.push_back(kOpenBracket);
            form.insert(form.end(), inner.begin(), inner.end());
            form.push_back(kCloseBracket);
            plain = false;
            return true;
        }
        const int deleted = kMenuDeletedBase - result;
        if (result > kMenuMovedBase && deleted >= 1 && c.fromDictionary && n >= 2) {
            delHanjaWord(c.reading.data(), item(deleted).data(), n);
            auto words = lookupHanjaWords(c.reading.data(), n);
            if (!words)
                return false;
            c.codes.assign(words.get(), words.get() + countCodes(words.get()));
            current = deleted;
            continue;
        }
        if (result <= kMenuMovedBase && c.fromDictionary) {
            // The list has the new order after its reading; the dictionary takes it as a whole or
            // keeps the old one.
            std::vector<TextCode> order;
            for (int i = 1; i <= count; ++i)
                order.insert(order.end(), items.begin() + i * stride, items.begin() + i * stride + n);
            reorderHanjaWords(c.reading.data(), order.data(), count, n);
            if (auto words = lookupHanjaWords(c.reading.data(), n))
                c.codes.assign(words.get(), words.get() + countCodes(words.get()));
            current = kMenuMovedBase - result;
            continue;
        }
        if (result <= kMenuMovedBase) {
            current = kMenuMovedBase - result;
            continue;
        }
        return false;
    }
}

} // namespace

std::vector<TextCode> hanjaCandidatesAt(const TextCode* text, int end, int& n) {
    int start = 0;
    Candidates found;
    n = 0;
    if (!findCandidates(text, end, start, found))
        return {};
    n = found.n();
    return found.codes;
}

int pickHanjaForWord(TextCode* text, int end, bool inDocument) {
    if (!text || end < 0)
        return -1;
    int start = 0;
    Candidates c;
    if (!findCandidates(text, end, start, c))
        return -1;
    const int heldKeyHelp = g_editorModes.heldKeyHelp;
    if (inDocument)
        g_editorModes.heldKeyHelp = kKeyHelpHanjaList;
    bool plain = false;
    std::vector<TextCode> form;
    const bool chosen = runCandidateList(c, inDocument, plain, form);
    g_editorModes.heldKeyHelp = heldKeyHelp;
    if (!chosen)
        return -1;
    if (inDocument) {
        std::copy(form.begin(), form.end(), text);
        text[form.size()] = 0;
        return c.n();
    }
    if (!plain)
        return -1;
    std::copy(form.begin(), form.end(), text + start);
    return start;
}

int pickHanjaInLine(TextCode* text, int position) {
    if (!text)
        return -1;
    int end = position;
    if (!isHangulSyllable(text[end]) && end > 0)
        --end;
    // The chosen Hanja replace the word (or its last syllable) in place, so the word still ends there.
    return pickHanjaForWord(text, end, false) < 0 ? -1 : end + 1;
}

void installHanjaHooks() {
    g_lineEditor.hooks.pickHanjaForWord = pickHanjaInLine;
    installHanjaRadicalHooks();
    installHanjaCharKeys();
}

void registerHanjaWord(TextCode* word, int length) {
    TextCode hangul[kEditLineCodes] = {};
    std::copy_n(word, std::min(length, kEditLineCodes - 1), hangul);
    int n = 0;
    for (;;) {
        // Esc, or any other key that ends the question without Enter, ends the command.
        if (promptInput("추가할 단어의 한글 (12자 이내)"_jh, kEditWide, 50, hangul, 0, 0,
                        help_topic::kHanjaWordHangul) != kKeyReturn)
            return;
        n = countCodes(hangul);
        if (n >= 2 && n <= kHangulWordMax)
            break;
        msgBox("한글 단어의 길이가 맞지 않습니다."_jh, -1, -1, help_topic::kHanjaWordLength);
    }
    TextCode hanja[kEditLineCodes] = {};
    std::copy_n(hangul, n, hanja);
    for (;;) {
        if (promptInput("추가할 단어의 한자 (12자 이내)"_jh, kEditWide, 50, hanja, 0, 0, help_topic::kHanjaWordHanja) !=
            kKeyReturn)
            return;
        const int m = countCodes(hanja);
        if (m == n) {
            const bool hangulOk = std::all_of(hangul, hangul + n, [](TextCode c) { return isHangulSyllable(c); });
            const bool hanjaOk =
                std::all_of(hanja, hanja + n, [](TextCode c) { return c >= kFirstHanjaCode && c < kFirstHangulCode; });
            if (hangulOk && hanjaOk)
                addHanjaWord(hangul, hanja, n);
            return;
        }
        msgBox("한자 단어의 길이가 한글과 맞지 않습니다."_jh, -1, -1, help_topic::kHanjaWordHanjaLength);
    }
}

} // namespace qel

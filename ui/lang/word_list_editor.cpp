/*
 * Runs an editable word list on behalf of an owner that supplies the entries and the actions on
 * them. runWordListEditor makes the description the running list, puts onWordListKey in as the
 * owner's key hook and hands both layout and owner to runOwnedList, which fills a menu and runs
 * it. The hook finds the description again through runningList and passes each key to the edit,
 * search, import or export step. The search and file questions also work without a running list.
 */
#include "ui/lang/word_list_editor.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/key_code.h"
#include "ui/files/file_dialog.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <cstdio>

namespace qel {

using namespace literals;

namespace {

constexpr int kPromptWidth = 50;

// The editor whose list is running: the list engine hands the owner's key hook no context.
const WordListDesc* runningList = nullptr;

int editEntry(const WordListDesc& list, int n) {
    if (n < 0 || n >= list.entries.count())
        return -1;
    return list.edit(n);
}

int findEntry(const WordListDesc& list, int n) {
    if (list.entries.count() == 0)
        return n;
    return findInWordList(list.find.question, kPromptWidth, list.find.topic, n, list.find.find);
}

void exportEntries(const WordListDesc& list) {
    std::string name = list.exportTo.name;
    if (askExportFileName(name, list.exportTo.topic))
        list.exportTo.write(name);
}

// Returns the entry to make current, or -1 for a key it does not take. After a file action a
// negative index is therefore raised to 0, so that the key still counts as taken.
int onWordListKey(MenuDesc&, int index, KeyCode key) {
    const WordListDesc& list = *runningList;
    switch (key) {
    case kKeyPlus:
        return editEntry(list, index);
    case kKeyF2:
        return findEntry(list, index);
    case kKeyAltO:
        importWordListFile(list.import.ext, list.import.topic, list.import.read, list.import.notice,
                           list.import.noticeTopic);
        return std::max(index, 0);
    case kKeyAltS:
        exportEntries(list);
        return std::max(index, 0);
    case kKeyReturn:
        return list.enterKeepsOpen ? std::max(index, 0) : -1;
    default:
        return -1;
    }
}

// Makes the list the running one for as long as it runs, the one before it afterwards.
class RunningList {
public:
    explicit RunningList(const WordListDesc& list) : m_outer(runningList) { runningList = &list; }
    ~RunningList() { runningList = m_outer; }
    RunningList(const RunningList&) = delete;
    RunningList& operator=(const RunningList&) = delete;

private:
    const WordListDesc* m_outer;
};

} // namespace

// The owner scope must live until runMenu returns, as the list gets its items from the owner.
// stride is in bytes, itemCodes in codes. The casts limit rows and columns to 255 and current to
// 32767.
void runOwnedList(const OwnedListLayout& layout, const ListOwner& owner) {
    ListOwnerScope owned(layout.topic, owner);
    MenuDesc list;
    list.title = layout.title;
    list.helpLine = layout.helpLine;
    list.rows = static_cast<uint8_t>(layout.rows);
    list.columns = static_cast<uint8_t>(layout.columns);
    list.itemWidth = layout.width;
    list.stride = layout.itemCodes * static_cast<int>(sizeof(TextCode));
    list.textKind = kStrWide;
    list.flags = kMenuOwnBox;
    list.helpTopic = layout.topic;
    list.current = static_cast<int16_t>(layout.current);
    runMenu(list);
}

// owner and layout are copies, so the caller's description keeps its own otherKey and helpLine.
// running is declared first and so still holds the list while the menu runs.
void runWordListEditor(const WordListDesc& list) {
    RunningList running(list);
    ListOwner owner = list.entries;
    owner.otherKey = onWordListKey;
    OwnedListLayout layout = list.layout;
    layout.helpLine = "+ 고치기  Ins 추가  Del 지우기  F2 찾기"_jh;
    runOwnedList(layout, owner);
}

int findInWordList(const char* question, int width, int topic, int current, int (*find)(const TextCode* text)) {
    TextCode text[kEditLineCodes] = {};
    if (promptInput(question, kEditWide, width, text, 0, 0, topic) != kKeyReturn)
        return current;
    // Index 0 is a valid hit; only a negative result brings up the message.
    const int found = find(text);
    if (found >= 0)
        return found;
    msgBox("찾는 문자열이 없습니다."_jh, kKeyEscape, 0, help_topic::kTextNotFound);
    return current;
}

void importWordListFile(const char* ext, int topic, bool (*import)(const std::string&, int&, int&),
                        const char* noticeFormat, int noticeTopic) {
    std::string name;
    if (selectFileByExt("사전에 추가할 파일이름은?"_jh, ext, topic, name) != kKeyReturn)
        return;
    int added = 0;
    int refused = 0;
    if (!import(name, added, refused)) {
        reportError();
        return;
    }
    char notice[64];
    // noticeFormat must take two ints, added before refused: with "%d/%d", 12 and 3 give "12/3". A
    // text over 63 bytes is cut.
    std::snprintf(notice, sizeof notice, noticeFormat, added, refused);
    msgBox(notice, kKeyEscape, kKeyReturn, noticeTopic);
}

bool askExportFileName(std::string& name, int topic) {
    if (promptFileName("사전을 저장할 파일이름은?"_jh, kEditFileWrite, kPromptWidth, name, 0, 0, topic) != kKeyReturn ||
        name.empty())
        return false;
    // A new name passes without a question. For an existing file, only answer 0 lets the export go
    // on.
    return !fileExists(name) || askFileQuestion(name, " 파일을 덮어쓸까요?"_jh, 1) == 0;
}

} // namespace qel

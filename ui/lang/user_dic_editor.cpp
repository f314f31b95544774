#include "ui/lang/user_dic_editor.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/key_code.h"
#include "lang/quick_correct.h"
#include "lang/spell/spell_engine.h"
#include "storage/config.h"
#include "ui/files/file_dialog.h"
#include "ui/lang/word_list_editor.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kListColumns = 52;
constexpr int kPromptWidth = 50;
// A word's line in a ".usr" file: its list text in Johab, at most 70 bytes.
constexpr std::size_t kUsrLineBytes = 70;

// The list text of word n without its leading mark (" " permanent, "*" temporary).
std::array<TextCode, kUserItemCodes> wordText(int n) {
    std::array<TextCode, kUserItemCodes> item{};
    getUserDicItem(n, item.data());
    std::array<TextCode, kUserItemCodes> word{};
    std::copy(item.begin() + 1, item.end(), word.begin());
    return word;
}

void fmtUserDicTitle(char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "사용자 사전 (%s) [전체: %4d개]"_jh,
                  g_config.get(cfg::kUserDictionary).c_str(), userDicCount());
}

void getUserDicListItem(int n, TextCode* out, int size) {
    std::array<TextCode, kUserItemCodes> item{};
    getUserDicItem(n, item.data());
    const int codes = std::min(size - 1, kUserItemCodes - 1);
    std::copy_n(item.begin(), codes, out);
    out[codes] = 0;
}

// Ins: a word typed is added as a permanent word and becomes current.
int insUserDicItem(int) {
    TextCode word[kEditLineCodes] = {};
    if (promptInput("추가할 낱말은?"_jh, kEditWide, kPromptWidth, word, 0, 0, help_topic::kUserDicAdd) != kKeyReturn ||
        !word[0])
        return -1;
    const int index = addUserDicWord(word, true);
    if (index < 0)
        reportError();
    return index;
}

bool delUserDicListItem(int n) {
    return delUserDicItem(n, true) == 1;
}

// "+": word n is offered for changing; Enter replaces it.
int editUserDicItem(int n) {
    const std::array<TextCode, kUserItemCodes> old = wordText(n);
    TextCode word[kEditLineCodes] = {};
    std::copy(old.begin(), old.end(), word);
    if (promptInput("새 낱말은?"_jh, kEditWide, kPromptWidth, word, 0, 0, help_topic::kUserDicEdit) != kKeyReturn)
        return n;
    const int index = replaceUserDicWord(n, word);
    if (index < 0) {
        reportError();
        return n;
    }
    return index;
}

// F2: the search asks the checker without its error messages.
int findUserDicItem(const TextCode* word) {
    const bool reporting = isSpellErrorReport();
    setSpellErrorReport(false);
    const int found = findUserDicWord(word);
    setSpellErrorReport(reporting);
    return found;
}

// Alt-S: the words written to the file the user named.
void exportUserDic(const std::string& name) {
    int skipped = 0;
    setErrorFileName(name.c_str());
    if (!exportUsrFile(name, skipped)) {
        reportError();
        return;
    }
    if (skipped > 0) {
        char notice[96];
        std::snprintf(notice, sizeof notice, "조합형으로 바꿀 수 없는 낱말 %d개는 저장하지 않았습니다."_jh, skipped);
        msgBox(notice, kKeyEscape, kKeyReturn, help_topic::kUserDicExport);
    }
}

// The status line shows the editor's keys while it is open.
class UserDicEditorOpen {
public:
    UserDicEditorOpen() : m_held(g_editorModes.heldKeyHelp) {
        g_editorModes.heldKeyHelp = kKeyHelpQcorrList;
        redrawStatusLine();
    }
    ~UserDicEditorOpen() {
        g_editorModes.heldKeyHelp = m_held;
        redrawStatusLine();
    }
    UserDicEditorOpen(const UserDicEditorOpen&) = delete;
    UserDicEditorOpen& operator=(const UserDicEditorOpen&) = delete;

private:
    int m_held;
};

// The Johab line of a word; false when one of its codes has no Johab form of its own.
bool johabLineOf(const TextCode* word, std::string& line) {
    for (const TextCode* c = word; *c; ++c)
        if (convCharFromExtOf(convCharToExtOf(*c, kExtCodeJohab), kExtCodeJohab) != *c)
            return false;
    JohabScope johab;
    char bytes[kUsrLineBytes + 1] = {};
    line.assign(bytes, convStrToExt(word, bytes, sizeof bytes));
    return !line.empty();
}

} // namespace

void importUsrText(std::string_view bytes, int& added, int& refused) {
    added = refused = 0;
    const bool reporting = isSpellErrorReport();
    setSpellErrorReport(false);
    for (const std::string& line : splitQcrLines(bytes)) {
        if (line.empty())
            continue;
        std::vector<TextCode> word(line.size() + 1, 0);
        {
            JohabScope johab;
            convStrFromExt(line.c_str(), word.data(), word.size());
        }
        if (addUserDicWord(word.data(), true) >= 0)
            ++added;
        else
            ++refused;
    }
    setSpellErrorReport(reporting);
}

bool importUsrFile(const std::string& path, int& added, int& refused) {
    added = refused = 0;
    // The most a word list can bring: one word a line for every record the user dictionary can
    // hold, each line as long as the reader takes one (longer ones are cut) with CR LF.
    constexpr std::size_t kUsrFileMax = std::size_t{kMaxUserRecords} * (kQcorrQcrLineBytes + 2);
    std::string bytes;
    if (!readRegularFile(path, kUsrFileMax, bytes))
        return false;
    importUsrText(bytes, added, refused);
    return true;
}

bool exportUsrFile(const std::string& path, int& skipped) {
    skipped = 0;
    std::string bytes;
    for (int n = 0; n < userDicCount(); ++n) {
        std::string line;
        if (!johabLineOf(wordText(n).data(), line)) {
            ++skipped;
            continue;
        }
        bytes += line;
        bytes += '\n';
    }
    return replaceFileAtomically(path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); });
}

void runUserDicEditor(bool openDics) {
    UserDicEditorOpen open;
    if (openDics && openSpellDics() != 0)
        return;
    WordListDesc list;
    list.layout = {.topic = help_topic::kUserDicList, .width = kListColumns, .itemCodes = kUserItemCodes};
    list.entries = {userDicCount, getUserDicListItem, fmtUserDicTitle, insUserDicItem, delUserDicListItem};
    list.edit = editUserDicItem;
    list.find = {"찾는 낱말은?"_jh, help_topic::kUserDicFind, findUserDicItem};
    list.import = {".usr", help_topic::kUserDicImport, importUsrFile, "올린 낱말/못 올린 낱말 : %d/%d"_jh,
                   help_topic::kWordsImported};
    list.exportTo = {"userdic.usr", help_topic::kUserDicExport, exportUserDic};
    runWordListEditor(list);
    if (openDics)
        closeSpellDics(true);
}

} // namespace qel

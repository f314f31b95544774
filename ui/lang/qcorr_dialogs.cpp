/*
 * Shows the quick-correction table on screen and moves pairs between it and ".QCR" files. The list
 * runs in a general word-list editor, which is handed functions for counting, formatting,
 * inserting, deleting, editing, finding, importing and exporting entries. These functions work on
 * the shared `g_qcorr` table, and a new pair reaches it through addQcorrPair whether it was typed
 * or read from a file. While the list is open, a guard object holds the table in its list state
 * and puts it back on return. The menu commands flip single options and then copy them to the
 * input method.
 */
#include "ui/lang/qcorr_dialogs.h"
#include "ui/lang/word_list_editor.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/key_code.h"
#include "lang/quick_correct.h"
#include "ui/files/file_dialog.h"
#include "ui/input/input_method.h"
#include "ui/menus/menu_commands.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kListColumns = 62;
constexpr int kItemCodes = 64;
// The pair box: 416 pixels wide, the fields right of the longer label, 15 Hangul codes wide.
constexpr int kPairBoxWidth = 416;
constexpr int kPairLabelX = 12;
// 12 + 8 * 18 = 156, which leaves 260 of the box's 416 pixels for the field.
constexpr int kPairFieldX = kPairLabelX + 8 * 18;
constexpr int16_t kPairFieldCells = 2 * kQcorrMaxCodes;

// The box "빠른 교정 입력" asks the two texts of a pair, starting from the given ones; false on Esc.
bool askPair(const char* wrongPrompt, const char* rightPrompt, std::vector<TextCode>& wrong,
             std::vector<TextCode>& right) {
    // Both buffers start as zeros and take at most kEditLineCodes - 1 codes, so a text that is cut
    // still ends with a zero.
    TextCode first[kEditLineCodes] = {};
    TextCode second[kEditLineCodes] = {};
    std::copy_n(wrong.begin(), std::min<std::size_t>(wrong.size(), kEditLineCodes - 1), first);
    std::copy_n(right.begin(), std::min<std::size_t>(right.size(), kEditLineCodes - 1), second);
    std::array<FormField, 2> fields{};
    fields[0] = {wrongPrompt, kEditWide, 0, kPairFieldCells, 0, first, help_topic::kQcorrEntry};
    fields[1] = {rightPrompt, kEditWide, 0, kPairFieldCells, 0, second, help_topic::kQcorrEntry};
    if (runFieldFormBox(0, 0, kPairBoxWidth, "빠른 교정 입력"_jh, fields.data(), kPairLabelX, kPairFieldX,
                        static_cast<int>(fields.size()), nullptr, help_topic::kQcorrEntry) != kKeyReturn)
        return false;
    // The whole buffer is copied, end code included, so callers can pass data() on as a zero-ended
    // text. On Esc neither vector is touched.
    wrong.assign(first, first + kEditLineCodes);
    right.assign(second, second + kEditLineCodes);
    return true;
}

std::vector<TextCode> textOf(const std::array<TextCode, kQcorrTextCodes>& text) {
    return {text.begin(), text.end()};
}

// Ins: a new pair, starting from entry n's texts.
int insertPair(int n) {
    std::vector<TextCode> wrong;
    std::vector<TextCode> right;
    // With an empty list or n out of range both texts stay empty and the box opens with blank
    // fields.
    if (n >= 0 && n < getQcorrCount()) {
        wrong = textOf(g_qcorr.entries[static_cast<std::size_t>(n)].wrong);
        right = textOf(g_qcorr.entries[static_cast<std::size_t>(n)].right);
    }
    if (!askPair("틀린 말은?"_jh, "맞는 말은?"_jh, wrong, right))
        return -1;
    const int index = addQcorrPair(wrong.data(), right.data());
    if (index < 0)
        reportError();
    return index;
}

// "+": entry n replaced by the edited pair.
int editPair(int n) {
    // n must be a valid entry, as there is no range check here. Esc and a refused pair both return
    // n, so the list stays where it was.
    std::vector<TextCode> wrong = textOf(g_qcorr.entries[static_cast<std::size_t>(n)].wrong);
    std::vector<TextCode> right = textOf(g_qcorr.entries[static_cast<std::size_t>(n)].right);
    if (!askPair("새로운 틀린 말은?"_jh, "새로운 맞는 말은?"_jh, wrong, right))
        return n;
    // The pair is checked before the old entry is deleted, so a refused one leaves the table as it
    // was.
    if (!isValidQcorrPair(wrong.data(), right.data(), true)) {
        reportError();
        return n;
    }
    // The old entry goes first, then the new pair is added; the place returned may therefore
    // differ from n.
    delQcorrItem(n);
    return addQcorrPair(wrong.data(), right.data());
}

// Alt-S: the pairs written to the file the user named.
void exportPairs(const std::string& name) {
    if (!exportQcrFile(name))
        reportError();
}

// The list's mark on the status line shows while the list is open.
class QcorrListOpen {
public:
    QcorrListOpen() {
        // The flag is set before the status line is redrawn, because the mark depends on it. The
        // destructor undoes the steps in the same order.
        g_qcorr.listOpen = true;
        sortQcorrSuffixes(true);
        redrawStatusLine();
    }
    ~QcorrListOpen() {
        g_qcorr.listOpen = false;
        sortQcorrSuffixes(false);
        redrawStatusLine();
    }
    QcorrListOpen(const QcorrListOpen&) = delete;
    QcorrListOpen& operator=(const QcorrListOpen&) = delete;
};

// The place of the entry applied last in the list's order; 0 when none.
int placeOfCurrentMatch() {
    QcorrEntry& current = g_qcorr.current;
    int place = 0;
    // A wrongLength of 0 means that no correction is remembered, and the list then opens at its
    // first entry.
    if (current.wrongLength > 0) {
        for (int i = 0; i < getQcorrCount(); ++i)
            if (g_qcorr.entries[static_cast<std::size_t>(i)].wrong == current.wrong) {
                place = i;
                break;
            }
    }
    // The remembered match is used up here, so the next opening starts at the top unless another
    // correction has been applied since. `current` refers to the shared entry, so this must follow
    // the search.
    current = QcorrEntry{};
    return place;
}

} // namespace

bool importQcrFile(const std::string& path, int& added, int& refused) {
    added = refused = 0;
    // The most a list can bring: a line for every entry the dictionary's 16-bit count can number,
    // each as long as the reader takes one (longer ones are cut) with CR LF.
    constexpr std::size_t kQcrFileMax = std::size_t{0xFFFF} * (kQcorrQcrLineBytes + 2);
    std::string bytes;
    if (!readRegularFile(path, kQcrFileMax, bytes))
        return false;
    std::vector<TextCode> wrong;
    std::vector<TextCode> right;
    for (const std::string& line : splitQcrLines(bytes)) {
        // A line that does not parse as a pair is skipped and counted neither as added nor as
        // refused.
        if (!parseQcrLine(line, wrong, right))
            continue;
        if (addQcorrPair(wrong.data(), right.data(), false) >= 0)
            ++added;
        else
            ++refused;
    }
    return true;
}

bool exportQcrFile(const std::string& path) {
    std::string bytes;
    for (int i = 0; i < getQcorrCount(); ++i) {
        const std::string line = qcrLineOf(i);
        if (line.empty())
            break;
        bytes += line;
        bytes += "\r\n";
    }
    // The whole text is built in memory before the file is replaced, so the callback has only one
    // block to write.
    return replaceFileAtomically(path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); });
}

void runQcorrList() {
    // The guard must come before the list description: its constructor sorts the table, and
    // placeOfCurrentMatch then looks for the index in that order.
    QcorrListOpen open;
    WordListDesc list;
    list.layout = {.topic = help_topic::kQcorrList,
                   .width = kListColumns,
                   .itemCodes = kItemCodes,
                   .current = placeOfCurrentMatch()};
    list.entries = {getQcorrCount, getQcorrItem, fmtQcorrTitle, insertPair, delQcorrItem};
    list.edit = editPair;
    list.find = {"찾는 말은?"_jh, help_topic::kQcorrFind, findQcorrPrefix};
    list.import = {".QCR", help_topic::kQcorrImport, importQcrFile, "올린 쌍/못 올린 쌍 : %d/%d"_jh,
                   help_topic::kQcorrImport};
    list.exportTo = {"QCORRECT.QCR", help_topic::kQcorrExport, exportPairs};
    // Enter keeps the list open.
    list.enterKeepsOpen = true;
    runWordListEditor(list);
}

void syncQcorrSettings() {
    // The input method keeps its own copy of the three switches, so this has to run after an
    // option changes.
    KeyboardSettings& settings = g_inputMethod.settings;
    settings.quickCorrection = getQcorrOption(0) != 0;
    settings.switchBeep = getQcorrOption(1) != 0;
    settings.autoSwitch = getQcorrOption(2) != 0;
}

void runQcorrMenu(int sub) {
    // The list and unknown commands return at once; only the three option switches go on to the
    // copying step after the switch.
    switch (subMenuCmdOf(MenuCmd::kQuickCorrect, sub)) {
    case MenuCmd::kQuickCorrectList:
        runQcorrList();
        return;
    case MenuCmd::kQuickCorrectBeep:
        setQcorrOption(1, !getQcorrOption(1));
        break;
    case MenuCmd::kQuickCorrectOn:
        setQcorrOption(0, !getQcorrOption(0));
        break;
    case MenuCmd::kQuickCorrectSwitch:
        setQcorrOption(2, !getQcorrOption(2));
        break;
    default:
        return;
    }
    syncQcorrSettings();
}

} // namespace qel

/*
 * Runs the finder's screens as a loop: the option dialog leads to a search, its results to the
 * list of found documents, and the list to an opened document or back to the dialog. The dialog
 * changes the options of docFinder() in place, and a search follows them either by scanning files
 * or by querying the index file. Both ways fill the same found list, from which the menu items are
 * built. Index jobs and searches install their callbacks before the work and remove them
 * afterwards, and close the index before they return. Failures travel in g_errorState.code, so
 * clean-up steps save the code and put it back.
 */
#include "ui/tools/doc_finder_dlg.h"

#include "base/clock.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "base/text_bytes.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/search.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_summary.h"
#include "tools/doc_finder.h"
#include "tools/office_ui_hooks.h"
#include "tools/quick_finder.h"
#include "tools/word_index_queue.h"
#include "ui/files/doc_commands.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// A Hangul syllable takes two bytes here, so the longest items, the two index commands, need 23.
constexpr int kDialogItemBytes = 24;
// The values are the rows of the menu. Location to files must stay adjacent and in this order,
// because runFinderDialog subtracts kItemLocation to index its five-element arrays.
enum DialogItem : int {
    kItemStart = 0,
    kItemLocation,
    kItemKind,
    kItemMethod,
    kItemDate,
    kItemFiles,
    kItemBuild,
    kItemTidy,
    kDialogItems,
};
// The option lists open 6 columns right of the dialog, beside their items.
constexpr int kListColumnShift = 6;
// Only the distance from the first entry counts: the method list has 66, so it opens 66 - 34 = 32
// below the y of its item.
constexpr std::array<int, 5> kListRowShift = {34, 50, 66, 82, 98};
constexpr int kFoundListRows = 10;
constexpr int kFoundPathCells = 40;
constexpr int kStatusLeft = 16;
constexpr int kStatusTop = 48;
constexpr int kStatusWidth = 240;
constexpr int kStatusHeight = 95;
constexpr int kStatusLabelX = 12;
constexpr int kStatusValueX = 150;

// In this and the next four lists the position of a text is the option's value, so reordering the
// texts changes what a pick means.
std::vector<std::string> locationTexts() {
    return {"한개 디렉토리"_jh, "이하 디렉토리"_jh, "모든 디렉토리"_jh};
}
std::vector<std::string> kindTexts() {
    return {"본문"_jh, "문서요약"_jh, "파일이름"_jh};
}
std::vector<std::string> methodTexts() {
    return {"색인없이"_jh, "낱말색인"_jh, "글자색인"_jh};
}
std::vector<std::string> dateTexts() {
    return {"기간 없음"_jh, "기간 지정"_jh};
}
std::vector<std::string> filesTexts() {
    return {"*.qel, *.frm", "모든 파일"_jh};
}

// The hook may be unset; then no Esc is ever reported and the work runs to its end.
bool escWaiting() {
    return g_officeUiHooks.escPressed && g_officeUiHooks.escPressed();
}

// Packs a date as DOS does: years since 1980 from bit 9, the month from bit 5, the day below. 15
// March 2024 is 44 << 9 | 3 << 5 | 15 = 22639. Later dates give larger numbers, and 0 is no real
// date, so it can mean "not set".
uint16_t dosDate(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

uint16_t todayDate() {
    const WallTime now = currentTime();
    return dosDate(now.year, now.month, now.day);
}

// No separator is added between the two parts, so the directory has to bring its own.
std::string indexPath() {
    return installDir(kDirUser) + kIndexFileName;
}

// The date form: Esc turns the range off.
void askDateRange(FinderOptions& o) {
    // The end is filled before the start, which copies it: with both unset the form offers today
    // as a range of one day.
    if (o.dateTo == 0)
        o.dateTo = todayDate();
    if (o.dateFrom == 0)
        o.dateFrom = o.dateTo;
    // Unpacks what dosDate packed: 22639 gives 1980 + 44, then 707 & 15 = 3, then 15.
    std::array<int16_t, 6> values = {
        static_cast<int16_t>(1980 + (o.dateFrom >> 9)), static_cast<int16_t>(o.dateFrom >> 5 & 15),
        static_cast<int16_t>(o.dateFrom & 31),          static_cast<int16_t>(1980 + (o.dateTo >> 9)),
        static_cast<int16_t>(o.dateTo >> 5 & 15),       static_cast<int16_t>(o.dateTo & 31)};
    const std::array<const char*, 6> labels = {"시작년"_jh, "시작월"_jh, "시작일"_jh,
                                               "끝  년"_jh, "끝  월"_jh, "끝  일"_jh};
    const std::array<std::pair<int16_t, int16_t>, 3> ranges = {{{1980, 2099}, {1, 12}, {1, 31}}};
    std::array<FormField, 6> fields{};
    // Fields 0 to 2 are the start and 3 to 5 the end, so i % 3 picks the year, month or day range
    // for both.
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = {labels[i], kFormIntegerField, ranges[i % 3].first,        ranges[i % 3].second,
                     0,         &values[i],        help_topic::kFinderDateForm};
    // Each label shows its range, "시작년 (1980-2099)"; the fields stand right of the longest.
    constexpr int kLabelX = 12;
    constexpr int kFieldX = kLabelX + 8 * 20;
    constexpr int kFormWidth = kFieldX + 8 * kFormIntegerCells + 16;
    if (runFieldFormBox(0, 0, kFormWidth, "날짜 범위 지정"_jh, fields.data(), kLabelX, kFieldX,
                        static_cast<int>(fields.size()), nullptr, help_topic::kFinderDateForm) == kKeyEscape) {
        // The dates themselves stay as they were filled in above, so the next form starts from
        // them.
        o.dateOn = false;
        return;
    }
    o.dateFrom = dosDate(values[0], values[1], values[2]);
    o.dateTo = dosDate(values[3], values[4], values[5]);
    o.dateOn = true;
}

// Works on a copy of the directory, so Esc leaves the option untouched. An unset directory is
// offered as the current one.
bool askDirectory(FinderOptions& o, int x, int y) {
    std::string dir = o.dir;
    if (dir.empty())
        getCurDir("", dir);
    if (promptFileName("빠른 찾기를 할 디렉토리는?"_jh, kEditDir, kFinderDirBytes, dir, x, y, help_topic::kFinderDir) ==
        kKeyEscape)
        return false;
    o.dir = dir.substr(0, kFinderDirBytes);
    return true;
}

// Asks the text or name to look for; false for Esc or an empty answer.
bool askFindText(int x, int y) {
    DocFinder& f = docFinder();
    const bool byName = f.options().kind == kFindByName;
    std::array<char, kEditLineCodes> buffer{};
    SearchState& s = g_searchState;
    // A text search starts from the string last searched for in the editor; a name search starts
    // with an empty line.
    if (!byName)
        wstrToBytes(s.findStr.data(), buffer.data(), kFinderTextBytes + 1);
    if (promptInput(byName ? "찾는 파일이름"_jh : "찾는 문자열"_jh, kEditBytes, kFinderTextBytes, buffer.data(), x, y,
                    help_topic::kFinderText) == kKeyEscape ||
        buffer[0] == 0)
        return false;
    std::array<TextCode, kSearchStrMax + 1> units{};
    bytesToWstr(buffer.data(), units.data(), units.size());
    std::vector<TextCode> text;
    // The units end at the first zero, which is not copied: the finder's text carries its length
    // instead of a terminator.
    for (int i = 0; units[static_cast<std::size_t>(i)] != 0; ++i)
        text.push_back(units[static_cast<std::size_t>(i)]);
    f.setFindText(text);
    // The text also becomes the editor's search string, which fills the next prompt. A file name
    // is kept out of it.
    if (!byName) {
        s.findStr = units;
        s.findLength = static_cast<int>(text.size());
    }
    return true;
}

void showFoundCount(int found) {
    char text[48];
    std::snprintf(text, sizeof text, "찾은 파일 수 %d개"_jh, found);
    showDocFileStatus(text);
}

// The status box of an index build or tidy.
class IndexStatusBox {
public:
    // Draws the labels once; later calls of update touch only the value column. The box stays open
    // for the life of the object.
    explicit IndexStatusBox(const char* bottom) {
        // Left of the centre, so that the notices of the build do not cover it.
        openTitledPopup(kStatusLeft, kStatusTop, kStatusLeft + kStatusWidth - 1, kStatusTop + kStatusHeight - 1,
                        "빠른 찾기 색인 만들기 상태"_jh, bottom);
        const std::array<const char*, 3> labels = {"색인된    파일 :"_jh, "현재 색인 파일 :"_jh, "현재 색인 문단 :"_jh};
        for (std::size_t i = 0; i < labels.size(); ++i)
            drawStrAt(kStatusLabelX, kStatusValueX, row(static_cast<int>(i)), 0, labels[i], 0);
        update(0);
    }
    ~IndexStatusBox() { closePopup(); }
    IndexStatusBox(const IndexStatusBox&) = delete;
    IndexStatusBox& operator=(const IndexStatusBox&) = delete;

    // The first two counts are read from the index and the finder at each call, so the caller
    // passes only the paragraphs of the current file; 0 resets that line.
    void update(int paragraphs) {
        const std::array<int, 3> values = {quickFinder().fileCount(), docFinder().indexedThisRun(), paragraphs};
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The blanks wipe the digits of a longer earlier number, as when 1200 paragraphs are
            // followed by 0.
            const std::string text = std::to_string(values[i]) + "      ";
            drawStrAt(kStatusValueX, kStatusWidth - 8, row(static_cast<int>(i)), 0, text.c_str(), 0);
        }
    }
    // Over the bottom line the box opened with (drawn where the box draws it).
    void setBottom(const char* text) {
        // The old line is painted over in the background colour first, since a shorter text would
        // leave its ends visible.
        const int inner = g_graphics.current.clipW;
        vdFillRect(0, kStatusHeight - 18, inner, 17, g_graphics.current.bg);
        drawStrCentered(0, inner - 1, kStatusHeight - 18, 0, text);
    }

private:
    static int row(int line) { return 22 + 17 * line; }
};

// Acts on these two codes only; after any other failure the file stays. The index is closed before
// its file is removed, and the code is set again afterwards so that callers still see the cause.
void deleteBrokenIndex(QuickFinder& index) {
    if (g_errorState.code == kErrIndexDamaged || g_errorState.code == kErrIndexUnwritable) {
        index.close();
        const int cause = g_errorState.code;
        removeFile(indexPath());
        g_errorState.code = cause;
    }
}

// Opens the index, or makes it when there is none; false when neither works.
bool openOrCreateIndex(QuickFinder& index) {
    // The header is read only after a successful open. Both have to work before the index counts
    // as usable.
    if (index.open(indexPath()) == 0 && index.readHeader() == 0)
        return true;
    // A damaged index ends this job; with the file gone, the next build starts a new one.
    if (g_errorState.code == kErrIndexDamaged) {
        deleteBrokenIndex(index);
        return false;
    }
    // Forgets why opening failed, so that a code left afterwards belongs to the creation.
    g_errorState.code = kErrNone;
    return index.create(indexPath()) == 0;
}

// Builds (tidy false) or tidies the index, with the status box open.
void runIndexJob(bool tidy) {
    DocFinder& f = docFinder();
    QuickFinder& index = quickFinder();
    // Declared before the callbacks that capture it by reference; they are removed below while the
    // box still exists.
    IndexStatusBox box(tidy ? "색인 파일을 정리합니다."_jh : "색인 파일을 만듭니다."_jh);
    f.startIndexRun();
    index.clearLongPathsLeftOut();
    FinderHooks hooks;
    hooks.showCount = [&](int) { box.update(0); };
    hooks.showFile = [](const std::string& path) {
        showDocFileStatus((" 색인중인 파일이름 "_jh + abbrevPath(path, kFoundPathCells)).c_str());
    };
    hooks.indexStopped = [] { msgBox("색인파일 만들기를 중단하였습니다."_jh, -1, -1, help_topic::kIndexStopped); };
    hooks.loadCancelled = [] {
        msgBox("만들던 색인파일을 지우고, 작업을 중단하였습니다."_jh, -1, -1, help_topic::kIndexDeleted);
    };
    f.setHooks(hooks);
    // Called with the paragraphs done so far: it redraws the box and answers whether Esc is
    // waiting.
    index.setProgress([&](int paragraphs) {
        box.update(paragraphs);
        return escWaiting();
    });
    bool done = openOrCreateIndex(index);
    if (done && tidy) {
        // The files queued for indexing are taken up only if the tidy itself returned 0, and both
        // must succeed for the job to count as done. For each file, a result of 0 or more from
        // indexQueuedDocs' sibling indexDocFile is success.
        done = index.tidy([&index](const std::string& path) { return index.indexDocFile(path) >= 0; },
                          [](const std::string& path) {
                              showDocFileStatus((" "_jh + abbrevPath(path, kFoundPathCells)).c_str());
                              return escWaiting();
                          }) == 0 &&
               index.indexQueuedDocs() == 0;
    } else if (done) {
        done = f.scanLocation();
    }
    // Kept before the header is written, because that step may set the code too. The header is
    // written even after a stopped job, provided the index is open and its header changed.
    const int cause = g_errorState.code;
    if (index.isOpen() && index.headerChanged())
        index.writeHeader();
    // Esc was answered by its notice; a damaged or unwritable index is deleted.
    g_errorState.code = cause == kErrCancelled ? kErrNone : cause;
    deleteBrokenIndex(index);
    index.close();
    f.endIndexRun();
    // The callbacks refer to locals of this function and must not outlive it, so they are cleared
    // before either return.
    f.setHooks({});
    index.setProgress(nullptr);
    showDocFileStatus(nullptr);
    box.update(0);
    // A stopped or failed job ends without the closing messages; a failure other than Esc stays in
    // g_errorState.code for the caller.
    if (!done)
        return;
    box.setBottom("색인 파일을 만들었습니다."_jh);
    ringBell(0);
    msgBox(tidy ? "빠른 찾기 색인 정리가 끝났습니다"_jh : "빠른 찾기 색인 만들기가 끝났습니다"_jh, -1, -1, -1);
    // The count was cleared at the start, so it covers this run alone.
    if (const int leftOut = index.longPathsLeftOut(); leftOut > 0)
        msgBox(("경로가 너무 길어 색인하지 못한 파일: "_jh + std::to_string(leftOut) + "개"_jh).c_str(), -1, -1, -1);
}

// The search of the dialog's options; true when documents were found.
bool runSearch(int x, int y) {
    DocFinder& f = docFinder();
    QuickFinder& index = quickFinder();
    // Asked before anything is cleared: Esc here keeps the earlier results.
    if (!askFindText(x, y))
        return false;
    f.found().clear();
    FinderHooks hooks;
    hooks.showCount = showFoundCount;
    f.setHooks(hooks);
    showFoundCount(0);
    // Cleared so that the check of an empty result below can tell a failure from a search that
    // simply found nothing.
    g_errorState.code = kErrNone;
    if (f.options().method == kFindNoIndex) {
        f.scanLocation();
    } else if (index.open(indexPath()) != 0 || index.readHeader() != 0) {
        // Every failure to open or read the index is reported as missing, except damage, which
        // keeps its own code and also has the file deleted. The code is set last because closing
        // and deleting may change it.
        const int cause = g_errorState.code == kErrIndexDamaged ? kErrIndexDamaged : kErrIndexMissing;
        deleteBrokenIndex(index);
        index.close();
        g_errorState.code = cause;
    } else {
        std::vector<TextCode> query = f.findText();
        // The index search gets a bare pointer, so the copy needs the terminator that the finder's
        // text lacks.
        query.push_back(0);
        const DateRange range = {f.options().dateOn, f.options().dateFrom, f.options().dateTo};
        // Index hits come as paths alone, so an empty FindEntry stands in for the directory entry.
        const auto report = [&f](const std::string& path) { return f.addFoundDoc(path, FindEntry{}); };
        if ((f.options().method == kFindWordIndex ? index.findWord(query.data(), range, report)
                                                  : index.findWordPart(query.data(), range, report)) < 0)
            deleteBrokenIndex(index);
        index.close();
    }
    f.setHooks({});
    showDocFileStatus(nullptr);
    // Esc is no error: documents found before it are still saved and listed.
    if (g_errorState.code == kErrCancelled)
        g_errorState.code = kErrNone;
    if (f.found().empty()) {
        // An earlier failure is kept; "not found" is set only when nothing else went wrong.
        if (g_errorState.code == kErrNone)
            setError(kErrNotFound);
        return false;
    }
    // Stored so that the next runDocFinder can show this list at once.
    docFinder().saveFoundList();
    return true;
}

enum class DialogEnd { Esc, Found };

DialogEnd runFinderDialog() {
    DocFinder& f = docFinder();
    FinderOptions& o = f.options();
    ItemMenu menu("빠른 찾기"_jh, kDialogItemBytes, kDialogItems, nullptr, help_topic::kFinderDialog);
    for (;;) {
        // The items are set anew on each pass, because the choice just made may have changed the
        // options they show.
        menu.setItem(kItemStart, "시작 "_jh);
        menu.setItem(kItemLocation, "위치 "_jh + locationTexts()[static_cast<std::size_t>(o.location)]);
        menu.setItem(kItemKind, "종류 "_jh + kindTexts()[static_cast<std::size_t>(o.kind)]);
        menu.setItem(kItemMethod, "방법 "_jh + methodTexts()[static_cast<std::size_t>(o.method)]);
        menu.setItem(kItemDate, "날짜 "_jh + dateTexts()[o.dateOn ? 1 : 0]);
        menu.setItem(kItemFiles, "범위 "_jh + filesTexts()[static_cast<std::size_t>(o.files)]);
        menu.setItem(kItemBuild, "- 빠른찾기색인 만들기 -"_jh);
        menu.setItem(kItemTidy, "- 빠른찾기색인 정리   -"_jh);
        const int chosen = menu.run();
        if (chosen < 0)
            return DialogEnd::Esc;
        // Keeps the cursor on the item just used when the menu runs again.
        menu.setCurrent(chosen);
        const int x = menu.sideColumn();
        const int y = menu.itemRow(chosen);
        if (chosen >= kItemLocation && chosen <= kItemFiles) {
            // One offset selects the texts, current value, help topic and row shift, so these
            // arrays must share the order of the items.
            const int list = chosen - kItemLocation;
            const std::array<std::vector<std::string>, 5> texts = {locationTexts(), kindTexts(), methodTexts(),
                                                                   dateTexts(), filesTexts()};
            const std::array<int, 5> current = {o.location, o.kind, o.method, o.dateOn ? 1 : 0, o.files};
            const std::array<int, 5> helps = {help_topic::kFinderLocation, help_topic::kFinderKind,
                                              help_topic::kFinderMethod, help_topic::kFinderDate,
                                              help_topic::kFinderFiles};
            const int picked = runPickList(nullptr, texts[static_cast<std::size_t>(list)], nullptr,
                                           current[static_cast<std::size_t>(list)], x + kListColumnShift,
                                           y + kListRowShift[static_cast<std::size_t>(list)] - kListRowShift[0],
                                           helps[static_cast<std::size_t>(list)]);
            if (picked < 0)
                continue;
            switch (chosen) {
            case kItemLocation:
                // Searching all directories needs no starting point. The other two choices take
                // effect only if a directory is given; Esc there keeps the old location.
                if (picked == kFinderAllDirs || askDirectory(o, x, y))
                    o.location = picked;
                break;
            case kItemKind:
                setFinderKind(o, picked);
                break;
            case kItemMethod:
                setFinderMethod(o, picked);
                break;
            case kItemDate:
                if (picked == 1)
                    askDateRange(o);
                else
                    o.dateOn = false;
                break;
            default:
                o.files = picked;
                break;
            }
            continue;
        }
        if (chosen == kItemBuild || chosen == kItemTidy) {
            runIndexJob(chosen == kItemTidy);
            continue;
        }
        // A search without results, or one left with Esc, falls back to the dialog with its
        // options intact.
        if (runSearch(x, y))
            return DialogEnd::Found;
    }
}

// The item of a found document: its path shortened to 40 cells, padded, then its title.
std::string foundItemText(const FoundDoc& doc, std::size_t pathCells) {
    // The padding never cuts: a path longer than pathCells would keep its length and push the
    // title right.
    std::string text = abbrevPath(doc.path, kFoundPathCells);
    text.resize(std::max(text.size(), pathCells), ' ');
    return text + doc.title;
}

// The items lie one after another in a single block, stride bytes each including the closing zero;
// item i starts at stride * i.
struct FoundListItems {
    std::vector<char> bytes;
    int stride = 0;
};

// Measures first and copies second, so that the titles line up. If the longest shortened path has
// 30 bytes, the titles start at 32 and the stride is 32 + kFileTitleSize + 1. Item 0 is the new
// search, so document i is item i + 1.
FoundListItems makeFoundItems() {
    const std::vector<FoundDoc>& found = docFinder().found();
    std::size_t pathCells = 0;
    for (const FoundDoc& doc : found)
        pathCells = std::max(pathCells, abbrevPath(doc.path, kFoundPathCells).size());
    pathCells += 2;
    FoundListItems items;
    items.stride = static_cast<int>(pathCells + kFileTitleSize + 1);
    // The zero fill supplies the terminators; the copies below leave at least the last byte of
    // each document item alone.
    items.bytes.assign(static_cast<std::size_t>(items.stride) * (found.size() + 1), 0);
    const std::string first = "- 새로 찾기 -"_jh;
    std::memcpy(items.bytes.data(), first.data(), first.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::string text = foundItemText(found[i], pathCells);
        std::memcpy(items.bytes.data() + items.stride * static_cast<int>(i + 1), text.data(),
                    std::min<std::size_t>(text.size(), static_cast<std::size_t>(items.stride - 1)));
    }
    return items;
}

// The found list: the chosen document's index, -1 for a new search, -2 for Esc.
int runFoundList() {
    // Has to live until runMenu returns: the menu reads these bytes, and editFoundDocSummary
    // rewrites them while the list is open.
    FoundListItems items = makeFoundItems();
    char help[48];
    std::snprintf(help, sizeof help, "%d개 찾음   + 문서요약"_jh, static_cast<int>(docFinder().found().size()));
    MenuDesc list;
    list.title = "찾은 파일"_jh;
    list.helpLine = help;
    list.items = items.bytes.data();
    list.rows = kFoundListRows;
    list.itemWidth = items.stride - 1;
    list.stride = items.stride;
    // The index of the last item, not a count; it equals the number of documents because of the
    // extra item 0.
    list.last = static_cast<int16_t>(docFinder().found().size());
    list.flags = kMenuOwnBox | kMenuResetCurrent;
    list.helpTopic = help_topic::kFoundDocs;
    ListOwner owner;
    owner.otherKey = editFoundDocSummary;
    ListOwnerScope owned(help_topic::kFoundDocs, owner);
    const int chosen = runMenu(list);
    if (chosen < 0)
        return -2;
    // Undoes the shift by one: item 0 gives -1 and item 3 gives document 2.
    return chosen == 0 ? -1 : chosen - 1;
}

// Compares full paths, so a document already in the current window is not opened again. If opening
// fails, no text search follows.
void openFoundDoc(const FoundDoc& doc, bool textHit) {
    std::string current = docWinFileName(g_docWindows.curWin);
    std::string wanted = doc.path;
    makeFullPath(current);
    makeFullPath(wanted);
    if (current != wanted && !openDocCmd(doc.path.c_str()))
        return;
    if (textHit)
        findTextQuiet();
}

// Clears the running flag however the command ends.
class FinderRunning {
public:
    FinderRunning() { docFinder().setRunning(true); }
    ~FinderRunning() { docFinder().setRunning(false); }
    FinderRunning(const FinderRunning&) = delete;
    FinderRunning& operator=(const FinderRunning&) = delete;
};

} // namespace

int editFoundDocSummary(MenuDesc& list, int index, KeyCode key) {
    if (key != '+' && key != '=')
        return -1;
    std::vector<FoundDoc>& found = docFinder().found();
    // Item 0 has no document; the key is still taken, but nothing happens.
    if (index < 1 || index > static_cast<int>(found.size()))
        return index;
    FoundDoc& doc = found[static_cast<std::size_t>(index - 1)];
    DocSummary summary;
    std::string title;
    if (!readDocSummary(doc.path, summary, title)) {
        // An unreadable summary is passed over without an error, and the list goes on.
        g_errorState.code = kErrNone;
        return index;
    }
    // Copies to compare with after the dialog, so that the file is written only when the lines or
    // the title differ.
    const DocSummary before = summary;
    const std::string titleBefore = title;
    if (showSummaryDlg(nullptr, summary, title) == kKeyEscape)
        return index;
    if (summary.lines == before.lines && title == titleBefore)
        return index;
    if (!writeFileSummary(doc.path, summary, title))
        return index;
    // Read back from the file, so the list shows the title as it was stored.
    readFileTitle(doc.path, doc.title);
    g_errorState.code = kErrNone;
    FoundListItems items = makeFoundItems();
    // The block belongs to runFoundList and was sized for its stride, so the item is copied only
    // if the rebuilt items have the same one.
    if (items.stride == list.stride)
        std::memcpy(static_cast<char*>(list.items) + list.stride * index, items.bytes.data() + items.stride * index,
                    static_cast<std::size_t>(items.stride));
    docFinder().saveFoundList();
    return index;
}

void runDocFinder() {
    FinderRunning running;
    DocFinder& f = docFinder();
    // A saved list is shown first, once; choosing a new search in it leads to the dialog on the
    // next pass.
    bool showList = f.loadFoundList();
    for (;;) {
        if (!showList && runFinderDialog() == DialogEnd::Esc)
            return;
        showList = false;
        const int chosen = runFoundList();
        if (chosen == -2)
            return;
        if (chosen >= 0) {
            const FoundDoc doc = f.found()[static_cast<std::size_t>(chosen)];
            // The jump to the text makes sense only for a search by text, and needs the text to be
            // known.
            openFoundDoc(doc, f.options().kind == kFindByText && !f.findText().empty());
            return;
        }
    }
}

} // namespace qel

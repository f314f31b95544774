/*
 * Runs the print dialog: a loop redraws the rows from the shared print options and the document's
 * page set-up, opens the sub-dialog of the chosen row, and ends when a row picks an output mode or
 * Esc gives up. The sub-dialogs write their results straight into that shared state, so the next
 * pass shows them. With a mode chosen, changed start numbers are laid out first, then the mode is
 * stored in the print job and the job is run. The status line is held for the whole time, and the
 * screen is redrawn once it has been released.
 */
#include "ui/print/print_dialog.h"

#include "base/byte_text.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "base/path_text.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_pass.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/page_setup.h"
#include "render/print/idle_poll.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "render/print/print_ui_hooks.h"
#include "storage/config_ranges.h"
#include "storage/file_names.h"
#include "ui/files/file_dialog.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

// A set of PrintDlgOpenFlag bits rather than a count: two scopes holding the same flag would both
// lose it when the inner one ends.
int printDlgOpen = 0;

namespace {

constexpr int kPrintItemWidth = 10;
constexpr int kPrintRows = 8;
// These numbers are both the menu positions filled by fillPrintRows and the cases in
// runPrintDialog, so a new row also needs kPrintRows raised.
enum PrintRow : int {
    kRowStart,
    kRowRange,
    kRowCopies,
    kRowStartNumbers,
    kRowNextFile,
    kRowOptions,
    kRowPicFiles,
    kRowPreview,
};

// Counts the terminating zero, hence the 39 characters named in the message below.
constexpr int kNextFileBytes = 40;
constexpr int kNextFilePromptCells = 50;
constexpr const char* kNextFileTooLong = "이어서 프린트할 파일의 이름이 너무 깁니다. 39자 안의 이름을 쓰십시오."_jh;
constexpr int kMaxStartNote = 1000;
// The two-field forms of the range and the scale, in pixels.
constexpr int kFormWidth = 160;
constexpr int kFormLabelX = 8;
constexpr int kFormFieldX = 80;

std::string nextFileName(const PageSetup& setup) {
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // still read correctly.
    return std::string(setup.nextDoc.data(), strnlen(setup.nextDoc.data(), setup.nextDoc.size()));
}

// The last path element of a stored next file.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result ends in a slash so that a relative name can be appended: "/docs/a.qel" gives
// "/docs/", and a bare "a.qel" gives "./".
std::string docDirectory() {
    const std::string& name = curDocSlot().fileName;
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return name.substr(0, slash + 1);
}

void markDocModified() {
    // In view-only mode the set-up still changes in memory, but the document is not marked as
    // modified.
    if (!g_editorModes.settings.viewOnly)
        setDocModified(kDocModified);
}

// Start numbers: the first page and footnote numbers of the document.
bool startNumbersDlg(int x, int y) {
    PageSetup& setup = curDocSlot().pageSetup;
    bool changed = false;
    ItemMenu menu("시작 번호"_jh, 14, 2, nullptr, help_topic::kStartNumbers, 0, x, y);
    for (;;) {
        char text[16];
        // Left-aligned in six columns, so 12 becomes "12" and four blanks.
        std::snprintf(text, sizeof text, "%-6d", setup.firstPageNumber);
        menu.setItem(0, "쪽번호  "_jh + std::string(text));
        std::snprintf(text, sizeof text, "%-6d", setup.firstFootnoteNumber);
        menu.setItem(1, "각  주  "_jh + std::string(text));
        const int row = menu.run();
        if (row < 0)
            break;
        // The prompt edits a signed 16-bit copy; the largest page number allowed, 10000, fits in
        // it, and the stored field is written only after the value has been accepted and differs.
        int16_t value = static_cast<int16_t>(row == 0 ? setup.firstPageNumber : setup.firstFootnoteNumber);
        const int16_t before = value;
        const KeyCode key = row == 0
                                ? promptInt("시작 쪽의 번호"_jh, 0, 0, &value, 1, kMaxRangePage, help_topic::kStartPage)
                                : promptInt("각주 번호"_jh, 0, 0, &value, 1, kMaxStartNote, help_topic::kStartNote);
        if (key == kKeyEscape || value == before)
            continue;
        (row == 0 ? setup.firstPageNumber : setup.firstFootnoteNumber) = static_cast<uint16_t>(value);
        changed = true;
        markDocModified();
    }
    return changed;
}

// Asks the next file's name; true when the stored name changed. The name is meant relative to the
// document's directory, which need not be the current one, and a blank answer differs from an
// empty one, so the prompt takes plain text (in English like every file-name field): the file-name
// field would check a name against the current directory, refusing a "sub/next.qel" that exists
// beside the document, and would trim a blank answer to an empty one.
bool askNextFile() {
    PageSetup& setup = curDocSlot().pageSetup;
    const std::string before = nextFileName(setup);
    // 50 columns shown; the field scrolls over a longer whole path, up to a line's 79 bytes.
    std::string answer = before.empty() ? std::string("*.qel") : before;
    if (promptFileName("이어서 프린트할 파일"_jh, kEditNumeric, kNextFilePromptCells, answer, 0, 0,
                       help_topic::kNextFileName) == kKeyEscape)
        return false;
    std::string chosen;
    // An emptied field is treated as the wildcard and opens the file list, whereas an answer of
    // blanks skips the block below, leaves `chosen` empty and so clears the stored next file.
    if (answer.empty())
        answer = "*.qel";
    if (answer.find_first_not_of(' ') != std::string::npos) {
        // The field stops taking keys at its last cell: a name that fills it may have been cut.
        if (answer.size() >= static_cast<std::size_t>(kEditMaxCells)) {
            setCustomError(kNextFileTooLong);
            return false;
        }
        // The tilde is expanded before the test for a leading slash, because an expanded home path
        // is absolute and must not get the document's directory put in front of it.
        answer = std::string(trimBlanks(answer));
        expandTilde(answer);
        const std::string base = docDirectory();
        // A name without wildcards ends the file dialog at once.
        std::string name = answer[0] == '/' ? answer : base + answer;
        std::string pattern;
        if (runFileDlg(0, 0, "이어서 프린트할 파일"_jh, name, pattern, false, help_topic::kNextFileName) ==
            kFileDlgCancelled)
            return false;
        // The dialog hands back the picked file in `name`; it is stored relative to the document's
        // directory, which is also how nextFileDlg resolves it again.
        chosen = name;
        makeRelPath(chosen, base, 0);
        // The document keeps the name in a field of kNextFileBytes: cut, it would name another file.
        if (chosen.size() >= static_cast<std::size_t>(kNextFileBytes)) {
            setCustomError(kNextFileTooLong);
            return false;
        }
    }
    // Picking the same file again counts as no change, so the caller does not mark the document
    // modified.
    if (chosen == before)
        return false;
    // Clearing the whole field first removes the tail of a longer old name, and copying at most
    // size - 1 bytes keeps the last byte zero.
    setup.nextDoc.fill(0);
    std::memcpy(setup.nextDoc.data(), chosen.data(), std::min(chosen.size(), setup.nextDoc.size() - 1));
    return true;
}

// The chained next file and whether page and note numbers continue into it.
bool nextFileDlg(int x, int y) {
    PageSetup& setup = curDocSlot().pageSetup;
    bool changed = false;
    ItemMenu menu("연결 인쇄"_jh, 24, 3, nullptr, help_topic::kNextFile, 0, x, y);
    for (;;) {
        menu.setItem(0, "다음파일 "_jh + baseName(nextFileName(setup)));
        menu.setItem(1, "쪽번호   "_jh + std::string(setup.continuePageNumbers ? "이어서"_jh : "새로"_jh));
        menu.setItem(2, "각주번호 "_jh + std::string(setup.continueFootnoteNumbers ? "이어서"_jh : "새로"_jh));
        const int row = menu.run();
        if (row < 0)
            break;
        if (row == 0) {
            if (!askNextFile())
                continue;
            const std::string name = nextFileName(setup);
            if (!name.empty()) {
                // A relative name is resolved from the document's directory. If the file is not
                // there, the error shows the name as stored, and the name is kept all the same.
                const std::string full = name[0] == '/' ? name : docDirectory() + name;
                if (!requireFile(full))
                    setErrorFileName(name.c_str());
            }
        } else if (row == 1) {
            setup.continuePageNumbers = setup.continuePageNumbers ? 0 : 1;
        } else {
            setup.continueFootnoteNumbers = setup.continueFootnoteNumbers ? 0 : 1;
        }
        // Reached after a changed file name or a flipped flag; an unchanged name has already gone
        // back to the menu above.
        changed = true;
        markDocModified();
    }
    return changed;
}

std::string checkMark(bool on) {
    return on ? "V" : " ";
}

// The print options box.
void printOptionsDlg(int x, int y) {
    // The options are changed in place, so Esc closes the box without taking anything back.
    PrintOptions& o = g_printOptions;
    ItemMenu menu("인쇄 옵션"_jh, 18, 10, nullptr, help_topic::kPrintOptions, 0, x, y);
    for (;;) {
        static const std::array<const char*, 3> sides = {"양쪽"_jh, "홀수쪽"_jh, "짝수쪽"_jh};
        char text[24];
        // The clamp keeps the table index valid for a stored value out of range: 7 would show the
        // last entry.
        menu.setItem(0, "홀짝 인쇄  "_jh + std::string(sides[static_cast<std::size_t>(std::clamp(o.oddEven, 0, 2))]));
        menu.setItem(1, "역순 인쇄  "_jh + checkMark(o.reverse));
        // Zero means no pause and is shown as four blanks instead of a number.
        if (o.pauseEvery > 0)
            std::snprintf(text, sizeof text, "%-4d", o.pauseEvery);
        else
            std::snprintf(text, sizeof text, "    ");
        menu.setItem(2, "끊어 찍기  "_jh + std::string(text));
        menu.setItem(3, "모아 찍기  "_jh + checkMark(o.pagesPerSheet));
        menu.setItem(4, "나눠 찍기  "_jh + checkMark(o.split));
        std::snprintf(text, sizeof text, "%d,%d", o.scaleX, o.scaleY);
        menu.setItem(5, "확대/축소  "_jh + std::string(text));
        menu.setItem(6, "가장자리   "_jh + checkMark((o.flags & kFlagCropMarks) != 0));
        menu.setItem(7, "중앙 찍기  "_jh + checkMark(o.centre));
        menu.setItem(8, "그림 파일  "_jh + checkMark(o.pictures));
        menu.setItem(9, "스풀 상황  "_jh);
        const int row = menu.run();
        if (row < 0)
            return;
        switch (row) {
        case 0: {
            const std::vector<std::string> items(sides.begin(), sides.end());
            const int chosen = runPickList(nullptr, items, nullptr, o.oddEven, menu.sideColumn(), menu.itemRow(0),
                                           help_topic::kPrintOddEven);
            // A cancelled list returns a negative number, which must not be stored as a choice.
            if (chosen >= 0)
                o.oddEven = chosen;
            break;
        }
        case 1:
            o.reverse = !o.reverse;
            // Reverse order and several pages on a sheet exclude each other: switching one on
            // switches the other off, here and in the next but one case, while both may be off
            // together.
            if (o.reverse)
                o.pagesPerSheet = false;
            break;
        case 2: {
            int16_t value = static_cast<int16_t>(o.pauseEvery);
            if (promptInt("몇 쪽마다 멈춤 (0=해제)"_jh, 0, 0, &value, 0, kMaxPrintPause, help_topic::kPrintPause) !=
                kKeyEscape)
                o.pauseEvery = value;
            break;
        }
        case 3:
            o.pagesPerSheet = !o.pagesPerSheet;
            if (o.pagesPerSheet)
                o.reverse = false;
            break;
        case 4:
            o.split = !o.split;
            break;
        case 5: {
            // The form writes through pointers to these 16-bit copies, so Esc drops both scales
            // and a confirmed form stores them as a pair.
            int16_t sx = static_cast<int16_t>(o.scaleX), sy = static_cast<int16_t>(o.scaleY);
            std::array<NumField, 2> fields{};
            fields[0] =
                NumField{"가로"_jh, 0, 0, kMinPrintScale, kMaxPrintScale, 0, kUnitPlain, &sx, help_topic::kPrintScale};
            fields[1] =
                NumField{"세로"_jh, 0, 0, kMinPrintScale, kMaxPrintScale, 0, kUnitPlain, &sy, help_topic::kPrintScale};
            if (runNumberForm(fields.data(), 2, 0, 0, kFormWidth, "확대/축소 비율"_jh, kFormLabelX, kFormFieldX,
                              help_topic::kPrintScale) != kKeyEscape) {
                o.scaleX = sx;
                o.scaleY = sy;
            }
            break;
        }
        case 6:
            // Flips this one bit and leaves the other flags as they are.
            o.flags ^= kFlagCropMarks;
            break;
        case 7:
            o.centre = !o.centre;
            break;
        case 8:
            o.pictures = !o.pictures;
            break;
        default:
            showSpoolQueue();
        }
    }
}

// The sub-dialog of a row opens 11 columns in, 16 pixels a row below the dialog's top + 18.
int subDialogX(const ItemMenu& menu) {
    // Subtracting the 20 columns of the rows and 2 more gives the dialog's left edge, then 11 goes
    // inward: a side column of 40 gives 18, then 29.
    return menu.sideColumn() - kPrintItemWidth * 2 - 2 + 11;
}
int subDialogY(const ItemMenu& menu, int row) {
    // For row 3 this is 18 + 48 = 66 pixels below the first item row.
    return menu.itemRow(0) + 18 + 16 * row;
}

} // namespace

std::string printRangeText() {
    // rangeFirst has two uses: it holds either one of the named range codes or a real page number,
    // in which case rangeLast counts too and pages 3 to 7 read "3-7".
    const PrintOptions& o = g_printOptions;
    switch (o.rangeFirst) {
    case kRangeWholeDoc:
        return "문서 전체"_jh;
    case kRangeCurrentDoc:
        return "현재 문서"_jh;
    case kRangeToCurrent:
        return "현재까지"_jh;
    case kRangeFromCurrent:
        return "현재부터"_jh;
    case kRangeCurrentPage:
        return "현재 면"_jh;
    default: {
        char text[24];
        std::snprintf(text, sizeof text, "%d-%d", o.rangeFirst, o.rangeLast);
        return text;
    }
    }
}

bool chooseRange(int x, int y) {
    PrintOptions& o = g_printOptions;
    static constexpr const char* kRanges[] = {"문서 전체"_jh, "현재 문서"_jh, "일부분"_jh,
                                              "현재까지"_jh,  "현재부터"_jh,  "현재 면"_jh};
    const std::vector<std::string> items(std::begin(kRanges), std::end(kRanges));
    // The list order differs from a plain run of the codes: entry 2 is the typed page range, which
    // has no code of its own and is therefore the default case. The two switches in this function
    // must agree on these positions.
    int current = 0;
    switch (o.rangeFirst) {
    case kRangeWholeDoc:
        current = 0;
        break;
    case kRangeCurrentDoc:
        current = 1;
        break;
    case kRangeToCurrent:
        current = 3;
        break;
    case kRangeFromCurrent:
        current = 4;
        break;
    case kRangeCurrentPage:
        current = 5;
        break;
    default:
        current = 2;
    }
    const int chosen = runPickList(nullptr, items, nullptr, current, x, y, help_topic::kPrintRange);
    switch (chosen) {
    case 0:
        o.rangeFirst = kRangeWholeDoc;
        o.rangeLast = kMaxRangePage;
        return true;
    case 1:
        o.rangeFirst = kRangeCurrentDoc;
        return true;
    case 2: {
        const int first = curDocSlot().pageSetup.firstPageNumber;
        // A rangeFirst of zero or more is an earlier typed range and is offered again; otherwise
        // the form starts with the document's first page number up to 10000. The first page number
        // is also the lower limit of both fields.
        int16_t start = static_cast<int16_t>(o.rangeFirst >= 0 ? o.rangeFirst : first);
        int16_t end = static_cast<int16_t>(o.rangeFirst >= 0 ? o.rangeLast : kMaxRangePage);
        std::array<NumField, 2> fields{};
        fields[0] = NumField{"시작 쪽"_jh,
                             0,
                             0,
                             static_cast<int16_t>(first),
                             kMaxRangePage,
                             0,
                             kUnitPlain,
                             &start,
                             help_topic::kPrintPartRange};
        fields[1] = NumField{"끝 쪽"_jh, 0,          0,    static_cast<int16_t>(first), kMaxRangePage,
                             0,          kUnitPlain, &end, help_topic::kPrintPartRange};
        if (runNumberForm(fields.data(), 2, 0, 0, kFormWidth, "인쇄 범위"_jh, kFormLabelX, kFormFieldX,
                          help_topic::kPrintPartRange) == kKeyEscape)
            return false;
        o.rangeFirst = start;
        // An end before the start is raised to it: 8 and 3 become the single page 8. The stored
        // range thus never runs backwards.
        o.rangeLast = std::max(end, start);
        return true;
    }
    case 3:
        o.rangeFirst = kRangeToCurrent;
        return true;
    case 4:
        o.rangeFirst = kRangeFromCurrent;
        return true;
    case 5:
        o.rangeFirst = kRangeCurrentPage;
        return true;
    default:
        return false;
    }
}

bool askPrnFileName(std::string& name) {
    constexpr int kPrnNameCells = 50;
    std::string answer;
    // An unnamed document gets an empty field; a named one offers its own directory and name, so
    // "/docs/a.qel" becomes "/docs/a.prn".
    const std::string& docName = curDocSlot().fileName;
    if (!docName.empty()) {
        PathParts parts;
        splitPath(docName, parts);
        answer = parts.dir + parts.name + ".prn";
    }
    // Kept as a copy because the setting is shared with other file prompts; it is restored before
    // the answer is tested, so both ways out leave it as found.
    const std::string keptExt = g_fileNameState.dlgDefaultExt;
    g_fileNameState.dlgDefaultExt = ".prn";
    const KeyCode key = promptFileName("인쇄내용을 저장할 파일이름은?"_jh, kEditFileWrite, kPrnNameCells, answer, 0, 0,
                                       help_topic::kPrintDialog);
    g_fileNameState.dlgDefaultExt = keptExt;
    // A name of blanks is refused like an empty one, and the caller's `name` is left untouched on
    // either refusal.
    if (key == kKeyEscape || answer.find_first_not_of(' ') == std::string::npos)
        return false;
    name = answer;
    return true;
}

// Reads the values afresh on each call, so it has to run again after a sub-dialog for the menu to
// show the change. The menu passed in needs room for kPrintRows items.
void fillPrintRows(ItemMenu& menu) {
    const PageSetup& setup = curDocSlot().pageSetup;
    char text[24];
    menu.setItem(kRowStart, "인쇄 시작 "_jh);
    menu.setItem(kRowRange, "인쇄 범위 "_jh + printRangeText());
    std::snprintf(text, sizeof text, "%d", g_printOptions.copies);
    menu.setItem(kRowCopies, "인쇄 매수 "_jh + std::string(text));
    std::snprintf(text, sizeof text, "%-8d", setup.firstPageNumber);
    menu.setItem(kRowStartNumbers, "시작 번호 "_jh + std::string(text));
    // The directory is dropped and the rest cut to ten bytes to fit the row; the stored name is
    // not affected.
    menu.setItem(kRowNextFile, "연결 인쇄 "_jh + cutBytes(baseName(nextFileName(setup)), kPrintItemWidth));
    menu.setItem(kRowOptions, "인쇄 옵션 "_jh);
    menu.setItem(kRowPicFiles, "그림 파일 인쇄"_jh);
    menu.setItem(kRowPreview, "화면 인쇄 "_jh);
}

namespace {

void runPrintDialog(int previewOnly) {
    int mode = kPrintPreview;
    bool setupChanged = false;
    if (!previewOnly) {
        // The flag lasts as long as this block, so it is already cleared when the job starts
        // further down.
        const PrintDlgOpenScope open(kPrintDlgOpenPrint);
        mode = kPrintNone;
        ItemMenu menu("인쇄"_jh, 2 * kPrintItemWidth, kPrintRows, nullptr, help_topic::kPrintDialog);
        while (mode == kPrintNone) {
            fillPrintRows(menu);
            const int row = menu.run();
            if (row < 0)
                break;
            switch (row) {
            case kRowStart:
                mode = kPrintPrinter;
                break;
            case kRowRange:
                chooseRange(menu.sideColumn(), menu.itemRow(kRowRange));
                break;
            case kRowCopies: {
                int16_t copies = static_cast<int16_t>(g_printOptions.copies);
                if (promptInt("인쇄 매수"_jh, 0, 0, &copies, 1, kMaxCopies, help_topic::kPrintCopies) != kKeyEscape)
                    g_printOptions.copies = copies;
                break;
            }
            case kRowStartNumbers:
                // The flag is set and not cleared again, so a second visit without a change does
                // not lose the first one.
                if (startNumbersDlg(subDialogX(menu), subDialogY(menu, row)))
                    setupChanged = true;
                // The page set-up is made current again whether or not the numbers changed, before
                // the rows are filled again.
                loadPageSetup();
                break;
            case kRowNextFile:
                // The result is dropped: a new next file or continuation flag does not ask for a
                // new layout of this document.
                nextFileDlg(subDialogX(menu), subDialogY(menu, row));
                loadPageSetup();
                break;
            case kRowOptions:
                printOptionsDlg(subDialogX(menu), subDialogY(menu, row));
                break;
            case kRowPicFiles:
                mode = kPrintPictureFiles;
                break;
            default:
                mode = kPrintPreview;
            }
        }
    }
    if (mode == kPrintNone)
        return;
    // One layout covers the changes from several visits to the start numbers; it comes before the
    // job so that the job works on the new layout.
    if (setupChanged)
        relayoutDoc();
    // runPrintJob takes no arguments, so the mode must be in g_printJob before the call.
    g_printJob.mode = mode;
    runPrintJob();
    if (mode == kPrintPreview)
        redrawPrintScreen();
}

} // namespace

void printDlg(int previewOnly) {
    bool switched = false;
    {
        // The status line is shown for the time of the dialog and its job.
        const StatusLineShown status;
        // Copied out because `status` is gone by the time the answer is needed below.
        switched = status.switchedOn();
        runPrintDialog(previewOnly);
    }
    // The redraw waits for the end of the block above, where the status line is released; a screen
    // drawn earlier would still have it. It is left out when the line was not switched on here or
    // the video is closed.
    if (switched && g_graphics.videoOpen)
        redrawPrintScreen();
}

} // namespace qel

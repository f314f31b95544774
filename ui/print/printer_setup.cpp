/*
 * Lets the user choose the printer's paper, description file, output port and print habits, and
 * keeps the choices in g_config. The set-up menu builds its rows from the configuration, runs,
 * acts on the chosen row and starts again, so g_config is the one state its steps share. The
 * choosers of paper and description file can also be called alone: they hand the choice back
 * through reference parameters and leave storing it to the caller. A cancelled list or prompt
 * returns before anything is stored.
 */
#include "ui/print/printer_setup.h"

#include "base/byte_text.h"
#include "base/dir_scan.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "objects/length_text.h"
#include "render/paper_sizes.h"
#include "render/print/print_job.h"
#include "storage/config.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// Kind 0 is the user's own size, so the named papers are kinds 1 to kNamedPapers, in the same
// order in namedPaperRow() and paperSizes.
constexpr int kNamedPapers = kPaperKinds - 1;
constexpr std::size_t kPaperRowColumns = 23;
constexpr std::size_t kPaperValueColumns = 10;
constexpr int kUserSizeColumns = 4;

// The list of description files: the description in 37 columns, then the file name, 49 columns in
// all. A description is cut to 36 columns as drawn, so that a blank always stands before the name.
constexpr int kDriverDescColumns = 37;
constexpr int kDriverListColumns = 49;
constexpr int kColumnPixels = 8;
// 49 - 37 leaves 12 bytes, enough for a name of eight characters, a dot and a three-letter
// extension.
constexpr std::size_t kDriverNameBytes = kDriverListColumns - kDriverDescColumns;
constexpr int kDriverListRows = 16;

constexpr int kPortPromptCells = 40;
constexpr int kPortNameBytes = 8; // "표준명령" without the command's name

// The feed bit and the angle bits of the paper feed and angle byte.
constexpr uint8_t kContinuousFeed = 0x01;
constexpr int kAngleShift = 1;
// Applied after the shift, so the angle fills bits 1 and 2 above the feed bit: a byte of 5 is
// continuous feed with angle 2.
constexpr uint8_t kAngleMask = 0x03;
enum Angle : uint8_t { kAngleAuto = 0, kAngleStraight = 1, kAngleAutoTurned = 2, kAngleTurned = 3 };

// The values are the menu's row numbers and also index the labels in setupRowText(), so a new row
// needs its place in both and a case in printerSetupDlg().
enum SetupRow : int {
    kRowDriver,
    kRowPort,
    kRowTransfer,
    kRowFeed,
    kRowPaper,
    kRowAngle,
    kRowCopies,
    kSetupRows,
};
// A label takes 11 bytes and a description file's name up to 12, which makes 23.
constexpr int kSetupItemWidth = 23;

const char* namedPaperRow(int kind) {
    static const std::array<const char*, kNamedPapers> rows = {
        "프린트 80  8.5x11 인치 "_jh, "프린트132  14 x11 인치 "_jh, " A4        210x297 mm  ",
        "레터       8.5x11 인치 "_jh, " B5        182x257 mm  ",    " B4        257x364 mm  ",
        "리갈       8.5x14 인치 "_jh, " A3        297x420 mm  ",
    };
    // The clamp keeps the index inside the table: kind 0 gives the first paper and a kind that is
    // too large the last.
    return rows[static_cast<std::size_t>(std::clamp(kind, 1, kNamedPapers) - 1)];
}

std::string userPaperRow(int width, int length) {
    std::string row = "사용자정의 "_jh + formatLenTrim(width, kUnitMillimetre, kUserSizeColumns) + "x" +
                      formatLenTrim(length, kUnitMillimetre, kUserSizeColumns) + " mm";
    // This only pads: with the larger of the two lengths, a row already longer than 23 bytes is
    // kept whole.
    row.resize(std::max(row.size(), kPaperRowColumns), ' ');
    return row;
}

// The user size the source holds.
void userSizeOf(PaperSizeSource source, int& width, int& length) {
    if (source == kPaperOfDoc) {
        const PageSetup& setup = curDocSlot().pageSetup;
        width = setup.paperWidth;
        length = setup.paperLength;
    } else if (source == kPaperOfFax) {
        width = g_config.get(cfg::kFaxPaperWidth);
        length = g_config.get(cfg::kFaxPaperLength);
    } else {
        width = g_config.get(cfg::kPrinterPaperWidth);
        length = g_config.get(cfg::kPrinterPaperLength);
    }
}

// The form of the user's paper size; false for Esc.
bool askUserPaperSize(int16_t& width, int16_t& length) {
    ValuePairForm form;
    form.title = "사용자 정의 용지 크기"_jh;
    form.labels = {"폭  "_jh, "길이"_jh};
    form.minimum = kMinUserPaperSize;
    form.maximum = kMaxUserPaperSize;
    form.unit = kUnitMillimetre;
    form.helpTopic = help_topic::kUserPaperSize;
    form.width = 288;
    form.labelX = 8;
    form.fieldX = 168;
    const int height = 22 * 2 + 23; // two fields under the title
    form.x = std::max((g_graphics.screen.width - form.width) / 2, 0);
    form.y = std::max((g_graphics.screen.height - height) / 2, 0);
    return askValuePair(form, width, length);
}

} // namespace

// Returns the chosen kind, 0 for the user's size, or -1 when the list or the size form is
// cancelled. On entry width and length hold the size in force, which the user row shows and the
// form starts from; on -1 they are untouched and changed is false.
int choosePaper(int x, int y, bool withUser, int kind, int& width, int& length, bool& changed, int helpTopic) {
    changed = false;
    std::vector<std::string> rows;
    for (int k = 1; k <= kNamedPapers; ++k)
        rows.emplace_back(namedPaperRow(k));
    if (withUser)
        rows.push_back(userPaperRow(width, length));
    // Rows count from 0 and kinds from 1, with the user's size after the named papers. A4, kind 3,
    // starts on row 2; kind 0 starts on row 8, or on row 0 when the user row is not offered.
    const int current = kind == 0 ? (withUser ? kNamedPapers : 0) : kind - 1;
    const int chosen = runPickList(nullptr, rows, nullptr, current, x, y, helpTopic);
    if (chosen < 0)
        return -1;
    if (chosen < kNamedPapers) {
        const PaperSize& size = paperSizes[static_cast<std::size_t>(chosen + 1)];
        // The measures are compared, not the kinds: going from a user size to a named paper of the
        // same size counts as no change.
        changed = size.width != width || size.length != length;
        width = size.width;
        length = size.length;
        return chosen + 1;
    }
    // The form works on copies, so leaving it with Esc cannot alter the caller's size.
    int16_t newWidth = static_cast<int16_t>(width), newLength = static_cast<int16_t>(length);
    if (!askUserPaperSize(newWidth, newLength))
        return -1;
    changed = newWidth != width || newLength != length;
    width = newWidth;
    length = newLength;
    return 0;
}

// The source matters only for a kind outside the named papers, where the row is made from the size
// held there.
std::string paperName(int kind, PaperSizeSource source) {
    if (kind >= 1 && kind <= kNamedPapers)
        return namedPaperRow(kind);
    int width = 0, length = 0;
    userSizeOf(source, width, length);
    return userPaperRow(width, length);
}

namespace {

// The name is kept apart from the row because the description's length in bytes varies, and the
// name alone is what the setting stores.
struct DriverEntry {
    std::string row; // the description drawn 37 columns wide, then the file name
    std::string name;
};

// The directory must end in its separator, since the pattern and the names are appended to it
// directly; ".pdr" searches for "*.pdr". Files that cannot be opened or whose head is not
// recognised are left out silently.
std::vector<DriverEntry> listDriverEntries(const std::string& dir, const char* pattern) {
    std::vector<DriverEntry> entries;
    FindRec rec;
    const int kept = saveErrState();
    for (int found = findFirstFile(dir + "*" + pattern, rec, kAttrFile); found == 0; found = findNextFile(rec)) {
        // The setting holds at most 12 bytes of name.
        if (rec.name.size() > kDriverNameBytes)
            continue;
        std::array<uint8_t, kPrnDescListHeadSize> head{};
        std::FILE* file = openRegularFileStream(dir + rec.name);
        if (!file)
            continue;
        const std::size_t got = std::fread(head.data(), 1, head.size(), file);
        std::fclose(file);
        std::string description;
        if (!readPrnDescHead(head.data(), got, description))
            continue;
        // Cut and padded by drawn width: a two-byte character may take one column or two. A
        // description wider than its column ends in the ellipsis, which shows that it was cut.
        const int room = kColumnPixels * (kDriverDescColumns - 1);
        std::string row = description;
        if (getStrScreenWidth(row.c_str(), 0) > room)
            row = cutStrToScreenWidth(description, room - kEllipsisSize) + kEllipsisMarkText;
        // At most 288 pixels are used so far and the column is 296 wide, so at least one blank is
        // added and the file names line up.
        while (getStrScreenWidth(row.c_str(), 0) < kColumnPixels * kDriverDescColumns)
            row += ' ';
        entries.push_back({row + rec.name, rec.name});
    }
    // The error code from before the scan is put back, so that a file left out or the end of the
    // search does not show up later as an error.
    g_errorState.code = kept;
    // Bytes are compared unsigned because the lead bytes of Johab characters are above 127 and
    // would sort before ASCII where char is signed. The row ends in the file name, so equal
    // descriptions are ordered by name.
    std::sort(entries.begin(), entries.end(), [](const DriverEntry& a, const DriverEntry& b) {
        return std::lexicographical_compare(a.row.begin(), a.row.end(), b.row.begin(), b.row.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    });
    return entries;
}

} // namespace

std::vector<std::string> listPrnDriverFiles(const std::string& dir, const char* pattern) {
    std::vector<std::string> rows;
    for (DriverEntry& entry : listDriverEntries(dir, pattern))
        rows.push_back(std::move(entry.row));
    return rows;
}

// On entry result names the entry to start on, and it is replaced only when one is chosen. False
// means either that the directory has no usable file or that the menu was cancelled.
bool choosePrnDriverFile(const char* title, const char* pattern, std::string& result, int helpTopic) {
    const std::vector<DriverEntry> entries = listDriverEntries(g_dirTable.dirs[kDirDriver], pattern);
    if (entries.empty())
        return false;
    // The menu finds its items at equal distances in one block. Rows equal in drawn width can
    // differ in bytes, so the longest row sets the distance, plus one byte for the closing zero.
    std::size_t stride = 1;
    for (const DriverEntry& entry : entries)
        stride = std::max(stride, entry.row.size() + 1);
    // The zero filling ends each copied row. The block has to live until runMenu() returns,
    // because the menu description holds only a pointer to it.
    std::vector<char> items(entries.size() * stride, 0);
    int current = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(items.data() + i * stride, entries[i].row.data(), entries[i].row.size());
        if (entries[i].name == result)
            current = static_cast<int>(i);
    }
    MenuDesc desc;
    desc.title = title;
    desc.items = items.data();
    desc.current = static_cast<int16_t>(current);
    // The box height stops at 16 while last is the index of the final entry: 20 files give 16 rows
    // and a last of 19.
    desc.rows = static_cast<uint8_t>(std::min<std::size_t>(entries.size(), kDriverListRows));
    desc.itemWidth = kDriverListColumns;
    desc.stride = static_cast<int32_t>(stride);
    desc.last = static_cast<int16_t>(entries.size() - 1);
    desc.textKind = kStrEllipsis;
    desc.flags = kMenuOwnBox;
    desc.helpTopic = static_cast<int16_t>(helpTopic);
    const int chosen = runMenu(desc);
    if (chosen < 0)
        return false;
    result = entries[static_cast<std::size_t>(chosen)].name;
    return true;
}

namespace {

// The order is that of the port numbers: choosePort() stores the chosen row directly as the port.
const std::array<const char*, 5>& portNames() {
    static const std::array<const char*, 5> names = {"표준명령(lp)"_jh, "표준명령(lpr)"_jh, "기타명령"_jh,
                                                     "장치파일"_jh, "파일"_jh};
    return names;
}

// A text prompt of 40 cells starting from `text`; false for Esc.
bool askPortText(const char* prompt, int mode, std::string& text) {
    std::array<char, kEditLineCodes> buffer{};
    // At most 40 bytes of the old text are offered for editing, as many as the prompt has cells.
    std::memcpy(buffer.data(), text.data(), std::min<std::size_t>(text.size(), kPortPromptCells));
    if (promptInput(prompt, mode, kPortPromptCells, buffer.data(), 0, 0, help_topic::kOutputPort) == kKeyEscape)
        return false;
    text = buffer.data();
    return true;
}

// The port menu beside the dialog and the prompts of the chosen port; Esc anywhere keeps the
// port and its text.
void choosePort(int x, int y) {
    const int port = g_config.get(cfg::kOutputPort);
    const std::vector<std::string> rows(portNames().begin(), portNames().end());
    const int chosen = runPickList(nullptr, rows, nullptr, port, x, y, help_topic::kOutputPort);
    if (chosen < 0)
        return;
    // The current value is offered only when the port stays.
    const std::string current = chosen == port ? g_config.get(cfg::kPortText) : std::string();
    std::string text;
    switch (chosen) {
    case kPortLp:
    case kPortLpr: {
        // For the lp and lpr ports the text is a letter, M for a mail after printing or U for
        // none, followed by the printer's name. "Mlaser" offers "laser" in the prompt and passes 0
        // to the question; answer 0 then stores "Mlaser" again and answer 1 "Ulaser". A text
        // without the letter is offered whole.
        const bool marked = !current.empty() && (current[0] == 'M' || current[0] == 'U');
        std::string name = marked ? current.substr(1) : current;
        if (!askPortText("프린터의 이름은?"_jh, kEditBytes, name))
            return;
        const int answer = askYesNo("인쇄후 편지로 알릴까요?"_jh, !current.empty() && current[0] == 'M' ? 0 : 1);
        if (answer < 0)
            return;
        text = (answer == 0 ? "M" : "U") + name;
        break;
    }
    case kPortCommand:
        text = current;
        if (!askPortText("기타 인쇄 명령은?"_jh, kEditBytes, text))
            return;
        break;
    case kPortDevice:
        text = current;
        // A name that does not exist brings the prompt back with the typed text in it, so the way
        // out is an existing file or Esc.
        do {
            if (!askPortText("프린터의 장치파일 이름은?"_jh, kEditFileOpen, text))
                return;
        } while (!fileExists(text));
        break;
    default:
        // The file port asks for nothing here, and the stored text is written back as it was.
        text = g_config.get(cfg::kPortText);
        break;
    }
    // Port and text are written together after the last prompt, because the meaning of the text
    // depends on the port.
    g_config.set(cfg::kOutputPort, static_cast<uint8_t>(chosen));
    g_config.set(cfg::kPortText, text);
}

std::string portValue() {
    const int port = g_config.get(cfg::kOutputPort);
    const std::string name = portNames()[static_cast<std::size_t>(std::clamp(port, 0, static_cast<int>(kPortFile)))];
    // The cut leaves out the command: with its 11-byte label, the 13 bytes of the lpr name would
    // not fit the row's 23.
    return port <= kPortLpr ? name.substr(0, kPortNameBytes) : name;
}

const char* angleName(int angle) {
    if (angle == kAngleStraight)
        return "바로찍기"_jh;
    if (angle == kAngleTurned)
        return "돌려찍기"_jh;
    // Both automatic values, 0 and 2, read the same here; the blanks bring the word to the 8 bytes
    // of the other two.
    return "자동    "_jh;
}

// Straight, then turned, then automatic (keeping the landscape request), then straight again.
uint8_t nextAngle(int angle) {
    if (angle == kAngleStraight)
        return kAngleTurned;
    if (angle == kAngleTurned)
        return kAngleAutoTurned;
    // Values 0 and 2 both come here, and no step gives 0 back: a setting of 0 goes on to 1, 3, 2
    // and then 1 again.
    return kAngleStraight;
}

void toggleByte(CfgField<CfgKind::Byte> field) {
    // Any value other than 0 counts as on and becomes 0.
    g_config.set(field, g_config.get(field) ? 0 : 1);
}

std::string setupRowText(int row) {
    static const std::array<const char*, kSetupRows> labels = {
        "인쇄 기종  "_jh, "전송 포트  "_jh, "전송 방식  "_jh, "급지 방식  "_jh,
        "공급 용지  "_jh, "인쇄 각도  "_jh, "여러장인쇄 "_jh,
    };
    const uint8_t feedAngle = g_config.get(cfg::kPaperFeedAngle);
    std::string value;
    switch (row) {
    case kRowDriver:
        value = g_config.get(cfg::kPrinterFile);
        break;
    case kRowPort:
        value = portValue();
        break;
    case kRowTransfer:
        value = g_config.get(cfg::kDirectOutput) ? "직접출력"_jh : "임시파일"_jh;
        break;
    case kRowFeed:
        value = (feedAngle & kContinuousFeed) ? "연속"_jh : "낱장"_jh;
        break;
    case kRowPaper:
        // The first 10 bytes of a paper row are its name. The measures after them are dropped, as
        // the full 23 bytes would not fit behind the label.
        value = cutBytes(paperName(g_config.get(cfg::kPrinterPaperKind), kPaperOfPrinter), kPaperValueColumns);
        break;
    case kRowAngle:
        value = angleName((feedAngle >> kAngleShift) & kAngleMask);
        break;
    default:
        value = g_config.get(cfg::kCopiesByCommand) ? "인쇄명령"_jh : "큐엘"_jh;
        break;
    }
    return labels[static_cast<std::size_t>(row)] + value;
}

} // namespace

// A source other than the fax uses the printer's fields. The kind is stored with its measures,
// also for a named paper, so the stored size matches the kind and is the starting point for the
// user's size next time.
void chooseConfigPaper(int x, int y, PaperSizeSource source, int helpTopic) {
    const bool fax = source == kPaperOfFax;
    const auto kindField = fax ? cfg::kFaxPaperKind : cfg::kPrinterPaperKind;
    const auto widthField = fax ? cfg::kFaxPaperWidth : cfg::kPrinterPaperWidth;
    const auto lengthField = fax ? cfg::kFaxPaperLength : cfg::kPrinterPaperLength;
    int width = g_config.get(widthField), length = g_config.get(lengthField);
    bool changed = false;
    const int kind = choosePaper(x, y, true, g_config.get(kindField), width, length, changed, helpTopic);
    if (kind < 0)
        return;
    g_config.set(kindField, static_cast<uint8_t>(kind));
    g_config.set(widthField, static_cast<int16_t>(width));
    g_config.set(lengthField, static_cast<int16_t>(length));
}

// Choices take effect one by one as they are made; closing the menu does not undo them.
void printerSetupDlg() {
    ItemMenu menu("프린터 설정"_jh, kSetupItemWidth, kSetupRows, nullptr, help_topic::kPrinterSetup);
    for (;;) {
        // All rows are rebuilt on each round, since the choice just made may have changed the text
        // of its row.
        for (int row = 0; row < kSetupRows; ++row)
            menu.setItem(row, setupRowText(row));
        const int row = menu.run();
        const uint8_t feedAngle = g_config.get(cfg::kPaperFeedAngle);
        switch (row) {
        case -1:
            return;
        case kRowDriver: {
            std::string name = g_config.get(cfg::kPrinterFile);
            // The name is a copy that marks the current entry, and the setting is written only
            // after a choice.
            if (choosePrnDriverFile("인쇄 기종 설정"_jh, ".pdr", name, help_topic::kPrinterDrivers))
                g_config.set(cfg::kPrinterFile, name);
            break;
        }
        case kRowPort:
            choosePort(menu.sideColumn(), menu.itemRow(kRowPort));
            break;
        case kRowTransfer:
            toggleByte(cfg::kDirectOutput);
            break;
        case kRowFeed:
            // Flipping bit 0 alone keeps the angle stored in the same byte.
            g_config.set(cfg::kPaperFeedAngle, feedAngle ^ kContinuousFeed);
            break;
        case kRowPaper:
            chooseConfigPaper(menu.sideColumn(), menu.itemRow(kRowPaper), kPaperOfPrinter, help_topic::kPrinterPaper);
            break;
        case kRowAngle: {
            const uint8_t angle = nextAngle((feedAngle >> kAngleShift) & kAngleMask);
            // The angle bits are cleared before the new ones go in, and the feed bit stays. From
            // 3, continuous feed with angle 1, the next angle is 3: 3 without the angle bits is 1,
            // and 1 with 6 added is 7.
            g_config.set(cfg::kPaperFeedAngle,
                         static_cast<uint8_t>((feedAngle & ~(kAngleMask << kAngleShift)) | (angle << kAngleShift)));
            break;
        }
        default:
            toggleByte(cfg::kCopiesByCommand);
            break;
        }
    }
}

} // namespace qel

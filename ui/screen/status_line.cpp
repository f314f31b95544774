#include "ui/screen/status_line.h"

#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "core/doc_slot.h"
#include "core/undelete.h"
#include "gfx/graphics.h"
#include "gfx/palette.h"
#include "render/print/page_output.h"
#include "storage/config.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qel {

using namespace literals;

StatusLineState g_statusLine;

void resetStatusLine() {
    g_statusLine = StatusLineState{};
}

namespace {

constexpr int kModeWordX = 328;
constexpr int kModeWordRight = 359;
constexpr int kBoldAttr = 0x02;
constexpr TextCode kArrowLeftRight = 0x2194;
constexpr TextCode kArrowUpDown = 0x2195;
constexpr int kKanaThroughHangulFirst = 12;
constexpr int kKanaThroughHangulLast = 13;
constexpr int kCell = 8;
// The clock's eight characters end a cell before the right edge.
constexpr int kClockFromRight = 72;
constexpr int kClockRightMargin = 8;
// The style or code field at the line's right end: at most 14 characters, ending a cell before
// the edge or the clock.
constexpr int kStyleFieldCells = 14;
constexpr int kCodeNameColour = 1;
// The cells of the line before the file name: keyboard, blanks, macro mark, mode word, mark.
constexpr int kNameColumn = 43;
// The position field's text takes at most 19 cells ("%5d쪽 %3d줄 %3d칸").
constexpr int kStatusPosCells = 19;
// The fixed fields of the line, [left, right) in pixels: the keyboard, the position field's text,
// the macro mark, the mode word and the modified mark.
constexpr std::array<std::array<int, 2>, 5> kFixedFields = {{{kStatusLineX, kStatusLineX + 13 * kCell},
                                                             {kStatusPosX, kStatusPosX + kStatusPosCells* kCell},
                                                             {kStatusLineX + 34 * kCell, kStatusLineX + 35 * kCell},
                                                             {kModeWordX, kModeWordRight + 1},
                                                             {kStatusLineX + 42 * kCell, kStatusLineX + 43 * kCell}}};
// While the Ctrl+Z cycle runs its keys stand at the row's right end.
const char* const kUndeletePrompt = " ^Z 다른  Enter 선택  Esc 취소 "_jh;
// The line's band starts a row above its text: the row left between it and the text window.
constexpr int kBandRowsAbove = kStatusLineHeight - kUiCellHeight;

int screenWidth() {
    return g_graphics.screen.width;
}

int statusTop() {
    return g_graphics.statusLineTop;
}

const char* currentKeyboardName() {
    const int temp = getTempKeyboard();
    return keyboardName(temp >= 0 ? temp : currentKeyboard());
}

bool clockShown() {
    return g_keyInput.options.clockShown && g_graphics.statusLineShown;
}

// The first column of the clock's cells.
int clockLeft() {
    return screenWidth() - kClockFromRight;
}

// Where the texts at the row's right end end (exclusive): a cell before the clock while it is
// shown, else a cell before the edge.
int rightTextsEnd() {
    return (clockShown() ? clockLeft() : screenWidth()) - kCell;
}

// A line from x to the right edge. A line from the usual start clears the rest of the line's
// band too, in the screen's background as a fresh screen shows it: the field left of it and the
// row between the text window and the line, so that nothing of a print's progress or of a closed
// pane stays there.
void drawLine(int x, const std::string& text, int flags = 0) {
    if (x == kStatusLineX) {
        pushScreenCtx();
        const int bg = g_graphics.current.bg;
        vdFillRect(0, statusTop() - kBandRowsAbove, screenWidth(), kBandRowsAbove, bg);
        vdFillRect(0, statusTop(), kStatusLineX, kUiCellHeight, bg);
        popDrawCtx(0);
    }
    drawStrAt(x, screenWidth() - 1, statusTop(), 0, text.c_str(), kStrResetState | flags);
    // A key help that reaches the cell before the clock keeps the clock off it while it stands.
    if (clockShown() && x + getStrScreenWidth(text.c_str(), 0) > rightTextsEnd())
        g_statusLine.messageShown = true;
}

// A symbol in its cell on the status row, in the dialog colours, its ink kept to the row as the
// row's text keeps it. It starts from the default drawing state as the row's text does: the state
// at hand may clip to the document view, which would leave nothing of the symbol.
void drawStatusChar(int code, int x) {
    pushDrawCtx();
    g_graphics.current = g_graphics.defaultState;
    narrowClipRows(statusTop() - g_graphics.current.originY, kUiCellHeight);
    pushUiColors();
    drawUiChar(code, 0, x, statusTop() + 15);
    popUiColors();
    popDrawCtx(0);
}

void drawArrows(int x) {
    drawStatusChar(kArrowLeftRight, x);
    drawStatusChar(kArrowUpDown, x + 16);
}

std::string withKeyboard(const char* format) {
    char line[160];
    std::snprintf(line, sizeof line, format, currentKeyboardName());
    return line;
}

} // namespace

void setStatusColors(bool on) {
    StatusLineState& s = g_statusLine;
    GraphicsState& g = g_graphics;
    if (on) {
        if (!g_uiScreen.moduleRunning || s.coloursSet)
            return;
        s.savedFg = g.current.fg;
        s.savedBg = g.current.bg;
        g.current.fg = g_editorModes.settings.statusFg;
        g.current.bg = g_editorModes.settings.statusBg;
        s.coloursSet = true;
    } else if (s.coloursSet) {
        g.current.fg = s.savedFg;
        g.current.bg = s.savedBg;
        s.coloursSet = false;
    }
}

namespace {

// A read-only document counts as saved whatever was done to it.
int shownModifiedState() {
    const int modified = curDocSlot().modified;
    return isReadOnlyState() && modified == kDocModified ? kDocSaved : modified;
}

// A text at the row's right end, ending a cell before the clock while that is shown (else at the
// edge, in the clock's place). A field of the line that the text would partly cover is cleared
// from its start, so that none shows cut, and the style field keeps off the text until the line
// is drawn again.
void drawRightText(const char* text, int attr) {
    StatusLineState& s = g_statusLine;
    const bool besideClock = clockShown();
    const int right = besideClock ? rightTextsEnd() - 1 : screenWidth() - 1;
    const int left = right + 1 - getStrScreenWidth(text, 0);
    if (s.lineShown) {
        std::vector<std::array<int, 2>> fields(kFixedFields.begin(), kFixedFields.end());
        fields.push_back({s.nameLeft, s.nameRight});
        fields.push_back({s.styleLeft, s.styleRight});
        for (const auto& [from, to] : fields)
            if (from < left && to > left)
                drawStrAt(from, left - 1, statusTop(), 0, "", kStrResetState);
    }
    drawStrAt(left, right, statusTop(), attr, text, kStrResetState);
    s.messageShown = !besideClock;
    s.rightTextShown = true;
}

} // namespace

std::string formatStatusLine() {
    const DocSlot& slot = curDocSlot();
    std::string name = slot.fileName;
    // The whole path while it leaves the style field its room (the clock's room taken off the
    // screen's width), else the name and extension; what still does not fit before the texts at
    // the right end is cut before an ellipsis mark.
    const int width = screenWidth() - (clockShown() ? kClockFromRight + kCell : 0);
    if (width < 488 + 8 * (static_cast<int>(name.size()) + 2))
        name = getFileNameExt(name, false);
    name = fitStrToScreenWidth(name, rightTextsEnd() - (kStatusLineX + kNameColumn * kCell));
    const int modified = shownModifiedState();
    const int block = getBlockMode();
    const char* first = block == 1 ? "블록..."_jh : block == 2 ? "구역..."_jh : currentKeyboardName();
    const int macro = g_macros.mode;
    const char macroMark = macro == kMacroPlaying ? '}' : macro == kMacroRecording ? '{' : ' ';
    const char* modeWord = isReadOnlyState() ? "보호"_jh : isInsertMode() ? "삽입"_jh : "수정"_jh;
    const char modifiedMark = modified == kDocModified ? '*' : modified == kDocAutoSaved ? '+' : ' ';
    char line[256];
    std::snprintf(line, sizeof line, "%-13s                     %c %4s  %c%-s", first, macroMark, modeWord,
                  modifiedMark, name.c_str());
    std::string text = line;
    const int temp = getTempKeyboard();
    if (temp >= kKanaThroughHangulFirst && temp <= kKanaThroughHangulLast && text.size() >= 4)
        text.replace(0, 4, "_   ");
    return text;
}

void drawStatusLine() {
    StatusLineState& s = g_statusLine;
    s.docSaved = static_cast<uint8_t>(shownModifiedState());
    setStatusColors(true);
    s.messageShown = false;
    s.rightTextShown = false;
    s.lineShown = false;
    if (g_graphics.statusLineShown && !isBottomPaneOpen() && !drawKeyHelpLine()) {
        const std::string line = formatStatusLine();
        drawLine(kStatusLineX, line, kStrEllipsis);
        s.lineShown = true;
        s.nameLeft = kStatusLineX + kNameColumn * kCell;
        s.nameRight = kStatusLineX + getStrScreenWidth(line.c_str(), 0);
        s.styleLeft = s.styleRight = rightTextsEnd();
        if (isLineProtected()) {
            const char* word = isReadOnlyState() ? "보호"_jh : isInsertMode() ? "삽입"_jh : "수정"_jh;
            // From the default drawing state as the line itself: the state at hand may clip to
            // the document view.
            drawStrAt(kModeWordX, kModeWordRight, statusTop(), kBoldAttr, word, kStrResetState);
        }
        redrawStatusPos();
        // The line's text runs to the right edge: the field at its end belongs to it, or, while
        // the Ctrl+Z cycle runs, its keys.
        if (g_undelete.running)
            drawRightText(kUndeletePrompt, 0);
        else
            drawStatusStyle();
    }
    setStatusColors(false);
}

int drawKeyHelpLine() {
    const int mode = getKeyHelpMode();
    const int top = statusTop();
    switch (mode) {
    case kKeyHelpCellBlock:
        drawLine(kStatusLineX, " 셀블럭...  ^~     셀크기  T 표메뉴"_jh);
        drawArrows(kStatusLineX + 8 * 14);
        return 1;
    case kKeyHelpTable:
        drawLine(kStatusLineX, " @^~     셀크기  F5 셀블록  F7/F8 칸/줄블록  T 표메뉴"_jh);
        drawArrows(kStatusLineX + 8 * 4);
        return 1;
    case kKeyHelpTextBox:
        drawLine(kStatusLineX, " ^     글상자크기조절  T 글상자메뉴"_jh);
        drawArrows(kStatusLineX + 8 * 2);
        return 1;
    case kKeyHelpTextButton:
        drawLine(kStatusLineX, " ^     글단추크기조절  T 글단추메뉴"_jh);
        drawArrows(kStatusLineX + 8 * 2);
        return 1;
    case kKeyHelpOtherBox:
        drawLine(kStatusLineX, " ^     크기조절"_jh);
        drawArrows(kStatusLineX + 8 * 2);
        return 1;
    case kKeyHelpLineDraw:
        drawLine(kStatusPosX, "(~화살표)  F2 이동 F3 지우기 F4 그리기 F5 선종류"_jh);
        return 1;
    case kKeyHelpFileList:
        drawLine(kStatusLineX, withKeyboard("%-13s + 요약  Ins 이름  ~Ins 복사  Del 지우기  ~F10 경로  Tab ~Tab"_jh));
        return 1;
    case kKeyHelpQcorrList:
        drawLine(kStatusLineX, withKeyboard("%-13s @O 읽기  @S 쓰기  Esc 끝"_jh));
        return 1;
    case kKeyHelpStyleList:
        drawLine(kStatusLineX, withKeyboard("%-13s M 이동  Ins 추가  Del 지우기  @O 읽기  @S 쓰기"_jh));
        return 1;
    case kKeyHelpKeepRow:
    case kKeyHelpDictOther:
        return 1;
    case kKeyHelpMacroEditor:
        drawLine(kStatusLineX, withKeyboard("%-13s + 이름  @N 새로  @O 읽기  @S 쓰기  PgUp/PgDn @숫자  ^X ^C ^V"_jh));
        return 1;
    case kKeyHelpToolboxEditor:
        drawLine(kStatusLineX, "^Ins 차례추가 @N 새로 @D 기본값 @M 모두선택 @O 읽기 @S 쓰기 ESC 끝"_jh);
        return 1;
    case kKeyHelpDictWindow:
        drawLine(kStatusLineX, withKeyboard("%-13s @H 찾은것  F5 확대/축소  ^F5 위치/크기  ^S 색깔"_jh));
        return 1;
    case kKeyHelpDictMove: {
        const char* first = "사전 위치/크기 변경 : "_jh;
        int x = kStatusLineX;
        drawLine(x, first);
        x += 8 * static_cast<int>(std::strlen(first));
        drawArrows(x);
        x += 32;
        drawStrAt(x, screenWidth() - 1, top, 0, " 이동  ^"_jh, 0);
        x += 8 * static_cast<int>(std::strlen(" 이동  ^"_jh));
        drawArrows(x);
        x += 32;
        drawStrAt(x, screenWidth() - 1, top, 0, " 크기  Enter 끝  Esc 취소"_jh, 0);
        return 1;
    }
    case kKeyHelpHanjaList: {
        drawLine(kStatusLineX, withKeyboard("%-13s Enter 한자  ~Enter 한글(한자)  ^Enter 한자(한글)  ~F9 자전"_jh));
        for (int x : {201, 345, 457}) {
            drawStatusChar(0x5174, x);
            drawStatusChar(0x4CE7, x + 16);
        }
        return 1;
    }
    case kKeyHelpDialog:
        redrawStatusPos();
        return 1;
    default:
        return 0;
    }
}

void drawOwnKeyHelp(const char* text, std::initializer_list<int> arrowColumns) {
    if (!g_graphics.statusLineShown || isBottomPaneOpen())
        return;
    setStatusColors(true);
    pushScreenCtx();
    drawLine(kStatusLineX, text);
    for (int column : arrowColumns)
        drawStatusChar(kArrowLeftRight, kStatusLineX + 8 * column);
    popDrawCtx(0);
    setStatusColors(false);
}

std::string formatStatusPos(const CursorPlace& place) {
    const DocSlot& slot = curDocSlot();
    const EditorModeSettings& settings = g_editorModes.settings;
    char position[64];
    if (settings.lineColumnShown) {
        std::snprintf(position, sizeof position, "%3d줄 %3d칸"_jh, place.lineNumber, place.x / 125 + 1);
    } else {
        const auto& m = slot.pageSetup.margins;
        const int v = place.y + m[kMarginTop] + m[kMarginHeader];
        int h = place.x + m[kMarginLeft];
        if (place.pageNumber % 2 != 0)
            h += m[kMarginBinding];
        switch (settings.rulerUnit) {
        case 0:
            std::snprintf(position, sizeof position, "%3dmm %3dmm", mulDivRound(v, 254, 18000),
                          mulDivRound(h, 254, 18000));
            break;
        case 1: {
            // Tenths of an inch, rounded to the nearest: 180 units each.
            const int vt = (v + 90) / 180;
            const int ht = (h + 90) / 180;
            std::snprintf(position, sizeof position, "%2d.%1d\" %2d.%1d\"", vt / 10, vt % 10, ht / 10, ht % 10);
            break;
        }
        default: {
            const int cpi = settings.rulerUnit == 2 ? 15 : settings.rulerUnit == 3 ? 12 : 10;
            std::snprintf(position, sizeof position, "%3dL %3dC", place.lineNumber, place.x / (1800 / cpi) + 1);
        }
        }
    }
    char pagePart[32];
    const int ctx = g_docWindows.editCtx;
    if (ctx == kEditSubText)
        std::snprintf(pagePart, sizeof pagePart, "%s", "   (틀) "_jh);
    else if (ctx == kEditTable)
        std::snprintf(pagePart, sizeof pagePart, "%s", " (조판) "_jh);
    else if (place.columnCount <= 1)
        std::snprintf(pagePart, sizeof pagePart, "%5d쪽 "_jh, place.pageNumber);
    else
        std::snprintf(pagePart, sizeof pagePart, "%3d-%1d쪽 "_jh, place.pageNumber, place.column + 1);
    return std::string(pagePart) + position;
}

void drawStatusPos(int page, int column, int y) {
    CursorPlace place = getCursorPlace();
    place.page = page;
    place.column = column;
    place.y = y;
    drawStrAt(kStatusPosX, kStatusPosRight, statusTop(), 0, formatStatusPos(place).c_str(), kStrResetState);
}

void redrawStatusPos() {
    const int mode = getKeyHelpMode();
    if (!g_graphics.statusLineShown || isBottomPaneOpen() || isCellMode(mode) || mode == kKeyHelpLineDraw)
        return;
    const CursorPlace place = getCursorPlace();
    drawStatusPos(place.page, place.column, place.y);
}

void drawStatusStyle() {
    const int mode = getKeyHelpMode();
    if (!g_graphics.statusLineShown || isCellMode(mode) || isBottomPaneOpen() || mode == kKeyHelpDialog ||
        mode == kKeyHelpLineDraw || g_statusLine.rightTextShown)
        return;
    const EditorModeQueries& q = g_editorModes.queries;
    const int code = q.codeAtCursor ? q.codeAtCursor() : -1;
    std::string text;
    if (code >= 0) {
        text = "^";
        if (q.codeName)
            text += q.codeName(code);
    } else if (q.styleName) {
        text = q.styleName();
    }
    // The field ends a cell before the clock or the edge and takes at most 14 cells, none of the
    // file name's: a text longer than its room is cut before an ellipsis mark.
    StatusLineState& s = g_statusLine;
    const int end = rightTextsEnd();
    int room = kStyleFieldCells * kCell;
    if (s.lineShown)
        room = std::clamp(end - s.nameRight - kCell, 0, room) / kCell * kCell;
    std::string shown = fitStrToScreenWidth(text, room);
    if (getStrScreenWidth(shown.c_str(), 0) > room)
        shown.clear(); // no room even for the ellipsis
    const std::string field = std::string((room - getStrScreenWidth(shown.c_str(), 0)) / kCell, ' ') + shown;
    const int left = end - room;
    s.styleLeft = left;
    s.styleRight = end;
    // A code's name in the first highlight colour of the colour scheme where that reads on the
    // line (the interface colour 1 stands for it meanwhile), else in the line's own colour.
    int& colour1 = g_graphics.docColours[kCodeNameColour];
    const int saved = colour1;
    if (code >= 0) {
        const DrawState& line = g_graphics.defaultState;
        const int highlight = g_config.get(cfg::kHighlightColours, 0);
        colour1 = colourContrast(highlight, line.bg) >= kReadableContrast ? highlight : line.fg;
        setUiCharColor(kCodeNameColour);
    }
    // The cell after the text is cleared too, up to the clock or the edge.
    const int right = clockShown() ? clockLeft() - 1 : screenWidth() - 1;
    drawStrAt(left, right, statusTop(), 0, field.c_str(), kStrResetState | kStrEllipsis);
    setUiCharColor(0);
    colour1 = saved;
}

void drawStatusRight(const char* message) {
    if (!*message)
        drawStatusLine();
    else
        drawRightText(message, kUiAttrHighlight);
}

void drawPrintProgress() {
    // The field at the left as the job starts, then the percentage further right on the status
    // line, and a bar of up to 109 pixels 14 pixels above the bottom of the screen.
    constexpr int kPercentX = 112;
    constexpr int kBarX = 1;
    constexpr int kBarAbove = 14;
    constexpr int kBarHeight = 13;
    constexpr int kBarLength = 109;
    const int percent = g_printProgress.percent;
    pushScreenCtx();
    if (percent == 0) // the field at the left of the status line as the job starts
        drawStrAt(0, kStatusLineX - 1, statusTop(), 0, " 0%", kStrResetState);
    showPercent(static_cast<uint32_t>(std::max(percent, 0)), 100, kPercentX, false);
    const int shown = percent > 100 ? percent % 100 : percent;
    const int length = (shown * kBarLength + 50) / 100;
    if (length > 0)
        vdFillRect(kBarX, g_graphics.screen.height - kBarAbove, length, kBarHeight, g_config.get(cfg::kTextColour));
    popDrawCtx(0);
}

int showPercent(uint32_t done, uint32_t total, int x, bool tenths) {
    const uint32_t permille = total ? static_cast<uint32_t>(uint64_t{done} * 1000 / total) : 0;
    const int whole = static_cast<int>(permille / 10);
    char text[24];
    if (tenths)
        std::snprintf(text, sizeof text, "%3d.%1d%%", whole, static_cast<int>(permille % 10));
    else
        std::snprintf(text, sizeof text, " %d%%", whole);
    pushScreenCtx();
    drawStrAt(x, x + (tenths ? 48 : 40) - 1, statusTop(), 0, text, kStrResetState);
    popDrawCtx(0);
    return whole;
}

void drawPaneKeyHelp(const char* text) {
    if (!g_graphics.statusLineShown)
        return;
    setStatusColors(true);
    pushScreenCtx();
    drawStrAt(0, screenWidth() - 1, statusTop(), 0, text, kStrResetState | kStrFillRow);
    popDrawCtx(0);
    setStatusColors(false);
}

bool drawClockOnStatusLine(const char* text) {
    if (g_statusLine.messageShown || !g_graphics.statusLineShown)
        return false;
    setStatusColors(true);
    drawStrAt(clockLeft(), screenWidth() - 1 - kClockRightMargin, statusTop(), 0, text, kStrResetState);
    setStatusColors(false);
    return true;
}

void showInputTextOnStatusLine(const char* text) {
    drawStatusRight(text);
}

} // namespace qel

/*
 * Keeps the window's rectangle, derives the panes' places from it, draws the window and stores its
 * settings. Moving and sizing, by keys or by pointer, change just the numbers in g_dictWindow;
 * layoutDictWindow then turns them into pane corners, a new pop-up box, freshly broken entry text
 * and a saved file. A change to the rectangle, font or colour therefore shows once that function
 * has run. A stored rectangle is checked against the screen before it is used.
 */
#include "ui/lang/dict_window.h"
#include "ui/lang/dict_window_internal.h"

#include "base/byte_order.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_modes.h"
#include "core/ctrl_codes.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "lang/dict/dictionary.h"
#include "render/dev_scale.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/lang/dict_edit_field.h"
#include "ui/lang/text_view.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_widgets.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <unistd.h>

#include <algorithm>

namespace qel::dict_window {

using namespace qel::literals;
using namespace qel::pane;

namespace {

constexpr TextCode kResizeSymbol = 0x341B;
// One key press moves or sizes by this many pixels; the tests against 7 below rest on it.
constexpr int kStep = 8;

const char* titleOf(int mode) {
    return mode ? "영한사전"_jh : "한영사전"_jh;
}

std::string configPath() {
    return g_dirTable.dirs[kDirUser] + kDictConfigName;
}

// Half the screen wide and centred: a screen of 640 by 480 gives 160, 18, 480, 463.
void setDefaultRect() {
    DictWindowState& w = g_dictWindow;
    w.left = screenW() / 4;
    w.right = w.left + screenW() / 2;
    w.top = 18;
    w.bottom = screenH() - 17;
}

// A maximised window is stored with the rectangle it had before, so the next run starts at the
// normal size.
void writeConfig() {
    const DictWindowState& w = g_dictWindow;
    DictWindowConfig c;
    c.left = w.maximised ? w.savedLeft : w.left;
    c.top = w.maximised ? w.savedTop : w.top;
    c.right = w.maximised ? w.savedRight : w.right;
    c.bottom = w.maximised ? w.savedBottom : w.bottom;
    c.colour = w.colour;
    c.fontSize = g_paneState.fontSize;
    writeDictWindowConfig(configPath(), c);
}

} // namespace

// ----- settings file and layout

int screenW() {
    return g_graphics.screen.width;
}

int screenH() {
    return g_graphics.screen.height;
}

void readConfig() {
    DictWindowState& w = g_dictWindow;
    // The default goes in first, so each early return below leaves a usable rectangle: no file, a
    // short one, or one that does not fit this screen.
    setDefaultRect();
    std::vector<uint8_t> bytes(kDictConfigSize);
    const int fd = openRegularDiskFile(configPath());
    if (fd < 0)
        return;
    const long got = readFd(fd, bytes.data(), bytes.size());
    ::close(fd);
    DictWindowConfig c;
    if (got != static_cast<long>(kDictConfigSize) || !decodeDictConfig(bytes.data(), bytes.size(), c) ||
        !dictRectFits(c, screenW(), screenH()))
        return;
    w.left = c.left;
    w.top = c.top;
    w.right = c.right;
    w.bottom = c.bottom;
    // On a screen with one plane the colour choice in the file is passed over.
    if (g_graphics.screen.planes > 1)
        w.colour = c.colour != 0;
}

int boundRight() {
    return screenW() - 2;
}

int boundBottom() {
    return screenH() - 17;
}

// Coordinates start at the window's own box, so that box must be the open one on top. The frames
// are drawn with fg 0 and the drawing state is put back before the panes draw their text. The
// caret comes last, after the drawing that moves the pen.
void drawDictWindow() {
    DictPanes& p = panes();
    const DictWindowState& w = g_dictWindow;
    const int width = w.right - w.left, height = w.bottom - w.top;
    drawDialogFrame(0, 0, width - 2, height - 2, titleOf(w.mode));
    DrawState& st = g_graphics.current;
    const DrawState saved = st;
    st.fg = 0;
    p.entry->drawFrame();
    p.search->drawFrame();
    st = saved;
    p.entry->redraw();
    p.search->redraw();
    PaneState& s = g_paneState;
    s.penX = width - 2 - s.fontSize;
    s.penY = height - 4;
    resetPaneAttr();
    drawPaneGlyph(&kResizeSymbol);
    if (s.active)
        s.active->placeCaret();
}

// With keepCaret the entry view keeps its caret through new line breaks; without it the text is
// laid out from its start. The font must be set before the call, since the height is divided by
// lineHeight.
void layoutDictWindow(bool keepCaret) {
    DictPanes& p = panes();
    DictWindowState& w = g_dictWindow;
    PaneState& s = g_paneState;
    g_paneState.colourScreen = w.colour && g_graphics.screen.planes > 1;
    const int width = w.right - w.left, height = w.bottom - w.top;
    const int lh = s.lineHeight;
    // The height left over by whole text lines is split into three gaps. With height 445 and lines
    // of 20, 21 lines take 420 and 5 more go off, leaving 20, so d is 6: the field then spans 31
    // to 53 and the entry view starts at 61.
    const int d = std::max((height - (height / lh - 1) * lh - lh / 4) / 3, 0);
    p.search->topLeft = {16, d + 25};
    p.search->bottomRight = {width - 16, lh + d + 27};
    EntryView& e = *p.entry;
    e.topLeft = {16, lh + 2 * d + 29};
    e.bottomRight = {width - 16, height};
    e.topMargin = (lh >> 3) + 1;
    setViewBottom(e, height - d);
    // Pop-up origins are screen coordinates, here 2 below the search field, while topLeft is 0, 0
    // because a list draws in a box of its own. runKeyLoop tests that 0 to send clicks to an open
    // list.
    p.history->popupOrigin = {w.left + 16, w.top + lh + d + 29};
    p.history->topLeft = {0, 0};
    p.words->popupOrigin = {w.left + 16, w.top + e.topLeft.y};
    p.words->topLeft = {0, 0};
    writeConfig();
    // The box is tied to the rectangle it was opened with, so a new place or size needs the old
    // one closed and another opened.
    if (w.boxOpen)
        closePopup();
    openPopup(w.left, w.top, w.right, w.bottom);
    w.boxOpen = true;
    if (e.lineCount > 0) {
        if (keepCaret)
            relayoutKeepingCaret(e);
        else
            layoutText(e, e.lines[0].start, 0, e.lines[0].startAttr);
    }
    drawDictWindow();
}

// ----- moving and sizing

void adjustDictWindowByKeys() {
    // An outline stands for the window while keys change the rectangle; the window itself is laid
    // out once, at the end. Escape brings the starting rectangle back, Return keeps the new one.
    DictWindowState& w = g_dictWindow;
    const int sl = w.left, st = w.top, sr = w.right, sb = w.bottom;
    const int heldKeyHelp = g_editorModes.heldKeyHelp;
    g_editorModes.heldKeyHelp = kKeyHelpDictMove;
    drawStatusLine();
    auto outline = [&] {
        pushScreenCtx();
        vdXorRect(w.left, w.top, w.right - w.left, 3);
        vdXorRect(w.left, w.bottom - 3, w.right - w.left, 3);
        // The side bars start 3 lower and are 6 shorter than the window, because a corner inverted
        // twice would vanish.
        vdXorRect(w.left, w.top + 3, 3, w.bottom - w.top - 6);
        vdXorRect(w.right - 3, w.top + 3, 3, w.bottom - w.top - 6);
        popDrawCtx(0);
    };
    bool accepted = false;
    for (bool done = false; !done;) {
        outline();
        const KeyCode key = getKey(0, 0, kCaretNone);
        // Drawing the same outline again by XOR erases it, so this must happen before the
        // rectangle changes.
        outline();
        const int width = w.right - w.left, height = w.bottom - w.top;
        switch (key) {
        case kKeyUp:
            // Top 8 may go to 0, while 7 would become negative and stays.
            if (w.top > 7) {
                w.top -= kStep;
                w.bottom -= kStep;
            }
            break;
        case kKeyDown:
            if (w.bottom + kStep <= boundBottom()) {
                w.top += kStep;
                w.bottom += kStep;
            }
            break;
        case kKeyLeft:
            if (w.left > 7) {
                w.left -= kStep;
                w.right -= kStep;
            }
            break;
        case kKeyRight:
            if (w.right + kStep <= boundRight()) {
                w.left += kStep;
                w.right += kStep;
            }
            break;
        case kKeyPgUp:
            // The plain key moves the window to the edge with its height kept; with Ctrl the
            // bottom stays and the window grows.
            w.top = 0;
            w.bottom = height;
            break;
        case kKeyPgDn:
            w.bottom = boundBottom();
            w.top = w.bottom - height;
            break;
        case kKeyHome:
            w.left = 1;
            w.right = 1 + width;
            break;
        case kKeyEnd:
            w.right = boundRight();
            w.left = w.right - width;
            break;
        case kKeyCtrlPgUp:
            w.top = 0;
            break;
        case kKeyCtrlHome:
            w.left = 0;
            break;
        case kKeyCtrlUp:
            // On a screen 480 high the limit is 120: height 128 may shrink to 120, height 127
            // stays.
            if (height - kStep >= screenH() / 4)
                w.bottom -= kStep;
            break;
        case kKeyCtrlDown:
            if (w.bottom + kStep <= boundBottom())
                w.bottom += kStep;
            break;
        case kKeyCtrlPgDn:
            w.bottom = boundBottom();
            break;
        case kKeyCtrlLeft:
            if (width - kStep > screenW() / 3)
                w.right -= kStep;
            break;
        case kKeyCtrlRight:
            if (w.right + kStep <= screenW())
                w.right += kStep;
            break;
        case kKeyCtrlEnd:
            w.right = boundRight();
            break;
        case kKeyCtrlCentre:
            // The corner is held to the upper left quarter, so a window of half the screen's size
            // still ends on the screen.
            w.left = std::min(w.left, screenW() / 2);
            w.top = std::min(w.top, screenH() / 2);
            w.right = w.left + screenW() / 2;
            w.bottom = w.top + screenH() / 2;
            break;
        case kKeyCtrlC:
            w.left = (screenW() - width) / 2;
            w.right = w.left + width;
            w.top = (screenH() - height) / 2;
            w.bottom = w.top + height;
            break;
        case kKeyF5:
            done = accepted = true;
            // F5 lays the window out itself and keeps the rectangle reached so far as the one to
            // return to. The help line is restored here because the return skips the end of the
            // function.
            dictWindowKey(kKeyF5);
            g_editorModes.heldKeyHelp = heldKeyHelp;
            drawStatusLine();
            return;
        case kKeyReturn:
            done = accepted = true;
            break;
        case kKeyEscape:
            done = true;
            break;
        default:
            break;
        }
    }
    if (!accepted) {
        w.left = sl;
        w.top = st;
        w.right = sr;
        w.bottom = sb;
    }
    g_editorModes.heldKeyHelp = heldKeyHelp;
    drawStatusLine();
    layoutDictWindow(true);
}

// Follows the pointer until the button is let go: the title bar moves the window, the corner
// sizes it, within the bounds.
void dragDictWindow(bool resize, int fromX, int fromY) {
    DictWindowState& w = g_dictWindow;
    const int l = w.left, t = w.top, r = w.right, b = w.bottom;
    for (;;) {
        InputEvent event;
        if (!waitTrackingEvent(event) || event.kind == kEvButton1Release)
            break;
        if (event.kind != kEvMotion && event.kind != kEvDrag1)
            continue;
        // Offsets count from where the drag began and are applied to the starting rectangle, so
        // nothing adds up, and a pointer that left the bounds picks the window up again on its way
        // back.
        const int dx = event.x - fromX, dy = event.y - fromY;
        if (resize) {
            // At least a third of the screen wide and a quarter high, the corner within the bounds.
            w.right = std::clamp(r + dx, l + screenW() / 3 + 1, std::max(boundRight(), l + screenW() / 3 + 1));
            w.bottom = std::clamp(b + dy, t + screenH() / 4, std::max(boundBottom(), t + screenH() / 4));
        } else {
            // With left 160 and right 480 on a screen 640 wide, the shift runs from -159 to 158,
            // which keeps left at 1 or more and right at 638 or less. Both edges get the same
            // shift, so the size stays.
            const int mx = std::clamp(dx, 1 - l, std::max(boundRight() - r, 1 - l));
            const int my = std::clamp(dy, -t, std::max(boundBottom() - b, -t));
            w.left = l + mx;
            w.right = r + mx;
            w.top = t + my;
            w.bottom = b + my;
        }
    }
    layoutDictWindow(true);
}

} // namespace qel::dict_window

namespace qel {

// ----- the settings file

std::array<uint8_t, kDictConfigSize> encodeDictConfig(const DictWindowConfig& c) {
    std::array<uint8_t, kDictConfigSize> bytes{};
    // The order of the fields is the file format and must match the list in decodeDictConfig.
    const int32_t values[] = {c.left, c.top, c.right, c.bottom, c.colour, c.fontSize};
    for (std::size_t i = 0; i < 6; ++i)
        storeLe32(&bytes[4 * i], static_cast<uint32_t>(values[i]));
    return bytes;
}

bool decodeDictConfig(const uint8_t* bytes, std::size_t size, DictWindowConfig& c) {
    // Too few bytes leave c untouched; bytes after the first 24 are ignored.
    if (size < kDictConfigSize)
        return false;
    int32_t* fields[] = {&c.left, &c.top, &c.right, &c.bottom, &c.colour, &c.fontSize};
    for (std::size_t i = 0; i < 6; ++i)
        *fields[i] = static_cast<int32_t>(loadLe32(bytes + 4 * i));
    return true;
}

bool dictRectFits(const DictWindowConfig& c, int screenWidth, int screenHeight) {
    // The differences are taken in 64 bits, since stored numbers can be any 32-bit values and
    // could overflow. A right edge left of the left one gives a negative width and fails. A screen
    // of 640 by 480 needs at least 213 by 120.
    const int64_t width = static_cast<int64_t>(c.right) - c.left, height = static_cast<int64_t>(c.bottom) - c.top;
    return c.left >= 0 && c.top >= 0 && c.right <= screenWidth && c.bottom <= screenHeight &&
           width >= screenWidth / 3 && height >= screenHeight / 4;
}

bool writeDictWindowConfig(const std::string& path, const DictWindowConfig& config) {
    const std::array<uint8_t, kDictConfigSize> bytes = encodeDictConfig(config);
    // The old file is replaced as a whole, so a failed write does not leave a half-written one in
    // its place.
    return replaceFileAtomically(
        path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); }, 0600);
}

} // namespace qel

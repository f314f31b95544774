/*
 * Shows one tip at a time and lets the user step through tips, switch sets and choose when the
 * window opens. prepareTips reads the settings through the hooks, decides whether a start-up call
 * goes on and loads a set; showTips then builds a TipsWindow, runs it and writes the settings
 * back. The tip keys, their buttons and the set choice meet in panelKey, which changes g_tips and
 * repaints through drawTip. That state outlives the window, so a second opening shows the tip last
 * left.
 */
#include "ui/lang/tips_window.h"

#include "base/clock.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/random_source.h"
#include "core/bridge/error_report.h"
#include "core/font_name_lists.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "objects/picture_obj.h"
#include "render/dev_scale.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_controls.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/wrapped_text.h"

#include <X11/keysym.h>

#include <array>
#include <charconv>

namespace qel {

using namespace qel::literals;

TipsState g_tips;

namespace {

constexpr int kTipLineStep = 18;
constexpr int kTipGlyphSize = 16;
constexpr int kDialogWidth = 510;
constexpr int kDialogHeight = 310;

constexpr std::array<const char*, 4> kWhenNames = {"시작할 때마다"_jh, "자주"_jh, "가끔씩"_jh, "메뉴에서만"_jh};
constexpr std::array<const char*, kTipSetCount> kSetNames = {"큐엘 길잡이"_jh, "숨은 기능"_jh, "새로운 기능"_jh};

// The whole text must be a decimal number from low to high. For 0 to 3, "2" passes, while "7",
// "2x", " 2" and an empty text give the fallback, as does a missing hook.
int readSetting(std::string_view key, int low, int high, int fallback) {
    std::string text;
    if (!g_tips.hooks.get || !g_tips.hooks.get(key, text))
        return fallback;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return fallback;
    return value;
}

void writeSetting(std::string_view key, int value) {
    if (g_tips.hooks.set)
        g_tips.hooks.set(key, std::to_string(value));
}

GlyphShape tipShape() {
    GlyphShape shape;
    shape.size = kTipGlyphSize;
    for (int group = 0; group < kLanguageCount; ++group) {
        const int index = findFontNameIndex("명조"_jh, group);
        shape.fonts[static_cast<std::size_t>(group)] = static_cast<uint8_t>(index < 0 ? 0 : index);
    }
    return shape;
}

// Loads a set; on failure error 199 names its file and the loaded set stays as it was.
bool loadTips(int set) {
    TipsFile file;
    if (!loadTipsFile(set, file)) {
        std::string text = "tips_?.dat 파일을 읽을 수 없습니다."_jh;
        // Byte 5 is the question mark of tips_?.dat: set 0 gives tips_1.dat, set 2 gives
        // tips_3.dat. Only single-byte characters stand before it, so the Johab text cannot shift
        // the position.
        text[5] = static_cast<char>('1' + set);
        setCustomError(text.c_str());
        return false;
    }
    TipsState& t = g_tips;
    t.file = std::move(file);
    t.set = set;
    t.loaded = true;
    // Each load picks a random tip, so coming back to a set does not return to the tip left there.
    // prepareTips seeds the generator before its own load.
    t.current = nextRandom() % t.file.count();
    return true;
}

// The tips window's widgets and the panel's keys.
class TipsWindow {
public:
    // The widgets are built on dialog, which must stay declared before them because members are
    // built in declaration order. The callbacks capture this, so the object must not move while
    // the dialog runs.
    TipsWindow(int x, int y)
        : dialog("한걸음씩"_jh, x, y, kDialogWidth, kDialogHeight), panel(dialog, 18, 38, 350, 234, 5),
          quit(dialog, "  끝  "_jh, 422, 32, 65, 20), previous(dialog, "이  전"_jh, 422, 56, 65, 20),
          next(dialog, "다  음"_jh, 422, 80, 65, 20), help(dialog, "도움말"_jh, 422, 104, 65, 20),
          when(dialog, "<Tab>", 12, 282, 134, 20, 16, 4), sets(dialog, 380, 206, 120, 70, 16, kTipSetCount) {
        for (const char* name : kWhenNames)
            when.items.addItem(name);
        for (const char* name : kSetNames)
            sets.items.addItem(name);
        when.items.current = g_tips.when;
        sets.items.current = g_tips.set;
        panel.callback = [this](int code) { return panelKey(code); };
        quit.callback = sendsKey(XK_Escape);
        previous.callback = sendsKey(XK_Prior);
        next.callback = sendsKey(XK_Next);
        help.callback = sendsKey(XK_F1);
        // A radio choice becomes the Ctrl+number code of its set, index 1 giving kKeyCtrl1 + 1, so
        // it loads the set by the same path as the keyboard.
        sets.callback = [this](int event) {
            return event == kWidgetChanged ? panelKey(kKeyCtrl1 + sets.items.current) : 0;
        };
        when.callback = [this](int event) {
            if (event == kWidgetChanged)
                g_tips.when = when.items.current;
            return 0;
        };
    }

    Dialog dialog;
    Panel panel;
    Button quit, previous, next, help;
    DropDown when;
    RadioGroup sets;

private:
    static Widget::Callback sendsKey(uint32_t keysym) {
        return [keysym](int event) {
            if (event == kWidgetChanged)
                sendKeyPress(keysym, 0);
            return 0;
        };
    }

    // drawTip changes the current colours without putting them back, so it runs between the push
    // and the pop. The fill comes first because a shorter tip would leave lines of the previous
    // one standing.
    void paint() {
        pushDrawCtx();
        panel.enterInside();
        vdFillRect(0, 0, panel.width - 1, panel.height - 1, kWidgetWhite);
        drawTip(11, 11, panel.width - 13, g_tips.current);
        popDrawCtx(0);
    }

    void chooseSet(int set) {
        if (loadTips(set))
            sets.setCurrent(set);
    }

    // Returns 1 for a code it dealt with and 0 for the rest. Cases that break reach paint() at the
    // end; Tab and F1 return before it. The steps divide by count, hence the early return for
    // zero.
    int panelKey(int code) {
        TipsState& t = g_tips;
        const int count = t.file.count();
        if (count == 0)
            return 0;
        switch (code) {
        case kWidgetPaint:
        case kKeyAltR:
            break;
        case kKeyBackspace:
        case 'P':
        case 'p':
        case kKeyPgUp:
        case kKeyLeft:
            // Adding count - 1 steps back without going negative: with 10 tips, 0 becomes 9 and 5
            // becomes 14 % 10 = 4.
            t.current = (t.current + count - 1) % count;
            break;
        case kKeyReturn:
        case 'N':
        case 'n':
        case kKeyRight:
        case kKeyPgDn:
            t.current = (t.current + 1) % count;
            break;
        case kKeyHome:
            t.current = 0;
            break;
        case kKeyEnd:
            t.current = count - 1;
            break;
        case kKeySpace:
        case kKeyDown:
            chooseSet((sets.items.current + 1) % kTipSetCount);
            break;
        case kKeyUp:
            // Two steps forward among three sets make one step back: 0 goes to 2, and 2 to 4 % 3 =
            // 1.
            chooseSet((sets.items.current + 2) % kTipSetCount);
            break;
        case kKeyCtrl1:
        case kKeyCtrl1 + 1:
        case kKeyCtrl1 + 2:
            chooseSet(code - kKeyCtrl1);
            break;
        case kKeyTab:
            when.click();
            return 1;
        case kKeyF1:
            showTipsHelp();
            return 1;
        default:
            return 0;
        }
        paint();
        return 1;
    }
};

// Index of the blank entry in showTipsHelp's kLines that the arrow-key line replaces; adding or
// removing an entry above it means changing this number.
constexpr std::size_t kArrowLine = 8;
constexpr uint16_t kKsUpArrow = 0xA1E8;
constexpr uint16_t kKsDownArrow = 0xA1E9;

std::string symbolBytes(uint16_t ks) {
    const uint16_t johab = intToJohab(ksToInt(ks));
    return {static_cast<char>(johab >> 8), static_cast<char>(johab & 0xFF)};
}

} // namespace

// Clears the hooks too, so they must be set again before settings can be read or kept.
void resetTipsState() {
    g_tips = TipsState{};
}

void setTipsSettingsHooks(const TipsSettingsHooks& hooks) {
    g_tips.hooks = hooks;
}

// Only a successful loadTips sets loaded, so after a start-up call that waited or failed, a later
// menu call still reads the settings and tries to load.
bool prepareTips(bool fromMenu) {
    TipsState& t = g_tips;
    t.fromMenu = fromMenu;
    if (t.loaded)
        return true;
    t.when = readSetting("tipswhen", kTipsEveryStart, kTipsMenuOnly, kTipsEveryStart);
    t.counter = readSetting("tipscount", 0, 128, 1);
    const int level = readSetting("tipslevel", 0, kTipSetCount - 1, 0);
    if (!fromMenu) {
        if (t.when == kTipsMenuOnly)
            return false;
        if (t.when != kTipsEveryStart) {
            // The counter runs over starts: 1 waits and stores 2, 2 waits and stores 3, and 3 has
            // remainder 0, stores 1 and goes on to load. It is written here because a waiting
            // start never reaches the writes in showTips.
            const bool wait = (t.counter % 3) * t.when != 0;
            t.counter = wait ? t.counter + 1 : 1;
            writeSetting("tipscount", t.counter);
            if (wait)
                return false;
        }
    }
    t.shape = tipShape();
    const WallTime now = currentTime();
    seedRandom(static_cast<unsigned>(((now.day * 24 + now.hour) * 60 + now.minute) * 60 + now.second));
    if (!loadTips(level)) {
        reportError();
        return false;
    }
    return true;
}

// Text lines move top down, while pictures sit at their own offset from x, y and leave top alone.
// A picture line whose file is not found is skipped, not printed as text.
void drawTip(int x, int y, int right, int index) {
    TipsState& t = g_tips;
    if (index < 0 || index >= t.file.count())
        index = 0;
    DrawState& st = g_graphics.current;
    st.fg = kWidgetBlack;
    st.bg = kWidgetWhite;
    int top = y;
    for (std::string_view line : tipLines(t.file, index)) {
        TipImage image;
        if (parseTipImage(line, image)) {
            const std::string path = findTipImage(t.file, image.name);
            if (!path.empty()) {
                // A picture goes to the screen in its colours, whatever device the document last drew on.
                const DevScale savedScale = g_devScale;
                g_devScale.planes = g_graphics.screen.planes;
                // Splits after the last slash: "a/b.pcx" gives "a/" and "b.pcx". Without a slash,
                // npos + 1 wraps to 0, so the directory is empty and the name is the whole path.
                const std::size_t slash = path.rfind('/');
                drawPcxImageAt(x + image.x, y + image.y, std::string_view(path).substr(0, slash + 1),
                               std::string_view(path).substr(slash + 1));
                g_devScale = savedScale;
            }
            continue;
        }
        const std::string text(line);
        top = drawWrappedText(x, right, top, text.c_str(), t.shape, kWrapInPlace, kTipLineStep);
    }
}

void showTipsHelp() {
    constexpr std::array<const char*, 11> kLines = {
        "",
        "  <Esc>     :  끝             "_jh,
        "  <PgUp>    :  이전           "_jh,
        "  <PgDn>    :  다음           "_jh,
        "  <F1>      :  도움말         "_jh,
        "  <Ctrl+1>  :  큐엘 길잡이    "_jh,
        "  <Ctrl+2>  :  숨은 기능      "_jh,
        "  <Ctrl+3>  :  새로운 기능    "_jh,
        "",
        "  <Tab>     :  실행방법       "_jh,
        "",
    };
    constexpr int kWidth = 408, kHeight = 233;
    openPopup(0, 0, kWidth, kHeight);
    const bool colour = g_graphics.screen.planes > 1;
    vdFillRect(0, 0, kWidth - 1, 16, kWidgetDarkGrey);
    DrawState& st = g_graphics.current;
    const DrawState saved = st;
    st.fg = colour ? kWidgetWhite : kWidgetBlack;
    st.bg = kWidgetDarkGrey;
    drawStrCentered(0, kWidth - 2, 0, 0, "도움말"_jh);
    st = saved;
    vdLine(0, 16, kWidth - 2, 16, st.fg);
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        // The arrow line holds two symbols that only the code map knows.
        std::string line = kLines[i];
        if (i == kArrowLine)
            line = "  <" + symbolBytes(kKsUpArrow) + ">,<" + symbolBytes(kKsDownArrow) + "> :  " + "기능선택       "_jh;
        drawStrAt(16, kWidth - 8, 21 + 19 * static_cast<int>(i), 0, line.c_str(), 0);
    }
    waitKeyNoHelp();
    closePopup();
}

int showTips(bool fromMenu) {
    if (!g_graphics.videoOpen || g_graphics.frontEnd.noInput)
        return 0;
    if (!prepareTips(fromMenu))
        return 0;
    TipsState& t = g_tips;
    if (t.windowX == 0 && t.windowY == 0) {
        t.windowX = std::max((g_graphics.screen.width - kDialogWidth) / 2, 0);
        t.windowY = std::max((g_graphics.screen.height - kDialogHeight) / 2, 0);
    }
    TipsWindow window(t.windowX, t.windowY);
    window.dialog.draw();
    window.dialog.run();
    t.windowX = window.dialog.x;
    t.windowY = window.dialog.y;
    window.dialog.hide();
    writeSetting("tipswhen", t.when);
    writeSetting("tipscount", t.counter);
    // Stores the following set for the next run of the program: leaving set 0 stores 1, leaving
    // set 2 stores 0. g_tips.set itself is unchanged, so reopening in this run keeps the present
    // set.
    writeSetting("tipslevel", (t.set + 1) % kTipSetCount);
    return 1;
}

} // namespace qel

/*
 * Shows help pages in a box and runs their key loop until Escape or a page that cannot be read.
 * The hook set by installHelpViewer calls runHelpViewer, which loads the file afresh for each
 * opening and hands it to HelpViewer::run; there a key leads either to show, which reads and draws
 * another page, or to a move of the marked link. The mark is an inverted rectangle, so it has to
 * be flipped off before m_link changes and on again afterwards. History and last position live in
 * g_helpViewer and outlast the box.
 */
#include "ui/help/help_viewer.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/char_metrics.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "ui/help/help_file.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>

namespace qel {

using namespace literals;

HelpViewerState g_helpViewer;

void resetHelpViewer() {
    g_helpViewer = HelpViewerState{};
}

void pushHelpHistory(int topic, int link) {
    auto& h = g_helpViewer.history;
    // Everything moves one place to the front and the oldest entry drops out: topics 1 2 3 4 5
    // become 2 3 4 5 6 when 6 is pushed.
    std::move(h.begin() + 1, h.end(), h.begin());
    h.back() = {topic, link};
}

HelpHistoryEntry popHelpHistory() {
    auto& h = g_helpViewer.history;
    const HelpHistoryEntry newest = h.back();
    std::move_backward(h.begin(), h.end() - 1, h.end());
    // The freed place is filled with topic 0, link 0. There is no empty state: popping more often
    // than pushing just returns that entry.
    h.front() = {};
    return newest;
}

namespace {

constexpr int kPageMarkBaseline = 255;

// One opening of the help box. It only refers to the file, which must outlive it.
class HelpViewer {
public:
    explicit HelpViewer(const HelpFile& file) : m_file(file) {}
    KeyCode run(int resume);

private:
    bool show(int topic, int link);
    void drawPage();
    void flipLink();
    int nearestLink(bool down) const;
    int contentsTopic() const;

    const HelpFile& m_file;
    HelpPage m_page;
    int m_topic = 0;
    // Index into m_page.links; 0 as well when the page has no links, so test for an empty list
    // before using it.
    int m_link = 0;
    // Lowered in run when the clip area leaves less room than a full page.
    int m_areaHeight = kHelpAreaHeight;
};

int HelpViewer::contentsTopic() const {
    const bool editScreenOnly = g_helpViewer.editScreenOnly && g_docWindows.editCtx == kEditMainText;
    return editScreenOnly ? help_topic::kEditScreenContents : help_topic::kContents;
}

bool HelpViewer::show(int topic, int link) {
    // A topic the file has no entry for shows the contents, as one its text left out.
    if (topic < 0 || topic >= m_file.topicCount())
        topic = help_topic::kContents;
    // Read into a local first, as readPage clears its target and may fail halfway; the members
    // change only after success.
    HelpPage page;
    if (!m_file.readPage(topic, page))
        return false;
    m_page = std::move(page);
    m_topic = topic;
    // A link that comes from the history or a caller may not exist on this page: 7 on a page of
    // three links becomes 2.
    m_link = m_page.links.empty() ? 0 : std::clamp(link, 0, static_cast<int>(m_page.links.size()) - 1);
    g_helpViewer.lastTopic = m_topic;
    g_helpViewer.lastLink = m_link;
    drawPage();
    // Must follow drawPage, which clears the area and with it the old mark.
    flipLink();
    return true;
}

void HelpViewer::drawPage() {
    GraphicsState& g = g_graphics;
    vdFillRect(0, kHelpAreaTop, kHelpAreaWidth, m_areaHeight, g.current.bg);
    const int firstBaseline = kHelpAreaTop + kHelpFirstBaseline;
    int x = kHelpTextX;
    int baseline = firstBaseline;
    for (TextCode code : m_page.text) {
        if (code == kParaEndCode) {
            x = kHelpTextX;
            baseline += kHelpLineHeight;
            continue;
        }
        // With the full height of 221 the limit is 240. Baselines run 39, 57 and so on to 237, so
        // twelve lines are drawn. Only the text stops here; pictures are still drawn.
        if (baseline > kHelpAreaTop + m_areaHeight)
            break;
        drawUiChar(code, 0, x, baseline);
        x += getScreenCharWidth(code);
    }
    const int savedMode = g.current.mode;
    g.current.mode = kDrawTransparent;
    // Picture positions count from 15 pixels above the first baseline, the same height flipLink
    // uses for the top of a line.
    for (const HelpPicture& picture : m_page.pictures)
        vdPutBits(picture.bits.data(), kHelpTextX + picture.x, firstBaseline - 15 + picture.y, picture.width,
                  picture.height);
    g.current.mode = savedMode;
    // The page marks lie below the area cleared above, so a space is drawn to wipe a mark left by
    // the previous page.
    drawUiChar((m_page.flags & kHelpHasNext) ? static_cast<int>(kIconMoreBelow) : ' ', 0, 8, kPageMarkBaseline);
    drawUiChar((m_page.flags & kHelpHasPrevious) ? static_cast<int>(kIconMoreAbove) : ' ', 0, 16, kPageMarkBaseline);
}

void HelpViewer::flipLink() {
    if (m_page.links.empty())
        return;
    const HelpLink& link = m_page.links[static_cast<std::size_t>(m_link)];
    const int baseline = kHelpAreaTop + kHelpFirstBaseline + link.y;
    // Covers 16 rows, the last one on the baseline. A second call with the same m_link restores
    // the pixels.
    vdXorRect(kHelpTextX + link.x, baseline - 15, link.width, 16);
}

// The link nearest below (or above) the current one among those after (or before) it in the list.
int HelpViewer::nearestLink(bool down) const {
    const int count = static_cast<int>(m_page.links.size());
    if (count == 0)
        return m_link;
    const HelpLink& from = m_page.links[static_cast<std::size_t>(m_link)];
    // Aims 22 pixels away, a little more than one line of 18.
    const int targetRow = from.y + (down ? 22 : -22);
    int best = m_link;
    long bestDistance = 30000;
    const int first = down ? m_link + 1 : 0;
    const int last = down ? count : m_link;
    for (int i = first; i < last; ++i) {
        const HelpLink& l = m_page.links[static_cast<std::size_t>(i)];
        // Vertical distance counts in steps of 2 pixels and horizontal in steps of 8, so rows
        // weigh more than columns. Going down from 0, 0, a link at 0, 18 scores 4, one at 40, 18
        // scores 25 + 4 = 29 and one at 0, 36 scores 49; the first wins.
        const long dy = (l.y - targetRow) / 2;
        const int offset = l.x - from.x;
        const long dx = (offset < 0 ? offset + 7 : offset) / 8;
        const long distance = dx * dx + dy * dy;
        // On equal scores the earlier link stays; when no link qualifies the current one is
        // returned.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

KeyCode HelpViewer::run(int resume) {
    openPopup(0, 0, kHelpBoxWidth, kHelpBoxHeight);
    GraphicsState& g = g_graphics;
    m_areaHeight = std::min(kHelpAreaHeight, g.current.clipH - kHelpAreaTop);
    setTitleBarColors(true);
    vdFillRect(0, 0, kHelpBoxWidth, 17, g.current.bg);
    drawStrCentered(0, kHelpBoxWidth - 1, 1, 0, "도움말 (QEL/X)"_jh);
    setTitleBarColors(false);
    vdLine(0, 17, kHelpBoxWidth - 1, 17, g.current.fg);
    vdLine(0, 239, kHelpBoxWidth - 1, 239, g.current.fg);
    drawStrCentered(16, 400, 240, 0, "F1 차례  ^F1 되돌아가기"_jh);

    int topic = currentHelpTopic();
    int link = 0;
    if (resume) {
        // The entry is taken off the history, and the topic stack is ignored.
        const HelpHistoryEntry entry = popHelpHistory();
        topic = entry.topic;
        link = entry.link;
    } else if (topic == 0) {
        topic = contentsTopic();
    }

    // Stays -1 when the very first page cannot be read.
    KeyCode key = -1;
    if (show(topic, link)) {
        for (;;) {
            // F1 and Ctrl+F1 are handled in the switch below, as moves inside this box.
            key = waitKeyNoHelp();
            const int count = static_cast<int>(m_page.links.size());
            // -1 means stay on this page; only then is moveTo looked at.
            int nextTopic = -1;
            int nextLink = 0;
            int moveTo = m_link;
            switch (key) {
            case kKeyPgUp:
                if (m_page.flags & kHelpHasPrevious)
                    nextTopic = m_topic - 1;
                break;
            case kKeyPgDn:
                if (m_page.flags & kHelpHasNext)
                    nextTopic = m_topic + 1;
                break;
            case kKeyLeft:
                // count is added before the subtraction so that link 0 of 3 wraps to 2 and not to
                // -1.
                moveTo = count ? (m_link + count - 1) % count : 0;
                break;
            case kKeyRight:
            case kKeySpace:
                moveTo = count ? (m_link + 1) % count : 0;
                break;
            case kKeyUp:
            case kKeyDown:
                moveTo = nearestLink(key == kKeyDown);
                break;
            case kKeyHome:
                moveTo = 0;
                break;
            case kKeyEnd:
                moveTo = count ? count - 1 : 0;
                break;
            case kKeyReturn:
                if (count) {
                    // Only following a link and closing the box record a position; paging and F1
                    // do not.
                    pushHelpHistory(m_topic, m_link);
                    nextTopic = m_page.links[static_cast<std::size_t>(m_link)].target;
                }
                break;
            case kKeyCtrlF1: {
                // The page being left is not pushed, so repeated presses walk further back.
                const HelpHistoryEntry entry = popHelpHistory();
                nextTopic = entry.topic;
                nextLink = entry.link;
                break;
            }
            case kKeyF1:
                nextTopic = contentsTopic();
                break;
            case kKeyEscape:
                // Lets an opening with resume return to this page and link.
                pushHelpHistory(m_topic, m_link);
                break;
            default:
                break;
            }
            if (key == kKeyEscape)
                break;
            if (nextTopic >= 0) {
                if (!show(nextTopic, nextLink)) {
                    key = -1;
                    break;
                }
            } else if (moveTo != m_link) {
                // Order matters: the old mark is removed while m_link still names it.
                flipLink();
                m_link = moveTo;
                g_helpViewer.lastLink = m_link;
                flipLink();
            }
        }
    }
    closePopup();
    return key;
}

} // namespace

KeyCode runHelpViewer(int resume) {
    const std::string path = findHelpFile();
    if (path.empty()) {
        setErrorFileName(kHelpFileName);
        setError(kErrFileMissing);
        return -1;
    }
    HelpFile file;
    if (!file.open(path))
        return -1;
    // file is declared before viewer and so outlives it.
    HelpViewer viewer(file);
    return viewer.run(resume);
}

void installHelpViewer() {
    // Starts from the hooks in place and replaces openHelp alone, so the others are kept.
    KeyInputHooks hooks = g_keyInput.hooks;
    hooks.openHelp = [](int ctrlF1) { runHelpViewer(ctrlF1 ? 1 : 0); };
    setKeyInputHooks(hooks);
}

} // namespace qel

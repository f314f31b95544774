#include "ui/files/doc_info_dialogs.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "storage/doc_password.h"
#include "storage/doc_summary.h"
#include "ui/screen/mode_answers.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qel {

using namespace literals;

namespace {

constexpr int kBoxWidth = 520;
constexpr int kBoxHeight = 234;
constexpr int kLabelX = 8;
constexpr int kFieldX = 64;
// A summary line keeps its terminator within its units.
constexpr int kLineCells = kSummaryLineUnits - 1;
// The line editor's longest line and the terminator, with room to spare.
constexpr std::size_t kTitleBufferSize = 256;

// Up on a field's first line and Down on its last go on to the field above or below.
constexpr int16_t textKind(int mode, int lines) {
    return static_cast<int16_t>(mode | kEditUpDownLeave | ((lines - 1) << kEditLinesShift));
}

// The summary as one run of units: the line editor finds line i of a field (kLineCells + 1) x i
// units after its first, which is where the next summary line starts.
using FlatSummary = std::array<TextCode, kSummaryLines * kSummaryLineUnits>;

FlatSummary flatten(const DocSummary& summary) {
    FlatSummary flat{};
    for (int i = 0; i < kSummaryLines; ++i)
        std::copy(summary.lines[i].begin(), summary.lines[i].end(), flat.begin() + i * kSummaryLineUnits);
    return flat;
}

// The editor ends a line with a zero and leaves what lay after it; the file keeps no rest of an
// earlier text there.
void unflatten(const FlatSummary& flat, DocSummary& summary) {
    for (int i = 0; i < kSummaryLines; ++i) {
        auto first = flat.begin() + i * kSummaryLineUnits;
        auto& line = summary.lines[i];
        line.fill(0);
        std::copy(first, std::find(first, first + kSummaryLineUnits - 1, TextCode{0}), line.begin());
    }
}

} // namespace

int showSummaryDlg(const char* boxTitle, DocSummary& summary, std::string& title) {
    std::array<char, kTitleBufferSize> titleText{};
    std::copy_n(title.begin(), std::min(title.size(), kFileTitleSize), titleText.begin());
    FlatSummary flat = flatten(summary);
    auto line = [&flat](int i) { return static_cast<void*>(flat.data() + i * kSummaryLineUnits); };
    const int16_t topic = help_topic::kDocSummary;
    std::array<FormField, 6> fields{{
        {"제  목"_jh, textKind(kEditBytes, 1), 0, static_cast<int16_t>(kFileTitleSize), 26, titleText.data(), topic},
        {"주  제"_jh, textKind(kEditWide, 1), 0, kLineCells, 52, line(kSummarySubject), topic},
        {"지은이"_jh, textKind(kEditWide, 1), 0, kLineCells, 78, line(kSummaryAuthor), topic},
        {"날  짜"_jh, textKind(kEditWide, 1), 0, kLineCells, 104, line(kSummaryDate), topic},
        {"키워드"_jh, textKind(kEditWide, 2), 0, kLineCells, 130, line(kSummaryKeywords), topic},
        {"기  타"_jh, textKind(kEditWide, 3), 0, kLineCells, 172, line(kSummaryOther), topic},
    }};
    openTitledPopup(0, 0, kBoxWidth, kBoxHeight, boxTitle ? boxTitle : "문서 요약"_jh, nullptr);
    const KeyCode key = runFieldForm(fields.data(), kLabelX, kFieldX, static_cast<int>(fields.size()), nullptr, topic);
    unflatten(flat, summary);
    title.assign(titleText.data(), strnlen(titleText.data(), kFileTitleSize));
    setSummaryTitle(summary, title);
    closePopup();
    return key;
}

bool writeFileSummary(const std::string& path, const DocSummary& summary, const std::string& title) {
    if (!writeDocSummary(path, summary, title))
        return false;
    for (int w = 0; w < 2; ++w) {
        if (docWinFileName(w) != path)
            continue;
        DocSlot& slot = g_docWindows.slots[static_cast<std::size_t>(w)];
        slot.summary = summary;
        slot.pageSetup.title.fill(0);
        std::copy_n(title.begin(), std::min(title.size(), slot.pageSetup.title.size()), slot.pageSetup.title.begin());
    }
    return true;
}

void docSummaryCmd() {
    DocSlot& slot = curDocSlot();
    auto& storedTitle = slot.pageSetup.title;
    DocSummary summary = slot.summary;
    std::string title(storedTitle.data(), strnlen(storedTitle.data(), storedTitle.size()));
    if (showSummaryDlg(nullptr, summary, title) == 27 || isMailMode() || isReadOnlyState())
        return;
    std::array<char, 24> newTitle{};
    std::copy_n(title.begin(), std::min(title.size(), newTitle.size()), newTitle.begin());
    if (newTitle == storedTitle && summary.lines == slot.summary.lines)
        return;
    storedTitle = newTitle;
    slot.summary = summary;
    setDocModified(kDocModified);
}

void setDocPasswordCmd() {
    if (isReadOnlyState())
        return;
    DocSlot& slot = curDocSlot();
    if (!changeDocPassword(slot.password))
        return;
    // The writer protects the document by the page set-up's words, which the file also keeps.
    slot.pageSetup.passwordMarker = slot.password.marker;
    slot.pageSetup.blockFlag = slot.password.scrambleKey;
    setDocModified(kDocModified);
}

} // namespace qel

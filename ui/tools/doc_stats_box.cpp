/*
 * Counts the current text, lays it out to learn its pages, and shows the figures in a popup until
 * a key is pressed. All numbers are gathered and formatted before the box opens, and each line is
 * drawn in three columns: label, centred value and unit. The thousands formatter is also open to
 * other callers.
 */
#include "ui/tools/doc_stats_box.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/edit_state.h"
#include "core/pagination.h"
#include "tools/doc_stats.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/popup_box.h"

#include <array>

namespace qel {

using namespace literals;

namespace {

constexpr int kBoxSize = 168;
constexpr int kLabelX = 8;
constexpr int kLabelRight = 71;
constexpr int kValueLeft = 72;
constexpr int kValueRight = 144;
constexpr int kUnitRight = kBoxSize - 3; // the inside of the box ends there

void drawStatLine(int y, const char* label, const std::string& value, const char* unit) {
    drawStrAt(kLabelX, kLabelRight, y, 0, label, 0);
    drawStrCentered(kValueLeft, kValueRight, y, 0, value.c_str());
    drawStrAt(kValueRight, kUnitRight, y, 0, unit, 0);
}

} // namespace

std::string fmtThousands(int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 at i = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

void showDocStats() {
    DocStats stats;
    int64_t manuscriptLines = 0;
    countDocStats(getCurText(), &stats, &manuscriptLines);
    // The page count is read only after this layout pass; getLastPage counts from 0, hence the +
    // 1.
    paginateUpTo(-1, false);
    const int64_t pages = getLastPage() + 1;
    std::string sheets = fmtThousands(manuscriptLines / kManuscriptLinesPerSheet);
    // The lines left over follow the point as they are and read as tenths when a sheet has ten
    // lines: 47 would give 4.7. Full sheets get no point.
    if (const int64_t tenths = manuscriptLines % kManuscriptLinesPerSheet)
        sheets += "." + std::to_string(tenths);

    openTitledPopup(0, 0, kBoxSize, kBoxSize, "문서 분량"_jh, nullptr);
    const std::array<const char*, 6> labels = {"글  자 :"_jh, "낱  말 :"_jh, "  줄   :"_jh,
                                               "문  단 :"_jh, "  쪽   :"_jh, "원고지 :"_jh};
    const std::array<std::string, 6> values = {
        fmtThousands(stats.characters), fmtThousands(stats.words), fmtThousands(stats.lines),
        fmtThousands(stats.paragraphs), fmtThousands(pages),       sheets};
    const std::array<const char*, 6> units = {"자"_jh, "개"_jh, "개"_jh, "개"_jh, "쪽"_jh, "장"_jh};
    // The rows run from 22 to 112 in steps of 18; the two lines below continue at 130 and 148.
    for (std::size_t i = 0; i < labels.size(); ++i)
        drawStatLine(22 + 18 * static_cast<int>(i), labels[i], values[i], units[i]);
    drawStrAt(kLabelX, kUnitRight, 130, 0, "계산 안된 표, "_jh, 0);
    drawStatLine(148, "그림 등:"_jh, fmtThousands(stats.uncountedObjects), "개"_jh);
    {
        // The help topic applies only while the box waits; the inner block ends it before the
        // popup closes.
        HelpTopicGuard help(help_topic::kDocStats);
        waitKey();
    }
    closePopup();
}

} // namespace qel

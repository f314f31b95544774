/*
 * Edits the page set-up of the current document window in place: paper, orientation and margins go
 * into the slot's PageSetup as they are chosen, so leaving the menu with Esc keeps them. The
 * command runs the dialog first and, when that reports a difference, reloads the page set-up and
 * then lays the document out again. The margin list can also be run without the menu; it marks the
 * document modified itself.
 */
#include "ui/print/page_setup_dialog.h"

#include "base/byte_text.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_pass.h"
#include "core/doc_slot.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "ui/objects/margins_dialog.h"
#include "ui/print/printer_setup.h"
#include "ui/toolkit/item_menu.h"

#include <array>
#include <string>

namespace qel {

using namespace literals;

namespace {

constexpr int kMaxBindingMargin = 7090;
constexpr std::size_t kPaperValueColumns = 10;
constexpr int kPageSetupItemWidth = 20;

enum PageSetupRow : int { kRowPaper, kRowOrientation, kRowMargins, kPageSetupRows };

// The length of the paper the set-up names: a named paper's from the table, else its own.
int paperLengthOf(const PageSetup& setup) {
    // Kind 0 is the paper with its own size, so its length comes from the set-up; a kind past the
    // table takes the same path instead of indexing outside it.
    if (setup.paperKind >= 1 && setup.paperKind < kPaperKinds)
        return paperSizes[setup.paperKind].length;
    return setup.paperLength;
}

} // namespace

bool marginsDlg(int x, int y) {
    // The row number doubles as the margin's index: the limit below tests it against
    // kMarginBinding, so the rows must stay in the order of setup.margins.
    static const std::array<DistanceRow, 7> rows = {{
        {"위  쪽 "_jh, "위쪽 여백은"_jh},
        {"아래쪽 "_jh, "아래쪽 여백은"_jh},
        {"왼  쪽 "_jh, "왼쪽 여백은"_jh},
        {"오른쪽 "_jh, "오른쪽 여백은"_jh},
        {"머리말 "_jh, "머리말 길이는"_jh},
        {"꼬리말 "_jh, "꼬리말 길이는"_jh},
        {"제  본 "_jh, "제본 여백은"_jh},
    }};
    PageSetup& setup = curDocSlot().pageSetup;
    DistanceList list;
    list.rows = rows;
    list.x = x;
    list.y = y;
    list.helpTopic = help_topic::kPageMargins;
    // Integer division: a paper length of 1000 allows 333 for a margin, while the binding margin
    // has a fixed limit that ignores the paper.
    const int third = paperLengthOf(setup) / 3;
    list.maximum = [third](const int16_t*, int row) { return row == kMarginBinding ? kMaxBindingMargin : third; };
    if (!editDistanceList(list, setup.margins.data()))
        return false;
    setDocModified(kDocModified);
    return true;
}

bool pageSetupDlg() {
    PageSetup& setup = curDocSlot().pageSetup;
    // Compared with the final values, so turning the orientation twice counts as no change.
    const uint8_t kindBefore = setup.paperKind;
    const uint8_t landscapeBefore = setup.landscape;
    bool changed = false;
    ItemMenu menu("편집 용지 설정"_jh, kPageSetupItemWidth, kPageSetupRows, nullptr, help_topic::kPageSetup);
    for (;;) {
        menu.setItem(kRowPaper,
                     "용지 종류 "_jh + cutBytes(paperName(setup.paperKind, kPaperOfDoc), kPaperValueColumns));
        menu.setItem(kRowOrientation, "용지 방향 "_jh + std::string(setup.landscape ? "넓게"_jh : "보통"_jh));
        menu.setItem(kRowMargins, "여백 주기 "_jh);
        const int row = menu.run();
        if (row < 0)
            break;
        if (row == kRowPaper) {
            // Working copies, so a cancelled paper choice leaves the stored size as it was.
            int width = setup.paperWidth, length = setup.paperLength;
            bool sizeChanged = false;
            const int kind = choosePaper(menu.sideColumn(), menu.itemRow(kRowPaper), true, setup.paperKind, width,
                                         length, sizeChanged, help_topic::kDocPaper);
            if (kind < 0)
                continue;
            setup.paperKind = static_cast<uint8_t>(kind);
            setup.paperWidth = static_cast<int16_t>(width);
            setup.paperLength = static_cast<int16_t>(length);
            if (kind == 0) {
                g_paperState.userPaperSize = PaperSize{setup.paperWidth, setup.paperLength};
                // A new size under an unchanged kind 0 would escape the comparison at the end, so
                // it is remembered here.
                changed = changed || sizeChanged;
            }
        } else if (row == kRowOrientation) {
            setup.landscape = setup.landscape ? 0 : 1;
        } else if (marginsDlg(menu.sideColumn(), menu.itemRow(kRowMargins))) {
            changed = true;
        }
    }
    return changed || setup.paperKind != kindBefore || setup.landscape != landscapeBefore;
}

void pageSetupCmd() {
    if (!pageSetupDlg())
        return;
    loadPageSetup();
    relayoutDoc();
}

} // namespace qel

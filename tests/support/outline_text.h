// Paragraphs with their outline codes shown as what they display: an item as its label in
// brackets (UTF-8 through the one code map), a definition as [=], the rest in the notation of
// textOf.
#pragma once

#include "base/unicode_map.h"
#include "base/wide_string.h"
#include "core/outline_num.h"
#include "tests/support/layout_test_support.h"

namespace qel::test {

inline std::string showOutlinePara(const ParaNode* para) {
    std::string text;
    const TextCode* units = paraText(para);
    int from = 0;
    for (int i = 0; i < para->length - 1; i += getCodeLength(units[i])) {
        if (units[i] != kCodeOutline)
            continue;
        text += textOf(units + from, i - from);
        const OutlineCodeRec record = readOutlineCode(units + i);
        OutlineLabel label;
        fmtOutlineNum(record, label);
        const std::size_t length = static_cast<std::size_t>(getWstrLen(label.data()));
        text += record.kind == kOutlineShape ? "[=]" : "[" + textToUtf8(label.data(), length) + "]";
        from = i + kOutlineCodeUnits;
    }
    return text + textOf(units + from, para->length - from);
}

inline std::vector<std::string> showOutlineRing(const ParaNode* head) {
    std::vector<std::string> texts;
    const ParaNode* para = head;
    do {
        texts.push_back(showOutlinePara(para));
        para = para->next;
    } while (para != head);
    return texts;
}

} // namespace qel::test

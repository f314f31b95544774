// The index command: the marks collected by pass 2, merged in order, become entries with their
// pages under headings of their initial letters.
#include "tools/doc_index_make.h"
#include "base/error_state.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/para_node.h"
#include "tools/doc_index_sort.h"
#include "tools/generated_docs_hooks.h"
#include "tools/generated_docs_output.h"
#include "tools/generated_docs_passes.h"

#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// Tests only the code mask of each paragraph in the ring, so no text is read. The head is both the
// first paragraph and the end mark, which is why the loop tests after stepping; an empty list is
// answered before it.
bool hasIndexMarks() {
    const ParaNode* head = curDocSlot().paraList;
    if (!head)
        return false;
    const ParaNode* para = head;
    do {
        if (para->codeMask & (1u << kCodeIndexMark))
            return true;
        para = para->next;
    } while (para != head);
    return false;
}

// Stops at the key's 0 or after 60 units. A key that fills all its units has no 0, and without the
// limit the main key would run on into the sub-key and the sub-key into the page unit.
std::vector<TextCode> getKeyText(const IndexRec& record, int at) {
    std::vector<TextCode> key;
    for (int i = 0; i < kIndexKeyUnits && record[static_cast<std::size_t>(at + i)] != 0; ++i)
        key.push_back(record[static_cast<std::size_t>(at + i)]);
    return key;
}

bool writeLine(const std::vector<TextCode>& line) {
    return writeGenLine(line.data(), static_cast<int>(std::min<std::size_t>(line.size(), kIndexLineUnits)), -1);
}

} // namespace

TextCode getIndexHeading(TextCode first) {
    if (hangul::isHangulCode(first) && hangul::initialIndex(hangul::initialOf(first)) >= 0)
        return hangul::makeCode(hangul::initialOf(first), hangul::kMedialFill, hangul::kFinalFill);
    return first;
}

// Relies on sorted input, since a record is compared only with the entry being gathered. An entry
// is written when a different key arrives, so the last one stays pending until finish().
bool IndexWriter::take(const IndexRec& record) {
    const int page = static_cast<int16_t>(record[kIndexPageUnit]);
    if (m_have && compareIndexKeys(record.data() + kIndexMainKey, m_entry.data() + kIndexMainKey) == 0 &&
        compareIndexKeys(record.data() + kIndexSubKey, m_entry.data() + kIndexSubKey) == 0) {
        // Pages of equal keys arrive in ascending order, so comparing with the last one drops
        // every repeat: 3, 3, 5 becomes 3, 5. Pages beyond the limit are dropped without failing.
        if (m_pages.back() != page && static_cast<int>(m_pages.size()) < kIndexMaxPages)
            m_pages.push_back(page);
        return true;
    }
    if (m_have && !writeEntry())
        return false;
    // Must come after writeEntry(), which still needs the flag of the old entry, and before
    // m_entry is replaced, which holds the old main key.
    m_newMain = !m_have || compareIndexKeys(record.data() + kIndexMainKey, m_entry.data() + kIndexMainKey) != 0;
    m_entry = record;
    m_pages.assign(1, page);
    m_have = true;
    return true;
}

bool IndexWriter::finish() {
    return !m_have || writeEntry();
}

bool IndexWriter::writeEntry() {
    const std::vector<TextCode> main = getKeyText(m_entry, kIndexMainKey);
    const std::vector<TextCode> sub = getKeyText(m_entry, kIndexSubKey);
    if (m_newMain && !main.empty()) {
        const TextCode heading = getIndexHeading(main.front());
        if (heading != m_lastHeading) {
            m_lastHeading = heading;
            const std::vector<TextCode> headingLine = {'(', heading, ')'};
            if (!writeLine({}) || !writeLine(headingLine) || !writeLine({}))
                return false;
        }
    }
    // A main key with sub-entries only gets a line of its own without pages. If it also has a
    // record without a sub-key, that one sorts first and prints the main key, so m_newMain is
    // false for the sub-entries.
    if (m_newMain && !sub.empty() && !writeLine(main))
        return false;
    std::vector<TextCode> line;
    if (sub.empty()) {
        line = main;
    } else {
        line = {' ', ' '};
        line.insert(line.end(), sub.begin(), sub.end());
    }
    std::string pages;
    for (int page : m_pages) {
        const std::string item = (pages.empty() ? "" : ", ") + std::to_string(page);
        // Stops before a number that would not fit whole, so no page number is cut in the middle.
        if (pages.size() + item.size() > kIndexPageTextBytes)
            break;
        pages += item;
    }
    line.push_back(' ');
    line.push_back(' ');
    line.insert(line.end(), pages.begin(), pages.end());
    return writeLine(line);
}

bool makeIndex() {
    if (!hasIndexMarks()) {
        setCustomError("찾아보기 표시가 없습니다."_jh);
        return false;
    }
    IndexCollector collector;
    if (!collector.open())
        return false;
    g_genState.collector = &collector;
    const bool done = runGenCommand(kGenIndex, "찾아보기 저장"_jh, kPassIndexMarks, [&collector] {
        // The pointer refers to a local object, so it is cleared here before merging and again
        // after the command, whether or not this function ran.
        g_genState.collector = nullptr;
        if (!collector.finish())
            return false;
        if (collector.count() == 0) {
            setCustomError("찾아보기 표시가 없습니다."_jh);
            return false;
        }
        IndexWriter writer;
        return collector.merge([&writer](const IndexRec& record) { return writer.take(record); }) && writer.finish();
    });
    g_genState.collector = nullptr;
    collector.close();
    return done;
}

} // namespace qel

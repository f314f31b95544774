/*
 * Fills merge fields with the values of a record and writes the document once for each record. One
 * shared MailMerge holds the kind of source and the position in it. After openSource, startRecords
 * makes the first record current and nextRecord moves on, while getMergeFieldValue and
 * writeParaMerged work with whichever record is current. Values come from paragraphs of the other
 * window or from the open table; with no source running, a field shows its own name.
 */
#include "tools/mail_merge.h"

#include "tools/mail_merge_state.h"

#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_replace.h"
#include "base/text_bytes.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_copy.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "render/page_setup.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "storage/doc_encoder.h"
#include "storage/doc_stream.h"
#include "tools/dbf_source.h"
#include "tools/generated_docs_output.h"
#include "tools/generated_docs_passes.h"
#include "tools/office_ui_hooks.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qel {

MailMerge::MailMerge() : m_state(std::make_unique<MergeState>()) {}

MailMerge::~MailMerge() = default;

MailMerge& mailMerge() {
    static MailMerge merge;
    return merge;
}

void MailMerge::reset() {
    *m_state = MergeState{};
}

int MailMerge::kind() const {
    return m_state->kind;
}

int MailMerge::fieldsPerRecord() const {
    return m_state->fieldsPerRecord;
}

int MailMerge::recordCount() const {
    return m_state->recordCount;
}

namespace {

constexpr int kOtherWinValueCodes = 158;
constexpr int kDbfValueBytes = 159;
constexpr int kMergeFieldUnits = 12;

const ParaNode* otherWinHead() {
    const DocWindows& w = g_docWindows;
    // The other window is found as 1 - curWin, which works for slots 0 and 1; with fewer than two
    // windows there is no second document.
    if (w.winCount < 2)
        return nullptr;
    return w.slots[static_cast<std::size_t>(1 - w.curWin)].paraList;
}

// Paragraph `n` of the other window's document (0 for its first), or null.
const ParaNode* otherWinPara(int n) {
    const ParaNode* head = otherWinHead();
    if (!head)
        return nullptr;
    const ParaNode* para = head;
    for (int i = 0; i < n; ++i) {
        para = para->next;
        // The paragraphs form a ring, so coming back to the head means that paragraph n does not
        // exist.
        if (para == head)
            return nullptr;
    }
    return para;
}

// The field's reference: its leading digits as a number, or 0 with the name.
int mergeFieldNumber(const char* name) {
    // Digits are no longer taken once the number reaches 100000, so a long run cannot overflow.
    // "12abc" gives 12 and "abc" gives 0.
    int number = 0;
    for (const char* p = name; *p >= '0' && *p <= '9' && number < 100000; ++p)
        number = number * 10 + (*p - '0');
    return number;
}

} // namespace

bool MailMerge::otherWinFieldText(int number, TextCode* out) const {
    const MergeState& m = *m_state;
    // A name without leading digits arrives as 0 and is refused here: fields of the other window
    // are found by number alone.
    if (number < 1 || number > m.fieldsPerRecord)
        return setError(kErrBadFieldName), false;
    // Paragraph 0 holds the field count, so the data starts at 1. With 3 fields per record, field
    // 2 of the second record (current is 1) is paragraph 5.
    const ParaNode* para = otherWinPara(number + m.current * m.fieldsPerRecord);
    if (!para)
        return setError(kErrBadFieldName), false;
    const TextCode* text = paraText(para);
    int n = 0;
    while (n < para->length - 1 && n < kOtherWinValueCodes && !isCtrlCode(text[n])) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
    return true;
}

namespace {

bool dbfValue(const char* name, TextCode* out) {
    char bytes[kDbfValueBytes + 1];
    const int number = mergeFieldNumber(name);
    // Field numbers count from 1 and table columns from 0, so field 3 reads column 2. A reference
    // that gives 0 is looked up as a column name.
    const bool found =
        number > 0 ? getDbfColumnText(number - 1, bytes, sizeof bytes) : getDbfFieldByName(name, bytes, sizeof bytes);
    if (!found)
        return false;
    const std::vector<TextCode> codes = dbfTextCodes(bytes);
    const std::size_t n = std::min<std::size_t>(codes.size(), kMergeTextUnits);
    std::copy_n(codes.begin(), n, out);
    out[n] = 0;
    return true;
}

int valueLength(const TextCode* value) {
    int n = 0;
    while (value[n])
        ++n;
    return n;
}

// Replaces the merge field at `at` of the copy by its value; false when the value is missing or
// the paragraph cannot take it.
bool replaceMergeField(ParaNode* copy, int at) {
    TextCode value[kMergeTextUnits + 1] = {};
    if (!getMergeFieldValue(paraText(copy) + at, value))
        return false;
    const int length = valueLength(value);
    // The shape of the field's first unit is kept before the field is edited, and later given to
    // the whole value. A paragraph may have no shape array.
    const int16_t* shapes = paraShapes(copy);
    const int16_t shape = shapes ? shapes[at] : 0;
    blankParaCodes(copy, at, kMergeFieldUnits);
    // The 12 units of the field are fitted to the value: 20 codes insert 8 more, 5 codes cut 7,
    // and an empty value cuts all 12.
    if (length > kMergeFieldUnits) {
        if (!insParaBlanks(copy, 0, at, length - kMergeFieldUnits, 0))
            return false;
    } else if (length < kMergeFieldUnits) {
        cutParaUnits(copy, at, kMergeFieldUnits - length);
    }
    // Text and shapes are fetched again here, because pointers taken before the length changed may
    // no longer hold.
    std::copy_n(value, length, paraText(copy) + at);
    if (int16_t* copied = paraShapes(copy))
        std::fill_n(copied + at, length, shape);
    return true;
}

} // namespace

bool MailMerge::isRunning() const {
    const int kind = m_state->kind;
    // kMergeRelayout lies outside this range, so fields laid out during endView fall back to their
    // names.
    return kind >= kMergeOtherWindow && kind <= kMergePhoneBook;
}

bool mergeRunning() {
    return mailMerge().isRunning();
}

bool getMergeFieldValue(const TextCode* code, TextCode* out) {
    char name[kMergeNameBytes + 1];
    getMergeFieldName(code, name);
    const MailMerge& merge = mailMerge();
    // A state that is not a running source is folded into kMergeNone and reaches the default,
    // which succeeds: outside a merge a field yields its name and not an error.
    switch (merge.isRunning() ? merge.kind() : kMergeNone) {
    case kMergeOtherWindow:
        return merge.otherWinFieldText(mergeFieldNumber(name), out);
    case kMergeDbf:
    case kMergePhoneBook:
        return dbfValue(name, out);
    default: {
        char text[kMergeNameBytes + 8];
        std::snprintf(text, sizeof text, "{{ %s }", name);
        bytesToWstr(text, out, kMergeTextUnits + 1);
        return true;
    }
    }
}

bool MailMerge::readOtherWinData() {
    MergeState& m = *m_state;
    const ParaNode* head = otherWinHead();
    if (!head)
        return setError(kErrMergeData), false;
    int fields = 0;
    const TextCode* text = paraText(head);
    for (int i = 0; i < head->length - 1 && text[i] >= '0' && text[i] <= '9' && fields < 10000; ++i)
        fields = fields * 10 + (text[i] - '0');
    // The head paragraph holds the count and is not data. With 3 fields and 11 paragraphs, 10 / 3
    // gives 3 records, and the one paragraph left over is ignored.
    const int last = countRingParas(head) - 1;
    if (fields < 1 || last / fields < 1)
        return setError(kErrMergeData), false;
    m.fieldsPerRecord = fields;
    m.recordCount = last / fields;
    m.current = 0;
    return true;
}

bool MailMerge::openSource(int kind) {
    if (kind == kMergeOtherWindow) {
        if (!readOtherWinData())
            return false;
    } else if (!g_dbfSource.isOpen()) {
        return setError(kErrNotDbf), false;
    }
    // Set after the checks, so a source that fails them does not start to run.
    m_state->kind = kind;
    m_state->sourceOpened = true;
    return true;
}

uint32_t MailMerge::startRecords() {
    MergeState& m = *m_state;
    if (m.kind == kMergeOtherWindow) {
        m.current = 0;
        return static_cast<uint32_t>(m.recordCount);
    }
    m.dbfRecords = startMarkedRecs();
    return m.dbfRecords;
}

bool MailMerge::nextRecord() {
    MergeState& m = *m_state;
    // With 3 records this is true for 1 and 2 and false at 3; startRecords puts the position back
    // to 0.
    if (m.kind == kMergeOtherWindow)
        return ++m.current < m.recordCount;
    return seekNextMarkedRec() == 0;
}

void MailMerge::setRecord(int index) {
    m_state->current = index;
}

void MailMerge::closeSource() {
    MergeState& m = *m_state;
    // The kind decides whether a table gets closed, so this must run before reset or endView
    // clears it.
    if (m.sourceOpened && (m.kind == kMergeDbf || m.kind == kMergePhoneBook))
        closeDbfFile();
    reset();
}

void MailMerge::endView() {
    EditState& e = g_editState;
    ParaNode* para = e.cursorPara;
    const int index = e.cursorIndex;
    // This kind does not count as running, so the layout that follows takes field names and not
    // values.
    m_state->kind = kMergeRelayout;
    relayoutDoc();
    if (e.curText)
        markPagesDirty(e.curText, 0);
    if (g_officeUiHooks.repaintDoc)
        g_officeUiHooks.repaintDoc();
    // The index is held inside the paragraph: 25 in a paragraph of 20 units becomes 19.
    if (para)
        setCursor(para, std::min<int>(index, para->length - 1));
    m_state->kind = kMergeNone;
}

bool writeParaMerged(ParaNode* para, int) {
    // The last paragraph is copied even when it has no field, because the copy has to carry the
    // page break between two records. The document's own paragraph is left unchanged.
    const bool last = para->next == curDocSlot().paraList;
    if (!(para->codeMask & (1u << kCodeMergeField)) && !last)
        return writePara(para, false);
    ParaNode* scratch = newParaRing();
    if (!scratch)
        return false;
    ParaNode* copy = copyParaPart(para, scratch, 0, para->length - 1, kParaCopyIntoScrap);
    if (!copy) {
        freeParaNode(scratch, kOwnerNone);
        return false;
    }
    copy->number = para->number;
    copy->codeMask &= ~(1u << kCodeMergeField);
    bool ok = true;
    for (int at = 0; ok && at < copy->length - 1;) {
        const TextCode unit = paraText(copy)[at];
        if (unit == kCodeMergeField) {
            const int before = copy->length;
            ok = replaceMergeField(copy, at);
            // Steps over the inserted value, which is not scanned again. A 5-code value shrinks a
            // paragraph of 50 to 43, so the step is 12 - 7 = 5.
            at += kMergeFieldUnits + (copy->length - before);
        } else {
            // Control codes are skipped whole, so units inside them are not taken for a merge
            // field.
            at += isCtrlCode(unit) ? getCodeLength(unit) : 1;
        }
    }
    if (last)
        copy->flags |= kParaPageBreak;
    ok = ok && writePara(copy, false);
    deletePara(scratch, copy, kOwnerNone);
    freeParaNode(scratch, kOwnerNone);
    return ok;
}

bool isNupPrint() {
    if (!g_printOptions.pagesPerSheet)
        return false;
    PageGeometry& geom = g_pageGeom;
    geom.printScaleX = g_printOptions.scaleX;
    geom.printScaleY = g_printOptions.scaleY;
    // The scales and this option stay set in the shared page geometry after the call; the page
    // counts tested below come from loading the setup with them.
    geom.nUpOption = true;
    // The question must not leave an error behind, so the state from before the load is put back.
    const ErrorState saved = g_errorState;
    const bool loaded = loadPageSetup();
    g_errorState = saved;
    return loaded && (geom.pagesAcross > 1 || geom.pagesDown > 1);
}

bool MailMerge::writeMergedFile(const std::string& name) {
    GenOutput out;
    out.name = name;
    makeFullPath(out.name);
    out.temp = replacementNameOf(out.name);
    // The first record must already be current, since nextRecord is called before each further
    // copy: 3 records make one first pass and two second passes. finishGenOutput also runs after a
    // failure and is told of it.
    bool ok = startGenOutput(out, kPassMergeFirst);
    while (ok && nextRecord())
        ok = outputDocChain(kPassMergeSecond);
    return finishGenOutput(out, ok);
}

} // namespace qel

// The replace buffer "a_i.dat": the corrections the user made (a wrong word as a user-dictionary
// record, the word that replaced it, a use counter), sorted by the wrong word, offered first when
// the wrong word comes back, and aged at the write-back so that rarely used ones drop out.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/hangul_fields.h"
#include "lang/spell/dic_release.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/user_dic_words.h"
#include "lang/spell/word_checker.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <unistd.h>

namespace qel {

namespace {

// Keeps the user's corrections in one shared buffer, loaded from its file by the first open and
// written back by the last close. rememberCorrection checks a pair of words, stores it at its
// sorted place and, for Hangul, may fold it with related pairs into one record of lemmas. Lookups
// search by the wrong word, so the records must stay in the order of compareUserRecords.
// findReplaceEntry notes the index it found, and suggestFromReplaceBuffer reads the right word
// through it at once. Ageing happens only while saving. The runs below fix the record's layout, so
// packing and unpacking must visit the fields in this same order.
constexpr LayoutRun kReplaceRecordRuns[] = {{RunKind::Bytes, 2},
                                            {RunKind::Words, kUserWordCodes},
                                            {RunKind::Bytes, kUserCategories + kUserMarks},
                                            {RunKind::Words, kUserWordCodes},
                                            {RunKind::Dwords, 1}};

ReplaceBufferState& buffer() {
    return spellEngine().replaceBuffer;
}

// Stops at kUserWordCodes + 1, so a text that is too long shows as a length above the limit
// without being read to its end.
int lengthOf(const TextCode* text) {
    int n = 0;
    while (text[n] != 0 && n <= kUserWordCodes)
        ++n;
    return n;
}

// A right word that fills the array has no terminating zero, so the array's size must bound the
// scan too.
int rightLength(const ReplaceRecord& r) {
    int n = 0;
    while (n < kUserWordCodes && r.right[static_cast<std::size_t>(n)] != 0)
        ++n;
    return n;
}

// Of one script: Hangul with blanks, English letters with ".", or Hanja alone.
bool isOneScript(const TextCode* text, int n) {
    const auto letter = [](TextCode c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The first code picks the script for the whole text, so the caller must pass at least one
    // code. A text that starts with a blank, a digit or "." picks none and fails.
    const TextCode first = text[0];
    for (int i = 0; i < n; ++i) {
        const TextCode c = text[i];
        const bool fits = hangul::isHangulCode(first) ? hangul::isHangulCode(c) || c == ' '
                          : letter(first)             ? letter(c) || c == '.'
                          : first >= kFirstHanjaCode && !hangul::isHangulCode(first)
                              ? c >= kFirstHanjaCode && !hangul::isHangulCode(c)
                              : false;
        if (!fits)
            return false;
    }
    return true;
}

// The word checker reports nothing in the text.
bool passesOneWordCheck(const TextCode* text, int n) {
    // The text comes with a length, so the copy supplies the terminating zero.
    std::vector<TextCode> copy(text, text + n);
    copy.push_back(0);
    int pos = 0;
    SpellResult result;
    return checkSpellText(copy.data(), pos, &result, 1, true, false) == 0;
}

// Gives the index of the record, or -1 - place when there is none, place being where it would be
// inserted.
int search(const TextCode* key, int n) {
    return searchUserRecords(buffer().records, key, n,
                             [](const ReplaceRecord& r) -> const UserDicRecord& { return r.wrong; });
}

// Ageing: when the buffer was used more than half as often as it has records, or holds more than
// 200, a record stays only when used at least as often as the average, and every counter goes down
// by one (never below 0). Otherwise only records with a negative counter go.
std::vector<ReplaceRecord> agedRecords(const ReplaceBufferState& b, int32_t& hits) {
    const auto count = static_cast<int64_t>(b.records.size());
    std::vector<ReplaceRecord> kept;
    // With counters 0, 1 and 5 and 2 hits, 2 > 3 / 2 starts the ageing: the average is 6 / 3 = 2,
    // so only the last record stays, its counter now 4. The average rounds down, so counters 0, 0
    // and 1 give 0 and all three stay.
    if (b.hits > count / 2 || count > kReplaceAgeingRecords) {
        int64_t sum = 0;
        // A negative counter adds 0 to the sum, so the average is never below 0 and such a record
        // drops out in this branch too.
        for (const ReplaceRecord& r : b.records)
            sum += std::max(r.counter, 0);
        const int64_t average = count > 0 ? sum / count : 0;
        for (ReplaceRecord r : b.records) {
            if (r.counter < average)
                continue;
            r.counter = std::max(r.counter - 1, 0);
            kept.push_back(r);
        }
        // The hits start again from 0 after an ageing; in the other branch they are kept and go on
        // adding up over later saves.
        hits = 0;
    } else {
        for (const ReplaceRecord& r : b.records)
            if (r.counter >= 0)
                kept.push_back(r);
    }
    return kept;
}

bool writeBack(ReplaceBufferState& b) {
    char path[kSpellPathSize];
    if (!getSpellPath(kSlotReplaceBuffer, path))
        return false;
    // Ageing works on copies. The buffer takes over the aged records and hits only once the file
    // is replaced, so after a failure it is unchanged, still marked as changed, and a later save
    // can try again.
    int32_t hits = b.hits;
    const std::vector<ReplaceRecord> kept = agedRecords(b, hits);
    const bool written = replaceFileAtomically(
        path,
        [&](int fd) {
            DicHeader h;
            h.magic = dicMagic(DicKind::ReplaceBuffer);
            h.replaceRecords = static_cast<int32_t>(kept.size());
            h.replaceHits = hits;
            const auto head = packDicHeader(DicKind::ReplaceBuffer, h);
            std::vector<uint8_t> bytes(head.begin(), head.end());
            for (const ReplaceRecord& r : kept) {
                const auto packed = packReplaceRecord(r);
                bytes.insert(bytes.end(), packed.begin(), packed.end());
            }
            return writeFd(fd, bytes.data(), bytes.size());
        },
        0600);
    if (written) {
        b.records = kept;
        b.hits = hits;
        b.changed = false;
    }
    return written;
}

} // namespace

std::array<uint8_t, kReplaceRecordSize> packReplaceRecord(const ReplaceRecord& r) {
    std::array<uint8_t, kReplaceRecordSize> out{};
    RecordPacker p(kReplaceRecordRuns, out);
    p.putByte(r.wrong.lengthFlags).putByte(r.wrong.counts).putWords(r.wrong.word);
    p.putBytes(r.wrong.categories).putBytes(r.wrong.marks).putWords(r.right).putDword(static_cast<uint32_t>(r.counter));
    return out;
}

ReplaceRecord unpackReplaceRecord(std::span<const uint8_t, kReplaceRecordSize> bytes) {
    ReplaceRecord r;
    RecordUnpacker u(kReplaceRecordRuns, bytes);
    r.wrong.lengthFlags = u.getByte();
    r.wrong.counts = u.getByte();
    u.getWords(r.wrong.word);
    u.getBytes(r.wrong.categories);
    u.getBytes(r.wrong.marks);
    u.getWords(r.right);
    r.counter = static_cast<int32_t>(u.getDword());
    return r;
}

// Opens are counted and only the first one loads. A file that does not exist yet is a success with
// an empty buffer, while a failed load sets the count back to 0 so that the next open tries again.
int openReplaceBuffer() {
    ReplaceBufferState& b = buffer();
    if (b.count++ > 0)
        return 0;
    b.records.clear();
    b.changed = false;
    b.hits = 0;
    b.last = -1;
    char path[kSpellPathSize];
    if (!getSpellPath(kSlotReplaceBuffer, path)) {
        b.count = 0;
        return -1;
    }
    if (!fileExists(path))
        return 0;
    DicHeader header;
    const int fd = openDicFile(path, header, DicKind::ReplaceBuffer, nullptr);
    if (fd < 0) {
        b.count = 0;
        return -1;
    }
    // The count is checked against the file's length before anything is allocated for it.
    const int64_t room =
        (getFileLength(fd) - static_cast<int64_t>(kDicHeaderSize)) / static_cast<int64_t>(kReplaceRecordSize);
    bool ok = header.replaceRecords >= 0 && header.replaceRecords <= room;
    std::vector<ReplaceRecord> records;
    // The first short read or unsound record ends the loop and refuses the whole file. The records
    // gather in a local vector, so the buffer stays empty in that case.
    for (int32_t n = 0; ok && n < header.replaceRecords; ++n) {
        std::array<uint8_t, kReplaceRecordSize> bytes{};
        ok = readFd(fd, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
        if (ok) {
            records.push_back(unpackReplaceRecord(bytes));
            ok = isSoundUserRecord(records.back().wrong);
        }
    }
    ::close(fd);
    if (!ok) {
        reportSpellFileError(kErrDamagedDict, path);
        b.count = 0;
        return -1;
    }
    // The file's order is not relied on, since the search needs sorted records; records with equal
    // wrong words keep their order in the file.
    std::stable_sort(records.begin(), records.end(), [](const ReplaceRecord& x, const ReplaceRecord& y) {
        return compareUserRecords(x.wrong, y.wrong) < 0;
    });
    b.records = std::move(records);
    b.hits = std::max(header.replaceHits, 0);
    return 0;
}

// Only the close that matches the first open saves and releases. A close without an open does
// nothing, as the count is tested before it is lowered.
void closeReplaceBuffer() {
    if (buffer().count <= 0 || --buffer().count > 0)
        return;
    // A failed write-back keeps the old file; the records go all the same.
    saveReplaceBuffer();
    releaseReplaceBuffer();
}

// Gives 0 when there was nothing to write or the write succeeded, and -1 when it failed.
int saveReplaceBuffer() {
    ReplaceBufferState& b = buffer();
    return !b.changed || writeBack(b) ? 0 : -1;
}

// Resets the whole state, the open count included, and drops changes that were not saved, so a
// save has to come first.
void releaseReplaceBuffer() {
    buffer() = ReplaceBufferState{};
}

namespace {

std::vector<TextCode> codesOf(const std::array<TextCode, kUserWordCodes>& word, int n) {
    return {word.begin(), word.begin() + n};
}

// Compares only the first n codes of the lemma, its stem; n must not exceed the lemma's length.
bool startsWith(const std::vector<TextCode>& word, const std::vector<TextCode>& lemma, int n) {
    return static_cast<int>(word.size()) >= n && std::equal(lemma.begin(), lemma.begin() + n, word.begin());
}

int storeCorrection(ReplaceRecord record);

// A Hangul correction at index at joins the records that correct words of the same lemma to words
// of the same lemma: all are replaced by one record of the wrong lemma and the right lemma. The
// index of the record that holds the correction.
int groupCorrection(int at) {
    auto& records = buffer().records;
    const ReplaceRecord& fresh = records[static_cast<std::size_t>(at)];
    // These are copies because the records they come from are erased further down.
    const std::vector<TextCode> wrong = codesOf(fresh.wrong.word, fresh.wrong.length());
    const std::vector<TextCode> right = codesOf(fresh.right, rightLength(fresh));
    const std::vector<TextCode> wrongLemma = firstLemma(wrong.data(), static_cast<int>(wrong.size()));
    const std::vector<TextCode> rightLemma = firstLemma(right.data(), static_cast<int>(right.size()));
    if (wrongLemma.empty() || rightLemma.empty())
        return at;
    const int wrongStem = lemmaStemLength(wrongLemma), rightStem = lemmaStemLength(rightLemma);
    // Both words must be their lemma's stem followed by the same ending. With a wrong word of 4
    // codes and a stem of 2, and a right word of 5 and a stem of 3, the last two codes of each
    // must match. Otherwise the correction changes more than the stem and stays a record of its
    // own.
    if (!startsWith(wrong, wrongLemma, wrongStem) || !startsWith(right, rightLemma, rightStem) ||
        !std::equal(wrong.begin() + wrongStem, wrong.end(), right.begin() + rightStem, right.end()))
        return at;
    ReplaceRecord grouped;
    std::vector<TextCode> lemmaText = wrongLemma;
    lemmaText.push_back(0);
    // The last checks that can give up come before anything is erased, so every early return
    // leaves the new record in place at index at. The length test also guards the copy into the
    // fixed array of the right word.
    if (static_cast<int>(rightLemma.size()) > kUserWordCodes ||
        makeUserRecord(lemmaText.data(), grouped.wrong, true, false) != 0)
        return at;
    for (int i = 0; i < grouped.wrong.categoryCount(); ++i)
        grouped.wrong.categories[static_cast<std::size_t>(i)] |= kNonStandardCategory;
    std::copy(rightLemma.begin(), rightLemma.end(), grouped.right.begin());
    std::vector<std::size_t> members = {static_cast<std::size_t>(at)};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ReplaceRecord& r = records[i];
        const std::vector<TextCode> w = codesOf(r.wrong.word, r.wrong.length()), g = codesOf(r.right, rightLength(r));
        // The stem comparisons come first, so the lemma look-ups run only for records that pass
        // them. Both sides must match: the same wrong lemma corrected to another right lemma is
        // not a member.
        if (i != static_cast<std::size_t>(at) && startsWith(w, wrongLemma, wrongStem) &&
            startsWith(g, rightLemma, rightStem) && lemmasContain(w.data(), static_cast<int>(w.size()), wrongLemma) &&
            lemmasContain(g.data(), static_cast<int>(g.size()), rightLemma))
            members.push_back(i);
    }
    // Erasing from the highest index down keeps the remaining ones valid: for members 2, 5 and 7,
    // removing 7 first does not move 5 or 2.
    std::sort(members.rbegin(), members.rend());
    for (const std::size_t i : members) {
        // The grouped record takes over the highest counter among its members, so that merging
        // does not make it age sooner.
        grouped.counter = std::max(grouped.counter, records[i].counter);
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The erasures have shifted the records, so the place is searched anew and the new index
    // returned.
    return storeCorrection(grouped);
}

// Stores the record over one with the same wrong word (counting the hit) or in its place.
int storeCorrection(ReplaceRecord record) {
    ReplaceBufferState& b = buffer();
    b.changed = true;
    const int at = search(record.wrong.word.data(), record.wrong.length());
    if (at >= 0) {
        // An existing record's counter plus one replaces whatever counter the new record brought.
        record.counter = b.records[static_cast<std::size_t>(at)].counter + 1;
        b.records[static_cast<std::size_t>(at)] = record;
        ++b.hits;
        return at;
    }
    // Undoes the coding of a miss: -1 gives place 0 and -4 gives place 3. Inserting there keeps
    // the records sorted.
    const int place = -1 - at;
    b.records.insert(b.records.begin() + place, record);
    return place;
}

} // namespace

// Gives the index of the record that now holds the correction, or -1 when either word is refused.
// All checks come before the store, so a refused pair leaves the buffer untouched.
int rememberCorrection(const TextCode* wrong, const TextCode* right) {
    ReplaceRecord record;
    if (makeUserRecord(wrong, record.wrong, true, true) != 0)
        return -1;
    const int n = lengthOf(right);
    // The test for an empty text must come first, because isOneScript reads the first code.
    if (n == 0 || n > kUserWordCodes || !isOneScript(right, n) || !passesOneWordCheck(right, n))
        return -1;
    // Every category of the wrong word carries the non-standard flag, and findReplaceEntry hands
    // the categories on with it.
    for (int i = 0; i < record.wrong.categoryCount(); ++i)
        record.wrong.categories[static_cast<std::size_t>(i)] |= kNonStandardCategory;
    std::copy_n(right, n, record.right.begin());
    const int at = storeCorrection(record);
    if (!hangul::isHangulCode(record.wrong.word[0]))
        return at;
    return groupCorrection(at);
}

// On a miss neither entry nor last is changed. The index in last holds only until records are
// inserted or erased.
int findReplaceEntry(const TextCode* key, int n, DicEntryInfo& entry) {
    ReplaceBufferState& b = buffer();
    if (b.records.empty() || n <= 0 || n > kUserWordCodes)
        return -1;
    const int at = search(key, n);
    if (at < 0)
        return -1;
    b.last = at;
    const UserDicRecord& r = b.records[static_cast<std::size_t>(at)].wrong;
    entry = DicEntryInfo{};
    entry.source = kFromReplaceBuffer;
    entry.stemLength = static_cast<uint32_t>(r.length());
    entry.categoryCount = r.categoryCount();
    std::copy_n(r.categories.begin(), r.categoryCount(), entry.categories.begin());
    entry.markCount = r.markCount();
    std::copy_n(r.marks.begin(), r.markCount(), entry.marks.begin());
    return at;
}

// Unlike findReplaceEntry, this leaves last alone.
bool isRemembered(const TextCode* codes, int n) {
    return n > 0 && n <= kUserWordCodes && search(codes, n) >= 0;
}

int replaceBufferCount() {
    return static_cast<int>(buffer().records.size());
}

bool suggestFromReplaceBuffer(const TextCode* word) {
    std::vector<TextCode> key;
    // Blanks are left out of the key, so "a b" is looked up as "ab". The bound counts them too and
    // ends the scan of a long text.
    for (int i = 0; word[i] != 0 && i <= kMaxKeyCodes; ++i)
        if (word[i] != ' ')
            key.push_back(word[i]);
    DicEntryInfo entry;
    if (key.empty() || findReplaceEntry(key.data(), static_cast<int>(key.size()), entry) < 0)
        return false;
    const ReplaceRecord& r = buffer().records[static_cast<std::size_t>(buffer().last)];
    // The right word may fill its array, so the terminating zero is added to a copy.
    std::vector<TextCode> text(r.right.begin(), r.right.begin() + rightLength(r));
    text.push_back(0);
    return addSuggestion(kMarkOrdinary, text.data(), nullptr, kMessageRemembered, 0) == 0;
}

} // namespace qel

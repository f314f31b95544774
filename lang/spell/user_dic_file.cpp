// The user dictionary's file "user30.dic": the 56-byte records packed through the record
// serializer, the open of versions 2.0, 1.2 and 1.0 (a damaged record fails it), and the save of
// the permanent records through the one atomic replace.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "lang/spell/dic_release.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/user_dic_words.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qel {

namespace {

// Two single bytes, the codes as 16-bit words, then categories and marks as bytes. packUserRecord
// and unpackUserRecord must take the fields in this same order.
constexpr LayoutRun kUserRecordRuns[] = {
    {RunKind::Bytes, 2}, {RunKind::Words, kUserWordCodes}, {RunKind::Bytes, kUserCategories + kUserMarks}};
constexpr std::size_t kOldUserRecordSize = 40;
constexpr int kOldUserCodes = 6;

UserDicState& user() {
    return spellEngine().userDic;
}

} // namespace

// The counts are four bits wide and can exceed the arrays they describe, so a record from a file
// must pass here before its counts are used for copying.
bool isSoundUserRecord(const UserDicRecord& r) {
    if (r.length() == 0 || r.length() > kUserWordCodes || r.categoryCount() > kUserCategories ||
        r.markCount() > kUserMarks)
        return false;
    // A mark stands between two codes: in a word of four codes the places 1 to 3 are possible,
    // while 0 and 4 are not.
    for (int m = 0; m < r.markCount(); ++m) {
        const int place = r.marks[static_cast<std::size_t>(m)] & kMarkPlaceMask;
        if (place == 0 || place >= r.length())
            return false;
    }
    return true;
}

namespace {

// A version 1.0 record: the first six codes, the categories and marks at their old places.
UserDicRecord unpackOldRecord(const std::array<uint8_t, kOldUserRecordSize>& b) {
    UserDicRecord r;
    r.lengthFlags = b[0];
    r.counts = b[1];
    // Only six codes are read from an old record, so a stored length of 8 becomes 6; the other
    // bits of the byte stay.
    if (r.length() > kOldUserCodes)
        r.lengthFlags = static_cast<uint8_t>((r.lengthFlags & ~kUserLengthMask) | kOldUserCodes);
    for (int i = 0; i < kOldUserCodes; ++i)
        r.word[static_cast<std::size_t>(i)] = loadLe16(&b[2 + 2 * static_cast<std::size_t>(i)]);
    std::copy_n(b.begin() + 26, kUserCategories, r.categories.begin());
    std::copy_n(b.begin() + 36, kUserMarks, r.marks.begin());
    return r;
}

bool readRecords(int fd, const char* version, int count, std::vector<UserDicRecord>& out) {
    const bool v10 = std::strcmp(version, "1.0") == 0;
    for (int n = 0; n < count; ++n) {
        UserDicRecord r;
        if (v10) {
            std::array<uint8_t, kOldUserRecordSize> bytes{};
            if (readFd(fd, bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
                return false;
            // The record's number in the file, counted from 0, takes part in the unscrambling, so
            // the records have to be read in order from the first.
            unscrambleOldUserRecord(bytes, static_cast<uint16_t>(n));
            r = unpackOldRecord(bytes);
        } else {
            std::array<uint8_t, kUserRecordSize> bytes{};
            if (readFd(fd, bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
                return false;
            // Version 2.0 is read with the same call that saveUserDic writes with: scrambling
            // twice under the same number gives the bytes back.
            if (std::strcmp(version, "2.0") == 0)
                scrambleUserRecord(bytes, static_cast<uint16_t>(n));
            else
                unscrambleOldUserRecord(bytes, static_cast<uint16_t>(n));
            r = unpackUserRecord(bytes);
        }
        if (!isSoundUserRecord(r))
            return false;
        // Every record read is permanent. It keeps all its stored categories (those of a word
        // entered with 하다 are two), so that a file read and written again stays the same.
        r.lengthFlags = static_cast<uint8_t>((r.lengthFlags & kUserLengthMask) | kUserPermanent);
        out.push_back(r);
    }
    return true;
}

} // namespace

std::array<uint8_t, kUserRecordSize> packUserRecord(const UserDicRecord& r) {
    std::array<uint8_t, kUserRecordSize> out{};
    RecordPacker p(kUserRecordRuns, out);
    p.putByte(r.lengthFlags).putByte(r.counts).putWords(r.word).putBytes(r.categories).putBytes(r.marks);
    return out;
}

UserDicRecord unpackUserRecord(std::span<const uint8_t, kUserRecordSize> bytes) {
    UserDicRecord r;
    RecordUnpacker u(kUserRecordRuns, bytes);
    r.lengthFlags = u.getByte();
    r.counts = u.getByte();
    u.getWords(r.word);
    u.getBytes(r.categories);
    u.getBytes(r.marks);
    return r;
}

// Opens are counted, and only the first one that finds nothing loaded reads the file. Each
// successful open needs its closeUserDic; a failed one sets the count back to 0.
int openUserDic() {
    UserDicState& d = user();
    if (d.count++ > 0 || d.loaded)
        return 0;
    d.records.clear();
    d.changed = false;
    char path[kSpellPathSize];
    if (!getSpellPath(kSlotUserDic, path)) {
        d.count = 0;
        return -1;
    }
    // No file yet means an empty dictionary, not a failure; the first save creates it.
    if (!fileExists(path)) {
        d.loaded = true;
        return 0;
    }
    DicHeader header;
    char version[4] = {};
    const int fd = openDicFile(path, header, DicKind::User, version);
    if (fd < 0) {
        d.count = 0;
        return -1;
    }
    const bool known = !std::strcmp(version, "2.0") || !std::strcmp(version, "1.2") || !std::strcmp(version, "1.0");
    // Read into a local list, so a record that fails halfway leaves none of its forerunners in the
    // dictionary.
    std::vector<UserDicRecord> records;
    const bool ok = known && readRecords(fd, version, header.recordCount, records);
    ::close(fd);
    if (!ok) {
        reportSpellFileError(kErrDamagedDict, path);
        d.count = 0;
        return -1;
    }
    // The search and storeRecord rely on this order, whatever the order in the file. Records of
    // the same word keep their file order.
    std::stable_sort(records.begin(), records.end(),
                     [](const UserDicRecord& a, const UserDicRecord& b) { return compareUserRecords(a, b) < 0; });
    d.records = std::move(records);
    d.loaded = true;
    return 0;
}

// The last close drops the records only when the engine asks for a reload; otherwise they stay for
// the next open. Changes not saved by then go with them. A surplus close leaves the count at 0.
void closeUserDic() {
    UserDicState& d = user();
    if (d.count > 0)
        --d.count;
    if (d.count == 0 && spellEngine().reload) {
        d.records.clear();
        d.loaded = false;
        d.changed = false;
    }
}

// Resets the open count and the off switch along with the records, and does not save.
void releaseUserDic() {
    user() = UserDicState{};
}

// Returns 0 also when there is nothing to save. After a failure the changed flag stays set, so a
// later call tries again.
int saveUserDic() {
    UserDicState& d = user();
    if (!d.changed)
        return 0;
    char path[kSpellPathSize];
    if (!getSpellPath(kSlotUserDic, path))
        return -1;
    const bool written = replaceFileAtomically(
        path,
        [&d](int fd) {
            // The header's place is kept free at the front, as the number of records is known only
            // after the loop.
            std::vector<uint8_t> bytes(kDicHeaderSize);
            uint16_t written = 0;
            for (const UserDicRecord& r : d.records) {
                if (!r.permanent())
                    continue;
                // The completion bit lives only in memory.
                UserDicRecord stored = r;
                // Cleared in the copy, so the record in memory stays completed, while a record
                // read back is completed again at its first lookup.
                stored.lengthFlags &= static_cast<uint8_t>(~kUserCompleted);
                std::array<uint8_t, kUserRecordSize> packed = packUserRecord(stored);
                // Only written records are numbered: with a temporary word first and two permanent
                // ones after it, these get 0 and 1, the numbers readRecords will count.
                scrambleUserRecord(packed, written++);
                bytes.insert(bytes.end(), packed.begin(), packed.end());
            }
            DicHeader h;
            h.magic = dicMagic(DicKind::User);
            h.recordCount = written;
            const auto head = packDicHeader(DicKind::User, h);
            std::copy(head.begin(), head.end(), bytes.begin());
            return writeFd(fd, bytes.data(), bytes.size());
        },
        0600);
    if (!written)
        return -1;
    // Done only once the new file is in place; after a failed save the temporary Hanja words
    // remain in the Hanja word dictionary.
    dropTemporaryHanjaWords();
    d.changed = false;
    return 0;
}

} // namespace qel

/*
 * Converts quick-correction data between file bytes and memory, in both directions for the pair
 * dictionary and one section at a time for the semi dictionary. Loading runs from loadQcorrDic
 * through readQcorrFile to parseQcorrBytes, which checks the whole image before it fills the
 * dictionary. Saving runs from closeQcorrDic through writeQcorrFile, which sorts a copy, to
 * qcorrFileBytes. Both ends work on g_qcorr, whose changed flag, set for an old format too,
 * decides whether closing writes anything. The text exchange helpers turn bytes into lines, a line
 * into a pair and an entry back into a line.
 */
#include "lang/quick_correct.h"
#include "lang/quick_correct_internal.h"

#include "base/code_conv.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/hangul_fields.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "gfx/graphics.h"
#include "lang/spell/spell_dic_format.h"
#include "lang/spell/spell_engine.h"
#include "storage/config.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace qel {

using namespace quick_correct;

namespace {

// Follows the magic text when a file is written; parseQcorrBytes compares only the text up to the
// version and does not look at these bytes.
constexpr uint8_t kMagicTail[] = {0x1A, 0x11, 0x22, 0x11, 0x12};
constexpr uint8_t kSemiMagicTail[] = {0x1A, 0x11, 0x22, 0x11, 0x22};
constexpr std::string_view kVersionMark = "File v";

// The largest dictionary: the header and as many entries of the current size as its 16-bit count
// can number.
constexpr std::size_t kQcorrFileMax = kQcorrHeaderSize + std::size_t{0xFFFF} * kQcorrEntrySize;

// A text of a read entry: terminated within its field, its length field matching it.
bool isSoundText(const TextCode* text, int field, uint16_t length) {
    // textLength is bounded by the field, so a result equal to the field means no terminator was
    // found. A leading dash is not counted in the stored length: "-ab" has three codes and must
    // carry length 2.
    const int n = textLength(text, field);
    if (n >= field)
        return false;
    return length == n - (n > 0 && text[0] == kDash ? 1 : 0);
}

} // namespace

namespace quick_correct {

// Leaves bytes empty on failure, so a caller never sees the content of an earlier read.
bool readFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::string read;
    if (!readRegularFile(path, maxBytes, read))
        return false;
    bytes.assign(read.begin(), read.end());
    return true;
}

} // namespace quick_correct

// Works on a local entry list and moves it into dic only after every entry has passed, so a bad
// entry late in the file cannot leave half a dictionary behind.
bool parseQcorrBytes(const uint8_t* bytes, std::size_t size, QcorrDic& dic) {
    clearDic(dic);
    if (size < static_cast<std::size_t>(kQcorrHeaderSize))
        return false;
    const std::string_view magic(reinterpret_cast<const char*>(bytes), kQcorrMagicSize);
    // The text before the version must be the current magic's.
    const std::size_t mark = kQcorrMagicText.find(kVersionMark);
    if (magic.substr(0, mark + kVersionMark.size()) != kQcorrMagicText.substr(0, mark + kVersionMark.size()))
        return false;
    // The three characters after "File v" select the layout: "1.0" and "1.5" mean short entries,
    // and any other text is read with the current entry size.
    const std::string_view version = magic.substr(mark + kVersionMark.size(), 3);
    const bool old = version == "1.0" || version == "1.5";
    RecordUnpacker head(recLayout(kLayoutQuickCorrectHead), {bytes, static_cast<std::size_t>(kQcorrHeaderSize)});
    std::array<uint8_t, kQcorrMagicSize> skipped{};
    head.getBytes(skipped);
    const uint16_t count = head.getWord();
    const uint16_t reserved = head.getWord();
    const uint16_t suffixEnd = head.getWord();
    const uint16_t latinEnd = head.getWord();
    const std::size_t entrySize = old ? kQcorrOldEntrySize : kQcorrEntrySize;
    // The ordering suffixEnd <= latinEnd <= count keeps the group bounds inside the list, which
    // the sort below relies on. The size test comes before any entry is touched: 200 current
    // entries need 128 + 200 * 68 = 13728 bytes. Extra bytes at the end are accepted.
    if (!head.ok() || suffixEnd > latinEnd || latinEnd > count ||
        size < kQcorrHeaderSize + entrySize * static_cast<std::size_t>(count))
        return false;
    // Two lengths and two texts fill an entry: 2 * (2 + 11 * 2) = 48 bytes in the old form, 2 * (2
    // + 16 * 2) = 68 in the current one. Short texts leave the last five codes of each array zero.
    const int field = old ? kQcorrOldTextCodes : kQcorrTextCodes;
    std::vector<QcorrEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        RecordUnpacker rec(recLayout(old ? kLayoutQuickCorrectRec : kLayoutQuickCorrectLongRec),
                           {bytes + kQcorrHeaderSize + entrySize * i, entrySize});
        QcorrEntry& e = entries[i];
        e.wrongLength = rec.getWord();
        rec.getWords(std::span<uint16_t>(e.wrong.data(), static_cast<std::size_t>(field)));
        e.rightLength = rec.getWord();
        rec.getWords(std::span<uint16_t>(e.right.data(), static_cast<std::size_t>(field)));
        if (!rec.ok() || !isSoundText(e.wrong.data(), field, e.wrongLength) ||
            !isSoundText(e.right.data(), field, e.rightLength))
            return false;
        const bool suffix = i < suffixEnd;
        // Version 1.0 suffix rules have their codes turned round behind the dash: "-abc" with
        // length 3 becomes "-cba". The length excludes the dash, so the range starts at 1 and ends
        // at 1 + length.
        if (version == "1.0" && suffix && e.right[0] == kDash) {
            std::reverse(e.wrong.begin() + 1, e.wrong.begin() + 1 + e.wrongLength);
            std::reverse(e.right.begin() + 1, e.right.begin() + 1 + e.rightLength);
        }
    }
    dic.entries = std::move(entries);
    dic.suffixEnd = suffixEnd;
    dic.latinEnd = latinEnd;
    dic.reserved = reserved;
    // Reversing the texts changes how they compare, so the suffix rules are sorted again; the
    // other groups keep their file order.
    if (version == "1.0")
        std::stable_sort(dic.entries.begin(), dic.entries.begin() + suffixEnd,
                         [](const QcorrEntry& a, const QcorrEntry& b) { return entryBefore(a, b, true); });
    // An old format counts as a change, so closeQcorrDic writes the list to the user directory in
    // the current format even if nobody edited it.
    dic.changed = old;
    return true;
}

bool readQcorrFile(const std::string& path, QcorrDic& dic) {
    clearDic(dic);
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, kQcorrFileMax, bytes))
        return false;
    return parseQcorrBytes(bytes.data(), bytes.size(), dic);
}

// Tries the user's file, then the installed one, and stops at the first that reads. A missing file
// is skipped without an error. The result is -1 as soon as one file was passed over, even if the
// second one loaded.
int loadQcorrDic() {
    QcorrDic& dic = g_qcorr;
    clearDic(dic);
    dic.unread = ErrorState{};
    for (const std::string& path : {installDir(kDirUser) + kQcorrFileName, installDir(kDirDict) + kQcorrFileName}) {
        if (!fileExists(path))
            continue;
        // A code left by earlier work would otherwise be taken for this file's failure, and the
        // test for a damaged file below depends on starting from kErrNone.
        g_errorState.code = kErrNone;
        if (readQcorrFile(path, dic)) {
            // An older list read in place of a damaged one is not written over it at exit.
            if (dic.unread.code != kErrNone)
                dic.changed = false;
            break;
        }
        // Only the first failure is kept, so with both files unreadable the user's path is the one
        // reported.
        if (dic.unread.code == kErrNone) {
            // A file that opened and was read whole but holds no dictionary is damaged.
            dic.unread = g_errorState;
            if (dic.unread.code == kErrNone)
                dic.unread.code = kErrDamagedFile;
            dic.unread.fileName = path;
        }
    }
    if (dic.unread.code == kErrNone)
        return 0;
    // The pass over the second file reset the global code, so the first failure is put back for
    // the caller.
    g_errorState = dic.unread;
    return -1;
}

// Writes the entries in the order given and does not sort; writeQcorrFile prepares that order. The
// buffer starts zeroed, so header bytes behind the last field are zero.
std::vector<uint8_t> qcorrFileBytes(const QcorrDic& dic) {
    std::vector<uint8_t> bytes(kQcorrHeaderSize + kQcorrEntrySize * dic.entries.size(), 0);
    std::array<uint8_t, kQcorrMagicSize> magic{};
    std::memcpy(magic.data(), kQcorrMagicText.data(), kQcorrMagicText.size());
    std::memcpy(magic.data() + kQcorrMagicText.size(), kMagicTail, sizeof kMagicTail);
    RecordPacker head(recLayout(kLayoutQuickCorrectHead), {bytes.data(), static_cast<std::size_t>(kQcorrHeaderSize)});
    head.putBytes(magic)
        .putWord(static_cast<uint16_t>(dic.entries.size()))
        .putWord(dic.reserved)
        .putWord(dic.suffixEnd)
        .putWord(dic.latinEnd);
    for (std::size_t i = 0; i < dic.entries.size(); ++i) {
        const QcorrEntry& e = dic.entries[i];
        RecordPacker rec(recLayout(kLayoutQuickCorrectLongRec), {bytes.data() + kQcorrHeaderSize + kQcorrEntrySize * i,
                                                                 static_cast<std::size_t>(kQcorrEntrySize)});
        rec.putWord(e.wrongLength).putWords(e.wrong).putWord(e.rightLength).putWords(e.right);
    }
    return bytes;
}

bool writeQcorrFile(const std::string& path, const QcorrDic& dic) {
    // The pairs alone: the loaded semi dictionary stays where it is.
    QcorrDic saved;
    saved.entries = dic.entries;
    saved.suffixEnd = dic.suffixEnd;
    saved.latinEnd = dic.latinEnd;
    saved.reserved = dic.reserved;
    // The file holds the suffix rules in suffix order whatever order the list shows.
    std::stable_sort(saved.entries.begin(), saved.entries.begin() + saved.suffixEnd,
                     [](const QcorrEntry& a, const QcorrEntry& b) { return entryBefore(a, b, true); });
    const std::vector<uint8_t> bytes = qcorrFileBytes(saved);
    // Mode 0600 lets only the owner read and write the list.
    return replaceFileAtomically(
        path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); }, 0600);
}

bool closeQcorrDic() {
    QcorrDic& dic = g_qcorr;
    bool ok = true;
    if (dic.changed) {
        ok = writeQcorrFile(installDir(kDirUser) + kQcorrFileName, dic);
        if (ok)
            dic.changed = false;
    }
    // The dictionary is emptied whether or not the save worked, so the returned flag has to be
    // taken before this point. The last applied entry and the semi section are reset separately.
    clearDic(dic);
    dic.current = QcorrEntry{};
    dic.semi = QcorrSemiDic{};
    return ok;
}

namespace {

std::array<uint8_t, kQcorrSemiMagicSize> semiMagic() {
    std::array<uint8_t, kQcorrSemiMagicSize> magic{};
    std::memcpy(magic.data(), kQcorrSemiMagicText.data(), kQcorrSemiMagicText.size());
    std::memcpy(magic.data() + kQcorrSemiMagicText.size(), kSemiMagicTail, sizeof kSemiMagicTail);
    return magic;
}

} // namespace

// The fields take 54 + 15 * 2 + 5 * 4 = 104 bytes; the rest of the 128 stays zero.
std::array<uint8_t, kQcorrSemiHeaderSize> packQcorrSemiHeader(const QcorrSemiHeader& header) {
    std::array<uint8_t, kQcorrSemiHeaderSize> bytes{};
    RecordPacker head(recLayout(kLayoutQuickCorrectHead2), bytes);
    head.putBytes(semiMagic()).putWords(header.counts);
    for (const uint32_t offset : header.offsets)
        head.putDword(offset);
    return bytes;
}

// The magic is compared over its whole field, tail and zero padding included. The header is
// already filled when that comparison fails, so its values count only if the result is true.
bool unpackQcorrSemiHeader(std::span<const uint8_t> bytes, QcorrSemiHeader& header) {
    header = QcorrSemiHeader{};
    if (bytes.size() < static_cast<std::size_t>(kQcorrSemiHeaderSize))
        return false;
    RecordUnpacker head(recLayout(kLayoutQuickCorrectHead2), bytes.first(kQcorrSemiHeaderSize));
    std::array<uint8_t, kQcorrSemiMagicSize> magic{};
    head.getBytes(magic);
    head.getWords(header.counts);
    for (uint32_t& offset : header.offsets)
        offset = head.getDword();
    return head.ok() && magic == semiMagic();
}

bool parseQcorrSemiBytes(std::span<const uint8_t> bytes, int section, QcorrSemiDic& semi) {
    semi = QcorrSemiDic{};
    // Recorded before any check, so after a failure the section number still tells which one was
    // tried, while usable stays false.
    semi.section = section;
    QcorrSemiHeader header;
    if (section < 0 || section >= kQcorrSemiSections || !unpackQcorrSemiHeader(bytes, header))
        return false;
    const std::size_t s = static_cast<std::size_t>(section);
    const std::size_t indexBytes = std::size_t{header.counts[kQcorrSemiIndexSizeField + s]} * kTrieIndexEntrySize;
    const std::size_t trieBytes = std::size_t{header.counts[kQcorrSemiTrieSizeField + s]} * kTrieNode4Size;
    const std::size_t offset = header.offsets[s];
    // The offset is tested first because the subtraction is unsigned and would wrap for an offset
    // beyond the end. The trie lies directly behind the index: with 400 index bytes and 4000 trie
    // bytes, 4400 must remain from the offset on.
    if (offset > bytes.size() || bytes.size() - offset < indexBytes + trieBytes)
        return false;
    semi.index.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      bytes.begin() + static_cast<std::ptrdiff_t>(offset + indexBytes));
    semi.trie.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset + indexBytes),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + indexBytes + trieBytes));
    scrambleWords(semi.index, kTableKeyNumber);
    scrambleWords(semi.trie, kTableKeyNumber);
    semi.usable = true;
    return true;
}

// Splits at the first bar, so "ab|cd|e" gives "ab" and "cd|e". Both results end with a 0, and an
// empty side is not refused here.
bool parseQcrLine(std::string_view line, std::vector<TextCode>& wrong, std::vector<TextCode>& right) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos)
        return false;
    // Has to stay alive until both halves are converted, since the conversion calls take no code
    // argument themselves.
    JohabScope johab;
    auto convert = [](std::string_view part) {
        const std::string text(part);
        std::vector<TextCode> codes(text.size() + 1, 0);
        const std::size_t n = convStrFromExt(text.c_str(), codes.data(), codes.size());
        codes.resize(n);
        codes.push_back(0);
        return codes;
    };
    wrong = convert(line.substr(0, bar));
    right = convert(line.substr(bar + 1));
    return true;
}

std::string qcrLineOf(int n) {
    if (n < 0 || n >= getQcorrCount())
        return {};
    const QcorrEntry& e = g_qcorr.entries[static_cast<std::size_t>(n)];
    // The longest pair is 15 codes, the bar and 15 codes, 31 in all. The array holds 33 zeroed
    // codes, so the joined text is terminated without an explicit 0.
    std::array<TextCode, 2 * kQcorrTextCodes + 1> pair{};
    int o = 0;
    for (int i = 0; e.wrong[static_cast<std::size_t>(i)]; ++i)
        pair[static_cast<std::size_t>(o++)] = e.wrong[static_cast<std::size_t>(i)];
    pair[static_cast<std::size_t>(o++)] = '|';
    for (int i = 0; e.right[static_cast<std::size_t>(i)]; ++i)
        pair[static_cast<std::size_t>(o++)] = e.right[static_cast<std::size_t>(i)];
    JohabScope johab;
    char bytes[kQcorrQcrTextBytes + 1] = {};
    const std::size_t written = convStrToExt(pair.data(), bytes, sizeof bytes);
    return std::string(bytes, written);
}

std::vector<std::string> splitQcrLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (const char ch : bytes) {
        // The limit is tested before a byte is added: 151 letters give a line of 150 and a line of
        // 1, while a line end right after 150 bytes closes that line once. Empty lines in the
        // middle are kept as empty strings.
        if (ch == '\n' || line.size() >= static_cast<std::size_t>(kQcorrQcrLineBytes)) {
            lines.push_back(line);
            line.clear();
            if (ch == '\n')
                continue;
        }
        // Without the cast, bytes from 128 up would be negative where char is signed and be
        // dropped, which would destroy Johab text. "\r" falls under the limit, so "a|b\r\n" yields
        // "a|b".
        if (static_cast<unsigned char>(ch) >= 32)
            line += ch;
    }
    // Keeps a last line that has no line end.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace qel

// The loanword dictionary: the accepted spelling of foreign words with their variants, looked up by
// the typo generator's candidates in loanword mode.
#include "base/byte_order.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "lang/spell/suggestions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

namespace qel {

namespace {

// Looks a word up in a paged dictionary file and offers what it finds as suggestions. The file
// holds a header, an index with the first key of each page, the pages, and then the data records.
// Opening loads the index; a look-up picks a page from it, scans that page for the key and decodes
// the record its offset leads to. The page read last is kept for the next look-up. English words
// are tried in capitals and then through English spelling suggestions, Hangul words through the
// typo generator.
constexpr std::size_t kMaxLoanKeyBytes = 2 * kMaxLoanCodes;
// A page or index record no larger than this: the reader's own bound on what the header claims.
constexpr std::size_t kMaxLoanBlock = 0x8000;

// A short read counts as a failure. Each read seeks first, so no caller depends on where the last
// one left the file.
bool readAt(int fd, off_t at, uint8_t* out, std::size_t n) {
    return ::lseek(fd, at, SEEK_SET) == at && readFd(fd, out, n) == static_cast<long>(n);
}

// A key that fills its record has no 0 after it and then ends with the record. The span points
// into the record and must not outlive it.
std::span<const uint8_t> keyOf(const std::vector<uint8_t>& record) {
    const auto end = std::find(record.begin(), record.end(), 0);
    return {record.data(), static_cast<std::size_t>(end - record.begin())};
}

// Bytes compare as unsigned values and a prefix sorts before the longer key; the index must be in
// this order for the search in find.
bool lessBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

bool LoanDic::open(const char* path) {
    // Reopening must first drop the keys of the earlier file, since the loop below appends to
    // them.
    close();
    DicHeader header;
    m_fd = openDicFile(path, header, DicKind::Loanword, nullptr);
    if (m_fd < 0)
        return false;
    m_count = header.recordCount;
    m_recordSize = header.recordSize;
    m_pageSize = header.pageSize;
    // These header values size the buffers and the file offsets, so they are checked before either
    // is used.
    if (m_count == 0 || m_recordSize == 0 || m_recordSize > kMaxLoanBlock || m_pageSize < 4 ||
        m_pageSize > kMaxLoanBlock) {
        close();
        return false;
    }
    std::vector<uint8_t> index(static_cast<std::size_t>(m_count) * m_recordSize);
    if (!readAt(m_fd, kDicHeaderSize, index.data(), index.size())) {
        close();
        return false;
    }
    for (int k = 0; k < m_count; ++k) {
        std::vector<uint8_t> record(
            index.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * m_recordSize),
            index.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k + 1) * m_recordSize));
        // Each record is descrambled with its own number, so the index is cut into records first.
        // Position k in the list is also the page number.
        scrambleWords(record, static_cast<uint16_t>(k));
        m_firstKeys.push_back(std::move(record));
    }
    return true;
}

void LoanDic::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 here find refuses every key, and close can be called again without harm.
    m_fd = -1;
    m_count = 0;
    m_firstKeys.clear();
    m_page.clear();
    m_pageInMemory = -1;
}

bool LoanDic::readPage(int page) {
    if (page == m_pageInMemory)
        return true;
    // The buffer is about to be overwritten; were the old number kept, a failed read would leave
    // wrong bytes under it.
    m_pageInMemory = -1;
    m_page.assign(m_pageSize, 0);
    // With 10 index records of 16 bytes and pages of 512, page 2 starts 160 + 1024 bytes after the
    // header.
    const off_t at = static_cast<off_t>(kDicHeaderSize + static_cast<std::size_t>(m_count) * m_recordSize +
                                        static_cast<std::size_t>(page) * m_pageSize);
    if (!readAt(m_fd, at, m_page.data(), m_pageSize))
        return false;
    scrambleWords(m_page, static_cast<uint16_t>(page));
    m_pageInMemory = page;
    return true;
}

// The text counts only when the result is true: a record that fails midway leaves the items
// decoded so far in it.
bool LoanDic::find(std::span<const uint8_t> key, std::vector<TextCode>& text) {
    text.clear();
    if (m_fd < 0 || key.empty() || key.size() > kMaxLoanKeyBytes)
        return false;
    // The last page whose first key is not above the key.
    const auto after = std::upper_bound(
        m_firstKeys.begin(), m_firstKeys.end(), key,
        [](std::span<const uint8_t> k, const std::vector<uint8_t>& record) { return lessBytes(k, keyOf(record)); });
    if (after == m_firstKeys.begin())
        return false;
    // With first keys B, F and M, both F and G give position 2, and so page 1.
    const int page = static_cast<int>(after - m_firstKeys.begin()) - 1;
    if (!readPage(page))
        return false;
    uint32_t offset = 0;
    bool found = false;
    // An entry is a length byte, the key and a three-byte offset, so a key of 5 bytes takes 9. A
    // zero length or the page's end stops the scan.
    for (std::size_t p = 0; p < m_page.size() && m_page[p] != 0 && !found;) {
        const std::size_t length = m_page[p];
        if (p + 1 + length + 3 > m_page.size())
            return false;
        found = length == key.size() &&
                std::equal(key.begin(), key.end(), m_page.begin() + static_cast<std::ptrdiff_t>(p + 1));
        const uint8_t* at = &m_page[p + 1 + length];
        // The offset is little-endian: 34 12 01 in hex gives 0x011234.
        offset = static_cast<uint32_t>(loadLe16(at) | at[2] << 16);
        p += 1 + length + 3;
    }
    if (!found)
        return false;
    std::array<uint8_t, kLoanRecordBytes> record{};
    // Entry offsets count from the end of the last page, not from the start of the file.
    const off_t data =
        static_cast<off_t>(kDicHeaderSize + static_cast<std::size_t>(m_count) * (m_recordSize + m_pageSize));
    if (!readAt(m_fd, data + static_cast<off_t>(offset), record.data(), record.size()))
        return false;
    // A first byte of 0x21 means two spellings, one variant and the two notes, five items in all,
    // joined as "A,B/C/note/note".
    const int spellings = record[0] >> 4, variants = record[0] & 0x0F;
    std::size_t p = 1;
    for (int item = 0; item < spellings + variants + 2; ++item) {
        if (p >= record.size() || p + 1 + record[p] > record.size())
            return false;
        const std::size_t length = record[p];
        std::array<TextCode, kLoanRecordBytes * 2> codes{};
        // An empty item skips the decoder but still gets its separator, so the items after it keep
        // their places.
        const int n = length == 0 ? 0 : decodeSyllPrefix(&record[p + 1], length, codes.data(), codes.size());
        if (n < 0)
            return false;
        p += 1 + length;
        // Spellings and variants are lists joined by ",", the lists and the two notes parted by "/".
        if (item > 0 && item < spellings + variants)
            text.push_back(item == spellings ? '/' : ',');
        else if (item > 0)
            text.push_back('/');
        text.insert(text.end(), codes.begin(), codes.begin() + n);
    }
    return true;
}

// Returns 0 when the dictionary lacks the candidate, otherwise the result of addSuggestion; the
// callers here stop on a negative one.
int tryLoanCandidate(LoanDic& dic, const TextCode* candidate) {
    std::array<uint8_t, 2 * kMaxLoanCodes + 2> key{};
    int n = 0;
    while (candidate[n] != 0 && n < kMaxLoanCodes)
        ++n;
    const int bytes = codesToBytesN(candidate, key.data(), n);
    std::vector<TextCode> text;
    if (!dic.find({key.data(), static_cast<std::size_t>(bytes)}, text) || text.empty())
        return 0;
    text.push_back(0);
    return addSuggestion(kMarkLoanword, text.data(), candidate, kMessageTypo, 0);
}

void suggestLoanwords(const TextCode* word, int length, bool (*poll)()) {
    if (!word || length < 1 || length > kMaxLoanCodes)
        return;
    const bool english =
        std::all_of(word, word + length, [](TextCode c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    const bool hangulOnly = std::all_of(word, word + length, [](TextCode c) { return hangul::isHangulCode(c); });
    if (!english && !hangulOnly)
        return;
    char path[kSpellPathSize];
    if (!getSpellPath(kSlotLoanwordDir, path))
        return;
    const std::string file = std::string(path) + kLoanDicName;
    LoanDic dic;
    if (!dic.open(file.c_str()))
        return;
    // One element longer than the longest word and zero-filled, so the copy is always terminated.
    // Hangul codes go in unchanged.
    std::array<TextCode, kMaxLoanCodes + 1> upper{};
    for (int i = 0; i < length; ++i)
        upper[static_cast<std::size_t>(i)] =
            english && word[i] >= 'a' && word[i] <= 'z' ? word[i] - 'a' + 'A' : word[i];
    if (!english) {
        generateTypos(upper.data(), length, kCandidatePredicate | kCandidateSubstantive, poll, &dic);
        return;
    }
    int before = 0;
    // Called for the count it writes: comparing it before and after the try shows whether the word
    // itself gave a suggestion.
    endSuggestions(before);
    if (tryLoanCandidate(dic, upper.data()) < 0)
        return;
    int after = 0;
    endSuggestions(after);
    std::array<char, kMaxEngWord + 2> ascii{};
    // The length test must come before the copy into ascii, which holds only kMaxEngWord letters
    // and the end.
    if (after > before || length > kMaxEngWord)
        return;
    // The speller gets the word in the case it was written in, not the capitals used for the
    // look-up.
    for (int i = 0; i < length; ++i)
        ascii[static_cast<std::size_t>(i)] = static_cast<char>(word[i]);
    if (suggestEngWords(ascii.data(), poll, nullptr) == 0)
        return;
    for (const EngWord& w : engSuggestions()) {
        std::array<TextCode, kMaxLoanCodes + 1> candidate{};
        for (std::size_t i = 0; i < w.size() && w[i] != 0 && i < kMaxLoanCodes; ++i) {
            const char c = w[i];
            candidate[i] = static_cast<TextCode>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        // Different suggestions can become the same word in capitals, so one already listed is not
        // tried again.
        if (!isSuggested(candidate.data()) && tryLoanCandidate(dic, candidate.data()) < 0)
            return;
    }
}

} // namespace qel

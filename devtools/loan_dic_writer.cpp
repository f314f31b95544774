/*
 * Reads the tab-separated loanword source and turns it into the binary dictionary. readLoanSource
 * fills a list of words, and writeLoanDic packs each word into a record and collects its
 * spellings, variants and origin as sorted byte keys that point to the record. The keys are then
 * cut into fixed-size pages, and the first key of each page goes into an index. The file is laid
 * out as header, index records, key pages and word records, and it is put together in memory and
 * written only when all words have passed the checks.
 */
#include "devtools/loan_dic_writer.h"

#include "base/byte_order.h"
#include "base/unicode_map.h"
#include "devtools/spell_dic_writer.h"
#include "lang/spell/spell_dic_format.h"
#include "lang/spell/suggestions.h"
#include "lang/syll_prefix_code.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace qel::spellwriter {

namespace {

// Empty pieces are kept, so "a", two tabs and "b" give three fields with an empty one in the
// middle. readLoanSource needs this to count its four fields when variants or the note are empty.
std::vector<std::string> split(const std::string& text, char mark) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(mark, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return out;
        from = at + 1;
    }
}

// Empty text must return early: split would give one empty item, which would be counted as a
// spelling or variant.
std::vector<std::vector<TextCode>> listOf(const std::string& text) {
    std::vector<std::vector<TextCode>> out;
    if (text.empty())
        return out;
    for (const std::string& item : split(text, ','))
        out.push_back(utf8ToText(item));
    return out;
}

// The Johab byte string of a key: two bytes a syllable, high first; ASCII letters in capitals.
std::vector<uint8_t> keyBytes(const std::vector<TextCode>& text) {
    std::vector<uint8_t> out;
    for (TextCode c : text) {
        if (c & 0x8000)
            out.push_back(static_cast<uint8_t>(c >> 8));
        const auto low = static_cast<uint8_t>(c);
        // Only single-byte codes are put in capitals. The low byte of a two-byte code may equal a
        // letter: 0x8861 stays 88 61, although 61 alone is "a".
        out.push_back(low >= 'a' && low <= 'z' && !(c & 0x8000) ? static_cast<uint8_t>(low - 'a' + 'A') : low);
    }
    return out;
}

} // namespace

// Appends to `out` and stops at the first bad line, so after a failure `out` still holds the words
// read before it.
bool readLoanSource(const std::string& path, std::vector<LoanWord>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 4 || fields[0].empty()) {
            error = path + ":" + std::to_string(number) + ": four fields, the first not empty, are expected";
            return false;
        }
        LoanWord w;
        w.spellings = listOf(fields[0]);
        w.variants = listOf(fields[1]);
        w.origin = utf8ToText(fields[2]);
        w.note = utf8ToText(fields[3]);
        out.push_back(std::move(w));
    }
    return true;
}

bool writeLoanDic(const std::vector<LoanWord>& words, const std::string& path, std::size_t pageSize,
                  std::string& error) {
    // The word records, each in its 128 bytes at most.
    std::vector<uint8_t> records;
    // The map sorts the keys by unsigned bytes, which gives the page order below.
    std::map<std::vector<uint8_t>, uint32_t> keys;
    for (const LoanWord& w : words) {
        if (w.spellings.empty() || w.spellings.size() > 15 || w.variants.size() > 15) {
            error = "a loanword needs 1 to 15 spellings and at most 15 variants";
            return false;
        }
        // Both counts share one byte, hence the limit of 15: two spellings and three variants give
        // 0x23. The items follow in the order spellings, variants, origin, note, each after its
        // length byte, so the counts tell which item is which.
        std::vector<uint8_t> record{static_cast<uint8_t>(w.spellings.size() << 4 | w.variants.size())};
        std::vector<std::vector<TextCode>> items = w.spellings;
        items.insert(items.end(), w.variants.begin(), w.variants.end());
        items.push_back(w.origin);
        items.push_back(w.note);
        for (const std::vector<TextCode>& item : items) {
            const std::vector<uint8_t> code = encodeSyllPrefix(item);
            if (code.size() > 255) {
                error = "a loanword item is too long";
                return false;
            }
            record.push_back(static_cast<uint8_t>(code.size()));
            record.insert(record.end(), code.begin(), code.end());
        }
        if (record.size() > kLoanRecordBytes || records.size() > 0xFFFFFF) {
            error = "the record of " + textToUtf8(w.spellings[0].data(), w.spellings[0].size()) + " passes 128 bytes";
            return false;
        }
        // Counted from the start of the word records, not of the file. It is stored in three
        // bytes, which is why the check above stops at 0xFFFFFF.
        const auto offset = static_cast<uint32_t>(records.size());
        records.insert(records.end(), record.begin(), record.end());
        std::vector<std::vector<TextCode>> names = items;
        names.resize(names.size() - 1); // the note is no key
        for (const std::vector<TextCode>& name : names) {
            const std::vector<uint8_t> key = keyBytes(name);
            // An empty origin makes no key; a length of 0 would read as the end of a page.
            if (key.empty())
                continue;
            if (key.size() > 2 * kMaxLoanCodes) {
                error = "a loanword key passes 20 codes";
                return false;
            }
            // emplace keeps the first entry, so a key shared by several words leads to the word
            // that comes first in the source.
            keys.emplace(key, offset);
        }
    }
    if (keys.empty()) {
        error = "no loanwords";
        return false;
    }
    // Pages of keys in byte order, each ended by a 0 length.
    std::vector<std::vector<uint8_t>> pages(1), firstKeys;
    std::size_t longest = 0;
    for (const auto& [key, offset] : keys) {
        // Length byte, key and three offset bytes; the extra 1 in the test keeps room for the
        // ending 0. A key of 10 bytes takes 14, so on a 256-byte page it fits while at most 241
        // bytes are used.
        const std::size_t entry = 1 + key.size() + 3;
        if (pages.back().size() + entry + 1 > pageSize)
            pages.emplace_back();
        // Keeps `firstKeys` in step with `pages`, one key for each page, as long as `pageSize` has
        // room for the longest entry and its end mark.
        if (pages.back().empty())
            firstKeys.push_back(key);
        std::vector<uint8_t>& page = pages.back();
        page.push_back(static_cast<uint8_t>(key.size()));
        page.insert(page.end(), key.begin(), key.end());
        page.push_back(static_cast<uint8_t>(offset));
        page.push_back(static_cast<uint8_t>(offset >> 8));
        page.push_back(static_cast<uint8_t>(offset >> 16));
        longest = std::max(longest, key.size());
    }
    // Rounds up to an even size with at least one 0 after the longest key: 7 bytes give 8, 8 bytes
    // give 10.
    const std::size_t recordSize = (longest + 2) & ~std::size_t{1};
    DicHeader header;
    header.magic = dicMagic(DicKind::Loanword);
    header.recordCount = static_cast<uint16_t>(pages.size());
    header.recordSize = static_cast<uint16_t>(recordSize);
    header.pageSize = static_cast<uint16_t>(pageSize);
    const auto head = packDicHeader(DicKind::Loanword, header);
    std::vector<uint8_t> file(head.begin(), head.end());
    for (std::size_t k = 0; k < firstKeys.size(); ++k) {
        std::vector<uint8_t> record = firstKeys[k];
        record.resize(recordSize, 0);
        scrambleWords(record, static_cast<uint16_t>(k));
        file.insert(file.end(), record.begin(), record.end());
    }
    // The pages are numbered from 0 again for the scrambling, apart from the index records, and
    // are padded with zeros first, which supplies the ending 0 length.
    for (std::size_t k = 0; k < pages.size(); ++k) {
        std::vector<uint8_t> page = pages[k];
        page.resize(pageSize, 0);
        scrambleWords(page, static_cast<uint16_t>(k));
        file.insert(file.end(), page.begin(), page.end());
    }
    file.insert(file.end(), records.begin(), records.end());
    // Every record is read as 128 bytes: the last one too.
    file.resize(file.size() + kLoanRecordBytes, 0);
    return writeWholeFile(path, file, error);
}

} // namespace qel::spellwriter

/*
 * Parses dictionary source lines into text codes, builds a masked, compressed file image in memory
 * and writes it out. buildDictFile sorts the entries by key first, because the index blocks need
 * related keys side by side. It then joins the texts into one run of codes, noting where each
 * starts, cuts the run into pages for compressPage and packs the keys into blocks with buildBlock.
 * The file holds the header, pages, page offset table, index blocks, first units of each block and
 * block count, in that order. An empty result means failure, and then nothing is written.
 */
#include "devtools/dict_file_writer.h"

#include "base/byte_order.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/unicode_map.h"
#include "storage/deflater.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <memory>

namespace qel {

namespace {

constexpr LayoutRun kHeaderRuns[] = {{RunKind::Words, 1}, {RunKind::Dwords, 1}, {RunKind::Words, 1}};
// The root and the end mark take two of a block's entries.
constexpr std::size_t kMaxBlockSpan = kDictBlockEntries - 1;

struct KeyedEntry {
    DictKey key;
    uint32_t place = 0;
};

bool keyLess(const DictKey& a, const DictKey& b) {
    return std::lexicographical_compare(a.units.begin(), a.units.begin() + a.count, b.units.begin(),
                                        b.units.begin() + b.count);
}

// The leading key units two keys share as inner nodes of the tree: all but the later key's last.
int sharedInner(const DictKey& before, const DictKey& key) {
    // The last unit of either key is a leaf that holds a place, so it cannot be shared. Units 5 6
    // 7 followed by 5 6 8 share two; 5 6 followed by 5 6 7 share only one, and 6 is written again
    // as an inner node.
    int n = 0;
    while (n < before.count - 1 && n < key.count - 1 &&
           before.units[static_cast<std::size_t>(n)] == key.units[static_cast<std::size_t>(n)])
        ++n;
    return n;
}

std::vector<uint8_t> compressPage(const TextCode* codes, std::size_t n) {
    std::vector<uint8_t> bytes(2 * n);
    for (std::size_t i = 0; i < n; ++i)
        storeLe16(&bytes[2 * i], codes[i]);
    std::vector<uint8_t> stored;
    auto deflater = std::make_unique<deflate::Deflater>([&](const uint8_t* data, std::size_t count) -> long {
        stored.insert(stored.end(), data, data + count);
        return static_cast<long>(count);
    });
    deflater->compress(bytes.data(), bytes.size());
    deflater->finish();
    // XORs four bytes of the deflated stream with the mask, low byte first; the size test covers a
    // stream that ends sooner.
    for (std::size_t i = kDictPageMaskAt; i < kDictPageMaskAt + 4 && i < stored.size(); ++i)
        stored[i] ^= static_cast<uint8_t>(kDictMask32 >> (8 * (i - kDictPageMaskAt)));
    return stored;
}

// One index block of consecutive keys, in pre-order: each key adds the units it does not share
// with the key before it; an inner node's span closes when a later key leaves its subtree.
struct BlockImage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kDictBlockSize);
    uint16_t first[2] = {0, 0};
};

// Entry 0 is the root. An inner node's value is the number of entries in its subtree, itself
// included, so node number plus value is the entry after the subtree; a key's last unit holds its
// place. Keys 5 6 and 5 7 give root, 5, 6, 7, end mark: node 5 at entry 1 gets 4 - 1 = 3, and the
// root gets 4.
BlockImage buildBlock(const std::vector<KeyedEntry>& keys, std::size_t from, std::size_t to) {
    std::vector<uint16_t> units{kDictRootUnit};
    std::vector<uint32_t> values{0};
    std::vector<std::size_t> open; // entry numbers of the inner nodes on the current path
    for (std::size_t k = from; k < to; ++k) {
        const DictKey& key = keys[k].key;
        // A block stands alone, so its first key is written in full even if it shares units with
        // the last key of the block before.
        const int shared = k == from ? 0 : sharedInner(keys[k - 1].key, key);
        while (open.size() > static_cast<std::size_t>(shared)) {
            values[open.back()] = static_cast<uint32_t>(units.size() - open.back());
            open.pop_back();
        }
        for (int i = shared; i < key.count; ++i) {
            units.push_back(key.units[static_cast<std::size_t>(i)]);
            values.push_back(i == key.count - 1 ? keys[k].place : 0);
            if (i < key.count - 1)
                open.push_back(units.size() - 1);
        }
    }
    while (!open.empty()) {
        values[open.back()] = static_cast<uint32_t>(units.size() - open.back());
        open.pop_back();
    }
    values[0] = static_cast<uint32_t>(units.size());
    units.push_back(kDictEndMark);
    values.push_back(0);
    BlockImage image;
    for (std::size_t i = 0; i < units.size(); ++i) {
        storeLe16(&image.bytes[i * kDictEntrySize], units[i]);
        storeLe32(&image.bytes[i * kDictEntrySize + 2], values[i]);
    }
    image.first[0] = keys[from].key.units[0];
    image.first[1] = keys[from].key.units[1];
    return image;
}

} // namespace

namespace {

constexpr TextCode kDictLineEnd = 13;

// The text of a source line with its markup written as codes; false at a code the map lacks.
bool sourceText(std::string_view utf8, DictMode mode, std::vector<TextCode>& out) {
    const TextCode firstMarkup = mode == DictMode::Hangul ? kHangulFirstMarkup : kLatinFirstMarkup;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A carriage return ends a line of the entry.
        if (utf8[i] == '\r') {
            out.push_back(kDictLineEnd);
            ++i;
            continue;
        }
        // Only one or two digits between braces make markup: {7} becomes firstMarkup + 7 and {16}
        // rejects the line, while {} and {123} fall through and are read as plain text.
        const std::size_t close = utf8[i] == '{' ? utf8.find('}', i) : std::string_view::npos;
        if (close != std::string_view::npos && close > i + 1 && close <= i + 3 &&
            std::all_of(utf8.begin() + static_cast<long>(i) + 1, utf8.begin() + static_cast<long>(close),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            const int n = std::stoi(std::string(utf8.substr(i + 1, close - i - 1)));
            if (n > 15)
                return false;
            out.push_back(static_cast<TextCode>(firstMarkup + n));
            i = close + 1;
            continue;
        }
        // In Hangul mode, where a backslash ends a text, a backslash and "n" are a line end.
        if (mode == DictMode::Hangul && utf8.substr(i, 2) == "\\n") {
            out.push_back(kDictLineEnd);
            i += 2;
            continue;
        }
        // Searching from i + 1 takes at least one byte, so a brace or backslash that was no markup
        // passes as text and the loop moves on. The stop characters are ASCII and cannot split a
        // UTF-8 sequence.
        const std::size_t next = std::min({utf8.find_first_of("{\r", i + 1), utf8.find('\\', i + 1), utf8.size()});
        const std::vector<TextCode> codes = utf8ToText(utf8.substr(i, next - i));
        if (std::find(codes.begin(), codes.end(), TextCode(0)) != codes.end())
            return false;
        out.insert(out.end(), codes.begin(), codes.end());
        i = next;
    }
    return true;
}

} // namespace

std::vector<DictSourceEntry> parseDictSource(std::istream& in, DictMode mode, std::string& error) {
    std::vector<DictSourceEntry> entries;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        DictSourceEntry e;
        if (tab == std::string::npos || !sourceText(std::string_view(line).substr(0, tab), mode, e.headword) ||
            !sourceText(std::string_view(line).substr(tab + 1), mode, e.text)) {
            error = "line " + std::to_string(lineNo) + ": no tab, or a character without a code";
            return {};
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<uint8_t> buildDictFile(DictMode mode, std::vector<DictSourceEntry> entries, std::string& error) {
    const TextCode endCode = endCodeOf(mode);
    // Points into entries, so that vector must not grow or move from here on.
    std::vector<std::pair<DictKey, DictSourceEntry*>> sorted;
    for (DictSourceEntry& e : entries) {
        // makeKey gets only a pointer, so the headword needs an end mark; sourceText refuses code
        // 0 inside it.
        e.headword.push_back(0);
        sorted.emplace_back(makeKey(mode, e.headword.data()), &e);
        if (sorted.back().first.count == 0) {
            error = "a headword has no letters that key it";
            return {};
        }
    }
    // Stable, so entries with equal keys keep their source order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    std::vector<KeyedEntry> keys;
    std::vector<TextCode> texts;
    for (auto& [key, entry] : sorted) {
        DictSourceEntry& e = *entry;
        KeyedEntry keyed{key, 0};
        if (e.text.empty() || e.text.back() != endCode)
            e.text.push_back(endCode);
        // Page number in the high 16 bits, offset in the page below, taken before the text is
        // appended: a text that starts 5 codes into the second page gets 0x00010005.
        keyed.place = static_cast<uint32_t>(texts.size() / kDictPageCodes << 16 | texts.size() % kDictPageCodes);
        texts.insert(texts.end(), e.text.begin(), e.text.end());
        keys.push_back(keyed);
    }
    const std::size_t pages = (texts.size() + kDictPageCodes - 1) / kDictPageCodes;
    // A place and the header's last page number both have 16 bits for the page, so 65,536 pages is
    // the limit.
    if (keys.empty() || pages > 0x10000) {
        error = keys.empty() ? "no entries" : "too many pages";
        return {};
    }

    std::vector<uint8_t> file(kDictPagesOffset);
    std::copy(kDictSignature.begin(), kDictSignature.end(), file.begin());
    file[kDictSignature.size()] = 0x1A;
    std::vector<uint32_t> table;
    for (std::size_t p = 0; p < pages; ++p) {
        table.push_back(static_cast<uint32_t>(file.size()));
        const std::size_t from = p * kDictPageCodes;
        const std::vector<uint8_t> stored =
            compressPage(texts.data() + from, std::min(kDictPageCodes, texts.size() - from));
        file.insert(file.end(), stored.begin(), stored.end());
    }
    // One offset more than there are pages, so page p ends where entry p + 1 points, the last page
    // too.
    table.push_back(static_cast<uint32_t>(file.size()));
    const auto tableOffset = static_cast<uint32_t>(file.size());
    for (uint32_t offset : table) {
        uint8_t bytes[4];
        storeLe32(bytes, offset ^ kDictMask32);
        file.insert(file.end(), bytes, bytes + 4);
    }
    // Filled only now that the table's offset is known; the page word holds the count less one.
    RecordPacker header(kHeaderRuns, std::span<uint8_t>(&file[kDictHeaderOffset], kDictHeaderSize));
    header.putWord(kDictMask16).putDword(tableOffset ^ kDictMask32);
    header.putWord(static_cast<uint16_t>((pages - 1) ^ kDictMask16));

    std::vector<BlockImage> blocks;
    std::size_t from = 0;
    while (from < keys.size()) {
        // Counts the root and the first key's units; kMaxBlockSpan keeps one entry free for the
        // end mark. A key of 3 units, then one of 3 sharing 2, make 1 + 3 + 1 = 5. The count uses
        // sharedInner as buildBlock does, and the two must stay in step or a block could overrun.
        std::size_t span = 1 + static_cast<std::size_t>(keys[from].key.count);
        std::size_t to = from + 1;
        while (to < keys.size()) {
            const std::size_t more =
                static_cast<std::size_t>(keys[to].key.count - sharedInner(keys[to - 1].key, keys[to].key));
            if (span + more > kMaxBlockSpan)
                break;
            span += more;
            ++to;
        }
        blocks.push_back(buildBlock(keys, from, to));
        from = to;
    }
    if (blocks.size() > 0x7FFF) {
        error = "too many index blocks";
        return {};
    }
    // The header has no offset for the blocks: they begin where the page table, 4 * (pages + 1)
    // bytes long, ends.
    for (const BlockImage& b : blocks)
        file.insert(file.end(), b.bytes.begin(), b.bytes.end());
    for (const BlockImage& b : blocks) {
        uint8_t pair[4];
        storeLe16(pair, b.first[0]);
        storeLe16(pair + 2, b.first[1]);
        file.insert(file.end(), pair, pair + 4);
    }
    uint8_t count[2];
    storeLe16(count, static_cast<uint16_t>(blocks.size()));
    file.insert(file.end(), count, count + 2);
    return file;
}

bool writeDictFile(const std::string& path, DictMode mode, std::vector<DictSourceEntry> entries, std::string& error) {
    const std::vector<uint8_t> file = buildDictFile(mode, std::move(entries), error);
    if (file.empty())
        return false;
    return replaceFileAtomically(path, [&](int fd) { return writeFd(fd, file.data(), file.size()); });
}

} // namespace qel

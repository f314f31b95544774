#include "devtools/hanja_dic_writer.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/unicode_map.h"
#include "lang/hanja/hanja_dic.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace qel::spellwriter {

namespace {

constexpr int kVersion = 3;
constexpr int kShortest = 1;
constexpr int kMaxBuckets = 255;

struct SourceWord {
    std::vector<TextCode> reading;
    std::vector<TextCode> word;
};

// One bucket: its reading groups in the order they first came.
using Bucket = std::vector<std::pair<std::vector<TextCode>, std::vector<std::vector<TextCode>>>>;

// The highest block number a chain's 16-bit link can name.
constexpr std::size_t kLastLinkedBlock = 0xFFFF;

bool isHanjaText(const std::vector<TextCode>& text) {
    return std::all_of(text.begin(), text.end(), [](TextCode c) { return c >= 0x4000 && c < 0x8000; });
}

bool readWords(const std::string& path, std::vector<SourceWord>& words, HanjaDicStats& stats, std::string& error) {
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        SourceWord w{utf8ToText(line.substr(0, first)), utf8ToText(line.substr(first + 1, second - first - 1))};
        const std::size_t n = w.reading.size();
        // One syllable is the reading table's; other lines mix scripts or lengths.
        if (n < 2 || n > kHanjaLengthCount || w.word.size() != n ||
            !std::all_of(w.reading.begin(), w.reading.end(), [](TextCode c) { return isHangulSyllable(c); }))
            continue;
        if (!isHanjaText(w.word)) {
            ++stats.unmapped;
            continue;
        }
        words.push_back(std::move(w));
    }
    return true;
}

} // namespace

bool writeHanjaDic(const std::string& hanjaTxt, const std::set<std::vector<TextCode>>& known, const std::string& output,
                   HanjaDicStats& stats, std::string& error) {
    std::vector<SourceWord> words;
    if (!readWords(hanjaTxt, words, stats, error))
        return false;
    std::stable_partition(words.begin(), words.end(), [&](const SourceWord& w) { return known.count(w.reading); });
    std::array<int, kHanjaLengthCount> bucketCounts{};
    for (const SourceWord& w : words)
        bucketCounts[w.reading.size() - kShortest] = kMaxBuckets;
    std::array<std::vector<Bucket>, kHanjaLengthCount> buckets;
    for (int i = 0; i < kHanjaLengthCount; ++i)
        buckets[static_cast<std::size_t>(i)].resize(
            static_cast<std::size_t>(bucketCounts[static_cast<std::size_t>(i)]));
    for (const SourceWord& w : words) {
        const int n = static_cast<int>(w.reading.size());
        auto& list = buckets[static_cast<std::size_t>(n - kShortest)];
        Bucket& b =
            list[static_cast<std::size_t>(hashHanjaReading(w.reading.data(), n, static_cast<int>(list.size())))];
        auto group = std::find_if(b.begin(), b.end(), [&](const auto& g) { return g.first == w.reading; });
        if (group == b.end())
            b.push_back({w.reading, {w.word}});
        else
            group->second.push_back(w.word);
    }
    int bucketTotal = 0;
    for (int count : bucketCounts)
        bucketTotal += count;
    // The bucket blocks, then the overflow pool left free for the user's words, then the blocks the
    // buckets' chains continue into: a group that does not fit goes on in the next block of its
    // chain under its reading again, so no word is left out.
    const std::size_t firstChained = 1 + static_cast<std::size_t>(bucketTotal) + kHanjaOverflowBlocks;
    std::vector<uint8_t> file(firstChained * kHanjaBlockSize);
    const auto magic = hanjaDicMagic();
    std::copy(magic.begin(), magic.end(), file.begin());
    file[kHanjaVersionAt] = kVersion;
    for (int i = 0; i < kHanjaLengthCount; ++i)
        file[kHanjaBucketsAt + static_cast<std::size_t>(i)] =
            static_cast<uint8_t>(bucketCounts[static_cast<std::size_t>(i)]);
    std::size_t number = 1;
    for (std::size_t length = 0; length < buckets.size(); ++length) {
        const int n = static_cast<int>(length) + kShortest;
        const int room = kHanjaSlotCodes / n;
        for (const Bucket& b : buckets[length]) {
            std::size_t current = number++;
            int used = 0;
            auto put = [&](const std::vector<TextCode>& codes) {
                uint8_t* at = file.data() + current * kHanjaBlockSize + 4 + 2 * static_cast<std::size_t>(used * n);
                for (TextCode c : codes) {
                    storeLe16(at, c);
                    at += 2;
                }
                storeLe16(file.data() + current * kHanjaBlockSize, static_cast<uint16_t>(++used));
            };
            for (const auto& [reading, list] : b) {
                // The look-up offers this many words of a reading; more would never be seen.
                const std::size_t shown = std::min(list.size(), static_cast<std::size_t>(kHanjaResultCodes / n));
                stats.dropped += static_cast<int>(list.size() - shown);
                for (std::size_t k = 0; k < shown; ++k) {
                    if (k == 0 || used == room) {
                        if (used + 2 > room) {
                            const std::size_t next = file.size() / kHanjaBlockSize;
                            if (next > kLastLinkedBlock) {
                                stats.dropped += static_cast<int>(shown - k);
                                break;
                            }
                            file.resize(file.size() + kHanjaBlockSize);
                            storeLe16(file.data() + current * kHanjaBlockSize + 2, static_cast<uint16_t>(next));
                            current = next;
                            used = 0;
                        }
                        put(reading);
                    }
                    put(list[k]);
                    ++stats.kept;
                }
            }
        }
    }
    storeLe32(file.data() + kHanjaWordCountAt, static_cast<uint32_t>(stats.kept));
    if (!replaceFileAtomically(output, [&](int fd) { return writeFd(fd, file.data(), file.size()); }))
        return error = "cannot write " + output, false;
    return true;
}

} // namespace qel::spellwriter

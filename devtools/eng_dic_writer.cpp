/*
 * Builds the English spelling dictionary as one byte image and writes it to a file. Words are
 * spread over buckets by their first two letters, and each bucket keeps only the remaining
 * letters, sorted by letter code and packed by GroupEncoder so that neighbours share their
 * beginnings. Names go into a section of their own with their capitals kept, unless the same
 * spelling is already a word. The list readers filter and sort the input, and buildEnglishDic
 * joins header, bucket tables, streams and names section. Failures return false with a message in
 * error.
 */
#include "devtools/eng_dic_writer.h"

#include "base/byte_order.h"
#include "devtools/spell_dic_writer.h"
#include "lang/spell/spell_dic_format.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace qel::spellwriter {

namespace {

bool validWord(const std::string& w) {
    return w.size() >= 2 && w.size() <= static_cast<std::size_t>(kEngMaxLetters) &&
           std::all_of(w.begin(), w.end(), [](char c) { return engLetterCode(c) >= 0; });
}

char smallLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string inSmallLetters(std::string w) {
    std::transform(w.begin(), w.end(), w.begin(), smallLetter);
    return w;
}

bool validName(const std::string& w) {
    return validWord(inSmallLetters(w));
}

// Orders by letter code, not by char value. The grouping in encodeEngBucket and the binary search
// in buildNameSection both rely on lists sorted this way.
bool codeLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return engLetterCode(x) < engLetterCode(y); });
}

std::size_t commonPrefix(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

uint8_t plainByte(char c) {
    return static_cast<uint8_t>(engLetterCode(c) + 1);
}
// Depth 0 would give the plain byte; at depth 2 a letter of code 4 becomes 2 * kEngBucketSide + 5.
uint8_t markedByte(int depth, char c) {
    return static_cast<uint8_t>(depth * kEngBucketSide + engLetterCode(c) + 1);
}
uint8_t endByte(char c) {
    return static_cast<uint8_t>(kEngEndFirst + engLetterCode(c));
}

// Writes the words of one group of rests that share their first letter. Each word after the first
// goes back to a length remembered by a depth mark (or goes on from the word before it with a
// deeper mark) and writes the rest of its letters; the places where later words of the group part
// from it get depth marks so that they can go back there. A word that can do neither starts a new
// group.
class GroupEncoder {
public:
    // The constructor does all the work. The rests from begin to end must be sorted and share a
    // first letter. For ed, er, es it writes the group start, a plain e, d marked with depth 1 and
    // a word end; er goes back to length 1 and adds only r with mark 1 and a word end, and es does
    // likewise.
    GroupEncoder(const std::vector<std::string>& rests, std::size_t begin, std::size_t end, std::vector<uint8_t>& out)
        : m_rests(rests), m_end(end), m_out(out) {
        for (std::size_t k = begin; k < end; ++k)
            add(k);
    }

private:
    void startGroup() {
        m_out.push_back(kEngGroupStart);
        m_depth = 0;
        m_word.clear();
    }

    void add(std::size_t k) {
        const std::string& n = m_rests[k];
        std::size_t from = 0;
        int startDepth = 0; // 0: plain letters from a new group
        if (m_started) {
            const std::size_t c = commonPrefix(m_word, n);
            int cut = m_depth;
            // Saved lengths grow with depth, so this finds the deepest place that lies within the
            // letters shared with the word before.
            while (cut >= 1 && m_saved[static_cast<std::size_t>(cut)] > c)
                --cut;
            if (cut >= 1 && m_saved[static_cast<std::size_t>(cut)] == c) {
                startDepth = cut;
            } else if (m_word.size() == c && m_depth < kEngMaxDepth) {
                // The word before is a whole prefix of this one, as ing is of ings: a new depth at
                // its end means only the s is written.
                startDepth = m_depth + 1;
                m_saved[static_cast<std::size_t>(startDepth)] = c;
            } else if (cut >= 1) {
                // No place is saved at the exact length, as happens when the depths run out, so go
                // back further and write the letters between again. With place 1 saved and 3
                // letters shared, two letters repeat.
                startDepth = cut;
            }
            if (startDepth > 0)
                from = m_saved[static_cast<std::size_t>(startDepth)];
        }
        if (startDepth == 0) {
            startGroup();
            m_started = true;
        }
        // The places later words of the group part from this one.
        std::vector<std::size_t> marks;
        // In sorted order a later word shares no more letters with this one than an earlier word
        // does, so the loop can stop at the first that parts at or before the starting place. A
        // later word that begins with this whole word needs no mark; it goes on from the end.
        for (std::size_t m = k + 1; m < m_end; ++m) {
            const std::size_t p = commonPrefix(n, m_rests[m]);
            if (p <= from)
                break;
            if (p < n.size() && (marks.empty() || marks.back() != p))
                marks.push_back(p);
        }
        std::sort(marks.begin(), marks.end());
        marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
        bool lastMarked = false;
        for (std::size_t pos = from; pos < n.size(); ++pos) {
            lastMarked = false;
            if (pos == from && startDepth > 0) {
                m_out.push_back(markedByte(startDepth, n[pos]));
                m_depth = startDepth;
                lastMarked = true;
            } else if (std::binary_search(marks.begin(), marks.end(), pos) && m_depth < kEngMaxDepth) {
                // Once kEngMaxDepth is reached a mark is left out, and the later word starts from
                // a shallower place or a new group.
                ++m_depth;
                m_saved[static_cast<std::size_t>(m_depth)] = pos;
                m_out.push_back(markedByte(m_depth, n[pos]));
                lastMarked = true;
            } else if (pos + 1 == n.size()) {
                m_out.push_back(endByte(n[pos]));
            } else {
                m_out.push_back(plainByte(n[pos]));
            }
        }
        // A marked byte cannot also say that the word ends, and an empty rest has no letter to say
        // it, so both need a separate end byte.
        if (lastMarked || n.size() == from)
            m_out.push_back(kEngWordEnd);
        m_word = n;
    }

    const std::vector<std::string>& m_rests;
    std::size_t m_end;
    std::vector<uint8_t>& m_out;
    std::string m_word;
    bool m_started = false;
    int m_depth = 0;
    // Entry d is the number of letters kept when going back to depth d. Only entries 1 to m_depth
    // are valid, so startGroup need not clear them.
    std::array<std::size_t, kEngMaxDepth + 1> m_saved{};
};

} // namespace

void sortEnglishWords(std::vector<std::string>& words) {
    std::sort(words.begin(), words.end(), codeLess);
    words.erase(std::unique(words.begin(), words.end()), words.end());
}

namespace {

// Calls take with each line of the lists, its CR removed; false with the error when one cannot be read.
template <typename Take>
bool forEachListLine(const std::vector<std::string>& paths, std::string& error, Take take) {
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return error = "cannot read " + path, false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            take(line);
        }
    }
    return true;
}

} // namespace

bool readEnglishWordLists(const std::vector<std::string>& paths, std::vector<std::string>& words, std::string& error) {
    const bool read = forEachListLine(paths, error, [&](std::string& line) {
        for (char& c : line)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        if (validWord(line))
            words.push_back(line);
    });
    if (!read)
        return false;
    sortEnglishWords(words);
    return true;
}

bool readEnglishNameLists(const std::vector<std::string>& paths, std::vector<std::string>& names, std::string& error) {
    if (!forEachListLine(paths, error, [&](const std::string& line) {
            if (validName(line) && !line.ends_with("'s"))
                names.push_back(line);
        }))
        return false;
    // Case counts here, so May and MAY both stay; buildNameSection sorts again by small letters.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return true;
}

// rests must be in codeLess order. split receives the offset of the first group whose first letter
// has code 13 or more, or the stream's size if there is none. A rest of codes 4 3, then one of 14
// 17, puts the split at 3: group start, one plain byte, one end byte.
std::vector<uint8_t> encodeEngBucket(const std::vector<std::string>& rests, uint32_t& split) {
    std::vector<uint8_t> out;
    split = 0;
    bool splitSet = false;
    constexpr int kSplitLetter = 'n' - 'a';
    for (std::size_t begin = 0; begin < rests.size();) {
        // A group: the empty rest alone, else the rests of one first letter.
        std::size_t end = begin + 1;
        if (!rests[begin].empty())
            while (end < rests.size() && !rests[end].empty() && rests[end][0] == rests[begin][0])
                ++end;
        if (!splitSet && !rests[begin].empty() && engLetterCode(rests[begin][0]) >= kSplitLetter) {
            split = static_cast<uint32_t>(out.size());
            splitSet = true;
        }
        GroupEncoder(rests, begin, end, out);
        begin = end;
    }
    if (!splitSet)
        split = static_cast<uint32_t>(out.size());
    return out;
}

namespace {

// The case-kept words' section: the start table and the words, each bucket's in the order of
// their small-letter spelling.
bool buildNameSection(const std::vector<std::string>& words, const std::vector<std::string>& names,
                      std::vector<uint8_t>& section, std::string& error) {
    std::array<std::vector<std::string>, kEngBucketCount> buckets;
    for (const std::string& name : names) {
        if (!validName(name))
            return error = "not a name of the dictionary: " + name, false;
        const std::string small = inSmallLetters(name);
        // Needs words sorted by codeLess, so buildEnglishDic passes a sorted copy. A word is right
        // in every case already, so the name would add nothing.
        if (std::binary_search(words.begin(), words.end(), small, codeLess))
            continue;
        buckets[static_cast<std::size_t>(engBucketOf(small[0], small[1]))].push_back(name);
    }
    std::vector<uint8_t> area;
    section.clear();
    for (std::vector<std::string>& bucket : buckets) {
        // Starts count from the area after the table. An empty bucket has the same start as the
        // next one, and the closing entry gives the last bucket its end.
        appendLe32(section, static_cast<uint32_t>(area.size()));
        std::stable_sort(bucket.begin(), bucket.end(), [](const std::string& a, const std::string& b) {
            return codeLess(inSmallLetters(a), inSmallLetters(b));
        });
        for (const std::string& name : bucket) {
            area.push_back(static_cast<uint8_t>(name.size()));
            area.insert(area.end(), name.begin(), name.end());
        }
    }
    appendLe32(section, static_cast<uint32_t>(area.size()));
    // Without names even the table is dropped, which leaves the names fields of the header unset.
    if (area.empty())
        section.clear();
    else
        section.insert(section.end(), area.begin(), area.end());
    return true;
}

} // namespace

bool buildEnglishDic(const std::vector<std::string>& words, std::vector<uint8_t>& file, std::string& error) {
    return buildEnglishDic(words, {}, file, error);
}

bool buildEnglishDic(const std::vector<std::string>& words, const std::vector<std::string>& names,
                     std::vector<uint8_t>& file, std::string& error) {
    std::array<std::vector<std::string>, kEngBucketCount> rests;
    for (const std::string& w : words) {
        if (!validWord(w))
            return error = "not an English word of the dictionary: " + w, false;
        rests[static_cast<std::size_t>(engBucketOf(w[0], w[1]))].push_back(w.substr(2));
    }
    std::vector<uint8_t> offsets, sizes, splits, streams;
    // Stored offsets are file positions less kEngBucketBase; this is the one where the streams
    // begin.
    const uint32_t firstBucket = static_cast<uint32_t>(kDicHeaderSize + kEngTablesBytes) - kEngBucketBase;
    for (std::size_t b = 0; b < rests.size(); ++b) {
        sortEnglishWords(rests[b]);
        uint32_t split = 0;
        const std::vector<uint8_t> stream = encodeEngBucket(rests[b], split);
        // Size and split are both stored in 16 bits; split never exceeds the size, so one check
        // serves both.
        if (stream.size() > 0xFFFF) {
            // Undoes the bucket number, first code * kEngBucketSide + second code + 1: number 2 *
            // kEngBucketSide + 5 gives codes 2 and 4.
            const std::string name = {engLetterChar(static_cast<int>(b) / kEngBucketSide),
                                      engLetterChar(static_cast<int>(b) % kEngBucketSide - 1)};
            return error = "the bucket \"" + name + "\" holds " + std::to_string(stream.size()) +
                           " bytes, more than 65,535",
                   false;
        }
        appendLe32(offsets, stream.empty() ? 0 : firstBucket + static_cast<uint32_t>(streams.size()));
        appendLe16(sizes, static_cast<uint16_t>(stream.size()));
        appendLe16(splits, static_cast<uint16_t>(split));
        streams.insert(streams.end(), stream.begin(), stream.end());
    }
    std::vector<std::string> sorted = words;
    sortEnglishWords(sorted);
    std::vector<uint8_t> section;
    if (!buildNameSection(sorted, names, section, error))
        return false;
    DicHeader header;
    header.magic = dicMagic(DicKind::English);
    header.dataOffset = static_cast<uint32_t>(kDicHeaderSize);
    if (!section.empty()) {
        // This sum must follow the order in which the parts are joined below, with the section
        // last.
        header.namesOffset = static_cast<uint32_t>(kDicHeaderSize + kEngTablesBytes + streams.size());
        header.namesSize = static_cast<uint32_t>(section.size());
    }
    const auto head = packDicHeader(DicKind::English, header);
    file.assign(head.begin(), head.end());
    for (const auto* part : {&offsets, &sizes, &splits, &streams, &section})
        file.insert(file.end(), part->begin(), part->end());
    return true;
}

bool writeEnglishDic(const std::vector<std::string>& words, const std::vector<std::string>& names,
                     const std::string& path, std::string& error) {
    std::vector<uint8_t> file;
    return buildEnglishDic(words, names, file, error) && writeWholeFile(path, file, error);
}

bool writeEnglishDic(const std::vector<std::string>& words, const std::string& path, std::string& error) {
    return writeEnglishDic(words, {}, path, error);
}

} // namespace qel::spellwriter

/*
 * Turns a tab-separated text source into a supplemental dictionary file, in two steps joined by a
 * SuppDicSource. readSuppSource checks the lines and collects words with their marks and
 * categories; writeSuppDic packs these into the flags and value of Node8 trie words and writes
 * header, nodes and index. The writer does not repeat the reader's checks, so its caller must keep
 * the same limits.
 */
#include "devtools/supp_dic_writer.h"

#include "base/hangul_fields.h"
#include "base/unicode_map.h"
#include "devtools/spell_dic_writer.h"
#include "lang/spell/spell_dic_format.h"
#include "lang/spell/spell_engine.h"

#include <fstream>
#include <sstream>

namespace qel::spellwriter {

namespace {

constexpr uint8_t kMarkRequired = 0x40;
constexpr uint8_t kMarkForbidden = 0x80;
constexpr uint8_t kMarkOptional = 0x00;

bool parseWord(const std::string& text, SuppWord& out) {
    const std::vector<TextCode> codes = utf8ToText(text);
    if (codes.empty())
        return false;
    // The first code decides for the whole word: below 0x80 a full stop is an ordinary letter and
    // a blank or plus rejects the word. A leading blank or plus fails the same way, being below
    // 0x80 itself.
    const bool english = codes[0] < 0x80;
    for (TextCode c : codes) {
        const bool mark = c == ' ' || c == '+' || (c == '.' && !english);
        if (!mark) {
            out.word.push_back(c);
            continue;
        }
        if (english || out.word.empty() || out.marks.size() == 2)
            return false;
        // The position is the number of letters stored so far: a blank after the first letter
        // gives 1 | 0x40 = 0x41.
        out.marks.push_back(static_cast<uint8_t>(out.word.size() | (c == ' '   ? kMarkRequired
                                                                    : c == '+' ? kMarkForbidden
                                                                               : kMarkOptional)));
    }
    return out.word.size() <= static_cast<std::size_t>(kMaxKeyCodes);
}

} // namespace

bool readSuppSource(const std::string& path, SuppDicSource& out, std::string& error) {
    out = SuppDicSource{};
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::string head = line.substr(0, tab);
        const std::string rest = tab == std::string::npos ? "" : line.substr(tab + 1);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // Tested before parsing, so "title" cannot be a word; a later title replaces an earlier
        // one.
        if (head == "title") {
            out.title = utf8ToText(rest);
            if (out.title.empty() || out.title.size() > static_cast<std::size_t>(kSuppTitleCodes))
                return error = where + "a title of 1 to 11 characters", false;
            continue;
        }
        SuppWord w;
        if (!parseWord(head, w))
            return error = where + "a word with marks only between Hangul letters, at most two", false;
        std::istringstream categories(rest);
        for (int c; categories >> c;) {
            if (c < 1 || c > 255)
                return error = where + "a category of 1 to 255", false;
            w.categories.push_back(static_cast<uint8_t>(c));
        }
        // A second mark takes the second category's place in the node value, so two marks with two
        // categories count 3 and are refused. parseWord succeeds only with at least one letter, so
        // word[0] exists.
        if (w.categories.size() + (w.marks.size() == 2 ? 1 : 0) > 2 || (w.word[0] < 0x80 && !w.categories.empty()))
            return error = where + "at most two categories, one with two marks, none for an English word", false;
        out.words.push_back(w);
    }
    if (out.title.empty())
        return error = path + ": no title", false;
    return true;
}

bool writeSuppDic(const SuppDicSource& source, const std::string& path, std::string& error) {
    std::vector<TrieWord> words;
    for (const SuppWord& w : source.words) {
        TrieWord t;
        t.units = w.word;
        // The first mark goes into the flags, position in bits 0-3 and kind in bits 4-5: 0x41
        // becomes 0x11.
        if (!w.marks.empty())
            t.flags = static_cast<uint8_t>((w.marks[0] & 0x0F) | (w.marks[0] >> 6) << 4);
        uint8_t low = w.categories.size() > 0 ? w.categories[0] : 0;
        uint8_t high = w.categories.size() > 1 ? w.categories[1] : 0;
        // The second mark sets bit 7, with its kind in bits 5-6 and position in bits 0-4: 0x83
        // becomes 0xC3.
        if (w.marks.size() == 2)
            high = static_cast<uint8_t>(0x80 | (w.marks[1] & 0x1F) | (w.marks[1] >> 6) << 5);
        t.value = static_cast<uint16_t>(high << 8 | low);
        words.push_back(t);
    }
    BuiltTrie trie;
    if (!buildTrie(TrieForm::Node8, words, trie, error))
        return false;
    DicHeader h;
    h.magic = dicMagic(DicKind::Supplemental);
    h.nodeCount = static_cast<uint16_t>(trie.nodeCount);
    h.indexCount = static_cast<uint16_t>(trie.indexCount);
    std::vector<TextCode> title = source.title;
    title.push_back(0);
    // Sized for kSuppTitleCodes two-byte codes and the terminating zero, so the title must keep
    // that limit.
    std::array<uint8_t, 2 * kSuppTitleCodes + 2> bytes{};
    codesToBytes(title.data(), bytes.data());
    std::copy(bytes.begin(), bytes.end(), h.title.begin());
    const auto head = packDicHeader(DicKind::Supplemental, h);
    std::vector<uint8_t> file(head.begin(), head.end());
    appendTrie(file, trie);
    return writeWholeFile(path, file, error);
}

} // namespace qel::spellwriter

// Writers of the spelling dictionaries' byte formats, on the engine's own format header: the paged
// main dictionary with its information file, the confusable-word dictionary, and the trie tables
// of the three node forms that the other dictionaries are built from.
#pragma once

#include "base/text_code.h"
#include "lang/spell/spell_dic_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::spellwriter {

// What the information file holds for one category of one stem.
struct InfoText {
    int tag = 0; // for replacement forms: the message value
    std::vector<TextCode> text;
    uint8_t category = 0; // for replacement forms in version 1.1: the replacement's category, 0 the word's own
};
struct InfoData {
    std::vector<InfoText> replacements; // stems; the reader attaches the citation ending
    std::vector<InfoText> explanations;
    std::vector<InfoText> notes;
    std::vector<InfoText> partners;
    bool empty() const { return replacements.empty() && explanations.empty() && notes.empty() && partners.empty(); }
};

struct StemItem {
    uint8_t category = 0; // with kNonStandardCategory for a non-standard form
    int level = 0;        // confusable level 0-3
    int info = -1;        // index into MainDicSource::infos, -1 none
};

// A stem of the main dictionary: codes without blanks, spacing marks as the user dictionary holds
// them (code index in bits 0-5, kind in 6-7), its category items.
struct Stem {
    std::vector<TextCode> word;
    std::vector<uint8_t> marks;
    std::vector<StemItem> items;
    bool confusable = false; // the version-1.1 entry flag
};

struct MainDicSource {
    std::vector<Stem> stems; // any order; equal words are merged
    std::vector<InfoData> infos;
    uint32_t id = 0x51454C31;
    uint32_t infoId = 0x51454C31; // the information file's; another drops it at the open
    std::string version = "1.1";
};

// Writes the main dictionary and the information file; false with a message.
bool writeMainDic(const MainDicSource& source, const std::string& dicPath, const std::string& infoPath,
                  std::string& error);

// --- Tries.

enum class TrieForm { Node8, Node14, Node4 };
struct TrieWord {
    std::vector<uint16_t> units; // 16-bit codes, or for Node4 two bytes with the first in the low half
    uint16_t value = 0;          // Node8, Node14: the node value (Node8: capitals are taken from the units)
    uint8_t flags = 0;           // Node8: bits 0-5 of the last node
    bool entryFlag = false;      // Node4
};
struct BuiltTrie {
    std::vector<uint8_t> nodes; // packed, not scrambled
    std::vector<uint8_t> index; // first-character index (Node8, Node14)
    int nodeCount = 0;
    int indexCount = 0;
};
// False with a message when a sibling distance does not fit the form.
bool buildTrie(TrieForm form, std::vector<TrieWord> words, BuiltTrie& out, std::string& error);
// Appends the trie's nodes and then its index to a file, both scrambled as tables.
void appendTrie(std::vector<uint8_t>& file, BuiltTrie& trie);

// The confusable-word dictionary: words with the node flag of their mode.
struct WarnWord {
    std::vector<TextCode> word;
    bool replacementMode = false;
};
bool writeWarnDic(const std::vector<WarnWord>& words, uint16_t entryTag, const std::string& path, std::string& error);

// Writes a whole file through the one atomic replace; false with a message.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace qel::spellwriter

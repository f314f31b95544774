// The English dictionary ("engdic.dic"): the word lists it is made from and the writer of its
// bucket tables and front-coded bucket streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::spellwriter {

// Reads word lists (one word a line, UTF-8 or ASCII): each word lower-cased, kept when it has 2 to
// 25 letters and apostrophes and nothing else. Sorted in the data's letter order, without
// duplicates. False with a message when a file cannot be read.
bool readEnglishWordLists(const std::vector<std::string>& paths, std::vector<std::string>& words, std::string& error);
// Reads the lists of names and abbreviations (one a line) in the case they are written: a word is
// kept when it has 2 to 25 ASCII letters and apostrophes and does not end in "'s" (the checker
// looks a possessive up without it). Sorted, without duplicates. False with a message when a file
// cannot be read.
bool readEnglishNameLists(const std::vector<std::string>& paths, std::vector<std::string>& names, std::string& error);
// Sorts by letter code (the apostrophe after "z") and drops duplicates.
void sortEnglishWords(std::vector<std::string>& words);

// The stream of one bucket: the rests (the words without their two bucket letters) sorted by
// sortEnglishWords, unique. split receives the offset of the group start where the rests from "n"
// on begin (the stream's size when none does).
std::vector<uint8_t> encodeEngBucket(const std::vector<std::string>& rests, uint32_t& split);

// The whole file: header, tables right after it, the buckets, then the case-kept words. Words and
// names must be valid (as readEnglishWordLists and readEnglishNameLists keep them); a name whose
// small-letter spelling is among the words is left out, the word being right in every case. False
// with a message when a bucket passes 65,535 bytes or the file cannot be written.
bool buildEnglishDic(const std::vector<std::string>& words, const std::vector<std::string>& names,
                     std::vector<uint8_t>& file, std::string& error);
bool buildEnglishDic(const std::vector<std::string>& words, std::vector<uint8_t>& file, std::string& error);
bool writeEnglishDic(const std::vector<std::string>& words, const std::vector<std::string>& names,
                     const std::string& path, std::string& error);
bool writeEnglishDic(const std::vector<std::string>& words, const std::string& path, std::string& error);

} // namespace qel::spellwriter

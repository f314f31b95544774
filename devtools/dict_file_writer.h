// The writer of the compressed dictionary files: sorts the headwords by their keys, lays their
// texts out in compressed pages and builds the index blocks, with the masks and key codec the
// reader uses (lang/dict/compressed_dict_format.h).
#pragma once

#include "lang/dict/compressed_dict_format.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace qel {

struct DictSourceEntry {
    std::vector<TextCode> headword;
    std::vector<TextCode> text; // the mode's end code is added when the text does not end with it
};

// Reads a UTF-8 source: one entry a line, the headword, a tab and the text; lines that are empty or
// start with "#" are skipped. In texts "{n}" (n 0 to 15) is the mode's markup code n, and in Hangul
// mode a backslash and "n" are a line end (code 13). Empty with a
// message naming the line in `error` when a line has no tab or a text a code the map lacks.
std::vector<DictSourceEntry> parseDictSource(std::istream& in, DictMode mode, std::string& error);

// The file's bytes; empty with a message in `error` when the entries cannot make a file (none, a
// headword without key letters, more pages than the header counts). A text longer than a page runs
// on through the pages that follow.
std::vector<uint8_t> buildDictFile(DictMode mode, std::vector<DictSourceEntry> entries, std::string& error);

// Builds the file and replaces `path` with it; false with the error code set or `error` filled.
bool writeDictFile(const std::string& path, DictMode mode, std::vector<DictSourceEntry> entries, std::string& error);

} // namespace qel

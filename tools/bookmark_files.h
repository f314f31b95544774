// The bookmark block of a document file (type 1 in the information area after the summary): 38-byte
// records of a name (16 x u16), a kind (u16) and an unused u32, written from a window's table when a
// document or a marked block is saved and read from another document file for its pick list.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qel {

// The entries of the information area's bookmark blocks go into table t (emptied first), at most
// kMaxBookmarks, each name terminated within its 15 codes. False when a block head or a block runs
// past the area; what was read before stays in the table.
bool parseBookmarkBlocks(std::span<const uint8_t> area, int t);
// Reads the bookmark block of a document file into table t; false, with the table empty or holding
// what was read, when the file is not a document or is cut short.
bool readBookmarkBlk(std::string_view path, int t);

} // namespace qel

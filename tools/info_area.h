// The information area of a document file (the blocks after the summary: bookmarks, cross-reference
// targets and others), read from another document for its lists, and its blocks walked record by
// record within the area's bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace qel {

// The information area of a document file; false when the file does not open, is no document of a
// version that has the area, or is shorter than the area it announces.
bool readDocInfoArea(std::string_view path, std::vector<uint8_t>& area);

// Calls visit(record) for each whole record of recordSize bytes in the blocks of that type, until
// it returns false; other blocks are skipped. False when a block head or block runs past the area.
bool forEachInfoRecord(std::span<const uint8_t> area, uint16_t type, std::size_t recordSize,
                       const std::function<bool(const uint8_t*)>& visit);

} // namespace qel

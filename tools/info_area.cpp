/*
 * Loads the blocks after a document's summary into a buffer, then walks that buffer without the
 * file. The length comes from the file header, and a short read empties the buffer. The walk
 * checks each head and length before moving on.
 */
#include "tools/info_area.h"

#include "base/byte_order.h"
#include "base/file_system.h"
#include "storage/doc_format.h"
#include "storage/typed_file.h"

#include <array>
#include <unistd.h>

namespace qel {

namespace {

constexpr std::size_t kBlockHeadSize = 4;

} // namespace

bool readDocInfoArea(std::string_view path, std::vector<uint8_t>& area) {
    area.clear();
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    std::array<uint8_t, kInfoBlockSize> head{};
    const int kind = readFileKindHeader(fd, kFileKindDocV300, 0, head);
    bool ok = kind == kFileKindDocV300 || kind == kFileKindDocV210;
    if (ok) {
        // The length is a 16-bit value, so the area is at most 65535 bytes.
        area.resize(loadLe16(&head[kInfoExtraLength]));
        ok = area.empty() ||
             ::pread(fd, area.data(), area.size(), kExtraBlocksOffset) == static_cast<ssize_t>(area.size());
    }
    ::close(fd);
    if (!ok)
        area.clear();
    return ok;
}

bool forEachInfoRecord(std::span<const uint8_t> area, uint16_t type, std::size_t recordSize,
                       const std::function<bool(const uint8_t*)>& visit) {
    std::size_t at = 0;
    bool visiting = true;
    while (at < area.size()) {
        if (area.size() - at < kBlockHeadSize)
            return false;
        const uint16_t blockType = loadLe16(&area[at]);
        const std::size_t length = loadLe16(&area[at + 2]);
        at += kBlockHeadSize;
        if (length > area.size() - at)
            return false;
        // After visit returns false the remaining blocks are still bounds-checked. Leftover bytes
        // shorter than a record are passed over; recordSize must be above 0 or r would not
        // advance.
        if (blockType == type)
            for (std::size_t r = 0; visiting && r + recordSize <= length; r += recordSize)
                visiting = visit(&area[at + r]);
        at += length;
    }
    return true;
}

} // namespace qel

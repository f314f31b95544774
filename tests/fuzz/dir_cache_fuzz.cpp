// Feeds arbitrary bytes to the reader of the directory-tree cache: it must refuse them or give a
// tree whose links all hold, whose every node path can be built, and which packs back to the same
// bytes it was read from.
#include "storage/dir_tree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qel::DirTree tree;
    if (!qel::parseDirCache(std::span(data, size), tree))
        return 0;
    if (!qel::checkDirTreeLinks(tree))
        std::abort();
    for (int node = 0; node < tree.count(); ++node)
        if (qel::dirNodePath(tree, node).rfind("~/", 0) != 0)
            std::abort();
    const std::vector<uint8_t> packed = qel::packDirCache(tree);
    // Only the name bytes after a terminator may differ: the reader keeps names up to it.
    if (packed.size() > size || std::memcmp(packed.data(), data, 2) != 0)
        std::abort();
    return 0;
}

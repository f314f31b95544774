// Feeds arbitrary bytes to the plain-text importer in every reading mode and code set: the guess
// and the paragraph reader must take any text, every paragraph fits its buffer and becomes a node.
#include "core/para_node.h"
#include "storage/text_import.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the reading flags and the code set.
    const int flags = data[0] & 0x0F;
    const int codeSet = (data[0] >> 4) % 3;
    const std::span<const uint8_t> text(data + 1, size - 1);
    qel::guessTextCode(text);
    qel::MemoryBytes memory{text};
    qel::TextParaReader reader(memory.source(), flags);
    std::array<uint8_t, qel::kTextParaBufSize> buffer{};
    qel::ParaNode* ring = nullptr;
    qel::ParaNode* last = nullptr;
    int tabs = 0;
    int paras = 0;
    while (int count = reader.readTextPara(buffer, tabs)) {
        if (count - 1 > static_cast<int>(flags & qel::kReadTwoByte ? buffer.size() / 2 : buffer.size()))
            __builtin_trap();
        last = qel::makeTextPara(last, flags, codeSet, buffer, count, tabs);
        if (!last)
            break;
        if (!ring)
            ring = last;
        // A paragraph per input byte at most, plus the one an empty text may make.
        if (++paras > static_cast<int>(text.size()) + 1)
            __builtin_trap();
    }
    if (ring)
        qel::freeParaList(ring, qel::kOwnerNone);
    return 0;
}

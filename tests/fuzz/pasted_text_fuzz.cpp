// Feeds arbitrary bytes to the reader of pasted UTF-8 text (conjoining jamo syllables among them):
// no code it gives is 0, and once read, the text written back and read again gives the same codes.
#include "base/unicode_map.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<qel::TextCode> codes = qel::utf8ToText({reinterpret_cast<const char*>(data), size});
    if (codes.size() > size)
        std::abort();
    for (qel::TextCode code : codes)
        if (code == 0)
            std::abort();
    const std::vector<qel::TextCode> once = qel::utf8ToText(qel::textToUtf8(codes.data(), codes.size()));
    const std::vector<qel::TextCode> twice = qel::utf8ToText(qel::textToUtf8(once.data(), once.size()));
    if (once != twice)
        std::abort();
    return 0;
}

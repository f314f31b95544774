// Feeds arbitrary files to the tips loader: every tip it finds starts at a line whose first
// character after blanks is ".", every line of a tip lies inside the bytes without its line end,
// and a picture line gives a lower-case name without blanks.
#include "base/path_parts.h"
#include "lang/tips_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool inside(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qel::TipsFile tips;
    tips.bytes.assign(reinterpret_cast<const char*>(data), size);
    const bool parsed = qel::parseTips(tips.bytes, tips);
    if (parsed != (tips.count() > 0))
        std::abort();
    const std::string_view bytes = tips.bytes;
    for (int i = -1; i <= tips.count(); ++i) {
        if (i >= 0 && i < tips.count()) {
            const std::size_t offset = tips.tipOffsets[static_cast<std::size_t>(i)];
            if (offset == 0 || offset >= size || bytes[offset - 1] != '\n')
                std::abort();
            const std::size_t first = bytes.find_first_not_of(" \t", offset);
            if (first == std::string_view::npos || bytes[first] != '.')
                std::abort();
        }
        const auto lines = qel::tipLines(tips, i);
        if ((i < 0 || i >= tips.count()) && !lines.empty())
            std::abort();
        for (std::string_view line : lines) {
            if (!inside(line, bytes) || line.find_first_of("\r\n") != std::string_view::npos)
                std::abort();
            qel::TipImage image;
            if (!qel::parseTipImage(line, image))
                continue;
            for (char c : image.name)
                if (c == ' ' || c == '\t' || (c >= 'A' && c <= 'Z'))
                    std::abort();
            (void)qel::isPlainFileName(image.name);
        }
    }
    return 0;
}

// Feeds arbitrary bytes to the dictionary window's readers: the first 24 as its settings file
// (a rectangle kept only when it fits the screen), the rest as a pane text of 16-bit codes in
// both key modes, wrapped into a line table and searched (no line may reach past the text's end),
// and as a word for the English stemmer.
#include "lang/dict/compressed_dict_format.h"
#include "lang/dict/eng_stemmer.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/text_view.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qel;
    DictWindowConfig config;
    if (decodeDictConfig(data, size, config) != (size >= kDictConfigSize))
        std::abort();
    if (size >= kDictConfigSize && dictRectFits(config, 640, 400) &&
        (config.left < 0 || config.top < 0 || config.right > 640 || config.bottom > 400))
        std::abort();
    const uint8_t* rest = size >= kDictConfigSize ? data + kDictConfigSize : data;
    const std::size_t restSize = size >= kDictConfigSize ? size - kDictConfigSize : size;
    std::vector<TextCode> text;
    for (std::size_t i = 0; i + 1 < restSize; i += 2)
        text.push_back(static_cast<TextCode>(rest[i] | rest[i + 1] << 8));
    text.push_back(0);
    for (DictMode mode : {DictMode::Latin, DictMode::Hangul}) {
        g_dictModeState.mode = mode;
        pane::TextBrowser view({0, 0}, {200, 120}, 15, nullptr, 20);
        pane::layoutText(view, text.data(), 0);
        const TextCode* end = text.data() + text.size();
        for (int k = 0; k < view.lineCount; ++k) {
            const pane::LineEntry& e = view.lines[k];
            if (e.start < text.data() || e.length < 0 || e.start + e.length >= end)
                std::abort();
        }
        const TextCode pattern[] = {'a', 'b', 0};
        pane::findText(view, pattern);
        pane::wordAtCaret(view);
        pane::foldedPrefix(text.data(), pattern);
    }
    resetDictModeState();
    std::string word(reinterpret_cast<const char*>(rest), restSize);
    std::string stem;
    stemEngWord(
        word, [](std::string_view candidate) { return candidate.size() % 3 == 0; }, stem);
    return 0;
}

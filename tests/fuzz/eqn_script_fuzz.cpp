// Feeds arbitrary scripts to the equation tokenizer, parser, layout and drawing: each must end with a laid-out
// tree or an error number 1-11, never read past the script, the token stream or the node pool. Bytes are
// codes; 0xFF takes the next two bytes as one 16-bit code, so symbols and Hangul occur too.
#include "objects/eqn_layout.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint16_t> script;
    for (std::size_t i = 0; i < size && script.size() < qel::kEqnScriptMax; ++i) {
        uint16_t code = data[i];
        if (code == 0xFF && i + 2 < size) {
            code = static_cast<uint16_t>(data[i + 1] | data[i + 2] << 8);
            i += 2;
        }
        if (code != 0)
            script.push_back(code);
    }
    script.push_back(0);
    static auto parse = std::make_unique<qel::EqnParse>();
    const int error = qel::parseEqnScript(*parse, script.data());
    if (error < 0 || error > 11 || parse->tokens.size() > script.size())
        std::abort();
    if (error == 0) {
        qel::EqnLayout layout;
        layout.pool = &parse->pool;
        layout.tokens = &parse->tokens;
        layout.measure.charWidth = [](void*, qel::TextCode code, int size, int, bool) {
            return size * (code == ' ' ? 36 : 50) / 100;
        };
        qel::layoutEqnVertical(layout, parse->pool.nodes[0].next);
        qel::layoutEqnHorizontal(layout, parse->pool.nodes[0].next);
        qel::EqnCanvas canvas;
        canvas.drawChar = [](void*, qel::TextCode, int, int, int, int, int, bool) {};
        canvas.drawLine = [](void*, int, int, int, int, int) {};
        qel::drawEqnList(layout, canvas, parse->pool.nodes[0].next, 0, 2000);
    }
    return 0;
}

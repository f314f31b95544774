/*
 * Holds the program's settings block, with text field access and a lookup of fields by names known
 * only at run time.
 */
#include "storage/config.h"

#include <algorithm>

namespace qel {

Config g_config;

void resetConfig() {
    g_config = Config{};
}

std::string Config::get(CfgField<CfgKind::Text> field) const {
    const auto* first = body.data() + field.offset;
    const auto* end = std::find(first, first + field.count, uint8_t{0});
    return std::string(first, end);
}

void Config::set(CfgField<CfgKind::Text> field, std::string_view text) {
    auto* first = body.data() + field.offset;
    std::fill_n(first, field.count, uint8_t{0});
    // A 13-byte field takes at most 12 bytes of text, so the zero fill above leaves its last byte
    // as terminator.
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), field.count - 1u), first);
}

const CfgFieldInfo* findCfgFieldByName(std::string_view name) {
    for (const CfgFieldInfo& field : kConfigFields)
        if (field.name == name)
            return &field;
    return nullptr;
}

} // namespace qel

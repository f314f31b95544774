/*
 * Gives each font of a script group a number, its position in that group's list within one global
 * object. Entries are only appended, so a number stays valid until resetFontNames empties the
 * lists. The other calls look up by name or number and check group and index themselves.
 */
#include "render/font_names.h"

#include <cstdio>

namespace qel {

FontNames g_fontNames;

void resetFontNames() {
    g_fontNames = FontNames{};
}

int findFontIndex(std::string_view name, int group) {
    if (group < 0 || group >= kFontGroups)
        return -1;
    const auto& list = g_fontNames.groups[static_cast<std::size_t>(group)];
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int registerMenuFont(int group, std::string_view name, char hotKey) {
    if (group < 0 || group >= kFontGroups || name.empty() || findFontIndex(name, group) >= 0)
        return -1;
    auto& list = g_fontNames.groups[static_cast<std::size_t>(group)];
    // A character shape keeps the index in one byte.
    if (list.size() >= 255)
        return -1;
    list.push_back({std::string(name.substr(0, kFontNameMax)), hotKey});
    return static_cast<int>(list.size()) - 1;
}

// The pointer leads into the list itself, so a later registration in the same group can invalidate
// it.
const char* getFontName(int index, int group) {
    if (group < 0 || group >= kFontGroups || index < 0 || index >= getFontCount(group))
        return nullptr;
    return g_fontNames.groups[static_cast<std::size_t>(group)][static_cast<std::size_t>(index)].name.c_str();
}

int getFontCount(int group) {
    if (group < 0 || group >= kFontGroups)
        return 0;
    return static_cast<int>(g_fontNames.groups[static_cast<std::size_t>(group)].size());
}

// An invalid group fails too, because getFontCount gives 0 for it.
int OpenFont0(int index, int group) {
    if (index < 0 || index >= getFontCount(group)) {
        std::fprintf(stderr, "Invalid font for OpenFont0 : lang = %d, font = %d\n", group, index);
        return 0;
    }
    return 1;
}

void buildFontNameList(int) {}

} // namespace qel

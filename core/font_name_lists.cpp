#include "core/font_name_lists.h"

#include "render/fonts/font_manager.h"

#include <new>

namespace qel {

FontNameLists g_fontNameLists;

void resetFontNameLists() {
    g_fontNameLists = FontNameLists{};
}

void initFontNameLists() {
    resetFontNameLists();
}

int growFontNameList(int group, int count) {
    std::vector<std::string>* list = nullptr;
    if (group == kRepFontList)
        list = &g_fontNameLists.representative;
    else if (group >= 0 && group < kLanguageCount)
        list = &g_fontNameLists.languages[static_cast<std::size_t>(group)];
    if (!list)
        return 0;
    try {
        // The "any" entry comes before the fonts.
        list->reserve(static_cast<std::size_t>(count) + 2);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void buildFontNameList(int group) {
    if (group == kRepFontList) {
        buildRepFontList();
        return;
    }
    if (group < 0 || group >= kLanguageCount)
        return;
    std::vector<std::string> names{""};
    for (int font = 0; font < getFontCount(group); ++font)
        names.emplace_back(getFontName(font, group));
    g_fontNameLists.languages[static_cast<std::size_t>(group)] = std::move(names);
}

void buildRepFontList() {
    std::vector<std::string> names;
    for (const RepFontEntry& entry : g_fontMgr.repFonts)
        names.emplace_back(entry.name.data());
    g_fontNameLists.representative = std::move(names);
}

} // namespace qel

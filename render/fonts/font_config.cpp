/*
 * Turns the text of the font configuration into registered drivers, families, menu fonts and
 * combinations. loadFontConfig finds the text and passes it through one function per section, each
 * of which locates its key and handles the value lines record by record. The order matters: the
 * combinations and the system fonts are looked up with findFontIndex, which knows only names that
 * registerMenuFonts has entered. A missing section or key ends the program, while some single
 * records can be dropped without stopping the start.
 */
#include "render/fonts/font_config.h"

#include "base/error_state.h"
#include "base/fatal_exit.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/font_name_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qel {

using namespace literals;

namespace {

constexpr const char* kInvalidConfig = "Invalid kvofont.int";
constexpr const char* kOutOfMemory = "Out of Memory...";
// The key of the sections that are not divided by language.
constexpr const char* kDosKey = "DOS";

// The record formats of the sections.
constexpr const char* kDriverFormat = "s24s13s80";
// A field's place in a format is the number given to text(): here 0 is the family name, 1 to 4 are
// the style files, and 5 and 6 go to addFontFamily in reverse order.
constexpr const char* kFamilyFormat = "s32s13s13s13s13s24s32";
constexpr const char* kOtherNameFormat = "s32s32";
constexpr const char* kMenuFontFormat = "s32s1";
// Name, hot key, then one font per language, so the font of language n is field n + 2.
constexpr const char* kRepFontFormat = "s32s1s32s32s32s32s32s32s32";
constexpr const char* kBitmapFormat = "s10s32s3";
constexpr const char* kSystemFontFormat = "s32s32s32s32s32s32s32";

// Language names are compared over this many bytes in resident-bitmap records.
constexpr std::size_t kBitmapLanguageNameSize = 10;

// Callers need no test of the result, because a missing section ends the program here; findKey
// does the same for keys.
std::size_t findSection(const std::string& text, const char* name) {
    std::size_t at = findIniSection(text, name);
    if (at == kIniNone)
        fatalExit(kInvalidConfig);
    return at;
}

std::size_t findKey(const std::string& text, std::size_t section, const char* key) {
    std::size_t at = findIniKey(text, section, key);
    if (at == kIniNone)
        fatalExit(kInvalidConfig);
    return at;
}

// Calls handle for every record of a key's value lines.
template <typename Handler>
void forEachRecord(const std::string& text, std::size_t keyAt, const char* format, Handler handle) {
    // One record is reused for all lines, so a handler must copy what it wants to keep.
    IniRecord record;
    // Each call returns where the next one starts. A key without records simply never calls the
    // handler, which is why the callers that need entries count them.
    for (std::size_t pos = keyAt; (pos = parseIniRecord(text, pos, format, record)) != kIniNone;)
        handle(record);
}

// lowerFileName changes its argument in place, so it is given a copy.
std::string lowered(const std::string& name) {
    std::string copy = name;
    lowerFileName(copy);
    return copy;
}

void loadText(std::string& text, const char* configName) {
    struct Place {
        std::string dir;
        std::string name;
    };
    std::vector<Place> places;
    if (configName && configName[0])
        places.push_back({"", configName});
    // The order is the priority: the first place that loads wins and the later ones are not looked
    // at.
    places.push_back({installDir(kDirUser), kFontConfigName});
    places.push_back({installDir(kDirSystem), kFontConfigName});

    const int errorBefore = g_errorState.code;
    bool badHeader = false;
    for (const Place& place : places) {
        int result = loadIniText(text, place.dir, place.name, kFontConfigHeader);
        if (result == kIniLoaded) {
            // Places tried in vain are no error of the user's.
            g_errorState.code = errorBefore;
            return;
        }
        if (result == kIniNoMemory)
            fatalExit(kOutOfMemory);
        // A wrong header does not stop the search, since a later place may still hold a usable
        // file. It is only remembered, to choose the message when none loads.
        if (result == kIniBadHeader)
            badHeader = true;
    }
    if (badHeader)
        fatalExit(kInvalidConfig);
    fatalFileNotFound();
}

void registerDrivers(const std::string& text) {
    std::size_t key = findKey(text, findSection(text, "글꼴드라이버"_jh), kDosKey);
    int registered = 0;
    forEachRecord(text, key, kDriverFormat, [&](const IniRecord& r) {
        // The results are added up, and a total of 0 ends the program.
        registered += addFontDriver(r.text(0).c_str(), lowered(r.text(1)).c_str(), lowered(r.text(2)).c_str());
    });
    if (registered == 0)
        fatalExit("At least 1 font driver is needed.");
}

void defineFamilies(const std::string& text) {
    std::size_t section = findSection(text, "글꼴정의"_jh);
    for (int language = 0; language < kLanguageCount; ++language) {
        std::size_t key = findKey(text, section, kFontLanguageNames[static_cast<std::size_t>(language)]);
        // Counted afresh for each language, so fonts of one cannot make up for another that has
        // none.
        int added = 0;
        forEachRecord(text, key, kFamilyFormat, [&](const IniRecord& r) {
            // The file lists regular, bold, italic, bold italic; styles are numbered regular,
            // italic, bold, bold italic.
            std::string regular = lowered(r.text(1)), bold = lowered(r.text(2)), italic = lowered(r.text(3)),
                        boldItalic = lowered(r.text(4));
            added += addFontFamily(language, r.text(0).c_str(),
                                   {regular.c_str(), italic.c_str(), bold.c_str(), boldItalic.c_str()},
                                   r.text(6).c_str(), r.text(5).c_str());
        });
        if (added == 0)
            fatalExit("At least 1 font is required for each language");
    }
}

void addOtherNames(const std::string& text) {
    std::size_t section = findSection(text, "다른이름"_jh);
    for (int language = 0; language < kLanguageCount; ++language) {
        // The key must exist for every language, but unlike the family lists it may have no
        // records.
        std::size_t key = findKey(text, section, kFontLanguageNames[static_cast<std::size_t>(language)]);
        forEachRecord(text, key, kOtherNameFormat,
                      [&](const IniRecord& r) { addPseudoFont(language, r.text(0).c_str(), r.text(1).c_str()); });
    }
}

void registerMenuFonts(const std::string& text) {
    std::size_t section = findSection(text, "메뉴등록"_jh);
    for (int language = 0; language < kLanguageCount; ++language) {
        std::size_t key = findKey(text, section, kFontLanguageNames[static_cast<std::size_t>(language)]);
        forEachRecord(text, key, kMenuFontFormat, [&](const IniRecord& r) {
            // An empty hot key field gives the character 0. Empty names and duplicates are refused
            // by registerMenuFont, and that alone is no fault.
            registerMenuFont(language, r.text(0).c_str(), static_cast<unsigned char>(r.text(1).c_str()[0]));
        });
        buildFontNameList(language);
        // Asks for the list's size, so what counts is the fonts accepted and not the records read.
        if (getFontCount(language) == 0)
            fatalExit("At least 1 font is required for each language");
    }
}

void collectRepFonts(const std::string& text) {
    std::size_t key = findKey(text, findSection(text, "대표글꼴"_jh), "대표글꼴"_jh);
    std::vector<RepFontEntry>& list = g_fontMgr.repFonts;
    list.clear();
    try {
        forEachRecord(text, key, kRepFontFormat, [&](const IniRecord& r) {
            RepFontEntry entry;
            // A combination that names an unregistered font is left out; only an empty list at the
            // end is fatal.
            if (!makeRepFontEntry(r, entry))
                return;
            // Grows in steps of 16 where push_back alone would pick its own growth: starting
            // without capacity, 20 entries reserve 16 and then 32, and the surplus is offered back
            // after the loop.
            if (list.size() == list.capacity())
                list.reserve(list.size() + 16);
            list.push_back(entry);
        });
        list.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        fatalExit(kOutOfMemory);
    }
    if (list.empty())
        fatalExit("At least 1 representitive font is required");
    buildRepFontList();
}

void preloadResidentBitmaps(const std::string& text) {
    std::size_t key = findKey(text, findSection(text, "상주비트맵"_jh), kDosKey);
    forEachRecord(text, key, kBitmapFormat, [&](const IniRecord& r) {
        BitmapRecord bitmap;
        parseBitmapRecord(r, bitmap);
        // A record with an unknown language is passed over. Only the regular style is loaded
        // ahead.
        if (bitmap.language >= 0)
            preloadFontBitmaps(bitmap.language, bitmap.font.data(), kStyleRegular, bitmap.size);
    });
}

void openSystemFonts(const std::string& text) {
    std::size_t key = findKey(text, findSection(text, "시스템글꼴"_jh), kDosKey);
    IniRecord record;
    // Only the first record is used; it names one font per language in language order, so the
    // language number is also the field number.
    if (parseIniRecord(text, key, kSystemFontFormat, record) == kIniNone)
        fatalExit(kInvalidConfig);
    for (int language = 0; language < kLanguageCount; ++language) {
        const std::string& name = record.text(static_cast<std::size_t>(language));
        int font = findFontIndex(name.c_str(), language);
        if (font < 0 || !OpenFont0(font, language)) {
            char message[160];
            // The number at the end tells the cases apart: -1 means the name is not registered,
            // anything else that the font did not open. snprintf cuts a long text to fit.
            std::snprintf(message, sizeof message, "Cannot open system font %s for %s, %d", name.c_str(),
                          kFontLanguageNames[static_cast<std::size_t>(language)], font);
            fatalExit(message);
        }
    }
}

} // namespace

bool makeRepFontEntry(const IniRecord& record, RepFontEntry& entry) {
    // On a false result the entry may already hold the name and some fonts, so the caller must
    // discard it.
    entry = RepFontEntry{};
    entry.name = makeFontName(record.text(0).c_str());
    entry.hotKey = static_cast<uint8_t>(record.text(1).c_str()[0]);
    for (int language = 0; language < kLanguageCount; ++language) {
        int font = findFontIndex(record.text(static_cast<std::size_t>(language) + 2).c_str(), language);
        if (font < 0)
            return false;
        // Fits in a byte, because a group's list takes at most 255 fonts and the highest index is
        // 254.
        entry.fonts[static_cast<std::size_t>(language)] = static_cast<uint8_t>(font);
    }
    return true;
}

void parseBitmapRecord(const IniRecord& record, BitmapRecord& out) {
    out = BitmapRecord{};
    const std::string& language = record.text(0);
    // Stops at the first match. Names that agree in their first 10 bytes count as equal; without a
    // match the language stays -1.
    for (int i = 0; i < kLanguageCount; ++i)
        if (std::strncmp(language.c_str(), kFontLanguageNames[static_cast<std::size_t>(i)], kBitmapLanguageNameSize) ==
            0) {
            out.language = i;
            break;
        }
    out.font = makeFontName(record.text(1).c_str());
    // Text that does not start with a number gives size 0.
    out.size = std::atoi(record.text(2).c_str());
}

void loadFontConfig(bool withMessages, const char* configName) {
    initFontMgr(withMessages);
    initFontNameLists();
    std::string text;
    loadText(text, configName);
    registerDrivers(text);
    defineFamilies(text);
    addOtherNames(text);
    registerMenuFonts(text);
    collectRepFonts(text);
    preloadResidentBitmaps(text);
    openSystemFonts(text);
    freeIniText(text);
}

} // namespace qel

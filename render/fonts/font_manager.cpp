/*
 * Keeps the registry of font drivers, families and menu fonts for the languages, and measures
 * characters with it. Drivers have to be added before the families that name them;
 * registerMenuFont then gives a name the font number used elsewhere, and OpenFont0 opens the style
 * files. Measuring picks the language from the character code, tries the styles of the font's
 * family, then its fallback families, and scales the width found. The registry lives in g_fontMgr,
 * while scaled widths sit in a cache that is emptied when registration, opening or closing may
 * change an answer.
 */
#include "render/fonts/font_manager.h"

#include "base/fatal_exit.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/font_name_lists.h"
#include "gfx/driver_module.h"
#include "render/fonts/font_file.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_font_drivers.h"

#include <cstdarg>
#include <cstring>
#include <new>

namespace qel {

using namespace literals;

FontMgrState g_fontMgr;

const std::array<const char*, kLanguageCount> kFontLanguageNames = {
    "한글"_jh, "영문"_jh, "한자"_jh, "일어"_jh, "기타외국어"_jh, "특수기호"_jh, "사용자"_jh,
};

namespace {

// Jamo numbers by field value; a medial of -1 is not a syllable vowel.
constexpr std::array<int8_t, 32> kInitialJamo = {20, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr std::array<int8_t, 32> kMedialJamo = {-1, -1, 0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,  9,  10, 11,
                                                -1, 22, 12, 13, 14, 15, 16, 17, 23, 24, 18, 19, 20, 21, 25, 26};
constexpr std::array<int8_t, 32> kFinalJamo = {28, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                               15, 16, 29, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31};

// Scaled advance widths by code, font, attributes, width ratio and size. Measuring text asks for
// the same few thousand widths over and over, and each answer otherwise walks the fallback
// families and divides. Direct-mapped: a collision only costs the walk once more. Anything that
// changes which style file answers for a font, or what it answers, empties the table.
class ScaledWidthCache {
public:
    static constexpr int kMaxSize = (1 << 22) - 1;

    // The entry's key; sizes outside 0..kMaxSize are not kept. The top bit marks a filled entry.
    static uint64_t keyOf(TextCode code, int font, int attributes, int ratio, int size) {
        // From the top: the filled bit, 22 bits of size from bit 40, then a byte each for ratio,
        // attributes and font, and the code below bit 16. The language needs no field, since
        // getCodeLang derives it from the code.
        return uint64_t{1} << 63 | static_cast<uint64_t>(size) << 40 | static_cast<uint64_t>(ratio & 0xFF) << 32 |
               static_cast<uint64_t>(attributes & 0xFF) << 24 | static_cast<uint64_t>(font & 0xFF) << 16 | code;
    }

    bool find(uint64_t key, int* width) const {
        const Entry& entry = m_entries[slotOf(key)];
        // The whole key is compared, so two keys sharing a slot lead to a miss and not to the
        // other's width.
        if (entry.key != key)
            return false;
        *width = entry.width;
        return true;
    }
    void store(uint64_t key, int width) {
        m_entries[slotOf(key)] = {key, width};
        m_empty = false;
    }
    void clear() {
        // Counted even if the table is already empty: the number tells that the fonts changed, not
        // that entries were dropped. m_empty spares refilling 4096 entries on repeated clears, as
        // when many fonts are registered in a row.
        ++m_generation;
        if (!m_empty)
            m_entries.fill(Entry{});
        m_empty = true;
    }
    uint32_t generation() const { return m_generation; }

private:
    // 64 KB: a larger table measured slower, its lookups missing the processor's caches.
    static constexpr int kSlotBits = 12;
    // The zero key of a fresh entry cannot match, because keyOf sets the top bit.
    struct Entry {
        uint64_t key = 0;
        int32_t width = 0;
    };
    static std::size_t slotOf(uint64_t key) {
        // Multiplying carries the key's low bits upwards, so the top 12 bits of the product depend
        // on the code as well as on the size; they select one of 4096 slots.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits));
    }
    std::array<Entry, std::size_t{1} << kSlotBits> m_entries{};
    bool m_empty = true;
    uint32_t m_generation = 0; // counts the times the widths may have changed
};

// One per program: scaled widths are cached once for every document, screen and print job.
ScaledWidthCache g_scaledWidths;

// Null for a language number outside the table; the public functions rely on this as their range
// check.
FontLanguageTable* languageTable(int language) {
    if (language < 0 || language >= kLanguageCount)
        return nullptr;
    return &g_fontMgr.languages[static_cast<std::size_t>(language)];
}

// Compares the full field and not just up to the terminator, so both names must be padded with
// zeros as makeFontName does.
bool sameName(const FontName& a, const FontName& b) {
    return std::memcmp(a.data(), b.data(), kFontNameSize) == 0;
}

// Letters are folded to upper case and digits kept, so 'k' gives 'K'; other keys give 0, meaning
// no hot key.
char upperHotKey(int key) {
    if (key >= 'a' && key <= 'z')
        return static_cast<char>(key - 'a' + 'A');
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return static_cast<char>(key);
    return 0;
}

// The driver releases what it holds for the style, but the FontStyle itself stays with its owner.
// A null style is accepted, and closeTypeface is optional for a driver.
void closeStyle(FontStyle* style) {
    g_scaledWidths.clear();
    if (style && style->driver && style->driver->closeTypeface)
        style->driver->closeTypeface(style);
}

void clearRegistry() {
    g_scaledWidths.clear();
    for (FontLanguageTable& table : g_fontMgr.languages) {
        for (auto& family : table.families)
            for (auto& style : family->styles) {
                // Closing goes through the style's driver, so this has to happen before the
                // drivers are shut down and freed below.
                closeStyle(style.get());
                style.reset();
            }
        // The name entries hold plain pointers to the families, so both go together.
        table = FontLanguageTable{};
    }
    g_fontMgr.repFonts.clear();
    // Drivers are shut down in the reverse of the order they were added.
    for (auto it = g_fontMgr.drivers.rbegin(); it != g_fontMgr.drivers.rend(); ++it)
        if ((*it)->shutDown)
            (*it)->shutDown(it->get());
    g_fontMgr.drivers.clear();
}

FontDriverInit findBuiltinDriver(const char* fileName) {
    // Searched from the newest, so a later registration under the same file name takes precedence.
    for (auto it = g_fontMgr.builtinDrivers.rbegin(); it != g_fontMgr.builtinDrivers.rend(); ++it)
        if (it->fileName == fileName)
            return it->init;
    return nullptr;
}

// Answers from one range in the range's own form: one width for the whole range, one per code, or
// one per combination of jamo groups. False means the range covers the code but holds no width for
// it, and the caller goes on searching.
bool lookUpWidth(const WidthRange& range, TextCode code, int* width) {
    switch (range.kind) {
    case kWidthSingle:
        if (range.widths.empty())
            return false;
        *width = range.widths[0];
        return true;
    case kWidthPerCode: {
        // findStyleCharWidth has already checked that code is not below range.first, so the
        // difference is not negative.
        std::size_t index = static_cast<std::size_t>(code - range.first);
        if (index >= range.widths.size())
            return false;
        *width = range.widths[index];
        return true;
    }
    case kWidthHangul: {
        JamoNumbers jamo = getJamoNumbers(code);
        if (jamo.medial < 0)
            return false;
        // Jamo that share widths share a group number, and a negative group means no width.
        int gi = range.initialGroup[static_cast<std::size_t>(jamo.initial)];
        int gm = range.medialGroup[static_cast<std::size_t>(jamo.medial)];
        int gf = range.finalGroup[static_cast<std::size_t>(jamo.final)];
        if (gi < 0 || gm < 0 || gf < 0 || gm >= range.medialGroups || gf >= range.finalGroups)
            return false;
        // The widths form a three-level table with the final group running fastest. With 3 medial
        // and 2 final groups, gi = 1, gm = 2 and gf = 1 give (1 * 3 + 2) * 2 + 1 = 11. An initial
        // group that is too large is caught by the size test below.
        std::size_t index =
            (static_cast<std::size_t>(gi) * range.medialGroups + static_cast<std::size_t>(gm)) * range.finalGroups +
            static_cast<std::size_t>(gf);
        if (index >= range.widths.size())
            return false;
        *width = range.widths[index];
        return true;
    }
    default:
        return false;
    }
}

} // namespace

FontName makeFontName(const char* name) {
    FontName out{};
    // strncpy fills the rest of the field with zeros, which sameName depends on, and cuts a longer
    // name. A null name gives an all-zero one.
    if (name)
        std::strncpy(out.data(), name, kFontNameSize);
    return out;
}

// Goes further than closeFontMgr, which keeps the list of built-in drivers so that fonts can be
// set up again.
void resetFontMgr() {
    closeFontMgr();
    g_fontMgr.builtinDrivers.clear();
    resetGlyphCache();
}

// Closes whatever was set up before, so it may be called repeatedly. The failures handled here end
// the program through fatalExit instead of being returned. Without messages msgFile stays null and
// logFontMsg does nothing.
void initFontMgr(bool withMessages) {
    closeFontMgr();
    if (withMessages) {
        std::string path = installDir(kDirUser) + "kvofont.msg";
        g_fontMgr.msgFile = openFileStream(path, "w");
    }
    try {
        for (FontLanguageTable& table : g_fontMgr.languages) {
            table.entries.reserve(4);
            table.fonts.reserve(4);
        }
    } catch (const std::bad_alloc&) {
        fatalExit("Out of memory");
    }
    if (!startGlyphCache())
        fatalExit("Out of memory");
    setGlyphCacheBudget(screenGlyphCacheBudget());
    if (initFontFileHandler() != 0)
        fatalExit("Standard font file handler initialization error");
    registerOutlineFontDrivers();
}

void closeFontMgr() {
    // The order matters: the drivers' closing calls run while the font file handler is still up,
    // and the message file goes last so that logging works until then.
    clearRegistry();
    closeFontFileHandler();
    if (g_fontMgr.msgFile) {
        std::fclose(g_fontMgr.msgFile);
        g_fontMgr.msgFile = nullptr;
    }
}

void logFontMsg(const char* format, ...) {
    if (!g_fontMgr.msgFile)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_fontMgr.msgFile, format, args);
    va_end(args);
    // Flushed after each message, so the log is not left in the stream's buffer if the program
    // stops abruptly.
    std::fflush(g_fontMgr.msgFile);
}

// Only notes the initialiser; it runs when addFontDriver is called with the same file name.
void registerBuiltinFontDriver(const char* fileName, FontDriverInit init) {
    g_fontMgr.builtinDrivers.push_back({fileName, init});
}

// The tests depend on their order, each relying on the ranges taken before it. What remains after
// the top two bits is split as: below 0x400 English, 0x400 to 0x1EFF foreign, 0x1F00 to 0x1FFF
// Japanese, 0x2000 to 0x37FF symbols, and 0x3800 upwards user. The space is taken out first, so it
// is measured with the Hangul font.
int getCodeLang(TextCode code) {
    if ((code & 0x8000) != 0 || code == 32)
        return kLangHangul;
    if ((code & 0x4000) != 0)
        return kLangHanja;
    if ((code & 0x3C00) == 0)
        return kLangEnglish;
    if ((code & 0x3F00) == 0x1F00)
        return kLangJapanese;
    if (code <= 0x1EFF)
        return kLangForeign;
    if (code < 0x3800)
        return kLangSymbol;
    return kLangUser;
}

// Splits the code into three five-bit fields below the top bit. 0x8861 has the fields 2, 3 and 1,
// which the tables turn into initial 1, medial 1 and final 0. The medial may be -1, so test it
// before using it as an index.
JamoNumbers getJamoNumbers(TextCode code) {
    return {kInitialJamo[code >> 10 & 0x1F], kMedialJamo[code >> 5 & 0x1F], kFinalJamo[code & 0x1F]};
}

// Returns 1 when the driver is installed and 0 otherwise. The driver joins the list only after its
// initialiser succeeds, so findFontDriver does not find one that failed.
int addFontDriver(const char* name, const char* fileName, const char* path) {
    logFontMsg("Adding font driver %s, file name is %s\n", name, fileName);
    if (findFontDriver(name)) {
        logFontMsg("Font driver with same name is already installed\n");
        return 0;
    }
    std::unique_ptr<FontDriver> driver(new (std::nothrow) FontDriver);
    if (!driver)
        return 0;
    driver->name = makeFontName(name);
    std::size_t length = std::strlen(path);
    if (length >= kFontDriverPathSize) {
        std::memcpy(driver->path.data(), path, kFontDriverPathSize);
    } else {
        std::memcpy(driver->path.data(), path, length);
        // A separator is added unless the path already ends in one: "fonts" is stored as "fonts/",
        // while "fonts/" stays as it is.
        char last = length ? path[length - 1] : '\0';
        if (last != '/' && last != '\\' && last != ':')
            driver->path[length] = '/';
    }

    FontDriverInit init = findBuiltinDriver(fileName);
    void* moduleEntries[5] = {};
    if (!init) {
        // Drivers outside the program would come from a loadable module, which this system
        // cannot load.
        if (loadDriverModule(moduleEntries, fileName, 5, 0) != 0)
            return 0;
        init = reinterpret_cast<FontDriverInit>(moduleEntries[2]);
    }
    const char* error = init ? init(driver.get()) : "no initialiser";
    // An initialiser returns null for success and a message for failure.
    if (error) {
        logFontMsg("Font driver initialization error : %s\n", error);
        unloadDriverModule(moduleEntries);
        return 0;
    }
    try {
        g_fontMgr.drivers.push_back(std::move(driver));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

FontDriver* findFontDriver(const char* name) {
    // The wanted name is cut and padded like the stored ones, so an overlong name still matches
    // the driver registered under it.
    FontName wanted = makeFontName(name);
    for (auto it = g_fontMgr.drivers.rbegin(); it != g_fontMgr.drivers.rend(); ++it)
        if (sameName((*it)->name, wanted))
            return it->get();
    return nullptr;
}

// Records a family with up to four style files, without opening them; OpenFont0 does that on first
// use. Returns 1 on success and 0 when the driver or language is unknown, the name is taken, the
// language is full or memory runs out.
int addFontFamily(int language, const char* name, const std::array<const char*, 4>& styleFiles, const char* baseName,
                  const char* driverName) {
    logFontMsg("Adding font %s, driver = %s\n", name, driverName);
    FontDriver* driver = findFontDriver(driverName);
    if (!driver) {
        logFontMsg("Cannot find font driver\n");
        return 0;
    }
    FontLanguageTable* table = languageTable(language);
    if (!table)
        return 0;
    std::unique_ptr<FontFamily> family(new (std::nothrow) FontFamily);
    if (!family)
        return 0;
    family->name = makeFontName(name);
    // Only a family registered earlier can be found here, so fallback links point backwards and
    // cannot form a loop. If the base is unknown, the link stays null and getNextFallbackFamily
    // goes on with the language's base family.
    if (baseName && baseName[0])
        if (const FontFamilyEntry* base = findFontNameEntry(language, baseName))
            family->fallback = base->family;
    for (int s = 0; s < 4; ++s) {
        const char* file = styleFiles[static_cast<std::size_t>(s)];
        if (!file || !file[0])
            continue;
        std::unique_ptr<FontStyle> style(new (std::nothrow) FontStyle);
        if (!style) {
            logFontMsg("Cannot allocate memory for Typeface descriptor\n");
            // A style that cannot be allocated is left out, and the family is still added with the
            // others.
            continue;
        }
        logFontMsg("\tadding file %s as style %d\n", file, s);
        std::strncpy(style->fileName.data(), file, kStyleFileNameSize);
        style->language = language;
        style->styleNumber = s;
        style->driver = driver;
        family->styles[static_cast<std::size_t>(s)] = std::move(style);
    }
    // The family's number goes into one byte of every glyph key.
    bool added = table->families.size() < static_cast<std::size_t>(kMaxFontsPerLanguage);
    if (added) {
        try {
            // Room is made before addFontName stores a plain pointer to the family. The push_back
            // below then cannot fail and leave an entry pointing at a freed family.
            table->families.reserve(table->families.size() + 1);
        } catch (const std::bad_alloc&) {
            added = false;
        }
    }
    if (!added || !addFontName(language, name, family.get())) {
        logFontMsg("Cannot add font\n");
        return 0;
    }
    family->number = static_cast<int32_t>(table->families.size());
    if (table->families.empty())
        table->base = family.get();
    table->families.push_back(std::move(family));
    return 1;
}

// Gives a name to a family, which may already have others. Returns null if the name is taken. The
// result points into table->entries and goes stale when a later addition makes that vector grow.
const FontFamilyEntry* addFontName(int language, const char* name, FontFamily* family) {
    FontLanguageTable* table = languageTable(language);
    if (!table)
        return nullptr;
    if (findFontNameEntry(language, name)) {
        logFontMsg("Font name is already registered\n");
        return nullptr;
    }
    g_scaledWidths.clear();
    try {
        table->entries.push_back({makeFontName(name), family});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &table->entries.back();
}

// Makes a second name for an existing family: no files are added, and both names share its styles
// and its opened state.
bool addPseudoFont(int language, const char* name, const char* baseName) {
    logFontMsg("Adding pseudo font : language = %d, name = %s, base font = %s\n", language, name, baseName);
    const FontFamilyEntry* base = findFontNameEntry(language, baseName);
    if (!base)
        return false;
    return addFontName(language, name, base->family) != nullptr;
}

// Returns the new font number, which is the position in table->fonts, or -1. Fonts are appended
// and not removed one by one, so a number holds until the registry is cleared.
int registerMenuFont(int language, const char* name, int hotKey) {
    logFontMsg("Registering font : language = %d, name = %s, hot key = %c\n", language, name, hotKey);
    FontLanguageTable* table = languageTable(language);
    if (!table)
        return -1;
    if (findFontIndex(name, language) >= 0) {
        logFontMsg("Font name is already registered\n");
        return -1;
    }
    // The same limit as for families: scaled-width keys also hold the font number in one byte.
    if (table->fonts.size() >= static_cast<std::size_t>(kMaxFontsPerLanguage))
        return -1;
    // A name without a family is tied to the language's base family, so it can be chosen and
    // measured anyway. This fails only if the language has no family yet or the name cannot be
    // added.
    if (!findFontNameEntry(language, name)) {
        if (!table->base || !addFontName(language, name, table->base))
            return -1;
    }
    FontName wanted = makeFontName(name);
    int entry = 0;
    // Needs no end test, since the name was either found or added just above.
    while (!sameName(table->entries[static_cast<std::size_t>(entry)].name, wanted))
        ++entry;
    int number = static_cast<int>(table->fonts.size());
    if (!growFontNameList(language, number))
        return -1;
    g_scaledWidths.clear();
    try {
        table->fonts.push_back({entry, upperHotKey(hotKey)});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return number;
}

void preloadFontBitmaps(int language, const char* name, int styleNumber, int size) {
    int font = findFontIndex(name, language);
    // The font is opened before its style is looked up, because OpenFont0 removes styles whose
    // file cannot be opened.
    if (font < 0 || !OpenFont0(font, language))
        return;
    FontFamily* family = getFontFamily(language, font);
    FontStyle* style = family ? family->styles[static_cast<std::size_t>(styleNumber & 3)].get() : nullptr;
    if (!style || !style->driver->preload)
        return;
    for (std::size_t i = 0; i < style->bitmapSizes.size(); ++i)
        if (style->bitmapSizes[i] == size) {
            style->driver->preload(style, static_cast<int>(i), 1);
            return;
        }
}

int getFontCount(int language) {
    FontLanguageTable* table = languageTable(language);
    return table ? static_cast<int>(table->fonts.size()) : 0;
}

// Searches the menu fonts, not the registered names: a family added by addFontFamily gives -1 here
// until registerMenuFont is called for it.
int findFontIndex(const char* name, int language) {
    FontLanguageTable* table = languageTable(language);
    if (!table || !name)
        return -1;
    for (std::size_t i = 0; i < table->fonts.size(); ++i)
        if (std::strcmp(table->entries[static_cast<std::size_t>(table->fonts[i].entry)].name.data(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

// The text belongs to the name entry, so copy it if it must outlive the next added name or
// clearRegistry. Null for an invalid font or language.
const char* getFontName(int font, int language) {
    FontLanguageTable* table = languageTable(language);
    if (!table || font < 0 || static_cast<std::size_t>(font) >= table->fonts.size())
        return nullptr;
    return table->entries[static_cast<std::size_t>(table->fonts[static_cast<std::size_t>(font)].entry)].name.data();
}

int getFontHotKey(int font, int language) {
    FontLanguageTable* table = languageTable(language);
    if (!table || font < 0 || static_cast<std::size_t>(font) >= table->fonts.size())
        return 0;
    return table->fonts[static_cast<std::size_t>(font)].hotKey;
}

const FontFamilyEntry* findFontNameEntry(int language, const char* name) {
    FontLanguageTable* table = languageTable(language);
    if (!table || !name)
        return nullptr;
    FontName wanted = makeFontName(name);
    for (const FontFamilyEntry& entry : table->entries)
        if (sameName(entry.name, wanted))
            return &entry;
    return nullptr;
}

// A font number out of range falls back to font 0, so stale or foreign numbers still get a family.
// Null if the language is invalid or has no menu fonts.
FontFamily* getFontFamily(int language, int font) {
    FontLanguageTable* table = languageTable(language);
    if (!table || table->fonts.empty())
        return nullptr;
    if (font < 0 || static_cast<std::size_t>(font) >= table->fonts.size())
        font = 0;
    return table->entries[static_cast<std::size_t>(table->fonts[static_cast<std::size_t>(font)].entry)].family;
}

// Steps to the family's own fallback or, without one, to the language's base family, where the
// walk ends. Fallbacks were registered earlier than the families naming them, so a loop over this
// function comes to an end.
FontFamily* getNextFallbackFamily(int language, const FontFamily* family) {
    FontLanguageTable* table = languageTable(language);
    if (!table || !family || family == table->base)
        return nullptr;
    return family->fallback ? family->fallback : table->base;
}

// The result says whether the font number is valid, not whether its files opened. Opens the family
// and the chain of its own fallback links; the language's base family is included only if it lies
// on that chain.
bool OpenFont0(int font, int language) {
    FontLanguageTable* table = languageTable(language);
    if (!table || font < 0 || static_cast<std::size_t>(font) >= table->fonts.size()) {
        logFontMsg("Invalid font for OpenFont0 : lang = %d, font = %d\n", language, font);
        return false;
    }
    for (FontFamily* family = getFontFamily(language, font); family; family = family->fallback) {
        // An opened family is passed over but the walk goes on, as its fallbacks may still be
        // closed.
        if (family->opened)
            continue;
        // Cleared before opening, since the style files about to be read can change which width is
        // found.
        g_scaledWidths.clear();
        for (std::size_t s = 0; s < family->styles.size(); ++s) {
            FontStyle* style = family->styles[s].get();
            if (!style)
                continue;
            logFontMsg("Opening font : family = %s, style = %d, file = %s\n", family->name.data(), static_cast<int>(s),
                       style->fileName.data());
            // A driver without openFontFile is handled like a failed opening, with code 99.
            int result = style->driver->openFontFile ? style->driver->openFontFile(style, family->name.data()) : 99;
            if (result != 0) {
                logFontMsg("Cannot open font error code = %d\n", result);
                closeStyle(style);
                // Dropping the style lets later lookups move on to the family's other styles or to
                // a fallback family.
                family->styles[s].reset();
            }
        }
        // Set even if styles failed, so files that could not be opened are not tried again on each
        // call.
        family->opened = true;
    }
    return true;
}

bool findStyleCharWidth(const FontStyle& style, TextCode code, int* width) {
    // Widths are divided by the em; a file without one cannot answer.
    if (style.em <= 0)
        return false;
    // Ranges are tried in order, and one that covers the code without having a width for it does
    // not end the search.
    for (const WidthRange& range : style.widthRanges)
        if (code >= range.first && code <= range.last && lookUpWidth(range, code, width))
            return true;
    return false;
}

// Gives the unscaled width and, through the optional `em`, the units it is measured in. The first
// style holding the character wins: the family's styles are tried in the order chosen by the low
// two attribute bits, then those of the fallback families.
int getCharWidthAtEm(TextCode code, int font, int attributes, int* em) {
    const int language = getCodeLang(code);
    const auto& order = kStyleOrder[static_cast<std::size_t>(attributes & 3)];
    // Width and em start out equal, so a character that no style has is measured as one em wide.
    int width = kDefaultCharWidth, unitsPerEm = kDefaultCharWidth, provided = 0;
    bool found = false;
    for (FontFamily* family = getFontFamily(language, font); family && !found;
         family = getNextFallbackFamily(language, family)) {
        for (int s : order) {
            const FontStyle* style = family->styles[static_cast<std::size_t>(s)].get();
            if (style && findStyleCharWidth(*style, code, &width)) {
                unitsPerEm = style->em;
                provided = style->styleNumber;
                found = true;
                break;
            }
        }
    }
    // The style number doubles as attribute bits, which leaves the attributes the chosen file does
    // not supply itself; the width is adjusted for those.
    const int missing = attributes & ~provided;
    // With an em of 1000, missing bold adds 1010 / 20 = 50 and missing shadow adds 1008 >> 4 = 63.
    // Superscript and subscript reduce the widened result, so a bold superscript of width 500
    // becomes 550 * 16 / 25 = 352.
    if (missing & kAttrBold)
        width += (unitsPerEm + 10) / 20;
    if (missing & kAttrShadow)
        width += (unitsPerEm + 8) >> 4;
    if (missing & (kAttrSuperscript | kAttrSubscript))
        width = mulDivRound(width, 16, 25);
    if (em)
        *em = unitsPerEm;
    return width;
}

namespace {

// At ratio 100 the result is rounded, otherwise it is truncated: width 555, em 1000 and size 10
// give 6 at ratio 100 but 5 at ratio 101 (5.6055). The 64-bit product keeps width * size * ratio
// from overflowing. The em must not be zero, which findStyleCharWidth ensures by refusing such
// styles.
int scaleWidth(int width, int em, int size, int ratio) {
    if (ratio == 100)
        return mulDivRound(width, size, em);
    return static_cast<int>(static_cast<int64_t>(width) * size * ratio / (static_cast<int64_t>(em) * 100));
}

} // namespace

// Measures from a glyph key, which already names its font and ratio, and walks the families on
// each call without using the cache.
int getGlyphKeyWidth(const GlyphKey* key) {
    int em = kDefaultCharWidth;
    int width = getCharWidthAtEm(key->code, key->font, key->style, &em);
    return scaleWidth(width, em, key->size, key->ratio);
}

// The code's language selects the font and ratio from the shape, so one shape can mix fonts within
// a line. The families are walked only when the cache has no answer.
int getShapeCharWidth(TextCode code, const GlyphShape* shape) {
    const std::size_t language = static_cast<std::size_t>(getCodeLang(code));
    const int font = shape->fonts[language], ratio = shape->ratios[language];
    // A size outside this range would spill into the other fields of the key, so such widths are
    // worked out anew each time.
    const bool keepable = shape->size >= 0 && shape->size <= ScaledWidthCache::kMaxSize;
    const uint64_t key = keepable ? ScaledWidthCache::keyOf(code, font, shape->attributes, ratio, shape->size) : 0;
    int scaled = 0;
    if (keepable && g_scaledWidths.find(key, &scaled))
        return scaled;
    int em = kDefaultCharWidth;
    int width = getCharWidthAtEm(code, font, shape->attributes, &em);
    scaled = scaleWidth(width, em, shape->size, ratio);
    if (keepable)
        g_scaledWidths.store(key, scaled);
    return scaled;
}

// Code that keeps widths can store this number with them; a different number later means they may
// be out of date.
uint32_t getFontWidthGeneration() {
    return g_scaledWidths.generation();
}

// Tells whether Hangul has one width for all syllables: the width in em units, or 0 if it varies.
// The first style present decides, even if it gives 0, and later styles and families are not
// asked.
int getHangulFixedWidth(int font) {
    for (FontFamily* family = getFontFamily(kLangHangul, font); family;
         family = getNextFallbackFamily(kLangHangul, family)) {
        for (int s : kStyleOrder[kStyleRegular]) {
            const FontStyle* style = family->styles[static_cast<std::size_t>(s)].get();
            if (!style)
                continue;
            // Without width ranges the style's characters count as one em wide.
            if (style->widthRanges.empty())
                return style->em;
            if (style->widthRanges.size() == 1 && style->widthRanges[0].kind == kWidthSingle &&
                !style->widthRanges[0].widths.empty())
                return style->widthRanges[0].widths[0];
            return 0;
        }
    }
    // Reached when no family in the chain has a style left, and matches the width getCharWidthAtEm
    // starts from.
    return kDefaultCharWidth;
}

} // namespace qel

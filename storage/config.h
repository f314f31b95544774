// The settings record of "qel.cfg": the byte block the file carries after its signature (packed as
// record layout 3 packs it, 1138 bytes, the two option bytes at its end included) and the one
// table of named fields every subsystem reads and writes it through. Offsets count from the first
// byte of the body; a subsystem that needs another option adds it to kConfigFields and names it in
// namespace cfg, and nobody indexes the block with a bare number.
#pragma once

#include "base/byte_order.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

inline constexpr std::size_t kConfigBodySize = 1138;

enum class CfgKind : uint8_t {
    Byte,   // u8
    Short,  // i16, little-endian
    Text,   // zero-terminated byte text in `count` bytes
    Bytes,  // `count` u8
    Shorts, // `count` i16
};

struct CfgFieldInfo {
    std::string_view name; // as the settings source in data/ names it
    uint16_t offset;
    CfgKind kind;
    uint16_t count = 1;
};

// Every field of the block that has a name. Order by offset.
inline constexpr CfgFieldInfo kConfigFields[] = {
    {"printer_file", 301, CfgKind::Text, 13},
    {"default_paper_kind", 314, CfgKind::Byte},
    {"default_landscape", 315, CfgKind::Byte},
    {"default_paper_length", 316, CfgKind::Short},
    {"default_paper_width", 318, CfgKind::Short},
    {"default_margins", 320, CfgKind::Shorts, 7},
    {"output_port", 334, CfgKind::Byte},
    {"paper_feed_angle", 335, CfgKind::Byte},
    {"copies_by_command", 336, CfgKind::Byte},
    {"current_keyboard", 337, CfgKind::Byte},
    {"keyboard_slots", 338, CfgKind::Bytes, 10},
    {"keyboard_file", 348, CfgKind::Text, 13},
    {"show_file_titles", 361, CfgKind::Byte},
    {"clock", 362, CfgKind::Byte},
    {"rulers", 363, CfgKind::Byte},
    {"screen_elements", 364, CfgKind::Byte},
    {"line_column_display", 365, CfgKind::Byte},
    {"ruler_unit", 366, CfgKind::Byte},
    {"backup", 367, CfgKind::Byte},
    {"auto_quotes", 368, CfgKind::Byte},
    {"double_corner_brackets", 369, CfgKind::Byte},
    {"autosave_idle_seconds", 370, CfgKind::Short},
    {"autosave_minutes", 372, CfgKind::Short},
    {"insert_lock", 376, CfgKind::Byte},
    {"enlarged_hanja", 377, CfgKind::Byte},
    {"page_move", 379, CfgKind::Byte},
    {"printer_paper_kind", 380, CfgKind::Byte},
    {"text_colour", 381, CfgKind::Byte},
    {"background_colour", 382, CfgKind::Byte},
    {"spell_compound_nouns", 383, CfgKind::Byte},
    {"spell_auxiliary_predicates", 384, CfgKind::Byte},
    {"spell_spacing", 385, CfgKind::Byte},
    {"spell_adverb_i_hi", 386, CfgKind::Byte},
    {"page_outline", 387, CfgKind::Byte},
    {"zoom", 388, CfgKind::Short},
    {"user_keyboard_1", 390, CfgKind::Text, 13},
    {"user_keyboard_2", 403, CfgKind::Text, 13},
    {"marks_shown", 416, CfgKind::Byte},
    {"enter_tables", 417, CfgKind::Byte},
    {"user_dictionary", 418, CfgKind::Text, 13},
    {"default_hide_blank_lines", 438, CfgKind::Byte},
    {"port_text", 487, CfgKind::Text, 48},
    {"tab_key", 535, CfgKind::Byte},
    // Bit 0: a page smaller than the printer's sheet is moved onto it rather than printed at its
    // top left corner. Bits 1 and 2, where the page was moved, are never kept.
    {"print_options", 536, CfgKind::Byte},
    {"guide_lines", 538, CfgKind::Byte},
    {"no_outline_tabs", 541, CfgKind::Byte},
    {"light_colour", 542, CfgKind::Byte},
    {"file_sort_order", 543, CfgKind::Byte},
    {"show_pictures", 544, CfgKind::Byte},
    {"glyph_cache_kb", 545, CfgKind::Short},
    // The print options box's choices and the sort's method bits, kept from one run to the next.
    {"print_reverse", 547, CfgKind::Byte},
    {"print_pause_count", 548, CfgKind::Byte},
    {"print_pages_per_sheet", 549, CfgKind::Byte},
    {"print_split", 550, CfgKind::Byte},
    {"print_flags", 551, CfgKind::Byte},
    {"sort_method", 552, CfgKind::Byte},
    {"printer_paper_length", 601, CfgKind::Short},
    {"printer_paper_width", 603, CfgKind::Short},
    {"default_move_frames", 606, CfgKind::Byte},
    {"compress", 607, CfgKind::Byte},
    {"second_copy_format", 608, CfgKind::Byte},
    {"second_copy_code_set", 609, CfgKind::Byte},
    {"shortcut_menu", 610, CfgKind::Byte},
    {"fax_paper_length", 612, CfgKind::Short},
    {"fax_paper_width", 614, CfgKind::Short},
    {"fax_paper_kind", 616, CfgKind::Byte},
    {"fax_fine", 617, CfgKind::Byte},
    {"direct_output", 618, CfgKind::Byte},
    {"fax_port", 619, CfgKind::Byte},
    {"spell_repeated_units", 620, CfgKind::Byte},
    {"spell_english_particle", 621, CfgKind::Byte},
    {"spell_beep", 622, CfgKind::Byte},
    {"spell_auto_run", 623, CfgKind::Byte},
    // Across and down in per cent; 0 (a file that never held them) reads as 100.
    {"print_scale", 624, CfgKind::Shorts, 2},
    {"highlight_colours", 704, CfgKind::Bytes, 2},
    // The thesaurus's view, sense lines, window count and five relation groups. The block's last
    // eight bytes, where they would belong by position, hold the help settings, the untitled-name
    // byte and the two option bytes stored after the record; 707-714 carry nothing else.
    {"thesaurus", 707, CfgKind::Bytes, 8},
    // How the fax dials. A file that never held them has zeros here, which read as one pass, no
    // prefix, tone dialling and an electronic exchange.
    {"fax_prefix", 715, CfgKind::Text, 12},
    {"fax_passes", 727, CfgKind::Short},
    {"fax_pulse_dialling", 731, CfgKind::Byte},
    {"fax_mechanical_exchange", 732, CfgKind::Byte},
    {"auto_help", 791, CfgKind::Byte},
    {"start_dir_drive", 792, CfgKind::Byte},
    {"start_directory", 794, CfgKind::Text, 214},
    {"spell_confusable", 1009, CfgKind::Byte},
    {"spell_check_hangul", 1010, CfgKind::Byte},
    {"spell_check_hanja", 1011, CfgKind::Byte},
    {"spell_check_english", 1012, CfgKind::Byte},
    {"quick_correction", 1013, CfgKind::Byte},
    {"correction_beep", 1014, CfgKind::Byte},
    {"auto_hangul_english", 1015, CfgKind::Byte},
    {"toolbox", 1016, CfgKind::Byte},
    {"addon_bar", 1017, CfgKind::Byte},
    // Five titles of eleven codes each, 0-terminated; a free slot starts with 0.
    {"supplemental_dictionaries", 1018, CfgKind::Shorts, 55},
    {"border_protection", 1136, CfgKind::Byte},
    {"centre_tables", 1137, CfgKind::Byte},
};

// A field by name, as a typed handle; a name that is not in the table, or a field of another kind,
// does not compile.
template <CfgKind Kind>
struct CfgField {
    uint16_t offset;
    uint16_t count;
};

constexpr const CfgFieldInfo& findCfgField(std::string_view name) {
    for (const CfgFieldInfo& field : kConfigFields)
        if (field.name == name)
            return field;
    throw "no settings field of that name";
}

template <CfgKind Kind>
consteval CfgField<Kind> cfgField(std::string_view name) {
    const CfgFieldInfo& field = findCfgField(name);
    if (field.kind != Kind)
        throw "the settings field has another kind";
    return {field.offset, field.count};
}

namespace cfg {
inline constexpr auto kPrinterFile = cfgField<CfgKind::Text>("printer_file");
inline constexpr auto kDefaultPaperKind = cfgField<CfgKind::Byte>("default_paper_kind");
inline constexpr auto kDefaultLandscape = cfgField<CfgKind::Byte>("default_landscape");
inline constexpr auto kDefaultPaperLength = cfgField<CfgKind::Short>("default_paper_length");
inline constexpr auto kDefaultPaperWidth = cfgField<CfgKind::Short>("default_paper_width");
inline constexpr auto kDefaultMargins = cfgField<CfgKind::Shorts>("default_margins");
inline constexpr auto kOutputPort = cfgField<CfgKind::Byte>("output_port");
inline constexpr auto kPaperFeedAngle = cfgField<CfgKind::Byte>("paper_feed_angle");
inline constexpr auto kCopiesByCommand = cfgField<CfgKind::Byte>("copies_by_command");
inline constexpr auto kCurrentKeyboard = cfgField<CfgKind::Byte>("current_keyboard");
inline constexpr auto kKeyboardSlots = cfgField<CfgKind::Bytes>("keyboard_slots");
inline constexpr auto kKeyboardFile = cfgField<CfgKind::Text>("keyboard_file");
inline constexpr auto kShowFileTitles = cfgField<CfgKind::Byte>("show_file_titles");
inline constexpr auto kClock = cfgField<CfgKind::Byte>("clock");
inline constexpr auto kRulers = cfgField<CfgKind::Byte>("rulers");
inline constexpr auto kScreenElements = cfgField<CfgKind::Byte>("screen_elements");
inline constexpr auto kLineColumnDisplay = cfgField<CfgKind::Byte>("line_column_display");
inline constexpr auto kRulerUnit = cfgField<CfgKind::Byte>("ruler_unit");
inline constexpr auto kBackup = cfgField<CfgKind::Byte>("backup");
inline constexpr auto kAutoQuotes = cfgField<CfgKind::Byte>("auto_quotes");
inline constexpr auto kDoubleCornerBrackets = cfgField<CfgKind::Byte>("double_corner_brackets");
inline constexpr auto kAutoSaveIdleSeconds = cfgField<CfgKind::Short>("autosave_idle_seconds");
inline constexpr auto kAutoSaveMinutes = cfgField<CfgKind::Short>("autosave_minutes");
inline constexpr auto kInsertLock = cfgField<CfgKind::Byte>("insert_lock");
inline constexpr auto kEnlargedHanja = cfgField<CfgKind::Byte>("enlarged_hanja");
inline constexpr auto kPageMove = cfgField<CfgKind::Byte>("page_move");
inline constexpr auto kPrinterPaperKind = cfgField<CfgKind::Byte>("printer_paper_kind");
inline constexpr auto kTextColour = cfgField<CfgKind::Byte>("text_colour");
inline constexpr auto kBackgroundColour = cfgField<CfgKind::Byte>("background_colour");
inline constexpr auto kPageOutline = cfgField<CfgKind::Byte>("page_outline");
inline constexpr auto kZoom = cfgField<CfgKind::Short>("zoom");
inline constexpr auto kUserKeyboard1 = cfgField<CfgKind::Text>("user_keyboard_1");
inline constexpr auto kUserKeyboard2 = cfgField<CfgKind::Text>("user_keyboard_2");
inline constexpr auto kMarksShown = cfgField<CfgKind::Byte>("marks_shown");
inline constexpr auto kEnterTables = cfgField<CfgKind::Byte>("enter_tables");
inline constexpr auto kUserDictionary = cfgField<CfgKind::Text>("user_dictionary");
inline constexpr auto kDefaultHideBlankLines = cfgField<CfgKind::Byte>("default_hide_blank_lines");
inline constexpr auto kPortText = cfgField<CfgKind::Text>("port_text");
inline constexpr auto kTabKey = cfgField<CfgKind::Byte>("tab_key");
inline constexpr auto kGuideLines = cfgField<CfgKind::Byte>("guide_lines");
// Not 0: a numbered outline item gets no automatic tabs for its level.
inline constexpr auto kNoOutlineTabs = cfgField<CfgKind::Byte>("no_outline_tabs");
inline constexpr auto kLightColour = cfgField<CfgKind::Byte>("light_colour");
inline constexpr auto kFileSortOrder = cfgField<CfgKind::Byte>("file_sort_order");
inline constexpr auto kShowPictures = cfgField<CfgKind::Byte>("show_pictures");
inline constexpr auto kGlyphCacheKb = cfgField<CfgKind::Short>("glyph_cache_kb");
inline constexpr auto kPrinterPaperLength = cfgField<CfgKind::Short>("printer_paper_length");
inline constexpr auto kPrinterPaperWidth = cfgField<CfgKind::Short>("printer_paper_width");
inline constexpr auto kDefaultMoveFrames = cfgField<CfgKind::Byte>("default_move_frames");
inline constexpr auto kCompress = cfgField<CfgKind::Byte>("compress");
inline constexpr auto kSecondCopyFormat = cfgField<CfgKind::Byte>("second_copy_format");
inline constexpr auto kSecondCopyCodeSet = cfgField<CfgKind::Byte>("second_copy_code_set");
inline constexpr auto kShortcutMenu = cfgField<CfgKind::Byte>("shortcut_menu");
inline constexpr auto kDirectOutput = cfgField<CfgKind::Byte>("direct_output");
inline constexpr auto kFaxPaperKind = cfgField<CfgKind::Byte>("fax_paper_kind");
inline constexpr auto kFaxPaperLength = cfgField<CfgKind::Short>("fax_paper_length");
inline constexpr auto kFaxPaperWidth = cfgField<CfgKind::Short>("fax_paper_width");
inline constexpr auto kFaxFine = cfgField<CfgKind::Byte>("fax_fine");
inline constexpr auto kFaxPort = cfgField<CfgKind::Byte>("fax_port");
// Sending passes over the recipients still failing; 0 is stored back as 1 when a fax is sent.
inline constexpr auto kFaxPasses = cfgField<CfgKind::Short>("fax_passes");
// Dialled before every number (an outside line, a carrier).
inline constexpr auto kFaxPrefix = cfgField<CfgKind::Text>("fax_prefix");
inline constexpr auto kFaxPulseDialling = cfgField<CfgKind::Byte>("fax_pulse_dialling");
inline constexpr auto kFaxMechanicalExchange = cfgField<CfgKind::Byte>("fax_mechanical_exchange");
inline constexpr auto kPrintReverse = cfgField<CfgKind::Byte>("print_reverse");
inline constexpr auto kPrintPauseCount = cfgField<CfgKind::Byte>("print_pause_count");
inline constexpr auto kPrintPagesPerSheet = cfgField<CfgKind::Byte>("print_pages_per_sheet");
inline constexpr auto kPrintSplit = cfgField<CfgKind::Byte>("print_split");
inline constexpr auto kPrintFlags = cfgField<CfgKind::Byte>("print_flags");
inline constexpr auto kPrintOptionsByte = cfgField<CfgKind::Byte>("print_options");
inline constexpr auto kPrintScale = cfgField<CfgKind::Shorts>("print_scale");
inline constexpr auto kSortMethod = cfgField<CfgKind::Byte>("sort_method");
inline constexpr auto kHighlightColours = cfgField<CfgKind::Bytes>("highlight_colours");
inline constexpr auto kThesaurus = cfgField<CfgKind::Bytes>("thesaurus");
inline constexpr auto kAutoHelp = cfgField<CfgKind::Byte>("auto_help");
inline constexpr auto kStartDirDrive = cfgField<CfgKind::Byte>("start_dir_drive");
inline constexpr auto kStartDirectory = cfgField<CfgKind::Text>("start_directory");
inline constexpr auto kQuickCorrection = cfgField<CfgKind::Byte>("quick_correction");
inline constexpr auto kCorrectionBeep = cfgField<CfgKind::Byte>("correction_beep");
inline constexpr auto kAutoHangulEnglish = cfgField<CfgKind::Byte>("auto_hangul_english");
inline constexpr auto kToolbox = cfgField<CfgKind::Byte>("toolbox");
inline constexpr auto kAddonBar = cfgField<CfgKind::Byte>("addon_bar");
inline constexpr auto kBorderProtection = cfgField<CfgKind::Byte>("border_protection");
// The spelling checker's twelve options in the order of its option slots 0-11.
inline constexpr std::array<CfgField<CfgKind::Byte>, 12> kSpellOptions = {
    cfgField<CfgKind::Byte>("spell_compound_nouns"), cfgField<CfgKind::Byte>("spell_auxiliary_predicates"),
    cfgField<CfgKind::Byte>("spell_spacing"),        cfgField<CfgKind::Byte>("spell_adverb_i_hi"),
    cfgField<CfgKind::Byte>("spell_repeated_units"), cfgField<CfgKind::Byte>("spell_english_particle"),
    cfgField<CfgKind::Byte>("spell_beep"),           cfgField<CfgKind::Byte>("spell_auto_run"),
    cfgField<CfgKind::Byte>("spell_confusable"),     cfgField<CfgKind::Byte>("spell_check_hangul"),
    cfgField<CfgKind::Byte>("spell_check_hanja"),    cfgField<CfgKind::Byte>("spell_check_english"),
};
inline constexpr auto kSupplementalDictionaries = cfgField<CfgKind::Shorts>("supplemental_dictionaries");
inline constexpr auto kCentreTables = cfgField<CfgKind::Byte>("centre_tables");
// The fields that hold the name of a file the program joins to one of its directories: the printer
// description and the keyboards (driver directory) and the user dictionary (user directory). Each
// holds a plain name (see isPlainFileName), or none.
inline constexpr std::array<CfgField<CfgKind::Text>, 5> kFileNameFields = {kPrinterFile, kKeyboardFile, kUserKeyboard1,
                                                                           kUserKeyboard2, kUserDictionary};
// Besides the print destination and the file names, the fields a settings file found in the working
// directory never supplies: the directory the program moves to, and the port and dialling of the fax.
inline constexpr std::array<const CfgFieldInfo*, 7> kWorkingDirWithheld = {&findCfgField("start_dir_drive"),
                                                                           &findCfgField("start_directory"),
                                                                           &findCfgField("fax_port"),
                                                                           &findCfgField("fax_prefix"),
                                                                           &findCfgField("fax_passes"),
                                                                           &findCfgField("fax_pulse_dialling"),
                                                                           &findCfgField("fax_mechanical_exchange")};
} // namespace cfg

// The bytes a field takes in the block.
constexpr std::size_t cfgFieldBytes(const CfgFieldInfo& field) {
    return field.kind == CfgKind::Short || field.kind == CfgKind::Shorts ? 2u * field.count : field.count;
}

// Bits of the fields that hold flags.
enum CfgRulerBit : uint8_t { kCfgHorizontalRuler = 0x01, kCfgVerticalRuler = 0x02 };
enum CfgScreenBit : uint8_t { kCfgMenuBar = 0x01, kCfgStatusLine = 0x02, kCfgElementsHidden = 0x80 };

struct Config {
    std::array<uint8_t, kConfigBodySize> body{};

    uint8_t get(CfgField<CfgKind::Byte> field) const { return body[field.offset]; }
    void set(CfgField<CfgKind::Byte> field, uint8_t value) { body[field.offset] = value; }
    int16_t get(CfgField<CfgKind::Short> field) const { return static_cast<int16_t>(loadLe16(&body[field.offset])); }
    void set(CfgField<CfgKind::Short> field, int16_t value) {
        storeLe16(&body[field.offset], static_cast<uint16_t>(value));
    }
    // Element i of an array field; an i outside the field reads 0 and writes nothing.
    uint8_t get(CfgField<CfgKind::Bytes> field, int i) const {
        return i >= 0 && i < field.count ? body[field.offset + static_cast<std::size_t>(i)] : 0;
    }
    void set(CfgField<CfgKind::Bytes> field, int i, uint8_t value) {
        if (i >= 0 && i < field.count)
            body[field.offset + static_cast<std::size_t>(i)] = value;
    }
    int16_t get(CfgField<CfgKind::Shorts> field, int i) const {
        return i >= 0 && i < field.count ? get(CfgField<CfgKind::Short>{static_cast<uint16_t>(field.offset + 2 * i), 1})
                                         : int16_t{0};
    }
    void set(CfgField<CfgKind::Shorts> field, int i, int16_t value) {
        if (i >= 0 && i < field.count)
            set(CfgField<CfgKind::Short>{static_cast<uint16_t>(field.offset + 2 * i), 1}, value);
    }
    // A text field up to its terminator (or its size); setting cuts the text to size - 1 bytes and
    // zero-fills the rest.
    std::string get(CfgField<CfgKind::Text> field) const;
    void set(CfgField<CfgKind::Text> field, std::string_view text);
};

// One per program: the settings are the user's, read at start, changed by the options and written at exit.
extern Config g_config;
void resetConfig();

// The field of a name, for tools that set fields from a readable source; null when unknown.
const CfgFieldInfo* findCfgFieldByName(std::string_view name);

} // namespace qel

// The values each numeric field of the settings may hold: the range the command or dialog that
// sets it allows. The settings reader puts every field through this one table, so a value no
// command could have stored (a zoom of 32767 units a pixel, a port beyond the list) never reaches
// the program from a file.
#pragma once

#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "storage/config.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Layout units a screen pixel: 250 % at most, and as far out as the zoom commands go on the
// narrowest window (300 pixels, zoomed to 3/64 of its width in per cent: 1500 / 14).
inline constexpr int kMinUnitsPerPixel = 6;
inline constexpr int kMaxUnitsPerPixel = 107;
// The auto-save form's limits.
inline constexpr int kMaxAutoSaveIdleSeconds = 360;
inline constexpr int kMaxAutoSaveMinutes = 60;
// The print options' pause: after at most this many pages.
inline constexpr int kMaxPrintPause = 255;
// The fax settings: passes over the recipients still failing, and the ports COM1 to COM4.
inline constexpr int kMaxFaxPasses = 99;
inline constexpr int kFaxPortCount = 4;
// The screen's colour numbers.
inline constexpr int kLastColour = 15;
// The keyboards of the input method, numbered from 0 (ui/input/input_method.cpp checks it).
inline constexpr int kSettingsKeyboards = 29;

struct CfgRange {
    std::string_view name; // the field, as kConfigFields names it
    int32_t low;
    int32_t high;    // with `bits`, the flags the field may hold
    int32_t builtIn; // taken when the installation's settings hold no value in range either
    // 0 stands for a file that never held the field, and the field's reader takes its default then.
    bool zeroKept = false;
    bool bits = false;
};

// Every field of kConfigFields that holds numbers. Arrays: each element lies in the range.
inline constexpr CfgRange kConfigRanges[] = {
    {"default_paper_kind", 0, kPaperKinds - 1, kPaperKindA4},
    {"default_landscape", 0, 1, 0},
    {"default_paper_length", kMinUserPaperSize, kMaxUserPaperSize, paperSizes[kPaperKindA4].length},
    {"default_paper_width", kMinUserPaperSize, kMaxUserPaperSize, paperSizes[kPaperKindA4].width},
    // A margin is at most a third of the paper's length.
    {"default_margins", 0, kMaxUserPaperSize / 3, 0},
    {"output_port", 0, kPortFile, kPortLp},
    // Bit 0 continuous paper, bits 1 and 2 the angle.
    {"paper_feed_angle", 0, 7, 0, false, true},
    {"copies_by_command", 0, 1, 0},
    {"current_keyboard", 0, kSettingsKeyboards - 1, 0},
    {"keyboard_slots", 0, kSettingsKeyboards - 1, 0},
    {"show_file_titles", 0, 1, 0},
    {"clock", 0, 1, 1},
    {"rulers", 0, kCfgHorizontalRuler | kCfgVerticalRuler, kCfgHorizontalRuler, false, true},
    {"screen_elements", 0, kCfgMenuBar | kCfgStatusLine | kCfgElementsHidden, kCfgMenuBar | kCfgStatusLine, false,
     true},
    {"line_column_display", 0, 1, 1},
    // Millimetres, inches, characters at 15, 12 and 10 an inch.
    {"ruler_unit", 0, 4, 0},
    {"backup", 0, 1, 1},
    {"auto_quotes", 0, 1, 0},
    {"double_corner_brackets", 0, 1, 0},
    {"autosave_idle_seconds", 0, kMaxAutoSaveIdleSeconds, 0},
    {"autosave_minutes", 0, kMaxAutoSaveMinutes, 10},
    {"insert_lock", 0, 1, 0},
    {"enlarged_hanja", 0, 1, 0},
    {"page_move", 0, 1, 0},
    {"printer_paper_kind", 0, kPaperKinds - 1, kPaperKindA4},
    {"text_colour", 0, kLastColour, 0},
    {"background_colour", 0, kLastColour, kLastColour},
    {"spell_compound_nouns", 0, 1, 0},
    {"spell_auxiliary_predicates", 0, 1, 0},
    {"spell_spacing", 0, 1, 1},
    {"spell_adverb_i_hi", 0, 1, 1},
    {"page_outline", 0, 1, 0},
    {"zoom", kMinUnitsPerPixel, kMaxUnitsPerPixel, 15, true},
    // Bit 0 paragraph marks, bit 1 every control code.
    {"marks_shown", 0, 3, 0, false, true},
    {"enter_tables", 0, 1, 0},
    {"default_hide_blank_lines", 0, 1, 0},
    {"tab_key", 0, 1, 0},
    {"print_options", 0, kPrintOptionCentre, kPrintOptionCentre, false, true},
    {"guide_lines", 0, 1, 1},
    {"no_outline_tabs", 0, 1, 0},
    {"light_colour", 0, kLastColour, 0},
    // Name, description, extension, size, date.
    {"file_sort_order", 0, 4, 0},
    {"show_pictures", 0, 1, 1},
    // In KB; the largest budget a print job's cache grows to is 32768 KB.
    {"glyph_cache_kb", 1, INT16_MAX, 256, true},
    {"print_reverse", 0, 1, 0},
    {"print_pause_count", 0, kMaxPrintPause, 0},
    {"print_pages_per_sheet", 0, 1, 0},
    {"print_split", 0, 1, 0},
    {"print_flags", 0, kFlagCropMarks, 0, false, true},
    // The block sort's dictionary order and right-to-left bits.
    {"sort_method", 0, 3, 0, false, true},
    {"printer_paper_length", kMinUserPaperSize, kMaxUserPaperSize, paperSizes[kPaperKindA4].length},
    {"printer_paper_width", kMinUserPaperSize, kMaxUserPaperSize, paperSizes[kPaperKindA4].width},
    {"default_move_frames", 0, 1, 1},
    {"compress", 0, 1, 1},
    // None, an ASCII file, an input-method file; and the three Hangul code sets.
    {"second_copy_format", 0, 2, 0},
    {"second_copy_code_set", 0, 2, 0},
    {"shortcut_menu", 0, 1, 1},
    {"fax_paper_length", kMinUserPaperSize, kMaxUserPaperSize, paperSizes[kPaperKindA4].length},
    {"fax_paper_width", kMinUserPaperSize, kMaxUserPaperSize, paperSizes[kPaperKindA4].width},
    {"fax_paper_kind", 0, kPaperKinds - 1, kPaperKindA4},
    {"fax_fine", 0, 1, 0},
    {"direct_output", 0, 1, 0},
    {"fax_port", 0, kFaxPortCount - 1, 0},
    {"spell_repeated_units", 0, 1, 1},
    {"spell_english_particle", 0, 1, 1},
    {"spell_beep", 0, 1, 1},
    {"spell_auto_run", 0, 1, 0},
    {"print_scale", kMinPrintScale, kMaxPrintScale, 100, true},
    {"highlight_colours", 0, kLastColour, 14},
    // The thesaurus window checks its bytes as it takes them (the window count against the screen).
    {"thesaurus", 0, UINT8_MAX, 0},
    {"fax_passes", 1, kMaxFaxPasses, 1, true},
    {"fax_pulse_dialling", 0, 1, 0},
    {"fax_mechanical_exchange", 0, 1, 0},
    {"auto_help", 0, 1, 0},
    // No command sets it; any value only asks for the start directory.
    {"start_dir_drive", 0, UINT8_MAX, 0},
    // Off, on, and the stricter check.
    {"spell_confusable", 0, 2, 0},
    {"spell_check_hangul", 0, 1, 1},
    {"spell_check_hanja", 0, 1, 1},
    {"spell_check_english", 0, 1, 1},
    {"quick_correction", 0, 1, 1},
    {"correction_beep", 0, 1, 0},
    {"auto_hangul_english", 0, 1, 0},
    {"toolbox", 0, 1, 1},
    {"addon_bar", 0, 1, 0},
    // Text codes of the dictionaries' titles: any.
    {"supplemental_dictionaries", INT16_MIN, INT16_MAX, 0},
    {"border_protection", 0, 1, 0},
    {"centre_tables", 0, 1, 0},
};

constexpr const CfgRange* findCfgRange(std::string_view name) {
    for (const CfgRange& range : kConfigRanges)
        if (range.name == name)
            return &range;
    return nullptr;
}

// Whether `value` may stand in a field of that range.
constexpr bool isInCfgRange(const CfgRange& range, int32_t value) {
    if (range.zeroKept && value == 0)
        return true;
    if (range.bits)
        return value >= 0 && (value & ~range.high) == 0;
    return value >= range.low && value <= range.high;
}

// The table covers every numeric field and nothing else, and each built-in value lies in its range.
consteval bool coversEveryNumericField() {
    for (const CfgFieldInfo& field : kConfigFields) {
        const CfgRange* range = findCfgRange(field.name);
        if ((field.kind == CfgKind::Text) != (range == nullptr))
            return false;
        if (range && !isInCfgRange(*range, range->builtIn))
            return false;
    }
    for (const CfgRange& range : kConfigRanges)
        if (findCfgField(range.name).kind == CfgKind::Text)
            return false;
    return true;
}
static_assert(coversEveryNumericField());

// Element i of a numeric field, as a number.
int32_t cfgNumber(const Config& config, const CfgFieldInfo& field, int i);

// One value put right: the field, the element, the value read and the value taken.
struct CfgRangeFix {
    std::string_view name;
    int element; // -1 for a field of one value
    int32_t read;
    int32_t taken;
};

// Puts every numeric field of `config` that lies outside its range right: it takes the value of
// `defaults` (the installation's settings) when that lies in range, else the table's own. The
// values changed.
std::vector<CfgRangeFix> keepConfigInRange(Config& config, const Config* defaults);

// What took the place of default margins that leave the text no usable area on the paper.
enum class CfgPaperFix {
    None,
    InstalledMargins,         // the installation's margins, on the paper read
    InstalledPaperAndMargins, // the installation's paper and margins
    BuiltInPage,              // the built-in page (A4 with its margins)
};

// Checks the default paper and margins of `config` together, once each field lies in its range:
// margins that leave less than the text area marginsFitPaper asks give way to the installation's
// (`defaults`, null when there are none) when those fit the paper read, else to the installation's
// paper with its margins when they fit each other, else to the built-in page.
CfgPaperFix keepDefaultMarginsOnPaper(Config& config, const Config* defaults);

} // namespace qel

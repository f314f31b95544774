/*
 * Brings numeric settings back into the ranges of kConfigRanges, then judges the default paper and
 * margins as a group. Both passes change the Config in place, reading and writing numbers in
 * config.body at offsets taken from the field's table entry, and report what they replaced.
 * keepConfigInRange belongs first, because keepDefaultMarginsOnPaper weighs values against each
 * other and does not test them one by one.
 */
#include "storage/config_ranges.h"

#include "storage/settings_files.h"

namespace qel {

namespace {

bool isShortKind(CfgKind kind) {
    return kind == CfgKind::Short || kind == CfgKind::Shorts;
}

// Elements are two bytes apart in the Short kinds and one byte apart otherwise: element 3 of a
// Shorts field at offset 100 lies at 106. The index is not checked here, so i must stay below
// field.count.
std::size_t elementOffset(const CfgFieldInfo& field, int i) {
    return field.offset + static_cast<std::size_t>(i) * (isShortKind(field.kind) ? 2u : 1u);
}

void setCfgNumber(Config& config, const CfgFieldInfo& field, int i, int32_t value) {
    const std::size_t at = elementOffset(field, i);
    if (isShortKind(field.kind))
        storeLe16(&config.body[at], static_cast<uint16_t>(value));
    else
        config.body[at] = static_cast<uint8_t>(value);
}

void putDefaultPaper(Config& config, const PageSetup& setup) {
    config.set(cfg::kDefaultPaperKind, setup.paperKind);
    config.set(cfg::kDefaultLandscape, setup.landscape);
    config.set(cfg::kDefaultPaperLength, setup.paperLength);
    config.set(cfg::kDefaultPaperWidth, setup.paperWidth);
    for (int i = 0; i < static_cast<int>(setup.margins.size()); ++i)
        config.set(cfg::kDefaultMargins, i, setup.margins[static_cast<std::size_t>(i)]);
}

} // namespace

int32_t cfgNumber(const Config& config, const CfgFieldInfo& field, int i) {
    const std::size_t at = elementOffset(field, i);
    // Shorts are signed: the bytes FF FF read as -1, which fails a range starting at 0.
    if (isShortKind(field.kind))
        return static_cast<int16_t>(loadLe16(&config.body[at]));
    return config.body[at];
}

std::vector<CfgRangeFix> keepConfigInRange(Config& config, const Config* defaults) {
    std::vector<CfgRangeFix> fixes;
    for (const CfgFieldInfo& field : kConfigFields) {
        const CfgRange* range = findCfgRange(field.name);
        if (!range)
            continue;
        const bool array = field.kind == CfgKind::Bytes || field.kind == CfgKind::Shorts;
        for (int i = 0; i < field.count; ++i) {
            const int32_t read = cfgNumber(config, field, i);
            if (isInCfgRange(*range, read))
                continue;
            int32_t taken = range->builtIn;
            if (defaults) {
                // The installation's value passes the same test, so one bad value cannot replace
                // another.
                const int32_t installed = cfgNumber(*defaults, field, i);
                if (isInCfgRange(*range, installed))
                    taken = installed;
            }
            setCfgNumber(config, field, i, taken);
            fixes.push_back({field.name, array ? i : -1, read, taken});
        }
    }
    return fixes;
}

CfgPaperFix keepDefaultMarginsOnPaper(Config& config, const Config* defaults) {
    PageSetup read;
    takeDefaultPaper(read, config);
    if (marginsFitPaper(read))
        return CfgPaperFix::None;
    if (defaults) {
        // The installation's block as the reader would take it.
        Config installedConfig = *defaults;
        // Null makes bad values in this copy fall back to the table's own, as there is no further
        // file to ask.
        keepConfigInRange(installedConfig, nullptr);
        PageSetup installed;
        takeDefaultPaper(installed, installedConfig);
        PageSetup onRead = read;
        onRead.margins = installed.margins;
        if (marginsFitPaper(onRead)) {
            putDefaultPaper(config, onRead);
            return CfgPaperFix::InstalledMargins;
        }
        if (marginsFitPaper(installed)) {
            putDefaultPaper(config, installed);
            return CfgPaperFix::InstalledPaperAndMargins;
        }
    }
    putDefaultPaper(config, makeBuiltinPageSetup());
    return CfgPaperFix::BuiltInPage;
}

} // namespace qel

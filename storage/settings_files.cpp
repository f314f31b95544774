#include "storage/settings_files.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "core/office_services.h"
#include "gfx/graphics.h"
#include "render/paper_sizes.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "storage/config.h"
#include "storage/config_ranges.h"
#include "storage/doc_stream.h"
#include "storage/record_layout.h"
#include "storage/typed_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {

using namespace literals;

SettingsState g_settings;

void resetSettingsState() {
    g_settings = SettingsState{};
}

namespace {

constexpr const char* kConfigName = "qel.cfg";
constexpr const char* kMacroName = "qel.mac";
constexpr const char* kGlossaryName = "qel.gls";
constexpr std::size_t kConfigImageSize = 1142; // the block as held aligned, gaps included
constexpr std::size_t kOneMacroFileSize = kFileSigSize + kMacroRecSize;
// An older single-macro file without signature holds the key part of a record, its last byte
// (the key count's high byte, always 0) sometimes left off.
constexpr std::size_t kOldOneMacroSize = kOldMacroKeysSize - 1;

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return statFile(path, info) && S_ISREG(info.st_mode);
}

// The block through the settings record's layout, between the packed form held and the aligned
// image the typed-file reader and writer move.
std::array<uint8_t, kConfigImageSize> configImage() {
    std::array<uint8_t, kConfigImageSize> image{};
    unpackLayout(recLayout(kLayoutConfig), g_config.body, image);
    return image;
}

void takeConfigImage(const std::array<uint8_t, kConfigImageSize>& image) {
    packLayout(recLayout(kLayoutConfig), image, g_config.body);
}

// Settings name commands the program runs through the shell (printing, filters), so one found in
// the working directory, which may be anybody's, counts only when it is the user's own regular
// file that nobody else may change.
bool isOwnUnsharedFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Reads a settings file; the kind found (7), or 0. With `ownOnly` the opened file itself must pass
// isOwnUnsharedFile, so nothing swapped in after the search is read.
int readConfigFile(const std::string& path, std::array<uint8_t, kConfigImageSize>& image, bool ownOnly = false) {
    const int fd = openRegularFile(path);
    if (fd < 0)
        return kFileKindNone;
    struct stat info {};
    const bool trusted = !ownOnly || (::fstat(fd, &info) == 0 && isOwnUnsharedFile(info));
    const int kind = trusted ? readFileKindHeader(fd, kFileKindConfig, 0, image) : kFileKindNone;
    ::close(fd);
    return kind;
}

std::string currentDirWithSlash() {
    std::string dir;
    if (!getCwdForShow(dir))
        return {};
    return addSlash(dir);
}

// The working directory's settings file, when it may be taken. One that may not is passed over
// with a notice on standard error: start-up has no window yet.
bool takesWorkingDirConfig(const std::string& path) {
    struct stat info {};
    if (!statFile(path, info))
        return false;
    if (isOwnUnsharedFile(info))
        return true;
    std::fprintf(stderr,
                 "qel: %s is not used: settings in the working directory must be your own file that "
                 "no one else may change\n",
                 path.c_str());
    return false;
}

// The settings file at `path`, when it is a regular file that holds settings.
bool readConfigAt(const std::string& path, Config& config) {
    std::array<uint8_t, kConfigImageSize> image{};
    if (!isRegularFile(path) || readConfigFile(path, image) != kFileKindConfig)
        return false;
    packLayout(recLayout(kLayoutConfig), image, config.body);
    return true;
}

// The settings beside the file read: the user's own and the installation's, where they exist.
struct OtherSettings {
    bool hasUser = false;
    bool hasSystem = false;
    Config user;
    Config system;

    // The settings the program may take a command line from: the user's own, else the installation's.
    const Config* trusted() const { return hasUser ? &user : hasSystem ? &system : nullptr; }
};

OtherSettings readOtherSettings() {
    OtherSettings other;
    other.hasUser = readConfigAt(installDir(kDirUser) + kConfigName, other.user);
    other.hasSystem = readConfigAt(installDir(kDirSystem) + kConfigName, other.system);
    return other;
}

// A settings file of the working directory may have come from anybody (an archive unpacked
// there), so it never hands a command line to the shell nor names the device file the print is
// written into: such a print takes its destination from the trusted settings instead. The port
// put aside (kPortCommand or kPortDevice), or -1.
int keepOutWorkingDirDestination(Config& config, const OtherSettings& other) {
    const int port = config.get(cfg::kOutputPort);
    if (port != kPortCommand && port != kPortDevice)
        return -1;
    Config trusted;
    if (other.trusted()) {
        trusted = *other.trusted();
    } else {
        trusted.set(cfg::kOutputPort, kPortLp);
        trusted.set(cfg::kPortText, "lp");
    }
    config.set(cfg::kOutputPort, trusted.get(cfg::kOutputPort));
    config.set(cfg::kPortText, trusted.get(cfg::kPortText));
    return port;
}

// Nor does it move the program into a directory of its choosing (where the untitled documents'
// auto-save copies go) or say how the fax dials: those fields come from the trusted settings, and
// are empty without any. The names of the fields changed.
std::vector<std::string_view> keepOutWorkingDirFields(Config& config, const OtherSettings& other) {
    const Config trusted = other.trusted() ? *other.trusted() : Config{};
    std::vector<std::string_view> changed;
    for (const CfgFieldInfo* field : cfg::kWorkingDirWithheld) {
        const auto from = trusted.body.begin() + field->offset;
        const auto into = config.body.begin() + field->offset;
        const auto size = static_cast<std::ptrdiff_t>(cfgFieldBytes(*field));
        if (std::equal(from, from + size, into))
            continue;
        std::copy(from, from + size, into);
        changed.push_back(field->name);
    }
    return changed;
}

bool isUsableFileName(const std::string& name) {
    return name.empty() || isPlainFileName(name);
}

// The settings name files by plain names only, so a file they name stays in the directory the
// program joins it to: a name with a directory part gives way to the installation's name (to none
// when that is no plain name either). A working directory's settings name no file at all: each
// name comes from the user's own settings, else from the installation's, by the same rule. The
// fields changed.
std::vector<CfgField<CfgKind::Text>> keepPlainFileNames(Config& config, bool fromWorkingDir,
                                                        const OtherSettings& other) {
    std::vector<const Config*> sources;
    if (fromWorkingDir && other.hasUser)
        sources.push_back(&other.user);
    if (other.hasSystem)
        sources.push_back(&other.system);
    std::vector<CfgField<CfgKind::Text>> changed;
    for (const CfgField<CfgKind::Text> field : cfg::kFileNameFields) {
        const std::string name = config.get(field);
        if (!fromWorkingDir && isUsableFileName(name))
            continue;
        std::string kept;
        for (const Config* source : sources)
            if (isUsableFileName(source->get(field))) {
                kept = source->get(field);
                break;
            }
        if (kept != name) {
            config.set(field, kept);
            changed.push_back(field);
        }
    }
    return changed;
}

// What the reader changed of the settings a file held.
struct SettingsPutRight {
    int portPutAside = -1;
    std::vector<CfgField<CfgKind::Text>> namesChanged;
    std::vector<std::string_view> withheld;
    std::vector<CfgRangeFix> outOfRange;
    CfgPaperFix paper = CfgPaperFix::None;
};

// Everything the reader puts right in the settings of a file, at start-up and again for the
// comparison at exit: what it put right is no change of the user's.
SettingsPutRight putSettingsRight(Config& config, bool fromWorkingDir) {
    const OtherSettings other = readOtherSettings();
    SettingsPutRight done;
    if (fromWorkingDir) {
        done.portPutAside = keepOutWorkingDirDestination(config, other);
        done.withheld = keepOutWorkingDirFields(config, other);
    }
    done.namesChanged = keepPlainFileNames(config, fromWorkingDir, other);
    const Config* installed = other.hasSystem ? &other.system : nullptr;
    done.outOfRange = keepConfigInRange(config, installed);
    done.paper = keepDefaultMarginsOnPaper(config, installed);
    return done;
}

std::string_view fieldName(CfgField<CfgKind::Text> field) {
    for (const CfgFieldInfo& info : kConfigFields)
        if (info.offset == field.offset)
            return info.name;
    return {};
}

// Says on standard error (start-up has no window yet) what the settings read could not give: of a
// working directory's file, everything put aside in one line; then each value out of range.
void tellSettingsPutRight(const std::string& path, const Config& read, const SettingsPutRight& done,
                          bool fromWorkingDir) {
    if (fromWorkingDir) {
        std::string ignored;
        const auto add = [&ignored](std::string_view what) {
            ignored += (ignored.empty() ? "" : ", ") + std::string(what);
        };
        if (done.portPutAside == kPortCommand)
            add("port_text (a print command)");
        else if (done.portPutAside == kPortDevice)
            add("port_text (a printer device)");
        for (const CfgField<CfgKind::Text> field : done.namesChanged)
            add(fieldName(field));
        for (const std::string_view name : done.withheld)
            add(name);
        if (!ignored.empty())
            std::fprintf(stderr,
                         "qel: %s: not used: %s; a settings file in the working directory names no directory, "
                         "command, device, file or fax dialling: they come only from your own settings or the "
                         "installation's\n",
                         path.c_str(), ignored.c_str());
    } else {
        for (const CfgField<CfgKind::Text> field : done.namesChanged) {
            const std::string_view name = fieldName(field);
            std::fprintf(stderr, "qel: %s: %.*s = %s is not used: settings name files without a directory\n",
                         path.c_str(), static_cast<int>(name.size()), name.data(), read.get(field).c_str());
        }
    }
    for (const CfgRangeFix& fix : done.outOfRange) {
        const std::string element = fix.element < 0 ? std::string() : "[" + std::to_string(fix.element) + "]";
        std::fprintf(stderr, "qel: %s: %.*s%s = %d is out of range: %d is used\n", path.c_str(),
                     static_cast<int>(fix.name.size()), fix.name.data(), element.c_str(), fix.read, fix.taken);
    }
    if (done.paper != CfgPaperFix::None) {
        std::string margins;
        for (int i = 0; i < cfg::kDefaultMargins.count; ++i)
            margins += (i ? " " : "") + std::to_string(read.get(cfg::kDefaultMargins, i));
        const char* taken = done.paper == CfgPaperFix::InstalledMargins ? "the installation's margins are"
                            : done.paper == CfgPaperFix::InstalledPaperAndMargins
                                ? "the installation's paper and margins are"
                                : "the built-in A4 page and margins are";
        std::fprintf(stderr,
                     "qel: %s: default_margins = %s leave the text less than an inch across or down on the paper: "
                     "%s used\n",
                     path.c_str(), margins.c_str(), taken);
    }
}

// The settings file to read: the first candidate that is a file. `fromWorkingDir` tells whether it
// is the working directory's.
bool findConfigFile(std::string& found, bool& fromWorkingDir) {
    fromWorkingDir = false;
    if (g_settings.configOption.empty()) {
        const std::string local = currentDirWithSlash() + kConfigName;
        if (takesWorkingDirConfig(local)) {
            found = local;
            fromWorkingDir = true;
            return true;
        }
    }
    std::vector<std::string> candidates;
    if (!g_settings.configOption.empty()) {
        candidates.push_back(g_settings.configOption);
        candidates.push_back(g_settings.configOption + kConfigName);
    }
    candidates.push_back(installDir(kDirUser) + kConfigName);
    candidates.push_back(installDir(kDirSystem) + kConfigName);
    for (const std::string& candidate : candidates)
        if (isRegularFile(candidate)) {
            found = candidate;
            return true;
        }
    return false;
}

void applyPaperSettings() {
    PageSetup setup = makeBuiltinPageSetup();
    takeDefaultPaper(setup);
    setup.hideBlankLines = g_config.get(cfg::kDefaultHideBlankLines);
    setup.moveFrames = g_config.get(cfg::kDefaultMoveFrames);
    g_paperState.newDocSetup = setup;
    g_paperState.newDocSetupSet = true;
    if (setup.paperKind == 0)
        g_paperState.userPaperSize = {setup.paperWidth, setup.paperLength};
    const int printerKind = g_config.get(cfg::kPrinterPaperKind);
    if (printerKind != 0) {
        const PaperSize& size = paperSizes[static_cast<std::size_t>(printerKind)];
        g_config.set(cfg::kPrinterPaperLength, size.length);
        g_config.set(cfg::kPrinterPaperWidth, size.width);
    }
}

// With bit 7 of the screen elements the program starts with everything hidden; the choices wait
// for the command that shows them again, and go back into the file at exit.
void keepHiddenElements() {
    if (g_config.get(cfg::kScreenElements) & kCfgElementsHidden)
        hideScreenElements();
}

} // namespace

void hideScreenElements() {
    const uint8_t elements = g_config.get(cfg::kScreenElements);
    g_settings.elementsKept = true;
    g_settings.keptRulers = g_config.get(cfg::kRulers);
    g_settings.keptElements = static_cast<uint8_t>(elements & ~kCfgElementsHidden);
    g_settings.keptToolbox = g_config.get(cfg::kToolbox);
    g_settings.keptAddonBar = g_config.get(cfg::kAddonBar);
    g_config.set(cfg::kRulers, 0);
    g_config.set(cfg::kToolbox, 0);
    g_config.set(cfg::kAddonBar, 0);
    g_config.set(cfg::kScreenElements, kCfgElementsHidden);
}

namespace {

std::vector<uint8_t> macroImage() {
    std::vector<uint8_t> image;
    for (int i = 0; i < kSavedMacros; ++i) {
        const auto packed = packMacroRec(g_macros.slots[static_cast<std::size_t>(i)]);
        image.insert(image.end(), packed.begin(), packed.end());
    }
    return image;
}

std::vector<uint8_t> glossaryImage() {
    std::vector<uint8_t> image;
    for (const GlossaryEntry& entry : g_macroGlossary.glossary) {
        for (TextCode unit : entry.abbreviation)
            appendLe16(image, unit);
        for (TextCode unit : entry.text)
            appendLe16(image, unit);
    }
    return image;
}

void takeGlossaryImage(const std::vector<uint8_t>& image) {
    std::size_t at = 0;
    auto next = [&]() {
        const TextCode unit = loadLe16(image.data() + at);
        at += 2;
        return unit;
    };
    for (GlossaryEntry& entry : g_macroGlossary.glossary) {
        for (TextCode& unit : entry.abbreviation)
            unit = next();
        for (TextCode& unit : entry.text)
            unit = next();
        entry.abbreviation.back() = 0;
        entry.text.back() = 0;
    }
}

void loadMacrosAndGlossary() {
    const std::string& user = installDir(kDirUser);
    std::vector<uint8_t> macros(kSavedMacros * kMacroRecSize);
    if (loadTypedFile(user, kMacroName, kFileKindMacro, macros, true) >= 0) {
        for (int i = 0; i < kSavedMacros; ++i)
            g_macros.slots[static_cast<std::size_t>(i)] =
                unpackMacroRec(macros.data() + static_cast<std::size_t>(i) * kMacroRecSize);
    } else {
        loadOldMacroFile(user, kMacroName, g_macros.slots);
    }
    std::vector<uint8_t> glossary(kGlossaryEntries * kGlossaryEntrySize);
    if (loadTypedFile(user, kGlossaryName, kFileKindGlossary, glossary, true) >= 0)
        takeGlossaryImage(glossary);
}

// The key part of a macro record: keys, shift states and the key count, little-endian.
void takeMacroKeys(MacroRec& macro, const uint8_t* keys, std::size_t size) {
    std::array<uint8_t, kOldMacroKeysSize> part{};
    std::copy_n(keys, std::min(size, part.size()), part.begin());
    for (int k = 0; k < kMacroMaxKeys; ++k)
        macro.keys[static_cast<std::size_t>(k)] = loadLe16(part.data() + 2 * k);
    std::copy_n(part.begin() + 2 * kMacroMaxKeys, kMacroMaxKeys, macro.shiftBytes.begin());
    macro.count = static_cast<int16_t>(loadLe16(part.data() + 3 * kMacroMaxKeys));
    macro.name.fill(0);
}

} // namespace

void takeDefaultPaper(PageSetup& setup, const Config& config) {
    setup.paperKind = config.get(cfg::kDefaultPaperKind);
    setup.landscape = config.get(cfg::kDefaultLandscape);
    setup.paperLength = config.get(cfg::kDefaultPaperLength);
    setup.paperWidth = config.get(cfg::kDefaultPaperWidth);
    for (int i = 0; i < static_cast<int>(setup.margins.size()); ++i)
        setup.margins[static_cast<std::size_t>(i)] = config.get(cfg::kDefaultMargins, i);
}

std::array<uint8_t, kMacroRecSize> packMacroRec(const MacroRec& macro) {
    std::array<uint8_t, kMacroRecSize> packed{};
    RecordPacker packer(recLayout(kLayoutMacroRec), packed);
    packer.putBytes(std::span(reinterpret_cast<const uint8_t*>(macro.name.data()), macro.name.size()))
        .putWords(macro.keys)
        .putBytes(macro.shiftBytes)
        .putWord(static_cast<uint16_t>(macro.count));
    return packed;
}

MacroRec unpackMacroRec(const uint8_t* packed) {
    MacroRec macro;
    RecordUnpacker unpacker(recLayout(kLayoutMacroRec), std::span(packed, kMacroRecSize));
    unpacker.getBytes(std::span(reinterpret_cast<uint8_t*>(macro.name.data()), macro.name.size()));
    unpacker.getWords(macro.keys);
    unpacker.getBytes(macro.shiftBytes);
    macro.count = static_cast<int16_t>(unpacker.getWord());
    if (macro.count < 0 || macro.count > kMacroMaxKeys)
        macro.count = 0;
    return macro;
}

bool loadSettings() {
    initInstallDirs();
    g_errorState.customText.fill(0);
    std::string path;
    bool fromWorkingDir = false;
    if (!findConfigFile(path, fromWorkingDir))
        return false;
    std::array<uint8_t, kConfigImageSize> image{};
    if (readConfigFile(path, image, fromWorkingDir) != kFileKindConfig) {
        path = installDir(kDirSystem) + kConfigName;
        const int fd = openRegularFile(path);
        if (fd < 0)
            return false;
        ::close(fd);
        if (readConfigFile(path, image) != kFileKindConfig) {
            char text[kErrorTextSize];
            std::snprintf(text, sizeof text, "%s : Invalid config", kConfigName);
            setCustomError(text);
            return false;
        }
        // Remembered relative: the exit writes the user's own copy.
        path = kConfigName;
    }
    g_settings.path = path;
    g_settings.fromWorkingDir = fromWorkingDir;
    takeConfigImage(image);
    const Config read = g_config;
    tellSettingsPutRight(path, read, putSettingsRight(g_config, fromWorkingDir), fromWorkingDir);

    const int16_t zoom = g_config.get(cfg::kZoom);
    g_graphics.unitsPerPixel = zoom <= 0 ? kDefaultUnitsPerPixel : zoom;
    keepHiddenElements();
    applyPaperSettings();
    takeKeptPrintOptions();
    takeKeptSortMethod();
    loadMacrosAndGlossary();
    g_errorState.code = kErrNone;
    return true;
}

void saveSettings() {
    if (!g_settings.writable)
        return;
    g_config.set(cfg::kZoom, static_cast<int16_t>(g_graphics.unitsPerPixel));
    keepPrintOptions();
    keepSortMethod();
    if (g_config.get(cfg::kScreenElements) & kCfgElementsHidden && g_settings.elementsKept) {
        g_config.set(cfg::kRulers, g_settings.keptRulers);
        g_config.set(cfg::kScreenElements, static_cast<uint8_t>(g_settings.keptElements | kCfgElementsHidden));
        g_config.set(cfg::kToolbox, g_settings.keptToolbox);
        g_config.set(cfg::kAddonBar, g_settings.keptAddonBar);
    }
    const std::string& user = installDir(kDirUser);
    if (g_settings.path.empty() || g_settings.path[0] != '/')
        g_settings.path = user + kConfigName;
    std::array<uint8_t, kConfigImageSize> onDisk{};
    bool same = readConfigFile(g_settings.path, onDisk) == kFileKindConfig;
    if (same) {
        Config read;
        packLayout(recLayout(kLayoutConfig), onDisk, read.body);
        putSettingsRight(read, g_settings.fromWorkingDir);
        same = read.body == g_config.body;
    }
    if (!same) {
        const auto image = configImage();
        saveTypedFile(user, kConfigName, kFileKindConfig, image);
    }
    if (g_macros.changed)
        saveTypedFile(user, kMacroName, kFileKindMacro, macroImage());
    if (g_macroGlossary.glossaryChanged)
        saveTypedFile(user, kGlossaryName, kFileKindGlossary, glossaryImage());
    saveAddons();
}

bool loadOldMacroFile(const std::string& dir, const std::string& name, std::array<MacroRec, kMacroSlotCount>& macros) {
    const int fd = openInFile(dir, name, 0);
    if (fd < 0)
        return false;
    std::array<uint8_t, kFileSigSize> sig{};
    bool whole = readFd(fd, sig.data(), sig.size()) == static_cast<long>(sig.size()) &&
                 std::equal(sig.begin(), sig.end(), FileSigTable[kFileKindMacroV200].begin());
    if (whole) {
        for (int i = 0; i < kSavedMacros; ++i) {
            std::array<uint8_t, kOldMacroKeysSize> keys{};
            const long got = readFd(fd, keys.data(), keys.size());
            whole = got == static_cast<long>(keys.size());
            takeMacroKeys(macros[static_cast<std::size_t>(i)], keys.data(),
                          static_cast<std::size_t>(std::max(got, 0L)));
        }
    }
    ::close(fd);
    return whole;
}

bool saveMacroFile(const std::string& path, const MacroRec& macro, bool ask) {
    const std::string temp = replacementNameOf(path);
    g_errorState.code = kErrNone;
    if (createOutFile(path, temp, ask) < 0)
        return false;
    const auto packed = packMacroRec(macro);
    writeOutBytes(FileSigTable[kFileKindOneMacro].data(), kFileSigSize);
    writeOutBytes(packed.data(), packed.size());
    g_fileSysState.fileListChanged = true;
    return commitOutFile(temp, path);
}

bool loadMacroFile(MacroRec& macro) {
    const std::string& name = g_macroGlossary.macroFileName;
    const int fd = openRegularFile(name);
    if (fd < 0)
        return false;
    std::array<uint8_t, kOneMacroFileSize> bytes{};
    const long got = readFd(fd, bytes.data(), bytes.size());
    const int64_t length = getFileLength(fd);
    ::close(fd);
    if (got == static_cast<long>(bytes.size()) &&
        std::equal(bytes.begin(), bytes.begin() + kFileSigSize, FileSigTable[kFileKindOneMacro].begin())) {
        macro = unpackMacroRec(bytes.data() + kFileSigSize);
        return true;
    }
    // Neither signed nor of an older file's length: no macro file, and the user is told so.
    if (length != static_cast<int64_t>(kOldOneMacroSize) && length != static_cast<int64_t>(kOldMacroKeysSize))
        return setError(kErrDamagedFile), false;
    takeMacroKeys(macro, bytes.data(), static_cast<std::size_t>(length));
    return true;
}

} // namespace qel

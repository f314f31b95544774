// Feeds arbitrary bytes to the readers of the user's settings: "qel.cfg" from the user directory or
// from the working directory, and the window settings "qelx.ini". Whatever a file holds, every
// numeric field read back lies in the range its command allows, the zoom is one the zoom commands
// reach, every file name is a plain name, a working directory's file supplies no start directory
// and no fax dialling, and the window is never smaller than its least size.
//
// The first byte chooses the file (0: the user's qel.cfg, 1: the working directory's, 2: qelx.ini);
// the rest is the file.
#include "base/error_state.h"
#include "base/path_parts.h"
#include "gfx/graphics.h"
#include "storage/config.h"
#include "storage/config_ranges.h"
#include "storage/settings_files.h"
#include "tests/fuzz/fuzz_user_dir.h"
#include "tests/support/private_dir.h"
#include "ui/x11/x_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The working directory, beside the user directory, made once.
const std::string& workDir() {
    static const std::string dir = [] {
        static const qel::test::PrivateDir work("fuzz-work");
        if (!work.made())
            std::abort();
        return work.path() + "/";
    }();
    return dir;
}

void checkConfig(bool fromWorkingDir) {
    const qel::Config& config = qel::g_config;
    for (const qel::CfgFieldInfo& field : qel::kConfigFields) {
        const qel::CfgRange* range = qel::findCfgRange(field.name);
        for (int i = 0; range && i < field.count; ++i)
            if (!qel::isInCfgRange(*range, qel::cfgNumber(config, field, i)))
                std::abort();
    }
    const int units = qel::g_graphics.unitsPerPixel;
    if (units < qel::kMinUnitsPerPixel || units > qel::kMaxUnitsPerPixel)
        std::abort();
    for (const auto field : qel::cfg::kFileNameFields) {
        const std::string name = config.get(field);
        if (!name.empty() && !qel::isPlainFileName(name))
            std::abort();
    }
    // No other settings exist to take these from: a working directory's file leaves them empty.
    if (fromWorkingDir)
        for (const qel::CfgFieldInfo* field : qel::cfg::kWorkingDirWithheld)
            for (std::size_t i = 0; i < qel::cfgFieldBytes(*field); ++i)
                if (config.body[field->offset + i] != 0)
                    std::abort();
}

void checkWindowSettings() {
    const qel::XSettings& s = qel::g_xSettings;
    if (s.width < qel::kMinWindowWidth || s.height < qel::kMinWindowHeight)
        std::abort();
    for (const auto& value : s.values)
        if (std::memchr(value.data(), 0, value.size()) == nullptr)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string& dir = qel::test::fuzzUserDir();
    // The reader finds the directories through the environment, as at start-up.
    static const bool placed = setenv("QELUSERDIR", dir.c_str(), 1) == 0 && setenv("QELSYSDIR", dir.c_str(), 1) == 0;
    if (!placed)
        std::abort();
    const int which = data[0] % 3;
    std::error_code ignored;
    for (const std::string& old : {dir + "qel.cfg", workDir() + "qel.cfg", dir + qel::kXIniName})
        std::filesystem::remove(old, ignored);
    const std::string file = which == 0 ? dir + "qel.cfg" : which == 1 ? workDir() + "qel.cfg" : dir + qel::kXIniName;
    if (!qel::test::writeBytes(file, data + 1, size - 1))
        return 0;
    qel::g_errorState.code = qel::kErrNone;
    if (which == 2) {
        qel::resetXSettings();
        qel::loadXSettings(dir);
        checkWindowSettings();
        return 0;
    }
    qel::resetConfig();
    qel::resetSettingsState();
    // What the reader says of the file goes to standard error; the fuzzer's own reports stay there.
    static const int quiet = open("/dev/null", O_WRONLY);
    const int saved = dup(STDERR_FILENO);
    if (quiet < 0 || saved < 0 || dup2(quiet, STDERR_FILENO) < 0)
        std::abort();
    // The working directory is the one the reader looks in first; the fuzzer's own comes back.
    const int here = open(".", O_RDONLY | O_DIRECTORY);
    if (here < 0 || chdir(workDir().c_str()) != 0)
        std::abort();
    const bool loaded = qel::loadSettings();
    if (fchdir(here) != 0)
        std::abort();
    close(here);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    if (loaded)
        checkConfig(which == 1);
    return 0;
}

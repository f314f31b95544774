// The settings, macro and glossary files: the generated default "qel.cfg" read back through the
// program's own reader field by field against its source, the settings table checked against the
// record layout, the look-up order, the exit write, hidden screen elements, and the macro and
// glossary files with their older forms.
#include "core/bridge/macro_glossary.h"
#include "gfx/graphics.h"
#include "render/drivers/page_driver.h"
#include "render/paper_sizes.h"
#include "render/print/print_job.h"
#include "storage/config.h"
#include "storage/config_ranges.h"
#include "storage/record_layout.h"
#include "storage/settings_files.h"
#include "storage/typed_file.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/stream_test_support.h"
#include "tools/fax_send.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace qel::test {
namespace {

class SettingsTest : public StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        std::filesystem::create_directories(m_root + "/inst/sys");
        std::filesystem::create_directories(m_root + "/user");
        std::filesystem::create_directories(m_root + "/work");
        std::filesystem::current_path(m_root + "/work");
    }

    std::string sysFile() const { return m_root + "/inst/sys/qel.cfg"; }
    std::string userFile() const { return m_root + "/user/qel.cfg"; }
    std::string workFile() const { return m_root + "/work/qel.cfg"; }
};

// Which file the settings came from: a mark in a field that holds any number (the first code of
// the first supplemental dictionary's title).
constexpr std::size_t kMarkOffset = 1018;
int markOf(const Config& config) {
    return config.get(cfg::kSupplementalDictionaries, 0);
}

// A settings file made here byte by byte: the signature and the packed body with a mark.
Bytes configBytes(uint8_t mark, uint8_t elements = 3, uint8_t paperKind = 3) {
    Bytes file(FileSigTable[kFileKindConfig].begin(), FileSigTable[kFileKindConfig].begin() + kFileSigSize);
    Bytes body(kConfigBodySize, 0);
    body[kMarkOffset] = mark;
    body[364] = elements;
    body[363] = 3;  // both rulers
    body[1016] = 1; // toolbox
    body[1017] = 1; // add-on bar
    body[314] = paperKind;
    body[380] = paperKind;
    body[316] = 0x37; // default paper length 0x1237
    body[317] = 0x12;
    body[388] = 20; // zoom
    // Papers of every kind have a size the paper forms allow.
    for (const int at : {318, 612, 614}) {
        body[at] = 0x22;
        body[at + 1] = 0x22;
    }
    // The printer paper's size as the program takes it from its kind.
    const PaperSize& printer = paperSizes[paperKind <= 8 ? paperKind : kPaperKindA4];
    body[601] = static_cast<uint8_t>(printer.length);
    body[602] = static_cast<uint8_t>(printer.length >> 8);
    body[603] = static_cast<uint8_t>(printer.width);
    body[604] = static_cast<uint8_t>(printer.width >> 8);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// The source of the installation's qel.cfg, parsed here on its own: name -> the text after '='.
std::map<std::string, std::string> readConfigSource() {
    std::map<std::string, std::string> fields;
    std::ifstream source(std::string(QEL_SOURCE_DIR) + "/data/qel_cfg.txt");
    std::string line;
    while (std::getline(source, line)) {
        line = line.substr(0, line.find('#'));
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto trim = [](std::string text) {
            text.erase(0, text.find_first_not_of(" \t"));
            text.erase(text.find_last_not_of(" \t") + 1);
            return text;
        };
        fields[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    return fields;
}

std::string fieldValueText(const CfgFieldInfo& field) {
    std::ostringstream out;
    switch (field.kind) {
    case CfgKind::Byte:
        out << int(g_config.get(CfgField<CfgKind::Byte>{field.offset, 1}));
        break;
    case CfgKind::Short:
        out << g_config.get(CfgField<CfgKind::Short>{field.offset, 1});
        break;
    case CfgKind::Bytes:
        for (int i = 0; i < field.count; ++i)
            out << (i ? ", " : "") << int(g_config.get(CfgField<CfgKind::Bytes>{field.offset, field.count}, i));
        break;
    case CfgKind::Shorts:
        for (int i = 0; i < field.count; ++i)
            out << (i ? ", " : "") << g_config.get(CfgField<CfgKind::Shorts>{field.offset, field.count}, i);
        break;
    case CfgKind::Text:
        out << g_config.get(CfgField<CfgKind::Text>{field.offset, field.count});
        break;
    }
    return out.str();
}

TEST_F(SettingsTest, TheInstalledDefaultsReadBackAsTheirSourceGaveThem) {
    m_env.set("QELSYSDIR", std::string(QEL_INSTALL_DIR) + "/sys/");
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(g_settings.path, std::string(QEL_INSTALL_DIR) + "/sys/qel.cfg");
    const auto source = readConfigSource();
    ASSERT_GT(source.size(), 40u);
    for (const auto& [name, value] : source) {
        SCOPED_TRACE(name);
        const CfgFieldInfo* field = findCfgFieldByName(name);
        ASSERT_NE(field, nullptr) << "the source names a field the program does not know";
        EXPECT_EQ(fieldValueText(*field), value);
    }
    EXPECT_EQ(g_graphics.unitsPerPixel, 15);
}

// A fresh installation can print: the printer description its settings name is installed, reads
// back as a description and names a driver the program has.
TEST_F(SettingsTest, TheInstalledSettingsNameAnInstalledPrinterDescription) {
    m_env.set("QELSYSDIR", std::string(QEL_INSTALL_DIR) + "/sys/");
    ASSERT_TRUE(loadSettings());
    const std::string name = g_config.get(cfg::kPrinterFile);
    ASSERT_FALSE(name.empty());
    PrnDescription desc;
    ASSERT_TRUE(readPrnDescription(std::string(QEL_INSTALL_DIR) + "/drv/" + name, desc))
        << name << " is not in the installation";
    OutDeviceOps driver;
    EXPECT_NE(bindPrnDriver(&driver, desc.driverName.c_str()), kBoundNone) << desc.driverName;
}

TEST(ConfigFields, EveryNamedFieldLiesInARunOfItsKind) {
    const RecLayout layout = recLayout(kLayoutConfig);
    ASSERT_EQ(getLayoutSizes(layout).packed, kConfigBodySize);
    // The run kind of every packed byte of the settings record.
    std::vector<RunKind> kindAt;
    std::vector<bool> runStart;
    for (const LayoutRun& run : layout) {
        const int width = run.kind == RunKind::Bytes ? 1 : run.kind == RunKind::Words ? 2 : 4;
        for (int i = 0; i < run.count * width; ++i) {
            kindAt.push_back(run.kind);
            runStart.push_back(i % width == 0);
        }
    }
    uint16_t end = 0;
    for (const CfgFieldInfo& field : kConfigFields) {
        SCOPED_TRACE(std::string(field.name));
        EXPECT_GE(field.offset, end) << "fields overlap or are out of order";
        const bool words = field.kind == CfgKind::Short || field.kind == CfgKind::Shorts;
        const int size = (words ? 2 : 1) * field.count;
        end = static_cast<uint16_t>(field.offset + size);
        ASSERT_LE(end, kConfigBodySize);
        for (int i = 0; i < size; i += words ? 2 : 1) {
            EXPECT_EQ(kindAt[field.offset + i], words ? RunKind::Words : RunKind::Bytes) << "byte " << field.offset + i;
            if (words) {
                EXPECT_TRUE(runStart[field.offset + i]) << "a word field split across words";
            }
        }
    }
}

struct LookUpCase {
    const char* name;
    bool work, user, system;
    const char* option;   // -c; "<root>" stands for the scratch directory
    const char* expected; // which file was taken, or "" for none
};

TEST_F(SettingsTest, TheFirstSettingsFileInTheLookUpOrderIsTaken) {
    const LookUpCase cases[] = {
        {"current directory first", true, true, true, nullptr, "work"},
        {"then the user directory", false, true, true, nullptr, "user"},
        {"then the system directory", false, false, true, nullptr, "system"},
        {"none at all", false, false, false, nullptr, ""},
        {"-c naming a file", false, true, true, "<root>/other.cfg", "other"},
        {"-c naming a directory with its slash", false, true, true, "<root>/dir/", "dir"},
        {"-c naming nothing that exists", false, true, true, "<root>/missing/", "user"},
    };
    for (const LookUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no settings read and no -c given.
        resetConfig();
        resetSettingsState();
        std::filesystem::remove(workFile());
        std::filesystem::remove(userFile());
        std::filesystem::remove(sysFile());
        std::filesystem::create_directories(m_root + "/dir");
        writeBytes(m_root + "/other.cfg", configBytes(41));
        writeBytes(m_root + "/dir/qel.cfg", configBytes(42));
        if (c.work)
            writeBytes(workFile(), configBytes(1));
        if (c.user)
            writeBytes(userFile(), configBytes(2));
        if (c.system)
            writeBytes(sysFile(), configBytes(3));
        if (c.option) {
            std::string option = c.option;
            option.replace(0, 6, m_root);
            g_settings.configOption = option;
        }
        const std::map<std::string, int> marks = {{"work", 1}, {"user", 2}, {"system", 3}, {"other", 41}, {"dir", 42}};
        const bool found = loadSettings();
        EXPECT_EQ(found, *c.expected != 0);
        if (found) {
            EXPECT_EQ(markOf(g_config), marks.at(c.expected));
        }
    }
}

TEST_F(SettingsTest, AFileThatIsNoSettingsFileFallsBackToTheSystemOne) {
    writeFile(workFile(), "not a settings file at all, long enough to be read");
    writeBytes(sysFile(), configBytes(3));
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(markOf(g_config), 3);
    EXPECT_EQ(g_settings.path, "qel.cfg");
    // Remembered relative, the exit writes the user's own copy even though nothing changed.
    saveSettings();
    EXPECT_EQ(readBytes(userFile()), configBytes(3)) << "zoom stays 20, so the copy equals the system file";
}

TEST_F(SettingsTest, AnInvalidSystemFileIsReportedWithItsOwnText) {
    writeFile(workFile(), std::string(40, 'x'));
    writeFile(sysFile(), std::string(40, 'y'));
    EXPECT_FALSE(loadSettings());
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_STREQ(g_errorState.customText.data(), "qel.cfg : Invalid config");
}

TEST_F(SettingsTest, AnUnchangedConfigurationIsNotWrittenAndAChangedOneGoesToTheUserDirectory) {
    writeBytes(sysFile(), configBytes(3));
    ASSERT_TRUE(loadSettings());
    saveSettings();
    EXPECT_FALSE(std::filesystem::exists(userFile())) << "the system file stays the only copy";

    g_config.set(cfg::kSupplementalDictionaries, 0, 0);
    saveSettings();
    Bytes expected = configBytes(0);
    EXPECT_EQ(readBytes(userFile()), expected);
    EXPECT_EQ(readBytes(sysFile()), configBytes(3));
    EXPECT_TRUE(tempFilesIn(m_root + "/user").empty());
}

// The settings file of configBytes(mark) printing through the port and its text.
Bytes configPrintingTo(uint8_t mark, int port, const char* text) {
    Bytes file = configBytes(mark);
    Config config;
    std::copy(file.begin() + kFileSigSize, file.end(), config.body.begin());
    config.set(cfg::kOutputPort, static_cast<uint8_t>(port));
    config.set(cfg::kPortText, text);
    std::copy(config.body.begin(), config.body.end(), file.begin() + kFileSigSize);
    return file;
}

// A settings file in the working directory (say, unpacked from an archive: the user's own file)
// is read, but the command line it names for printing is not: the user's own settings, else the
// installation's, give the print destination. Neither reading it nor saving a changed setting
// brings the planted command into the user's settings.
TEST_F(SettingsTest, AWorkingDirectoryFileNeverSuppliesThePrintCommand) {
    const struct {
        const char* name;
        bool userFile;
        int port;
        const char* text;
    } cases[] = {
        {"the user's own command", true, kPortCommand, "own-print -q"},
        {"the installation's spooler", false, kPortLp, "lp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetConfig();
        resetSettingsState();
        std::filesystem::remove(userFile());
        writeBytes(workFile(), configPrintingTo(1, kPortCommand, "planted-print; rm -rf ~"));
        writeBytes(sysFile(), configPrintingTo(3, kPortLp, "lp"));
        if (c.userFile)
            writeBytes(userFile(), configPrintingTo(2, kPortCommand, "own-print -q"));
        const Bytes userBefore = c.userFile ? readBytes(userFile()) : Bytes{};
        ASSERT_TRUE(loadSettings());
        EXPECT_EQ(markOf(g_config), 1) << "the other settings are the working directory's";
        EXPECT_EQ(g_config.get(cfg::kOutputPort), c.port);
        EXPECT_EQ(g_config.get(cfg::kPortText), c.text);
        saveSettings();
        EXPECT_EQ(c.userFile ? readBytes(userFile()) : Bytes{}, userBefore) << "nothing changed: nothing written";
        g_config.set(cfg::kZoom, 30);
        g_graphics.unitsPerPixel = 30;
        saveSettings();
        const Bytes written = readBytes(userFile());
        const std::string text(written.begin(), written.end());
        EXPECT_EQ(text.find("planted"), std::string::npos);
        EXPECT_NE(text.find(c.text), std::string::npos);
    }
    // A working directory's file that prints through the spooler keeps its printer.
    resetConfig();
    resetSettingsState();
    writeBytes(workFile(), configPrintingTo(1, kPortLp, "Uoffice"));
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(g_config.get(cfg::kOutputPort), kPortLp);
    EXPECT_EQ(g_config.get(cfg::kPortText), "Uoffice");
}

// Nor does it name the device file the print is written into: that is a file anywhere the user
// may write. The user's own settings may name a device.
TEST_F(SettingsTest, AWorkingDirectoryFileNeverNamesThePrinterDevice) {
    writeBytes(workFile(), configPrintingTo(1, kPortDevice, "/home/someone/.profile"));
    writeBytes(userFile(), configPrintingTo(2, kPortDevice, "/dev/usb/lp0"));
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(markOf(g_config), 1);
    EXPECT_EQ(g_config.get(cfg::kOutputPort), kPortDevice);
    EXPECT_EQ(g_config.get(cfg::kPortText), "/dev/usb/lp0");

    resetConfig();
    resetSettingsState();
    std::filesystem::remove(userFile());
    writeBytes(sysFile(), configPrintingTo(3, kPortLp, "lp"));
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(g_config.get(cfg::kOutputPort), kPortLp);
    EXPECT_EQ(g_config.get(cfg::kPortText), "lp");
    saveSettings();
    EXPECT_FALSE(std::filesystem::exists(userFile())) << "what was put aside is no change to save";
}

// The settings file of configBytes(mark) with the given file-name fields.
Bytes configNaming(uint8_t mark, const std::vector<std::pair<CfgField<CfgKind::Text>, std::string>>& names) {
    Bytes file = configBytes(mark);
    Config config;
    std::copy(file.begin() + kFileSigSize, file.end(), config.body.begin());
    for (const auto& [field, name] : names)
        config.set(field, name);
    std::copy(config.body.begin(), config.body.end(), file.begin() + kFileSigSize);
    return file;
}

// The file-name fields hold names the program joins to its directories: a name with a directory
// part, "." or ".." would reach outside them and gives way to the installation's name (none when
// that is no plain name either), in any settings file. A working directory's file names no file
// at all: the user's own settings, else the installation's, give every name. What is put aside is
// no change of the user's: the exit writes nothing for it.
TEST_F(SettingsTest, FileNamesArePlainAndNeverComeFromTheWorkingDirectory) {
    const struct {
        const char* what;
        const char* readFrom; // "work" or "user"
        const char* name;     // in the file read
        const char* userName; // in the user's own file, which exists when it is not null
        const char* systemName;
        const char* taken;
    } cases[] = {
        {"a plain name of the user's", "user", "mine.dat", nullptr, "inst.dat", "mine.dat"},
        {"no name", "user", "", nullptr, "inst.dat", ""},
        {"a parent directory", "user", "../evil.dat", nullptr, "inst.dat", "inst.dat"},
        {"a directory below", "user", "sub/evil.dat", nullptr, "inst.dat", "inst.dat"},
        {"a whole path", "user", "/nonexistent/evil.dat", nullptr, "inst.dat", "inst.dat"},
        {"the directory itself", "user", ".", nullptr, "inst.dat", "inst.dat"},
        {"its parent", "user", "..", nullptr, "inst.dat", "inst.dat"},
        {"a path, and a path in the installation too", "user", "../evil.dat", nullptr, "../inst.dat", ""},
        {"the working directory's plain name", "work", "theirs.dat", "mine.dat", "inst.dat", "mine.dat"},
        {"the working directory's path", "work", "../evil.dat", "mine.dat", "inst.dat", "mine.dat"},
        {"the working directory's, the user without settings", "work", "theirs.dat", nullptr, "inst.dat", "inst.dat"},
        {"the working directory's, the user's a path", "work", "theirs.dat", "../mine.dat", "inst.dat", "inst.dat"},
        {"the working directory's, the user's none", "work", "theirs.dat", "", "inst.dat", ""},
    };
    for (const CfgField<CfgKind::Text> field : cfg::kFileNameFields) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at offset " + std::to_string(field.offset));
            resetConfig();
            resetSettingsState();
            std::filesystem::remove(workFile());
            std::filesystem::remove(userFile());
            const bool fromWork = std::string(c.readFrom) == "work";
            writeBytes(fromWork ? workFile() : userFile(), configNaming(1, {{field, c.name}}));
            if (c.userName)
                writeBytes(userFile(), configNaming(2, {{field, c.userName}}));
            writeBytes(sysFile(), configNaming(3, {{field, c.systemName}}));
            const Bytes userBefore = std::filesystem::exists(userFile()) ? readBytes(userFile()) : Bytes{};
            ASSERT_TRUE(loadSettings());
            EXPECT_EQ(markOf(g_config), 1) << "the other settings are the file's";
            EXPECT_EQ(g_config.get(field), c.taken);
            for (const CfgField<CfgKind::Text> other : cfg::kFileNameFields) {
                if (other.offset != field.offset) {
                    EXPECT_EQ(g_config.get(other), "");
                }
            }
            saveSettings();
            EXPECT_EQ(std::filesystem::exists(userFile()) ? readBytes(userFile()) : Bytes{}, userBefore)
                << "nothing changed: nothing written";
        }
    }
}

// The settings file of configBytes(mark) as `change` leaves it.
Bytes configWith(uint8_t mark, const std::function<void(Config&)>& change) {
    Bytes file = configBytes(mark);
    Config config;
    std::copy(file.begin() + kFileSigSize, file.end(), config.body.begin());
    change(config);
    std::copy(config.body.begin(), config.body.end(), file.begin() + kFileSigSize);
    return file;
}

// A start directory and how the fax dials, as a settings file names them.
struct Dialling {
    uint8_t drive;
    const char* dir;
    uint8_t port;
    const char* prefix;
    int16_t passes;
    uint8_t pulse;
    uint8_t mechanical;
};

void setDialling(Config& config, const Dialling& d) {
    config.set(cfg::kStartDirDrive, d.drive);
    config.set(cfg::kStartDirectory, d.dir);
    config.set(cfg::kFaxPort, d.port);
    config.set(cfg::kFaxPrefix, d.prefix);
    config.set(cfg::kFaxPasses, d.passes);
    config.set(cfg::kFaxPulseDialling, d.pulse);
    config.set(cfg::kFaxMechanicalExchange, d.mechanical);
}

// A working directory's file does not move the program into a directory of its choosing (where
// the untitled documents' auto-save copies would go) nor say where and how the fax dials: the
// user's own settings, else the installation's, else none give those fields, the rest is the
// file's, one line on standard error names what was not used, and the exit writes nothing for it.
TEST_F(SettingsTest, AWorkingDirectoryFileNeitherMovesTheProgramNorDialsTheFax) {
    const Dialling planted = {2, "/srv/shared", 3, "0,,00", 99, 1, 1};
    const Dialling own = {1, "/home/me/letters", 1, "9,", 2, 0, 0};
    const Dialling installed = {0, "", 0, "", 1, 0, 0};
    const struct {
        const char* what;
        bool userFile;
        bool systemFile;
        Dialling taken;
        const char* dialled; // the dial string of number 123
    } cases[] = {
        {"the user's own settings", true, true, own, "T9,123"},
        {"the installation's", false, true, installed, "T123"},
        {"neither", false, false, installed, "T123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetConfig();
        resetSettingsState();
        std::filesystem::remove(userFile());
        std::filesystem::remove(sysFile());
        writeBytes(workFile(), configWith(1, [&](Config& config) { setDialling(config, planted); }));
        if (c.userFile)
            writeBytes(userFile(), configWith(2, [&](Config& config) { setDialling(config, own); }));
        if (c.systemFile)
            writeBytes(sysFile(), configWith(3, [&](Config& config) { setDialling(config, installed); }));
        const Bytes userBefore = c.userFile ? readBytes(userFile()) : Bytes{};
        testing::internal::CaptureStderr();
        ASSERT_TRUE(loadSettings());
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(markOf(g_config), 1) << "the other settings are the working directory's";
        EXPECT_EQ(g_config.get(cfg::kStartDirDrive), c.taken.drive);
        EXPECT_EQ(g_config.get(cfg::kStartDirectory), c.taken.dir);
        EXPECT_EQ(g_config.get(cfg::kFaxPort), c.taken.port);
        const FaxDialSettings dial = faxDialSettings();
        EXPECT_EQ(dial.prefix, c.taken.prefix);
        EXPECT_EQ(dial.passes, c.taken.passes);
        EXPECT_TRUE(dial.tone);
        EXPECT_TRUE(dial.electronic);
        EXPECT_EQ(makeDialString("123"), c.dialled);
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        EXPECT_NE(told.find(workFile() + ": not used: "), std::string::npos) << told;
        for (const char* name : {"start_dir_drive", "start_directory", "fax_port", "fax_prefix", "fax_passes",
                                 "fax_pulse_dialling", "fax_mechanical_exchange"})
            EXPECT_NE(told.find(name), std::string::npos) << name << " is not named in: " << told;
        saveSettings();
        EXPECT_EQ(c.userFile ? readBytes(userFile()) : Bytes{}, userBefore) << "nothing changed: nothing written";
    }
    // The same fields in the user's own file are taken as they are.
    resetConfig();
    resetSettingsState();
    std::filesystem::remove(workFile());
    writeBytes(userFile(), configWith(2, [&](Config& config) { setDialling(config, own); }));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_config.get(cfg::kStartDirectory), own.dir);
    EXPECT_EQ(makeDialString("123"), "T9,123");
}

// The installation's settings.
Config installedConfig() {
    const Bytes installed = readBytes(std::string(QEL_INSTALL_DIR) + "/sys/qel.cfg");
    Config config;
    if (installed.size() == kFileSigSize + kConfigBodySize)
        std::copy_n(installed.begin() + kFileSigSize, kConfigBodySize, config.body.begin());
    else
        ADD_FAILURE() << "the installation's qel.cfg has " << installed.size() << " bytes";
    return config;
}

// The installation's settings with one element of a field changed.
Bytes installedWith(const CfgFieldInfo& field, int element, int32_t value) {
    Config config = installedConfig();
    const std::size_t at = field.offset + static_cast<std::size_t>(element) * (cfgFieldBytes(field) / field.count);
    if (cfgFieldBytes(field) / field.count == 2)
        storeLe16(&config.body[at], static_cast<uint16_t>(value));
    else
        config.body[at] = static_cast<uint8_t>(value);
    Bytes file(FileSigTable[kFileKindConfig].begin(), FileSigTable[kFileKindConfig].begin() + kFileSigSize);
    file.insert(file.end(), config.body.begin(), config.body.end());
    return file;
}

// Every numeric field of a settings file, the user's own or the working directory's, is read only
// when a command or dialog could have stored it: a value beyond (the first and last element of an
// array field, just below and just above the range) takes the installation's value, with one line
// on standard error that names the field; the bounds themselves are taken silently. What the
// reader put right is no change of the user's: the exit writes nothing for it.
TEST_F(SettingsTest, EveryNumericFieldBeyondItsRangeTakesTheInstallationsValue) {
    m_env.set("QELSYSDIR", std::string(QEL_INSTALL_DIR) + "/sys/");
    const Config installed = installedConfig();
    int tried = 0;
    for (const CfgFieldInfo& field : kConfigFields) {
        const CfgRange* range = findCfgRange(field.name);
        if (!range)
            continue;
        const bool shorts = cfgFieldBytes(field) / field.count == 2;
        const int32_t smallest = shorts ? INT16_MIN : 0, largest = shorts ? INT16_MAX : UINT8_MAX;
        for (const int element : {0, field.count - 1}) {
            for (const int32_t value : {range->low - 1, range->low, range->high, range->high + 1}) {
                if (value < smallest || value > largest)
                    continue;
                const bool inRange = isInCfgRange(*range, value);
                const std::string shown = std::string(field.name) +
                                          (field.count > 1 ? "[" + std::to_string(element) + "]" : "") + " = " +
                                          std::to_string(value);
                SCOPED_TRACE(shown);
                for (const bool fromWork : {false, true}) {
                    resetConfig();
                    resetSettingsState();
                    std::filesystem::remove(workFile());
                    std::filesystem::remove(userFile());
                    const std::string file = fromWork ? workFile() : userFile();
                    writeBytes(file, installedWith(field, element, value));
                    const Bytes before = readBytes(file);
                    testing::internal::CaptureStderr();
                    ASSERT_TRUE(loadSettings());
                    const std::string told = testing::internal::GetCapturedStderr();
                    // A working directory's file gives none of these fields, in range or not.
                    const bool withheld = fromWork && std::count(cfg::kWorkingDirWithheld.begin(),
                                                                 cfg::kWorkingDirWithheld.end(), &field);
                    if (inRange) {
                        // A margin at its bound may still leave the text no room on the paper with
                        // the others: that is the paper check's, below.
                        if (field.name == "default_margins") {
                            EXPECT_EQ(told.find("out of range"), std::string::npos) << told;
                        } else if (!withheld) {
                            EXPECT_EQ(told, "");
                        }
                        continue;
                    }
                    ++tried;
                    EXPECT_EQ(cfgNumber(g_config, field, element), cfgNumber(installed, field, element));
                    if (withheld) {
                        EXPECT_NE(told.find(": not used: " + std::string(field.name) + ";"), std::string::npos) << told;
                    } else {
                        EXPECT_EQ(told, "qel: " + g_settings.path + ": " + shown + " is out of range: " +
                                            std::to_string(cfgNumber(installed, field, element)) + " is used\n");
                    }
                    saveSettings();
                    EXPECT_EQ(readBytes(file), before);
                    EXPECT_EQ(std::filesystem::exists(userFile()), !fromWork);
                }
            }
        }
    }
    EXPECT_GT(tried, 150);
}

// The default paper block as the settings hold it.
struct PaperBlock {
    uint8_t kind;
    uint8_t landscape;
    int16_t length;
    int16_t width;
    std::array<int16_t, 7> margins; // top, bottom, left, right, header, footer, binding
};

Bytes installedWithPaper(const PaperBlock& paper) {
    Config config = installedConfig();
    config.set(cfg::kDefaultPaperKind, paper.kind);
    config.set(cfg::kDefaultLandscape, paper.landscape);
    config.set(cfg::kDefaultPaperLength, paper.length);
    config.set(cfg::kDefaultPaperWidth, paper.width);
    for (int i = 0; i < 7; ++i)
        config.set(cfg::kDefaultMargins, i, paper.margins[static_cast<std::size_t>(i)]);
    Bytes file(FileSigTable[kFileKindConfig].begin(), FileSigTable[kFileKindConfig].begin() + kFileSigSize);
    file.insert(file.end(), config.body.begin(), config.body.end());
    return file;
}

// The default margins are read together with their paper: the text keeps at least an inch (1,800
// units) across, between the side margins and the binding margin, and an inch down, between the
// top and bottom margins and the header and footer. Margins that leave less take the
// installation's when those fit the paper read, else the installation's paper and margins (the
// built-in A4 page without installation settings), with one line on standard error; new
// documents take what was read, and the exit writes nothing for it. A4 is 14,882 by 21,047; the
// installation's margins are 1771, 1771, 1417, 1417, 1063, 1063, 0.
TEST_F(SettingsTest, DefaultMarginsThatLeaveTheTextNoRoomTakeTheInstallationsValues) {
    constexpr std::array<int16_t, 7> kInstalled = {1771, 1771, 1417, 1417, 1063, 1063, 0};
    constexpr std::array<int16_t, 7> kBuiltIn = {1417, 1417, 1417, 1417, 1063, 1063, 0};
    const PaperBlock a4{3, 0, 21047, 14882, kInstalled};
    const auto withMargins = [](PaperBlock paper, std::array<int16_t, 7> margins) {
        paper.margins = margins;
        return paper;
    };
    const char* const installedMargins = "the installation's margins are used";
    const char* const installedPaper = "the installation's paper and margins are used";
    const struct {
        const char* what;
        PaperBlock read;
        bool installation; // the installation's settings are there
        PaperBlock taken;
        const char* told; // null: nothing
    } cases[] = {
        {"left and right of 10,650 each on A4", withMargins(a4, {1771, 1771, 10650, 10650, 1063, 1063, 0}), true, a4,
         installedMargins},
        {"an inch across left exactly", withMargins(a4, {1771, 1771, 6541, 6541, 1063, 1063, 0}), true,
         withMargins(a4, {1771, 1771, 6541, 6541, 1063, 1063, 0}), nullptr},
        {"a unit less than an inch across", withMargins(a4, {1771, 1771, 6541, 6542, 1063, 1063, 0}), true, a4,
         installedMargins},
        {"the binding margin counts across", withMargins(a4, {1771, 1771, 1417, 1417, 1063, 1063, 10650}), true, a4,
         installedMargins},
        {"an inch down left exactly", withMargins(a4, {9000, 8121, 1417, 1417, 1063, 1063, 0}), true,
         withMargins(a4, {9000, 8121, 1417, 1417, 1063, 1063, 0}), nullptr},
        {"a unit less than an inch down", withMargins(a4, {9000, 8122, 1417, 1417, 1063, 1063, 0}), true, a4,
         installedMargins},
        {"landscape: the long side across",
         {3, 1, 21047, 14882, {1771, 1771, 9000, 9000, 1063, 1063, 0}},
         true,
         {3, 1, 21047, 14882, {1771, 1771, 9000, 9000, 1063, 1063, 0}},
         nullptr},
        {"landscape: the short side down",
         {3, 1, 21047, 14882, {7000, 7000, 1417, 1417, 1063, 1063, 0}},
         true,
         {3, 1, 21047, 14882, kInstalled},
         installedMargins},
        {"a named paper's size comes from the table, not the block",
         {3, 0, 30000, 30000, {9000, 9000, 1417, 1417, 1063, 1063, 0}},
         true,
         {3, 0, 30000, 30000, kInstalled},
         installedMargins},
        {"a small paper of the user's that the installation's margins do not fit either",
         {0, 0, 3000, 2000, {100, 100, 1000, 1000, 0, 0, 0}},
         true,
         a4,
         installedPaper},
        {"no installation's settings", withMargins(a4, {1771, 1771, 10650, 10650, 1063, 1063, 0}), false,
         withMargins(a4, kBuiltIn), "the built-in A4 page and margins are used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetConfig();
        resetSettingsState();
        resetPaperState();
        if (c.installation)
            m_env.set("QELSYSDIR", std::string(QEL_INSTALL_DIR) + "/sys/");
        else
            m_env.set("QELSYSDIR", m_root + "/inst/sys/");
        writeBytes(userFile(), installedWithPaper(c.read));
        const Bytes before = readBytes(userFile());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(loadSettings());
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_config.get(cfg::kDefaultPaperKind), c.taken.kind);
        EXPECT_EQ(g_config.get(cfg::kDefaultLandscape), c.taken.landscape);
        EXPECT_EQ(g_config.get(cfg::kDefaultPaperLength), c.taken.length);
        EXPECT_EQ(g_config.get(cfg::kDefaultPaperWidth), c.taken.width);
        const PageSetup setup = makeDefaultPageSetup();
        EXPECT_EQ(setup.paperKind, c.taken.kind);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(g_config.get(cfg::kDefaultMargins, i), c.taken.margins[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(setup.margins[static_cast<std::size_t>(i)], c.taken.margins[static_cast<std::size_t>(i)]) << i;
        }
        if (c.told) {
            std::string margins;
            for (const int16_t margin : c.read.margins)
                margins += (margins.empty() ? "" : " ") + std::to_string(margin);
            EXPECT_EQ(told, "qel: " + userFile() + ": default_margins = " + margins +
                                " leave the text less than an inch across or down on the paper: " + c.told + "\n");
        } else {
            EXPECT_EQ(told, "");
        }
        saveSettings();
        EXPECT_EQ(readBytes(userFile()), before) << "what the reader put right was written back";
    }
}

// The zoom of a file that never held one, and one beyond what the zoom commands reach: the window
// starts at 100 %.
TEST_F(SettingsTest, AZoomNoCommandCouldSetStartsAtOneHundredPercent) {
    for (const int16_t zoom : {int16_t{0}, int16_t{-15}, int16_t{kMaxUnitsPerPixel + 1}, int16_t{32767}}) {
        SCOPED_TRACE(zoom);
        resetConfig();
        resetSettingsState();
        writeBytes(userFile(), configWith(1, [zoom](Config& config) { config.set(cfg::kZoom, zoom); }));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(loadSettings());
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_graphics.unitsPerPixel, kDefaultUnitsPerPixel);
        EXPECT_EQ(told.find("zoom = ") != std::string::npos, zoom != 0) << told;
    }
}

TEST_F(SettingsTest, TheZoomIsKeptAndAZoomOfZeroReadsAsOneHundredPercent) {
    Bytes file = configBytes(1);
    file[kFileSigSize + 388] = 0;
    writeBytes(userFile(), file);
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(g_graphics.unitsPerPixel, kDefaultUnitsPerPixel);
    g_graphics.unitsPerPixel = 30;
    saveSettings();
    EXPECT_EQ(readBytes(userFile())[kFileSigSize + 388], 30);
}

TEST_F(SettingsTest, HiddenScreenElementsComeBackAsTheyWereWithTheirMark) {
    writeBytes(userFile(), configBytes(1, kCfgElementsHidden | kCfgMenuBar | kCfgStatusLine));
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(g_config.get(cfg::kScreenElements), kCfgElementsHidden);
    EXPECT_EQ(g_config.get(cfg::kRulers), 0);
    EXPECT_EQ(g_config.get(cfg::kToolbox), 0);
    EXPECT_EQ(g_config.get(cfg::kAddonBar), 0);
    saveSettings();
    // Nothing was shown, so the file is what it was and need not be written again.
    EXPECT_EQ(readBytes(userFile()), configBytes(1, kCfgElementsHidden | kCfgMenuBar | kCfgStatusLine));
}

TEST_F(SettingsTest, PaperKindsBeyondTheTableReadAsA4AndNewDocumentsTakeThePaperBlock) {
    writeBytes(userFile(), configBytes(1, 3, 9));
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperKind), kPaperKindA4);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperKind), kPaperKindA4);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperLength), paperSizes[kPaperKindA4].length);
    EXPECT_EQ(g_config.get(cfg::kPrinterPaperWidth), paperSizes[kPaperKindA4].width);
    const PageSetup setup = makeDefaultPageSetup();
    EXPECT_EQ(setup.paperKind, kPaperKindA4);
    EXPECT_EQ(setup.paperLength, 0x1237);
}

MacroRec sampleMacro(const char* name, int keys) {
    MacroRec macro;
    std::strncpy(macro.name.data(), name, macro.name.size());
    for (int i = 0; i < keys; ++i) {
        macro.keys[static_cast<std::size_t>(i)] = static_cast<uint16_t>(0x1E61 + i);
        macro.shiftBytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i % 3 ? 0 : 0x80);
    }
    macro.count = static_cast<int16_t>(keys);
    return macro;
}

bool sameMacro(const MacroRec& a, const MacroRec& b) {
    return a.name == b.name && a.keys == b.keys && a.shiftBytes == b.shiftBytes && a.count == b.count;
}

TEST_F(SettingsTest, MacrosAndTheGlossaryAreWrittenWhenChangedAndReadAtStartUp) {
    writeBytes(userFile(), configBytes(1));
    ASSERT_TRUE(loadSettings());
    g_macros.slots[0] = sampleMacro("first", 3);
    g_macros.slots[9] = sampleMacro("tenth", 100);
    g_macros.slots[10] = sampleMacro("start-up", 2); // the eleventh slot is not saved
    g_macroGlossary.glossary[0].abbreviation = {'k', 0, 0};
    g_macroGlossary.glossary[0].text[0] = 0xB4A5;
    g_macroGlossary.glossary[39].text[48] = 'z';
    g_macros.changed = true;
    g_macroGlossary.glossaryChanged = true;
    saveSettings();
    const Bytes macros = readBytes(m_root + "/user/qel.mac");
    EXPECT_EQ(macros.size(), kFileSigSize + 10 * kMacroRecSize);
    EXPECT_EQ(readBytes(m_root + "/user/qel.gls").size(), kFileSigSize + 40 * kGlossaryEntrySize);
    // The first record as the layout packs it: name, keys little-endian, shift states, count.
    EXPECT_EQ(macros[kFileSigSize + 24], 0x61);
    EXPECT_EQ(macros[kFileSigSize + 25], 0x1E);
    EXPECT_EQ(macros[kFileSigSize + 224], 0x80);
    EXPECT_EQ(macros[kFileSigSize + 324], 3);

    const auto savedSlots = g_macros.slots;
    resetMacroGlossary();
    resetMacroState();
    resetSettingsState();
    ASSERT_TRUE(loadSettings());
    EXPECT_TRUE(sameMacro(g_macros.slots[0], savedSlots[0]));
    EXPECT_TRUE(sameMacro(g_macros.slots[9], savedSlots[9]));
    EXPECT_EQ(g_macros.slots[10].count, 0);
    EXPECT_EQ(g_macroGlossary.glossary[0].text[0], 0xB4A5);
    EXPECT_EQ(g_macroGlossary.glossary[0].abbreviation[0], 'k');
    EXPECT_EQ(g_macroGlossary.glossary[39].text[48], 'z');
}

Bytes oldMacroKeys(uint16_t firstKey, int count) {
    Bytes keys(kOldMacroKeysSize, 0);
    keys[0] = static_cast<uint8_t>(firstKey);
    keys[1] = static_cast<uint8_t>(firstKey >> 8);
    keys[200] = 0x81;
    keys[300] = static_cast<uint8_t>(count);
    return keys;
}

TEST_F(SettingsTest, TheOlderMacroFileFillsTheKeysAndClearsTheNames) {
    Bytes file(FileSigTable[kFileKindMacroV200].begin(), FileSigTable[kFileKindMacroV200].begin() + kFileSigSize);
    for (int i = 0; i < 10; ++i) {
        Bytes keys = oldMacroKeys(static_cast<uint16_t>(0x3B00 + i), i + 1);
        file.insert(file.end(), keys.begin(), keys.end());
    }
    writeBytes(m_root + "/user/qel.mac", file);
    std::array<MacroRec, kMacroSlotCount> macros{};
    macros[4].name[0] = 'x';
    EXPECT_TRUE(loadOldMacroFile(m_root + "/user/", "qel.mac", macros));
    EXPECT_EQ(macros[4].keys[0], 0x3B04);
    EXPECT_EQ(macros[4].shiftBytes[0], 0x81);
    EXPECT_EQ(macros[4].count, 5);
    EXPECT_EQ(macros[4].name[0], 0);

    file.resize(file.size() - 1);
    writeBytes(m_root + "/user/qel.mac", file);
    EXPECT_FALSE(loadOldMacroFile(m_root + "/user/", "qel.mac", macros)) << "the last sequence came short";
    writeBytes(m_root + "/user/qel.mac", configBytes(1));
    EXPECT_FALSE(loadOldMacroFile(m_root + "/user/", "qel.mac", macros));
}

TEST_F(SettingsTest, AOneMacroFileIsItsSignatureAndOneRecordAndReadsBack) {
    const std::string file = m_root + "/keys.qem";
    const MacroRec macro = sampleMacro("my macro", 7);
    ASSERT_TRUE(saveMacroFile(file, macro, false));
    const Bytes bytes = readBytes(file);
    ASSERT_EQ(bytes.size(), 356u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + kFileSigSize, FileSigTable[kFileKindOneMacro].begin()));
    g_macroGlossary.macroFileName = file;
    MacroRec read;
    ASSERT_TRUE(loadMacroFile(read));
    EXPECT_TRUE(sameMacro(read, macro));

    // Refusing to overwrite leaves the file as it was.
    g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    EXPECT_FALSE(saveMacroFile(file, sampleMacro("other", 1), true));
    EXPECT_EQ(readBytes(file), bytes);
}

TEST_F(SettingsTest, AnOlderSingleMacroWithoutSignatureIsTakenByItsLength) {
    const std::string file = m_root + "/old.qem";
    g_macroGlossary.macroFileName = file;
    for (std::size_t size : {kOldMacroKeysSize - 1, kOldMacroKeysSize, kOldMacroKeysSize + 1}) {
        SCOPED_TRACE(size);
        Bytes keys = oldMacroKeys(0x1C0D, 4);
        keys.resize(size, 0);
        writeBytes(file, keys);
        MacroRec macro = sampleMacro("kept", 1);
        const bool taken = loadMacroFile(macro);
        EXPECT_EQ(taken, size != kOldMacroKeysSize + 1);
        if (taken) {
            EXPECT_EQ(macro.keys[0], 0x1C0D);
            EXPECT_EQ(macro.count, 4);
            EXPECT_EQ(macro.name[0], 0);
        }
    }
}

} // namespace
} // namespace qel::test

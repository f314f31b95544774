// The toolbox: "qel.qtb" written and read back byte for byte (a count out of range or a damaged
// file giving the 23 default buttons, an unknown command kept as command 0), buttons laid out in
// rows of screen width / 33, and a scripted mouse click on a button running its menu command
// through the menu handler table.
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "edit/command_dispatch.h"
#include "storage/config.h"
#include "storage/typed_file.h"
#include "tests/support/private_dir.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/menu_bar.h"
#include "ui/toolbox.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace qel::test {
namespace {

using namespace qel::literals;

std::vector<int> commands() {
    std::vector<int> cmds;
    for (int i = 0; i < g_toolbox.count; ++i)
        cmds.push_back(g_toolbox.entries[static_cast<std::size_t>(i)].cmd);
    return cmds;
}

// A file of the toolbox kind built byte by byte: the signature, then the body of 148 bytes, which
// holds the description (24 bytes, NUL-padded), the count (4 bytes) and 60 command numbers (2 bytes
// each), numbers low byte first.
std::vector<uint8_t> toolboxFileBytes(const std::string& description, uint32_t count,
                                      const std::vector<uint16_t>& cmds) {
    std::vector<uint8_t> bytes(FileSigTable[kFileKindToolbar].begin(),
                               FileSigTable[kFileKindToolbar].begin() + kFileSigSize);
    std::vector<uint8_t> body(kToolboxRecordSize);
    std::memcpy(body.data(), description.data(), description.size());
    for (int k = 0; k < 4; ++k)
        body[24 + static_cast<std::size_t>(k)] = static_cast<uint8_t>(count >> (8 * k));
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        body[28 + 2 * i] = static_cast<uint8_t>(cmds[i] & 0xFF);
        body[29 + 2 * i] = static_cast<uint8_t>(cmds[i] >> 8);
    }
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

class ToolboxTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        m_dir = qel::test::makePrivateDir("qtb");
        ASSERT_FALSE(m_dir.empty());
        m_dir += "/";
        m_path = m_dir + "test.qtb";
    }
    void TearDown() override {
        qel::test::removePrivateDir(m_dir);
        ToolkitTest::TearDown();
    }
    void writeToolboxFile(uint32_t count, const std::vector<uint16_t>& cmds) {
        writeBytes(m_path, toolboxFileBytes("mine", count, cmds));
    }
    std::string m_dir;
    std::string m_path;
};

TEST_F(ToolboxTest, FileRoundTripsWithItsByteLayout) {
    setToolboxDefaults(3);
    g_toolbox.entries[1].cmd = 59;
    std::strcpy(g_toolbox.entries[1].name.data(), "x");
    const std::string description = "내 도구 tools"_jh; // bytes above 0x7F as well
    std::strcpy(g_toolbox.description.data(), description.c_str());
    ASSERT_TRUE(saveToolboxFile(m_path));

    const std::vector<uint8_t> bytes = readBytes(m_path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 24), "QEL Toolbar File  V1.00 ");
    EXPECT_EQ(bytes, toolboxFileBytes(description, 3, {0, 59, 2})) << "slots from the count on are 0";

    resetToolbox();
    ASSERT_TRUE(loadToolboxFile(m_path));
    EXPECT_EQ(commands(), (std::vector<int>{0, 59, 2}));
    EXPECT_STREQ(g_toolbox.entries[1].name.data(), "한자자전"_jh) << "names come from the command table";
    EXPECT_EQ(g_toolbox.description.data(), description);
    EXPECT_EQ(g_toolbox.entries[3].cmd, 0);
    EXPECT_EQ(g_docWindows.toolboxButtons, 3);
}

TEST_F(ToolboxTest, CountOutOfRangeOrDamagedFileGivesTheDefault23) {
    const std::vector<int> defaults = [] {
        std::vector<int> v(kToolboxDefaultCount);
        for (int i = 0; i < kToolboxDefaultCount; ++i)
            v[static_cast<std::size_t>(i)] = i;
        return v;
    }();
    for (uint32_t count : {0u, 61u, 0x10001u}) {
        writeToolboxFile(count, {5, 6});
        setToolboxDefaults(1);
        EXPECT_FALSE(loadToolboxFile(m_path)) << count;
        EXPECT_EQ(commands(), defaults) << count;
    }
    writeBytes(m_path, {'Q', 'E', 'L'});
    EXPECT_FALSE(loadToolboxFile(m_path));
    EXPECT_EQ(commands(), defaults);
    EXPECT_FALSE(loadToolboxFile(m_dir + "missing.qtb"));
    EXPECT_EQ(commands(), defaults);

    // An unknown command number is kept as command 0 without a name.
    writeToolboxFile(2, {7, 60});
    ASSERT_TRUE(loadToolboxFile(m_path));
    EXPECT_EQ(commands(), (std::vector<int>{7, 0}));
    EXPECT_STREQ(g_toolbox.entries[1].name.data(), "");
}

TEST_F(ToolboxTest, ButtonsFillRowsOfScreenWidthOver33) {
    start(800, 600, 4);
    g_config.set(cfg::kToolbox, 1);
    g_keyInput.options.menuBarShown = true;
    setToolboxDefaults(25);
    drawToolbox(0);
    EXPECT_EQ(g_toolbox.entries[0].x, 0);
    EXPECT_EQ(g_toolbox.entries[0].y, 17);
    EXPECT_EQ(g_toolbox.entries[23].x, 23 * 33);
    EXPECT_EQ(g_toolbox.entries[23].y, 17);
    EXPECT_EQ(g_toolbox.entries[24].x, 0);
    EXPECT_EQ(g_toolbox.entries[24].y, 17 + 28);
    EXPECT_EQ(findToolboxButton(33 * 23 + 32, 17 + 27), 23);
    EXPECT_EQ(findToolboxButton(33, 17 + 28 + 5), -1) << "the second row holds one button";
    // The band is drawn in colour 7 with a colour-0 line under the last row.
    const PixelImage shot = image();
    EXPECT_EQ(shot.at(799, 17 + 28 + 10), shot.at(799, 17 + 10));
    EXPECT_NE(shot.at(799, 17 + 56), shot.at(799, 17 + 10));
}

MenuChoice g_ranWith{-1, -1, -1};
int g_runs = 0;

TEST_F(ToolboxTest, ClickOnAButtonRunsItsMenuCommand) {
    initMenus();
    g_config.set(cfg::kToolbox, 1);
    g_keyInput.options.menuBarShown = true;
    g_runs = 0;
    g_menuHandlers[0] = [] {
        g_ranWith = g_menuChoice;
        ++g_runs;
    };
    setToolboxDefaults(kToolboxDefaultCount);
    drawToolbox(0);
    // Button 21 is the manual: menu 0, item 2.
    const ToolboxEntry& manual = g_toolbox.entries[21];
    ui->keys.click(manual.x + 10, manual.y + 10);
    KeyCode key = 0;
    do
        key = getInputKey(0, 0, kCaretNone);
    while (key != kKeyMousePress);
    EXPECT_TRUE(runCmdKey(key));
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(g_ranWith.menu, 0);
    EXPECT_EQ(g_ranWith.item, 2);

    // A press outside every button is not a toolbox command.
    g_keyInput.mouseX = 799;
    g_keyInput.mouseY = 17 + 5;
    EXPECT_FALSE(runCmdKey(kKeyMousePress));
    EXPECT_EQ(g_runs, 1);
}

} // namespace
} // namespace qel::test

// The services modules call on the program's state: the Hangul code conversion against python3's
// euc_kr and johab codecs over all 2350 KS syllables, the scrap as 16-bit text both ways, the
// module loader that never loads, and the drawing colours a module sets and restores.
#include "base/code_conv.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "gfx/driver_module.h"
#include "gfx/graphics.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/private_dir.h"
#include "tests/support/subprocess.h"
#include "ui/screen/ui_screen.h"
#include "ui/services/module_services.h"
#include "ui/toolkit/screen_colours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

// Every KS syllable code with its Johab code, as python3's codecs give them.
struct CodePair {
    unsigned ks, johab;
};
std::vector<CodePair> pythonSyllablePairs() {
    const char* script = "for lead in range(0xB0, 0xC9):\n"
                         "    for trail in range(0xA1, 0xFF):\n"
                         "        ks = bytes([lead, trail])\n"
                         "        j = ks.decode('euc_kr').encode('johab')\n"
                         "        print(ks.hex(), j.hex())\n";
    const ProgramResult result = runProgram({"python3", "-c", script});
    std::vector<CodePair> pairs;
    if (result.exitCode != 0)
        return pairs;
    std::istringstream lines(result.output);
    std::string ks, johab;
    while (lines >> ks >> johab)
        pairs.push_back({static_cast<unsigned>(std::stoul(ks, nullptr, 16)),
                         static_cast<unsigned>(std::stoul(johab, nullptr, 16))});
    return pairs;
}

TEST(ModuleServices, HangulCodesAgreeWithPythonCodecs) {
    const std::vector<CodePair> pairs = pythonSyllablePairs();
    ASSERT_EQ(pairs.size(), static_cast<std::size_t>(kKsSyllableCount)) << "python3 gave no table";
    for (const CodePair& p : pairs) {
        EXPECT_EQ(svcConvHangulCode(static_cast<uint16_t>(p.ks), kKsToJohab), p.johab) << std::hex << p.ks;
        EXPECT_EQ(svcConvHangulCode(static_cast<uint16_t>(p.johab), kJohabToKs), p.ks) << std::hex << p.johab;
    }
    // Syllables outside the 2350 (갂, 똠 and 힣's neighbour 힢) take their codes of the extended
    // code (code page 949) both ways; ASCII and a jamo give a blank; an unknown direction gives the
    // code back.
    const ProgramResult others =
        runProgram({"python3", "-c",
                    "print(' '.join(c.encode('johab').hex() + ' ' + c.encode('cp949').hex() for c in '갂똠힢'))"});
    ASSERT_EQ(others.exitCode, 0);
    std::istringstream codes(others.output);
    std::string johabHex, ksHex;
    int outside = 0;
    while (codes >> johabHex >> ksHex) {
        ++outside;
        const auto johab = static_cast<uint16_t>(std::stoul(johabHex, nullptr, 16));
        const auto ks = static_cast<uint16_t>(std::stoul(ksHex, nullptr, 16));
        EXPECT_EQ(svcConvHangulCode(johab, kJohabToKs), ks) << johabHex;
        EXPECT_EQ(svcConvHangulCode(ks, kKsToJohab), johab) << ksHex;
    }
    EXPECT_EQ(outside, 3);
    EXPECT_EQ(svcConvHangulCode(0x0041, kJohabToKs), 32);
    EXPECT_EQ(svcConvHangulCode(0x8461, kJohabToKs), 32);
    EXPECT_EQ(svcConvHangulCode(0xD3C5, kJohabToKs), 0xC9F8);
    EXPECT_EQ(svcConvHangulCode(0xB0A1, 2), 0xB0A1);
}

class ScrapServiceTest : public DocModelTest {};

// Scrap text put and taken back: 13 ends paragraphs, other codes below 32 go, a missing end is
// added; control codes come back as one blank each.
TEST_F(ScrapServiceTest, ScrapTextRoundTrips) {
    struct Case {
        std::vector<TextCode> in;
        std::vector<TextCode> out;
        int paragraphs;
    };
    const Case cases[] = {
        {{'a', 'b', 13, 'c', 13}, {'a', 'b', 13, 'c', 13}, 2},
        {{'a', 9, 'b'}, {'a', 'b', 13}, 1},
        {{13, 13}, {13, 13}, 2},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(svcPutScrapText(c.in.data(), static_cast<int>(c.in.size())), static_cast<int>(c.in.size()));
        int paragraphs = 0;
        for (const ParaNode* p = g_scrap.ring->next; p != g_scrap.ring; p = p->next)
            ++paragraphs;
        EXPECT_EQ(paragraphs, c.paragraphs);
        std::vector<TextCode> back(16, 0);
        const int n = svcGetScrapText(back.data(), static_cast<int>(back.size()));
        back.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(back, c.out);
    }
    const std::vector<TextCode> text = {'x', 'y', 'z'};
    svcPutScrapText(text.data(), 3);
    std::vector<TextCode> two(4, 0);
    EXPECT_EQ(svcGetScrapText(two.data(), 2), 2);
    EXPECT_EQ(two, (std::vector<TextCode>{'x', 'y', 0, 0}));
    EXPECT_EQ(svcGetScrapText(two.data(), 0), 0);
}

TEST(ModuleServices, NoModuleIsEverLoaded) {
    // Even a module file that exists is refused.
    const test::PrivateDir dir("modules");
    ASSERT_TRUE(dir.made());
    const std::string module = dir.file("anything.so");
    ASSERT_TRUE(test::writeBytes(module, "not a module", 12));
    std::vector<void*> entries(8, nullptr);
    EXPECT_EQ(loadDriverModule(entries.data(), module.c_str(), 5, 0), -1);
    EXPECT_EQ(loadDriverModule(entries.data(), "addon", -1, 0), -1);
    for (void* e : entries)
        EXPECT_EQ(e, nullptr);
}

// A module's colours while it runs, and the program's colours back afterwards.
TEST(ModuleServices, ModuleColoursAreRestored) {
    resetScreenColours();
    initColorMap(0, 15);
    g_graphics.current.fg = 0;
    g_graphics.current.bg = 15;
    g_uiScreen.moduleRunning = true;
    setDrawColors(14, 1);
    EXPECT_EQ(g_graphics.defaultState.fg, 14);
    EXPECT_EQ(g_screenColours.map[0], 14);
    EXPECT_EQ(g_screenColours.map[7], 1);
    EXPECT_EQ(g_screenColours.map[15], 1);
    svcRestoreColors();
    g_uiScreen.moduleRunning = false;
    EXPECT_EQ(g_graphics.current.fg, 0);
    EXPECT_EQ(g_graphics.defaultState.bg, 15);
    EXPECT_EQ(g_screenColours.map[15], 15);
}

} // namespace
} // namespace qel::test

/*
 * Checks the readers of the Hanja meaning and radical files against the installed data and against
 * damaged copies of it. Each test loads the installed bytes into memory, writes them whole,
 * altered or cut short into a private directory that the global directory table points to, then
 * calls the readers. Placing a file again overwrites the earlier one, so the order of placing and
 * looking up decides which bytes a check sees.
 */
#include "lang/hanja/hanja_files.h"

#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qel {
namespace {

// The radical and meaning files as the build writes them, looked up in a private dictionary directory
// that can also hold damaged copies.
class HanjaFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = test::makePrivateDir("hanjafiles");
        ASSERT_FALSE(m_dir.empty());
        // The table is global to the process, so it has to be pointed at this test's directory
        // before any lookup; the name is appended directly, hence the slash.
        g_dirTable.dirs[kDirDict] = m_dir + "/";
    }
    void TearDown() override { test::removePrivateDir(m_dir); }

    // A file that can't be opened gives an empty vector, which is why callers check the size
    // before they index or cut the bytes.
    static std::vector<uint8_t> installed(const char* name) {
        std::ifstream in(std::string(QEL_INSTALL_DIR) + "/lib/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void place(const char* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(m_dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static int meaning(const char* utf8, TextCode& out) {
        const std::vector<TextCode> key = utf8ToText(utf8);
        // The length passed is in text codes, not UTF-8 bytes: "내천" is 2, not 6.
        return lookupHanjaMeaning(key.data(), static_cast<int>(key.size()), out);
    }

    std::string m_dir;
};

// Meanings unique in libhangul-data's list, written there as "meaning reading".
TEST_F(HanjaFilesTest, MeaningKeysFindTheirHanja) {
    place("hjmean.dat", installed("hjmean.dat"));
    const struct {
        const char* key;
        const char* hanja;
    } cases[] = {{"일천천", "千"}, {"내천", "川"}, {"나무목", "木"}, {"배울학", "學"}};
    for (const auto& c : cases) {
        TextCode found = 0;
        ASSERT_EQ(meaning(c.key, found), 0) << c.key;
        EXPECT_EQ(textToUtf8(&found, 1), c.hanja) << c.key;
    }
}

TEST_F(HanjaFilesTest, MeaningLookupFailures) {
    TextCode found = 0;
    // Has to run before the first place(), while the directory is still empty.
    EXPECT_EQ(meaning("하늘천", found), -3) << "no meaning file";
    const std::vector<uint8_t> good = installed("hjmean.dat");
    ASSERT_GT(good.size(), 640u);
    place("hjmean.dat", good);
    EXPECT_EQ(meaning("가나다라마바", found), -1) << "six codes";
    EXPECT_EQ(meaning("", found), -2);
    EXPECT_EQ(meaning("갏갏갏", found), -2) << "no such meaning";
    std::vector<uint8_t> badMagic = good;
    // Flipping all bits guarantees a byte that differs from the real one, whatever that is.
    badMagic[0] ^= 0xFF;
    place("hjmean.dat", badMagic);
    EXPECT_EQ(meaning("내천", found), -4);
    place("hjmean.dat", std::vector<uint8_t>(good.begin(), good.begin() + 200));
    EXPECT_EQ(meaning("내천", found), -4) << "cut inside the key table";
}

TEST_F(HanjaFilesTest, RadicalFileReadersRefuseCountsTheBytesDoNotHold) {
    const std::vector<uint8_t> good = installed(kHanjaRadicalFile);
    ASSERT_GT(good.size(), 1280u);
    place(kHanjaRadicalFile, good);
    {
        HanjaRadicalFile file;
        ASSERT_TRUE(file.open());
        std::vector<HanjaRadical> radicals;
        ASSERT_TRUE(file.readRadicals(radicals));
        // The classical radical count; stopping here on a mismatch also protects the radicals[0]
        // reads below.
        ASSERT_EQ(radicals.size(), 214u);
        EXPECT_EQ(textToUtf8(&radicals[0].code, 1), "一");
        std::vector<HanjaStrokeGroup> groups;
        ASSERT_TRUE(file.readStrokeGroups(radicals[0], groups));
        std::vector<TextCode> hanja;
        ASSERT_TRUE(file.readHanjaOfGroup(groups[0], hanja));
        EXPECT_EQ(textToUtf8(hanja.data(), 1), "一");
    }
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } damaged[] = {
        {"empty", {}},
        {"count past the read", {0xFF, 0x7F, 0x01, 0x00}},
        {"negative count", {0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"cut records", std::vector<uint8_t>(good.begin(), good.begin() + 300)},
    };
    for (const auto& d : damaged) {
        place(kHanjaRadicalFile, d.bytes);
        HanjaRadicalFile file;
        // The result is ignored because readRadicals must fail whether or not open accepted the
        // file.
        file.open();
        std::vector<HanjaRadical> radicals;
        EXPECT_FALSE(file.readRadicals(radicals)) << d.name;
    }
    // A stroke table or a group that lies past the end of the file.
    place(kHanjaRadicalFile, std::vector<uint8_t>(good.begin(), good.begin() + 1300));
    HanjaRadicalFile file;
    file.open();
    std::vector<HanjaStrokeGroup> groups;
    EXPECT_FALSE(file.readStrokeGroups(HanjaRadical{0x4000, 3, 5000}, groups));
    std::vector<TextCode> hanja;
    // The group starts inside the file, but only 10 of its 1300 bytes remain after 1290, too few
    // for 20 codes.
    EXPECT_FALSE(file.readHanjaOfGroup(HanjaStrokeGroup{0, 20, 1290}, hanja));
}

} // namespace
} // namespace qel

// Names between Johab and the disk codes, against glibc's iconv: every Hangul syllable and every
// KS X 1001 Hanja both ways, the choice of the disk code from the locale, and the escape pairs
// that carry any byte sequence of the disk through the program unchanged.
#include "base/disk_names.h"

#include "tests/support/hex_text.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/storage_test_support.h"

#include <clocale>
#include <random>

namespace qel {
namespace {

using qel::test::hexOf;

using test::EnvOverride;
using test::IconvOracle;

// The disk form of a whole inside name: ASCII as it is, every pair through appendDiskNameChar.
std::optional<std::string> toDisk(std::string_view name, DiskNameCode code) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto lead = static_cast<unsigned char>(name[i]);
        if (lead < 0x80) {
            out += name[i];
            continue;
        }
        // A lead byte at the end of the name, or a pair without a disk form, fails the whole name;
        // no partial result is returned. The length test comes first so that the trail byte is
        // read only if it exists.
        if (i + 1 >= name.size() || !appendDiskNameChar(lead, static_cast<unsigned char>(name[i + 1]), code, out))
            return std::nullopt;
        ++i;
    }
    return out;
}

TEST(DiskNames, EveryHangulSyllableIsItsUtf8AndItsEucKrWhereKsHasIt) {
    IconvOracle johabToUtf8("UTF-8", "JOHAB");
    IconvOracle johabToEucKr("EUC-KR", "JOHAB");
    int inKs = 0;
    for (char32_t ch = 0xAC00; ch <= 0xD7A3; ++ch) {
        const std::string utf8 = test::utf8FromCodePoint(ch);
        const std::optional<std::string> johab = IconvOracle("JOHAB", "UTF-8").convert(utf8);
        ASSERT_TRUE(johab && johab->size() == 2);
        SCOPED_TRACE(hexOf(*johab));
        EXPECT_EQ(toDisk(*johab, kDiskNamesUtf8), johabToUtf8.convert(*johab));
        EXPECT_EQ(diskNameToJohab(utf8, kDiskNamesUtf8), *johab);
        // Empty for syllables that EUC-KR lacks. The comparison below then demands that toDisk
        // refuses them as well, instead of writing a substitute.
        const std::optional<std::string> ks = johabToEucKr.convert(*johab);
        EXPECT_EQ(toDisk(*johab, kDiskNamesEucKr), ks);
        if (ks) {
            ++inKs;
            EXPECT_EQ(diskNameToJohab(*ks, kDiskNamesEucKr), *johab);
        }
    }
    // KS has 25 rows of 94 syllables. The count shows that iconv really converted them and the
    // inner checks were not skipped.
    EXPECT_EQ(inKs, 2350);
}

TEST(DiskNames, KsHanjaAreTheirUtf8AndEucKr) {
    IconvOracle eucKrToUtf8("UTF-8", "EUC-KR");
    IconvOracle eucKrToJohab("JOHAB", "EUC-KR");
    int checked = 0;
    // 52 rows of 94 cells, 4888 Hanja in all.
    for (unsigned row = 0xCA; row <= 0xFD; ++row)
        for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
            const std::string ks = {static_cast<char>(row), static_cast<char>(cell)};
            const std::optional<std::string> johab = eucKrToJohab.convert(ks);
            if (!johab)
                continue;
            SCOPED_TRACE(hexOf(ks));
            ++checked;
            EXPECT_EQ(diskNameToJohab(ks, kDiskNamesEucKr), *johab);
            EXPECT_EQ(toDisk(*johab, kDiskNamesEucKr), ks);
            const std::optional<std::string> utf8 = eucKrToUtf8.convert(ks);
            ASSERT_TRUE(utf8);
            EXPECT_EQ(toDisk(*johab, kDiskNamesUtf8), *utf8);
            // KS X 1001 lists some Hanja more than once under different readings. Unicode gives
            // the repeats compatibility code points of their own, so the way back from UTF-8 must
            // find the same cell and not merely the same character.
            EXPECT_EQ(diskNameToJohab(*utf8, kDiskNamesUtf8), *johab);
        }
    EXPECT_EQ(checked, 4888);
}

TEST(DiskNames, EveryTwoByteCodeWithADiskFormComesBackAsItself) {
    for (DiskNameCode code : {kDiskNamesUtf8, kDiskNamesEucKr})
        for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
            for (unsigned trail = 0x21; trail <= 0xFF; ++trail) {
                std::string disk;
                // A pair may be refused, but an accepted one has to come back as itself. This also
                // means that no two pairs share a disk form, which would make two names collide in
                // one directory.
                if (!appendDiskNameChar(lead, trail, code, disk))
                    continue;
                const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
                EXPECT_EQ(diskNameToJohab(disk, code), pair) << hexOf(pair);
            }
}

TEST(DiskNames, AnyDiskBytesComeBackUnchanged) {
    // Random byte strings, most of them no valid text in either code: read in, written out.
    std::mt19937 random(27);
    // Starts at 0x20, so neither zero nor control characters occur. More than half of the range
    // has the top bit set, which makes broken sequences frequent.
    std::uniform_int_distribution<int> byte(0x20, 0xFF);
    std::uniform_int_distribution<int> length(1, 24);
    for (DiskNameCode code : {kDiskNamesUtf8, kDiskNamesEucKr})
        for (int run = 0; run < 3000; ++run) {
            std::string disk;
            for (int n = length(random); n > 0; --n)
                disk += static_cast<char>(byte(random));
            const std::string inside = diskNameToJohab(disk, code);
            EXPECT_EQ(toDisk(inside, code), disk) << hexOf(disk);
        }
    // What has no Johab form is escaped byte by byte.
    EXPECT_EQ(diskNameToJohab("caf\xC3\xA9", kDiskNamesUtf8), "caf\xFF\xC3\xFF\xA9");
    // These bytes are 가 in EUC-KR, but in UTF-8 both are continuation bytes without a start, so
    // each one gets its own 0xFF escape.
    EXPECT_EQ(diskNameToJohab("\xB0\xA1", kDiskNamesUtf8), "\xFF\xB0\xFF\xA1");
    // In EUC-KR the first two bytes form a valid Hanja pair and convert to two bytes, which substr
    // skips. Only the leftover 0x80 is escaped.
    EXPECT_EQ(diskNameToJohab("\xEA\xB0\x80", kDiskNamesEucKr).substr(2), "\xFF\x80");
}

TEST(DiskNames, CodesetNames) {
    struct Case {
        const char* codeset;
        DiskNameCode code;
    };
    // Case and punctuation in the name do not matter: eucKR and euc_kr mean the same. Plain ASCII,
    // unknown codesets and an empty name fall back to UTF-8.
    const Case cases[] = {
        {"UTF-8", kDiskNamesUtf8},   {"utf8", kDiskNamesUtf8},   {"ANSI_X3.4-1968", kDiskNamesUtf8},
        {"EUC-KR", kDiskNamesEucKr}, {"eucKR", kDiskNamesEucKr}, {"euc_kr", kDiskNamesEucKr},
        {"CP949", kDiskNamesEucKr},  {"UHC", kDiskNamesEucKr},   {"ISO-8859-1", kDiskNamesUtf8},
        {"", kDiskNamesUtf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diskNameCodeOfCodeset(c.codeset), c.code) << c.codeset;
}

TEST(DiskNames, TheLocaleChoosesAndIsLeftAsItWas) {
    struct Case {
        std::optional<std::string> lcAll, lcCtype, lang;
        DiskNameCode code;
    };
    // Korean locales that the machine may not have are read from their names.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, kDiskNamesUtf8},
        {std::nullopt, std::nullopt, "C.UTF-8", kDiskNamesUtf8},
        {std::nullopt, std::nullopt, "ko_KR.EUC-KR", kDiskNamesEucKr},
        {std::nullopt, "ko_KR.CP949@euro", "C.UTF-8", kDiskNamesEucKr},
        {"C.UTF-8", "ko_KR.eucKR", "ko_KR.eucKR", kDiskNamesUtf8},
        {"", "ko_KR.eucKR", std::nullopt, kDiskNamesEucKr},
    };
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    for (const Case& c : cases) {
        EnvOverride env;
        env.set("LC_ALL", c.lcAll);
        env.set("LC_CTYPE", c.lcCtype);
        env.set("LANG", c.lang);
        EXPECT_EQ(diskNameCodeOfLocale(), c.code)
            << c.lcAll.value_or("-") << " " << c.lcCtype.value_or("-") << " " << c.lang.value_or("-");
        // The query may not leave another locale in force, since that would change character
        // handling in the whole process.
        EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), before);
    }
}

} // namespace
} // namespace qel

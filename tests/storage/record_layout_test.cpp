// The record layouts against the sizes their records have in files, and the serializer's packed
// form: little-endian fields without gaps, the aligned image with its gaps, and field values
// surviving pack and unpack.
#include "storage/record_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qel {
namespace {

// Aligned size adds the gaps of natural alignment: a word, a dword and a word pack into 2 + 4 + 2
// = 8 bytes but take 12 in memory, with two bytes before the dword and two at the end.
struct ExpectedSize {
    int id;
    std::size_t packed;
    std::size_t aligned;
};

// Every layout's packed size (as its record stands in a file) and aligned size (as held in memory).
constexpr ExpectedSize kExpectedSizes[] = {
    {0, 1, 1},      {1, 2, 2},          {2, 4, 4},      {3, 1138, 1142}, {4, 25, 26},    {5, 31, 32},
    {6, 29, 30},    {7, 187, 188},      {8, 16, 16},    {9, 14, 14},     {10, 43, 48},   {11, 12, 16},
    {12, 121, 124}, {13, 1074, 1076},   {14, 106, 106}, {15, 326, 326},  {16, 189, 189}, {17, 188, 188},
    {18, 12, 16},   {19, 8, 12},        {20, 48, 48},   {21, 68, 68},    {22, 128, 128}, {23, 128, 128},
    {24, 148, 148}, {25, 66, 66},       {26, 8, 8},     {27, 4, 4},      {28, 4, 4},     {29, 9, 10},
    {30, 8, 8},     {31, 10, 10},       {32, 27, 28},   {33, 16, 16},    {34, 34, 34},   {35, 38, 40},
    {36, 46, 48},   {37, 43, 48},       {38, 14, 16},   {39, 10, 12},    {40, 8, 8},     {41, 512, 516},
    {42, 14, 16},   {43, 22, 24},       {44, 296, 296}, {45, 8, 8},      {46, 4, 4},     {47, 617, 620},
    {48, 166, 166}, {49, 22243, 22244}, {50, 109, 110}, {51, 128, 128},  {52, 8, 8},     {53, 264, 264},
};

TEST(RecordLayout, EveryLayoutHasItsPackedAndAlignedSizes) {
    // A layout added without a row here would otherwise go unchecked, since the loop walks the
    // table and not the layouts.
    ASSERT_EQ(std::size(kExpectedSizes), static_cast<std::size_t>(kRecLayoutCount));
    for (const ExpectedSize& d : kExpectedSizes) {
        LayoutSizes sizes = getLayoutSizes(recLayout(d.id));
        EXPECT_EQ(sizes.packed, d.packed) << "layout " << d.id;
        EXPECT_EQ(sizes.aligned, d.aligned) << "layout " << d.id;
    }
    // Numbers just outside the range at either end must give a zero-sized layout.
    EXPECT_EQ(getLayoutSizes(recLayout(kRecLayoutCount)).packed, 0u);
    EXPECT_EQ(getLayoutSizes(recLayout(-1)).aligned, 0u);
}

TEST(RecordLayout, AnEmptyOrEndedLayoutIsZeroSized) {
    // The four words after End must not count; if they did, the packed size would be 8.
    const LayoutRun endFirst[] = {{RunKind::End, 0}, {RunKind::Words, 4}};
    LayoutSizes sizes = getLayoutSizes(endFirst);
    EXPECT_EQ(sizes.packed, 0u);
    EXPECT_EQ(sizes.aligned, 0u);
    uint8_t none[1] = {0x5A};
    // The span is empty but points at a real byte, so a write past its end would show as a changed
    // 0x5A. With no fields to wait for, the packer is complete from the start, and the first put
    // is refused.
    RecordPacker packer(endFirst, std::span<uint8_t>(none, 0));
    EXPECT_TRUE(packer.complete());
    packer.putWord(1);
    EXPECT_FALSE(packer.ok());
    EXPECT_EQ(none[0], 0x5A);
}

// One value per field, in layout order, as the kind of its run allows.
struct FieldValue {
    RunKind kind;
    uint32_t value;
};

// Runs are spread out to one entry per field, so a run of three words gives three values. The
// generator comes by reference, so each layout goes on with the sequence instead of repeating it.
std::vector<FieldValue> randomValues(RecLayout layout, std::mt19937& rng) {
    std::vector<FieldValue> values;
    for (const LayoutRun& run : layout)
        for (int32_t k = 0; k < run.count; ++k) {
            // Masked to the field's width below, because the cast when packing drops the upper
            // bits and the value read back would then differ from the one kept here.
            uint32_t v = rng();
            if (run.kind == RunKind::Bytes)
                v &= 0xFF;
            else if (run.kind == RunKind::Words)
                v &= 0xFFFF;
            values.push_back({run.kind, v});
        }
    return values;
}

TEST(RecordLayout, FieldValuesSurvivePackAndUnpackInEveryLayout) {
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937 rng(42);
    for (int id = 0; id < kRecLayoutCount; ++id) {
        SCOPED_TRACE("layout " + std::to_string(id));
        RecLayout layout = recLayout(id);
        const std::vector<FieldValue> values = randomValues(layout, rng);
        std::vector<uint8_t> packed(getLayoutSizes(layout).packed);
        RecordPacker packer(layout, packed);
        for (const FieldValue& f : values) {
            if (f.kind == RunKind::Bytes)
                packer.putByte(static_cast<uint8_t>(f.value));
            else if (f.kind == RunKind::Words)
                packer.putWord(static_cast<uint16_t>(f.value));
            else
                packer.putDword(f.value);
        }
        // Stops here on failure, since reading back a half-filled record would only add misleading
        // mismatches.
        ASSERT_TRUE(packer.complete());

        RecordUnpacker unpacker(layout, packed);
        for (const FieldValue& f : values) {
            uint32_t got = f.kind == RunKind::Bytes   ? unpacker.getByte()
                           : f.kind == RunKind::Words ? unpacker.getWord()
                                                      : unpacker.getDword();
            // The first wrong field ends the test: once the reader is out of step, the later
            // fields say nothing useful.
            ASSERT_EQ(got, f.value);
        }
        EXPECT_TRUE(unpacker.complete());

        // The aligned image: packed -> aligned -> packed gives the same bytes.
        std::vector<uint8_t> aligned(getLayoutSizes(layout).aligned);
        std::vector<uint8_t> again(packed.size());
        ASSERT_TRUE(unpackLayout(layout, packed, aligned));
        ASSERT_TRUE(packLayout(layout, aligned, again));
        EXPECT_EQ(again, packed);
    }
}

TEST(RecordLayout, FieldsArePackedLittleEndianWithoutGaps) {
    // Control-code header: code, payload length, code again.
    std::vector<uint8_t> packed(8);
    // The packer is a temporary, but it writes straight into the vector through its span, so the
    // bytes outlive it. The low byte goes first: 0xA1B2C3D4 becomes D4 C3 B2 A1.
    RecordPacker(recLayout(kLayoutCtrlCodeHead), packed).putWord(0x1234).putDword(0xA1B2C3D4).putWord(0x5678);
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x78, 0x56}));
}

TEST(RecordLayout, TheAlignedImageHasTheNaturalGaps) {
    // Paragraph header with character shape: a gap byte after the first byte, one before the
    // shape's size word, three at the end; the 32-bit word needs none.
    RecLayout layout = recLayout(kLayoutParaHeadWithShape);
    std::vector<uint8_t> packed(43);
    for (std::size_t i = 0; i < packed.size(); ++i)
        packed[i] = static_cast<uint8_t>(i + 1);
    // The packed values run from 1 to 43, so 0xEE can only be a byte that unpacking did not touch.
    // Gaps keep what the destination held; they are not cleared.
    std::vector<uint8_t> aligned(48, 0xEE);
    ASSERT_TRUE(unpackLayout(layout, packed, aligned));
    std::vector<uint8_t> expected = {1, 0xEE, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE, 13, 14};
    for (uint8_t b = 15; b <= 43; ++b)
        expected.push_back(b);
    expected.insert(expected.end(), {0xEE, 0xEE, 0xEE});
    EXPECT_EQ(aligned, expected);
}

TEST(RecordLayout, TheSettingsRecordLosesFourGapBytesInTheFile) {
    RecLayout layout = recLayout(kLayoutConfig);
    std::vector<uint8_t> aligned(1142);
    // A lost gap byte is counted below only where this pattern is not zero, as the second image
    // starts out zeroed. It is zero at i = 219 (219 * 7 + 3 = 1536 = 6 * 256) and every 256 bytes
    // from there, so a gap at such an offset would not show in the count.
    for (std::size_t i = 0; i < aligned.size(); ++i)
        aligned[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> packed(1138);
    ASSERT_TRUE(packLayout(layout, aligned, packed));
    std::vector<uint8_t> back(1142, 0);
    ASSERT_TRUE(unpackLayout(layout, packed, back));
    std::size_t differing = 0;
    for (std::size_t i = 0; i < back.size(); ++i)
        differing += back[i] != aligned[i];
    EXPECT_EQ(differing, 4u) << "only the four gap bytes are not carried";
}

TEST(RecordLayout, MismatchedFieldsAndShortBuffersAreRefused) {
    RecLayout layout = recLayout(kLayoutCtrlCodeHead);
    std::vector<uint8_t> packed(8, 0);

    RecordPacker wrongKind(layout, packed);
    // The layout wants word, dword, word, so the second put offers the wrong kind.
    wrongKind.putWord(1).putWord(2);
    EXPECT_FALSE(wrongKind.ok());

    RecordPacker tooMany(layout, packed);
    tooMany.putWord(1).putDword(2).putWord(3).putWord(4);
    EXPECT_FALSE(tooMany.ok());

    RecordPacker tooFew(layout, packed);
    // ok() tells that no put was refused, complete() that the whole layout was filled. A caller
    // that stops early sees the difference only in complete().
    tooFew.putWord(1).putDword(2);
    EXPECT_TRUE(tooFew.ok());
    EXPECT_FALSE(tooFew.complete());

    std::vector<uint8_t> shortBuffer(7);
    RecordPacker cramped(layout, shortBuffer);
    // The word itself would fit into 7 bytes, but the buffer is held against the whole layout's 8,
    // so even the first put fails.
    cramped.putWord(1);
    EXPECT_FALSE(cramped.ok());
    RecordUnpacker shortRead(layout, shortBuffer);
    // A refused read returns 0, which a real field may hold too, so only ok() tells them apart.
    EXPECT_EQ(shortRead.getWord(), 0);
    EXPECT_FALSE(shortRead.ok());

    // One byte less than the 12 the aligned image needs; both directions must refuse it.
    std::vector<uint8_t> aligned(11);
    EXPECT_FALSE(unpackLayout(layout, packed, aligned));
    EXPECT_FALSE(packLayout(layout, aligned, packed));
}

TEST(RecordLayout, ALayoutOverTheStagingLimitUnpacksFromACallersBuffer) {
    RecLayout layout = recLayout(kLayoutQuickListWhole);
    // Makes sure the layout really is over the limit; without that the rest would prove nothing
    // about it.
    EXPECT_GT(getLayoutSizes(layout).packed, kRecStagingSize);
    std::vector<uint8_t> packed(22243);
    packed[0] = 0x10;
    packed[1] = 0x02;
    packed[22242] = 0x77;
    RecordUnpacker unpacker(layout, packed);
    // Bytes 10 02 00 00, low byte first, read as 0x00000210.
    EXPECT_EQ(unpacker.getDword(), 0x0210u);
    // 22243 packed bytes less the 4 just read. The last one is packed[22242], so the 0x77 set
    // there must arrive at the very end.
    std::vector<uint8_t> rest(22239);
    unpacker.getBytes(rest);
    EXPECT_EQ(rest.back(), 0x77);
    EXPECT_TRUE(unpacker.complete());
}

} // namespace
} // namespace qel

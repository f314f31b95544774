// The numbered layouts. B n, W n and D n are runs of n bytes, 16-bit words and 32-bit words.
#include "storage/record_layout.h"

namespace qel {

namespace {

// The count is in elements, not bytes: W(9) covers 18 bytes and D(2) covers 8. Gaps are never
// listed as runs, because they follow from the alignment rules and exist only in the memory image.
constexpr LayoutRun B(int32_t n) {
    return {RunKind::Bytes, n};
}
constexpr LayoutRun W(int32_t n) {
    return {RunKind::Words, n};
}
constexpr LayoutRun D(int32_t n) {
    return {RunKind::Dwords, n};
}

constexpr LayoutRun kLayout0[] = {B(1)};
constexpr LayoutRun kLayout1[] = {W(1)};
constexpr LayoutRun kLayout2[] = {D(1)};
// Packed, the runs add up to 1138 bytes. The aligned image has four one-byte gaps, each before a
// word run that would start at an odd offset (the first moves from 431 to 432), which gives the
// 1142 bytes of kConfigImageSize. A changed run must keep both sizes in step with the code that
// holds the block.
constexpr LayoutRun kLayout3[] = {B(316), W(9), B(36), W(2),   B(14), W(1), B(41), W(3), B(102), W(1),  B(4),
                                  W(1),   B(2), B(52), W(2),   B(7),  W(2), B(1),  B(3), B(4),   W(40), B(23),
                                  W(2),   B(2), W(29), B(218), B(7),  B(2), W(55), B(8), B(2)};
constexpr LayoutRun kLayout4[] = {W(1), B(23)};
constexpr LayoutRun kLayout5[] = {W(1), B(29)};
constexpr LayoutRun kLayout6[] = {W(5), B(2), W(1), B(2), W(3), B(3), W(1), B(2)};

// The paragraph shape fields with the tab-set index replaced by 40 tab stops {kind, leader, position}.
constexpr auto makeParaShapeWithTabs() {
    // Two runs before the tabs, two for each of the 40 tabs and five after them make 87 runs, 187
    // bytes packed. An element left unfilled would stay zero, which is kind End, and so end the
    // layout there.
    std::array<LayoutRun, 2 + 2 * 40 + 5> runs{};
    std::size_t i = 0;
    runs[i++] = W(5);
    runs[i++] = B(2);
    for (int tab = 0; tab < 40; ++tab) {
        runs[i++] = B(2);
        runs[i++] = W(1);
    }
    for (LayoutRun run : {B(2), W(3), B(3), W(1), B(2)})
        runs[i++] = run;
    return runs;
}
constexpr auto kLayout7 = makeParaShapeWithTabs();

constexpr LayoutRun kLayout8[] = {W(8)};
constexpr LayoutRun kLayout9[] = {W(7)};
// The runs of layout 11 followed by those of layout 5: 12 + 31 = 43 bytes packed.
constexpr LayoutRun kLayout10[] = {B(1), W(2), B(2), D(1), B(1), W(1), B(29)};
constexpr LayoutRun kLayout11[] = {B(1), W(2), B(2), D(1), B(1)};
constexpr LayoutRun kLayout12[] = {B(2), W(9), D(1), W(1), B(66), W(7), B(2), W(5), B(3)};
constexpr LayoutRun kLayout13[] = {D(1), B(1070)};
constexpr LayoutRun kLayout14[] = {W(53)};
// packMacroRec and unpackMacroRec pass name, keys, shift states and count in exactly this order; a
// run of another kind here would make their cursors fail. The packed size is 24 + 200 + 100 + 2 =
// 326 bytes.
constexpr LayoutRun kLayout15[] = {B(24), W(100), B(100), W(1)};
constexpr LayoutRun kLayout16[] = {B(189)};
constexpr LayoutRun kLayout17[] = {W(94)};
constexpr LayoutRun kLayout18[] = {B(1), W(2), B(2), D(1), B(1)};
// Packed this takes 8 bytes, but in memory 12: the double word moves from offset 2 to 4, and the
// end is rounded up from 10.
constexpr LayoutRun kLayout19[] = {W(1), D(1), W(1)};
constexpr LayoutRun kLayout20[] = {W(24)};
constexpr LayoutRun kLayout21[] = {W(34)};
constexpr LayoutRun kLayout22[] = {B(48), W(4), B(72)};
constexpr LayoutRun kLayout23[] = {B(54), W(15), D(5), B(24)};
constexpr LayoutRun kLayout24[] = {B(24), D(1), W(60)};
constexpr LayoutRun kLayout25[] = {B(2), W(24), B(4), W(6)};
constexpr LayoutRun kLayout26[] = {W(4)};
constexpr LayoutRun kLayout27[] = {D(1)};
constexpr LayoutRun kLayout28[] = {B(4)};
constexpr LayoutRun kLayout29[] = {B(1), W(4)};
constexpr LayoutRun kLayout30[] = {W(4)};
constexpr LayoutRun kLayout31[] = {W(5)};
constexpr LayoutRun kLayout32[] = {B(2), W(7), B(11)};
constexpr LayoutRun kLayout33[] = {B(2), W(7)};
constexpr LayoutRun kLayout34[] = {W(17)};
constexpr LayoutRun kLayout35[] = {W(17), D(1)};
constexpr LayoutRun kLayout36[] = {B(38), W(2), D(1)};
constexpr LayoutRun kLayout37[] = {B(37), D(1), W(1)};
constexpr LayoutRun kLayout38[] = {D(2), W(3)};
constexpr LayoutRun kLayout39[] = {D(2), B(2)};
constexpr LayoutRun kLayout40[] = {D(2)};
constexpr LayoutRun kLayout41[] = {B(32), W(2), D(1), W(2), B(296), W(3), B(32), W(24), D(2), B(78)};
constexpr LayoutRun kLayout42[] = {D(1), W(3), D(1)};
constexpr LayoutRun kLayout43[] = {D(1), W(9)};
constexpr LayoutRun kLayout44[] = {B(4), W(96), B(100)};
constexpr LayoutRun kLayout45[] = {W(4)};
constexpr LayoutRun kLayout46[] = {W(2)};
constexpr LayoutRun kLayout47[] = {B(256), W(16), B(24), W(100), B(101), D(1)};
constexpr LayoutRun kLayout48[] = {B(162), W(1), B(2)};
// 22243 bytes packed, against a kRecStagingSize of 2048.
constexpr LayoutRun kLayout49[] = {D(1), B(22239)};
constexpr LayoutRun kLayout50[] = {B(105), W(2)};
// Adds up to 128 bytes, the fixed size of a PCX header.
constexpr LayoutRun kLayout51[] = {B(4), W(6), B(50), W(2), B(58)};
constexpr LayoutRun kLayout52[] = {W(2), D(1)};
constexpr LayoutRun kLayout53[] = {B(256), W(4)};

} // namespace

// The position is the layout's number, so the order must follow RecLayoutId. An entry left out
// would shift the later ones and leave an empty layout at the end, and it would still compile. The
// spans only point at the arrays above, which last as long as the program.
const RecLayoutTable kRecLayoutTable = {
    kLayout0,  kLayout1,  kLayout2,  kLayout3,  kLayout4,  kLayout5,  kLayout6,  kLayout7,  kLayout8,
    kLayout9,  kLayout10, kLayout11, kLayout12, kLayout13, kLayout14, kLayout15, kLayout16, kLayout17,
    kLayout18, kLayout19, kLayout20, kLayout21, kLayout22, kLayout23, kLayout24, kLayout25, kLayout26,
    kLayout27, kLayout28, kLayout29, kLayout30, kLayout31, kLayout32, kLayout33, kLayout34, kLayout35,
    kLayout36, kLayout37, kLayout38, kLayout39, kLayout40, kLayout41, kLayout42, kLayout43, kLayout44,
    kLayout45, kLayout46, kLayout47, kLayout48, kLayout49, kLayout50, kLayout51, kLayout52, kLayout53,
};

} // namespace qel

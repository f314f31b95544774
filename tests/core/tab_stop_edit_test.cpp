// The tab-stop editor's arithmetic without a screen: the stops' order, the stop in the caret's
// 8-pixel cell, each key's effect on the set and the caret, and the Ins series up to the last
// 16-bit position.
#include "core/tab_stop_edit.h"

#include "tests/support/tab_stop_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

// Drives the tab-stop editor through TabStopEdit, which holds the set, the caret, the column's end
// and the scale in units per pixel. Keys go through applyTabEditKey and series through
// startTabSeries followed by stepTabSeries until it returns false, after which the set is compared
// in text form. That form gives a kind letter, with N for a decimal stop, then a dot for a leader
// and the position; empty stops are left out. Sets stay sorted between keys, and finding the stop
// near the caret depends on the scale.
constexpr int kUnitsPerPixel = 15; // a cell of 8 pixels is 120 units

TEST(TabStopOrderTest, EmptyStopsFirstThenByPositionNegativeLast) {
    TabSet tabs;
    tabs.stops[0] = TabStop{kTabRight, 0, 3000};
    tabs.stops[1] = TabStop{kTabLeft, 0, -5};
    tabs.stops[2] = TabStop{kTabCentre, 1, 1000};
    tabs.stops[3] = TabStop{kTabLeft, 0, -30000};
    tabs.stops[4] = TabStop{kTabDecimal, 0, 2000};
    sortTabStops(tabs);
    // Five of the 40 stops are used, so the 35 empty ones fill slots 0 to 34 and the used ones
    // follow.
    for (int i = 0; i < kTabStops - 5; ++i)
        EXPECT_EQ(tabs.stops[static_cast<std::size_t>(i)].position, 0) << "slot " << i;
    EXPECT_EQ(test::describeTabStops(tabs), "C.1000 N2000 R3000 L-30000 L-5");

    EXPECT_LT(compareTabStops(TabStop{0, 0, 0}, TabStop{0, 0, 1}), 0);
    // The order is that of unsigned 16-bit numbers: -1 reads as 65535 and comes after 32767, and
    // -30000, read as 35536, comes before -5.
    EXPECT_LT(compareTabStops(TabStop{0, 0, 32767}, TabStop{0, 0, -1}), 0);
    EXPECT_GT(compareTabStops(TabStop{0, 0, -1}, TabStop{0, 0, 0}), 0);
    // Kind and leader play no part in the order; equal positions compare as equal.
    EXPECT_EQ(compareTabStops(TabStop{kTabLeft, 0, 500}, TabStop{kTabRight, 1, 500}), 0);
}

TEST(TabStopOrderTest, TheStopUnderTheCaretIsTheFirstInItsEightPixelCell) {
    const TabSet tabs = makeTabStopEdit(test::parseTabStops("L1000 R1050 C2000 L-100"), 0, 9000, 1).tabs;
    struct Case {
        int position, unitsPerPixel;
        int slotOfPosition; // the position of the stop found, 0 for none
    };
    // The cell is the position divided by the units per pixel and then by 8, both rounded down. At
    // 15 units, 1000 gives pixel 66 and cell 8, and 1050 gives pixel 70 and the same cell, so the
    // earlier stop wins. At 30 units, 1100 gives pixel 36 and cell 4, which reaches from 960 to
    // 1199. Empty stops at position 0 are not reported for cell 0.
    const Case cases[] = {
        {1000, 15, 1000}, {960, 15, 1000}, {1079, 15, 1000}, // cell 8 is 960..1079 at 15 units a pixel
        {959, 15, 0},     {1080, 15, 0},   {2039, 15, 2000}, // 2000 lies in 1920..2039
        {0, 15, 0},       {0, 120, 0},     {1100, 30, 1000}, // a negative stop is in no cell of the caret
        {1920, 30, 2000}, {1000, 1, 1000}, {1005, 1, 1000},  // one unit a pixel: cells of 8 units
        {1008, 1, 0},     {1050, 1, 1050},
    };
    for (const Case& c : cases) {
        const int slot = findStopAt(tabs, c.position, c.unitsPerPixel);
        const int found = slot < 0 ? 0 : tabs.stops[static_cast<std::size_t>(slot)].position;
        EXPECT_EQ(found, c.slotOfPosition) << c.position << " at " << c.unitsPerPixel << " units a pixel";
    }
}

struct KeyCase {
    const char* name;
    const char* stops;
    int caret;
    std::vector<KeyCode> keys;
    const char* expectedStops;
    int expectedCaret;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class TabEditKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TabEditKeyTest, KeysChangeTheSetAndTheCaret) {
    const KeyCase& c = GetParam();
    // The column ends at 8999, which limits the caret but not the stops: a case below has one at
    // 12000.
    TabStopEdit edit = makeTabStopEdit(test::parseTabStops(c.stops), c.caret, 8999, kUnitsPerPixel);
    // A key that belongs to the editor is reported as handled even where it changes nothing, such
    // as a letter at position 0.
    for (KeyCode key : c.keys)
        EXPECT_TRUE(applyTabEditKey(edit, key)) << key;
    EXPECT_EQ(test::describeTabStops(edit.tabs), c.expectedStops);
    EXPECT_EQ(edit.caret, c.expectedCaret);
    for (int i = 1; i < kTabStops; ++i)
        EXPECT_LE(compareTabStops(edit.tabs.stops[static_cast<std::size_t>(i - 1)],
                                  edit.tabs.stops[static_cast<std::size_t>(i)]),
                  0)
            << "sorted after every key";
}

// Moves go in steps of 31 and a single stop must stay more than 125 from its neighbours: 1157 may
// go to 1126, a gap of 126 from 1000, but not on to 1095. A step to 0 or below is refused, so 32
// reaches 1 and 20 stays. With Shift each stop is judged alone: 32750 would become 32781 and stays
// while 1000 moves to 1031. Delete at 2010 includes the stop at 2000, as both lie in the cell from
// 1920 to 2039. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, TabEditKeyTest,
    ::testing::Values(
        KeyCase{"LettersSetTheKindOfANewStop", "", 1500, {'R'}, "R1500", 1500},
        KeyCase{"LettersChangeTheStopInTheCaretsCellKeepingItsPlace", "L1000", 1050, {'N', '.'}, "N.1000", 1050},
        KeyCase{"DotTogglesTheLeader", "C2000", 2000, {'.', '.', '.'}, "C.2000", 2000},
        KeyCase{"DotAtAnEmptyPlacePlacesADottedLeftStop", "", 700, {'.'}, "L.700", 700},
        KeyCase{"NoStopIsPlacedAtZero", "", 0, {'L', ' ', 'R', '.'}, "", 0},
        KeyCase{"SpaceDeletesTheStopUnderTheCaret", "L1000 R2000", 1010, {' '}, "R2000", 1010},
        KeyCase{"SpacePlacesALeftStopElsewhere", "R2000", 1010, {' '}, "L1010 R2000", 1010},
        KeyCase{"ArrowsStepBy31WithinTheColumn", "", 40, {kTabKeyLeft, kTabKeyLeft, kTabKeyRight}, "", 31},
        KeyCase{"RightStopsAtTheEnd", "", 8990, {kTabKeyRight}, "", 8999},
        KeyCase{"AltArrowsJumpBy1000", "", 500, {kTabKeyAltRight, kTabKeyAltRight, kTabKeyAltLeft}, "", 1500},
        KeyCase{"AltLeftStopsAt0", "", 500, {kTabKeyAltLeft}, "", 0},
        KeyCase{"HomeAndEnd", "", 500, {kTabKeyEnd}, "", 8999}, KeyCase{"HomeGoesTo0", "", 500, {kTabKeyHome}, "", 0},
        KeyCase{
            "PgUpGoesToTheNextStop", "L1000 L2000 L3000", 1500, {kTabKeyPgUp, kTabKeyPgUp}, "L1000 L2000 L3000", 3000},
        KeyCase{"PgUpStopsAtTheEndForAStopBeyondIt", "L8000 L12000", 8000, {kTabKeyPgUp}, "L8000 L12000", 8999},
        KeyCase{"PgUpAfterTheLastStopStays", "L1000", 5000, {kTabKeyPgUp}, "L1000", 5000},
        KeyCase{"PgDnGoesToThePreviousStopThenTo0",
                "L1000 L2000",
                2500,
                {kTabKeyPgDn, kTabKeyPgDn, kTabKeyPgDn},
                "L1000 L2000",
                0},
        KeyCase{"CtrlRightMovesTheStopAndTheCaret", "L1000 R2000", 1000, {kTabKeyCtrlRight}, "L1031 R2000", 1031},
        KeyCase{"CtrlLeftStopsAbove0", "L20", 20, {kTabKeyCtrlLeft}, "L20", 20},
        KeyCase{"CtrlLeftMayReach1", "L32", 32, {kTabKeyCtrlLeft}, "L1", 1},
        KeyCase{"CtrlLeftKeepsMoreThan125AfterThePreviousStop",
                "L1000 L1157",
                1157,
                {kTabKeyCtrlLeft, kTabKeyCtrlLeft},
                "L1000 L1126",
                1126},
        KeyCase{
            "CtrlRightKeepsMoreThan125BeforeTheNextStop", "L1000 L1150", 1000, {kTabKeyCtrlRight}, "L1000 L1150", 1000},
        KeyCase{"CtrlWithoutAStopUnderTheCaretDoesNothing", "L1000", 3000, {kTabKeyCtrlRight}, "L1000", 3000},
        KeyCase{"ShiftRightMovesTheStopsFromTheCaretOn",
                "L1000 L2000 L3000",
                1500,
                {kTabKeyShiftRight},
                "L1000 L2031 L3031",
                1500},
        KeyCase{"ShiftRightFromAStopMovesItToo", "L1000 L2000", 1050, {kTabKeyShiftRight}, "L1031 L2031", 1050},
        KeyCase{"ShiftRightAt0MovesUsedStopsOnly", "L1000", 0, {kTabKeyShiftRight}, "L1031", 0},
        KeyCase{"ShiftLeftKeepsEachStopAbove0", "L20 L1000", 0, {kTabKeyShiftLeft}, "L20 L969", 0},
        KeyCase{"ShiftRightStopsAtTheLast16BitPosition", "L1000 L32750", 900, {kTabKeyShiftRight}, "L1031 L32750", 900},
        KeyCase{"DelDeletesTheStopUnderTheCaretAndAllAfter", "L1000 L2000 L3000", 2010, {kTabKeyDel}, "L1000", 2010},
        KeyCase{"DelWithoutAStopDeletesFromTheCaret", "L1000 L2000 L3000", 1500, {kTabKeyDel}, "L1000", 1500},
        KeyCase{"DelTakesNegativeStopsAfterTheRest", "L1000 L-3", 500, {kTabKeyDel}, "", 500}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(TabEditKeysTest, AFullSetTakesNoNewStopButChangesItsOwn) {
    // Stops at 200, 400 and so on up to 8000 use all 40 slots. The caret at 300 is in the cell
    // from 240 to 359, which holds none of them, so each key would need a free slot.
    TabStopEdit edit =
        makeTabStopEdit(test::parseTabStops(test::tabStopRun('L', 200, 200, kTabStops)), 300, 8999, kUnitsPerPixel);
    const std::string before = test::describeTabStops(edit.tabs);
    for (KeyCode key : {'L', 'R', 'C', 'N', '.', ' '})
        applyTabEditKey(edit, key);
    EXPECT_EQ(test::describeTabStops(edit.tabs), before) << "300 lies in no stop's cell";
    edit.caret = 400;
    applyTabEditKey(edit, 'R');
    // With no empty stops in front, the stop at 400 is in slot 1. Changing its kind needs no free
    // slot, so it works in a full set.
    EXPECT_EQ(edit.tabs.stops[1].kind, kTabRight);
    EXPECT_EQ(edit.tabs.stops[1].position, 400);
    // Keys the editor does not know are reported as unhandled.
    EXPECT_FALSE(applyTabEditKey(edit, 'X'));
    EXPECT_FALSE(applyTabEditKey(edit, kKeyEscape));
}

TEST(TabEditKeysTest, CtrlRightKeepsTheLastStopA16BitPosition) {
    // One step from 32740 would give 32771, past the 16-bit limit, and is refused. From 32736 it
    // gives exactly 32767 and is allowed. The column's end is raised to the maximum so that the
    // caret can follow.
    TabStopEdit edit = makeTabStopEdit(test::parseTabStops("L32740"), 32740, kMaxTabPosition, 1);
    applyTabEditKey(edit, kTabKeyCtrlRight);
    EXPECT_EQ(test::describeTabStops(edit.tabs), "L32740");
    edit = makeTabStopEdit(test::parseTabStops("L32736"), 32736, kMaxTabPosition, 1);
    applyTabEditKey(edit, kTabKeyCtrlRight);
    EXPECT_EQ(test::describeTabStops(edit.tabs), "L32767");
    EXPECT_EQ(edit.caret, 32767);
}

struct SeriesCase {
    const char* name;
    const char* stops;
    int start, interval;
    std::vector<int> positions; // of the left stops afterwards
    int count;                  // of used stops afterwards
};

TEST(TabSeriesTest, PlacesLeftStopsUntilTheSetIsFullOrThePositionPasses32767) {
    std::vector<int> every1000;
    for (int p = 1000; p <= 32000; p += 1000)
        every1000.push_back(p);
    // The counts follow from the limit of 32767 and the 40 slots: every 1000 ends at 32000 after
    // 32 stops, every 125 fills the set at 5000, and every 10000 ends after three because 40000 is
    // too large. In the fourth case the step to 2000 meets the stop at 2010 in its cell, so that
    // stop turns left and keeps its place instead of gaining a neighbour.
    const SeriesCase cases[] = {
        {"from 1000 every 1000", "", 1000, 1000, every1000, 32},
        {"from 0 every 1000: none at 0", "", 0, 1000, {1000, 32000}, 32},
        {"a full set ends it", "", 125, 125, {125, 5000}, 40},
        {"existing stops in the cells become left", "R1000 C.2010", 1000, 1000, {1000, 2010, 3000}, 32},
        {"an interval of 10000 from 10000", "", 10000, 10000, {10000, 20000, 30000}, 3},
        {"the last 16-bit position", "", 32767, 10000, {32767}, 1},
        {"a start beyond it places nothing", "", 40000, 125, {}, 0},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        TabStopEdit edit = makeTabStopEdit(test::parseTabStops(c.stops), 0, 8999, kUnitsPerPixel);
        startTabSeries(edit, c.start, c.interval);
        // Bounds the loop, so a series that fails to end makes the test fail instead of hang.
        int rounds = 0;
        while (stepTabSeries(edit))
            ASSERT_LT(++rounds, 40000) << "the series must end";
        EXPECT_FALSE(edit.seriesRunning);
        int used = 0;
        for (const TabStop& stop : edit.tabs.stops)
            used += stop.position != 0;
        EXPECT_EQ(used, c.count);
        for (int position : c.positions) {
            // At one unit per pixel a cell is still 8 units wide, so the exact position is
            // compared as well.
            const int slot = findStopAt(edit.tabs, position, 1);
            ASSERT_GE(slot, 0) << position;
            EXPECT_EQ(edit.tabs.stops[static_cast<std::size_t>(slot)].kind, kTabLeft) << position;
            EXPECT_EQ(edit.tabs.stops[static_cast<std::size_t>(slot)].position, position);
        }
        // A position past 32767 stored in 16 bits would turn negative, which this would reveal.
        for (const TabStop& stop : edit.tabs.stops)
            EXPECT_GE(stop.position, 0) << "no position wrapped";
    }
}

TEST(TabSeriesTest, AnIntervalBelowOneStartsNoSeries) {
    TabStopEdit edit = makeTabStopEdit(TabSet{}, 0, 8999, kUnitsPerPixel);
    startTabSeries(edit, 1000, 0);
    EXPECT_FALSE(stepTabSeries(edit));
    EXPECT_EQ(test::describeTabStops(edit.tabs), "");
    // Adding this interval to 1000 does not fit in a 32-bit int, so the end of the series has to
    // be recognised without relying on that sum.
    startTabSeries(edit, 1000, 0x7FFFFFFF);
    runTabSeries(edit);
    EXPECT_EQ(test::describeTabStops(edit.tabs), "L1000") << "a huge interval ends after one stop";
}

} // namespace
} // namespace qel

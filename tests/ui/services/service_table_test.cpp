// The module interface: every slot of the service table and every entry of the service data at the
// place modules count on, the display's operations copied when the devices open, the adapters
// driven through the headless screen with scripted keys, and the built program that can load no
// code from outside.
#include "app/shut_down.h"
#include "app/start_options.h"
#include "app/start_services.h"
#include "app/start_up.h"
#include "base/byte_text.h"
#include "base/clock.h"
#include "base/code_conv.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/ks_tables.h"
#include "base/memory.h"
#include "base/path_text.h"
#include "base/random_source.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/font_name_lists.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/scrap.h"
#include "core/shape_pool.h"
#include "edit/doc_windows.h"
#include "edit/main_loop.h"
#include "gfx/bitmap.h"
#include "gfx/driver_module.h"
#include "lang/word_at_cursor.h"
#include "objects/picture_obj.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/fonts/font_file.h"
#include "render/print/fax_device.h"
#include "render/print/out_device.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "storage/doc_load.h"
#include "storage/doc_stream.h"
#include "storage/doc_writer.h"
#include "storage/file_names.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"
#include "tests/support/subprocess.h"
#include "tests/support/toolkit_fixture.h"
#include "tools/addons.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_manager.h"
#include "ui/help/help_topics.h"
#include "ui/help/help_viewer.h"
#include "ui/screen/status_line.h"
#include "ui/screen/toolbox.h"
#include "ui/services/module_adapters.h"
#include "ui/services/module_services.h"
#include "ui/services/service_table.h"
#include "ui/toolkit/wrapped_text.h"
#include "ui/tools/phone_book.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;

// Takes the operation as a function pointer, so the name passed in must stand for exactly one
// function. With an overloaded name the compiler could not deduce F, which is why calls such as
// strchr are checked through the table by their results instead.
template <class F>
const void* addressOf(F* f) {
    return reinterpret_cast<const void*>(f);
}

// Copies the whole table into an array of pointers, so a slot can be checked by its number
// whatever signature its member has. This relies on the table being nothing but kServiceTableSize
// pointers laid end to end. The result is a snapshot: operations wired in or taken out afterwards
// do not show, so callers take it at the moment they want to test.
std::array<const void*, kServiceTableSize> slotsOf(const ServiceTable& table) {
    std::array<const void*, kServiceTableSize> slots{};
    std::memcpy(slots.data(), &table, sizeof table);
    return slots;
}

// One expected row. The comparison goes by slot number and not by searching for the operation,
// since one operation may fill two slots, as unlink does in 40 and 41.
struct SlotCase {
    int slot;
    const void* operation; // null: the program has nothing there
    const char* name;
};

// The stringized operation ends up in the failure message, so a moved slot is reported with both
// its number and the name that belongs there.
#define SLOT(n, f)                                                                                                     \
    SlotCase {                                                                                                         \
        n, addressOf(f), #f                                                                                            \
    }
// States that the slot must be null. That differs from leaving a number out of the list: an
// omitted slot is not compared by the loop at all and has to be covered by another test.
#define EMPTY(n)                                                                                                       \
    SlotCase {                                                                                                         \
        n, nullptr, "null"                                                                                             \
    }

// Every slot but 62-72 (the display's, below) and the five that wrap an overloaded C call.
const std::vector<SlotCase>& expectedSlots() {
    // Built on the first call and shared afterwards. Its length matters as well as its rows: it
    // enters the sum at the end of EverySlotHoldsItsOperation, so a slot added to the table needs
    // a row here or a place in one of the other groups counted there.
    static const std::vector<SlotCase> slots = {
        SLOT(0, putPrnByte),
        SLOT(1, putPrnStr),
        SLOT(2, putPrnBytes),
        SLOT(3, checkDrawAbort),
        SLOT(4, allocMem),
        SLOT(5, freeMem),
        SLOT(6, reallocMem),
        SLOT(7, findFontIndex),
        SLOT(8, getFontName),
        SLOT(9, getShapeGlyph),
        SLOT(10, getCachedGlyph),
        SLOT(11, getShapeCharWidth),
        SLOT(12, getGlyphKeyWidth),
        SLOT(13, getCodeLang),
        SLOT(14, makeGlyphKey),
        SLOT(15, createLruCache),
        SLOT(16, freeLruCache),
        SLOT(17, lookupLruCache),
        SLOT(18, ::sprintf),
        SLOT(19, ::strcpy),
        SLOT(20, ::strncpy),
        SLOT(21, ::strcat),
        SLOT(22, ::strcmp),
        SLOT(23, ::strncmp),
        SLOT(25, ::memcpy),
        SLOT(26, moveMem),
        SLOT(27, ::memcmp),
        SLOT(28, ::memset),
        SLOT(30, ::creat),
        SLOT(31, ::open),
        SLOT(32, ::close),
        SLOT(33, ::lseek),
        SLOT(34, ::read),
        SLOT(35, ::write),
        SLOT(36, isFdAtEof),
        SLOT(37, getFileLength),
        SLOT(38, ::access),
        SLOT(39, ::chmod),
        SLOT(40, ::unlink),
        SLOT(41, ::unlink),
        SLOT(42, setErrorCode),
        SLOT(43, getErrorCode),
        SLOT(44, openPlainFontFile),
        SLOT(45, closeFontFile),
        SLOT(46, renderFontOutline),
        EMPTY(47),
        SLOT(48, preloadFontSize),
        SLOT(49, openStyleFile),
        SLOT(50, readFontHeader),
        SLOT(51, getStoredFontBitmap),
        SLOT(52, orBytes),
        SLOT(53, firstScratchBuffer),
        SLOT(54, secondScratchBuffer),
        SLOT(55, drawFaxStatus),
        SLOT(56, checkEscCancel),
        SLOT(57, convCharToExtOf),
        SLOT(58, convCharFromExtOf),
        SLOT(59, getInputEvent),
        SLOT(60, peekInputEvent),
        SLOT(61, setClickInterval),
        SLOT(73, newBitmap),
        SLOT(74, freeBitmap),
        SLOT(75, svcInputArrived),
        SLOT(76, svcKeyPending),
        SLOT(77, svcWaitKey),
        SLOT(78, svcDrawStr),
        SLOT(79, svcDrawChar),
        SLOT(80, svcEditLine),
        SLOT(81, svcPrompt),
        SLOT(82, svcOpenPopup),
        SLOT(83, svcCloseBox),
        SLOT(84, svcOpenMenuBox),
        SLOT(85, svcClosePopup),
        SLOT(86, svcRunListDlg),
        SLOT(87, svcFileDlg),
        SLOT(89, nextRandom),
        SLOT(90, seedRandom),
        SLOT(91, ::strlen),
        SLOT(92, lowerFileName),
        SLOT(93, upperFileName),
        SLOT(96, splitPath),
        SLOT(98, ::atoi),
        SLOT(99, ::atol),
        SLOT(100, ::atof),
        SLOT(101, fstatFile),
        SLOT(102, statFile),
        SLOT(104, ::utime),
        SLOT(105, ::sscanf),
        SLOT(106, scanDirFirst),
        SLOT(107, scanDirNext),
        SLOT(108, ::setvbuf),
        SLOT(109, svcInputKey),
        SLOT(110, svcPutScrapText),
        SLOT(111, svcGetScrapText),
        SLOT(112, setDrawColors),
        SLOT(113, svcConvHangulCode),
        SLOT(114, ::fopen),
        SLOT(115, ::fclose),
        SLOT(116, ::fseek),
        SLOT(117, ::ftell),
        SLOT(118, ::fread),
        SLOT(119, ::fwrite),
        SLOT(120, ::fgets),
        SLOT(121, ::fputs),
        SLOT(122, ::fgetc),
        SLOT(123, ::fputc),
        SLOT(124, loadDocFile),
        SLOT(125, saveDocFile),
        SLOT(126, copyWordAtCursor),
        SLOT(127, runBlockCmd),
        SLOT(128, saveDocCmd),
        SLOT(129, svcGotoLine),
        SLOT(130, svcGotoPage),
        SLOT(131, scrollToCursor),
        SLOT(132, repaintView),
        SLOT(133, drawPendingFrames),
        SLOT(134, svcInvalidateView),
        SLOT(135, renderPicture),
        EMPTY(136),
        SLOT(137, drawPcxImageAt),
        SLOT(138, getScreenCharWidth),
        SLOT(139, drawCharGlyph),
        SLOT(140, getCharShape),
        SLOT(141, svcSetKeyPendingHook),
        SLOT(142, svcSetLineEditHook),
        SLOT(143, idleWait),
        SLOT(144, svcHelpOnTopic),
        SLOT(145, pushHelpTopic),
        SLOT(146, popHelpTopic),
        SLOT(147, createFile),
        SLOT(148, createFileAsk),
        SLOT(149, openInFile),
        SLOT(150, createOutFile),
        SLOT(151, closeInFile),
        SLOT(152, closeOutFile),
        SLOT(153, seekInFile),
        SLOT(154, readInByte),
        SLOT(155, readInBytes),
        SLOT(156, writeOutBytes),
        SLOT(157, fileExists),
        SLOT(158, fileAccessible),
        SLOT(159, svcEditLineW),
        SLOT(160, drawWrappedText),
        SLOT(161, OpenFont0),
        SLOT(162, drawIcon),
        SLOT(163, askFileQuestion),
        SLOT(164, findFontNameIndex),
        SLOT(165, ::mkdir),
        SLOT(166, ::chdir),
        SLOT(167, ::getcwd),
        SLOT(168, ::rmdir),
        SLOT(169, askFileNameForm),
        SLOT(170, selectDocFile),
        SLOT(171, selectFileByExt),
        SLOT(172, svcPromptExt),
        SLOT(173, reportError),
        SLOT(174, ::rename),
        SLOT(175, svcSetErrorText),
        SLOT(176, fetchCurDir),
        SLOT(177, setCurDir),
        SLOT(178, runFileManager),
        SLOT(179, closeDocCmd),
        SLOT(180, openDocCmd),
        SLOT(181, svcRestoreColors),
        SLOT(182, svcPickHanjaForWord),
        SLOT(183, confirmSaveDoc),
        EMPTY(184),
        EMPTY(185),
        EMPTY(186),
    };
    return slots;
}

TEST(ServiceTable, EverySlotHoldsItsOperation) {
    installStartupHooks(); // the start-up wiring fills the block commands' slot
    // Taken only after the start-up hooks are installed, because slotsOf copies the table; an
    // earlier copy would miss the block command that the wiring puts in slot 127.
    const auto slots = slotsOf(g_serviceTable);
    for (const SlotCase& c : expectedSlots())
        EXPECT_EQ(slots[static_cast<std::size_t>(c.slot)], c.operation) << "slot " << c.slot << " " << c.name;
    // The C library's searches and the path merge go through a wrapper of one fixed form.
    char text[] = "a/b/c";
    // In "a/b/c" the slashes are at 1 and 3, so the forward search has to give 1 and the backward
    // one 3. Different offsets make a swap of the two entries visible.
    EXPECT_EQ(g_serviceTable.strchr(text, '/'), text + 1);
    EXPECT_EQ(g_serviceTable.strrchr(text, '/'), text + 3);
    EXPECT_EQ(g_serviceTable.strstr(text, "b/"), text + 2);
    // The length 5 is just enough to reach the 'c' at offset 4.
    EXPECT_EQ(g_serviceTable.memchr(text, 'c', 5), text + 4);
    EXPECT_EQ(g_serviceTable.mergePath("", "/dir/", "name", ".ext"), mergePath("", "/dir/", "name", ".ext"));
    // Together with the display's slots, the five wrappers and the clock and calendar below every
    // slot is pinned once.
    EXPECT_EQ(expectedSlots().size() + 11 + 5 + 2, static_cast<std::size_t>(kServiceTableSize));
}

// The add-ons read the program's own clocks, which tests set, not the system's.
TEST(ServiceTable, ClockAndCalendarAreTheProgramsOwn) {
    // The test sets the millisecond clock itself, so the elapsed time below is exact and does not
    // depend on how fast the machine runs.
    setClockMillis(5000);
    const clock_t start = g_serviceTable.clock();
    advanceClock(250);
    // Only the difference is compared, which leaves the clock's starting point open. 250 of 1000
    // milliseconds is a quarter second, hence CLOCKS_PER_SEC / 4.
    EXPECT_EQ(g_serviceTable.clock() - start, static_cast<clock_t>(CLOCKS_PER_SEC / 4));

    // Six different values for the six fields, so that two fields exchanged on the way through the
    // table cannot cancel out.
    WallTime set;
    set.year = 2024;
    set.month = 3;
    set.day = 5;
    set.hour = 6;
    set.minute = 7;
    set.second = 8;
    setWallTime(set);
    time_t stored = 0;
    // Like the C call, the slot both returns the seconds and stores them through the pointer; the
    // two results must agree.
    const time_t seconds = g_serviceTable.time(&stored);
    EXPECT_EQ(stored, seconds);
    std::tm local{};
    // The seconds are turned back with the local time zone, so the fields match what was set only
    // if setWallTime took them as local time. The result then holds in whatever zone the test
    // runs.
    ASSERT_NE(localtime_r(&seconds, &local), nullptr);
    // A std::tm counts years from 1900 and months from 0, so 2024 is held as 124 and March as 2;
    // the additions bring both back to calendar numbers.
    EXPECT_EQ(local.tm_year + 1900, 2024);
    EXPECT_EQ(local.tm_mon + 1, 3);
    EXPECT_EQ(local.tm_mday, 5);
    EXPECT_EQ(local.tm_hour, 6);
    EXPECT_EQ(local.tm_min, 7);
    EXPECT_EQ(local.tm_sec, 8);
}

// The display's operations 3 to 13 reach slots 62-72 when the devices open.
TEST(ServiceTable, DisplayOperationsAreCopiedWhenTheDevicesOpen) {
    // Set before openDevices so the option is already in force when the display is opened.
    g_startOptions.windowless = true;
    ASSERT_EQ(openDevices(), 0);
    const VideoDriverOps& v = g_graphics.video;
    // Listed in the order of the display's operations, starting with number 3. Index 0 is
    // operation 3 in slot 62 and index 10 is operation 13 in slot 72. The pointers are copied
    // here, while the devices are open.
    const std::array<const void*, 11> expected = {
        addressOf(v.vdPoint),    addressOf(v.vdLine),     addressOf(v.vdFillRect),  addressOf(v.vdXorRect),
        addressOf(v.vdCopyArea), addressOf(v.vdGetImage), addressOf(v.vdPutImage),  addressOf(v.vdPutPlane),
        addressOf(v.vdReserved), addressOf(v.vdPutBits),  addressOf(v.vdSetPointer)};
    const auto slots = slotsOf(g_serviceTable);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Without this check two nulls would compare equal below, and a display that never filled
        // its operations would pass. The reserved operation must be present too.
        EXPECT_NE(expected[i], nullptr) << "operation " << i + 3;
        EXPECT_EQ(slots[62 + i], expected[i]) << "slot " << 62 + i;
    }
    closeDevices();
    // The program's state reset takes the copied operations out again.
    resetServiceTable();
    // A fresh snapshot is needed here, since the array taken above still holds the pointers from
    // before the reset.
    EXPECT_EQ(slotsOf(g_serviceTable)[62], nullptr);
}

TEST(ServiceTable, EveryDataEntryPointsAtItsState) {
    installStartupHooks(); // the start-up wiring fills the entries of the program's own state
    // The same method as slotsOf, applied to the data: the structure is copied out as
    // kServiceDataSize plain pointers so that each entry can be compared by its position.
    std::array<const void*, kServiceDataSize> entries{};
    std::memcpy(entries.data(), &serviceData(), sizeof(ServiceData));
    struct Entry {
        int entry;
        const void* state;
    };
    // Apart from the tables and the font handler state, the non-null rows are addresses of the
    // program's own variables, not copies of their values. Entry 23, for instance, is the address
    // of the cursorPara pointer, so a module that reads through it sees the paragraph the cursor
    // is in now. The null rows are pinned as well, because a shift by one would move every later
    // entry.
    const Entry cases[] = {
        {0, &g_graphics.current},
        {1, &g_dirTable},
        {2, ks_tables::kSyllableJohab.data()},
        {3, fontFileHandlerState()},
        {4, &g_devScaleSource.scaleX},
        {5, &g_devScaleSource.scaleY},
        {6, &g_input.count},
        {7, &g_input.queuedKinds},
        {8, nullptr},
        {9, &g_keyInput.pushedKey},
        {10, &g_config},
        {11, &g_docWindows.curWin},
        {12, &g_docWindows.winCount},
        {13, &g_docWindows.slots},
        {14, nullptr},
        {15, nullptr},
        {16, nullptr},
        {17, &g_fileSysState.diskNameCode},
        {18, &g_graphics.screen.planes},
        {19, &g_devices.started},
        {20, &g_shutDown.startDrive},
        {21, &g_shutDown.startDir},
        {22, &g_editState.pendingCharShapeIdx},
        {23, &g_editState.cursorPara},
        {24, &g_scrap.ring},
        {25, &g_editState.cursorIndex},
        {26, &g_statusLine.docSaved},
        {27, nullptr},
        {28, nullptr},
        {29, nullptr},
        {30, nullptr},
        {31, nullptr},
        {32, nullptr},
        {33, nullptr},
        {34, nullptr},
        {35, nullptr},
        {36, &g_inputMethod.composer},
        {37, &g_keyInput.compState},
        {38, &g_outDevice},
        {39, &g_editState.curText},
        {40, &g_uiScreen.moduleRunning},
        {41, CtrlCodeLengths.data()},
        {42, &g_addons.moduleRunning},
    };
    // Ties the list to the size of the structure, so a new entry without a row here stops the test
    // before the comparison.
    ASSERT_EQ(std::size(cases), entries.size());
    for (const Entry& e : cases)
        EXPECT_EQ(entries[static_cast<std::size_t>(e.entry)], e.state) << "entry " << e.entry;
    // The program's state reset takes the start-up entries out again.
    resetServiceTable();
    // Read through the structure's own member this time; the entries array is a copy from before
    // the reset.
    EXPECT_EQ(serviceData().devicesStarted, nullptr);
}

// The devices-started flag a module reads follows the devices as they start and stop.
TEST(ServiceTable, TheDevicesFlagFollowsTheDevices) {
    installStartupHooks();
    g_startOptions.windowless = true;
    ASSERT_EQ(openDevices(), 0);
    // The checks below dereference this pointer, so a null one must end the test here.
    ASSERT_NE(serviceData().devicesStarted, nullptr);
    // Opening the devices does not start them. The flag turns true only with startDevices and
    // false again with stopDevices, while the devices are still open.
    EXPECT_FALSE(*serviceData().devicesStarted);
    startDevices(true);
    EXPECT_TRUE(*serviceData().devicesStarted);
    stopDevices(true);
    EXPECT_FALSE(*serviceData().devicesStarted);
    closeDevices();
}

// What a module reads through the data entries follows the program: the syllable table from 가 on,
// the start directory, and the current document's saved flag as editing and switching windows
// change it.
class ServiceDataLoopTest : public MainLoopTest {
public:
    using MainLoopTest::keys;
    using MainLoopTest::quitAnswering;
    using MainLoopTest::runLoop;
};

TEST_F(ServiceDataLoopTest, EntriesFollowTheLiveState) {
    // Held by reference, not copied, so each read below goes through the entries as they are at
    // that moment.
    const ServiceData& d = serviceData();
    ASSERT_NE(d.syllableJohab, nullptr);
    EXPECT_EQ(d.syllableJohab[0], 0x8861) << "가";
    EXPECT_EQ(d.syllableJohab[kKsSyllableCount - 1], getKsSyllJohab(kKsSyllableCount - 1));
    // The number found for a code must lead back to the same code in the module's table, which
    // holds only if both use the same order of syllables.
    EXPECT_EQ(d.syllableJohab[findKsSyllIdx(0x8BA1)], 0x8BA1) << "the table the syllable numbering searches";
    EXPECT_NE(d.fontFileHandler, nullptr);

    // Assigned after the data was fetched. The new text can be read through the entry only if that
    // entry points at the variable itself.
    g_shutDown.startDir = "/where/it/started";
    ASSERT_NE(d.startDir, nullptr);
    ASSERT_NE(d.startDrive, nullptr);
    EXPECT_EQ(*d.startDir, "/where/it/started");
    EXPECT_EQ(*d.startDrive, "") << "there are no drive letters here";

    // The steps are stored as plain function pointers, so their lambdas can capture nothing; they
    // reach the running test through this static pointer. The fixture makes the inherited helpers
    // public so that they can be called through it.
    static ServiceDataLoopTest* self = nullptr;
    self = this;
    struct Step {
        const char* what;
        void (*change)();
        int docSaved;
    };
    // The order of the steps matters, as each starts from the windows the one before it left. The
    // first modifies the only document, the split adds a second window with an unmodified one, and
    // the later steps move between the two. Since the expected flag changes at each step, a stale
    // entry cannot pass.
    const Step steps[] = {
        {"a letter typed",
         [] {
             // The quit asks whether to save the change; no leaves the document as it is.
             self->keys().text("x").pause(kSettleMs);
             self->quitAnswering(1);
             // Cleared before the loop is entered, so a quit left over from earlier cannot end it
             // before the typed letter is handled.
             g_mainLoop.quit = false;
             self->runLoop();
         },
         kDocModified},
        {"a new window split off",
         [] {
             ASSERT_TRUE(splitWindow(kSplitTop));
             redrawScreen();
         },
         kDocSaved},
        {"back in the changed window", [] { switchWindowRedraw(); }, kDocModified},
        {"in the new window again", [] { switchWindowRedraw(); }, kDocSaved},
        {"back and auto-saved",
         [] {
             switchWindowRedraw();
             // Acts on the current document, so it has to come after the switch back to the first
             // window.
             setDocModified(kDocAutoSaved);
         },
         kDocAutoSaved},
    };
    redrawScreen();
    ASSERT_NE(d.docSaved, nullptr);
    EXPECT_EQ(*d.docSaved, kDocSaved) << "a new document";
    for (const Step& s : steps) {
        s.change();
        ASSERT_NE(d.docSaved, nullptr) << s.what;
        EXPECT_EQ(*d.docSaved, s.docSaved) << s.what;
        // Checked twice on purpose: against the fixed value the step should produce, and against
        // the current document's slot, which shows that the entry follows the window now in front.
        EXPECT_EQ(*d.docSaved, curDocSlot().modified) << s.what;
    }
}

// Extends the toolkit fixture with a check that a test used its scripted keys exactly. Keys left
// over mean an adapter stopped reading too early, and overruns mean it asked for more than the
// test gave. Tests that type keys call it last.
class ModuleAdapterTest : public ToolkitTest {
protected:
    void expectScriptUsed() {
        EXPECT_TRUE(keys().empty()) << "keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
    }
};

TEST_F(ModuleAdapterTest, KeysAndTheKeyPendingHook) {
    // With this set, asking an empty script whether a key waits gives "none" and does not count as
    // an overrun, which expectScriptUsed would report at the end.
    keys().setExhaustedWord(0); // a used-up script has no key waiting
    EXPECT_EQ(svcKeyPending(), 0);
    type("q");
    EXPECT_EQ(svcKeyPending(), 1);
    // Looking for a key leaves it in place, while waiting for one takes it; that is why the
    // pending answer drops from 1 to 0 here.
    EXPECT_EQ(svcWaitKey(), 'q');
    EXPECT_EQ(svcKeyPending(), 0);
    // A module's hook answers when nothing waits, and no more once removed.
    svcSetKeyPendingHook([] { return 7; });
    // The hook returns 7 but the module sees 1: any non-zero answer is reduced to a plain yes.
    EXPECT_EQ(svcKeyPending(), 1);
    svcSetKeyPendingHook(nullptr);
    EXPECT_EQ(svcKeyPending(), 0);
    expectScriptUsed();
}

// Input arrived: a key waiting or a button press; nothing waiting is no input.
TEST_F(ModuleAdapterTest, InputArrivedSeesKeysAndPresses) {
    keys().setExhaustedWord(0);
    EXPECT_EQ(svcInputArrived(), 0);
    type("k");
    EXPECT_EQ(svcInputArrived(), 1);
    EXPECT_EQ(svcWaitKey(), 'k');
    EXPECT_EQ(svcInputArrived(), 0);
    InputEvent press{};
    press.kind = kEvButton1Press;
    // Queued straight into the input queue, bypassing the scripted keyboard, so only the button
    // press can account for the answer below. Nothing takes the event out again, so this check
    // comes last.
    ASSERT_NE(queueInputEvent(press), 0);
    EXPECT_EQ(svcInputArrived(), 1);
}

TEST_F(ModuleAdapterTest, InputKeyKinds) {
    // Three different keyboards in the three slots, so the keyboard found after a call tells which
    // slot was used.
    setKeyboardSlot(0, kKbdEnglish);
    setKeyboardSlot(1, kKbdHangul2);
    setKeyboardSlot(2, kKbdHangul3);
    struct Case {
        int n, kind, result, keyboard;
    };
    // For kModuleSetKeyboard the first argument is a slot number. 1 selects the two-set Hangul
    // keyboard, while 7 and -1 lie outside the three slots and give the English keyboard of slot 0
    // and no error.
    const Case keyboards[] = {
        {1, kModuleSetKeyboard, 0, kKbdHangul2},  {2, kModuleSetKeyboard, 0, kKbdHangul3},
        {0, kModuleSetKeyboard, 0, kKbdEnglish},  {7, kModuleSetKeyboard, 0, kKbdEnglish}, // any other slot counts as 0
        {-1, kModuleSetKeyboard, 0, kKbdEnglish},
    };
    for (const Case& c : keyboards) {
        // Puts the keyboard back before each row, so that a row expecting English or two-set
        // Hangul passes only if the call really changed it.
        setCurrentKeyboard(kKbdHangul3);
        EXPECT_EQ(svcInputKey(c.n, 0, c.kind), c.result) << c.n;
        EXPECT_EQ(currentKeyboard(), c.keyboard) << c.n;
    }
    // The meaning of the first argument depends on the kind. Here it is the new composing state
    // and the result is 0; the get kind below ignores it and returns the state.
    EXPECT_EQ(svcInputKey(kCompComposing, 0, kModuleSetInputState), 0);
    EXPECT_EQ(g_keyInput.compState, kCompComposing);
    EXPECT_EQ(svcInputKey(0, 0, kModuleGetInputState), kCompComposing);
    EXPECT_EQ(svcInputKey(5, 0, kModuleNoKey), -1);
    // Setting an error gives the code itself back, so a module can set and return it in one step.
    EXPECT_EQ(svcInputKey(75, 0, kModuleSetError), 75);
    EXPECT_EQ(g_errorState.code, 75);
    // These kinds do nothing and give 0. No key has been typed yet, so if one of them fell through
    // to reading the keyboard it would show as an overrun in expectScriptUsed.
    for (int kind : {95, 110, 127})
        EXPECT_EQ(svcInputKey(3, 0, kind), 0) << kind;
    // Any other kind reads a key through the current keyboard.
    g_keyInput.compState = kCompFinished;
    setCurrentKeyboard(kKbdEnglish);
    type("z");
    EXPECT_EQ(svcInputKey(0, 0, kCaretNone), 'z');
    expectScriptUsed();
}

TEST_F(ModuleAdapterTest, ErrorTextAndCode) {
    g_errorState.code = 0;
    svcSetErrorText("module says no");
    EXPECT_STREQ(g_errorState.customText.data(), "module says no");
    EXPECT_EQ(getErrorCode(), 0) << "only the text is set";
    // Longer than the error text can hold: it must be cut to kErrorTextSize - 1 characters,
    // leaving the last byte for the terminator.
    const std::string longText(200, 'x');
    svcSetErrorText(longText.c_str());
    EXPECT_EQ(std::strlen(g_errorState.customText.data()), kErrorTextSize - 1);
    setErrorCode(93);
    EXPECT_EQ(getErrorCode(), 93);
}

TEST_F(ModuleAdapterTest, EditLineAndPrompt) {
    // Twenty characters, the limit passed to the editor, plus the terminator.
    std::array<char, 21> text{};
    type("abc");
    press(XK_Return);
    // The result is the key that ended the edit, which is how a module tells Return from Esc.
    // Letters are accepted here even with kEditNumeric, so a module cannot count on that flag to
    // keep the text to digits.
    EXPECT_EQ(svcEditLine(text.data(), 20, kEditNumeric, 10, 10), kKeyReturn);
    EXPECT_STREQ(text.data(), "abc");
    std::array<char, 21> wide{};
    type("0123456789");
    press(XK_Return);
    // The limit of 20 characters and the visible width of 4 are separate arguments; the ten digits
    // exceed the width but not the limit, so all of them are kept.
    EXPECT_EQ(svcEditLineW(wide.data(), 20, 4, kEditNumeric, 10, 10), kKeyReturn);
    EXPECT_STREQ(wide.data(), "0123456789") << "a narrow field scrolls over the text";
    std::array<char, 21> answer{};
    type("42");
    press(XK_Return);
    EXPECT_EQ(svcPrompt("n?", answer.data(), 10, kEditNumeric, 0, 0), kKeyReturn);
    EXPECT_STREQ(answer.data(), "42");
    // The extension the module names is the file dialog's only while its prompt runs.
    const std::string ext = g_fileNameState.dlgDefaultExt;
    std::array<char, 21> name{};
    press(XK_Escape);
    // Leaving with Esc is the case worth testing, since the program's own extension has to be
    // restored on that way out too.
    EXPECT_EQ(svcPromptExt("name?", name.data(), 10, kEditNumeric, 0, 0, ".abc"), kKeyEscape);
    EXPECT_EQ(g_fileNameState.dlgDefaultExt, ext);
    expectScriptUsed();
}

// A module's key reader takes the line editor's keys over; a prompt still reads the keyboard.
TEST_F(ModuleAdapterTest, LineEditHookReadsTheKeys) {
    // The hook is a plain function pointer and cannot capture, so its keys and its counter are
    // static. Both are set again below, so a repeated run does not start with what the last one
    // left.
    static std::vector<KeyCode> script;
    static int caretCalls = 0;
    script = {'m', 'o', kKeyReturn};
    caretCalls = 0;
    svcSetLineEditHook([](int, int caretY, EditField* field) -> KeyCode {
        EXPECT_NE(field, nullptr);
        // The 30 is the last argument of the svcEditLine call below, so the hook receives the
        // position of the module's own field.
        EXPECT_EQ(caretY, 30);
        ++caretCalls;
        const KeyCode key = script.front();
        script.erase(script.begin());
        return key;
    });
    std::array<char, 21> text{};
    EXPECT_EQ(svcEditLine(text.data(), 20, kEditNumeric, 10, 30), kKeyReturn);
    EXPECT_STREQ(text.data(), "mo");
    // One call per key: 'm', 'o' and Return. The editor asks the hook for nothing after the key
    // that ends the edit.
    EXPECT_EQ(caretCalls, 3);

    std::array<char, 21> answer{};
    type("7");
    press(XK_Return);
    EXPECT_EQ(svcPrompt("n?", answer.data(), 10, kEditNumeric, 0, 0), kKeyReturn);
    EXPECT_STREQ(answer.data(), "7");
    EXPECT_EQ(caretCalls, 3) << "the prompt read the keyboard";
    EXPECT_NE(g_lineEditor.moduleKeyHook, nullptr) << "the hook is back after the prompt";
    // Removed before the test ends, as the script behind the hook is now empty and has no further
    // key to give.
    svcSetLineEditHook(nullptr);
    expectScriptUsed();
}

// A module converts a Hangul word through the Hanja candidate list: in place (mode 0, the result is
// the word's start) or into the start of its text (document mode, the result is the word's length);
// Esc converts nothing.
TEST_F(ModuleAdapterTest, HanjaCandidateListConvertsTheModulesWord) {
    g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
    // "a 한자" holds the word at 2 and 3, and the calls point at 3, inside it. The first two rows
    // both expect 2 but for different reasons: in mode 0 it is where the word starts, in document
    // mode it is the length of 漢字.
    const struct {
        int mode;
        uint32_t key;
        int result;
        const char* text;
    } cases[] = {{0, XK_Return, 2, "a 漢字"}, {1, XK_Return, 2, "漢字"}, {0, XK_Escape, -1, "a 한자"}};
    for (const auto& c : cases) {
        std::vector<TextCode> text = utf8ToText("a 한자");
        // Fills up with zeros, which gives the text its end and leaves room behind it.
        text.resize(40, 0);
        press(c.key);
        EXPECT_EQ(g_serviceTable.pickHanjaForWord(text.data(), 3, c.mode), c.result) << c.text;
        // Compares only up to the first zero. In document mode the buffer must therefore read 漢字
        // and stop, with nothing of the old text left after it.
        EXPECT_EQ(
            textToUtf8(text.data(), static_cast<std::size_t>(std::find(text.begin(), text.end(), 0) - text.begin())),
            c.text);
        expectScriptUsed();
    }
    EXPECT_EQ(g_serviceTable.pickHanjaForWord(nullptr, 3, 0), -1);
}

TEST_F(ModuleAdapterTest, DrawingAdaptersKeepTheArgumentOrder) {
    // Taken first so that the second round can be shown to start from the same empty screen as the
    // first.
    const PixelImage blank = image();
    drawUiChar('A', 0x0F, 40, 40);
    drawStrAt(80, 200, 60, 0x0F, static_cast<const void*>("text"), 0);
    const PixelImage direct = image();
    resetScreen(true);
    EXPECT_EQ(image(), blank);
    // The module passes the position first and the character last, while drawUiChar takes the
    // character first. Only an adapter that reorders them gives the same pixels.
    svcDrawChar(40, 40, 0x0F, 'A');
    svcDrawStr(80, 200, 60, 0x0F, "text", 0);
    EXPECT_EQ(image(), direct);
}

TEST_F(ModuleAdapterTest, PopupsCloseBackToTheScreen) {
    const PixelImage before = image();
    svcOpenPopup(10, 10, 200, 100);
    // Makes sure the popup drew something; otherwise finding the old picture after closing would
    // prove nothing.
    EXPECT_NE(image(), before);
    svcClosePopup();
    EXPECT_EQ(image(), before);
    svcOpenPopup(10, 10, 200, 100);
    svcCloseBox();
    EXPECT_EQ(image(), before);
}

// The module's packed description runs the list; the moved highlight and the scroll row come back.
TEST_F(ModuleAdapterTest, ListDialogThroughThePackedDescription) {
    // Each item takes 8 bytes, padded with zeros to match the stride set below, so "two" starts at
    // byte 8 and "three" at 16.
    static const char items[] = "one\0\0\0\0\0two\0\0\0\0\0three\0\0\0";
    ModuleMenuDesc desc{};
    desc.title = "pick";
    desc.items = const_cast<char*>(items);
    desc.columns = 1;
    desc.rows = 3;
    desc.x = 10;
    desc.y = 60;
    desc.itemWidth = 8;
    desc.stride = 8;
    // The index of the last item, not the number of items: 2 for three entries.
    desc.last = 2;
    desc.flags = kMenuOwnBox;
    // The description is packed and a module may keep it anywhere, so the adapter must copy its
    // fields out and not read them in place as aligned values.
    std::array<uint8_t, kModuleMenuDescSize + 1> bytes{}; // copied at an odd address
    std::memcpy(bytes.data() + 1, &desc, sizeof desc);
    press(XK_Down);
    press(XK_Down);
    press(XK_Return);
    // The highlight starts at item 0, so two steps down and Return give 2.
    EXPECT_EQ(svcRunListDlg(bytes.data() + 1), 2);
    ModuleMenuDesc back{};
    std::memcpy(&back, bytes.data() + 1, sizeof back);
    // Only the state of the list is written back to the module's bytes; the items pointer and the
    // last index must come back unchanged.
    EXPECT_EQ(back.current, 2);
    EXPECT_EQ(back.items, desc.items);
    EXPECT_EQ(back.last, 2);
    press(XK_Escape);
    EXPECT_EQ(svcRunListDlg(bytes.data() + 1), kMenuEsc);
    expectScriptUsed();
}

// The module's extension completes a name while its dialog runs; the names come back in the
// module's buffers, whose kModuleNameSize bytes hold a short private directory's names whole.
TEST_F(ModuleAdapterTest, FileDialogWithTheModulesExtension) {
    // The second argument limits the length of the directory's path. Taking off the terminator and
    // "/new.abc" leaves a path to which the completed name can be added and still fit the module's
    // buffer.
    const PrivateDir dir("svcfiledlg", kModuleNameSize - 1 - std::strlen("/new.abc"));
    ASSERT_TRUE(dir.made());
    const std::string ext = g_fileNameState.dlgDefaultExt;
    char name[kModuleNameSize] = {};
    char pattern[kModuleNameSize] = "*.txt";
    std::snprintf(name, sizeof name, "%s/new", dir.path().c_str());
    // The name has no wildcard, so the dialog completes it to new.abc and returns without reading
    // a key; none is scripted. The file does not exist, hence the answer for a new name.
    EXPECT_EQ(svcFileDlg(0, 0, "file?", name, pattern, 1, ".abc"), kFileDlgNewName);
    EXPECT_EQ(std::string(name), dir.file("new.abc"));
    EXPECT_EQ(g_fileNameState.dlgDefaultExt, ext) << "the program's extension is back";

    // A listing left with Esc.
    std::snprintf(name, sizeof name, "%s/*.abc", dir.path().c_str());
    press(XK_Escape);
    EXPECT_EQ(svcFileDlg(0, 0, "file?", name, pattern, 1, ".abc"), kFileDlgCancelled);
    // The full pattern is handed back even though the listing was cancelled. The test below
    // differs: when a path is refused, this buffer stays as the module filled it.
    EXPECT_EQ(std::string(pattern), dir.file("*.abc"));
    expectScriptUsed();
}

// A file chosen in the module's dialog whose path does not fit the module's buffer is refused
// with a message, never handed over cut to the name of another file; the buffers keep what the
// module gave.
TEST_F(ModuleAdapterTest, FileDialogRefusesAPathLongerThanTheModulesBuffer) {
    static std::vector<std::string> reports;
    reports.clear();
    // Stands in for the message box: it keeps the text for the check at the end and answers with
    // Esc, so no scripted key is spent on the message.
    setMsgBoxHook([](const char* text, int, int, int) {
        reports.emplace_back(text);
        return static_cast<int>(kKeyEscape);
    });
    // Walking into directories in the listing can move the current directory, so it is remembered
    // here and set back before the private directory goes away.
    const std::filesystem::path keptDir = std::filesystem::current_path();
    const PrivateDir dir("svclongname", kModuleNameSize - 1 - std::strlen("/*.abc"));
    ASSERT_TRUE(dir.made());
    // The directory's name alone is as long as the module's whole buffer, so no path through it
    // can fit, while the pattern the dialog starts with still does.
    const std::string deep = dir.file(std::string(kModuleNameSize, 'd'));
    ASSERT_TRUE(std::filesystem::create_directory(deep));
    std::ofstream(deep + "/long.abc") << "x";
    char name[kModuleNameSize] = {};
    char pattern[kModuleNameSize] = "*.txt";
    std::snprintf(name, sizeof name, "%s/*.abc", dir.path().c_str());
    const std::string given = name;
    // The listing holds ".." and the long directory side by side; in that one, ".." and the file.
    for (int i = 0; i < 2; ++i) {
        // Right moves from ".." to the entry beside it and Return takes it. The first round enters
        // the long directory, the second chooses the file there.
        press(XK_Right);
        press(XK_Return);
    }
    EXPECT_EQ(svcFileDlg(0, 0, "file?", name, pattern, 1, ".abc"), kFileDlgCancelled);
    setCurDir("", keptDir.string());
    setMsgBoxHook(nullptr);
    EXPECT_EQ(std::string(name), given);
    EXPECT_EQ(std::string(pattern), "*.txt");
    // Exactly one message, so the refusal is reported once and not repeated as the dialog closes.
    EXPECT_EQ(reports, std::vector<std::string>{"파일의 경로가 너무 깁니다. 79자 안의 경로를 쓰십시오."_jh});
    expectScriptUsed();
}

// The menu box opens where the module's description places it, like the program's own menus.
TEST_F(ModuleAdapterTest, MenuBoxThroughThePackedDescription) {
    static const char items[] = "one\0\0\0\0\0two\0\0\0\0\0";
    MenuDesc menu;
    menu.title = "pick";
    menu.items = const_cast<char*>(items);
    menu.rows = 2;
    menu.x = 12;
    menu.y = 80;
    menu.itemWidth = 8;
    menu.stride = 8;
    menu.last = 1;
    const PixelImage blank = image();
    // Drawn through the program's own call first, as the reference picture for the module's
    // description with the same values.
    openMenuBox(menu);
    const PixelImage direct = image();
    closePopup();
    // A fatal check, because the two pictures can be compared only if the second box opens over
    // the same background.
    ASSERT_EQ(image(), blank);
    ModuleMenuDesc desc{};
    desc.title = menu.title;
    desc.items = menu.items;
    desc.columns = 1;
    desc.rows = 2;
    desc.x = 12;
    desc.y = 80;
    desc.itemWidth = 8;
    desc.stride = 8;
    desc.last = 1;
    std::array<uint8_t, kModuleMenuDescSize> bytes{};
    std::memcpy(bytes.data(), &desc, sizeof desc);
    svcOpenMenuBox(bytes.data());
    EXPECT_EQ(image(), direct);
    svcClosePopup();
    EXPECT_EQ(image(), blank);
}

// A module creates its output file through the table as the program does: a new name at once, an
// existing file only after a yes to the question naming it (no preselected), any other answer
// leaving the file as it was; and it opens the help viewer on its own topic.
TEST_F(ModuleAdapterTest, FileCreationAskingAndHelpThroughTheTable) {
    const PrivateDir dir("svccreate");
    ASSERT_TRUE(dir.made());
    // The starting values are ones that no question produces: -2 is not an item, so a question
    // that was never asked cannot look like one with a preselected answer.
    struct Asked {
        std::string question;
        int defaultItem = -2;
        int answer = -1;
        int count = 0;
    };
    static Asked asked;
    g_fileUiHooks.askYesNo = [](const std::string& question, int defaultItem) {
        asked.question = question;
        asked.defaultItem = defaultItem;
        ++asked.count;
        return asked.answer;
    };
    struct Case {
        const char* what;
        bool exists;
        int answer; // 0 yes, 1 no, -1 Esc
        bool created;
    };
    // The new name is paired with the answer no. It is created all the same, which shows that the
    // answer played no part.
    const Case cases[] = {
        {"a new name", false, 1, true},
        {"an existing file, yes", true, 0, true},
        {"an existing file, no", true, 1, false},
        {"an existing file, Esc", true, -1, false},
    };
    for (const Case& c : cases) {
        const std::string name = dir.file("out.txt");
        // Removes whatever an earlier row or run left, so only the row's own flag decides whether
        // the file exists.
        std::remove(name.c_str());
        if (c.exists)
            writeFile(name, "old");
        asked = Asked{};
        asked.answer = c.answer;
        // Cleared for each row, so a true value afterwards comes from this call; it must stay
        // false when the user declines.
        g_fileSysState.fileListChanged = false;
        const int fd = g_serviceTable.createFileAsk(name);
        EXPECT_EQ(asked.count, c.exists ? 1 : 0) << c.what;
        if (c.exists) {
            EXPECT_EQ(asked.question, "out.txt" + std::string(" 파일을 덮어쓸까요?"_jh)) << c.what;
            EXPECT_EQ(asked.defaultItem, 1) << c.what << ": no is preselected";
        }
        EXPECT_EQ(fd >= 0, c.created) << c.what;
        EXPECT_EQ(g_fileSysState.fileListChanged, c.created) << c.what;
        if (fd >= 0) {
            ASSERT_EQ(g_serviceTable.write(fd, "new", 3), 3);
            g_serviceTable.close(fd);
        }
        // Read back after the descriptor is closed. After no or Esc the old text must still be
        // there, so the file may not be emptied before the question is answered.
        EXPECT_EQ(readFile(name), c.created ? "new" : "old") << c.what;
        std::remove(name.c_str());
    }

    g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
    constexpr int kTopic = 1113;
    press(XK_Escape);
    // The result is the key that closed the viewer, here the scripted Esc.
    EXPECT_EQ(g_serviceTable.helpViewerOnTopic(kTopic), kKeyEscape);
    EXPECT_EQ(g_helpViewer.lastTopic, kTopic);
    EXPECT_EQ(currentHelpTopic(), 0) << "the module's topic is off the stack again";
    expectScriptUsed();

    // The print scale a module reads is the one the output is scaled by.
    g_devScaleSource.scaleX = 150;
    g_devScaleSource.scaleY = 75;
    // Different values for the two directions, so exchanged entries would be noticed.
    EXPECT_EQ(*serviceData().printScaleX, 150);
    EXPECT_EQ(*serviceData().printScaleY, 75);
}

class ModuleCursorTest : public LayoutTest {};

TEST_F(ModuleCursorTest, GotoLineCountsLinesOverAllParagraphs) {
    // A thousand characters, long enough to wrap over several lines, followed by two short
    // paragraphs of one line each.
    ParaNode* head = setDocParas({repeatText("abcd ", 200), "x", "y z"});
    const int firstLines = head->lineCount;
    ASSERT_GT(firstLines, 1);
    struct Case {
        int line;
        ParaNode* para;
        int index;
    };
    const Case cases[] = {
        {1, head, 0},
        {2, head, getLineRec(head, 1)->start},
        {firstLines, head, getLineRec(head, firstLines - 1)->start},
        {firstLines + 1, head->next, 0},
        {firstLines + 2, head->next->next, 0},
    };
    for (const Case& c : cases) {
        // A place that is no row's target, so a call that did nothing cannot pass.
        setCursor(head->next->next, 1);
        svcGotoLine(c.line);
        EXPECT_EQ(g_editState.cursorPara, c.para) << c.line;
        EXPECT_EQ(g_editState.cursorIndex, c.index) << c.line;
    }
    // The document has firstLines + 2 lines, so these are just before the first, well before it
    // and just past the last. The cursor must stay where it was and not move to the nearest line.
    for (int beyond : {0, -3, firstLines + 3}) {
        setCursor(head->next->next, 1);
        svcGotoLine(beyond);
        EXPECT_EQ(g_editState.cursorPara, head->next->next) << beyond;
        EXPECT_EQ(g_editState.cursorIndex, 1) << beyond;
    }
}

TEST_F(ModuleCursorTest, InvalidateViewMarksFromTheTopOfTheView) {
    struct Seen {
        int kind = -1;
        ParaNode* para = nullptr;
        int line = -1;
    };
    static Seen seen;
    seen = Seen{};
    ParaNode* head = setDocParas({"a", "b", "c"});
    // The view starts at the second paragraph, so a repaint wrongly marked from the start of the
    // document would report head and fail.
    g_editState.topPara = head->next;
    setViewInvalidateObserver([](int kind, ParaNode* para, int line) { seen = Seen{kind, para, line}; });
    svcInvalidateView(kRepaintFromPara);
    setViewInvalidateObserver(nullptr);
    EXPECT_EQ(seen.kind, kRepaintFromPara);
    EXPECT_EQ(seen.para, head->next);
    EXPECT_EQ(seen.line, 0);
}

TEST_F(ModuleCursorTest, GotoPageGoesToTheNumberedPage) {
    std::vector<std::string> texts(120, "line");
    setDocParas(texts);
    // Must run before the page table is read, as the page count and the page numbers used below
    // come from it.
    paginateUpTo(-1, false);
    const int last = g_editState.pagination.pagesDone;
    ASSERT_GE(last, 2);
    const PageRec* pages = getPageTable();
    // pagesDone is the index of the last page, so the loop includes it. The call takes the number
    // stored for the page, while the check uses its index, as the two need not be equal.
    for (int page = 0; page <= last; ++page) {
        svcGotoPage(pages[page].pageNumber);
        EXPECT_EQ(cursorPageIdx(), page) << page;
    }
    // Puts the cursor on a known page between calls. The numbers just below the first page's and
    // just above the last page's must then both leave it there.
    svcGotoPage(pages[1].pageNumber);
    for (int outside : {pages[0].pageNumber - 1, pages[last].pageNumber + 1}) {
        svcGotoPage(outside);
        EXPECT_EQ(cursorPageIdx(), 1) << outside;
    }
}

} // namespace
} // namespace qel::test

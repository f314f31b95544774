// Dialogs as a user sees them, drawn with the installed fonts: reached through the editing loop with
// the keys a user presses, the screen taken while the dialog waits for its next key. Every text a
// dialog shows is there whole: a label is not cut at its field.
#include "base/johab_literal.h"
#include "gfx/popup_stack.h"
#include "render/print/print_job.h"
#include "tests/support/golden_image.h"
#include "tests/support/idle_probe.h"
#include "tests/support/screen_session_fixture.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/toolkit/win_frame.h"

#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;

constexpr const char* kGoldenFolder = "tests/ui/golden";

// The screen cut to the open boxes, the last time the loop waited with at least `depth` boxes
// open, and the whole screen and the top box then.
struct OpenBoxProbe {
    static inline std::optional<PixelImage> shot;
    static inline PixelImage wholeScreen;
    static inline PopupEntry topBox;
    static void arm(ScriptedKeyboard& keyboard, MemoryVideo& video, int depth = 1) {
        shot.reset();
        IdleProbe::arm(keyboard, [&video, depth] {
            if (openPopupCount() < depth)
                return;
            shot = openBoxesImage(video);
            wholeScreen = video.image();
            topBox = g_popups.entries[static_cast<std::size_t>(g_popups.depth)];
        });
    }
};

// The commonest colour of a region, taken as its background.
uint32_t backgroundOf(const PixelImage& image, int x, int y, int w, int h) {
    std::map<uint32_t, int> counts;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            ++counts[image.at(col, row)];
    uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            best = colour;
            most = count;
        }
    return best;
}

// The first and last columns with ink in a region; first > last when there is none.
std::pair<int, int> inkColumns(const PixelImage& image, int x, int y, int w, int h) {
    const uint32_t paper = backgroundOf(image, x, y, w, h);
    int first = x + w, last = x - 1;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            if (image.at(col, row) != paper) {
                first = std::min(first, col);
                last = std::max(last, col);
            }
    return {first, last};
}

using DialogScreensTest = ScreenSessionTest;

// The first column from `x` on where one colour other than the paper runs down all of rows
// [top, bottom]: the left edge of a field's frame; -1 when none does.
int frameLeft(const PixelImage& image, int x, int top, int bottom) {
    const uint32_t paper = backgroundOf(image, x, top, image.width - x, bottom - top + 1);
    for (; x < image.width; ++x) {
        const uint32_t colour = image.at(x, top);
        bool whole = colour != paper;
        for (int row = top; whole && row <= bottom; ++row)
            whole = image.at(x, row) == colour;
        if (whole)
            return x;
    }
    return -1;
}

// Ctrl+N T asks for the new table's size: each prompt with its range stands left of its field,
// whole.
TEST_F(DialogScreensTest, NumberFormShowsEveryPromptWhole) {
    startDoc({"text"});
    OpenBoxProbe::arm(keys(), m_ui->screen);
    key(XK_n, kModCtrl);
    key(XK_t);
    key(XK_Escape);
    runLoop();
    ASSERT_TRUE(OpenBoxProbe::shot.has_value()) << "the table size form never waited for a key";
    const PixelImage& shot = *OpenBoxProbe::shot;
    const std::string range = " (1-" + std::to_string(kMaxNewTableSide) + ")";
    const std::string prompts[] = {std::string("칸 수?"_jh) + range, std::string("줄 수?"_jh) + range};
    for (int i = 0; i < 2; ++i) {
        const int top = 24 + 22 * i; // the form's rows below its title
        const int frame = frameLeft(shot, 8, top - 1, top + 16);
        ASSERT_GT(frame, 0) << "no field frame in row " << i;
        // From inside the box's left edge to just before the frame: the ink spans the prompt's
        // width, less at most the blank right of its last glyph.
        const auto [first, last] = inkColumns(shot, 8, top, frame - 8, 16);
        const int width = getStrScreenWidth(prompts[i].c_str(), 0);
        EXPECT_GE(last - first + 1, width - 4) << "prompt " << i << " is cut at its field";
        EXPECT_LT(last, frame - 2) << "prompt " << i << " runs into its field";
    }
    EXPECT_TRUE(matchesGolden(shot, "table_size_form", kGoldenFolder));
}

// Ctrl+P and Enter list the printer description files: each description, however long and in
// whatever script, ends a blank column before its file name, which starts in column 37; one cut
// to its column ends in the ellipsis (columns 34 and 35), which shows that it was cut.
TEST_F(DialogScreensTest, PrinterListKeepsABlankBeforeEveryFileName) {
    const std::string dir = m_user + "/drivers/";
    std::filesystem::create_directories(dir);
    const std::string hangul = "한"_jh;
    // The rows in the order the list sorts them, and whether their description is cut.
    const std::pair<const char*, bool> listed[] = {
        {"mixed.pdr", true}, {"exact.pdr", true}, {"short.pdr", false}, {"long.pdr", true}, {"kor.pdr", true}};
    const std::vector<std::pair<std::string, std::string>> files = {
        {"short.pdr", "Short"},
        {"long.pdr", std::string(60, 'W')},
        {"exact.pdr", std::string(37, 'M')},
        {"kor.pdr",
         [&] {
             std::string text;
             for (int i = 0; i < 19; ++i)
                 text += hangul;
             return text;
         }()},
        {"mixed.pdr", "A" + hangul + hangul + std::string(40, 'b')},
    };
    for (const auto& [name, description] : files) {
        PrnDescription desc;
        desc.description = description;
        desc.driverName = "ps2.pds";
        const std::vector<uint8_t> bytes = makePrnDescription(desc);
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    g_dirTable.dirs[kDirDriver] = dir;
    startDoc({"text"});
    OpenBoxProbe::arm(keys(), m_ui->screen, 2);
    key(XK_p, kModCtrl);
    key(XK_Return);
    key(XK_Escape);
    key(XK_Escape);
    runLoop();
    ASSERT_TRUE(OpenBoxProbe::shot.has_value()) << "the list never waited for a key";
    const PopupEntry box = OpenBoxProbe::topBox;
    const PixelImage& screen = OpenBoxProbe::wholeScreen;
    // The rows start 7 pixels right of the box's edge and 19 below it, under the title bar.
    constexpr int kItemsLeft = 7;
    constexpr int kItemsTop = 19;
    constexpr int kNameColumn = 37;
    const auto columnX = [&](int column) { return box.x + kItemsLeft + 8 * column; };
    for (int row = 0; row < static_cast<int>(files.size()); ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const int y = box.y + kItemsTop + 16 * row;
        const uint32_t paper = backgroundOf(screen, columnX(0), y, 8 * 49, 16);
        bool blank = true;
        for (int dy = 0; dy < 16; ++dy)
            for (int x = columnX(kNameColumn - 1); x < columnX(kNameColumn); ++x)
                blank = blank && screen.at(x, y + dy) == paper;
        EXPECT_TRUE(blank) << "the column before the file name holds ink";
        const int nameStart = inkColumns(screen, columnX(kNameColumn), y, 8 * 12, 16).first;
        EXPECT_LT(nameStart, columnX(kNameColumn) + 8) << "the file name starts in column 37";
        // The ellipsis: three dots two pixels wide on rows 13 and 14 of its two cells, nothing
        // else there.
        const uint32_t back = backgroundOf(screen, columnX(kNameColumn - 3), y, 16, 16);
        int dots = 0, elsewhere = 0;
        for (int dy = 0; dy < 16; ++dy)
            for (int x = columnX(kNameColumn - 3); x < columnX(kNameColumn - 1); ++x)
                if (screen.at(x, y + dy) != back)
                    ++(dy == 13 || dy == 14 ? dots : elsewhere);
        const auto [name, cut] = listed[row];
        if (cut) {
            EXPECT_EQ(dots, 12) << name << " does not end in the ellipsis";
            EXPECT_EQ(elsewhere, 0) << name;
        } else {
            EXPECT_EQ(dots + elsewhere, 0) << name << " is not cut";
        }
    }
    EXPECT_TRUE(matchesGolden(*OpenBoxProbe::shot, "printer_driver_list", kGoldenFolder));
}

} // namespace
} // namespace qel::test

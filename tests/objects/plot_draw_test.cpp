// HP-GL plots and Lotus PIC graphs drawn as recorded lines: the commands and their number syntax,
// malformed plots that end with what was drawn kept, hand-made PIC files, and a plot written by
// plotutils drawn by us and by hp2xx into bitmaps of one size that must agree.
#include "objects/plot_draw.h"
#include "tests/objects/text_picture_input.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

// Runs small HP-GL and Lotus PIC plots through drawHpglPlot and drawLotusPic and compares the
// lines they ask for with lists worked out by hand. The input of a Bytes object and the canvas of
// a Recorder go to the drawing function, and its canvas calls come back into the Recorder, which
// stores them in drawing order and can ask for a stop. One test replays the stored lines into a
// Bitmap and measures how well its ink agrees with hp2xx's picture.
struct Line {
    int x1, y1, x2, y2, colour;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") colour " << l.colour;
}

using Bytes = test::TextPictureInput;

// The canvas keeps a pointer to the recorder, so the recorder has to stay in place while the
// canvas is in use.
struct Recorder {
    std::vector<Line> lines;
    int stopAfter = -1; // lines allowed before stop says yes
    PlotCanvas canvas() {
        return {this,
                [](void* ctx, int x1, int y1, int x2, int y2, int colour) {
                    static_cast<Recorder*>(ctx)->lines.push_back({x1, y1, x2, y2, colour});
                },
                [](void* ctx) {
                    auto* r = static_cast<Recorder*>(ctx);
                    return r->stopAfter >= 0 && static_cast<int>(r->lines.size()) >= r->stopAfter;
                }};
    }
};

// Plot units as frame units: a frame of the plot space's size draws y upside down only.
constexpr int W = kHpglSpaceX;
constexpr int H = kHpglSpaceY;

// Both the lines and the return value are checked, because a plot can fail and still leave lines
// behind. Plot y grows upwards and frame y downwards, so the point 10,10 is expected at (10, H -
// 10).
TEST(HpglPlot, CommandsDrawTheirLines) {
    struct Case {
        const char* name;
        std::string plot;
        // False stands for a malformed command: a plot with no IN, one ended by Esc and one cut
        // off inside a number still give true.
        bool result;
        std::vector<Line> lines;
        int width = W, height = H;
    };
    // In the scaled row 7020 of 14040 gives 702 of 1404, and 5085 of 10169 gives 508 of 1016.
    // Among the numbers -5.75 loses its fraction and becomes -5, while the x in 1x2 is skipped and
    // the digits join to 12. PD0,0 at the start position still counts as a line of no length. A
    // label runs to its byte 3, so the PD99,99 inside it is text.
    const Case cases[] = {
        {"a diagonal across the frame", "IN;SP1;PU0,0;PD14040,10169;", true, {{0, H, W, 0, 0}}},
        {"relative steps", "IN;PR;PD100,0,0,100;", true, {{0, H, 100, H, 0}, {100, H, 100, H - 100, 0}}},
        {"scaled and rounded", "IN;PD7020,5085;", true, {{0, 1016, 702, 508, 0}}, 1404, 1016},
        {"pens take their document colours",
         "IN;SP2;PD0,0,10,10;SP8;PD20,20;SP0;PD30,30;SP;PD40,40;",
         true,
         {{0, H, 0, H, 4},
          {0, H, 10, H - 10, 4},
          {10, H - 10, 20, H - 20, 6},
          {20, H - 20, 30, H - 30, 6},
          {30, H - 30, 40, H - 40, 6}}},
        {"everything before IN is passed over", "PD5,5;xyzIN;PD10,10;", true, {{0, H, 10, H - 10, 0}}},
        {"no IN draws nothing", "PD10,10;PD20,20;", true, {}},
        {"numbers: signs, fractions and stray characters", "IN;PD-5.75,1x2;", true, {{0, H, -5, H - 12, 0}}},
        {"IN resets pen, mode and position",
         "IN;PR;PD10,10;IN;PD5,5;",
         true,
         {{0, H, 10, H - 10, 0}, {0, H, 5, H - 5, 0}}},
        {"pen up moves without a line", "IN;PU10,10;PD20,10;PU30,30;", true, {{10, H - 10, 20, H - 10, 0}}},
        {"texts, arcs and settings draw nothing",
         "IN;LBa;PD99,99\x03;DF;EA10,20;ER1,2;CI5;CI5,6;DT\x03;SM*;PD10,10;",
         true,
         {{0, H, 10, H - 10, 0}}},
        {"unknown commands skip their numbers", "IN;XX1,2,3;VS9;PD10,10;", true, {{0, H, 10, H - 10, 0}}},
        {"line ends between commands", "IN;\r\nPD10,10;\n PU;", true, {{0, H, 10, H - 10, 0}}},
        {"Esc ends the plot", "IN;PD10,10;\x1b.PD20,20;", true, {{0, H, 10, H - 10, 0}}},
        {"the end inside a number ends it", "IN;PD10,10;PD20", true, {{0, H, 10, H - 10, 0}}},
        // Malformed commands end the plot; the lines before stay.
        {"a single number left over", "IN;PD10,10,20;PD30,30;", false, {{0, H, 10, H - 10, 0}}},
        {"a pen out of range", "IN;PD10,10;SP9;PD20,20;", false, {{0, H, 10, H - 10, 0}}},
        {"UC ends it", "IN;PD10,10;UC;PD20,20;", false, {{0, H, 10, H - 10, 0}}},
        {"EA with one number", "IN;PD10,10;EA10;PD20,20;", false, {{0, H, 10, H - 10, 0}}},
        {"CI without a number", "IN;PD10,10;CI;PD20,20;", false, {{0, H, 10, H - 10, 0}}},
        {"a command without its semicolon", "IN;PD10,10;INPD20,20;", false, {{0, H, 10, H - 10, 0}}},
        {"IN without its semicolon", "IN PD10,10;", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes{c.plot};
        Recorder recorder;
        EXPECT_EQ(drawHpglPlot(bytes.input(), recorder.canvas(), c.width, c.height), c.result);
        EXPECT_EQ(recorder.lines, c.lines);
    }
}

// The pairs make four lines from the origin; once two are stored the answer is yes and the third
// does not arrive. Being stopped is no error, so the result stays true.
TEST(HpglPlot, StopsBeforeTheNextLineWhenAsked) {
    Bytes bytes{"IN;PD10,10,20,20,30,30,40,40;"};
    Recorder recorder;
    recorder.stopAfter = 2;
    EXPECT_TRUE(drawHpglPlot(bytes.input(), recorder.canvas(), W, H));
    EXPECT_EQ(recorder.lines.size(), 2u);
}

// The ink of lines drawn one dot wide on a bitmap.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;
    Bitmap(int w, int h) : width(w), height(h), ink(static_cast<std::size_t>(w * h), 0) {}
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            ink[static_cast<std::size_t>(y * width + x)] = 1;
    }
    // Bresenham's line with both ends inked. From (0,0) to (2,1) dx is 2, dy is -1 and the error
    // starts at 1; the first step moves in x and y, the second in x only, giving (0,0), (1,1) and
    // (2,1).
    void line(int x1, int y1, int x2, int y2) {
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        for (int error = dx + dy;;) {
            set(x1, y1);
            if (x1 == x2 && y1 == y2)
                break;
            // Taken once for both tests, since the x step changes error before the y step is
            // decided.
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x1 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y1 += sy;
            }
        }
    }
    Bitmap grown() const {
        // Writes to a second bitmap; growing in place would let fresh dots spread again as the
        // scan reaches them.
        Bitmap out(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ink[static_cast<std::size_t>(y * width + x)])
                    for (int v = -1; v <= 1; ++v)
                        for (int u = -1; u <= 1; ++u)
                            out.set(x + u, y + v);
        return out;
    }
};

// Reads a binary PBM, a text header followed by packed rows. When the header or the amount of data
// is wrong it returns false and leaves out untouched.
bool readPbm(const std::string& bytes, Bitmap& out) {
    std::istringstream in(bytes);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    // One white-space byte parts the header from the dots; skipping it puts tellg() on the first
    // row.
    in.get();
    if (magic != "P4" || w <= 0 || h <= 0)
        return false;
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    const std::size_t rowBytes = static_cast<std::size_t>((w + 7) / 8);
    if (bytes.size() < start + rowBytes * static_cast<std::size_t>(h))
        return false;
    out = Bitmap(w, h);
    // The leftmost dot is the highest bit of its byte: x = 10 is in byte 1 of its row, shifted
    // down by 5.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (static_cast<uint8_t>(
                    bytes[start + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)]) >>
                    (7 - x % 8) &
                1)
                out.set(x, y);
    return true;
}

// Both pictures come from the same plot.plt: hp2xx turns it into theirs.pbm, and drawHpglPlot
// records its lines for our bitmap. Equality is not asked for, as two line drawers may round a dot
// apart.
TEST(HpglPlot, AGraphOfPlotutilsMatchesHp2xx) {
    if (std::system("command -v graph >/dev/null && command -v hp2xx >/dev/null") != 0)
        QEL_SKIP_WITHOUT_ORACLE("plotutils (graph) or hp2xx is not installed");
    test::PrivateDir dir("hpgl");
    ASSERT_TRUE(dir.made());
    test::writeFile(dir.file("data"), "0 0\n1 1\n2 0.5\n3 2\n4 1\n5 2.5\n6 0.2\n");
    // Plain HP-GL; the scaling commands (IP, SC), which we do not read, are taken out for both, and
    // the edge rectangle we do not draw.
    const std::string command = "cd " + dir.path() + " && HPGL_VERSION=1 graph -T hpgl -L 'Plot' data" +
                                " | sed -e 's/IP[^;]*;//; s/SC[^;]*;//; s/EA[^;]*;//' >plot.plt" +
                                " && hp2xx -q -m pbm -x 0 -X 14040 -y 0 -Y 10169 -w 351 -h 254.225 -d 75 -p 1" +
                                " -f theirs.pbm plot.plt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // hp2xx maps the plot space onto 351 x 254.225 mm at 75 dots an inch, 1036 x 751 dots, in a
    // bitmap rounded up to 1040 x 753.
    constexpr int kDrawnWidth = 1036, kDrawnHeight = 751;
    Bitmap theirs(1, 1);
    ASSERT_TRUE(readPbm(test::readFile(dir.file("theirs.pbm")), theirs));
    Bytes bytes{test::readFile(dir.file("plot.plt"))};
    Recorder recorder;
    EXPECT_TRUE(drawHpglPlot(bytes.input(), recorder.canvas(), kDrawnWidth, kDrawnHeight));
    ASSERT_GT(recorder.lines.size(), 100u);
    Bitmap ours(theirs.width, theirs.height);
    for (const Line& l : recorder.lines)
        ours.line(l.x1, l.y1, l.x2, l.y2);
    // A dot of either picture is shared when the other has ink within one dot of it; the shared
    // dots over all inked dots.
    const Bitmap nearOurs = ours.grown(), nearTheirs = theirs.grown();
    std::size_t both = 0, either = 0;
    for (std::size_t i = 0; i < ours.ink.size(); ++i) {
        // A dot adds at most one to each sum. Ink of ours at x = 10 and of theirs at 11 gives 2 of
        // 2, while 10 and 12 give 0 of 2.
        both += (ours.ink[i] & nearTheirs.ink[i]) | (theirs.ink[i] & nearOurs.ink[i]);
        either += ours.ink[i] | theirs.ink[i];
    }
    ASSERT_GT(either, 0u);
    EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.95) << both << " of " << either;
}

// The length is given because the bytes contain zeros, at which a plain C string would end.
const std::string kSignature("\x01\x00\x00\x00\x01\x00\x08\x00\x44\x00\x00\x00\x00\x0C\x7F\x09\x06", 17);

// Each coordinate is two bytes, high byte first: 3200 becomes 0C 80 and 2311 becomes 09 07.
std::string picPoint(int x, int y) {
    return {static_cast<char>(x >> 8), static_cast<char>(x & 0xFF), static_cast<char>(y >> 8),
            static_cast<char>(y & 0xFF)};
}

TEST(LotusPic, HandMadeGraphs) {
    constexpr int PW = kLotusSpaceX, PH = kLotusSpaceY;
    struct Case {
        const char* name;
        std::string body;
        std::vector<Line> lines;
    };
    // A polygon's count byte is one less than its points: 02 is followed by three and gives three
    // lines with the closing one. The position afterwards is the last point listed, so the draw to
    // 7,7 starts at 6,6 and not at 5,5. Colour bytes B9 and BE give 1 and 6. The point in the text
    // row's AC does not move the position, so the next line still starts at the origin.
    const Case cases[] = {
        {"move and draw",
         "\xA0" + picPoint(0, 0) + "\xA2" + picPoint(3200, 2311) + "\xA2" + picPoint(100, 2311),
         {{0, PH, PW, 0, 0}, {PW, 0, 100, 0, 0}}},
        {"a polygon closes back to its first point",
         "\xB3\x30\x02" + picPoint(0, 0) + picPoint(10, 0) + picPoint(10, 10),
         {{0, PH, 10, PH, 3}, {10, PH, 10, PH - 10, 3}, {10, PH - 10, 0, PH, 3}}},
        {"D0 is a polygon too, colours keep their low three bits",
         "\xB9\xD0\x01" + picPoint(5, 5) + picPoint(6, 6) + "\xBE\xA2" + picPoint(7, 7),
         {{5, PH - 5, 6, PH - 6, 1}, {6, PH - 6, 5, PH - 5, 1}, {6, PH - 6, 7, PH - 7, 6}}},
        {"texts are passed over",
         std::string("\xA7\x01"
                     "abc\0\xA8\x02\0\xAC",
                     10) +
             picPoint(9, 9) + std::string("label\0", 6) + "\xA2" + picPoint(1, 1),
         {{0, PH, 1, PH - 1, 0}}},
        {"60 ends the graph", "\xA2" + picPoint(1, 1) + "\x65\xA2" + picPoint(2, 2), {{0, PH, 1, PH - 1, 0}}},
        {"an unknown opcode ends it", "\xA2" + picPoint(1, 1) + "\x42\xA2" + picPoint(2, 2), {{0, PH, 1, PH - 1, 0}}},
        {"a cut-off point ends it", "\xA2" + picPoint(1, 1) + "\xA2\x00\x10", {{0, PH, 1, PH - 1, 0}}},
        {"a cut-off polygon draws none of its lines", "\x30\x05" + picPoint(1, 1) + picPoint(2, 2), {}},
        {"a cut-off text ends it",
         std::string("\xA7\x01"
                     "ab",
                     4),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes{kSignature + c.body};
        Recorder recorder;
        // Bodies that are cut off or hold an unknown opcode give true as well; a wrong signature,
        // tested below, gives false.
        EXPECT_TRUE(drawLotusPic(bytes.input(), recorder.canvas(), PW, PH));
        EXPECT_EQ(recorder.lines, c.lines);
    }
}

TEST(LotusPic, SignatureScaleAndStop) {
    Bytes pic{kSignature + "\xA2" + picPoint(1600, 0)};
    EXPECT_TRUE(isLotusPic(pic.input()));
    // The check reads the 17 signature bytes and does not go back, while drawLotusPic reads them
    // again itself, so both sources are rewound before drawing.
    EXPECT_EQ(pic.source.tell(), 17u);
    std::string wrong = kSignature;
    wrong[16] = 7;
    Bytes other{wrong + "\xA2" + picPoint(1600, 0)};
    EXPECT_FALSE(isLotusPic(other.input()));
    other.source.seek(0);
    Recorder none;
    EXPECT_FALSE(drawLotusPic(other.input(), none.canvas(), 100, 100));
    EXPECT_TRUE(none.lines.empty());

    pic.source.seek(0);
    Recorder half;
    EXPECT_TRUE(drawLotusPic(pic.input(), half.canvas(), 9798, 7100));
    // 1600 is half of 3200 and lands on half of 9798; y = 0 is the bottom edge, 7100.
    EXPECT_EQ(half.lines, (std::vector<Line>{{0, 7100, 4899, 7100, 0}}));

    Bytes two{kSignature + "\xA2" + picPoint(1, 1) + "\xA2" + picPoint(2, 2)};
    Recorder stopped;
    stopped.stopAfter = 1;
    EXPECT_TRUE(drawLotusPic(two.input(), stopped.canvas(), 100, 100));
    EXPECT_EQ(stopped.lines.size(), 1u);
}

// h and v are percentages of a nominal size, and 111 and 222 are the fallback, which a scale of 0
// takes in its own direction only. With 50 and 0 a Lotus graph is 9798 / 2 = 4899 wide and 222
// high.
TEST(PlotSizes, ScalesGiveTheNominalSizes) {
    struct Case {
        PlotSize (*size)(int, int, int, int);
        int h, v;
        PlotSize expected;
    };
    const Case cases[] = {
        {lotusPicSize, 100, 100, {9798, 7100}}, {lotusPicSize, 50, 0, {4899, 222}}, {lotusPicSize, 0, 0, {111, 222}},
        {hpglPlotSize, 100, 100, {8400, 6000}}, {hpglPlotSize, 0, 25, {111, 1500}},
    };
    for (const Case& c : cases) {
        const PlotSize got = c.size(c.h, c.v, 111, 222);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

} // namespace
} // namespace qel

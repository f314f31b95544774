// EPS pictures in the window on the test's Xvfb, rendered by the real interpreter: the picture
// shown equals the interpreter's own one-bit rendering, renders are cached, the interpreter runs
// with the GHOSTVIEW window only in its own environment, and one that is missing, ends without a
// page or loops for ever never hangs the program.
#include "base/error_state.h"
#include "base/fd_io.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/picture_formats.h"
#include "objects/picture_obj.h"
#include "render/dev_scale.h"
#include "tests/support/x_fixture.h"
#include "ui/x11/x_eps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace qel::test {
namespace {

// A picture of one inch square: filled shapes with straight and round edges.
const char* const kShapesEps = "%!PS-Adobe-3.0 EPSF-3.0\n"
                               "%%BoundingBox: 0 0 72 72\n"
                               "%%Pages: 1\n"
                               "%%EndComments\n"
                               "0 setgray 6 6 30 40 rectfill\n"
                               "newpath 52 50 14 0 360 arc fill\n"
                               "4 setlinewidth newpath 40 8 moveto 70 30 lineto stroke\n"
                               "showpage\n";

// The picture's place: 10, 10 on the screen; 72 x 72 pixels at 100 percent.
constexpr int kAt = 10;
constexpr int kSide = 72;

class XEpsTest : public XFrontEndTest {
protected:
    void SetUp() override {
        XFrontEndTest::SetUp();
        m_dir = makePrivateDir("eps");
        ASSERT_FALSE(m_dir.empty());
        const char* path = getenv("PATH");
        m_path = path ? path : "";
        // One pixel to six document units, as the 300 dots per inch of the pictures' scale.
        g_devScale = DevScale{1, 6, 1, 6, true, kPrintNone, 1};
        DrawState& st = g_graphics.current;
        st.originX = st.originY = 0;
        st.clipX = st.clipY = 0;
        st.clipW = g_graphics.screen.width;
        st.clipH = g_graphics.screen.height;
        st.mode = kDrawCopy;
        m_picture.ownerCode = kCodePicture;
        m_picture.hScale = m_picture.vScale = 100;
        setError(kErrNone);
    }
    void TearDown() override {
        setenv("PATH", m_path.c_str(), 1);
        freePicCache(&m_picture);
        removePrivateDir(m_dir);
        XFrontEndTest::TearDown();
    }

    std::string write(const std::string& name, const std::string& text, bool executable = false) {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        if (executable)
            chmod(path.c_str(), 0700);
        return path;
    }
    // Puts a stand-in for the interpreter first on the path (or, without a script, leaves the
    // interpreter off the path altogether).
    void interpreterIs(const std::string& script) {
        const std::string bin = m_dir + "/bin";
        mkdir(bin.c_str(), 0700);
        if (!script.empty())
            write("bin/gs", "#!/bin/sh\n" + script, true);
        setenv("PATH", script.empty() ? bin.c_str() : (bin + ":" + m_path).c_str(), 1);
    }
    bool draw(const std::string& path) {
        PictureArea area{kAt * 6, kAt * 6, kSide * 6, kSide * 6, kAt * 6, kAt * 6};
        int w = 0, h = 0;
        const bool drawn = renderPicture(&m_picture, path, &w, &h, false, &area);
        XSync(display(), False);
        return drawn;
    }
    void paintArea(unsigned long pixel) {
        XSetForeground(display(), g_xFrontEnd.copyGC, pixel);
        XFillRectangle(display(), window(), g_xFrontEnd.copyGC, kAt, kAt, kSide, kSide);
        XSync(display(), False);
    }
    // The picture's area as ink (dark) or not; empty when it could not be captured. The capture
    // runs with the test's own path.
    std::vector<bool> shownInk() {
        const std::string path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", m_path.c_str(), 1);
        const PixelImage shot = captureWithXwd();
        setenv("PATH", path.c_str(), 1);
        std::vector<bool> ink;
        if (shot.width < kAt + kSide || shot.height < kAt + kSide)
            return ink;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t p = shot.at(kAt + x, kAt + y);
                ink.push_back(((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) < 3 * 128);
            }
        return ink;
    }

    std::string m_dir;
    std::string m_path;
    PictureObj m_picture;
};

// Reads a raw PBM (P4) file into ink flags.
std::vector<bool> readPbm(const std::string& bytes, int* width, int* height) {
    std::istringstream in(bytes);
    std::string magic;
    in >> magic;
    while (in >> std::ws && in.peek() == '#') // comment lines
        in.ignore(1 << 16, '\n');
    in >> *width >> *height;
    in.get();
    std::vector<bool> ink;
    if (magic != "P4" || *width <= 0 || *height <= 0)
        return ink;
    const std::size_t rowBytes = (std::size_t(*width) + 7) / 8;
    std::string row(rowBytes, '\0');
    for (int y = 0; y < *height && in.read(row.data(), long(rowBytes)); ++y)
        for (int x = 0; x < *width; ++x)
            ink.push_back((uint8_t(row[std::size_t(x) / 8]) >> (7 - x % 8) & 1) != 0);
    return ink;
}

TEST_F(XEpsTest, TheShownPictureEqualsTheInterpretersRenderingAndIsCached) {
    const std::string eps = write("shapes.eps", kShapesEps);
    const std::string pbm = m_dir + "/shapes.pbm";
    ASSERT_EQ(run({"gs", "-dSAFER", "-q", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pbmraw", "-r72",
                   "-sOutputFile=" + pbm, eps})
                  .exitCode,
              0);
    std::ifstream file(pbm, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int width = 0, height = 0;
    const std::vector<bool> expected = readPbm(bytes, &width, &height);
    ASSERT_EQ(width, kSide);
    ASSERT_EQ(height, kSide);

    paintArea(g_xFrontEnd.palette[2]);
    const long runs = g_epsScreen.interpreterRuns;
    ASSERT_TRUE(draw(eps));
    EXPECT_EQ(m_picture.formatCode, kPicFormatEps);
    EXPECT_EQ(g_epsScreen.interpreterRuns, runs + 1);
    std::vector<bool> shown = shownInk();
    ASSERT_EQ(shown.size(), expected.size());
    // Edges may round to the neighbouring pixel: a pixel differs when neither it nor a pixel next to
    // it in the interpreter's rendering has its value.
    int differing = 0, moved = 0, ink = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool value = shown[std::size_t(y * kSide + x)];
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near |= nx >= 0 && ny >= 0 && nx < kSide && ny < kSide &&
                            expected[std::size_t(ny * kSide + nx)] == value;
                }
            differing += !near;
            moved += value != expected[std::size_t(y * kSide + x)];
            ink += expected[std::size_t(y * kSide + x)];
        }
    EXPECT_GT(ink, 1500); // the shapes are there
    EXPECT_EQ(differing, 0) << "pixels unlike the interpreter's rendering around them";
    EXPECT_LE(moved, int(expected.size()) / 25) << "pixels moved along the edges";

    // The second draw of the same picture at the same size is a copy from the cache.
    paintArea(g_xFrontEnd.palette[2]);
    ASSERT_TRUE(draw(eps));
    EXPECT_EQ(g_epsScreen.interpreterRuns, runs + 1);
    EXPECT_EQ(shownInk(), shown);
    EXPECT_EQ(getenv("GHOSTVIEW"), nullptr);
}

TEST_F(XEpsTest, TheNinthPictureEmptiesTheCache) {
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i)
        files.push_back(write("p" + std::to_string(i) + ".eps", kShapesEps));
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(draw(files[std::size_t(i)]));
        EXPECT_EQ(g_epsScreen.used, i < 8 ? i + 1 : 1);
    }
    EXPECT_EQ(g_epsScreen.entries[0].fileName, files[8]);
    const long runs = g_epsScreen.interpreterRuns;
    ASSERT_TRUE(draw(files[0])); // gone from the cache: rendered again
    EXPECT_EQ(g_epsScreen.interpreterRuns, runs + 1);
}

// The interpreter's arguments and its environment, as a stand-in on the path records them; a
// missing interpreter or one that ends without a page leaves the picture empty and is not tried
// again in the run.
TEST_F(XEpsTest, AnInterpreterThatGivesNoPageIsNotTriedAgain) {
    struct Case {
        const char* what;
        std::string script;
        long runs; // interpreters started by the first draw
    };
    const Case cases[] = {
        {"not on the path", "", 0},
        {"ends without a page",
         "printf '%s\\n' \"$@\" > " + m_dir + "/args\nprintf '%s\\n' \"$GHOSTVIEW\" > " + m_dir +
             "/env\nxprop -notype -id \"${GHOSTVIEW%% *}\" GHOSTVIEW > " + m_dir + "/property\nexit 0\n",
         1},
    };
    const std::string eps = write("shapes.eps", kShapesEps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearEpsCache();
        interpreterIs(c.script);
        paintArea(g_xFrontEnd.palette[2]);
        const std::vector<bool> before = shownInk();
        ASSERT_FALSE(before.empty());
        const long runs = g_epsScreen.interpreterRuns;
        EXPECT_FALSE(draw(eps));
        EXPECT_EQ(g_epsScreen.interpreterRuns, runs + c.runs);
        EXPECT_FALSE(g_epsScreen.interpreterUsable);
        EXPECT_EQ(shownInk(), before); // nothing drawn
        EXPECT_EQ(g_errorState.code, kErrNone);
        EXPECT_FALSE(draw(eps));
        EXPECT_EQ(g_epsScreen.interpreterRuns, runs + c.runs); // not tried again
        EXPECT_EQ(getenv("GHOSTVIEW"), nullptr);
    }
    std::ifstream args(m_dir + "/args"), env(m_dir + "/env");
    const std::string argsText((std::istreambuf_iterator<char>(args)), std::istreambuf_iterator<char>());
    const std::string envText((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
    EXPECT_EQ(argsText, "-dSAFER\n-q\n-dNOPAUSE\n--\n" + eps + "\n");
    std::ifstream property(m_dir + "/property");
    const std::string propertyText((std::istreambuf_iterator<char>(property)), std::istreambuf_iterator<char>());
    EXPECT_EQ(propertyText, "GHOSTVIEW = \"0 0 0 0 72 72 72.000000 72.000000 0 0 0 0\"\n");
    // The window's id, a blank, the pixmap's id and the end of the line.
    const std::string windowPart = std::to_string(window()) + " ";
    const bool pixmapNumber = envText.size() > windowPart.size() + 1 && envText.back() == '\n' &&
                              envText.compare(0, windowPart.size(), windowPart) == 0 &&
                              envText.find_first_not_of("0123456789", windowPart.size()) == envText.size() - 1;
    EXPECT_TRUE(pixmapNumber) << envText;
}

TEST_F(XEpsTest, ALoopingPictureEndsAtTheTimeLimit) {
    const std::string eps = write("loop.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n{ } loop\n");
    g_epsScreen.timeLimitMs = 1500;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(draw(eps));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::milliseconds(8000));
    EXPECT_TRUE(g_epsScreen.interpreterUsable); // stopped, not failed: later pictures are tried
    EXPECT_EQ(g_epsScreen.used, 0);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the interpreter was left running";
}

TEST_F(XEpsTest, APictureThatReadsAFileOutsideIsRefused) {
    const std::string real = run({"sh", "-c", "command -v gs"}).output;
    ASSERT_FALSE(real.empty());
    interpreterIs("exec " + real.substr(0, real.find('\n')) + " \"$@\" > " + m_dir + "/out 2>&1\n");
    const std::string eps = write("reader.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n"
                                                "(/etc/passwd) (r) file 100 string readstring pop ==\nshowpage\n");
    draw(eps);
    EXPECT_EQ(g_epsScreen.interpreterRuns, 1);
    std::ifstream out(m_dir + "/out");
    const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("invalidfileaccess"), std::string::npos) << said;
    EXPECT_EQ(said.find("root:"), std::string::npos) << said;
}

} // namespace
} // namespace qel::test

// Checks that the X test harness gives each X test binary a live server of its own.
// gtest comes first: Xlib defines macros (Bool, None) that clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each test opens a connection of its own to the server named by DISPLAY. A missing variable or a
// failed open stops the test in SetUp, before its body can use a null display.
class XServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        ASSERT_NE(name, nullptr) << "the harness must export DISPLAY";
        m_display = XOpenDisplay(name);
        ASSERT_NE(m_display, nullptr) << "cannot open " << name;
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so the display may still be
        // null here.
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* m_display = nullptr;
};

TEST_F(XServerTest, WindowPropertyRoundTrips) {
    int screen = DefaultScreen(m_display);
    Window win = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, 640, 480, 0,
                                     BlackPixel(m_display, screen), WhitePixel(m_display, screen));
    Atom prop = XInternAtom(m_display, "QEL_TEST_PROPERTY", False);
    const std::string value = "QEL/X 3.0.5";
    XChangeProperty(m_display, win, prop, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    // Sends the buffered requests and waits until the server has handled them.
    XSync(m_display, False);

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length of 64 counts 32-bit units, so up to 256 bytes come back and the 11-byte value
    // fits in one read.
    ASSERT_EQ(
        XGetWindowProperty(m_display, win, prop, 0, 64, False, AnyPropertyType, &type, &format, &count, &after, &data),
        Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(type, XA_STRING);
    EXPECT_EQ(format, 8);
    // With format 8 the item count equals the number of bytes, and it sets the length of the
    // string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), value);
    XFree(data);
    XDestroyWindow(m_display, win);
}

} // namespace

// The EPS header reader by a table of files: bounding boxes (also at the end), pages, previews,
// refusals and a long binary line, read from bytes and once from a file.
#include "objects/picture_eps.h"
#include "tests/objects/text_picture_input.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace qel {
namespace {

using Bytes = test::TextPictureInput;

// Each case goes through readEpsHeader as bytes in memory. The box is compared as the doubles
// written in the file, while the size is a whole number that comes from the box or, where there is
// one, from the preview line.
TEST(EpsHeader, ReadsTheCommentsThatMeasureAPicture) {
    const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n";
    // A megabyte without a line end, so the box line behind it is found only if the whole of it is
    // taken as one long line.
    const std::string binary = [] {
        std::string line(1 << 20, '\0');
        // 131 and 251 share no factor, so the values run through 0 to 250 in a mixed order; 10 and
        // 13, the two line ends, are replaced by 0.
        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = static_cast<char>(i * 131 % 251 == '\n' || i * 131 % 251 == '\r' ? 0 : i * 131 % 251);
        return line;
    }();
    struct Case {
        const char* name;
        std::string file;
        bool accepted;
        // A refused case leaves these at their defaults, because the loop moves on before it
        // compares them.
        int width = 0, height = 0;
        double llx = 0, lly = 0, urx = 0, ury = 0;
        bool preview = false;
    };
    // The difference of the corners is cut, not the corners themselves: 50.2 - 0.5 = 49.7 gives
    // 49, where cutting first would give 50. In the same way 10.5 - 10 = 0.5 gives a width of 0
    // and a refusal. The page count of 9 stands inside the preview and must not be read, or that
    // file would be refused like the one with two pages.
    const Case cases[] = {
        {"a letter page", head + "%%BoundingBox: 0 0 612 792\n%%EndComments\n", true, 612, 792, 0, 0, 612, 792},
        {"fractions are cut", head + "%%BoundingBox: 0.5 0.5 100.9 50.2\n", true, 100, 49, 0.5, 0.5, 100.9, 50.2},
        {"the box at the end", head + "%%BoundingBox: (atend)\nnewpath\n%%Trailer\n%%BoundingBox: 10 20 110 70\n", true,
         100, 50, 10, 20, 110, 70},
        {"the first box counts", head + "%%BoundingBox: 1 2 31 42\n%%BoundingBox: 0 0 5 5\n", true, 30, 40, 1, 2, 31,
         42},
        {"CR line ends", "%!PS\r%%BoundingBox: 0 0 20 30\r\n%%Pages: 1\r", true, 20, 30, 0, 0, 20, 30},
        {"one page", head + "%%Pages: 1\n%%BoundingBox: 0 0 10 10\n", true, 10, 10, 0, 0, 10, 10},
        {"a preview gives its size",
         head + "%%BoundingBox: 0 0 612 792\n%%BeginPreview: 80 24 1 24\n% 00FF\n"
                "%%BoundingBox: 0 0 1 1\n%%Pages: 9\n%%EndPreview\n",
         true, 80, 24, 0, 0, 612, 792, true},
        {"a line of a megabyte is passed over", head + binary + "\n%%BoundingBox: 0 0 64 48\n", true, 64, 48, 0, 0, 64,
         48},
        {"two pages", head + "%%Pages: 2\n%%BoundingBox: 0 0 612 792\n", false},
        {"pages without a number", head + "%%BoundingBox: 0 0 612 792\n%%Pages: (atend)\n", false},
        {"a preview of depth 8", head + "%%BoundingBox: 0 0 612 792\n%%BeginPreview: 80 24 8 24\n", false},
        {"a preview without its depth", head + "%%BoundingBox: 0 0 612 792\n%%BeginPreview: 80 24\n", false},
        {"no %!", "%%BoundingBox: 0 0 612 792\n", false},
        {"no box", head + "%%Title: x\n", false},
        {"a box only at an unfinished end", head + "%%BoundingBox: (atend)\n", false},
        {"a box without width", head + "%%BoundingBox: 10 0 10.5 792\n", false},
        {"a box beyond any page", head + "%%BoundingBox: -1e300 0 1e300 792\n", false},
        {"a box that is not numbers", head + "%%BoundingBox: nan nan nan nan\n", false},
        {"a box beyond the kept part of its line",
         head + std::string(300, ' ') + "\n%%BoundingBox: 0 0" + std::string(300, ' ') + "612 792\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes{c.file};
        EpsHeader header;
        EXPECT_EQ(readEpsHeader(bytes.input(), header), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_DOUBLE_EQ(header.llx, c.llx);
        EXPECT_DOUBLE_EQ(header.lly, c.lly);
        EXPECT_DOUBLE_EQ(header.urx, c.urx);
        EXPECT_DOUBLE_EQ(header.ury, c.ury);
        EXPECT_EQ(header.preview, c.preview);
    }
}

TEST(EpsHeader, ReadsAFileThroughItsDescriptor) {
    test::PrivateDir dir("eps");
    ASSERT_TRUE(dir.made());
    // The box lies off the origin: 144 - 72 = 72 wide and 216 - 72 = 144 high, so a reader that
    // took a corner for the size would fail.
    test::writeFile(dir.file("p.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 72 72 144 216\n");
    const int fd = ::open(dir.file("p.eps").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    PicInput input(fd, 16);
    EpsHeader header;
    EXPECT_TRUE(readEpsHeader(input, header));
    ::close(fd);
    EXPECT_EQ(header.width, 72);
    EXPECT_EQ(header.height, 144);
}

} // namespace
} // namespace qel

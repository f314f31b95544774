/*
 * Measures an EPS picture from its comment lines and turns the result into a drawing request.
 * readEpsHeader pulls lines through EpsLines, which cuts long ones and treats the three line
 * endings alike, and fills an EpsHeader. epsDrawSize scales the measured size to document units.
 * drawEpsPicture then converts size, origin and clip box to device units and hands them to the
 * printer stream or the front end, depending on g_devScale.mode.
 */
#include "objects/picture_eps.h"

#include "gfx/graphics.h"
#include "objects/frame_obj.h"
#include "objects/picture_obj.h"
#include "render/dev_scale.h"
#include "render/drivers/page_driver.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qel {

namespace {

// One line of at most kEpsLineKeep bytes, 0-terminated. A line ends at LF, CR or CR LF.
class EpsLines {
public:
    explicit EpsLines(PicInput& input) : m_input(input) {}

    // False at the end of the file.
    bool next() {
        // A byte read while looking for the LF after a CR belongs to this line, so it is taken
        // before the input is read again. With "a\rb" the first call keeps 'b' pending and the
        // second starts with it.
        int c = m_pending >= 0 ? m_pending : read();
        m_pending = -1;
        if (!isByte(c))
            return false;
        std::size_t length = 0;
        // Bytes past kEpsLineKeep are still read, just not stored, so the next call starts at the
        // next real line and not in the middle of this one.
        for (; isByte(c) && c != '\n' && c != '\r'; c = read())
            if (length < kEpsLineKeep)
                m_line[length++] = static_cast<char>(c);
        if (c == '\r') {
            const int after = read();
            // At the end of the input `after` is -1, which is also the empty value of m_pending,
            // so the next call simply meets the end again.
            if (after != '\n')
                m_pending = after;
        }
        // The array is one byte longer than kEpsLineKeep, so the terminator that sscanf relies on
        // fits behind a full line.
        m_line[length] = '\0';
        m_length = length;
        return true;
    }
    std::string_view text() const { return {m_line.data(), m_length}; }
    const char* cString() const { return m_line.data(); }
    bool startsWith(std::string_view prefix) const { return text().substr(0, prefix.size()) == prefix; }

private:
    static bool isByte(int c) { return c >= 0 && c <= 255; }
    int read() { return m_input.readByte(); }

    PicInput& m_input;
    std::array<char, kEpsLineKeep + 1> m_line{};
    std::size_t m_length = 0;
    // Byte read too far after a CR, or -1 for none.
    int m_pending = -1;
};

constexpr double kEpsMaxPoints = 1e6;
constexpr std::string_view kBoundingBox = "%%BoundingBox:";
constexpr std::string_view kPages = "%%Pages:";
constexpr std::string_view kBeginPreview = "%%BeginPreview:";
constexpr std::string_view kEndPreview = "%%EndPreview";

} // namespace

bool readEpsHeader(PicInput& input, EpsHeader& header) {
    // Fields read before a refusal stay set, so the header counts only when the result is true.
    header = EpsHeader{};
    EpsLines lines(input);
    if (!lines.next() || !lines.startsWith("%!"))
        return false;
    bool haveBox = false;
    while (lines.next()) {
        if (lines.startsWith(kBoundingBox)) {
            double llx = 0, lly = 0, urx = 0, ury = 0;
            // A box given as "(atend)", or one that is not four numbers, leaves it to a later line.
            if (haveBox ||
                std::sscanf(lines.cString() + kBoundingBox.size(), "%lf %lf %lf %lf", &llx, &lly, &urx, &ury) != 4)
                continue;
            // Sizes below a point, not numbers or beyond any page refuse the picture.
            const double width = urx - llx;
            const double height = ury - lly;
            // The test is negated because each comparison with a NaN is false; written the other
            // way round, a NaN side would pass.
            if (!(width >= 1 && height >= 1 && width < kEpsMaxPoints && height < kEpsMaxPoints))
                return false;
            haveBox = true;
            header.llx = llx;
            header.lly = lly;
            header.urx = urx;
            header.ury = ury;
            // A preview seen earlier keeps its pixel size, and one that comes later overwrites the
            // size set here, so the order of the two comments does not matter. Fractions are cut:
            // a box from 10.5 to 110 is 99.5 wide and gives 99.
            if (!header.preview) {
                header.width = static_cast<int>(width);
                header.height = static_cast<int>(height);
            }
        } else if (lines.startsWith(kPages)) {
            int pages = 0;
            if (std::sscanf(lines.cString() + kPages.size(), "%d", &pages) != 1 || pages >= 2)
                return false;
        } else if (lines.startsWith(kBeginPreview)) {
            int width = 0, height = 0, depth = 0;
            if (std::sscanf(lines.cString() + kBeginPreview.size(), "%d %d %d", &width, &height, &depth) != 3 ||
                depth != 1)
                return false;
            header.preview = true;
            header.width = width;
            header.height = height;
            // The condition does all the work: preview lines are consumed here so that none of
            // them is matched as a comment. If the input ends first, the outer loop ends too.
            while (lines.next() && !lines.startsWith(kEndPreview)) {
            }
        }
    }
    return haveBox;
}

void epsDrawSize(const PictureObj& picture, const EpsHeader& header, const PictureArea& area, int* width, int* height) {
    // Size 100 at scale 100 gives 100 * 100 * 18 / 300 = 600, six document units for each source
    // pixel. The product is formed in 64 bits because a size near kEpsMaxPoints at scale 1000
    // would overflow an int.
    auto scaled = [](int size, int scale, int box) {
        return scale >= 1 && scale <= 1000 ? static_cast<int>(int64_t(size) * scale * 18 / 300) : box;
    };
    *width = scaled(header.width, picture.hScale, area.boxW);
    *height = scaled(header.height, picture.vScale, area.boxH);
}

bool drawEpsPicture(const PictureObj& picture, const std::string& path, const EpsHeader& header,
                    const PictureArea& area) {
    int width = 0, height = 0;
    epsDrawSize(picture, header, area, &width, &height);
    // Faxes and picture files are rasters of their own: the picture stays empty there.
    if (g_devScale.mode > kPrintPrinter)
        return true;
    EpsShowRequest request;
    // Points into the caller's string, so the request is usable only while that string lives.
    request.path = path.c_str();
    request.llx = header.llx;
    request.lly = header.lly;
    request.urx = header.urx;
    request.ury = header.ury;
    request.x = area.originX;
    request.y = area.originY;
    docToDevXY(&request.x, &request.y);
    request.width = docToDevX(width);
    request.height = docToDevY(height);
    // The far corner is converted as a point of its own and the clip size is the difference of the
    // device corners. That way clipX + clipW meets the converted right edge exactly, with no
    // rounding of a separate width.
    int clipX2 = area.boxX + area.boxW, clipY2 = area.boxY + area.boxH;
    request.clipX = area.boxX;
    request.clipY = area.boxY;
    docToDevXY(&request.clipX, &request.clipY);
    docToDevXY(&clipX2, &clipY2);
    request.clipW = clipX2 - request.clipX;
    request.clipH = clipY2 - request.clipY;
    // A picture with no extent counts as drawn, so the caller sees no failure. Small scales can
    // lead here: size 10 at scale 1 is 10 * 18 / 300 = 0 document units.
    if (request.width <= 0 || request.height <= 0)
        return true;
    // On the printer only a PostScript stream can take the picture; others leave its place empty.
    if (g_devScale.mode == kPrintPrinter) {
        embedEpsInPrinterStream(request);
        return true;
    }
    return showEpsPicture(request);
}

} // namespace qel

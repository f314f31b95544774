// Encapsulated PostScript pictures: the header reader that measures a picture from its comments,
// and their drawing: in the window through the front end's PostScript interpreter, on PostScript
// printers as part of the printer stream.
#pragma once

#include "objects/picture_input.h"

#include <cstddef>
#include <string>

namespace qel {

// Bytes of a line the header reader looks at; the rest of a longer line is passed over.
inline constexpr std::size_t kEpsLineKeep = 256;

struct EpsHeader {
    int width = 0; // points, or the preview's pixels when there is a preview
    int height = 0;
    double llx = 0, lly = 0, urx = 0, ury = 0; // the bounding box
    bool preview = false;                      // a one-bit preview is there
};

// Reads the whole file line by line: the first line must begin with "%!"; the first
// "%%BoundingBox:" with four numbers gives the box ("(atend)" leaves it to a later one) and a size
// of at least 1 x 1; "%%Pages:" without a number or above 1 refuses the file; "%%BeginPreview:"
// must give width, height and depth 1, whose size then counts, and its lines up to "%%EndPreview"
// are passed over. True when the file is one picture with a bounding box.
bool readEpsHeader(PicInput& input, EpsHeader& header);

struct PictureObj;
struct PictureArea;

// The size an EPS picture takes in document units: its measured size (a point counted as a source
// pixel) at the picture's scale, or the content box where a scale is not 1 to 1000 percent.
void epsDrawSize(const PictureObj& picture, const EpsHeader& header, const PictureArea& area, int* width, int* height);

// Draws the EPS picture at path into the area by the drawing mode: screen and preview through the
// front end, which renders it with the interpreter; the printer by embedding it in a PostScript
// stream (other printers leave it empty); faxes and picture files get nothing (true). False when
// it could not be drawn.
bool drawEpsPicture(const PictureObj& picture, const std::string& path, const EpsHeader& header,
                    const PictureArea& area);

} // namespace qel

// The picture object's behaviour: finding and identifying its file, measuring and drawing it
// (renderPicture), the quick probe the document reader and the picture dialog use, the render
// cache each picture keeps and its release, and the icon and PCX images of the add-on programs
// and the tips window.
#pragma once

#include "objects/picture_input.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct PictureObj;

// One render of a picture kept for the next draw of the same size: on the window its rows in
// memory, put at once; on a printer a spill file (rows null) played back band by band. Another
// frame showing the same file at the same size draws from it too.
struct PicCacheSlot {
    int32_t age = 0;   // 0: never used
    int16_t spill = 0; // 0: empty; printing: the spill file's number
    int16_t planes = 0;
    int32_t width = 0; // device pixels
    int32_t height = 0;
    uint8_t* rows = nullptr; // height rows of the render, from allocMem
    PictureSource source;    // the file rendered
    int8_t halftone = 0;     // the dither it was made with
    bool reverse = false;    // black and white drawn the other way round
};

struct PictureCounters {
    int nextSpill = 2;
    std::map<int, std::string> spillFiles; // printed renders by spill number, until the job ends
    int32_t ageClock = 0;
    std::string pictureDir;  // where the user last said a picture was
    std::string documentDir; // the directory of the current document's file
    long decodeRuns = 0;     // renders that decoded their file (not counting cached draws)
    long gifDecodes = 0;     // GIF files decoded into a scratch file
    // Every render slot of every picture, so that frames of one file share renders; a slot
    // leaves when its picture's caches are freed.
    std::vector<PicCacheSlot*> liveSlots;
};
// One per program: pictures of every document share renders and spill files.
extern PictureCounters g_picCounters; // resetPicCounters (object_services.h) starts them again
// Forgets everything the picture module remembered (program start and tests).
void resetPictureModule();

// Where the frame drawing wants a picture: its content box and the picture's origin in document
// units (the origin is the box's corner moved left and up by the picture's skips).
struct PictureArea {
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    int originX = 0, originY = 0;
};

// Identifies the picture file, stores the format code in the object and gives its size in source
// pixels; unless measuring, draws it into the area. An unknown, empty or damaged picture sets error
// 66 and reports 100 x 100. True on success.
bool renderPicture(PictureObj* picture, std::string_view name, int* width, int* height, bool measure,
                   const PictureArea* area = nullptr);

// The name the user knows the picture by, for messages: the file as the document names it; for a
// picture kept inside the document, whose file is a temporary copy of the program's own, the name
// it is kept under ("삽입된 그림", an embedded picture, when it has none yet).
std::string pictureShownName(const PictureObj& picture);

// 1 when the file is found and is a black-and-white raster picture, 0 when it is found but not
// recognised or coloured, -1 when it cannot be found; the error state is cleared.
int probePictureFile(std::string_view name);

// Opens the picture file: the name as given, then its base name in the current document's
// directory, the current directory and the picture directory, each as spelled and lower-cased. When
// it is still missing and asking is allowed, asks the user for its directory, but only where a
// window is open: a batch run asks nobody and the picture stays empty. Only regular files are
// opened: a FIFO or a device under the name gives error 66 at once. The descriptor, or -1.
int findPictureFile(std::string_view name, bool mayAsk, std::string* foundPath = nullptr);

// Frees the render caches of every picture among the page's frames: at exit, and by the allocator
// before it gives up on a request.
void freeAllPicCaches();

// An icon file of the add-on programs: mode 1 the image that suits the display (the black-and-white
// image on one plane when present, else the colour one), other modes the whole file. A block from
// allocMem the caller frees, or null.
uint8_t* loadIconFile(std::string_view path, int mode, std::size_t* length = nullptr);

// Draws a 16-colour PCX file unscaled at a screen position; -1 when it cannot be opened or is not one.
int drawPcxImageAt(int x, int y, std::string_view dir, std::string_view name);

} // namespace qel

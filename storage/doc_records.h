// The fixed records of native documents in their packed file form: shapes, the page set-up, the
// paragraph header and the payload records of control codes. Each record is packed from and
// unpacked into the program's structures field by field through its numbered layout.
#pragma once

#include "core/shape_pool.h"
#include "render/page_setup.h"
#include "storage/doc_format.h"

#include <array>
#include <cstdint>
#include <span>

namespace qel {

struct BoxObj;
struct CellRec;
struct FrameObj;
struct LineObj;
struct PictureObj;
struct BookmarkPayload;
struct CrossRefPayload;

using Packed = std::span<const uint8_t>;

// Character shapes: layout 5, or layout 4 in version 2.00 files (five groups and four zero
// bytes). Reading the older form fills groups 6 and 7 with the default shape's values.
std::array<uint8_t, kCharShapeSize> packCharShape(const CharShape& shape);
CharShape unpackCharShape(Packed packed);
std::array<uint8_t, kCharShapeSizeV200> packCharShapeV200(const CharShape& shape);
CharShape unpackCharShapeV200(Packed packed);

// A paragraph shape with its tab stops inline (layout 7).
std::array<uint8_t, kParaShapeSize> packParaShape(const ParaShape& shape, const TabSet& tabs);
void unpackParaShape(Packed packed, ParaShape& shape, TabSet& tabs);

// The page set-up (layout 12).
std::array<uint8_t, kPageSetupSize> packPageSetup(const PageSetup& setup);
PageSetup unpackPageSetup(Packed packed);

// The paragraph header (layout 18 as written, the first part of layouts 10 and 11 as read).
struct ParaHead {
    uint8_t sameShape = 0;
    uint16_t length = 0;
    uint16_t lineCount = 0;
    uint8_t perCharShapes = 0;
    uint8_t flags = 0;
    uint32_t codeMask = 0;
    uint8_t style = 0;
};
std::array<uint8_t, kParaHeadSize> packParaHead(const ParaHead& head);
ParaHead unpackParaHead(Packed packed);

// The frame head (layout 25, 66 bytes).
inline constexpr std::size_t kFrameHeadSize = 66;
std::array<uint8_t, kFrameHeadSize> packFrameHead(const FrameObj& frame);
void unpackFrameHead(Packed packed, FrameObj& frame);

// Box tail (layout 26): baseline, box kind, cell count, size protection.
inline constexpr std::size_t kBoxTailSize = 8;
std::array<uint8_t, kBoxTailSize> packBoxTail(const BoxObj& box, uint8_t boxKind);
void unpackBoxTail(Packed packed, BoxObj& box);

// A table cell (layout 32; the older form, layout 33 and 3 + 8 raw bytes, is the same bytes).
inline constexpr std::size_t kCellSize = 27;
std::array<uint8_t, kCellSize> packCell(const CellRec& cell);
void unpackCell(Packed packed, CellRec& cell);

// A line's own fields (layout 31): end point, thickness, shade, colour.
inline constexpr std::size_t kLineTailSize = 10;
std::array<uint8_t, kLineTailSize> packLineTail(const LineObj& line);
void unpackLineTail(Packed packed, LineObj& line);

// A picture's reference (layout 29: storage kind, skips and scales) and the older form of it
// (layout 30: skips and scales).
inline constexpr std::size_t kPictureRefSize = 9;
inline constexpr std::size_t kPictureRefSizeOld = 8;
std::array<uint8_t, kPictureRefSize> packPictureRef(const PictureObj& picture);
void unpackPictureRef(Packed packed, PictureObj& picture);
std::array<uint8_t, kPictureRefSizeOld> packPictureRefOld(const PictureObj& picture);
void unpackPictureRefOld(Packed packed, PictureObj& picture);

// The bookmark payload (layout 34) and the cross-reference payload head (layout 36).
std::array<uint8_t, kBookmarkPayloadSize> packBookmark(const BookmarkPayload& bookmark);
void unpackBookmark(Packed packed, BookmarkPayload& bookmark);
std::array<uint8_t, kCrossRefHeadSize> packCrossRefHead(const CrossRefPayload& crossRef);
void unpackCrossRefHead(Packed packed, CrossRefPayload& crossRef);

// The control-code header (layout 19): code, payload length, code.
std::array<uint8_t, kCtrlCodeHeadSize> packCtrlCodeHead(int code, uint32_t length);

} // namespace qel

// The PCL raster drivers, which send each page as 300 dpi raster rows (raw or delta-row coded),
// and the byte writing the raster printer drivers share.
#pragma once

#include "render/drivers/page_driver.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qel {

// Fills the table with the raw-row driver ("pcl4img.pds", delta false) or the delta-row one
// ("pcl5img2.pds", delta true).
void bindPclRasterDriver(PageDriverOps* ops, bool delta);

// Fills the table of a page-raster driver with its operations: it sits behind the band device,
// so glyphs reach it only as part of a band and its glyph by code reports them handled.
void fillRasterDriverOps(PageDriverOps* ops, void* ctx, void (*beginJob)(void*, PageDriverJob*),
                         void (*beginPage)(void*), void (*endPage)(void*),
                         void (*image)(void*, int, int, uint8_t* const*, int, int));

// Writes bytes through the printer byte output, so nothing more is written once an error is set.
void putPrnText(std::string_view text);
void putPrnData(const std::vector<uint8_t>& data);
// Writes ESC, the prefix, the decimal number and the terminating letter (ESC "*b", 12, "W").
void putPrnEscNum(std::string_view prefix, long number, char terminator);

} // namespace qel

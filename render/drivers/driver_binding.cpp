/*
 * Turns a ".pds" driver name into a filled device table, and translates device operations into
 * page driver calls for the drivers written against the smaller interface. bindPrnDriver either
 * lets a driver fill the device table itself or puts the page driver into s_adapter and points the
 * table at the adapter functions. The begin job must then succeed before anything is drawn,
 * because it brings the driver origin that later coordinates are measured from. EPS embedding and
 * the driver clip use the same origin. The rest of the code names, notes and removes the print
 * output file, with g_prnOutName remembering the fixed name and the last generated one.
 */
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "base/stale_temps.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/drivers/bjc600_driver.h"
#include "render/drivers/deskjet_driver.h"
#include "render/drivers/laserjet_driver.h"
#include "render/drivers/page_driver.h"
#include "render/drivers/pcl4_driver.h"
#include "render/drivers/pcl5_driver.h"
#include "render/drivers/pcl_raster_driver.h"
#include "render/drivers/ps_driver.h"
#include "render/drivers/qnix_driver.h"
#include "render/fonts/glyph_cache.h"
#include "render/print/fax_device.h"
#include "storage/file_names.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <utility>

namespace qel {

using namespace literals;

PrnOutNameState g_prnOutName;

void resetPrnOutName() {
    // Forgetting the generated name also means that removePrnOutFile no longer deletes that file.
    g_prnOutName = PrnOutNameState{};
}

namespace {

// The generic adapter in front of one page driver.
struct AdapterState {
    PageDriverOps driver;
    // Reported by the driver's begin job and subtracted from each coordinate sent to it; zero
    // until a begin job succeeds.
    int originX = 0;
    int originY = 0;
    PageDriverJob job;
};

AdapterState s_adapter;

// Moves x from the drawing origin to the driver's own: x 10 with a drawing origin of 100 and a
// driver origin of 25 gives 85.
int toDriverX(int x) {
    return x + g_graphics.current.originX - s_adapter.originX;
}

int toDriverY(int y) {
    return y + g_graphics.current.originY - s_adapter.originY;
}

// Returns null on success, otherwise the refusal text. A driver's refusal points into
// s_adapter.job, so it holds only until the next begin job or binding.
const char* adapterBeginJob(void*, const PrnJob* job, PrnCaps* caps) {
    PageDriverJob& dj = s_adapter.job;
    dj = PageDriverJob{};
    // A null option pointer counts as an empty block, whatever length came with it.
    const int length = job->options ? job->optionLength : 0;
    // The block must leave room for the terminating zero of the message buffer.
    if (length < 0 || length >= kDriverMessageSize)
        return "프린터 설정 정보가 너무 깁니다."_jh;
    if (length > 0)
        std::memcpy(dj.message.data(), job->options, static_cast<std::size_t>(length));
    dj.optionLength = length;
    dj.paperKind = job->paperKind;
    dj.paperWidth = job->paperWidth;
    dj.paperLength = job->paperLength;
    dj.landscape = job->landscape;
    dj.copies = job->copies;
    if (s_adapter.driver.beginJob)
        s_adapter.driver.beginJob(s_adapter.driver.ctx, &dj);
    // Ends the text even when the driver has filled the buffer to its last byte.
    dj.message.back() = 0;
    // The buffer carries options in and a refusal out, so a driver that accepts the job must clear
    // its first byte; option text left standing would be taken for a refusal.
    if (dj.message[0] != 0)
        return dj.message.data();
    caps->dpiX = dj.dpiX;
    caps->dpiY = dj.dpiY;
    caps->planes = dj.planes;
    caps->lineGroup = dj.lineGroup;
    // The driver overwrites the requested count with 1 when it leaves the repeating to the job
    // control. A count of 3 left in place means that the printer makes the three copies.
    caps->copiesByDevice = dj.copies != 1;
    caps->landscapeByDevice = dj.landscape != 0;
    caps->originX = 0;
    caps->originY = 0;
    // Paper sizes count 1800 units to the inch, and the added 900 rounds to the nearest dot. A
    // width of 14400 at 300 dpi gives 2400 dots, and a left margin of 75 leaves 2325.
    caps->printableWidth = (job->paperWidth * dj.dpiX + 900) / 1800 - dj.marginLeft - dj.marginRight;
    caps->printableHeight = (job->paperLength * dj.dpiY + 900) / 1800 - dj.marginTop - dj.marginBottom;
    s_adapter.originX = dj.originX;
    s_adapter.originY = dj.originY;
    return nullptr;
}

void adapterEndJob(void*) {
    if (s_adapter.driver.endJob)
        s_adapter.driver.endJob(s_adapter.driver.ctx);
}

void adapterBeginPage(void*) {
    if (s_adapter.driver.beginPage)
        s_adapter.driver.beginPage(s_adapter.driver.ctx);
}

int adapterEndPage(void*) {
    if (s_adapter.driver.endPage)
        s_adapter.driver.endPage(s_adapter.driver.ctx);
    // The page driver's end page has no result to pass on, so the page always counts as finished.
    return 1;
}

void adapterPutImage(void*, int x, int y, const Bitmap* bitmap) {
    if (!s_adapter.driver.image || !bitmap)
        return;
    // Entries past the bitmap's own planes stay null, which lets a driver that needs more planes
    // notice it and draw nothing.
    uint8_t* planes[kBitmapMaxPlanes] = {};
    for (int p = 0; p < bitmap->planes && p < kBitmapMaxPlanes; ++p)
        planes[p] = bitmapPlane(bitmap, p);
    s_adapter.driver.image(s_adapter.driver.ctx, toDriverX(x), toDriverY(y), planes, bitmap->width, bitmap->height);
}

void adapterPutBits(void*, int x, int y, int w, int h, const uint8_t* bits, int colour) {
    if (s_adapter.driver.bits)
        s_adapter.driver.bits(s_adapter.driver.ctx, toDriverX(x), toDriverY(y), bits, w, h, colour);
}

// Offers the glyph to the driver by its identity first and fetches a bitmap from the cache only
// when that is not taken. Both attempts use one key, so a driver that caches glyphs sees the same
// identity each time.
void adapterPutGlyph(void*, TextCode code, const CharShape* shape, int x, int y) {
    const GlyphShape glyphShape = glyphShapeOf(*shape);
    GlyphKey key;
    makeGlyphKey(code, &glyphShape, &key);
    GlyphId id;
    id.font = key.font;
    id.style = key.style;
    id.code = key.code;
    id.size = static_cast<uint16_t>(key.size);
    id.ratio = key.ratio;
    // The scales are stored in single bytes; without the clamp a scale of 300 would wrap to 44
    // instead of stopping at 255.
    id.scaleX = static_cast<uint8_t>(std::clamp(g_devScaleSource.scaleX, 0, 255));
    id.scaleY = static_cast<uint8_t>(std::clamp(g_devScaleSource.scaleY, 0, 255));
    const int dx = toDriverX(x), dy = toDriverY(y);
    const int colour = shape->charColour;
    // Only a result of 1 means that the glyph is printed. The bitmap offsets in the identity are
    // still zero at this point.
    if (s_adapter.driver.glyphByCode && s_adapter.driver.glyphByCode(s_adapter.driver.ctx, dx, dy, &id, colour) == 1)
        return;
    const GlyphImage* image = getCachedGlyph(&key);
    if (!image || !image->bits || !s_adapter.driver.glyphImage)
        return;
    id.xOffset = image->xOffset;
    id.yOffset = image->yOffset;
    // Rows count downwards while yOffset counts up from the baseline, hence the minus: a pen at
    // row 200 with an offset of 30 puts the top row at 170.
    s_adapter.driver.glyphImage(s_adapter.driver.ctx, &id, dx + image->xOffset, dy - image->yOffset, image->bits,
                                image->width, image->height, colour);
}

void adapterDrawLine(void*, int x1, int y1, int x2, int y2, int colour) {
    if (s_adapter.driver.line)
        s_adapter.driver.line(s_adapter.driver.ctx, toDriverX(x1), toDriverY(y1), toDriverX(x2), toDriverY(y2), colour);
}

// A dot goes out as a line whose ends coincide, so a driver without a line operation prints no
// dots either.
void adapterPutDot(void* ctx, int x, int y, int colour) {
    adapterDrawLine(ctx, x, y, x, y, colour);
}

bool adapterIsRectVisible(void*, int, int, int, int) {
    return true;
}

void fillAdapterTable(OutDeviceOps* table) {
    *table = OutDeviceOps{};
    // The table's context stays at its default because the adapter functions ignore it and work on
    // s_adapter.
    table->beginJob = adapterBeginJob;
    table->endJob = adapterEndJob;
    table->beginPage = adapterBeginPage;
    table->endPage = adapterEndPage;
    table->putImage = adapterPutImage;
    table->putBits = adapterPutBits;
    table->putGlyph = adapterPutGlyph;
    table->putDot = adapterPutDot;
    table->drawLine = adapterDrawLine;
    table->isRectVisible = adapterIsRectVisible;
}

// A name needs an entry here and a branch in bindPageDriver; with only one of them bindPrnDriver
// refuses it.
constexpr const char* kAdapterDrivers[] = {"ps1.pds",   "ps2.pds",   "pcl4img.pds", "pcl5.pds",  "pcl5img2.pds",
                                           "pcl5e.pds", "dj500.pds", "dj500c.pds",  "dj560.pds", "bjc600.pds"};

bool sameName(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

} // namespace

void fillPageDriverOps(PageDriverOps* ops, void* ctx, const PageDriverOps& fns) {
    *ops = fns;
    // Set after the copy, which would otherwise overwrite it with the context held in `fns`.
    ops->ctx = ctx;
}

// Writes to the table only through the driver that matches, so an unknown name leaves it
// untouched.
bool bindPageDriver(PageDriverOps* ops, const char* name) {
    if (sameName(name, "ps1.pds")) {
        bindPsDriver(ops, 1);
        return true;
    }
    if (sameName(name, "ps2.pds")) {
        bindPsDriver(ops, 2);
        return true;
    }
    if (sameName(name, "pcl5.pds") || sameName(name, "pcl5e.pds")) {
        bindPcl5Driver(ops, sameName(name, "pcl5e.pds"));
        return true;
    }
    if (sameName(name, "pcl4img.pds") || sameName(name, "pcl5img2.pds")) {
        bindPclRasterDriver(ops, sameName(name, "pcl5img2.pds"));
        return true;
    }
    for (const auto& [deskJet, model] : {std::pair{"dj500.pds", kDeskJetBlack}, std::pair{"dj500c.pds", kDeskJetColour},
                                         std::pair{"dj560.pds", kDeskJetFourInk}})
        if (sameName(name, deskJet)) {
            bindDeskJetDriver(ops, model);
            return true;
        }
    if (sameName(name, "bjc600.pds")) {
        bindBjc600Driver(ops);
        return true;
    }
    return false;
}

int bindPrnDriver(OutDeviceOps* table, const char* name) {
    // strcasecmp needs a real string, so a null name is replaced before the comparisons.
    const char* safeName = name ? name : "";
    if (sameName(safeName, "qnix.pds")) {
        *table = qnixDeviceOps();
        return kBoundBand;
    }
    if (sameName(safeName, "telefax.pds")) {
        *table = faxDeviceOps();
        return kBoundBand;
    }
    if (sameName(safeName, "pcl4dn.pds") || sameName(safeName, "pcl4pdn.pds")) {
        bindPcl4Driver(table, sameName(safeName, "pcl4pdn.pds"));
        return kBoundDirect;
    }
    if (sameName(safeName, "hplj3.pds") || sameName(safeName, "hplj4.pds")) {
        bindLaserJetDriver(table, sameName(safeName, "hplj4.pds") ? 4 : 3);
        return kBoundDirect;
    }
    const bool adapter = std::any_of(std::begin(kAdapterDrivers), std::end(kAdapterDrivers),
                                     [&](const char* known) { return sameName(safeName, known); });
    PageDriverOps ops;
    if (!adapter || !bindPageDriver(&ops, safeName)) {
        // Nothing has been written by now: after a refusal the device table and s_adapter still
        // hold the earlier binding.
        setError(kErrNoDriver);
        return kBoundNone;
    }
    // Starts from a fresh state so that the previous driver's origin and job do not shift or
    // describe this one's output.
    s_adapter = AdapterState{};
    s_adapter.driver = ops;
    fillAdapterTable(table);
    // The page driver states its own kind. One without that operation yields kBoundNone, the same
    // value as a failed binding.
    int kind = kBoundNone;
    if (ops.kind)
        ops.kind(ops.ctx, &kind);
    return kind;
}

bool embedEpsInPrinterStream(const EpsShowRequest& request) {
    const OutDeviceState& out = g_outDevice;
    // The begin job pointer tells whether the adapter is what is bound now; s_adapter alone could
    // still hold a driver from an earlier binding.
    if (out.current.beginJob != adapterBeginJob || !s_adapter.driver.embedEps || request.width <= 0 ||
        request.height <= 0 || !request.path)
        return false;
    // The tile of an enlarged page moves everything on its sheet, as it moves single dots.
    const auto driverX = [&](int x) { return toDriverX(x) - out.tileX; };
    const auto driverY = [&](int y) { return toDriverY(y) - out.tileY; };
    EpsPlacement eps;
    eps.path = request.path;
    eps.llx = request.llx;
    eps.lly = request.lly;
    eps.urx = request.urx;
    eps.ury = request.ury;
    eps.x = driverX(request.x);
    eps.y = driverY(request.y);
    eps.width = request.width;
    eps.height = request.height;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    getDriverClip(&x1, &y1, &x2, &y2);
    // The current clip is already in driver dots, so only the tile is taken off it, while the
    // request's clip needs the full conversion. The larger first corner and the smaller last
    // corner give the overlap.
    eps.clipX1 = std::max(x1 - out.tileX, driverX(request.clipX));
    eps.clipY1 = std::max(y1 - out.tileY, driverY(request.clipY));
    // Corners are inclusive, hence the minus one: a clip from 100 that is 50 wide ends at 149.
    eps.clipX2 = std::min(x2 - out.tileX, driverX(request.clipX + request.clipW - 1));
    eps.clipY2 = std::min(y2 - out.tileY, driverY(request.clipY + request.clipH - 1));
    if (eps.clipX1 > eps.clipX2 || eps.clipY1 > eps.clipY2)
        return true;
    return s_adapter.driver.embedEps(s_adapter.driver.ctx, &eps);
}

// A clip width or height of zero or less is treated as one dot, so the second corner never lies
// before the first.
void getDriverClip(int* x1, int* y1, int* x2, int* y2) {
    const DrawState& c = g_graphics.current;
    *x1 = c.clipX + c.originX - s_adapter.originX;
    *y1 = c.clipY + c.originY - s_adapter.originY;
    *x2 = *x1 + std::max(c.clipW, 1) - 1;
    *y2 = *y1 + std::max(c.clipH, 1) - 1;
}

void setPrnOutName(const char* name) {
    // A null name also fixes the output name, as empty text, and so keeps getPrnOutName from
    // making a temporary file.
    g_prnOutName.fixedName = name ? name : "";
    g_prnOutName.fixed = true;
}

namespace {

// A print file's name as the disk has it, which the list of the running copies holds.
std::string diskNameOf(const std::string& name) {
    std::string disk;
    return !name.empty() && normFilePath(name, disk, kLongPathSize) ? disk : std::string();
}

} // namespace

void endPrnOutFile(const std::string& name) {
    endKeepableTemp(diskNameOf(name));
}

void removePrnOutFile(const std::string& name) {
    // Only the last generated name matches. A fixed name, or a generated one that a later call has
    // replaced, is left on the disk.
    if (!name.empty() && name == g_prnOutName.generated) {
        // Said first: a copy killed in between leaves a file behind rather than a note that could
        // take a later copy's file of the same name.
        endPrnOutFile(name);
        unlink(name.c_str());
        // A second call with the same name then finds no match and cannot delete a file that has
        // since taken that name.
        g_prnOutName.generated.clear();
    }
}

std::string getPrnOutName(int printMode) {
    // A fixed name wins in all print modes, including those that would otherwise get no file.
    if (g_prnOutName.fixed)
        return g_prnOutName.fixedName;
    if (printMode != kPrintPrinter && printMode != kPrintFax)
        return {};
    std::string name;
    // The letter is joined straight to the directory text, so that text has to bring its own
    // trailing separator.
    const std::string prefix = g_dirTable.dirs[kDirTemp] + "p";
    if (makeTempName(prefix, name, printMode == kPrintFax ? ".fax" : ".prn") != 0)
        return {};
    g_prnOutName.generated = name;
    // Its name is no temporary's that the next copy would know: a print file a spooler did not
    // take stays for the user. A copy that ends before it is done with the file lists it.
    noteKeepableTemp(diskNameOf(name));
    return name;
}

} // namespace qel

/*
 * Prints a job into a fax file and hands that file to an external command. openFaxFile comes
 * first, because faxBeginJob refuses to start without an open file. The device operations then
 * pass the page bitmaps to the writer in g_faxState, and sendFaxFile runs the command on the
 * result. The same state tells deleteFaxFile and clearFaxFileFlag what is left to clean up after a
 * send.
 */
#include "render/print/fax_device.h"

#include "base/byte_text.h"
#include "base/child_process.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "gfx/driver_module.h"
#include "render/dev_scale.h"
#include "render/drivers/page_driver.h"
#include "render/print/print_ui_hooks.h"

#include <algorithm>
#include <vector>

namespace qel {

using namespace literals;

FaxState g_faxState;

void resetFaxState() {
    // This must precede the reset, since deleting needs the file name and the open flag held in
    // the state.
    deleteFaxFile();
    g_faxState = FaxState{};
}

namespace {

constexpr int kFaxDpiX = 204;
constexpr int kFaxDpiStandard = 98;
constexpr int kFaxDpiFine = 196;

bool faxFileReady() {
    return g_faxState.fileOpen && isPrnStreamOpen();
}

const char* faxBeginJob(void*, const PrnJob* job, PrnCaps* caps) {
    if (!faxFileReady())
        return "팩스가 초기화되지 않았습니다"_jh;
    // The job's copies field picks the resolution here: 0 gives standard, anything else fine.
    const int dpiY = job->copies != 0 ? kFaxDpiFine : kFaxDpiStandard;
    // The top 9/25.4 inch of the sheet is not printed.
    const int top = (dpiY * 90 + 127) / 254;
    *caps = PrnCaps{};
    caps->dpiX = kFaxDpiX;
    caps->dpiY = dpiY;
    caps->planes = 1;
    caps->lineGroup = 1;
    caps->originX = 0;
    caps->originY = top;
    caps->printableWidth = kFaxWidth;
    // The paper length counts 1800ths of an inch and is rounded to the nearest line. At 98 lines
    // an inch a length of 19800 gives 1078 lines, less a top of 35, so 1043. The product is taken
    // in 64 bits so that a long sheet cannot overflow it.
    caps->printableHeight = static_cast<int>((static_cast<int64_t>(dpiY) * job->paperLength + 900) / 1800) - top;
    // The writer gets the same height as the caps, because it states that height in each page
    // directory and fills short pages up to it.
    g_faxState.writer.reset(kFaxWidth, caps->printableHeight, kFaxDpiX, dpiY);
    return nullptr;
}

// The file stays open for the fax command, which finds it complete in its place; what could not
// be written must not be sent.
void faxEndJob(void*) {
    if (g_errorState.code == 0)
        commitPrnStream();
    // Tested after the commit, so that a write failure noted by then still becomes an error; an
    // error set earlier keeps its code.
    if (g_outDevice.writeFailed && g_errorState.code == 0)
        setError(kErrDiskFull);
}

void faxBeginPage(void*) {
    g_faxState.writer.beginPage();
}

int faxEndPage(void*) {
    g_faxState.writer.endPage();
    return 1;
}

// The position is ignored: rows are coded in the order they arrive, so the bands of a page must
// come from top to bottom.
void faxPutImage(void*, int, int, const Bitmap* bitmap) {
    const uint8_t* rows = bitmap ? bitmapPlane(bitmap, 0) : nullptr;
    if (!rows)
        return;
    for (int r = 0; r < bitmap->height; ++r)
        g_faxState.writer.codeRow(rows + static_cast<std::ptrdiff_t>(r) * bitmap->bytesPerRow, bitmap->width);
}

bool faxIsRectVisible(void*, int, int, int, int) {
    return true;
}

std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last word has no blank after it, and the minimum turns "not found" into the end of
        // the text. Neighbouring blanks give an empty stretch, which is skipped.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A number goes to the fax command as an argument of its own: digits and the dialling marks only,
// and never something that could be taken for an option.
} // namespace

// A '-' is accepted inside a number but not in front: "02-123" passes and "-123" does not.
bool isDialNumber(std::string_view number) {
    if (number.empty() || number.front() == '-')
        return false;
    return number.find_first_not_of("0123456789,*#+-") == std::string_view::npos;
}

bool setFaxSetting(std::string_view key, std::string_view value) {
    FaxSettings& settings = g_faxState.settings;
    std::string* slot = key == "faxcmd"     ? &settings.command
                        : key == "faxphone" ? &settings.phone
                        : key == "faxetc"   ? &settings.extra
                                            : nullptr;
    if (!slot)
        return false;
    *slot = cutBytes(std::string(value), kFaxSettingStored);
    // The setting in memory has changed by now, even if writing it to the file fails.
    return keepPrintFaxSetting(key, *slot);
}

OutDeviceOps faxDeviceOps() {
    OutDeviceOps ops;
    ops.beginJob = faxBeginJob;
    ops.endJob = faxEndJob;
    ops.beginPage = faxBeginPage;
    ops.endPage = faxEndPage;
    ops.putImage = faxPutImage;
    ops.isRectVisible = faxIsRectVisible;
    return ops;
}

bool openFaxFile() {
    if (g_faxState.fileOpen)
        deleteFaxFile();
    const std::string name = getPrnOutName(kPrintFax);
    g_faxState.fileOpen = false;
    if (name.empty())
        return false;
    if (!openPrnStream(name.c_str())) {
        removePrnOutFile(name);
        return false;
    }
    g_faxState.fileName = name;
    // Set only once the stream is open, so after a failed open faxBeginJob still refuses the job.
    g_faxState.fileOpen = true;
    return true;
}

bool sendFaxFile(std::string_view dialString) {
    if (dialString.size() > static_cast<std::size_t>(kFaxDialMax) || g_faxState.fileName.empty())
        return false;
    if (g_outDevice.writeFailed)
        return false;
    g_faxState.dialString = dialString;
    return runFaxCommand(dialString, g_faxState.fileName);
}

// The open flag stays set, because clearFaxFileFlag returns early without it and would then not
// unload the driver module.
void deleteFaxFile() {
    if (!g_faxState.fileOpen || !isPrnStreamOpen())
        return;
    const ErrorState saved = g_errorState;
    discardPrnStream();
    // Only a file made here is removed: a fixed output name belongs to the user.
    removePrnOutFile(g_faxState.fileName);
    g_faxState.fileName.clear();
    g_faxState.dialString.clear();
    g_errorState = saved;
}

void clearFaxFileFlag() {
    if (!g_faxState.fileOpen)
        return;
    unloadDriverModule(nullptr);
    g_faxState.fileOpen = false;
}

bool runFaxCommand(std::string_view dialString, const std::string& fileName) {
    const FaxSettings& settings = g_faxState.settings;
    const std::string& command = settings.command;
    const std::string& phone = settings.phone;
    const std::string& extra = settings.extra;
    if (command.empty() || dialString.empty() || dialString.front() != 'T')
        return false;
    // Without the mark there is no place for the number, so nothing is run.
    const std::size_t mark = phone.find("##");
    if (mark == std::string::npos)
        return false;
    const std::string_view number = dialString.substr(1);
    if (!isDialNumber(number)) {
        setCustomError("팩스 번호가 올바르지 않습니다."_jh);
        return false;
    }
    // The command runs without a shell, its words as they are: the fax file's name, wherever the
    // temporary directory lies, is one word of any length.
    const auto tooLong = [](const std::string& value) { return value.size() > std::size_t{kFaxSettingMax}; };
    if (tooLong(command) || tooLong(phone) || tooLong(extra)) {
        setCustomError("팩스 명령이 너무 깁니다."_jh);
        return false;
    }

    ChildSpec spec;
    // With command "fax -q", phone "-d ##", an empty extra and dial string "T5551234", the words
    // are fax, -q, -d, 5551234 and the file name.
    spec.argv = splitAtBlanks(command);
    // The number replaces the first "##" within its own word of the phone setting.
    bool placed = false;
    // The mark holds no blank, so splitting cannot break it, and one of the words is sure to
    // contain it.
    for (std::string& word : splitAtBlanks(phone)) {
        const std::size_t at = word.find("##");
        if (!placed && at != std::string::npos) {
            word.replace(at, 2, number);
            placed = true;
        }
        spec.argv.push_back(word);
    }
    for (std::string& word : splitAtBlanks(extra))
        spec.argv.push_back(word);
    spec.argv.push_back(fileName);
    return runChild(spec).succeeded();
}

bool checkEscCancel() {
    if (!isKeyWaiting())
        return false;
    const KeyCode key = readPrintKey();
    if (key == kKeyEscape) {
        setError(kErrCancelled);
        return true;
    }
    // A key has to be taken out to be looked at, so one that is not Esc goes back for the next
    // reader.
    unreadPrintKey(key);
    return false;
}

} // namespace qel

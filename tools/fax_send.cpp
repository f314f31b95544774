#include "tools/fax_send.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "render/dev_scale.h"
#include "render/print/fax_device.h"
#include "render/print/print_job.h"

namespace qel {

using namespace literals;

FaxDialSettings g_faxDial;

void resetFaxDial() {
    g_faxDial = FaxDialSettings{};
}

std::string makeDialString(const std::string& number) {
    return std::string(1, g_faxDial.tone ? 'T' : 'P') + g_faxDial.prefix + number;
}

bool refusePulseDialling() {
    // The fax command dials by tone only: a pulse dial string would be refused after the whole
    // document was printed, without a word to the user.
    if (g_faxDial.tone)
        return false;
    setCustomError("펄스 다이얼로는 팩스를 보낼 수 없습니다."_jh);
    return true;
}

bool printIntoFaxFile() {
    g_printJob.mode = kPrintFax;
    return runPrintJob();
}

bool faxToNumber(const std::string& number) {
    if (refusePulseDialling())
        return false;
    if (!openFaxFile())
        return false;
    bool sent = false;
    if (printIntoFaxFile())
        sent = sendFaxFile(makeDialString(number));
    deleteFaxFile();
    clearFaxFileFlag();
    return sent;
}

} // namespace qel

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

bool faxToNumber(const std::string& number) {
    // The fax command dials by tone only: a pulse dial string would be refused after the whole
    // document was printed, without a word to the user.
    if (!g_faxDial.tone) {
        setCustomError("펄스 다이얼로는 팩스를 보낼 수 없습니다."_jh);
        return false;
    }
    if (!openFaxFile())
        return false;
    g_printJob.mode = kPrintFax;
    bool sent = false;
    if (runPrintJob())
        sent = sendFaxFile(makeDialString(number));
    deleteFaxFile();
    clearFaxFileFlag();
    return sent;
}

} // namespace qel

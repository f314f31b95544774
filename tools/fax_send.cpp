#include "tools/fax_send.h"

#include "render/dev_scale.h"
#include "render/print/fax_device.h"
#include "render/print/print_job.h"

namespace qel {

FaxDialSettings g_faxDial;

void resetFaxDial() {
    g_faxDial = FaxDialSettings{};
}

std::string makeDialString(const std::string& number) {
    return std::string(1, g_faxDial.tone ? 'T' : 'P') + g_faxDial.prefix + number;
}

bool faxToNumber(const std::string& number) {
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

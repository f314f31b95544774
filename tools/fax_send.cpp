/*
 * Turns the stored dialling settings into a dial string and sends one printed document through the
 * fax command. faxToNumber checks the dialling mode, opens the fax file, prints into it and hands
 * it over, then deletes the file and clears its flag whether or not printing and sending worked.
 * The settings are read from g_config on each use, so a change counts from the next call.
 */
#include "tools/fax_send.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "render/dev_scale.h"
#include "render/print/fax_device.h"
#include "render/print/print_job.h"
#include "storage/config.h"
#include "storage/config_ranges.h"

#include <algorithm>

namespace qel {

using namespace literals;

FaxDialSettings faxDialSettings() {
    FaxDialSettings dial;
    // The setting holds pulse while the struct holds tone, hence the inverted test.
    dial.tone = g_config.get(cfg::kFaxPulseDialling) == 0;
    dial.prefix = g_config.get(cfg::kFaxPrefix);
    dial.passes = std::max<int>(g_config.get(cfg::kFaxPasses), 1);
    dial.electronic = g_config.get(cfg::kFaxMechanicalExchange) == 0;
    return dial;
}

void setFaxDialSettings(const FaxDialSettings& dial) {
    g_config.set(cfg::kFaxPulseDialling, dial.tone ? 0 : 1);
    g_config.set(cfg::kFaxPrefix, dial.prefix);
    g_config.set(cfg::kFaxPasses, static_cast<int16_t>(std::clamp(dial.passes, 1, kMaxFaxPasses)));
    g_config.set(cfg::kFaxMechanicalExchange, dial.electronic ? 0 : 1);
}

std::string makeDialString(const std::string& number) {
    const FaxDialSettings dial = faxDialSettings();
    // Tone, prefix "9" and number "5551234" give "T95551234".
    return std::string(1, dial.tone ? 'T' : 'P') + dial.prefix + number;
}

bool refusePulseDialling() {
    // The fax command dials by tone only: a pulse dial string would be refused after the whole
    // document was printed, without a word to the user.
    if (faxDialSettings().tone)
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

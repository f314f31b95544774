// Fax sending: the current document printed into a fax file and handed, with the recipient's
// dial string, to the fax command of the fax output device.
#pragma once

#include <string>

namespace qel {

// How numbers are dialled, as the settings keep it: by tone ('T') or by pulse ('P'), the text
// dialled before every number (an outside line, a carrier), the sending passes and the exchange.
struct FaxDialSettings {
    bool tone = true;
    std::string prefix;
    int passes = 1;         // sending passes over the recipients still failing, at least 1
    bool electronic = true; // the exchange: electronic or mechanical
};

// The dialling settings of g_config.
FaxDialSettings faxDialSettings();
// Into g_config (passes below 1 stored as 1).
void setFaxDialSettings(const FaxDialSettings& dial);

// The dialling letter, the prefix and the number.
std::string makeDialString(const std::string& number);

// Sends the current document to one typed number: printed once into a new fax file, handed to the
// fax command, and the file deleted again. True when the fax command took it; a print error or a
// refused command is left in the error state. Pulse dialling sends nothing and says so.
bool faxToNumber(const std::string& number);
// True, with the reason as the error, when pulse dialling is set: nothing can be sent then.
bool refusePulseDialling();
// Prints the current document into the open fax file; false with the print error left.
bool printIntoFaxFile();

} // namespace qel

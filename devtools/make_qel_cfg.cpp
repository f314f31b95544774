// Writes the system-wide default settings file "qel.cfg" from its readable source in data/: one
// "name = value" line per field, the names those of the program's settings table, so every field
// the installation sets is named in the source. Fields the source does not name stay 0.
#include "storage/config.h"
#include "storage/typed_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Removing "\r" lets a source with Windows line ends be read as well.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Base 0 takes the C notations: "0x1F" is 31, and "010" is octal, thus 8. Anything left after the
// number makes it invalid, so "12a" is refused.
bool parseNumber(const std::string& text, long& value) {
    const std::string number = trim(text);
    if (number.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(number.c_str(), &end, 0);
    return *end == 0;
}

// An empty item between commas is kept and later fails as a number. A comma at the very end adds
// no item: "1,2," gives two.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        items.push_back(trim(item));
    return items;
}

// Writes the value straight into the global g_config that main saves. On failure `problem`
// completes the message "expected ..."; the comma expressions set it and return false in one step.
bool setField(const qel::CfgFieldInfo& field, const std::string& value, std::string& problem) {
    using qel::CfgKind;
    qel::Config& config = qel::g_config;
    long number = 0;
    switch (field.kind) {
    case CfgKind::Byte:
        if (!parseNumber(value, number) || number < 0 || number > 255)
            return problem = "a byte from 0 to 255", false;
        config.body[field.offset] = static_cast<uint8_t>(number);
        return true;
    case CfgKind::Short:
        if (!parseNumber(value, number) || number < -32768 || number > 32767)
            return problem = "a 16-bit number", false;
        config.set(qel::CfgField<CfgKind::Short>{field.offset, 1}, static_cast<int16_t>(number));
        return true;
    case CfgKind::Bytes:
    case CfgKind::Shorts: {
        const std::vector<std::string> items = splitList(value);
        // The count must match exactly, so a list cannot be given in part.
        if (items.size() != field.count)
            return problem = "a list of " + std::to_string(field.count) + " numbers", false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!parseNumber(items[i], number))
                return problem = "numbers", false;
            if (field.kind == CfgKind::Bytes)
                config.body[field.offset + i] = static_cast<uint8_t>(number);
            else
                config.set(qel::CfgField<CfgKind::Short>{static_cast<uint16_t>(field.offset + 2 * i), 1},
                           static_cast<int16_t>(number));
        }
        return true;
    }
    case CfgKind::Text:
        for (unsigned char c : value)
            if (c < 0x20 || c > 0x7E)
                return problem = "plain ASCII text", false;
        // The text must be shorter than its field, which leaves at least one byte behind it: a
        // field of 16 bytes takes 15 characters.
        if (value.size() >= field.count)
            return problem = "a text of at most " + std::to_string(field.count - 1) + " bytes", false;
        config.set(qel::CfgField<CfgKind::Text>{field.offset, field.count}, value);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_qel_cfg <source> <qel.cfg>\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::string line;
    int number = 0;
    while (std::getline(source, line)) {
        ++number;
        // A "#" starts a comment anywhere on the line, so a text value cannot contain one.
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        if (trim(line).empty())
            continue;
        const auto equals = line.find('=');
        const std::string name = trim(line.substr(0, equals));
        // A line without "=" gets no field, and the test below then stops before it uses `equals`
        // as a position.
        const qel::CfgFieldInfo* field = equals == std::string::npos ? nullptr : qel::findCfgFieldByName(name);
        // This wording stays for a missing "=" or an unknown name; setField replaces it when the
        // value is at fault.
        std::string problem = "a known field name and a value";
        if (!field || !setField(*field, trim(line.substr(equals + 1)), problem)) {
            std::cerr << argv[1] << ":" << number << ": expected " << problem << "\n";
            return 1;
        }
    }
    // Opened only after the whole source was accepted, so a bad line does not truncate an existing
    // file.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(qel::FileSigTable[qel::kFileKindConfig].data()), qel::kFileSigSize);
    out.write(reinterpret_cast<const char*>(qel::g_config.body.data()), qel::g_config.body.size());
    // Closing flushes the buffer, so the test after it also sees errors from the last bytes.
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}

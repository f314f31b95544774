/*
 * Converts file names between the inside Johab form and the disk code, and picks that code from
 * the locale. Both directions accept a character only if its codes lead back to each other.
 * diskNameToJohab escapes the bytes that fail this test, and appendDiskNameChar strips the escape
 * again, so the original bytes return to the disk.
 */
#include "base/disk_names.h"

#include "base/code_conv.h"
#include "base/unicode_map.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

namespace qel {

namespace {

bool isKsByte(unsigned byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}

// The Johab code of a character, when it has one that leads back to it.
uint16_t johabOf(TextCode code) {
    if (code == 0)
        return 0;
    const uint16_t johab = intToJohab(code);
    // A code below 0x8000 has no high lead byte, a lead of 0xFF would read as an escape pair, and
    // a code that maps back to another character would change the name on its return.
    if (johab < 0x8000 || (johab >> 8) == kRawNameByte || johabToInt(johab) != code)
        return 0;
    return johab;
}

void appendTwoBytes(std::string& out, unsigned code) {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

void appendEscaped(std::string& out, std::string_view bytes) {
    for (char byte : bytes) {
        out += static_cast<char>(kRawNameByte);
        out += byte;
    }
}

// The environment variable that decides the character type of the user's locale.
const char* localeNameOfCtype() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "";
}

} // namespace

DiskNameCode diskNameCodeOfCodeset(std::string_view codeset) {
    std::string plain;
    for (char c : codeset) {
        // Separators and case are dropped, so "EUC-KR", "euc_kr" and "eucKR" all compare as
        // "EUCKR".
        if (c == '-' || c == '_')
            continue;
        plain += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (const char* korean : {"EUCKR", "CP949", "UHC", "KSC5601"})
        if (plain == korean)
            return kDiskNamesEucKr;
    return kDiskNamesUtf8;
}

DiskNameCode diskNameCodeOfLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied because the next setlocale call may overwrite the string it returned.
    const std::string kept = current ? current : "C";
    std::string codeset;
    const bool known = std::setlocale(LC_CTYPE, "") != nullptr;
    // Must be read and copied before the locale is put back, since nl_langinfo describes the
    // locale in force.
    if (known)
        codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, kept.c_str());
    if (known)
        return diskNameCodeOfCodeset(codeset);
    const std::string_view name = localeNameOfCtype();
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return kDiskNamesUtf8;
    const std::string_view afterDot = name.substr(dot + 1);
    // "ko_KR.eucKR@x" leaves "eucKR"; without an '@' the rest of the name is taken whole.
    return diskNameCodeOfCodeset(afterDot.substr(0, afterDot.find('@')));
}

bool appendDiskNameChar(unsigned lead, unsigned trail, DiskNameCode code, std::string& out) {
    if (lead == kRawNameByte) {
        // Only high bytes are ever escaped on the way in, so a lower trail is no valid pair.
        if (trail < 0x80)
            return false;
        out += static_cast<char>(trail);
        return true;
    }
    const auto johab = static_cast<uint16_t>(lead << 8 | trail);
    const TextCode text = johabToInt(johab);
    // Refuses a code other than the one johabOf gives for its character; otherwise two inside
    // names could reach the same file.
    if (johabOf(text) != johab)
        return false;
    if (code == kDiskNamesEucKr) {
        const uint16_t ks = intToKs(text);
        if (!isKsByte(ks >> 8) || !isKsByte(ks & 0xFF) || ksToInt(ks) != text)
            return false;
        appendTwoBytes(out, ks);
        return true;
    }
    const char32_t ch = textCodeToUnicode(text);
    // An ASCII result is refused because it would come back from the disk as one plain byte, not
    // as this two-byte code.
    if (ch < 0x80 || ch == kReplacementChar || unicodeToTextCode(ch) != text)
        return false;
    appendUtf8(out, ch);
    return true;
}

std::string diskNameToJohab(std::string_view disk, DiskNameCode code) {
    std::string out;
    out.reserve(disk.size() * 2);
    std::size_t i = 0;
    while (i < disk.size()) {
        const auto byte = static_cast<unsigned char>(disk[i]);
        if (byte < 0x80) {
            out += disk[i++];
            continue;
        }
        if (code == kDiskNamesEucKr) {
            // After the last byte this is 0, which is no KS byte, so a lone lead byte ends up
            // escaped.
            const unsigned next = i + 1 < disk.size() ? static_cast<unsigned char>(disk[i + 1]) : 0;
            if (isKsByte(byte) && isKsByte(next)) {
                const auto ks = static_cast<uint16_t>(byte << 8 | next);
                const TextCode text = ksToInt(ks);
                if (const uint16_t johab = johabOf(text); johab && intToKs(text) == ks) {
                    appendTwoBytes(out, johab);
                    i += 2;
                    continue;
                }
            }
            // Only one byte is escaped, and the next is examined afresh: 0xB0 followed by '.'
            // becomes 0xFF 0xB0 and then a plain '.'.
            appendEscaped(out, disk.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t end = i;
        const char32_t ch = decodeUtf8(disk, end);
        // A decoded value of 0 gets no text code, so johabOf returns 0 and the bytes up to end are
        // escaped one by one.
        const TextCode text = ch ? unicodeToTextCode(ch) : 0;
        if (const uint16_t johab = johabOf(text); johab && textCodeToUnicode(text) == ch)
            appendTwoBytes(out, johab);
        else
            appendEscaped(out, disk.substr(i, end - i));
        i = end;
    }
    return out;
}

} // namespace qel

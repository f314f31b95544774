/*
 * Keeps the pending error in one global record that the setters fill piece by piece. Setting a
 * code clears the detail, so setErrorDetail has to come after setError or setCustomError, while
 * the file name and custom text outlive a change of code.
 */
#include "base/error_state.h"

#include "base/johab_literal.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace qel {

ErrorState g_errorState;

namespace {
void copyBounded(std::array<char, kErrorTextSize>& slot, const char* text) {
    std::size_t n = text ? std::strlen(text) : 0;
    // Leaves room for the closing zero: 79 bytes at most are kept, and null gives an empty text.
    if (n >= slot.size())
        n = slot.size() - 1;
    if (n)
        std::memcpy(slot.data(), text, n);
    slot[n] = '\0';
}
} // namespace

void resetErrorState() {
    g_errorState = ErrorState{};
}

int setError(int code) {
    g_errorState.detail.clear();
    return g_errorState.code = code;
}

void setCustomError(const char* text) {
    copyBounded(g_errorState.customText, text);
    setError(kErrCustom);
}

std::string systemErrorText(int number) {
    using namespace literals;
    char text[48];
    std::snprintf(text, sizeof text, "시스템 에러(%d)"_jh, number);
    return text;
}

void setErrorDetail(std::string text) {
    g_errorState.detail = std::move(text);
}

const char* cmdNotAvailableText() {
    using namespace literals;
    return "이 명령은 아직 쓸 수 없습니다"_jh;
}

void reportCmdNotAvailable() {
    setCustomError(cmdNotAvailableText());
}

void setErrorFileName(const char* path) {
    g_errorState.fileName = path ? path : "";
}

void setNotice(int notice) {
    g_errorState.notice = notice;
}

int saveErrState() {
    return g_errorState.savedCode = g_errorState.code;
}

int restoreErrState() {
    // Assigned directly, since setError would clear the detail. Only the code comes back; the
    // texts stay as last set.
    return g_errorState.code = g_errorState.savedCode;
}

} // namespace qel

/*
 * Turns the pending code, notice and detail of g_errorState into message text and hands it to a
 * replaceable message box function. The texts sit in one table indexed by number, error codes
 * first and notices behind them, each stored without the ending they share. Codes the table has no
 * text for are worded by systemErrorText instead. Engines set the error state first and
 * reportError then takes it, while showMsgBox shows a caller's own text through the same box and
 * leaves that state alone.
 */
#include "core/bridge/error_report.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "gfx/key_code.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace qel {

using namespace literals;

namespace {

// Notices count from 1, so with both constants at 118 the last error code keeps entry 118 and
// notice 1 takes entry 119. If a new error code moved only one of them, codes and notices would
// overlap or leave a gap.
static_assert(kFirstNoticeEntry == kLastErrorCode, "the notices' texts follow the last error code's");

// Numbers without a set call keep an empty stem, which buildErrorMessage takes as the sign to ask
// systemErrorText.
constexpr std::array<ErrorMsg, kErrorMsgCount> makeErrorMsgTable() {
    std::array<ErrorMsg, kErrorMsgCount> table{};
    // The code is used as an index unchecked, and a second call for the same number replaces the
    // first text.
    auto set = [&table](int code, int helpTopic, const char* stem) { table[code] = {helpTopic, stem}; };
    auto setNoticeText = [&set](int notice, int helpTopic, const char* stem) {
        set(kFirstNoticeEntry + notice, helpTopic, stem);
    };
    constexpr int none = kNoHelpTopic;
    // 1..49: the system errors of the message table. The numbers 2, 4, 5, 8, 17 and 22 keep the texts
    // that refer to them; ErrnoCodeMap sends the Linux errno values of those numbers elsewhere.
    set(1, none, "시스템 관리자가 아닙"_jh);
    set(2, 1019, "파일 또는 디렉토리 이름이 잘못되었습"_jh);
    set(3, 1020, "그런 디렉토리가 없습"_jh);
    set(4, 1021, "파일이 너무 많이 열렸습"_jh);
    set(5, 1022, "지울 수 없는 파일입"_jh);
    set(6, none, "그런 장치가 없습"_jh);
    set(7, none, "명령의 인자가 너무 깁"_jh);
    set(8, none, "메모리가 부족합"_jh);
    set(11, none, "잠시 쓸 수 없습"_jh);
    set(13, none, "사용권한이 없습"_jh);
    set(16, none, "사용 중인 파일이나 장치입"_jh);
    set(17, 1025, "디스크가 바뀌었습"_jh);
    set(20, none, "디렉토리가 아닙"_jh);
    set(21, none, "디렉토리입"_jh);
    set(22, none, "다른 드라이브로 파일을 옮길 수 없습"_jh);
    set(24, none, "파일이 너무 많이 열렸습"_jh);
    set(26, none, "실행 중인 프로그램 파일입"_jh);
    set(27, none, "파일이 허용된 크기를 넘습"_jh);
    set(28, none, "디스크 공간이 부족합"_jh);
    set(29, none, "위치를 옮길 수 없는 파일입"_jh);
    set(30, none, "읽기 전용 디스크입"_jh);
    set(31, none, "링크가 너무 많습"_jh);
    set(32, none, "받는 프로그램이 끝났습"_jh);
    set(36, none, "파일 이름이 너무 깁"_jh);
    set(37, none, "파일을 잠글 수 없습"_jh);
    set(38, none, "지원하지 않는 기능입"_jh);
    set(39, none, "디렉토리가 비어 있지 않습"_jh);
    set(40, none, "링크가 너무 많이 이어져 있습"_jh);
    set(50, 1193, "메모리가 부족합"_jh);
    set(51, 1026, "문단이 너무 깁"_jh);
    set(52, 1028, "찾는 문자열이 없습"_jh);
    set(53, 1029, "디스크가 용량이 부족합"_jh);
    set(54, 1030, "머리말 길이가 너무 짧습"_jh);
    set(55, 1031, "꼬리말 길이가 너무 짧습"_jh);
    set(56, 1055, "이 프린터에서는 지원되지 않는 인쇄방법입"_jh);
    set(57, 1032, "용지규격이 부적당합"_jh);
    set(58, 1033, "메일머지 데이터의 형식이 틀렸습"_jh);
    set(59, 1034, "한자사전을 열지 못합"_jh);
    set(60, 1035, "한자사전을 읽을 수 없습"_jh);
    set(61, 1036, "한자사전에 기록할 수 없습"_jh);
    set(62, 1037, "한자사전이 가득 찼습"_jh);
    set(63, 1038, "통신 에러입"_jh);
    set(64, 1039, "암호가 틀립"_jh);
    set(65, 1041, " 파일이 없습"_jh);
    set(66, 1042, "그림파일의 형식이 틀립"_jh);
    set(67, 1043, "지정한 프린터 포트가 없습"_jh);
    set(68, 1044, "틀 크기 보호 상태입"_jh);
    set(69, 1045, "같은 이름의 스타일이 있습"_jh);
    set(70, 1046, "스타일이 너무 많습"_jh);
    set(71, 1047, " 는 손상된 파일입"_jh);
    set(72, 1048, "같은 이름의 파일이 이미 있습"_jh);
    set(73, 1049, "쪽 수가 너무 많습"_jh);
    set(74, 1051, " 사전파일이 손상되어 있습"_jh);
    set(75, 1052, "더이상 스풀파일을 만들 수 없습"_jh);
    set(76, 1053, "스풀파일을 만들 수 없습"_jh);
    set(77, 1054, "스풀파일을 읽을 수 없습"_jh);
    set(78, 1055, "가로방향인쇄를 지원하지 않는 프린터입"_jh);
    set(79, 1056, "소트할 양이 너무 많습"_jh);
    set(80, 1057, "잘못 입력했습"_jh);
    set(81, none, "등록된 어휘가 너무 많습"_jh);
    set(82, 1059, "틀린 말이 너무 많습"_jh);
    set(85, 1061, "지정된 프린트 서버가 없습"_jh);
    set(87, 1063, "표의 칸들이 일직선이 아닙"_jh);
    set(88, 1064, "DBF파일이 아닙"_jh);
    set(89, 1065, "전화 번호부 파일이 잘못되었습"_jh);
    set(90, 1066, "DBF 필드 이름이 잘못되었습"_jh);
    set(91, 1067, "메일머지 필드 이름이 잘못되었습"_jh);
    set(92, 1068, "파일 또는 디렉토리 이름이 잘못되었습"_jh);
    set(93, 1069, " 는 손상된 압축파일입"_jh);
    set(94, 1070, "장치 드라이버를 사용할 수 없습"_jh);
    set(95, 1072, "팩스 보드를 초기화할 수 없습"_jh);
    set(96, 1074, "색인파일이 손상되었습"_jh);
    set(97, 1075, "색인할 파일이 너무 많습"_jh);
    set(98, 1076, "색인파일을 만들 수가 없습"_jh);
    set(99, 1077, "색인파일이 없습"_jh);
    set(100, none, "덧실행 프로그램을 실행할 수 없습"_jh);
    set(101, 1086, "기본 사전에 이미 존재합"_jh);
    set(103, 1201, "선택할 보조사전이 없습"_jh);
    set(104, 1202, "지정된 책갈피가 없습"_jh);
    set(105, none, "X-Window 에서 오류가 났습"_jh);
    set(106, none, " 는 일반 파일이 아닙"_jh);
    set(107, none, " 는 너무 큰 파일입"_jh);
    // The system errors whose errno number's text above tells another cause.
    set(kErrInterrupted, none, "작업이 중단되었습"_jh);
    set(kErrIo, none, "디스크 입출력 오류가 났습"_jh);
    set(kErrNotExecutable, none, "실행할 수 없는 파일입"_jh);
    set(kErrInvalidRequest, none, "올바르지 않은 요청입"_jh);
    set(kErrQuotaExceeded, none, "디스크 사용 한도를 넘었습"_jh);
    set(kErrStaleFile, none, "서버에서 지워지거나 바뀐 파일입"_jh);
    set(kErrTimedOut, none, "응답 시간이 지났습"_jh);
    set(kErrNameNotAccepted, none, "파일 시스템이 받아들이지 않는 이름입"_jh);
    set(kErrNoMedium, none, "장치에 디스크가 없습"_jh);
    set(kErrDisconnected, none, "연결이 끊어졌습"_jh);
    set(kErrFileSystemDamaged, none, "파일 시스템이 손상되었습"_jh);
    // A notice not set here keeps an empty stem, and reportError then shows no box for it.
    setNoticeText(kNoticeReadOnly, 1024, "읽기 전용 파일입"_jh);
    setNoticeText(kNoticeOutsideUserDir, none, "현재 디렉토리가 사용자 디렉토리를 벗어났습"_jh);
    return table;
}

// Completes each stem: "메모리가 부족합" is shown as "메모리가 부족합니다.", so a new stem must stop just before
// these syllables.
constexpr const char* kMessageEnding = "니다."_jh;

int showOnStderr(const char* text, int, int, int) {
    writeMessageToStderr(text);
    return kKeyEscape;
}

// One per program: every error report ends in the one message box app/ wires in, or on stderr.
MsgBoxHook g_msgBoxHook = showOnStderr;
// One per program: an error stops the keyboard macro that plays, wherever it was started.
MacroStopHook g_macroStopHook = nullptr;

// Only for these codes does buildErrorMessage put g_errorState.fileName in front. A stem written
// to follow a name, with its leading blank, needs its code listed here, or the message starts with
// that blank.
bool isNamedFileError(int code) {
    return code == kErrFileMissing || code == kErrDamagedFile || code == kErrDamagedDict ||
           code == kErrDamagedCompressed || code == kErrNotRegularFile || code == kErrFileTooLarge;
}

// Stops at the end of the array when the text fills it and leaves no room for a terminating zero.
std::string boundedText(const std::array<char, kErrorTextSize>& slot) {
    return std::string(slot.data(), strnlen(slot.data(), slot.size()));
}

// The message of an error code and its help topic; false for the codes that show nothing.
bool buildErrorMessage(int code, std::string& message, int& helpTopic) {
    // Set before any return, because reportError passes in an uninitialised variable and the
    // custom and system texts have no topic of their own.
    helpTopic = kNoHelpTopic;
    if (code == kErrCustom) {
        message = boundedText(g_errorState.customText);
        return true;
    }
    // Cancelling (code 197) falls outside this range, so it shows no box but still reaches the
    // macro stop hook in reportError.
    if (code < 1 || code > 196)
        return false;
    // Codes past the own errors would land on the notices or beyond the table.
    const ErrorMsg* entry = code <= kLastErrorCode ? &ErrorMsgTable[code] : nullptr;
    // A code above 118 has a null entry, which must be tested before the stem is read. The system
    // text is used as it comes, without kMessageEnding.
    if (!entry || !*entry->stem) {
        message = systemErrorText(code);
        return true;
    }
    std::string prefix;
    if (isNamedFileError(code)) {
        const std::string& fileName = g_errorState.fileName;
        if (fileName.size() <= kMaxWholeFileNamePrefix) {
            prefix = fileName;
        } else {
            // The name of a directory given with its trailing slashes is the part before them.
            const std::size_t end = fileName.find_last_not_of('/') + 1;
            // For a long path ending in "/docs/report//", end lies just after "report", so the
            // name is taken from the part before it and "//" is put back. For a path of slashes
            // only, find_last_not_of gives npos, end wraps to 0 and the slashes are kept whole.
            prefix = getFileNameExt(fileName.substr(0, end), false) + fileName.substr(end);
        }
    }
    message = prefix + entry->stem + kMessageEnding;
    helpTopic = entry->helpTopic;
    return true;
}

} // namespace

const std::array<ErrorMsg, kErrorMsgCount> ErrorMsgTable = makeErrorMsgTable();

void setMsgBoxHook(MsgBoxHook hook) {
    // Keeps g_msgBoxHook from ever being null, which is why showMsgBox and reportError call it
    // untested. g_macroStopHook may be null and is tested.
    g_msgBoxHook = hook ? hook : showOnStderr;
}

int showMsgBox(const char* text, int firstKey, int secondKey, int helpTopic) {
    return g_msgBoxHook(text, firstKey, secondKey, helpTopic);
}

void writeMessageToStderr(const char* text) {
    const std::string line = "qel: " + johabToUtf8(text) + "\n";
    // fputs takes the line as plain text, so a percent sign in a message or file name is printed
    // as it stands.
    std::fputs(line.c_str(), stderr);
}

void setMacroStopHook(MacroStopHook hook) {
    g_macroStopHook = hook;
}

void resetErrorReport() {
    g_msgBoxHook = showOnStderr;
    g_macroStopHook = nullptr;
}

// Copies the pending values and clears them before any box opens. An error raised while a box is
// shown therefore stays pending instead of being wiped here, and a nested report does not repeat
// this one. The file name and custom text are not cleared, since buildErrorMessage still reads
// them from g_errorState.
int reportError() {
    int code = g_errorState.code;
    int notice = g_errorState.notice;
    const std::string detail = std::move(g_errorState.detail);
    g_errorState.code = kErrNone;
    g_errorState.notice = kNoticeNone;
    // A moved-from string may still hold characters, so it is emptied explicitly.
    g_errorState.detail.clear();

    int key = 0;
    std::string message;
    int helpTopic;
    if (buildErrorMessage(code, message, helpTopic)) {
        // The detail is dropped when the code shows no message.
        if (!detail.empty())
            message += " " + detail;
        // The text pointer is good only during the call, because message is reused for the notice
        // below; a hook that keeps the text must copy it.
        key = g_msgBoxHook(message.c_str(), kKeyEscape, kKeyReturn, helpTopic);
    }
    // Notice 4 gives entry 122, the last of 123, and notice 5 is already refused. The cast keeps
    // the comparison signed.
    if (notice >= 1 && kFirstNoticeEntry + notice < static_cast<int>(kErrorMsgCount)) {
        const ErrorMsg& entry = ErrorMsgTable[kFirstNoticeEntry + notice];
        if (*entry.stem) {
            message = std::string(entry.stem) + kMessageEnding;
            // Overwrites the key of the error box, so with both shown the caller gets only the
            // notice's key.
            key = g_msgBoxHook(message.c_str(), kKeyEscape, kKeyEscape, entry.helpTopic);
        }
    }
    // Runs even when nothing was pending, so a call to reportError with a clean state still stops
    // a macro. The local code is compared because g_errorState was reset above.
    if (g_macroStopHook)
        g_macroStopHook(code == kErrCancelled);
    return key;
}

} // namespace qel

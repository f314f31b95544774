// The program-wide error code, its one-level save slot, the pending notice and the texts that go
// with them. Failing operations set the code and return a failure value; reportError() shows what
// is pending once, when the program next waits for a key, and clears it.
#pragma once

#include <array>
#include <string>

namespace qel {

// Error codes with a name of their own. 1..49 are the message table's system errors: where a
// Linux errno value names the cause its number's text states, ErrnoCodeMap keeps the number,
// and sends the others to the code of their cause; 50..107 are the program's own, 108..118 the
// system errors whose errno number's text tells another cause; the rest are special.
enum ErrorCode : int {
    kErrNone = 0,
    kErrNoSuchDir = 3,
    kErrCrossDevice = 22, // "다른 드라이브로 파일을 옮길 수 없습니다."
    kErrOutOfMemory = 50,
    kErrParaTooLong = 51,
    kErrNotFound = 52,
    kErrDiskFull = 53,
    kErrUnsuitablePaper = 57,
    kErrMergeData = 58,
    kErrBadPassword = 64,
    kErrFileMissing = 65,
    kErrBadPicture = 66,
    kErrSameStyleName = 69,
    kErrTooManyStyles = 70,
    kErrDamagedFile = 71,
    kErrFileExists = 72,
    kErrTooManyPages = 73,
    kErrDamagedDict = 74,
    kErrBadEntry = 80,
    kErrNotDbf = 88,
    kErrBadDbfField = 90,
    kErrBadFieldName = 91,
    kErrBadFileName = 92,
    kErrDamagedCompressed = 93,
    kErrNoDriver = 94,
    kErrFaxBoard = 95,
    kErrNoSuppDic = 103, // no supplemental dictionary to choose
    kErrXWindow = 105,
    kErrNotRegularFile = 106, // a FIFO, device or directory where a file is read
    kErrFileTooLarge = 107,   // more than the format it is read as can hold
    kErrInterrupted = 108,
    kErrIo = 109, // the disk failed to read or write
    kErrNotExecutable = 110,
    kErrInvalidRequest = 111,
    kErrQuotaExceeded = 112,
    kErrStaleFile = 113, // removed or replaced on the server of a network file system
    kErrTimedOut = 114,
    kErrNameNotAccepted = 115, // the file system takes no such name
    kErrNoMedium = 116,
    kErrDisconnected = 117,
    kErrFileSystemDamaged = 118,
    kLastErrorCode = kErrFileSystemDamaged,
    kErrCancelled = 197,
    kErrPreviewNav = 198,
    kErrCustom = 199,
};

// Notices shown after the error, if any.
enum NoticeIndex : int {
    kNoticeNone = 0,
    kNoticeReadOnly = 1,
    kNoticeOutsideUserDir = 4,
};

inline constexpr std::size_t kErrorTextSize = 80;

struct ErrorState {
    int code = kErrNone;
    int savedCode = kErrNone;
    int notice = kNoticeNone;
    std::array<char, kErrorTextSize> customText{}; // the whole message of code 199
    std::string fileName;                          // file last opened or tried; prefixes 65, 71, 74, 93, 106, 107
    // Said after the message, whole however long: what the user must know to act on the error (the
    // path of a print file kept after a failed job). Every new error clears it.
    std::string detail;
};

// One per program: every reader, writer and command reports into the same error, which the main loop shows.
extern ErrorState g_errorState;

void resetErrorState();

// Sets the error code and returns it, so failure paths can write `return setError(kErrX), false;`.
int setError(int code);
// Sets code 199 with a message of its own (bounded to the 80-byte slot).
void setCustomError(const char* text);
// The message of a system error without a text of its own: "시스템 에러(n)".
std::string systemErrorText(int number);
// Records the file whose name prefixes the messages of codes 65, 71, 74, 93, 106 and 107 (the whole
// path).
void setErrorFileName(const char* path);
void setNotice(int notice);
// Sets the text said after the pending error's message (see ErrorState::detail).
void setErrorDetail(std::string text);
// The one answer of every command that cannot run yet: a message through the error reporter.
void reportCmdNotAvailable();
const char* cmdNotAvailableText();

int saveErrState();
int restoreErrState();

} // namespace qel

// Document passwords: the 16-bit hash and scramble of the older layouts, the two DES key
// derivations, the enciphering of compressed output with its check value and check block, the
// reader's password checks and the password command. Dialogs are reached through hooks.
#pragma once

#include "base/text_code.h"
#include "storage/des_cipher.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/types.h>

namespace qel {

inline constexpr std::size_t kPasswordCapacity = 42; // 40 typed codes and the terminating zero
inline constexpr std::size_t kPasswordMaxLength = 40;
inline constexpr std::size_t kPasswordMinLength = 5;
inline constexpr int kPasswordInputMode = 128; // hidden input

// The check block closing a protected file: this marker, then the check value, little-endian.
inline constexpr uint32_t kCheckBlockMarker = 0x4B43484Bu;
inline constexpr std::size_t kCheckBlockSize = 8;
inline constexpr std::size_t kRandomBlockSize = 256;

enum ProtectionLevel : int {
    kProtectNone = 0,
    kProtectScrambled = 1,     // hash word and scrambled text units (older layouts)
    kProtectEnciphered = 2,    // enciphered body and check block
    kProtectEncipheredOld = 3, // enciphered body of an earlier writer, older key derivation
};

// The password a document window keeps: the typed text and the two page set-up words made from it.
struct DocPassword {
    std::array<TextCode, kPasswordCapacity> text{};
    uint16_t marker = 0;      // the hash of the text; 0 when there is no password
    uint16_t scrambleKey = 0; // the scramble key word of the text
};

// The program-wide cipher state: the protection level of the file being read or written, the
// current hash and scramble key word, the DES key, and the check value over enciphered output.
struct DocCipherState {
    int level = kProtectNone;
    uint16_t hash = 0;
    uint16_t scrambleKey = 0;
    DesCipher cipher;
    bool keyReady = false;
    uint32_t checkRegister = 0xFFFFFFFFu;
    uint8_t* staging = nullptr; // padded plain bytes on their way to the cipher; grows, is kept
    std::size_t stagingSize = 0;
    std::array<TextCode, kPasswordCapacity> keptText{};
    int keptLevel = kProtectNone;
};

// One per program: one document file is read or written at a time, and this is its cipher.
extern DocCipherState g_docCipher;
void resetDocCipherState();

// Overwrites memory that held a password or key material, in a way the compiler keeps.
void wipeSecret(void* data, std::size_t n);
// Wipes a password or key held in a local when the scope that holds it ends, however it ends.
template <class Secret>
class WipedOnExit {
public:
    explicit WipedOnExit(Secret& secret) : m_secret(secret) {}
    ~WipedOnExit() { wipeSecret(&m_secret, sizeof m_secret); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    Secret& m_secret;
};
// Once a file is read or written: forgets the DES key, the current hash and scramble key word and
// the staged plain bytes. The protection level and the window's own password stay.
void endDocCipher();

// The dialog the password code asks through, which app/'s wiring fills in: askPassword runs a
// one-line prompt with hidden input of at most maxLength codes into text (capacity maxLength + 1)
// and returns the key that ended it (27 Esc). Its notices go to the message box (showMsgBox).
struct PasswordUiHooks {
    int (*askPassword)(void* context, const char* prompt, TextCode* text, std::size_t maxLength) = nullptr;
    void* context = nullptr;
};
void setPasswordUiHooks(const PasswordUiHooks& hooks);

// Clears text (kPasswordCapacity codes) and asks for a password; without a dialog the command is
// reported as not available and the answer is Esc.
int askPassword(const char* prompt, TextCode* text);

uint16_t rotateRight16(uint16_t value, unsigned n);
uint16_t rotateLeft16(uint16_t value, unsigned n);

// The 16-bit hash of a zero-terminated password: 0 for an empty one, never 0 otherwise. Also sets
// the current hash and scramble key word.
uint16_t hashPassword(const TextCode* text);
uint16_t makeScrambleKey(const TextCode* text);
// One 16-bit value through four rounds keyed by the current scramble key word, and back.
uint16_t scrambleCode(uint16_t value);
uint16_t unscrambleCode(uint16_t value);

// The DES key of a password, as version 3.00 files derive it and as an earlier writer did.
void setCipherKey(const TextCode* text);
void setCipherKeyOld(const TextCode* text);
void encryptBlocks(uint8_t* data, std::size_t n);
void decryptBlocks(uint8_t* data, std::size_t n);

// Writer, right after compression starts: sets the key, resets the check value and fills the
// random block (from the system's random source) to be written first. False (error 64) for an
// empty password: a body marked as enciphered must never be written in the clear; false with the
// error set when no random bytes can be had.
bool startDocCipher(const TextCode* password, std::span<uint8_t, kRandomBlockSize> randomBlock);
// Writer, for each piece of compressed output at level 2 or 3: pads it with zeros to whole blocks,
// adds the padded bytes to the check value and enciphers them. Returns the bytes to write, or an
// empty span when the cipher cannot run (no key: error 64; no memory: error 50); the save fails then.
std::span<const uint8_t> encipherCodecOutput(const uint8_t* data, std::size_t n);
uint32_t docCheckValue();
// Writer, after compression has ended: the marker and the check value.
std::array<uint8_t, kCheckBlockSize> makeCheckBlock();

// Reader checks on an open document whose enciphered body starts at bodyStart and runs to the check
// block. Each leaves the file position where it found it; on success the key stays set for reading.
bool checkPasswordBlock(int fd, off_t bodyStart, const TextCode* password);
bool checkPasswordByInflate(int fd, off_t bodyStart, const TextCode* password);
// Asks the password of a file at the current level into pw's text; the file's password word is
// storedWord. Esc gives error 197, a wrong password error 64; both return false.
bool askDocPassword(DocPassword& pw, uint16_t storedWord, int fd, off_t bodyStart);

// The password command's dialogs on a window's password: true when the password changed (the caller
// marks the document modified). A wrong current password or confirmation gives error 64.
bool changeDocPassword(DocPassword& pw);

// Puts the window's password text and the protection level aside (save) or back, the copy put
// aside then wiped; mode 0 does nothing.
void keepPasswordState(bool save, int mode, DocPassword& pw);

} // namespace qel

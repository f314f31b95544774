/*
 * Turns a password into what each file layout needs: a 16-bit hash and scramble key word for the
 * older ones, a DES key for enciphered bodies. Both kinds live in the shared g_docCipher, so one
 * call's result is what the next call works with. A save sets the key and restarts the check
 * value, passes every compressed piece through encipherCodecOutput, then takes the check block
 * from the final register. A load sets the protection level first, and askDocPassword picks the
 * test by it, leaving the matching key behind for the reader. endDocCipher comes last in both
 * directions.
 */
#include "storage/doc_password.h"

#include "base/byte_order.h"
#include "base/crc32.h"
#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/key_code.h"
#include "storage/codec.h"

#include <algorithm>
#include <cerrno>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

namespace qel {

using namespace literals;

DocCipherState g_docCipher;

namespace {

// One per program: the reader asks for a password through the one prompt app/ wires in.
PasswordUiHooks g_passwordUiHooks;

// Constants of the hash and the scramble; any values serve as long as writer, reader and the
// password command use the same ones, which they do by using these.
constexpr uint16_t kHashStep = 0x3A7D;
constexpr uint16_t kHashFinalXor = 0x5C2B;
constexpr uint16_t kHashInsteadOfZero = 0x7E11;
constexpr unsigned kScrambleKeyRotation = 5;
constexpr unsigned kScrambleRoundRotation = 3;
constexpr unsigned kScrambleRounds = 4;

// Stops at index 41 even when no zero is found, so an unterminated buffer is not overrun; a null
// pointer counts as an empty password.
std::size_t passwordLength(const TextCode* text) {
    std::size_t n = 0;
    while (text && n < kPasswordCapacity - 1 && text[n])
        ++n;
    return n;
}

bool samePassword(const TextCode* a, const TextCode* b) {
    // The lengths are compared first, so std::equal cannot run past the end of b. Two empty
    // passwords count as the same.
    std::size_t n = passwordLength(a);
    return n == passwordLength(b) && std::equal(a, a + n, b);
}

// The block that opens an enciphered body, from the system's random source.
bool fillRandomBlock(std::span<uint8_t, kRandomBlockSize> block) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from where it got to. On failure errno is left for startDocCipher to translate.
    for (std::size_t at = 0; at < block.size();) {
        const ssize_t got = ::getrandom(block.data() + at, block.size() - at, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

void resetDocCipherState() {
    // The staged bytes are wiped here while pointer and size are still valid; only then may the
    // buffer be freed and the state replaced.
    endDocCipher();
    wipeSecret(g_docCipher.keptText.data(), sizeof g_docCipher.keptText);
    freeMem(g_docCipher.staging);
    g_docCipher = DocCipherState{};
    g_passwordUiHooks = PasswordUiHooks{};
}

void wipeSecret(void* data, std::size_t n) {
    if (data && n > 0)
        explicit_bzero(data, n);
}

void endDocCipher() {
    DocCipherState& c = g_docCipher;
    // The staging buffer is wiped but stays allocated for the next save. checkRegister is left
    // alone, as startDocCipher restarts it.
    c.cipher.clear();
    c.keyReady = false;
    c.hash = 0;
    c.scrambleKey = 0;
    wipeSecret(c.staging, c.stagingSize);
}

void setPasswordUiHooks(const PasswordUiHooks& hooks) {
    g_passwordUiHooks = hooks;
}

int askPassword(const char* prompt, TextCode* text) {
    std::fill_n(text, kPasswordCapacity, TextCode{0});
    if (!g_passwordUiHooks.askPassword)
        return reportCmdNotAvailable(), 27;
    int key = g_passwordUiHooks.askPassword(g_passwordUiHooks.context, prompt, text, kPasswordMaxLength);
    // Ends the text at index 40 whatever the hook wrote there, so the later length counts stay
    // within the typed limit.
    text[kPasswordMaxLength] = 0;
    return key;
}

uint16_t rotateRight16(uint16_t value, unsigned n) {
    // Masking both shift counts makes n = 0 return the value unchanged. Example: 0x0001 rotated
    // right by 3 gives 0x2000.
    n &= 15;
    return static_cast<uint16_t>(value >> n | value << ((16 - n) & 15));
}

uint16_t rotateLeft16(uint16_t value, unsigned n) {
    n &= 15;
    // Bits pushed above bit 15 are cut off by the cast and come back through the right shift:
    // 0x8001 rotated left by 5 gives 0x0030.
    return static_cast<uint16_t>(value << n | value >> ((16 - n) & 15));
}

uint16_t hashPassword(const TextCode* text) {
    const std::size_t n = passwordLength(text);
    uint16_t hash = 0;
    if (n) {
        // Each step is cut to 16 bits. A single code 0x41 gives 0x41 + 0x3A7D = 0x3ABE, and the
        // final xor turns that into 0x6695.
        for (std::size_t i = 0; i < n; ++i)
            hash = static_cast<uint16_t>(((hash << 3) ^ text[i]) + kHashStep);
        hash ^= kHashFinalXor;
        // 0 is reserved for "no password" in DocPassword::marker, so a real password that lands on
        // it gets a substitute.
        if (hash == 0)
            hash = kHashInsteadOfZero;
    }
    g_docCipher.hash = hash;
    g_docCipher.scrambleKey = makeScrambleKey(text);
    return hash;
}

uint16_t makeScrambleKey(const TextCode* text) {
    const std::size_t n = passwordLength(text);
    uint16_t key = 0;
    // Rotating before each xor makes the order of the codes count: 0x41 then 0x42 gives 0x0041,
    // then 0x0820 ^ 0x42 = 0x0862.
    for (std::size_t i = 0; i < n; ++i)
        key = rotateLeft16(key, kScrambleKeyRotation) ^ text[i];
    return key;
}

uint16_t scrambleCode(uint16_t value) {
    unsigned low = value & 0xFF;
    unsigned high = value >> 8;
    uint16_t key = g_docCipher.scrambleKey;
    // Each round moves the low byte up and puts low ^ high ^ key byte in its place, so no
    // information is lost and the round can be undone. With a key of 0, 0x0001 becomes 0x0101
    // after four rounds.
    for (unsigned round = 0; round < kScrambleRounds; ++round) {
        unsigned nextLow = low ^ high ^ (key & 0xFF);
        high = low;
        low = nextLow;
        key = rotateRight16(key, kScrambleRoundRotation);
    }
    return static_cast<uint16_t>(high << 8 | low);
}

uint16_t unscrambleCode(uint16_t value) {
    unsigned low = value & 0xFF;
    unsigned high = value >> 8;
    for (unsigned round = kScrambleRounds; round-- > 0;) {
        // Scrambling turned the key right by 3 after each round, so undoing starts with a turn of
        // 9 and goes on with 6, 3 and 0. Changing the round count or the rotation on one side only
        // would make stored text unreadable.
        uint16_t key = rotateRight16(g_docCipher.scrambleKey, kScrambleRoundRotation * round);
        unsigned previousLow = high;
        unsigned previousHigh = low ^ previousLow ^ (key & 0xFF);
        low = previousLow;
        high = previousHigh;
    }
    return static_cast<uint16_t>(high << 8 | low);
}

void setCipherKey(const TextCode* text) {
    // Fold the password's bytes (each code low byte first) into 56 bits, then spread those over
    // the upper seven bits of the eight key bytes.
    std::array<uint8_t, 7> folded{};
    uint64_t bits = 0;
    uint8_t key[8];
    const WipedOnExit wipeFolded(folded);
    const WipedOnExit wipeBits(bits);
    const WipedOnExit wipeKey(key);
    const std::size_t n = passwordLength(text);
    for (std::size_t i = 0; i < 2 * n; ++i) {
        uint8_t byte = static_cast<uint8_t>(i % 2 ? text[i / 2] >> 8 : text[i / 2] & 0xFF);
        // Byte 7 wraps round to slot 0. Turning the slot after each xor keeps bytes that share a
        // slot from simply cancelling when they are equal.
        uint8_t& slot = folded[i % 7];
        slot ^= byte;
        slot = static_cast<uint8_t>(slot << 1 | slot >> 7);
    }
    for (uint8_t b : folded)
        bits = bits << 8 | b;
    // Key byte 0 takes bits 55 to 49 and key byte 7 takes bits 6 to 0. The lowest bit of each key
    // byte stays 0, since DES uses it only for parity.
    for (int k = 0; k < 8; ++k)
        key[k] = static_cast<uint8_t>((bits >> (49 - 7 * k) & 0x7F) << 1);
    g_docCipher.cipher.setKey(key);
    g_docCipher.keyReady = true;
}

void setCipherKeyOld(const TextCode* text) {
    std::array<uint16_t, 4> words{};
    uint8_t key[8];
    const WipedOnExit wipeWords(words);
    const WipedOnExit wipeKey(key);
    const std::size_t n = std::min(passwordLength(text), kPasswordMaxLength);
    // Every fourth code shares a word, which is shifted, not rotated, before the xor: 0x41 at
    // index 0 and 0x45 at index 4 give 0x82 ^ 0x45 = 0xC7. Existing files depend on this exact
    // folding.
    for (std::size_t i = 0; i < n; ++i)
        words[i % 4] = static_cast<uint16_t>((words[i % 4] << 1) ^ text[i]);
    for (int k = 0; k < 4; ++k)
        storeLe16(&key[2 * k], words[k]);
    g_docCipher.cipher.setKey(key);
    g_docCipher.keyReady = true;
}

void encryptBlocks(uint8_t* data, std::size_t n) {
    // Works with whichever key was set last and does not look at keyReady, so a key derivation has
    // to come first.
    g_docCipher.cipher.encryptBlocks(data, n);
}

void decryptBlocks(uint8_t* data, std::size_t n) {
    g_docCipher.cipher.decryptBlocks(data, n);
}

bool startDocCipher(const TextCode* password, std::span<uint8_t, kRandomBlockSize> randomBlock) {
    // Cleared before the password is looked at, so that a refused start cannot leave a previous
    // key usable by encipherCodecOutput.
    g_docCipher.keyReady = false;
    if (passwordLength(password) == 0) {
        setError(kErrBadPassword);
        return false;
    }
    setCipherKey(password);
    updateCrc32At(g_docCipher.checkRegister, nullptr, 0);
    if (!fillRandomBlock(randomBlock)) {
        // errno must be read before another call can change it. A result of 0 bytes sets no errno,
        // hence the fallback to an input/output error.
        setErrFromErrno();
        if (g_errorState.code == kErrNone)
            setError(kErrIo);
        endDocCipher();
        return false;
    }
    return true;
}

std::span<const uint8_t> encipherCodecOutput(const uint8_t* data, std::size_t n) {
    if (!g_docCipher.keyReady) {
        setError(kErrBadPassword);
        return {};
    }
    // Rounds up to whole 8-byte blocks: 13 becomes 16, and 16 stays 16. Only the last piece of a
    // stream may need padding, because zeros in the middle would become part of the compressed
    // data.
    const std::size_t padded = (n + 7) / 8 * 8;
    if (padded > g_docCipher.stagingSize) {
        // Held in a local until it is known to be good, so that the stored pointer and size still
        // belong together if growing fails.
        auto* grown = static_cast<uint8_t*>(reallocMem(g_docCipher.staging, padded));
        if (!grown)
            return {};
        g_docCipher.staging = grown;
        g_docCipher.stagingSize = padded;
    }
    uint8_t* staging = g_docCipher.staging;
    std::copy_n(data, n, staging);
    std::fill(staging + n, staging + padded, uint8_t{0});
    // The check value covers the plain padded bytes, so this has to come before enciphering in
    // place. checkPasswordBlock sums the same bytes after deciphering them.
    updateCrc32At(g_docCipher.checkRegister, staging, padded);
    g_docCipher.cipher.encryptBlocks(staging, padded);
    // The span points into the shared staging buffer and must be written out before the next call
    // or endDocCipher.
    return {staging, padded};
}

uint32_t docCheckValue() {
    // The register is kept uninverted while it runs; CRC-32 inverts it at the end. Nothing is
    // changed here, so it may be read more than once.
    return g_docCipher.checkRegister ^ 0xFFFFFFFFu;
}

std::array<uint8_t, kCheckBlockSize> makeCheckBlock() {
    std::array<uint8_t, kCheckBlockSize> block{};
    const uint32_t check = docCheckValue();
    storeLe32(block.data(), kCheckBlockMarker);
    storeLe32(block.data() + 4, check);
    return block;
}

bool checkPasswordBlock(int fd, off_t bodyStart, const TextCode* password) {
    const off_t entry = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    bool passed = false;
    uint8_t block[kCheckBlockSize];
    // The body may be empty but not negative: the 8 bytes of the check block must fit behind
    // bodyStart. The marker is stored in the clear, so a file without it is turned down before the
    // current key is replaced.
    if (entry >= 0 && end >= 0 && bodyStart >= 0 && end - static_cast<off_t>(kCheckBlockSize) >= bodyStart &&
        ::lseek(fd, end - static_cast<off_t>(kCheckBlockSize), SEEK_SET) >= 0 &&
        readFd(fd, block, sizeof block) == static_cast<long>(sizeof block) && loadLe32(block) == kCheckBlockMarker &&
        ::lseek(fd, bodyStart, SEEK_SET) >= 0) {
        setCipherKey(password);
        uint32_t reg = kCrc32Start;
        uint32_t crc = updateCrc32At(reg, nullptr, 0);
        off_t left = end - static_cast<off_t>(kCheckBlockSize) - bodyStart;
        std::array<uint8_t, 4096> piece;
        bool readAll = true;
        while (left > 0) {
            // 4096 is a multiple of 8, so each full piece ends on a cipher block boundary and the
            // next one starts on a fresh block.
            const auto want = static_cast<std::size_t>(std::min<off_t>(left, static_cast<off_t>(piece.size())));
            if (readFd(fd, piece.data(), want) != static_cast<long>(want)) {
                readAll = false;
                break;
            }
            g_docCipher.cipher.decryptBlocks(piece.data(), want);
            crc = updateCrc32At(reg, piece.data(), want);
            left -= static_cast<off_t>(want);
        }
        // A wrong password deciphers to other bytes, and their sum then fails to match the stored
        // one.
        passed = readAll && crc == loadLe32(block + 4);
    }
    if (entry >= 0)
        ::lseek(fd, entry, SEEK_SET);
    return passed;
}

bool checkPasswordByInflate(int fd, off_t bodyStart, const TextCode* password) {
    const off_t entry = ::lseek(fd, 0, SEEK_CUR);
    bool passed = false;
    if (entry >= 0 && ::lseek(fd, bodyStart, SEEK_SET) >= 0) {
        setCipherKeyOld(password);
        // Deciphers in place between the file and the inflater, and only as many bytes as were
        // really read.
        auto readDeciphered = [fd](uint8_t* buffer, std::size_t n) -> long {
            long got = readFd(fd, buffer, n);
            if (got > 0)
                g_docCipher.cipher.decryptBlocks(buffer, static_cast<std::size_t>(got));
            return got;
        };
        if (startInflate(readDeciphered) == 0) {
            std::array<uint8_t, 4096> piece;
            // The output is thrown away; the body is unpacked only to see whether it is a sound
            // compressed stream under this key.
            while (inflateData(piece.data(), piece.size()) > 0) {
            }
            // Errors met while unpacking are dropped, so that the outcome of finishInflate alone
            // decides.
            setError(kErrNone);
            passed = finishInflate() == 0;
            if (!passed)
                setError(kErrDamagedCompressed);
        }
    }
    if (entry >= 0)
        ::lseek(fd, entry, SEEK_SET);
    return passed;
}

bool askDocPassword(DocPassword& pw, uint16_t storedWord, int fd, off_t bodyStart) {
    if (askPassword("암호를 넣으세요."_jh, pw.text.data()) == 27) {
        setError(kErrCancelled);
        return false;
    }
    bool passed = false;
    switch (g_docCipher.level) {
    case kProtectNone:
        passed = true;
        break;
    case kProtectScrambled:
        // Besides comparing, hashPassword leaves the scramble key word in g_docCipher, which
        // unscrambleCode needs when the text is read.
        passed = hashPassword(pw.text.data()) == storedWord;
        break;
    case kProtectEnciphered:
        passed = checkPasswordBlock(fd, bodyStart, pw.text.data());
        break;
    case kProtectEncipheredOld:
        // The order matters: once the check block passes, the second test is not run, so the key
        // from setCipherKey stays set. Otherwise the older derivation replaces it.
        passed =
            checkPasswordBlock(fd, bodyStart, pw.text.data()) || checkPasswordByInflate(fd, bodyStart, pw.text.data());
        break;
    default:
        break;
    }
    if (!passed)
        setError(kErrBadPassword);
    return passed;
}

bool changeDocPassword(DocPassword& pw) {
    std::array<TextCode, kPasswordCapacity> typed{};
    std::array<TextCode, kPasswordCapacity> again{};
    const WipedOnExit wipeTyped(typed);
    const WipedOnExit wipeAgain(again);
    // A nonzero marker means the window already has a password, which must be typed before it can
    // be replaced. pw is left untouched until every question has been answered.
    if (pw.marker != 0) {
        if (askPassword("현재 암호를 넣으세요."_jh, typed.data()) == 27)
            return false;
        if (!samePassword(typed.data(), pw.text.data())) {
            setError(kErrBadPassword);
            return false;
        }
    }
    for (;;) {
        if (askPassword("새 암호를 넣으세요."_jh, typed.data()) == 27)
            return false;
        const std::size_t length = passwordLength(typed.data());
        // An empty answer is accepted and removes the password; one to four codes bring the notice
        // and the question again.
        if (length == 0 || length >= kPasswordMinLength)
            break;
        showMsgBox("암호를 5자 이상으로 다시 입력하여 주십시오."_jh, kKeyEscape, kKeyEscape,
                   help_topic::kPasswordTooShort);
    }
    if (passwordLength(typed.data()) > 0) {
        if (askPassword("한번 더 입력해 주세요."_jh, again.data()) == 27)
            return false;
        // The texts themselves must agree: a typing slip that happened to hash alike would leave
        // a password nobody can type.
        if (!samePassword(again.data(), typed.data())) {
            setError(kErrBadPassword);
            return false;
        }
    }
    pw.marker = hashPassword(typed.data());
    // hashPassword has just set this key word for the new text, so the two lines must keep their
    // order. For an empty text both are 0.
    pw.scrambleKey = g_docCipher.scrambleKey;
    pw.text = typed;
    return true;
}

void keepPasswordState(bool save, int mode, DocPassword& pw) {
    if (mode == 0)
        return;
    // There is a single slot, so a second save before the restore overwrites the first. Both calls
    // must get the same mode, and the marker and scramble key word are not part of the copy.
    if (save) {
        g_docCipher.keptText = pw.text;
        g_docCipher.keptLevel = g_docCipher.level;
    } else {
        pw.text = g_docCipher.keptText;
        g_docCipher.level = g_docCipher.keptLevel;
        wipeSecret(g_docCipher.keptText.data(), sizeof g_docCipher.keptText);
    }
}

} // namespace qel

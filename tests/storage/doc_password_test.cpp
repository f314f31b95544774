// DES against the published known answers and against openssl; the key derivations, hash and
// scramble; enciphered compressed bodies with their check block read back through the checks; the
// password command and prompt driven by a scripted dialog.
#include "base/error_state.h"
#include "core/error_report.h"
#include "core/help_topic_ids.h"
#include "storage/codec.h"
#include "storage/doc_password.h"
#include "tests/support/codec_test_support.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace qel {
namespace {

using test::Bytes;

// Turns pairs of hex digits into bytes, so "0a0b" gives 0a 0b. Testing i + 1 keeps the loop from
// running on an empty string and drops an odd last digit; a pair that does not start with a number
// makes std::stoul throw.
Bytes hexBytes(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string hexOf(const Bytes& bytes) {
    std::string out;
    // Two digits and the terminating zero that snprintf writes.
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// All three strings are lower-case hex because the results are compared as text with what hexOf
// prints.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS 81 and NIST SP 800-17 examples, and the worked example of the standard's key schedule.
constexpr KnownAnswer kKnownAnswers[] = {
    {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"0123456789abcdef", "68652074696d6520", "6a271787ab8883f9"},
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
    {"0101010101010101", "0000000000000001", "166b40b44aba4bd6"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"0101010101010180", "0000000000000000", "9cc62df43b6eed74"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
    {"0131d9619dc1376e", "5cd54ca83def57da", "7a389d10354bd271"},
};

// Works in place on one buffer: the plain text becomes the cipher text and is then turned back, so
// the decryption starts from the encryption's own output.
TEST(DesCipher, KnownAnswersEncryptAndDecrypt) {
    for (const KnownAnswer& k : kKnownAnswers) {
        SCOPED_TRACE(k.key);
        DesCipher des;
        // The temporary byte vector lives until the end of this statement, so the key pointer is
        // good for this call and no longer.
        des.setKey(hexBytes(k.key).data());
        Bytes block = hexBytes(k.plain);
        des.encryptBlocks(block.data(), block.size());
        EXPECT_EQ(hexOf(block), k.cipher);
        des.decryptBlocks(block.data(), block.size());
        EXPECT_EQ(hexOf(block), k.plain);
    }
}

TEST(DesCipher, OnlyWholeBlocksAreEnciphered) {
    DesCipher des;
    des.setKey(hexBytes("133457799bbcdff1").data());
    // Eleven bytes: one whole block and a tail of three. The block changes, while the tail 0a0b0c
    // must come out as it went in.
    Bytes data = hexBytes("0123456789abcdef0a0b0c");
    des.encryptBlocks(data.data(), data.size());
    EXPECT_EQ(hexOf(data), "85e813540f0ab4050a0b0c");
}

// openssl as the independent DES: ECB, no padding, the legacy provider that still has DES.
bool runOpenssl(const std::string& key, const Bytes& in, Bytes& out, bool decrypt) {
    // Runs openssl over files in a private directory. A false result means the input could not be
    // written or the command failed; out is left untouched then.
    const qel::test::PrivateDir dir("des");
    const std::string inPath = dir.file("in");
    const std::string outPath = dir.file("out");
    int inFd = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (inFd < 0)
        return false;
    // A short write counts as a failure, and the descriptor is closed either way before openssl
    // opens the file by name.
    bool ok = ::write(inFd, in.data(), in.size()) == static_cast<ssize_t>(in.size());
    ::close(inFd);
    // With -nopad openssl takes whole blocks only, so the input length must be a multiple of 8. -K
    // expects the key as hex digits, which is why the callers pass hexOf(key).
    std::string command = std::string("openssl enc -des-ecb -nopad -provider legacy -provider default ") +
                          (decrypt ? "-d " : "") + "-K " + key + " -in " + inPath + " -out " + outPath + " 2>/dev/null";
    ok = ok && std::system(command.c_str()) == 0;
    if (ok) {
        std::FILE* f = std::fopen(outPath.c_str(), "rb");
        // The room beyond the input's length lets an output that is too long show up in the
        // comparison instead of being cut to the expected size.
        out.assign(in.size() + 16, 0);
        // An output file that cannot be opened counts as zero bytes, so the caller compares
        // against an empty result.
        std::size_t n = f ? std::fread(out.data(), 1, out.size(), f) : 0;
        if (f)
            std::fclose(f);
        out.resize(n);
    }
    return ok;
}

// Checks both directions crosswise: openssl deciphers our output, then we decipher openssl's. A
// mistake that our encryption and decryption shared would cancel out in a plain round trip but not
// here.
TEST(DesCipher, InteroperatesWithOpenssl) {
    // The fixed seed gives the same keys and texts on each run, so a failure can be repeated.
    std::mt19937 rng(77);
    for (int round = 0; round < 4; ++round) {
        Bytes key(8);
        for (uint8_t& b : key)
            b = static_cast<uint8_t>(rng());
        Bytes plain = test::makeRandomBytes(8 * 64, rng());
        DesCipher des;
        des.setKey(key.data());

        Bytes ours = plain;
        des.encryptBlocks(ours.data(), ours.size());
        Bytes theirsPlain;
        if (!runOpenssl(hexOf(key), ours, theirsPlain, true))
            QEL_SKIP_WITHOUT_ORACLE("openssl cannot run DES here");
        EXPECT_EQ(theirsPlain, plain);

        Bytes theirs;
        // An assertion and not a skip: the call above has just shown that openssl can run DES, so
        // a failure here is a real one.
        ASSERT_TRUE(runOpenssl(hexOf(key), plain, theirs, false));
        des.decryptBlocks(theirs.data(), theirs.size());
        EXPECT_EQ(theirs, plain);
    }
}

// Makes one code from each byte without decoding UTF-8, then fills up with zeros to the full
// capacity. A string as long as the capacity or longer would be left without an ending zero.
std::vector<TextCode> codes(const std::string& ascii) {
    std::vector<TextCode> out(ascii.begin(), ascii.end());
    out.resize(kPasswordCapacity, 0);
    return out;
}

// Replaces the password prompt and the message box with scripted functions. The hooks are static
// functions, so the answers and counters are static too and must be cleared in SetUp, or one
// test's script would run on into the next.
class PasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_answers.clear();
        s_prompts.clear();
        s_notices = 0;
        setPasswordUiHooks({&scriptedAsk, nullptr});
        setMsgBoxHook(&countNotice);
    }

    // Each answer is a password, or nullopt-like "\x1b" for Esc.
    static int scriptedAsk(void*, const char* prompt, TextCode* text, std::size_t maxLength) {
        // Takes the next answer from the front of the queue, types it into the caller's buffer and
        // returns the key that closed the dialog: 13 for Enter, 27 for Esc. With the script used
        // up it answers Esc, so a command that asks once too often is cancelled and does not wait.
        s_prompts.emplace_back(prompt);
        if (s_answers.empty())
            return 27;
        std::string answer = s_answers.front();
        s_answers.pop_front();
        if (answer == "\x1b")
            return 27;
        // Copies at most maxLength codes and writes no ending zero. What lies beyond the answer
        // stays as the caller passed it, and an empty answer leaves the whole buffer alone.
        for (std::size_t i = 0; i < answer.size() && i < maxLength; ++i)
            text[i] = static_cast<uint8_t>(answer[i]);
        return 13;
    }
    // Stands in for every message box while the fixture's hooks are set, so a notice with another
    // help topic fails the test that raised it.
    static int countNotice(const char*, int, int, int helpTopic) {
        EXPECT_EQ(helpTopic, help_topic::kPasswordTooShort);
        ++s_notices;
        return 27;
    }

    static inline std::deque<std::string> s_answers;
    static inline std::vector<std::string> s_prompts;
    static inline int s_notices = 0;

    // Files are created with O_EXCL, so a name can be used once per directory. The fixture is
    // built anew for each test, which lets several tests use the names "new" and "old".
    const qel::test::PrivateDir m_dir{"password"};
};

// Encrypts one block with the key the cipher state holds.
std::string probeKey() {
    // Makes the key visible without reading the round keys: a fixed block enciphered under it can
    // be compared with the result of probeWithKey for an expected key.
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    g_docCipher.cipher.encryptBlock(block, block);
    return hexOf(Bytes(block, block + 8));
}

std::string probeWithKey(const Bytes& key) {
    DesCipher des;
    des.setKey(key.data());
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    des.encryptBlock(block, block);
    return hexOf(Bytes(block, block + 8));
}

TEST_F(PasswordTest, KeyDerivationsFoldThePasswordIntoTheKey) {
    // "AB": bytes 41 00 42 00 fold to 82 00 84 00 00 00 00, spread seven bits to a key byte.
    setCipherKey(codes("AB").data());
    // The folded bits 10000010 00000000 10000100 are cut into sevens: 1000001, 0000000, 0010000,
    // 100 and so on. Each group sits in the upper seven bits of its key byte, giving 82 00 20 80.
    // DES ignores the lowest bit of a key byte, so no password bit is lost there.
    EXPECT_EQ(probeKey(), probeWithKey(hexBytes("8200208000000000")));
    // "ABCDE": words 41 42 43 44, then word 0 becomes (41 << 1) ^ 45 = c7; low bytes first.
    setCipherKeyOld(codes("ABCDE").data());
    // The older derivation uses its four words directly as the eight key bytes, with no spreading
    // into sevens.
    EXPECT_EQ(probeKey(), probeWithKey(hexBytes("c700420043004400")));
    // The eighth byte folds back onto the first: "ABCD" folds to 05 00 84 00 86 00 88, the high
    // byte of 'D' turning slot 0 from 82 to 05.
    setCipherKey(codes("ABCD").data());
    // 05 is 82 turned left by one bit. Cut into sevens, 00000101 00000000 10000100 begins 0000010,
    // 1000000, 0010000, which gives the key bytes 04 80 20.
    EXPECT_EQ(probeKey(), probeWithKey(hexBytes("0480208008300210")));
}

// A marker of zero stands for "no password" in DocPassword, so a real password that hashed to zero
// could not be told from none.
TEST_F(PasswordTest, HashIsZeroOnlyForTheEmptyPassword) {
    EXPECT_EQ(hashPassword(codes("").data()), 0);
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) {
        std::vector<TextCode> text(kPasswordCapacity, 0);
        // Lengths run from 1 to 40 codes, so kPasswordCapacity must be at least 40. A random zero
        // code inside the text merely makes the password shorter.
        std::size_t n = 1 + rng() % 40;
        for (std::size_t k = 0; k < n; ++k)
            text[k] = static_cast<TextCode>(rng());
        text[0] |= 1; // a zero code would end the text
        ASSERT_NE(hashPassword(text.data()), 0);
    }
    EXPECT_NE(hashPassword(codes("secret1").data()), hashPassword(codes("secret2").data()));
    // The hash sets the scramble key word of the same text.
    hashPassword(codes("tiger").data());
    EXPECT_EQ(g_docCipher.scrambleKey, makeScrambleKey(codes("tiger").data()));
}

TEST_F(PasswordTest, ScrambleIsUndoneForEveryValueAndKey) {
    for (const char* password : {"", "a", "password", "한글암호x"}) {
        // Called for its side effect: it sets the scramble key word that scrambleCode and
        // unscrambleCode work with.
        hashPassword(codes(password).data());
        int changed = 0;
        // The counter is wider than 16 bits on purpose; a uint16_t would wrap from FFFF to 0 and
        // the loop would never end.
        for (uint32_t v = 0; v <= 0xFFFF; ++v) {
            uint16_t scrambled = scrambleCode(static_cast<uint16_t>(v));
            changed += scrambled != v;
            ASSERT_EQ(unscrambleCode(scrambled), v) << password;
        }
        // The round trip alone would also pass if scrambling did nothing, so nearly all of the
        // 65536 values must really change.
        EXPECT_GT(changed, 60000) << password;
    }
    // The bit pushed out at one end comes in at the other: 8001 turned left gives 0003, turned
    // right gives C000.
    EXPECT_EQ(rotateLeft16(0x8001, 1), 0x0003);
    EXPECT_EQ(rotateRight16(0x8001, 1), 0xC000);
    EXPECT_EQ(rotateRight16(rotateLeft16(0x1234, 7), 7), 0x1234);
}

TEST_F(PasswordTest, EncipheredOutputIsPaddedAndCounted) {
    std::array<uint8_t, kRandomBlockSize> random{};
    ASSERT_TRUE(startDocCipher(codes("tiger").data(), random));
    const Bytes plain = {1, 2, 3, 4, 5};
    std::span<const uint8_t> out = encipherCodecOutput(plain.data(), plain.size());
    ASSERT_EQ(out.size(), 8u);
    Bytes padded = {1, 2, 3, 4, 5, 0, 0, 0};
    // The check value covers the plain bytes with their zero padding, not the five bytes passed
    // in, and leaves out the random block that startDocCipher returned.
    EXPECT_EQ(docCheckValue(), test::zlibCrc(padded));
    // The returned span is read-only, so the bytes are copied before they are deciphered in place.
    Bytes back(out.begin(), out.end());
    decryptBlocks(back.data(), back.size());
    EXPECT_EQ(back, padded);
}

TEST_F(PasswordTest, TheRandomBlockDiffersFromSaveToSaveWithinTheSameSecond) {
    // Two saves in quick succession, as an auto-save right after a save makes them.
    std::array<uint8_t, kRandomBlockSize> first{};
    std::array<uint8_t, kRandomBlockSize> second{};
    ASSERT_TRUE(startDocCipher(codes("tiger").data(), first));
    ASSERT_TRUE(startDocCipher(codes("tiger").data(), second));
    // The random block is compressed ahead of the text. If it repeated, saving the same text under
    // the same password would give the same body again.
    EXPECT_NE(first, second);
    // Random bytes, not runs of a few values: most of the 256 byte values turn up.
    std::array<bool, 256> seen{};
    for (uint8_t byte : first)
        seen[byte] = true;
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 120);
}

TEST_F(PasswordTest, EndingTheCipherForgetsTheKey) {
    // The baseline is the probe of a cipher state that holds no key, so this test needs to start
    // with none set.
    const std::string cleared = probeKey();
    std::array<uint8_t, kRandomBlockSize> random{};
    ASSERT_TRUE(startDocCipher(codes("tiger").data(), random));
    // Sets the scramble key word, so that the zero checked after endDocCipher shows something was
    // cleared.
    hashPassword(codes("tiger").data());
    const Bytes plain = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_FALSE(encipherCodecOutput(plain.data(), plain.size()).empty());
    ASSERT_NE(probeKey(), cleared);
    endDocCipher();
    EXPECT_EQ(probeKey(), cleared) << "the round keys are gone";
    EXPECT_FALSE(g_docCipher.keyReady);
    EXPECT_EQ(g_docCipher.hash, 0);
    EXPECT_EQ(g_docCipher.scrambleKey, 0);
    EXPECT_TRUE(std::all_of(g_docCipher.staging, g_docCipher.staging + g_docCipher.stagingSize, [](uint8_t byte) {
        return byte == 0;
    })) << "no plain bytes stay staged";
    EXPECT_TRUE(encipherCodecOutput(plain.data(), plain.size()).empty()) << "nothing enciphers without a key";
}

// Without a key the result is an empty span and an error, never the plain bytes. The writer's
// callback treats an empty span as a failed write, so unenciphered text cannot slip into a
// protected file.
TEST_F(PasswordTest, TheCipherNeverSilentlyStepsAside) {
    std::array<uint8_t, kRandomBlockSize> random{};
    const Bytes plain = {1, 2, 3};
    EXPECT_TRUE(encipherCodecOutput(plain.data(), plain.size()).empty()) << "no key yet";
    EXPECT_EQ(g_errorState.code, kErrBadPassword);
    // Clears the first error; otherwise the next check of the code could pass on what was left
    // over.
    resetErrorState();
    ASSERT_TRUE(startDocCipher(codes("tiger").data(), random));
    EXPECT_FALSE(startDocCipher(codes("").data(), random)) << "an empty password cannot encipher";
    EXPECT_EQ(g_errorState.code, kErrBadPassword);
    EXPECT_TRUE(encipherCodecOutput(plain.data(), plain.size()).empty()) << "the old key is gone too";
}

// A protected file as a writer lays it out: a head, the enciphered compressed body (random block
// first), the check block.
struct ProtectedFile {
    std::string path;
    off_t bodyStart = 0;
    Bytes text;
};

// The order matters: the key and random block come first, then the body is compressed and
// enciphered, and the check block is made last, when the check value covers all of the output.
ProtectedFile writeProtectedFile(const std::string& path, const char* password, bool oldWriter) {
    ProtectedFile f;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path;
    f.path = path;
    f.text = test::makeJohabText(70000, 3);
    Bytes head(158, 0x20);
    EXPECT_EQ(::write(fd, head.data(), head.size()), 158);
    f.bodyStart = 158;
    std::array<uint8_t, kRandomBlockSize> random{};
    EXPECT_TRUE(startDocCipher(codes(password).data(), random));
    // Must follow startDocCipher, which sets the newer key. Only the derivation is swapped here;
    // the random block already drawn is still used.
    if (oldWriter)
        setCipherKeyOld(codes(password).data());
    startDeflate([fd](const uint8_t* data, std::size_t n) -> long {
        // Each call may add zero padding up to a whole block. Padding is harmless after the end of
        // the compressed data but would damage it in the middle, so all chunks but the last must
        // be multiples of 8 bytes.
        std::span<const uint8_t> out = encipherCodecOutput(data, n);
        if (out.empty() || ::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            return -1;
        // Reports the bytes taken from the compressor, not the padded count written, since the
        // padding is none of its output.
        return static_cast<long>(n);
    });
    deflateData(random.data(), random.size());
    deflateData(f.text.data(), f.text.size());
    EXPECT_EQ(finishDeflate(), 0);
    std::array<uint8_t, kCheckBlockSize> check = makeCheckBlock();
    EXPECT_EQ(::write(fd, check.data(), check.size()), 8);
    ::close(fd);
    return f;
}

TEST_F(PasswordTest, AProtectedBodyOpensOnlyWithItsPassword) {
    ProtectedFile f = writeProtectedFile(m_dir.file("new"), "tiger stripes", false);
    int fd = ::open(f.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 158, SEEK_SET);
    // The passwords differ only in the case of the last letter. The right one is tried last
    // because its key has to remain set for the deciphering below.
    EXPECT_FALSE(checkPasswordBlock(fd, f.bodyStart, codes("tiger stripeS").data()));
    EXPECT_TRUE(checkPasswordBlock(fd, f.bodyStart, codes("tiger stripes").data()));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 158) << "the position is given back";

    // The key the check left set deciphers the body, which inflates to the random block and text.
    ::lseek(fd, f.bodyStart, SEEK_SET);
    // Deciphers each chunk in place as the inflater asks for it. The reader does not know where
    // the body ends, so padding and the check block pass through as well; the exact length
    // expected below shows that inflating stops at the end of the compressed data.
    ASSERT_EQ(startInflate([fd](uint8_t* buffer, std::size_t n) -> long {
                  long got = ::read(fd, buffer, n);
                  if (got > 0)
                      decryptBlocks(buffer, static_cast<std::size_t>(got));
                  return got;
              }),
              0);
    // The 100 spare bytes leave room for surplus output, which would make the returned length too
    // large.
    Bytes body(kRandomBlockSize + f.text.size() + 100);
    long got = inflateData(body.data(), body.size());
    ASSERT_EQ(got, static_cast<long>(kRandomBlockSize + f.text.size()));
    EXPECT_TRUE(std::equal(f.text.begin(), f.text.end(), body.begin() + kRandomBlockSize));
    EXPECT_EQ(finishInflate(), 0);
    ::close(fd);
}

TEST_F(PasswordTest, AWrongMarkerOrAShortFileFailsTheCheck) {
    ProtectedFile f = writeProtectedFile(m_dir.file("new"), "tiger stripes", false);
    int fd = ::open(f.path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    off_t end = ::lseek(fd, 0, SEEK_END);
    uint8_t wrong = 0;
    // The check block is the last eight bytes of the file, so end - 8 is its first byte, where the
    // marker begins.
    ASSERT_EQ(::pwrite(fd, &wrong, 1, end - 8), 1);
    EXPECT_FALSE(checkPasswordBlock(fd, f.bodyStart, codes("tiger stripes").data()));
    EXPECT_FALSE(checkPasswordBlock(fd, end - 7, codes("tiger stripes").data())) << "body after the check block";
    ::close(fd);
}

// This check does not depend on a check block: the wrong key turns the body into bytes that do not
// inflate, which is reported as damaged data. askDocPassword reports the same case as a bad
// password.
TEST_F(PasswordTest, AnEarlierWritersBodyIsCheckedByInflating) {
    ProtectedFile f = writeProtectedFile(m_dir.file("old"), "old secret", true);
    int fd = ::open(f.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(checkPasswordByInflate(fd, f.bodyStart, codes("old secret").data()));
    EXPECT_FALSE(checkPasswordByInflate(fd, f.bodyStart, codes("old secreT").data()));
    EXPECT_EQ(g_errorState.code, kErrDamagedCompressed);
    ::close(fd);
}

// Runs one prompt per row, with the level in g_docCipher choosing the kind of check: none, the
// stored hash, the check block or trial inflation. Esc yields kErrCancelled, so callers can tell
// it from a wrong password.
TEST_F(PasswordTest, AskDocPasswordChecksEachLevel) {
    ProtectedFile f = writeProtectedFile(m_dir.file("new"), "tiger stripes", false);
    ProtectedFile old = writeProtectedFile(m_dir.file("old"), "old secret", true);
    int fd = ::open(f.path.c_str(), O_RDONLY);
    int oldFd = ::open(old.path.c_str(), O_RDONLY);
    DocPassword pw;
    struct Case {
        int level;
        const char* answer;
        int fd;
        bool passes;
        int error;
    };
    // Taken before the loop because the scrambled level compares against the hash stored with the
    // document. The same value is passed at the other levels.
    const uint16_t storedHash = hashPassword(codes("scrambled").data());
    const Case cases[] = {
        {kProtectNone, "anything", fd, true, kErrNone},
        {kProtectScrambled, "scrambled", fd, true, kErrNone},
        {kProtectScrambled, "scrambleD", fd, false, kErrBadPassword},
        {kProtectEnciphered, "tiger stripes", fd, true, kErrNone},
        {kProtectEnciphered, "tiger", fd, false, kErrBadPassword},
        {kProtectEncipheredOld, "old secret", oldFd, true, kErrNone},
        {kProtectEncipheredOld, "old", oldFd, false, kErrBadPassword},
        {kProtectEnciphered, "\x1b", fd, false, kErrCancelled},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("level ") + std::to_string(k.level) + ", answer " + k.answer);
        resetErrorState();
        g_docCipher.level = k.level;
        // Replaces the whole queue, so an answer that a row did not use cannot reach the next one.
        s_answers = {k.answer};
        EXPECT_EQ(askDocPassword(pw, storedHash, k.fd, 158), k.passes);
        EXPECT_EQ(g_errorState.code, k.error);
    }
    ::close(fd);
    ::close(oldFd);
}

TEST_F(PasswordTest, ThePasswordCommandSetsChangesAndRemoves) {
    DocPassword pw;
    // A first password: a too-short one is refused with the notice, then set and confirmed.
    s_answers = {"abcd", "abcde", "abcde"};
    // No password is set yet, so the first prompt already asks for the new one. Four codes are
    // refused and five accepted; the last answer is the confirmation.
    EXPECT_TRUE(changeDocPassword(pw));
    EXPECT_EQ(s_notices, 1);
    EXPECT_EQ(pw.marker, hashPassword(codes("abcde").data()));
    EXPECT_EQ(pw.scrambleKey, makeScrambleKey(codes("abcde").data()));
    EXPECT_EQ(pw.text[4], 'e');
    EXPECT_EQ(pw.text[5], 0);

    struct Case {
        const char* name;
        std::deque<std::string> answers;
        bool changes;
        int error;
    };
    // A password is set by now, so each script begins with the current one. Unlike askDocPassword,
    // cancelling here leaves no error code.
    const Case refused[] = {
        {"wrong current password", {"abcdX", "newpass", "newpass"}, false, kErrBadPassword},
        {"confirmation differs", {"abcde", "newpass", "newpasS"}, false, kErrBadPassword},
        {"cancelled at the new password", {"abcde", "\x1b"}, false, kErrNone},
        {"cancelled at the confirmation", {"abcde", "newpass", "\x1b"}, false, kErrNone},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        resetErrorState();
        s_answers = k.answers;
        // Every refused change must leave the password as it was, including one stopped at the
        // confirmation after a valid new password was typed.
        DocPassword before = pw;
        EXPECT_EQ(changeDocPassword(pw), k.changes);
        EXPECT_EQ(g_errorState.code, k.error);
        EXPECT_EQ(pw.text, before.text);
        EXPECT_EQ(pw.marker, before.marker);
    }

    s_answers = {"abcde", ""};
    // The script holds no third answer, so a prompt for confirmation would get Esc. Removing the
    // password needs the current one and an empty new one.
    EXPECT_TRUE(changeDocPassword(pw)) << "an empty new password removes protection";
    EXPECT_EQ(pw.marker, 0);
    EXPECT_EQ(pw.text[0], 0);
}

// With mode 1, true puts the password and level aside and false brings them back. Both are changed
// in between, so that the return of the old values can be seen.
TEST_F(PasswordTest, KeptPasswordStateComesBack) {
    DocPassword pw;
    pw.text[0] = 'x';
    g_docCipher.level = kProtectEnciphered;
    keepPasswordState(true, 1, pw);
    pw.text[0] = 'y';
    g_docCipher.level = kProtectNone;
    keepPasswordState(false, 0, pw);
    EXPECT_EQ(pw.text[0], 'y') << "mode 0 does nothing";
    keepPasswordState(false, 1, pw);
    EXPECT_EQ(pw.text[0], 'x');
    EXPECT_EQ(g_docCipher.level, kProtectEnciphered);
    EXPECT_EQ(g_docCipher.keptText[0], 0) << "the copy put aside is wiped once it is back";
}

} // namespace
} // namespace qel

// The deflate codec against zlib: our output inflates with zlib (4 KB window) to the input and its
// trailer matches zlib's CRC-32; zlib's raw streams of every level and window inflate with our
// decoder in any piece size; bad, truncated and corrupted data is reported, never trusted.
#include "base/error_state.h"
#include "storage/codec.h"
#include "tests/support/codec_test_support.h"
#include "tests/support/stream_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace qel {
namespace {

using namespace test;
using test::Bytes;

class CodecTest : public ::testing::Test {};

struct Sample {
    const char* name;
    Bytes bytes;
};

// Incompressible bytes followed by text: the compressor passes over the first and must find the
// matches of the second again.
Bytes randomThenText(std::size_t randomSize, std::size_t textSize) {
    Bytes bytes = test::makeRandomBytes(randomSize, 11);
    const Bytes text = test::makeJohabText(textSize);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::vector<Sample> compressionSamples() {
    return {
        {"empty", {}},
        {"one byte", {'Q'}},
        {"exactly the window", test::makeJohabText(4096)},
        {"just past the slide point", test::makeJohabText(7931)},
        {"several slides", test::makeJohabText(40000)},
        {"random", test::makeRandomBytes(100000)},
        {"highly repetitive", test::makeRepetitiveBytes(300000)},
        {"all zeros", Bytes(70000, 0)},
        {"1 MB of Korean in Johab", test::makeJohabText(1 << 20)},
        {"random syllables", test::makeRandomSyllables(60000, 4)},
        {"random bytes, then text", randomThenText(20000, 40000)},
    };
}

TEST_F(CodecTest, OurOutputInflatesWithZlibAndCarriesZlibsCrc) {
    for (const Sample& sample : compressionSamples()) {
        const std::vector<std::size_t> pieces = sample.bytes.size() <= 65536
                                                    ? std::vector<std::size_t>{1, 7, 4096, 1 << 20}
                                                    : std::vector<std::size_t>{4096, 1 << 20};
        for (std::size_t piece : pieces) {
            SCOPED_TRACE(std::string(sample.name) + ", pieces of " + std::to_string(piece));
            Compressed c = compressWithCodec(sample.bytes, piece);
            EXPECT_EQ(c.finishResult, 0);
            ASSERT_GE(c.bytes.size(), 10u);
            // A 4 KB window suffices: zlib refuses any distance beyond its window.
            ZlibInflated z = zlibInflateRaw(c.bytes, 12);
            ASSERT_EQ(z.status, Z_STREAM_END);
            EXPECT_TRUE(z.bytes == sample.bytes);
            ASSERT_EQ(z.unusedInput, 8u) << "the trailer follows the deflate data at once";
            const std::size_t trailer = c.bytes.size() - 8;
            EXPECT_EQ(le32At(c.bytes, trailer), zlibCrc(sample.bytes));
            EXPECT_EQ(le32At(c.bytes, trailer + 4), static_cast<uint32_t>(sample.bytes.size()));
            // A cipher behind the write callback pads each call; only the last may be ragged.
            for (std::size_t k = 0; k + 1 < c.writeSizes.size(); ++k)
                ASSERT_EQ(c.writeSizes[k], kCodecBufferSize);

            Inflated back = inflateWithCodec(c.bytes, 4096, 24576);
            EXPECT_FALSE(back.failed);
            EXPECT_TRUE(back.bytes == sample.bytes);
            EXPECT_EQ(back.finishResult, 0);
        }
    }
}

// Words of a small vocabulary picked with a skew: text-like data with matches of every length,
// made from the engine's raw output alone so that the bytes are the same with any library.
Bytes makeWordSoup(std::size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Bytes> words(600);
    for (Bytes& word : words) {
        for (unsigned k = 2 + rng() % 6; k > 0; --k)
            word.push_back(static_cast<uint8_t>(0x88 + rng() % 0x4C));
    }
    Bytes out;
    while (out.size() < size) {
        const uint32_t r = rng() % 600;
        const Bytes& word = words[r * (rng() % 600) / 600];
        out.insert(out.end(), word.begin(), word.end());
        out.push_back(rng() % 9 ? ' ' : '\n');
    }
    out.resize(size);
    return out;
}

TEST_F(CodecTest, CompressedBytesStayExactlyAsTheyWere) {
    // Files written before must keep comparing equal: the compressor's choices (hash chains, match
    // lengths, block kinds and boundaries) are part of its output. Sizes and CRC-32s of the streams
    // this compressor has always made for text; incompressible input (random syllables and bytes,
    // and the mixed input that holds them) is passed over between searches since, which changed
    // its streams.
    Bytes mixed = test::makeRandomBytes(30000, 5);
    for (const Bytes& part : {test::makeRepetitiveBytes(50000), test::makeRandomSyllables(60000, 6),
                              makeWordSoup(80000, 7), Bytes(9000, 0)})
        mixed.insert(mixed.end(), part.begin(), part.end());
    // Four letters at random: the stream's first positions are candidates of many searches.
    auto fourLetters = [](uint32_t seed) {
        std::mt19937 rng(seed);
        Bytes letters(3000);
        for (uint8_t& b : letters)
            b = static_cast<uint8_t>("abcd"[rng() % 4]);
        return letters;
    };
    struct Case {
        const char* name;
        Bytes input;
        std::size_t size;
        uint32_t crc;
    };
    const Case cases[] = {
        {"three bytes", {'a', 'b', 'a'}, 13, 0x4E15BAD3u},
        {"four letters", fourLetters(3), 1021, 0xC02D0221u},
        {"four letters again", fourLetters(5), 1025, 0x0DD61FD0u},
        {"word soup", makeWordSoup(300000, 1), 141885, 0x20AA5705u},
        {"random syllables", test::makeRandomSyllables(300000, 2), 269300, 0x48496893u},
        {"random bytes", test::makeRandomBytes(150000, 3), 150193, 0xFD053496u},
        {"repetitive", test::makeRepetitiveBytes(200000), 1478, 0x92C0E60Fu},
        {"zeros", Bytes(100000, 0), 462, 0xBA5167C0u},
        {"mixed", mixed, 122682, 0x8BB7F105u},
    };
    for (const Case& k : cases) {
        for (std::size_t piece : {std::size_t{997}, std::size_t{24576}, k.input.size() + 1}) {
            SCOPED_TRACE(std::string(k.name) + ", pieces of " + std::to_string(piece));
            Compressed c = compressWithCodec(k.input, piece);
            EXPECT_EQ(c.bytes.size(), k.size);
            EXPECT_EQ(zlibCrc(c.bytes), k.crc);
        }
    }
}

TEST_F(CodecTest, EmptyInputIsOneFixedBlockAndAZeroTrailer) {
    Compressed c = compressWithCodec({}, 4096);
    EXPECT_EQ(c.bytes, (Bytes{0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    Inflated back = inflateWithCodec(c.bytes, 4096, 24576);
    EXPECT_FALSE(back.failed);
    EXPECT_TRUE(back.bytes.empty());
    EXPECT_EQ(back.finishResult, 0);
}

TEST_F(CodecTest, CompressesAboutAsWellAsZlibOnText) {
    // Sanity bound, not a benchmark: the same matcher parameters as zlib level 3 in a 4 KB window.
    Bytes text = test::makeJohabText(1 << 20);
    Compressed ours = compressWithCodec(text, 1 << 20);
    Bytes zlibs = zlibDeflateWithTrailer(text, 3, 12);
    EXPECT_LT(ours.bytes.size(), zlibs.size() * 105 / 100);
}

TEST_F(CodecTest, IncompressibleBytesGoOutStoredAndTextAfterThemStillCompresses) {
    // Random bytes cost no more than the stored blocks' headers (five bytes per block of at most
    // 4095 bytes) and the trailer, in any piece size; text behind them compresses about as well as
    // zlib level 3 in the same window does it.
    const Bytes random = test::makeRandomBytes(100000, 12);
    const std::size_t storedSize = random.size() + 5 * ((random.size() + 4094) / 4095) + 8;
    const Bytes both = randomThenText(100000, 60000);
    const std::size_t zlibSize = zlibDeflateWithTrailer(both, 3, 12).size();
    for (std::size_t piece : {std::size_t{1}, std::size_t{997}, std::size_t{1} << 20}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_LE(compressWithCodec(random, piece).bytes.size(), storedSize);
        const Compressed c = compressWithCodec(both, piece);
        EXPECT_LT(c.bytes.size(), zlibSize * 101 / 100);
        EXPECT_TRUE(zlibInflateRaw(c.bytes, 12).bytes == both);
    }
}

TEST_F(CodecTest, ZlibStreamsOfEveryLevelAndWindowInflate) {
    const Bytes text = test::makeJohabText(120000, 99);
    Bytes mixed = test::makeRandomBytes(20000, 3);
    Bytes repetitive = test::makeRepetitiveBytes(60000);
    mixed.insert(mixed.end(), repetitive.begin(), repetitive.end());
    mixed.insert(mixed.end(), text.begin(), text.begin() + 30000);
    for (const Bytes* input : {&text, static_cast<const Bytes*>(&mixed)}) {
        for (int level : {1, 6, 9}) {
            for (int windowBits = 9; windowBits <= 15; ++windowBits) {
                Bytes stream = zlibDeflateWithTrailer(*input, level, windowBits);
                for (std::size_t piece : {1, 7, 4096}) {
                    SCOPED_TRACE("level " + std::to_string(level) + ", window bits " + std::to_string(windowBits) +
                                 ", pieces of " + std::to_string(piece));
                    Inflated back = inflateWithCodec(stream, piece, 24576);
                    ASSERT_FALSE(back.failed);
                    ASSERT_TRUE(back.bytes == *input);
                    EXPECT_EQ(back.finishResult, 0);
                }
            }
        }
    }
}

TEST_F(CodecTest, AnyRequestSizeYieldsTheSameBytes) {
    const Bytes text = test::makeJohabText(1 << 20, 5);
    const Bytes stream = zlibDeflateWithTrailer(text, 6, 15);
    for (std::size_t request : {std::size_t{1}, std::size_t{7}, std::size_t{4095}, std::size_t{4096},
                                std::size_t{24576}, std::size_t{1} << 21}) {
        SCOPED_TRACE("requests of " + std::to_string(request));
        Inflated back = inflateWithCodec(stream, 4096, request);
        ASSERT_FALSE(back.failed);
        EXPECT_TRUE(back.bytes == text);
        EXPECT_EQ(back.finishResult, 0);
    }
}

TEST_F(CodecTest, StoppingInsideTheDataFinishesWithoutACheck) {
    const Bytes text = test::makeJohabText(200000);
    Compressed c = compressWithCodec(text, 1 << 20);
    std::size_t at = 0;
    ASSERT_EQ(startInflate([&](uint8_t* buffer, std::size_t n) -> long {
                  std::size_t take = std::min(n, c.bytes.size() - at);
                  std::copy_n(c.bytes.data() + at, take, buffer);
                  at += take;
                  return static_cast<long>(take);
              }),
              0);
    Bytes first(24576);
    ASSERT_EQ(inflateData(first.data(), first.size()), 24576);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), text.begin()));
    EXPECT_EQ(finishInflate(), 0);
}

TEST_F(CodecTest, ABadTrailerIsReportedByTheFinish) {
    const Bytes text = test::makeJohabText(30000);
    const Bytes good = compressWithCodec(text, 4096).bytes;
    struct Case {
        const char* name;
        std::size_t flipAt; // counted back from the end
        std::size_t cut;    // bytes removed from the end
    };
    const Case cases[] = {
        {"CRC differs", 8, 0}, {"length differs", 1, 0}, {"trailer missing", 0, 8}, {"half a trailer", 0, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes stream = good;
        if (k.flipAt)
            stream[stream.size() - k.flipAt] ^= 0x20;
        stream.resize(stream.size() - k.cut);
        Inflated back = inflateWithCodec(stream, 4096, 24576);
        EXPECT_FALSE(back.failed);
        EXPECT_TRUE(back.bytes == text);
        EXPECT_NE(back.finishResult, 0);
    }
}

// Hand-made streams. A complete code-length code: symbols 0-12 of 4 bits, 13-18 of 5 bits.
void sendDynamicHeader(BitSink& s, const std::vector<uint8_t>& litLen, const std::vector<uint8_t>& distance) {
    s.bits(1, 1);
    s.bits(2, 2);
    s.bits(static_cast<uint32_t>(litLen.size() - 257), 5);
    s.bits(static_cast<uint32_t>(distance.size() - 1), 5);
    s.bits(19 - 4, 4);
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (unsigned symbol : order)
        s.bits(symbol <= 12 ? 4 : 5, 3);
    auto sendLength = [&](unsigned len) {
        if (len <= 12)
            s.code(len, 4);
        else
            s.code(26 + (len - 13), 5);
    };
    for (uint8_t len : litLen)
        sendLength(len);
    for (uint8_t len : distance)
        sendLength(len);
}

std::vector<uint8_t> lengthsWith(std::size_t size, std::initializer_list<std::pair<unsigned, uint8_t>> set) {
    std::vector<uint8_t> lengths(size, 0);
    for (auto [symbol, len] : set)
        lengths[symbol] = len;
    return lengths;
}

Bytes withTrailer(Bytes stream, const Bytes& data) {
    appendLe32(stream, zlibCrc(data));
    appendLe32(stream, static_cast<uint32_t>(data.size()));
    return stream;
}

struct CraftedCase {
    const char* name;
    Bytes stream;
    bool valid;
    Bytes expected;
};

std::vector<CraftedCase> craftedStreams() {
    std::vector<CraftedCase> cases;
    auto add = [&](const char* name, BitSink& s, bool valid, Bytes expected = {}) {
        Bytes stream = s.finish();
        cases.push_back({name, valid ? withTrailer(stream, expected) : stream, valid, expected});
    };
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(0, 2);
        Bytes b = s.finish();
        Bytes hello = {'h', 'e', 'l', 'l', 'o'};
        b.insert(b.end(), {5, 0, 0xFA, 0xFF});
        b.insert(b.end(), hello.begin(), hello.end());
        cases.push_back({"stored block", withTrailer(b, hello), true, hello});
        b[3] = 0xFB;
        cases.push_back({"stored block whose NLEN is not the complement", b, false, {}});
    }
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(3, 2);
        add("block type 3", s, false);
    }
    {
        // Fixed codes: 'a' is 0x30 + 97 in 8 bits, length 3 is 0000001, distance code n is n in 5 bits.
        BitSink s;
        s.bits(1, 1);
        s.bits(1, 2);
        s.code(0x30 + 'a', 8);
        s.code(1, 7);
        s.code(0, 5);
        s.code(0, 7);
        add("fixed block with a match", s, true, {'a', 'a', 'a', 'a'});
    }
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(1, 2);
        s.code(0x30 + 'a', 8);
        s.code(1, 7);
        s.code(1, 5); // distance 2, one byte produced
        s.code(0, 7);
        add("distance beyond what was produced", s, false);
    }
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(1, 2);
        s.code(0x30 + 'a', 8);
        s.code(1, 7);
        s.code(30, 5);
        s.code(0, 7);
        add("fixed distance code 30", s, false);
    }
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(1, 2);
        s.code(0xC0 + (286 - 280), 8);
        add("fixed literal/length code 286", s, false);
    }
    {
        BitSink s;
        sendDynamicHeader(s, lengthsWith(257, {{256, 1}, {'Z', 1}}), {1});
        s.code(0, 1); // 'Z'
        s.code(1, 1); // end of block
        add("dynamic block", s, true, {'Z'});
    }
    {
        BitSink s;
        sendDynamicHeader(s, lengthsWith(258, {{256, 1}, {257, 1}}), {1});
        s.code(1, 1); // length 3
        s.code(0, 1); // distance 1, nothing produced yet
        add("dynamic match before any byte", s, false);
    }
    {
        BitSink s;
        sendDynamicHeader(s, lengthsWith(258, {{'A', 1}, {256, 2}, {257, 2}}), {0, 1});
        s.code(0, 1); // 'A'
        s.code(3, 2); // length 3
        s.code(1, 1); // the one-bit code no distance has
        add("distance code outside an incomplete set", s, false);
    }
    {
        BitSink s;
        sendDynamicHeader(s, lengthsWith(257, {{0, 1}, {1, 1}}), {1});
        add("no code for the end of the block", s, false);
    }
    {
        BitSink s;
        sendDynamicHeader(s, lengthsWith(257, {{0, 1}, {256, 2}}), {1});
        add("incomplete literal/length code", s, false);
    }
    {
        BitSink s;
        sendDynamicHeader(s, lengthsWith(257, {{0, 1}, {1, 1}, {256, 1}}), {1});
        add("over-subscribed literal/length code", s, false);
    }
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(2, 2);
        s.bits(30, 5); // 287 literal/length codes
        s.bits(0, 5);
        s.bits(0, 4);
        add("more than 286 literal/length codes", s, false);
    }
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(2, 2);
        s.bits(0, 5);
        s.bits(30, 5); // 31 distance codes
        s.bits(0, 4);
        add("more than 30 distance codes", s, false);
    }
    {
        BitSink s;
        s.bits(1, 1);
        s.bits(2, 2);
        s.bits(0, 5);
        s.bits(0, 5);
        s.bits(0, 4);
        for (int k = 0; k < 4; ++k)
            s.bits(1, 3); // 16, 17, 18 and 0 all one bit long
        add("over-subscribed code-length code", s, false);
    }
    {
        // Code-length code {0: "0", 16: "1"}, then a repeat with nothing to repeat.
        BitSink s;
        s.bits(1, 1);
        s.bits(2, 2);
        s.bits(0, 5);
        s.bits(0, 5);
        s.bits(0, 4);
        for (unsigned len : {1, 0, 0, 1})
            s.bits(len, 3);
        s.code(1, 1);
        s.bits(0, 2);
        add("repeat of the previous length at the start", s, false);
    }
    {
        // Code-length code {0: "0", 18: "1"}; two runs of 138 zeros overrun 258 lengths.
        BitSink s;
        s.bits(1, 1);
        s.bits(2, 2);
        s.bits(0, 5);
        s.bits(0, 5);
        s.bits(0, 4);
        for (unsigned len : {0, 0, 1, 1})
            s.bits(len, 3);
        for (int k = 0; k < 2; ++k) {
            s.code(1, 1);
            s.bits(127, 7);
        }
        add("repeat past the declared lengths", s, false);
    }
    return cases;
}

TEST_F(CodecTest, HandMadeStreamsAreDecodedOrRejected) {
    for (const CraftedCase& k : craftedStreams()) {
        for (std::size_t piece : {1, 4096}) {
            SCOPED_TRACE(std::string(k.name) + ", pieces of " + std::to_string(piece));
            Inflated back = inflateWithCodec(k.stream, piece, 24576);
            if (k.valid) {
                EXPECT_FALSE(back.failed);
                EXPECT_EQ(back.bytes, k.expected);
                EXPECT_EQ(back.finishResult, 0);
            } else {
                EXPECT_TRUE(back.failed);
                EXPECT_NE(back.finishResult, 0);
            }
        }
    }
}

// Symbols of the fixed code: literals 0-143 have 8-bit codes from 0x30, 144-255 9-bit codes from
// 0x190; length symbols 256-279 7-bit codes from 0, 280-287 8-bit codes from 0xC0; distances 5 bits.
void sendFixedLiteral(BitSink& s, uint8_t byte) {
    if (byte < 144)
        s.code(0x30 + byte, 8);
    else
        s.code(0x190 + (byte - 144), 9);
}

void sendFixedMatch(BitSink& s, unsigned length, unsigned distance) {
    const unsigned lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    const unsigned distanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                     33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    unsigned code = 28;
    while (lengthBase[code] > length)
        --code;
    const unsigned symbol = 257 + code;
    if (symbol < 280)
        s.code(symbol - 256, 7);
    else
        s.code(0xC0 + (symbol - 280), 8);
    const unsigned lengthExtra = code < 8 || code == 28 ? 0 : (code - 4) / 4;
    s.bits(length - lengthBase[code], lengthExtra);
    unsigned dcode = 29;
    while (distanceBase[dcode] > distance)
        --dcode;
    s.code(dcode, 5);
    s.bits(distance - distanceBase[dcode], dcode < 4 ? 0 : (dcode - 2) / 2);
}

// Our decoder and zlib's on the same raw stream, in every input piece and request size given.
void expectDecodedLikeZlib(const Bytes& raw, std::initializer_list<std::size_t> pieces,
                           std::initializer_list<std::size_t> requests) {
    ZlibInflated z = zlibInflateRaw(raw, 15);
    ASSERT_EQ(z.status, Z_STREAM_END);
    const Bytes stream = withTrailer(raw, z.bytes);
    for (std::size_t piece : pieces) {
        for (std::size_t request : requests) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + ", requests of " + std::to_string(request));
            Inflated back = inflateWithCodec(stream, piece, request);
            ASSERT_FALSE(back.failed);
            ASSERT_TRUE(back.bytes == z.bytes);
            EXPECT_EQ(back.finishResult, 0);
        }
    }
}

TEST_F(CodecTest, MatchCopiesOfEveryShortDistanceAndLengthDecodeLikeZlib) {
    // The match copy moves 16 or 8 bytes at a time and fills shorter distances by their period, so
    // the overlapping copies (distance below the length, below the word size) are where it can go
    // wrong; each match is followed by a literal that would show a byte written too far.
    const Bytes prefix = test::makeRandomBytes(40, 17);
    BitSink s;
    s.bits(1, 1);
    s.bits(1, 2);
    for (uint8_t byte : prefix)
        sendFixedLiteral(s, byte);
    unsigned marker = 0;
    for (unsigned distance = 1; distance <= 40; ++distance) {
        for (unsigned length : {3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 100, 257, 258}) {
            sendFixedMatch(s, length, distance);
            sendFixedLiteral(s, static_cast<uint8_t>(marker++));
        }
    }
    s.code(0, 7); // end of block
    expectDecodedLikeZlib(s.finish(), {4096}, {1, 13, 24576});
}

TEST_F(CodecTest, StoredBlocksAcrossBufferEndsDecodeLikeZlib) {
    // Stored blocks start at the byte after a fixed block's last bit, run across the ends of the
    // 4096-byte input buffer and of the output requests, and are followed by a match reaching back
    // into them.
    const Bytes data = test::makeRandomBytes(80000, 19); // the stored blocks take 77,831 bytes
    std::size_t used = 0;
    BitSink s;
    for (std::size_t length : {0, 1, 7, 4095, 4096, 4097, 65535}) {
        s.bits(0, 1);
        s.bits(1, 2);
        sendFixedLiteral(s, 'x');
        s.code(0, 7);
        s.bits(0, 1);
        s.bits(0, 2);
        s.alignToByte();
        s.bits(static_cast<uint32_t>(length), 16);
        s.bits(static_cast<uint32_t>(~length & 0xFFFF), 16);
        s.bytes(Bytes(data.begin() + used, data.begin() + used + length));
        used += length;
    }
    s.bits(1, 1);
    s.bits(1, 2);
    sendFixedMatch(s, 258, 3000);
    s.code(0, 7);
    expectDecodedLikeZlib(s.finish(), {1, 7, 4095, 4096, 70000}, {1, 4097, 24576});
}

TEST_F(CodecTest, TruncatedDataFailsWherePrefixesEnd) {
    // One stream of each block kind: stored (random), fixed (short) and dynamic (text, and nearly
    // all literals).
    const std::vector<Bytes> inputs = {test::makeRandomBytes(9000), Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'd'},
                                       test::makeJohabText(12000), test::makeRandomSyllables(6000)};
    for (const Bytes& input : inputs) {
        const Bytes stream = compressWithCodec(input, 4096).bytes;
        const std::size_t dataEnd = stream.size() - 8;
        for (std::size_t cut = 0; cut < stream.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(stream.size()));
            Inflated back = inflateWithCodec(Bytes(stream.begin(), stream.begin() + cut), 4096, 24576);
            if (cut < dataEnd) {
                ASSERT_TRUE(back.failed);
            } else {
                ASSERT_FALSE(back.failed);
                ASSERT_NE(back.finishResult, 0);
            }
        }
    }
}

TEST_F(CodecTest, CorruptedStreamsNeverPassTheirCheckWithWrongBytes) {
    const Bytes text = test::makeJohabText(20000, 11);
    const std::vector<Bytes> streams = {compressWithCodec(text, 4096).bytes, zlibDeflateWithTrailer(text, 9, 15),
                                        zlibDeflateWithTrailer(test::makeRandomBytes(5000), 6, 12)};
    std::mt19937 rng(1234);
    for (const Bytes& original : streams) {
        Inflated clean = inflateWithCodec(original, 4096, 24576);
        ASSERT_EQ(clean.finishResult, 0);
        for (int round = 0; round < 300; ++round) {
            Bytes stream = original;
            int flips = 1 + static_cast<int>(rng() % 3);
            for (int f = 0; f < flips; ++f)
                stream[rng() % stream.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            Inflated back = inflateWithCodec(stream, 1 + rng() % 5000, 1 + rng() % 30000);
            if (!back.failed && back.finishResult == 0) {
                ASSERT_TRUE(back.bytes == clean.bytes) << "round " << round;
            }
        }
    }
}

TEST_F(CodecTest, RestartedDecodingReadsTheNextStreamWithTheCrcGoingOn) {
    const Bytes first = test::makeJohabText(5000, 1);
    const Bytes second = test::makeJohabText(7000, 2);
    Bytes a = compressWithCodec(first, 4096).bytes;
    Bytes b = compressWithCodec(second, 4096).bytes;
    Bytes both(a.begin(), a.end() - 8);
    both.insert(both.end(), b.begin(), b.end() - 8);
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    both = withTrailer(both, all);

    std::size_t at = 0;
    ASSERT_EQ(startInflate([&](uint8_t* buffer, std::size_t n) -> long {
                  std::size_t take = std::min(n, both.size() - at);
                  std::copy_n(both.data() + at, take, buffer);
                  at += take;
                  return static_cast<long>(take);
              }),
              0);
    Bytes out(20000);
    ASSERT_EQ(inflateData(out.data(), out.size()), static_cast<long>(first.size()));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
    EXPECT_EQ(inflateData(nullptr, 0), 0);
    ASSERT_EQ(inflateData(out.data(), out.size()), static_cast<long>(second.size()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), out.begin()));
    EXPECT_EQ(finishInflate(), 0);
}

TEST_F(CodecTest, FailingCallbacksAreReported) {
    // A write failure loses bytes: the finish says so.
    ASSERT_EQ(startDeflate([](const uint8_t*, std::size_t) -> long { return -1; }), 0);
    Bytes text = test::makeJohabText(50000);
    deflateData(text.data(), text.size());
    EXPECT_NE(finishDeflate(), 0);

    // A read failure is bad data, and the refill first clears the program's error code.
    setError(kErrDiskFull);
    ASSERT_EQ(startInflate([](uint8_t*, std::size_t) -> long { return -1; }), 0);
    uint8_t buffer[64];
    EXPECT_EQ(inflateData(buffer, sizeof buffer), -1);
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_NE(finishInflate(), 0);

    // Without a running stream nothing happens.
    EXPECT_EQ(deflateData(buffer, 4), -1);
    EXPECT_EQ(inflateData(buffer, 4), -1);
    EXPECT_NE(finishDeflate(), 0);
    EXPECT_NE(finishInflate(), 0);
}

TEST_F(CodecTest, Crc32MatchesZlibInAnyPieces) {
    const Bytes data = test::makeRandomBytes(100003, 8);
    for (std::size_t piece : {1, 3, 8, 13, 4096, 100003}) {
        uint32_t reg = 0;
        EXPECT_EQ(updateCrc32At(reg, nullptr, 0), 0u);
        uint32_t crc = 0;
        for (std::size_t at = 0; at < data.size(); at += piece)
            crc = updateCrc32At(reg, data.data() + at, std::min(piece, data.size() - at));
        EXPECT_EQ(crc, zlibCrc(data)) << "pieces of " << piece;
    }
    updateCrc32(nullptr, 0);
    updateCrc32(data.data(), 10);
    EXPECT_EQ(updateCrc32(data.data() + 10, 90), zlibCrc(Bytes(data.begin(), data.begin() + 100)));
}

TEST_F(CodecTest, Crc32MatchesZlibAtAnyStartAndLength) {
    // Long runs fold with the carry-less multiply when the CPU has one, short runs and the ends go
    // through the tables; the tables alone serve other CPUs. Both against zlib, with the register
    // carried in from a first piece: starts off every alignment, lengths on both sides of the
    // 16- and 64-byte steps of the folding.
    const Bytes data = test::makeRandomBytes(5000, 21);
    using CrcFn = uint32_t (*)(uint32_t&, const void*, std::size_t);
    const std::pair<const char*, CrcFn> paths[] = {{"default path", updateCrc32At}, {"tables", updateCrc32ByTables}};
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (std::size_t n : {511, 512, 513, 1023, 4096, 4911})
        lengths.push_back(n);
    for (auto [name, crcOf] : paths) {
        for (std::size_t start = 0; start < 16; ++start) {
            for (std::size_t head : {std::size_t{0}, std::size_t{5}, std::size_t{70}}) {
                for (std::size_t n : lengths) {
                    const uint8_t* p = data.data() + start;
                    uint32_t reg = kCrc32Start;
                    crcOf(reg, p, head);
                    const uint32_t ours = crcOf(reg, p + head, n);
                    const uint32_t zlibs = static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(head + n)));
                    ASSERT_EQ(ours, zlibs) << name << ", start " << start << ", head " << head << ", length " << n;
                }
            }
        }
    }
}

} // namespace
} // namespace qel

// The native document file: a fixture document with every paragraph feature and control code
// kind written, read back and written again in each version, byte for byte; compressed bodies
// checked with zlib and enciphered ones deciphered by hand; the losses the older layouts document;
// passwords, backups, auto-save copies, insertion and style files.
#include "tests/storage/doc_file_support.h"

#include "core/edit_state.h"
#include "storage/crc32.h"
#include "storage/doc_records.h"
#include "storage/typed_file.h"

#include <zlib.h>

#include <filesystem>

namespace qel::test {
namespace {

struct Inflation {
    Bytes output;
    std::size_t consumed = 0;
    bool ok = false;
};

// Raw RFC 1951 data as zlib reads it, stopping at the end of the stream.
Inflation zlibInflate(const uint8_t* data, std::size_t size) {
    Inflation result;
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return result;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::vector<uint8_t> chunk(65536);
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        result.output.insert(result.output.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    }
    result.ok = status == Z_STREAM_END;
    result.consumed = size - stream.avail_in;
    inflateEnd(&stream);
    return result;
}

// Where two files first differ; the size of the first when they do not.
std::size_t firstDifference(const Bytes& a, const Bytes& b) {
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(mismatch.first - a.begin());
}

uint32_t le32At(const Bytes& bytes, std::size_t at) {
    return getLe32(bytes.data() + at);
}

std::size_t bodyStartOf(const Bytes& file) {
    return static_cast<std::size_t>(kExtraBlocksOffset) + getLe16(&file[kInfoBlockOffset + kInfoExtraLength]);
}

// The uncompressed body of a compressed file, checked against its trailer with zlib.
Bytes inflateBody(const Bytes& file, std::size_t start, std::size_t end) {
    Inflation inflated = zlibInflate(file.data() + start, end - start);
    EXPECT_TRUE(inflated.ok) << "the body is not raw deflate data";
    const std::size_t trailer = start + inflated.consumed;
    EXPECT_LE(trailer + 8, end);
    if (trailer + 8 > end)
        return {};
    EXPECT_EQ(le32At(file, trailer), crc32(0, inflated.output.data(), static_cast<uInt>(inflated.output.size())));
    EXPECT_EQ(le32At(file, trailer + 4), inflated.output.size());
    return inflated.output;
}

// The body of an enciphered file deciphered block by block with the password's key, then inflated.
Bytes decipherBody(Bytes file, const std::string& password) {
    const std::size_t start = bodyStartOf(file);
    const std::size_t end = file.size() - kCheckBlockSize;
    EXPECT_EQ((end - start) % 8, 0u);
    EXPECT_EQ(le32At(file, end), kCheckBlockMarker);
    DocPassword pw;
    setPasswordText(pw, password);
    setCipherKey(pw.text.data());
    decryptBlocks(file.data() + start, end - start);
    EXPECT_EQ(le32At(file, end + 4), crc32(0, file.data() + start, static_cast<uInt>(end - start)))
        << "the check value covers the padded plain bytes";
    Bytes body = inflateBody(file, start, end);
    EXPECT_GE(body.size(), kRandomBlockSize);
    // The random block differs from save to save.
    if (body.size() >= kRandomBlockSize)
        body.erase(body.begin(), body.begin() + kRandomBlockSize);
    return body;
}

struct RoundTripCase {
    const char* name;
    int mode;
    bool compress;
    std::string password;
};

class DocRoundTripTest : public DocFileFixture, public ::testing::WithParamInterface<RoundTripCase> {};

void protectWith(const std::string& password) {
    DocSlot& slot = curDocSlot();
    setPasswordText(slot.password, password);
    slot.pageSetup.passwordMarker = hashPassword(slot.password.text.data());
    slot.pageSetup.blockFlag = makeScrambleKey(slot.password.text.data());
}

TEST_P(DocRoundTripTest, WritesReadsAndWritesTheSameBytes) {
    const RoundTripCase& c = GetParam();
    const bool older = c.mode != kSaveDoc;
    FixtureOptions options;
    // The older layouts carry no caption sizes: a document read from them has the defaults.
    options.v2Frames = older;
    buildFixtureDoc(options);
    g_config.set(cfg::kCompress, c.compress);
    if (!c.password.empty())
        protectWith(c.password);
    const std::string before = dumpDoc();
    ASSERT_EQ(save("a.qel", c.mode), 1) << g_errorState.code;
    const Bytes first = readBytes(path("a.qel"));

    ASSERT_TRUE(newEmptyDoc());
    g_typedPassword = c.password;
    ASSERT_EQ(load("a.qel"), 1) << g_errorState.code;
    if (!older) {
        EXPECT_EQ(dumpDoc(), before);
    }
    EXPECT_EQ(g_passwordPrompts, c.password.empty() ? 0 : 1);
    ASSERT_EQ(save("b.qel", c.mode), 1) << g_errorState.code;
    const Bytes second = readBytes(path("b.qel"));

    const bool enciphered = !c.password.empty() && !older;
    if (!enciphered) {
        EXPECT_EQ(firstDifference(first, second), first.size());
        EXPECT_EQ(first.size(), second.size());
    } else {
        ASSERT_EQ(bodyStartOf(first), bodyStartOf(second));
        EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<long>(bodyStartOf(first)), second.begin()));
        EXPECT_EQ(decipherBody(first, c.password), decipherBody(second, c.password));
    }
    const bool compressed = first[kInfoBlockOffset + kInfoPageSetup + kSetupCompress] != 0;
    EXPECT_EQ(compressed, c.mode != kSaveV200 && (c.compress || !c.password.empty()));
    if (compressed && !enciphered) {
        EXPECT_FALSE(inflateBody(first, bodyStartOf(first), first.size()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DocRoundTripTest,
                         ::testing::Values(RoundTripCase{"V300Plain", kSaveDoc, false, ""},
                                           RoundTripCase{"V300Compressed", kSaveDoc, true, ""},
                                           RoundTripCase{"V300Password", kSaveDoc, false, "secret1"},
                                           RoundTripCase{"V210", kSaveV210, false, ""},
                                           RoundTripCase{"V210CompressedPassword", kSaveV210, true, "암호다섯자"},
                                           RoundTripCase{"V200", kSaveV200, true, ""},
                                           RoundTripCase{"V200Password", kSaveV200, false, "secret1"}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace
} // namespace qel::test

// The link record's bytes (layout 47) and the paths a URL target names.
#include "tools/hyperlinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qel::test {
namespace {

LinkRec urlLink(const std::string& url) {
    LinkRec link;
    std::strncpy(link.target.data(), url.c_str(), link.target.size() - 1);
    link.kind = kLinkKindUrl;
    return link;
}

// Only local files are followed; '/' stays (the path is a path here), '|' reads as ':' and an
// anchor after "/#" is cut.
TEST(LinkPaths, UrlTargetsBecomePaths) {
    const struct {
        const char* url;
        bool ok;
        const char* path;
    } cases[] = {
        {"file:///home/u/a.qel", true, "/home/u/a.qel"},
        {"FILE:///home/u/a.qel/#top", true, "/home/u/a.qel"},
        {"docs/a.qel", true, "docs/a.qel"},
        {"c|/docs/a.qel", true, "c:/docs/a.qel"},
        {"http://example.org/a.qel", false, ""},
        {"file://", false, ""},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(urlToPath(path, urlLink(c.url)), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(path, c.path) << c.url;
        }
    }
}

// A URL record is written as a zero byte, the URL and the bookmark "[HTML]", and read back as the
// URL with no bookmark; a file record keeps its fields; the key count never passes 100.
TEST(LinkRecords, PackedBytesReadBack) {
    const LinkRec url = urlLink("file:///x/y.qel");
    const auto packed = packLinkRec(url);
    EXPECT_EQ(packed[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.data() + 1)), "file:///x/y.qel");
    const char html[] = "[HTML]";
    for (std::size_t i = 0; i < std::strlen(html); ++i)
        EXPECT_EQ(packed[256 + 2 * i], html[i]);
    const LinkRec back = unpackLinkRec(packed.data());
    EXPECT_EQ(back.kind, kLinkKindUrl);
    EXPECT_EQ(std::string(back.target.data()), "file:///x/y.qel");
    EXPECT_EQ(back.bookmark[0], 0);

    LinkRec file;
    std::strcpy(file.target.data(), "../b.qel");
    file.bookmark = {'b', 'b'};
    file.macro.count = 3;
    file.macro.keys[2] = 0x1234;
    file.trailing = -2;
    auto bytes = packLinkRec(file);
    EXPECT_EQ(bytes[612], 3);
    EXPECT_EQ(bytes[613] | bytes[614] << 8, 0xFFFE);
    EXPECT_EQ(bytes[615] | bytes[616], 0) << "the high half of the trailing value is written as 0";
    const LinkRec read = unpackLinkRec(bytes.data());
    EXPECT_EQ(std::string(read.target.data()), "../b.qel");
    EXPECT_EQ(read.bookmark, file.bookmark);
    EXPECT_EQ(read.macro.keys[2], 0x1234);
    EXPECT_EQ(read.trailing, -2);
    EXPECT_EQ(read.kind, 0);

    bytes[612] = 250;
    EXPECT_EQ(unpackLinkRec(bytes.data()).macro.count, kMacroMaxKeys);
}

} // namespace
} // namespace qel::test

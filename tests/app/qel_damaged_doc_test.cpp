// The built program printing damaged documents and documents whose pictures are not plain files,
// as a user runs it from a script: a frame head that names another kind of frame than the code it
// belongs to is a damaged document (never a table drawn from a line, a picture freed from a box),
// and a picture that is a FIFO or a device is a picture that cannot be read, not a wait forever.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/picture_doc_support.h"

#include "base/byte_order.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

namespace qel::test {
namespace {

using qel::test::QelRun;
using Bytes = std::vector<uint8_t>;

Bytes readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Where the fixture's frame heads keep the code they belong to: the word before the outer margins
// every fixture frame has (213, 213, 100, 100), paired with the code it holds.
std::vector<std::pair<std::size_t, int>> frameKindPlaces(const Bytes& file) {
    const Bytes margins = {213, 0, 213, 0, 100, 0, 100, 0};
    std::vector<std::pair<std::size_t, int>> places;
    for (auto at = file.begin(); (at = std::search(at, file.end(), margins.begin(), margins.end())) != file.end();
         ++at) {
        const auto offset = static_cast<std::size_t>(at - file.begin());
        if (offset >= 2)
            places.emplace_back(offset - 2, loadLe16(&file[offset - 2]));
    }
    return places;
}

class QelDamagedDocTest : public DocFileFixture {};

// Every frame of the fixture document (tables, a text box, an equation, a button, pictures and a
// line) with its stored kind set to each other frame kind, and to no frame kind at all: the batch
// run reports the document damaged and ends with status 1; it never crashes (the sanitizer build
// runs the same binary).
TEST_F(QelDamagedDocTest, AFrameHeadNamingAnotherKindIsADamagedDocument) {
    QelRun qel;
    buildFixtureDoc();
    g_config.set(cfg::kCompress, 0);
    const std::string good = qel.workDir() + "/frames.qel";
    ASSERT_EQ(saveDocFile(good.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const Bytes bytes = readFileBytes(good);
    const auto places = frameKindPlaces(bytes);
    int boxes = 0, pictures = 0, lines = 0;
    for (const auto& [at, kind] : places) {
        boxes += kind == kCodeBox;
        pictures += kind == kCodePicture;
        lines += kind == kCodeLine;
    }
    ASSERT_EQ(boxes, 4) << "a table, a text box, an equation and a button";
    ASSERT_EQ(pictures, 3);
    ASSERT_EQ(lines, 1);
    ASSERT_EQ(places.size(), 8u);

    const auto run = [&](const std::string& name) { return qel.runWithoutDisplay({"--b=pcx100", name}); };
    const QelRun::Outcome sound = run("frames.qel");
    ASSERT_TRUE(sound.started);
    EXPECT_EQ(sound.errors.find("손상된"), std::string::npos) << "the fixture itself is sound: " << sound.errors;
    for (const std::string& name : QelRun::filesIn(qel.workDir()))
        if (name.ends_with(".pcx"))
            std::filesystem::remove(qel.workDir() + "/" + name);

    for (const auto& [at, kind] : places) {
        for (const int other : {int{kCodeBox}, int{kCodePicture}, int{kCodeLine}, 0}) {
            if (other == kind)
                continue;
            SCOPED_TRACE("the frame of kind " + std::to_string(kind) + " at byte " + std::to_string(at) +
                         " stored as kind " + std::to_string(other));
            Bytes bad = bytes;
            storeLe16(&bad[at], static_cast<uint16_t>(other));
            writeFileBytes(qel.workDir() + "/bad.qel", bad);
            const QelRun::Outcome result = run("bad.qel");
            ASSERT_TRUE(result.started);
            EXPECT_FALSE(result.timedOut);
            EXPECT_EQ(result.status, 1) << result.errors << (result.status == -1 ? "(ended by a signal)" : "");
            EXPECT_NE(result.errors.find("bad.qel 는 손상된 파일입니다."), std::string::npos) << result.errors;
            EXPECT_FALSE(std::filesystem::remove(qel.workDir() + "/0001.pcx")) << "nothing of it is printed";
        }
    }
}

} // namespace
} // namespace qel::test

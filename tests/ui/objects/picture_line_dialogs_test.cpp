// The picture dialog, its options, saving an embedded picture and the line dialog as a user drives
// them: the keys are scripted, each answer typed after its box has opened. Picture files are made
// by netpbm in the test's own directory.
#include "base/install_dirs.h"
#include "base/memory.h"
#include "base/temp_registry.h"
#include "core/doc_slot.h"
#include "gfx/popup_stack.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/picture_obj.h"
#include "tests/support/file_cmd_fixture.h"
#include "tests/support/oracle.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/objects/line_dialog.h"
#include "ui/objects/picture_dialogs.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

constexpr const char* kGoldenFolder = "tests/ui/objects/golden";

bool haveNetpbm() {
    return std::system("command -v ppmtopcx >/dev/null 2>&1") == 0;
}

// What the overwrite question was asked and answered with.
struct OverwriteQuestions {
    static inline int asked = 0;
    static inline int answer = 1;
    static int ask(const std::string&, int) {
        ++asked;
        return answer;
    }
};

class PictureLineDialogTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        std::filesystem::create_directory(path("tmp"));
        g_dirTable.dirs[kDirTemp] = path("tmp/");
        resetPictureDlg();
        OverwriteQuestions::asked = 0;
        OverwriteQuestions::answer = 1;
        g_fileUiHooks.askYesNo = OverwriteQuestions::ask;
    }

    // A white bitmap of that many pixels as a PCX file, by netpbm.
    std::string makePcx(const std::string& file, int width, int height) {
        const std::string pbm = path("fixture.pbm");
        const std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
        const std::string bits(static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height), '\0');
        writeFile(pbm, header + bits);
        const std::string command = "ppmtopcx < '" + pbm + "' > '" + file + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }

    // A picture as a new frame starts: no file yet, border on.
    static PictureObj newPicture() {
        PictureObj picture;
        picture.ownerCode = kCodePicture;
        picture.flags = kFramePictureBorder;
        picture.number = 1;
        return picture;
    }

    static std::string nameOf(const PictureObj& picture) { return picture.fileName.data(); }
    static void setName(PictureObj& picture, const std::string& name) {
        picture.fileName.fill(0);
        std::copy(name.begin(), name.end(), picture.fileName.begin());
    }

public:
    // The next key reaches the box the keys before it opened.
    void answer(uint32_t keysym, unsigned modifiers = 0) {
        pause();
        press(keysym, modifiers);
    }
    void answerText(const std::string& text) {
        pause();
        type(text.c_str());
        press(XK_Return);
    }
    // The file prompt of the name item answered with a path.
    void pickFile(const std::string& file) {
        answer(XK_n);
        answerText(file);
    }
};

// The fields a dialog may change, to see that a cancelled one changed none.
std::vector<long> pictureFields(const PictureObj& p) {
    std::vector<long> fields = {p.anchorKind,   p.wrapKind,      p.hPos,       p.vPos,        p.flags,
                                p.contentWidth, p.contentHeight, p.outerWidth, p.outerHeight, p.keepLineSpacing,
                                p.storageKind,  p.hSkip,         p.vSkip,      p.hScale,      p.vScale,
                                p.formatCode,   p.number};
    for (char c : p.fileName)
        fields.push_back(c);
    return fields;
}

std::vector<long> lineFields(const LineObj& l) {
    return {l.anchorKind, l.hPos,         l.vPos,          l.x1,         l.y1,         l.x2, l.y2, l.thickness, l.shade,
            l.colour,     l.contentWidth, l.contentHeight, l.outerWidth, l.outerHeight};
}

// A file picked by its typed path or from the list is sized from its pixels: 6 units a pixel, 7000
// where that would pass 32767.
TEST_F(PictureLineDialogTest, APickedFileIsSizedFromItsPixels) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm is not installed");
    struct Case {
        int width, height;
        bool fromList;
        int16_t contentWidth, contentHeight;
    };
    const Case cases[] = {
        {300, 200, false, 1800, 1200}, {360, 240, true, 2160, 1440}, {5461, 2, false, 32766, 12},
        {5462, 3, false, 7000, 18},    {4, 6000, false, 24, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::filesystem::remove_all(path("pics"));
        std::filesystem::create_directory(path("pics"));
        const std::string file = makePcx(path("pics/fixture.pcx"), c.width, c.height);
        PictureObj picture = newPicture();
        if (c.fromList) {
            answer(XK_n);
            answerText(path("pics/*.pcx"));
            answer(XK_f); // to the first name with that letter
            answer(XK_Return);
        } else {
            pickFile(file);
        }
        answer(XK_d);
        EXPECT_EQ(pictureDlg(&picture, true), kFrameDlgAccepted | kFrameDlgResized);
        EXPECT_EQ(keys().overruns(), 0);
        EXPECT_EQ(nameOf(picture), file);
        EXPECT_EQ(picture.contentWidth, c.contentWidth);
        EXPECT_EQ(picture.contentHeight, c.contentHeight);
        EXPECT_EQ(picture.formatCode, 1) << "identified as PCX";
        EXPECT_EQ(picture.storageKind, 0) << "a new picture stays a file unless embedded";
        if (c.fromList) {
            EXPECT_EQ(g_pictureDlg.pattern, path("pics/*.pcx")) << "the next prompt starts from the list's pattern";
        }
    }
}

// A path the name field of document files cannot carry, a missing file and a file that is no
// picture are refused with a message; the picture keeps the file it had.
TEST_F(PictureLineDialogTest, AFileThatCannotBeTakenKeepsTheOldName) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm is not installed");
    const std::string old = makePcx(path("old.pcx"), 10, 10);
    // A directory whose path makes the file's path exactly `length` bytes long.
    auto deepFile = [&](std::size_t length) {
        std::string dir = path("deep");
        const std::string name = "/p.pcx";
        EXPECT_LT(dir.size() + name.size() + 2, length) << "the test's directory is too deep already";
        std::size_t remaining = length - dir.size() - name.size();
        while (remaining > 0) {
            const std::size_t part = remaining > 70 ? 50 : remaining - 1;
            dir += "/" + std::string(part, 'd');
            remaining -= part + 1;
        }
        std::filesystem::create_directories(dir);
        return makePcx(dir + name, 10, 10);
    };
    writeFile(path("words.pcx"), "no picture at all, just words");
    struct Case {
        const char* what;
        std::function<std::string()> file;
        bool taken;
    };
    const Case cases[] = {
        {"255 bytes", [&]() { return deepFile(255); }, true},
        {"256 bytes", [&]() { return deepFile(256); }, false},
        {"300 bytes", [&]() { return deepFile(300); }, false},
        {"missing", [&]() { return path("missing.pcx"); }, false},
        {"not a picture", [&]() { return path("words.pcx"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.file();
        PictureObj picture = newPicture();
        setName(picture, old);
        picture.contentWidth = 60;
        picture.contentHeight = 60;
        pickFile(file);
        if (!c.taken)
            answer(XK_Return); // the message
        answer(XK_d);
        const int result = pictureDlg(&picture, false);
        EXPECT_EQ(keys().overruns(), 0);
        if (c.taken) {
            EXPECT_EQ(file.size(), 255u);
            EXPECT_EQ(result, kFrameDlgAccepted | kFrameDlgResized);
            EXPECT_EQ(nameOf(picture), file);
        } else {
            EXPECT_EQ(result, kFrameDlgAccepted);
            EXPECT_EQ(nameOf(picture), old);
            EXPECT_EQ(picture.contentWidth, 60);
        }
        std::filesystem::remove_all(path("deep"));
    }
}

// "- 그림 저장 -" stands only in the menu of a picture the document holds, and such a picture keeps
// its file: V opens the save prompt only there (Esc then closes the prompt, not the dialog), and
// N opens no file prompt for an existing embedded picture.
TEST_F(PictureLineDialogTest, SavingAndRenamingAreOfferedAsThePictureIsHeld) {
    struct Case {
        const char* what;
        uint8_t storage;
        bool creating;
        uint32_t item;
        int result;
    };
    const Case cases[] = {
        {"save, embedded picture", kPictureInTempFile, false, XK_v, kFrameDlgAccepted},
        {"save, picture in a file", 0, false, XK_v, 0},
        {"save, new picture", 0, true, XK_v, 0},
        {"rename, embedded picture", kPictureInTempFile, false, XK_n, 0},
        {"rename, picture in a file", 0, false, XK_n, kFrameDlgAccepted},
        {"rename, new picture", 0, true, XK_n, kFrameDlgAccepted},
        {"rename, OLE picture", 1, false, XK_n, 0},
    };
    writeFile(path("tmp/held.pcx"), "held");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureObj picture = newPicture();
        picture.storageKind = c.storage;
        setName(picture, path("tmp/held.pcx"));
        answer(c.item);
        answer(XK_Escape); // a prompt if one opened, else the dialog
        answer(XK_d);
        EXPECT_EQ(pictureDlg(&picture, c.creating), c.result);
        keys().clear();
        EXPECT_EQ(nameOf(picture), path("tmp/held.pcx"));
    }
}

// "- 그림 저장 -" copies the held picture's bytes to the named file: the default name is "noname"
// with the picture kind's extension in the current directory; an existing file is overwritten only
// when the user says yes.
TEST_F(PictureLineDialogTest, SavingAnEmbeddedPictureCopiesItsBytes) {
    const std::string bytes = std::string("\x0a\x05\x01\x01", 4) + std::string(200, '\x5a');
    writeFile(path("tmp/held.pcx"), bytes);
    struct Case {
        const char* what;
        std::string typed; // empty: the default name
        std::string target;
        const char* before; // null: no file there yet
        int overwrite;      // the answer to the question: 0 yes, 1 no
        bool copied;
    };
    const Case cases[] = {
        {"default name", "", path("noname.pcx"), nullptr, 1, true},
        {"typed name", path("out.pcx"), path("out.pcx"), nullptr, 1, true},
        {"existing file, no", path("kept.pcx"), path("kept.pcx"), "mine", 1, false},
        {"existing file, yes", path("gone.pcx"), path("gone.pcx"), "mine", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            writeFile(c.target, c.before);
        OverwriteQuestions::asked = 0;
        OverwriteQuestions::answer = c.overwrite;
        PictureObj picture = newPicture();
        picture.storageKind = kPictureInTempFile;
        picture.formatCode = 1;
        setName(picture, path("tmp/held.pcx"));
        answer(XK_v);
        if (c.typed.empty()) {
            answer(XK_Return);
        } else {
            answerText(c.typed);
        }
        answer(XK_d);
        EXPECT_EQ(pictureDlg(&picture, false), kFrameDlgAccepted);
        EXPECT_EQ(keys().overruns(), 0);
        EXPECT_EQ(OverwriteQuestions::asked, c.before ? 1 : 0);
        EXPECT_EQ(readFile(c.target), c.copied ? bytes : std::string(c.before));
        EXPECT_EQ(readFile(path("tmp/held.pcx")), bytes) << "the held file stays";
    }
}

// The options: the toggles, the skip lengths and scale percentages through their forms, what each
// kind of picture is offered, and embedding a new picture into a temporary file of the program.
TEST_F(PictureLineDialogTest, OptionsChangeThePictureAsOffered) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm is not installed");
    const std::string pcx = makePcx(path("opt.pcx"), 8, 8);
    const std::string pcxBytes = readFile(pcx);
    writeFile(path("art.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
    struct Case {
        const char* what;
        uint8_t format;
        std::string file;
        std::function<void()> options; // keys inside the options menu
        std::function<void(const PictureObj&)> check;
    };
    const Case cases[] = {
        {"border off", 1, pcx, [&]() { answer(XK_Return); }, [](const PictureObj& p) { EXPECT_EQ(p.flags, 0); }},
        {"inverted", 1, pcx,
         [&]() {
             answer(XK_Down);
             answer(XK_Return);
         },
         [](const PictureObj& p) { EXPECT_EQ(p.flags, kFramePictureBorder | kFramePictureReverse); }},
        {"skip lengths", 1, pcx,
         [&]() {
             answer(XK_Down);
             answer(XK_Down);
             answer(XK_Return);
             answerText("1i");
             answerText("0.5i");
         },
         [](const PictureObj& p) {
             EXPECT_EQ(p.hSkip, 1800);
             EXPECT_EQ(p.vSkip, 900);
         }},
        {"scale percentages", 1, pcx,
         [&]() {
             answer(XK_Down);
             answer(XK_Down);
             answer(XK_Down);
             answer(XK_Return);
             answerText("50");
             answerText("400");
         },
         [](const PictureObj& p) {
             EXPECT_EQ(p.hScale, 50);
             EXPECT_EQ(p.vScale, 400);
         }},
        {"embedded", 1, pcx,
         [&]() {
             for (int i = 0; i < 4; ++i)
                 answer(XK_Down);
             answer(XK_Return);
         },
         [&](const PictureObj& p) {
             EXPECT_EQ(p.storageKind, kPictureInTempFile);
             const std::string held = p.fileName.data();
             EXPECT_EQ(held.rfind(path("tmp/"), 0), 0u) << held;
             EXPECT_EQ(held.substr(held.size() - 4), ".pcx");
             EXPECT_EQ(readFile(held), pcxBytes);
             EXPECT_TRUE(isOwnTempFile(held)) << "the copy is deleted with the picture";
             deleteOwnTempFile(held);
         }},
        // An EPS picture is offered no skip or scale: the third item is the embedding.
        {"EPS, third item", 8, path("art.eps"),
         [&]() {
             answer(XK_Down);
             answer(XK_Down);
             answer(XK_Return);
         },
         [&](const PictureObj& p) {
             EXPECT_EQ(p.storageKind, kPictureInTempFile);
             const std::string held = p.fileName.data();
             EXPECT_EQ(held.substr(held.size() - 4), ".eps");
             EXPECT_EQ(p.hSkip, 0);
             deleteOwnTempFile(held);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureObj picture = newPicture();
        picture.formatCode = c.format;
        setName(picture, c.file);
        answer(XK_m);
        c.options();
        answer(XK_Escape); // the options
        answer(XK_d);
        EXPECT_EQ(pictureDlg(&picture, true), kFrameDlgAccepted);
        EXPECT_EQ(keys().overruns(), 0);
        c.check(picture);
    }
}

// A new picture whose file cannot be copied into the document is not made: the dialog ends with
// nothing (after the error is shown) and leaves no temporary file behind.
TEST_F(PictureLineDialogTest, AnEmbeddingThatFailsMakesNothing) {
    PictureObj picture = newPicture();
    picture.formatCode = 1;
    setName(picture, path("vanished.pcx"));
    answer(XK_m);
    for (int i = 0; i < 4; ++i)
        answer(XK_Down);
    answer(XK_Return); // embed
    answer(XK_Escape);
    answer(XK_d);
    answer(XK_Return); // the error
    EXPECT_EQ(pictureDlg(&picture, true), 0);
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_EQ(picture.storageKind, 0);
    EXPECT_EQ(nameOf(picture), path("vanished.pcx"));
    EXPECT_TRUE(std::filesystem::is_empty(path("tmp")));
}

// The render cache goes when the drawing changes (a new file, the inversion) and stays otherwise.
TEST_F(PictureLineDialogTest, TheRenderCacheGoesWhenTheDrawingChanges) {
    struct Case {
        const char* what;
        int optionsDown; // the options item toggled
        bool freed;
    };
    const Case cases[] = {{"border", 0, false}, {"inversion", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureObj picture = newPicture();
        picture.formatCode = 1;
        void* slot = allocMem(sizeof(PicCacheSlot));
        ASSERT_NE(slot, nullptr);
        picture.caches[0] = new (slot) PicCacheSlot{};
        answer(XK_m);
        for (int i = 0; i < c.optionsDown; ++i)
            answer(XK_Down);
        answer(XK_Return);
        answer(XK_Escape);
        answer(XK_d);
        EXPECT_EQ(pictureDlg(&picture, false), kFrameDlgAccepted);
        EXPECT_EQ(picture.caches[0] == nullptr, c.freed);
        freePicCache(&picture);
    }
}

// Esc at the dialog's menu leaves the picture as it was, whatever was changed before it.
TEST_F(PictureLineDialogTest, EscLeavesThePictureUnchanged) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm is not installed");
    const std::string file = makePcx(path("esc.pcx"), 30, 20);
    const std::vector<std::pair<const char*, std::function<void()>>> scripts = {
        {"at once", []() {}},
        {"after a file", [&]() { pickFile(file); }},
        {"after options",
         [&]() {
             answer(XK_m);
             answer(XK_Return);
             answer(XK_Down);
             answer(XK_Return);
             answer(XK_Escape);
         }},
        {"after line spacing", [&]() { answer(XK_l); }},
    };
    for (const auto& [what, script] : scripts) {
        SCOPED_TRACE(what);
        for (bool creating : {true, false}) {
            PictureObj picture = newPicture();
            const std::vector<long> before = pictureFields(picture);
            script();
            answer(XK_Escape);
            EXPECT_EQ(pictureDlg(&picture, creating), 0);
            EXPECT_EQ(keys().overruns(), 0);
            EXPECT_EQ(pictureFields(picture), before);
        }
    }
}

// The line's end points give its place (the smaller x and y) and its content size (the distances
// and one unit).
TEST_F(PictureLineDialogTest, EndPointsGiveTheLinesPlaceAndSize) {
    struct Case {
        const char *startX, *startY, *endX, *endY;
        int16_t x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"1i", "2i", "0.5i", "3i", 1800, 3600, 900, 5400},
        {"0", "0", "2i", "0", 0, 0, 3600, 0},
        {"100b", "7b", "100b", "7b", 100, 7, 100, 7},
        {"3i", "3i", "1i", "1i", 5400, 5400, 1800, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.startX) + "," + c.startY + " " + c.endX + "," + c.endY);
        LineObj line;
        line.ownerCode = kCodeLine;
        line.shade = 100;
        answer(XK_s);
        answerText(c.startX);
        answerText(c.startY);
        answer(XK_e);
        answerText(c.endX);
        answerText(c.endY);
        answer(XK_d);
        EXPECT_EQ(lineDlg(&line, true), kFrameDlgAccepted);
        EXPECT_EQ(keys().overruns(), 0);
        EXPECT_EQ(line.x1, c.x1);
        EXPECT_EQ(line.y1, c.y1);
        EXPECT_EQ(line.x2, c.x2);
        EXPECT_EQ(line.y2, c.y2);
        EXPECT_EQ(line.hPos, std::min(c.x1, c.x2));
        EXPECT_EQ(line.vPos, std::min(c.y1, c.y2));
        EXPECT_EQ(line.contentWidth, std::abs(c.x2 - c.x1) + 1);
        EXPECT_EQ(line.contentHeight, std::abs(c.y2 - c.y1) + 1);
        EXPECT_GE(line.outerWidth, line.contentWidth);
    }
}

// Thickness, shade, colour and anchor: thickness only for a solid line; the anchor only in the
// main text (a line in a sub-text stands as a character).
TEST_F(PictureLineDialogTest, LineItemsEditAsAllowed) {
    struct Case {
        const char* what;
        int16_t shade;
        uint8_t editCtx;
        std::function<void(PictureLineDialogTest&)> script;
        int result;
        std::function<void(const LineObj&)> check;
    };
    const Case cases[] = {
        {"thickness of a solid line", 100, kEditMainText,
         [](PictureLineDialogTest& t) {
             t.answer(XK_t);
             t.answerText("10p");
             t.answer(XK_d);
         },
         kFrameDlgAccepted, [](const LineObj& l) { EXPECT_EQ(l.thickness, 250); }},
        // T opens nothing on a shaded line, so the Esc after it cancels the dialog.
        {"no thickness on a shaded line", 50, kEditMainText,
         [](PictureLineDialogTest& t) {
             t.answer(XK_t);
             t.answer(XK_Escape);
             t.answer(XK_d);
         },
         0, [](const LineObj& l) { EXPECT_EQ(l.thickness, 7); }},
        {"shade", 100, kEditMainText,
         [](PictureLineDialogTest& t) {
             t.answer(XK_a);
             t.answerText("40");
             t.answer(XK_d);
         },
         kFrameDlgAccepted, [](const LineObj& l) { EXPECT_EQ(l.shade, 40); }},
        {"colour", 100, kEditMainText,
         [](PictureLineDialogTest& t) {
             t.answer(XK_c);
             t.answer(XK_Down);
             t.answer(XK_Return);
             t.answer(XK_d);
         },
         kFrameDlgAccepted, [](const LineObj& l) { EXPECT_EQ(l.colour, 1); }},
        {"anchor in the main text", 100, kEditMainText,
         [](PictureLineDialogTest& t) {
             t.answer(XK_p);
             t.answer(XK_Down);
             t.answer(XK_Return);
             t.answer(XK_d);
         },
         kFrameDlgAccepted, [](const LineObj& l) { EXPECT_EQ(l.anchorKind, kAnchorPage); }},
        {"anchor in a sub-text", 100, kEditSubText,
         [](PictureLineDialogTest& t) {
             t.answer(XK_p);
             t.answer(XK_Escape);
             t.answer(XK_d);
         },
         0, [](const LineObj& l) { EXPECT_EQ(l.anchorKind, kAnchorPara); }},
        {"a sub-text forces the character anchor", 100, kEditSubText, [](PictureLineDialogTest& t) { t.answer(XK_d); },
         kFrameDlgAccepted, [](const LineObj& l) { EXPECT_EQ(l.anchorKind, kAnchorChar); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineObj line;
        line.ownerCode = kCodeLine;
        line.shade = c.shade;
        line.thickness = 7;
        line.anchorKind = kAnchorPara;
        g_docWindows.editCtx = c.editCtx;
        c.script(*this);
        EXPECT_EQ(lineDlg(&line, false), c.result);
        keys().clear();
        g_docWindows.editCtx = kEditMainText;
        c.check(line);
    }
}

// Esc at the line menu leaves the line as it was.
TEST_F(PictureLineDialogTest, EscLeavesTheLineUnchanged) {
    const std::vector<std::pair<const char*, std::function<void()>>> scripts = {
        {"at once", []() {}},
        {"after points",
         [&]() {
             answer(XK_s);
             answerText("1i");
             answerText("1i");
             answer(XK_e);
             answerText("2i");
             answerText("3i");
         }},
        {"after shade",
         [&]() {
             answer(XK_a);
             answerText("30");
         }},
    };
    for (const auto& [what, script] : scripts) {
        SCOPED_TRACE(what);
        LineObj line;
        line.ownerCode = kCodeLine;
        line.shade = 100;
        line.x2 = 500;
        line.y2 = 20;
        const std::vector<long> before = lineFields(line);
        script();
        answer(XK_Escape);
        EXPECT_EQ(lineDlg(&line, true), 0);
        EXPECT_EQ(keys().overruns(), 0);
        EXPECT_EQ(lineFields(line), before);
    }
}

// The open boxes while the program waits idle with `wanted` of them open, cut to their union.
struct OpenBoxShot {
    static inline int wanted = 0;
    static inline std::optional<PixelImage> shot;
    static inline ScriptedKeyboard* keys = nullptr;
    static inline MemoryVideo* screen = nullptr;
    static void arm(ScriptedKeyboard& keyboard, MemoryVideo& video, int boxes) {
        wanted = boxes;
        shot.reset();
        keys = &keyboard;
        screen = &video;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (openPopupCount() == wanted)
                shot = openBoxesImage(*screen);
            return keys->wait(timeoutMs);
        };
    }
};

// The dialogs as the user sees them waiting for a key.
TEST_F(PictureLineDialogTest, DialogsLookAsExpected) {
    useInstalledFonts();
    PictureObj held = newPicture();
    held.storageKind = kPictureInTempFile;
    held.formatCode = 1;
    setName(held, path("tmp/held.pcx"));
    PictureObj plain = newPicture();
    setName(plain, "/pictures/garden.pcx");
    plain.formatCode = 1;
    LineObj line;
    line.ownerCode = kCodeLine;
    line.shade = 100;
    line.thickness = 25;
    line.x1 = 1800;
    line.y1 = 900;
    line.x2 = 5400;
    line.y2 = 900;
    struct Case {
        const char* golden;
        int boxes;
        uint32_t firstKey; // 0: none
        std::function<int()> open;
    };
    const Case cases[] = {
        {"picture_dialog", 1, 0, [&]() { return pictureDlg(&plain, true); }},
        {"picture_dialog_embedded", 1, 0, [&]() { return pictureDlg(&held, false); }},
        {"picture_options_dialog", 2, XK_m, [&]() { return pictureDlg(&plain, true); }},
        {"line_dialog", 1, 0, [&]() { return lineDlg(&line, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        resetScreen(true);
        OpenBoxShot::arm(keys(), screen(), c.boxes);
        if (c.firstKey)
            press(c.firstKey);
        pause();
        press(XK_Escape);
        press(XK_Escape);
        EXPECT_EQ(c.open(), 0);
        keys().clear();
        ASSERT_TRUE(OpenBoxShot::shot.has_value());
        EXPECT_TRUE(matchesGolden(*OpenBoxShot::shot, c.golden, kGoldenFolder));
    }
}

} // namespace
} // namespace qel::test

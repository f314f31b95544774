// A failing disk under every writer of the program, one after the other: for each write call of
// a healthy run in turn (the disk staying full, or only that call failing), and for a failing sync
// and a failing close, the writer reports the failure, and the directory of its file is byte for
// byte as it was: the old file whole, no temporary, no backup, nothing else.
#include "tests/support/print_fixture.h"
#include "tests/support/stream_test_support.h"

#include "base/file_ui_hooks.h"
#include "base/unicode_map.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/macro_glossary.h"
#include "core/code_edit.h"
#include "core/cursor.h"
#include "gfx/pixel_image.h"
#include "lang/quick_correct.h"
#include "lang/spell/spell_engine_state.h"
#include "render/fonts/font_cache_file.h"
#include "render/paper_sizes.h"
#include "render/print/pic_out_device.h"
#include "storage/config.h"
#include "storage/doc_summary.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "storage/ks_text_export.h"
#include "storage/settings_files.h"
#include "storage/typed_file.h"
#include "tools/generated_docs_hooks.h"
#include "tools/generated_docs_output.h"
#include "ui/files/quick_jump.h"
#include "ui/help/manual.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/qcorr_dialogs.h"
#include "ui/lang/thesaurus_window.h"
#include "ui/lang/user_dic_editor.h"
#include "ui/screen/toolbox.h"
#include "ui/x11/x_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// The regular files of a directory (not below it) and their bytes.
using DirImage = std::map<std::string, std::string>;

// Keys each file by its bare name, so two images compare by content whatever order the iterator
// gives. Subdirectories are skipped, not descended into: the test's `files` folder lies inside the
// user folder, and an image of the user folder does not show what happens in it.
DirImage imageOf(const fs::path& dir) {
    DirImage image;
    for (const auto& entry : fs::directory_iterator(dir))
        if (!entry.is_directory())
            image[entry.path().filename().string()] = PrintTest::readFile(entry.path());
    return image;
}

// What differs between two images of a directory, by name.
std::string differences(const DirImage& was, const DirImage& is) {
    // Two passes, because each image can hold names the other lacks: the first finds new and
    // changed files, the second the lost ones. An empty text means equal images. Was {a:1, b:2}
    // and is {a:9, c:3} give " changed a; new c; gone b;".
    std::string text;
    for (const auto& [name, bytes] : is)
        if (!was.count(name))
            text += " new " + name + ";";
        else if (was.at(name) != bytes)
            text += " changed " + name + ";";
    for (const auto& [name, bytes] : was)
        if (!is.count(name))
            text += " gone " + name + ";";
    return text;
}

// Makes the directory match the image again: files the image lacks go first, then every file of
// the image is written anew, even one that did not change. Directories are left alone.
void restore(const fs::path& dir, const DirImage& image) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (!entry.is_directory() && !image.count(entry.path().filename().string()))
            fs::remove(entry.path());
    for (const auto& [name, bytes] : image)
        writeFile((dir / name).string(), bytes);
}

// The spelling engine's own files in one directory of the test's.
std::string& spellDir() {
    // Kept in a static because `spellPathIn` is a plain function whose parameters carry no
    // directory. There is one value for the whole program, so the last `useSpellFilesIn` decides
    // where the engine's files lie.
    static std::string dir;
    return dir;
}

// Every slot other than the two dictionaries named here gets a_i.dat. The path is built in the
// caller's buffer, which is also the result; a path longer than `size` is cut, not written past
// the end.
char* spellPathIn(int slot, char* buffer, std::size_t size) {
    const char* name = slot == kSlotUserDic ? "user30.dic" : slot == kSlotMarkDic ? "mark.dic" : "a_i.dat";
    std::snprintf(buffer, size, "%s/%s", spellDir().c_str(), name);
    return buffer;
}

// The engine with its callbacks, and a changed record of the kind in memory as if added by the user.
void useSpellFilesIn(const fs::path& dir) {
    spellDir() = dir.string();
    // The three allocation callbacks have to stay a matching set: a block obtained through one may
    // be resized or freed through another. They stay installed after the writer that needed them
    // is done.
    setSpellAllocFn([](int32_t n) { return std::malloc(static_cast<std::size_t>(n)); });
    setSpellReallocFn([](void* p, int32_t n) { return std::realloc(p, static_cast<std::size_t>(n)); });
    setSpellFreeFn([](void* p) { std::free(p); });
    setSpellPathFn(spellPathIn);
}

UserDicRecord userRecordOf(std::string_view word) {
    // The record maker gets only a pointer, no length, so the text has to carry its own
    // terminating zero.
    std::vector<TextCode> text = utf8ToText(word);
    text.push_back(0);
    UserDicRecord r;
    makeUserRecord(text.data(), r, true, false);
    return r;
}

// For calls that take a bare pointer. The vector owns the text: `terminated("the").data()` as an
// argument is valid until the end of the full expression that makes the call, and must not be kept
// beyond it.
std::vector<TextCode> terminated(std::string_view utf8) {
    std::vector<TextCode> text = utf8ToText(utf8);
    text.push_back(0);
    return text;
}

// One row of the table in the test. `makeOldFiles` runs once per row; `arm` and then `write` run
// again for the healthy run and for each fault, so `arm` must set up everything that an earlier
// write may have used up, such as a changed flag.
struct Writer {
    const char* what;
    fs::path dir;                       // where its file lies; checked whole
    std::function<void()> makeOldFiles; // the files a failed write must leave as they are
    std::function<void()> arm;          // the state each write starts from
    std::function<bool()> write;        // true when the writer reports success
    // Rows that pass false are judged by what `write` returns and by the directory alone; the
    // error code is not looked at after their failures.
    bool setsErrorCode = true;          // a failure sets the error code (else it only says so)
};

// The name every generated document is written to, as the user gives it in the name form.
std::string g_genName;

// Answers both questions of the name form without a user: the output goes to a file, and the name
// is accepted. The hook reads `g_genName` when it is called, so a later call of this function
// redirects hooks that are already installed.
void useGenFile(const std::string& name) {
    g_genName = name;
    g_genUiHooks.chooseDestination = [](int) { return int{kGenToFile}; };
    g_genUiHooks.askFileName = [](const char*, std::string& out) {
        out = g_genName;
        return true;
    };
}

// What goes wrong in one run. Write calls count from 1, so the default 0 hits none and `Fault{}`
// is a healthy disk. {"...", 3, true} makes the third write call fail and lets the fourth succeed;
// with false the disk stays full from the third on.
struct Fault {
    std::string what;
    long writeCall = 0;
    bool recovers = false;
    bool sync = false;
    bool close = false;
};

class EveryWriterTest : public PrintTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: the lines below build on the user folder and the
        // state it prepares.
        PrintTest::SetUp();
        m_files = m_user / "files";
        fs::create_directories(m_files);
        buildPrintDoc(false, 100);
        g_config.set(cfg::kCompress, 0); // a document of several stream buffers
        // Points the X settings at the folder where the qelx.ini row puts its old file;
        // `saveXSettings` takes no path of its own.
        g_xSettings.userDir = m_files.string();
        // The paper sizes a settings file read back would give, so that saving the settings
        // again finds nothing changed.
        const PaperSize& a4 = paperSizes[kPaperKindA4];
        for (auto [length, width] : {std::pair{cfg::kDefaultPaperLength, cfg::kDefaultPaperWidth},
                                     std::pair{cfg::kFaxPaperLength, cfg::kFaxPaperWidth}}) {
            g_config.set(length, static_cast<int16_t>(a4.length));
            g_config.set(width, static_cast<int16_t>(a4.width));
        }
    }

    // Files here lie one level below those of `userFile`, so a row that checks one folder does not
    // see the files of the other.
    std::string file(const std::string& name) const { return (m_files / name).string(); }
    std::string userFile(const std::string& name) const { return (m_user / name).string(); }

    // Runs the writer with the fault; what the test checks afterwards is left to the caller.
    static bool writeOn(const Writer& writer, const Fault& fault) {
        // Arming comes before the failing disk is installed, so nothing it writes is counted or
        // fails. The error state is cleared after arming, so a code found later comes from the
        // write itself.
        writer.arm();
        resetErrorState();
        FailingDisk::install();
        // Only files under the writer's own folder are counted and made to fail; other files the
        // writer touches behave normally.
        FailingDisk::onlyUnder = writer.dir.string();
        FailingDisk::failWriteAt = fault.writeCall;
        FailingDisk::recovers = fault.recovers;
        FailingDisk::failSync = fault.sync;
        FailingDisk::failClose = fault.close;
        const bool reported = writer.write();
        // Taken away before returning, since the caller next reads the directory and restores
        // files, which needs a working disk. The error code and the list of write calls are left
        // for the caller to look at.
        FailingDisk::remove();
        return reported;
    }

    // Runs one writer healthy to learn how many write calls it makes, then once for each fault,
    // comparing the directory with the image taken before. A fatal assertion here ends only this
    // writer's check, without the closing restore; the test goes on with the next row.
    void checkWriter(const Writer& writer) {
        SCOPED_TRACE(writer.what);
        writer.makeOldFiles();
        const DirImage old = imageOf(writer.dir);

        // A healthy disk: the count of write calls, and proof that the write replaces something.
        const bool written = writeOn(writer, Fault{});
        const long calls = static_cast<long>(FailingDisk::writes.size());
        ASSERT_TRUE(written) << "error " << g_errorState.code;
        ASSERT_GT(calls, 0);
        // Without this, a writer that left the directory as it was even on a healthy disk would
        // pass every later check that nothing changed.
        ASSERT_FALSE(differences(old, imageOf(writer.dir)).empty()) << "the healthy write changes the directory";

        // Three write calls give eight runs: two for each call, one for the sync, one for the
        // close. The variant where later calls succeed catches a writer that looks only at the
        // result of its last write.
        std::vector<Fault> faults;
        for (long call = 1; call <= calls; ++call)
            for (const bool recovers : {false, true})
                faults.push_back({"write " + std::to_string(call) + " of " + std::to_string(calls) +
                                      (recovers ? ", later ones succeed" : ", the disk stays full"),
                                  call, recovers});
        faults.push_back({"the sync", 0, false, true, false});
        faults.push_back({"the close", 0, false, false, true});
        for (const Fault& fault : faults) {
            SCOPED_TRACE(fault.what);
            // Needed before the first fault too, because the healthy run has just replaced the old
            // file. It also keeps the leftovers of one failed run from being blamed on the next.
            restore(writer.dir, old);
            const bool reported = writeOn(writer, fault);
            EXPECT_FALSE(reported) << "the failure is reported";
            if (writer.setsErrorCode) {
                EXPECT_NE(g_errorState.code, kErrNone);
            }
            EXPECT_EQ(differences(old, imageOf(writer.dir)), "") << "the old file whole, and no temporary";
        }
        // Several rows share a folder, so each hands it on as it found it after making its old
        // files, and with no error pending.
        restore(writer.dir, old);
        resetErrorState();
    }

    fs::path m_files;
};

TEST_F(EveryWriterTest, AFailingDiskLeavesEveryOldFileAndReportsTheFailure) {
    g_fileUiHooks.askYesNo = [](const std::string&, int) { return 0; }; // yes to any overwrite
    const auto oldFile = [](const std::string& path) {
        // The path is captured by value because the argument is usually a temporary string, gone
        // by the time the row makes its old files.
        return [path] { writeFile(path, "the old contents of " + path); };
    };
    const auto nothing = [] {};
    const auto saveDoc = [](const std::string& path) {
        return saveDocFile(path.c_str(), kSaveDoc, kFileKindDocV300, false, false) == 1;
    };
    MacroRec macro;
    std::strncpy(macro.name.data(), "macro", macro.name.size());
    macro.keys[0] = 0x1E61;
    macro.count = 1;

    // Many of these closures hold references to the locals above and to the fixture, so the table
    // must not outlive this function. The rows also share the program's global state and run in
    // this order.
    const std::vector<Writer> writers = {
        {"a document, with a backup asked for", m_files, oldFile(file("doc.qel")),
         [] { g_config.set(cfg::kBackup, 1); }, [&] { return saveDoc(file("doc.qel")); }},
        {"a style file", m_files, oldFile(file("styles.sty")), nothing,
         [&] { return saveDocFile(file("styles.sty").c_str(), kSaveStyles, kFileKindStyleV300, false, false) == 1; }},
        {"the auto-save copy", m_files, oldFile(file("auto.asv")),
         [&] {
             // Both are set for each run: a successful auto-save moves the flag to
             // `kDocAutoSaved`, and if it stayed there, the next run would read as a success
             // whatever the disk did.
             curDocSlot().fileName = file("auto.qel");
             setDocModified(kDocModified);
         },
         [] {
             // The outcome is read from the document's flag, not from the call.
             autoSaveDoc();
             return curDocSlot().modified == kDocAutoSaved;
         },
         false},
        {"the document summary", m_files, [&] { ASSERT_TRUE(saveDoc(file("summary.qel"))); }, nothing,
         [&] {
             // The old file here is a real saved document, not the placeholder text of most rows.
             // The summary line and the title make the healthy write differ from it.
             DocSummary summary;
             summary.lines[0][0] = 'T';
             return writeDocSummary(file("summary.qel"), summary, "a title");
         }},
        {"the settings", m_user, oldFile(userFile("qel.cfg")),
         [] {
             // With both flags down, the macros and the glossary do not count as changed, so this
             // row exercises the settings file.
             g_macros.changed = false;
             g_macroGlossary.glossaryChanged = false;
         },
         [] {
             saveSettings();
             return g_errorState.code == kErrNone;
         }},
        {"the keyboard macros", m_user,
         [&] {
             // The settings are saved first, on a healthy disk, so that they are part of the old
             // image; the write under test then has only the macro file to replace.
             g_macros.changed = false;
             g_macroGlossary.glossaryChanged = false;
             saveSettings(); // the settings themselves are not written again
             oldFile(userFile("qel.mac"))();
         },
         [&] {
             g_macros.slots[0] = macro;
             g_macros.changed = true;
         },
         [] {
             saveSettings();
             return g_errorState.code == kErrNone;
         }},
        {"the glossary", m_user, oldFile(userFile("qel.gls")),
         [] {
             // The row before raised this flag in each of its runs, so it is lowered here to leave
             // the glossary as the only change.
             g_macros.changed = false;
             g_macroGlossary.glossary[0].abbreviation = {'k', 0, 0};
             g_macroGlossary.glossaryChanged = true;
         },
         [] {
             saveSettings();
             return g_errorState.code == kErrNone;
         }},
        {"a KS-code text", m_files, oldFile(file("doc.kwp")), nothing,
         [&] {
             return exportKsText(file("doc.kwp").c_str(), curDocSlot().pageSetup, false) == 0 &&
                    g_errorState.code == kErrNone;
         }},
        {"a macro file", m_files, oldFile(file("one.mac")), nothing,
         [&] { return saveMacroFile(file("one.mac"), macro, false); }},
        {"the history", m_user, oldFile(userFile(kHistoryFileName)),
         [&] {
             addToHistory(file("doc.qel"), kHistoryClosed);
             // Raised by hand, so the run does not depend on whether adding the same document
             // again counts as a change.
             g_fileHistory.changed = true;
         },
         [] { return saveFileHistory(); }, false},
        {"the quick-jump list", m_user, oldFile(userFile(kQuickJumpFileName)),
         [] {
             resetQuickJumpList();
             // Set after the reset, so that the reset cannot undo it.
             g_quickJump.changed = true;
         },
         [] { return saveQuickJumpList(); }},
        {"the thesaurus's input history", m_user, oldFile(userFile(kThesHistoryFile)), nothing,
         [&] {
             ThesWord word{};
             word[0] = utf8ToText("말")[0];
             return writeThesHistory(userFile(kThesHistoryFile), {word});
         }},
        {"the toolbox", m_files, oldFile(file(kToolboxFileName)), [] { setToolboxDefaults(6); },
         [&] { return saveToolboxFile(file(kToolboxFileName)); }},
        {"the font cache", m_files, oldFile(file("fonts.cache")), nothing,
         [&] { return saveFontCache(file("fonts.cache").c_str()) == kFontCacheOk; }, false},
        {"qelx.ini", m_files, oldFile(file(kXIniName)), nothing, [] { return saveXSettings(); }},
        {"manual.cfg", m_files, oldFile(file(kManualCfgName)), nothing,
         [&] { return writeManualCfgFile(file(kManualCfgName), "/usr/share/doc/manual"); }},
        {"a PNG picture", m_files, oldFile(file("shot.png")), nothing,
         [&] { return writePng(PixelImage(40, 30, 0x336699), file("shot.png")); }},
        {"a PPM picture", m_files, oldFile(file("shot.ppm")), nothing,
         [&] { return writePpm(PixelImage(40, 30, 0x336699), file("shot.ppm")); }},
        {"a printed picture page", m_files, oldFile(file("page0001.pcx")), nothing,
         [&] {
             g_printJob.batch = false;
             // The reset comes before the resolution and the file name, which it could otherwise
             // wipe out. The name given is page.pcx, but the page lands in page0001.pcx, the old
             // file of this row: the page number is added to the name.
             resetPicOut();
             g_picOut.settings.dpiX = g_picOut.settings.dpiY = 100;
             setPicOutFile(kPicOutPcx, file("page.pcx"));
             OutDeviceOps device;
             initPicOutDevice(&device);
             PrnJob job;
             PrnCaps caps;
             // Null is expected in the failing runs as well, so a disk fault has to show up later,
             // in the error code read after `endJob`.
             EXPECT_EQ(device.beginJob(device.ctx, &job, &caps), nullptr);
             device.beginPage(device.ctx);
             // One band covers the whole printable area. Every third byte gets a pattern, so the
             // page is not blank; the loop is skipped if the bitmap could not be made.
             Bitmap* band = newBitmap(kBitmapSeparatePlanes, caps.printableWidth, caps.printableHeight, 1);
             for (int i = 0; band && i < band->bytesPerRow * band->height; i += 3)
                 bitmapPlane(band, 0)[i] = 0x5A;
             device.putImage(device.ctx, 0, 0, band);
             freeBitmap(band);
             device.endPage(device.ctx);
             device.endJob(device.ctx);
             return g_errorState.code == kErrNone;
         }},
        {"PostScript printed to a file", m_files, oldFile(file("out.ps")), [&] { usePrinter("ps2.pdr", kPortFile); },
         [&] {
             BatchPrintRequest request;
             request.windowless = true;
             request.outputName = file("out.ps");
             return runBatchPrint(request) == 0;
         }},
        {"the spelling user dictionary", m_files, oldFile(file("user30.dic")),
         [&] {
             useSpellFilesIn(m_files);
             UserDicState& user = spellEngine().userDic;
             user.count = 1;
             user.loaded = true;
             user.records = {userRecordOf("한 글+날"), userRecordOf("운동하다")};
             user.changed = true;
         },
         [] { return saveUserDic() == 0; }},
        {"the quick-correction dictionary", m_user, oldFile(userFile(kQcorrFileName)),
         [] {
             // Emptied before each run, so the dictionary holds exactly this one pair however many
             // runs went before.
             resetQuickCorrect();
             addQcorrPair(terminated("몇일").data(), terminated("며칠").data());
         },
         [] { return closeQcorrDic(); }},
        {"a quick-correction text", m_files, oldFile(file("QCORRECT.QCR")),
         [] {
             resetQuickCorrect();
             addQcorrPair(terminated("teh").data(), terminated("the").data());
         },
         [&] { return exportQcrFile(file("QCORRECT.QCR")); }},
        {"a user dictionary word list", m_files, oldFile(file("userdic.usr")),
         [&] {
             useSpellFilesIn(m_files);
             UserDicState& user = spellEngine().userDic;
             user.records = {userRecordOf("한 글+날"), userRecordOf("운동하다")};
         },
         [&] {
             // The call demands a place for the number of skipped words; this test does not look
             // at it.
             int skipped = 0;
             return exportUsrFile(file("userdic.usr"), skipped);
         }},
        {"the spelling mark dictionary", m_files, oldFile(file("mark.dic")),
         [&] {
             useSpellFilesIn(m_files);
             spellEngine().markDic.count = 1;
             spellEngine().markDic.pairs = {{'%', utf8ToText("트")[0]}};
             spellEngine().markDic.changed = true;
         },
         [] { return saveMarkDic() == 0; }},
        {"the spelling replace buffer", m_files, oldFile(file("a_i.dat")),
         [&] {
             useSpellFilesIn(m_files);
             ReplaceRecord r;
             r.wrong = userRecordOf("몇일");
             // The replacement is given as bare codes, without the terminating zero that
             // `userRecordOf` appends for the wrong word.
             r.right = {utf8ToText("며")[0], utf8ToText("칠")[0]};
             spellEngine().replaceBuffer.count = 1;
             spellEngine().replaceBuffer.records = {r};
             spellEngine().replaceBuffer.changed = true;
         },
         [] { return saveReplaceBuffer() == 0; }},
        {"a copied file", m_files,
         [&] {
             // The source lies in the checked folder, so the image also proves that a failed copy
             // leaves it untouched. `copyFile` takes the destination first.
             writeFile(file("source.bin"), std::string(100000, 'x'));
             oldFile(file("copy.bin"))();
         },
         nothing, [&] { return copyFile(file("copy.bin"), file("source.bin")); }},
        {"a table of contents", m_files, oldFile(file("contents.qel")), [&] { useGenFile(file("contents.qel")); },
         [] { return makeContents(0); }},
        {"the note list", m_files, oldFile(file("notes.qel")), [&] { useGenFile(file("notes.qel")); },
         [] { return saveNotesList(); }},
        {"an index", m_files,
         [&] {
             oldFile(file("index.qel"))();
             // The index needs a marked word to list. The mark goes in at the start of the current
             // text, once, since old files are made once per row, and it stays in the document for
             // the rows after this one. The key is "key", the rest of the 120 codes being zero.
             setCursor(g_editState.curText, 0);
             const std::array<TextCode, 120> keys = {'k', 'e', 'y'};
             ASSERT_TRUE(putCodeAtCursor(kCodeIndexMark, true, keys.data(), static_cast<int>(keys.size())));
         },
         [&] { useGenFile(file("index.qel")); }, [] { return makeIndex(); }},
        {"the dictionary window's settings", m_user, oldFile(userFile("enghan.cfg")), nothing,
         [&] {
             return writeDictWindowConfig(userFile("enghan.cfg"), DictWindowConfig{10, 20, 400, 300, 1, 17});
         }},
    };
    for (const Writer& writer : writers)
        checkWriter(writer);
}

} // namespace
} // namespace qel::test

/*
 * Runs the manual menu: it loads the contents document in place of the current one, asks for the
 * manual's directory, or goes back to the document left earlier. That document's name and view
 * settings wait in g_manual from keepReadingState until restoreReadingState, usually across two
 * calls of runManual. The directory is read from the configuration file whenever the menu opens
 * and written back at the end if the changed flag was set. An empty g_manual.dir means the path in
 * g_dirTable applies.
 */
#include "ui/help/manual.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "storage/config.h"
#include "storage/doc_format.h"
#include "storage/record_layout.h"
#include "ui/files/doc_commands.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <cstring>
#include <unistd.h>

namespace qel {

using namespace literals;

// readManualCfgFile refuses a file that does not start with exactly these bytes.
const std::array<uint8_t, kManualSigSize> kManualCfgSignature = {
    'Q', 'E', 'L', ' ', 'M', 'a', 'n', 'u', 'a', 'l',  ' ',  'C',  'o',  'n',  'f',
    'i', 'g', ' ', 'V', '1', '.', '0', '0', ' ', 0x1A, 0x01, 0x02, 0x03, 0x04, 0x05};

ManualState g_manual;

void resetManual() {
    g_manual = ManualState{};
}

std::string manualDir() {
    return g_manual.dir.empty() ? g_dirTable.manualPath : g_manual.dir;
}

std::string getManualDocPath() {
    std::string path = manualDir();
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + kManualContentsName;
}

// dir is assigned only when every check has passed, so a failure leaves the caller's value alone.
bool readManualCfgFile(const std::string& path, std::string& dir) {
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    std::array<uint8_t, kManualSigSize + kManualRecordSize> bytes{};
    const long got = readFd(fd, bytes.data(), bytes.size());
    closeFd(fd);
    // A shorter file is refused; bytes beyond the record are not read and do no harm.
    if (got != static_cast<long>(bytes.size()) ||
        std::memcmp(bytes.data(), kManualCfgSignature.data(), kManualSigSize) != 0)
        return false;
    RecordUnpacker record(recLayout(kLayoutManualCfgRec), std::span(bytes).subspan(kManualSigSize));
    std::array<uint8_t, kManualDirSize> name{};
    record.getBytes(name);
    if (!record.ok())
        return false;
    // A field filled to its last byte would have no end for the string built below.
    name.back() = 0;
    dir = reinterpret_cast<const char*>(name.data());
    return true;
}

bool writeManualCfgFile(const std::string& path, const std::string& dir) {
    // Cut to its field, the directory would name another one.
    if (dir.size() >= static_cast<std::size_t>(kManualDirSize))
        return false;
    std::array<uint8_t, kManualSigSize + kManualRecordSize> bytes{};
    std::memcpy(bytes.data(), kManualCfgSignature.data(), kManualSigSize);
    std::array<uint8_t, kManualDirSize> name{};
    std::memcpy(name.data(), dir.data(), dir.size());
    RecordPacker record(recLayout(kLayoutManualCfgRec), std::span(bytes).subspan(kManualSigSize));
    // The fields after the name are written as zeros; complete() then confirms that the record is
    // filled.
    record.putBytes(name).putWord(0).putByte(0).putByte(0);
    if (!record.complete())
        return false;
    std::string target;
    if (!normFilePath(path, target))
        return false;
    return replaceFileAtomically(target, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); });
}

bool readManualCfg() {
    std::string dir;
    // The user's file comes first. If it is absent or fails its checks, the system one is tried.
    for (int which : {kDirUser, kDirSystem}) {
        if (!installDir(which).empty() && readManualCfgFile(installDir(which) + kManualCfgName, dir)) {
            g_manual.dir = dir;
            return true;
        }
    }
    g_manual.dir.clear();
    return false;
}

bool writeManualCfg() {
    if (installDir(kDirUser).empty())
        return false;
    // Writes manualDir(), so the default path is stored when no other was chosen. Only the user
    // directory is written, never the system one.
    return writeManualCfgFile(installDir(kDirUser) + kManualCfgName, manualDir());
}

namespace {

bool isManualDoc(const std::string& name) {
    const std::string dir = manualDir();
    // An empty directory has to be excluded, as it is a prefix of every name.
    return !dir.empty() && name.compare(0, dir.size(), dir) == 0;
}

// Must cover the same settings as applyReadingSettings: one missing here would come back as its
// default and not as the user's value.
ReadingSettings currentReadingSettings() {
    ReadingSettings settings;
    settings.guideLines = g_config.get(cfg::kGuideLines);
    settings.pageOutline = g_config.get(cfg::kPageOutline);
    settings.zoom = g_config.get(cfg::kZoom);
    settings.marksShown = g_config.get(cfg::kMarksShown);
    settings.enterTables = g_config.get(cfg::kEnterTables);
    return settings;
}

void applyReadingSettings(const ReadingSettings& settings) {
    g_config.set(cfg::kGuideLines, settings.guideLines);
    g_config.set(cfg::kPageOutline, settings.pageOutline);
    g_config.set(cfg::kZoom, settings.zoom);
    g_config.set(cfg::kMarksShown, settings.marksShown);
    g_config.set(cfg::kEnterTables, settings.enterTables);
}

void keepReadingState() {
    const std::string name = curDocSlot().fileName;
    // Opening the contents from within the manual must not replace the working document remembered
    // earlier.
    if (isManualDoc(name))
        return;
    g_manual.keptDoc = name;
    g_manual.keptSettings = currentReadingSettings();
    // The manual is read with the default settings; the user's own were copied just before.
    applyReadingSettings(ReadingSettings{});
    g_manual.changed = true;
}

void restoreReadingState() {
    if (g_manual.keptDoc.empty())
        return;
    // The settings return only if the document did. The name is forgotten either way, so a second
    // call does nothing.
    if (openDocCmd(g_manual.keptDoc.c_str()))
        applyReadingSettings(g_manual.keptSettings);
    g_manual.keptDoc.clear();
}

// The contents document replaces the current one; a missing manual leaves the document alone.
void openContents() {
    const std::string path = getManualDocPath();
    // Checked before the question about saving, so a missing manual costs the user no answer.
    if (!fileExists(path)) {
        setErrorFileName(path.c_str());
        setError(kErrFileMissing);
        return;
    }
    if (!confirmSaveDoc())
        return;
    // Must come before the load, while the current slot still names the document being left.
    keepReadingState();
    if (loadDocDirect(path.c_str(), kLoadOpen))
        setDocModified(kDocSaved);
}

void askManualDir() {
    std::string dir = manualDir();
    std::string cwd;
    const bool haveCwd = getCwdForShow(cwd);
    const KeyCode key =
        promptFileName("설명서가 있는 경로명은?"_jh, kEditFileOpen, 60, dir, 0, 0, help_topic::kManualDir);
    // The working directory is put back whichever key ended the prompt.
    if (haveCwd)
        changeDir(cwd);
    if (key == kKeyReturn) {
        g_manual.dir = dir;
        g_manual.changed = true;
        // writeManualCfgFile refuses a path of this length, hence the message.
        if (dir.size() >= static_cast<std::size_t>(kManualDirSize))
            msgBox("경로가 길어서 설명서 경로는 이번 실행에만 쓰고 저장하지 않습니다."_jh, kKeyEscape, kKeyEscape, -1);
    }
}

void explainManualMenu() {
    openPopup(0, 0, 408, 100);
    setTitleBarColors(true);
    vdFillRect(0, 0, 408, 16, g_graphics.current.bg);
    drawStrCentered(0, 407, 0, 0, "도움말"_jh);
    setTitleBarColors(false);
    vdLine(0, 16, 407, 16, 0);
    // The last two strings are one explanation spread over two lines; the four rows start at 21,
    // 40, 59 and 78.
    const char* lines[] = {"차례     : 설명서의 차례를 띄웁니다."_jh,
                           "디렉토리 : 설명서가 있는 디렉토리를 지정합니다."_jh,
                           "편집문서 : 설명서를 보기 전의 작업 파일로 돌아"_jh, "           갑니다."_jh};
    for (int i = 0; i < 4; ++i)
        drawStrAt(16, 392, 21 + 19 * i, 0, lines[i], 0);
    waitKey();
    closePopup();
}

} // namespace

void runManual() {
    if (!readManualCfg())
        g_manual.dir.clear();
    // Cleared here so that only what this call changes leads to a write.
    g_manual.changed = false;

    // Three slots of 12 bytes, matching itemWidth and stride below. At most 11 bytes are copied
    // into each, so its last byte stays 0.
    std::array<char, 36> slots{};
    const char* texts[] = {"차례      C"_jh, "디렉토리  D"_jh, "편집문서  B"_jh};
    for (int i = 0; i < 3; ++i)
        std::memcpy(&slots[static_cast<std::size_t>(12 * i)], texts[i],
                    std::min<std::size_t>(11, std::strlen(texts[i])));
    static const KeyCode kSpecialKeys[] = {kKeyF1, 0};
    for (;;) {
        GridDlgDesc menu;
        menu.title = "설명서"_jh;
        menu.items = slots.data();
        menu.columns = 1;
        menu.rows = 3;
        menu.itemWidth = 12;
        menu.stride = 12;
        menu.last = 2;
        // One letter for each item in order, the same letters the texts show.
        menu.hotKeys = "CDB";
        menu.flags = kMenuOwnBox;
        menu.specialKeys = kSpecialKeys;
        const int choice = runListDlg(menu);
        if (choice == 0) {
            openContents();
            break;
        }
        if (choice == 1) {
            askManualDir();
            // Back to the menu, so the contents can be opened from the new directory straight
            // away.
            continue;
        }
        if (choice == 2) {
            restoreReadingState();
            break;
        }
        if (choice == -2) { // F1, the first special key
            explainManualMenu();
            continue;
        }
        // Any other result closes the menu without an action.
        break;
    }
    // Every way out of the loop passes here, including the one after openContents, where
    // keepReadingState may have set the flag.
    if (g_manual.changed)
        writeManualCfg();
}

} // namespace qel

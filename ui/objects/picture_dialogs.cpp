/*
 * Edits a picture object through a menu on a working copy, with a second menu for its options, and
 * writes an embedded picture out to a file. Choosing a file checks it and takes its size into the
 * copy at once, while embedding is only noted as a storage kind and the file is copied when the
 * dialog is accepted. After that the copy replaces the caller's picture, and its cached image is
 * freed if the file or the inversion changed. The name prompt's pattern is program-wide state that
 * outlives the dialog, and the default extension of the file name code is borrowed and put back.
 */
#include "ui/objects/picture_dialogs.h"

#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/length_units.h"
#include "base/path_parts.h"
#include "base/temp_registry.h"
#include "core/bridge/error_report.h"
#include "core/frame_size.h"
#include "objects/frame_obj.h"
#include "objects/length_text.h"
#include "objects/object_services.h"
#include "objects/picture_formats.h"
#include "objects/picture_obj.h"
#include "storage/file_names.h"
#include "ui/files/file_dialog.h"
#include "ui/objects/dialog_items.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/objects/frame_subdialogs.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

PictureDlgState g_pictureDlg;

void resetPictureDlg() {
    g_pictureDlg = PictureDlgState{};
}

namespace {

constexpr int kHelpPictureDlg = 872;
constexpr int kHelpPictureOptions = 875;
constexpr int kHelpPictureFileName = 882;
constexpr int kHelpSkipForm = 856;
constexpr int kHelpScaleForm = 879;

constexpr int kUnitsPerPixel = 6;
constexpr int kOversizeUnits = 7000;
constexpr int kMaxSkip = 9000;
constexpr int kMaxScale = 400;

// Storage kinds of a picture besides a plain file and the document-held one.
constexpr uint8_t kPictureInFile = 0;
constexpr uint8_t kPictureOle = 1;

constexpr int kLabelBytes = 11;       // the picture menu's label column
constexpr int kOptionLabelBytes = 10; // the options menu's
constexpr int kNameColumns = 13;
constexpr int kSkipColumns = 4;
constexpr int kNameCells = 50;

// These values name items, not menu rows. Without kItemSave the last row is 8 while kItemDone is
// 9, so rows are translated through the item list in pictureDlg.
enum PictureItem : int {
    kItemName,
    kItemSize,
    kItemInner,
    kItemOuter,
    kItemPlace,
    kItemCaption,
    kItemOptions,
    kItemKeepSpacing,
    kItemSave, // embedded pictures only
    kItemDone,
};

// Also names and not rows: the options menu leaves some of them out and looks the chosen one up in
// its own list.
enum OptionItem : int { kOptBorder, kOptReverse, kOptSkip, kOptScale, kOptEmbed };

std::string itemText(const char* label, const std::string& value, int labelBytes = kLabelBytes) {
    return labelledItem(label, value, labelBytes);
}

bool isEmbedded(const PictureObj& picture) {
    return picture.storageKind == kPictureInTempFile;
}

// The name item's value: the file's name and extension, or where the picture comes from.
std::string nameValue(const PictureObj& picture, bool creating) {
    // The order of the tests matters: while a picture is being created, one marked for embedding
    // still shows its file's name, because its file is copied only at the end.
    if (picture.storageKind == kPictureOle)
        return "OLE";
    if (isEmbedded(picture) && !creating)
        return "삽입된 그림"_jh;
    PathParts parts;
    splitPath(picture.fileName.data(), parts);
    const std::string name = parts.name + parts.ext;
    // Widths are in pixels, 8 to a column, so 13 columns allow 104 pixels.
    if (getStrScreenWidth(name.c_str(), 0) <= 8 * kNameColumns)
        return name;
    // A longer name is cut at the column and ends in the ellipsis, which shows that it was cut.
    return cutStrToScreenWidth(name, 8 * kNameColumns) + kEllipsisMarkText;
}

// snprintf would cut a name that is too long without a word, so the callers compare its length
// with kPictureNameHead first. The field is cleared beforehand so that no bytes of a longer
// earlier name stay behind the new one.
void storeName(PictureObj& picture, const std::string& name) {
    picture.fileName.fill(0);
    std::snprintf(picture.fileName.data(), picture.fileName.size(), "%s", name.c_str());
}

// The pattern that makes the list show the typed path's directory: its directory, "*" and its
// extension (the default one when it has none).
void rememberTypedDir(const std::string& typed) {
    // Typing C:\PICS\A.PCX leaves the pattern C:\PICS\*.PCX. A name without a directory leaves the
    // pattern alone.
    PathParts parts;
    splitPath(typed, parts);
    if (parts.dir.empty())
        return;
    g_pictureDlg.pattern = mergePath(parts.drive, parts.dir, "*", parts.ext.empty() ? ".gif" : parts.ext);
}

// A bare name typed into the prompt is looked for in the directory of the remembered pattern.
void putInPictureDir(std::string& name) {
    // With the pattern C:\PICS\*.gif, A.PCX becomes C:\PICS\A.PCX. A name that has a drive or a
    // directory is taken as typed.
    PathParts typed;
    splitPath(name, typed);
    if (!typed.dir.empty() || !typed.drive.empty())
        return;
    PathParts remembered;
    splitPath(g_pictureDlg.pattern, remembered);
    name = mergePath(remembered.drive, remembered.dir, typed.name, typed.ext);
}

// Asks the picture's file, with the prompt and then the file dialog, and takes the chosen file's
// size. A file that is missing, not a picture or whose path does not fit the name field leaves
// the picture as it was. Returns 0x08 when a new file was taken, else 0.
int choosePictureFile(PictureObj& picture) {
    const char* prompt = "그림파일 이름은?"_jh;
    // The default extension is shared with other users of the file name code. It is put back right
    // after the dialogs, ahead of the returns further down.
    const std::string keptExt = g_fileNameState.dlgDefaultExt;
    g_fileNameState.dlgDefaultExt = ".gif";
    std::string name = g_pictureDlg.pattern;
    // Esc in the prompt skips the file dialog and leaves this value, so both ways of cancelling
    // meet in one test below.
    int result = kFileDlgCancelled;
    if (promptFileName(prompt, kEditFileOpen, kNameCells, name, 0, 0, kHelpPictureFileName) != kKeyEscape) {
        // The directory is remembered first, so that a bare name is completed from the pattern as
        // it now stands.
        rememberTypedDir(name);
        putInPictureDir(name);
        std::string pattern = g_pictureDlg.pattern;
        result = runFileDlg(0, 0, prompt, name, pattern, false, kHelpPictureFileName);
        // Only text with a wildcard is kept, so the remembered pattern does not turn into the name
        // of a single file.
        if (result != kFileDlgCancelled && pattern.find_first_of("*?") != std::string::npos)
            g_pictureDlg.pattern = pattern;
    }
    g_fileNameState.dlgDefaultExt = keptExt;
    if (result == kFileDlgCancelled || name.empty())
        return 0;
    // Done before the length check, because the full path is what the name field has to hold.
    makeFullPath(name);
    // Files carry the name in a field of 256 bytes: a longer path would come back as another
    // file's name.
    if (name.size() >= static_cast<std::size_t>(kPictureNameHead)) {
        msgBox("그림파일의 경로가 너무 깁니다. 255자 안의 경로를 쓰십시오."_jh, kKeyEscape, kKeyReturn, -1);
        return 0;
    }
    // Negative means not found. The value 1 is needed again below, where it decides whether the
    // inversion flips.
    const int found = probePictureFile(name);
    if (found < 0) {
        msgBox("그림파일을 찾을 수 없습니다."_jh, kKeyEscape, kKeyReturn, -1);
        return 0;
    }
    const uint8_t keptFormat = picture.formatCode;
    int width = 0;
    int height = 0;
    if (!renderPicture(&picture, name, &width, &height, true)) {
        // The message below tells the user what went wrong, so the pending error is cleared and
        // not reported a second time.
        setError(kErrNone);
        // The call was given the picture itself, so the format code is put back to keep it in step
        // with the file name, which has not changed yet.
        picture.formatCode = keptFormat;
        msgBox("그림파일의 형식을 알 수 없습니다."_jh, kKeyEscape, kKeyReturn, -1);
        return 0;
    }
    // The file is there now: a picture whose file was missing when last checked takes the
    // opposite black-and-white sense once.
    if (picture.flags & kFramePictureMissing) {
        // Clearing the flag is what limits the flip to one time: the next file chosen finds it
        // unset.
        picture.flags &= static_cast<uint8_t>(~kFramePictureMissing);
        if (found == 1)
            picture.flags ^= kFramePictureReverse;
    }
    // The refusals have all returned by now. The new file's own size replaces whatever size the
    // frame had: 640 pixels across become 3840 units.
    picture.contentWidth = pictureUnitsFromPixels(width);
    picture.contentHeight = pictureUnitsFromPixels(height);
    storeName(picture, name);
    // Comes after the content size is stored, so that the frame is worked out from the new file.
    calcFrameSize(&picture);
    return kFrameDlgResized;
}

// The options dialog: border, inversion, skip, scale and embedding, each offered where it applies.
void pictureOptionsDlg(PictureObj& picture, bool creating, int x, int y) {
    // Row i of the menu is offered[i], both for its text and for the action. The list is built
    // once and stays right while the menu runs: switching embedding moves between two storage
    // kinds that are both drawn from data.
    std::vector<int> offered = {kOptBorder, kOptReverse};
    const bool drawnFromData = picture.storageKind == kPictureInFile || isEmbedded(picture);
    // OLE pictures and those with the EPS format code get neither skip nor scale.
    if (drawnFromData && picture.formatCode != kPicFormatEps) {
        offered.push_back(kOptSkip);
        offered.push_back(kOptScale);
    }
    if (creating && picture.storageKind != kPictureOle)
        offered.push_back(kOptEmbed);
    const int count = static_cast<int>(offered.size());
    // The width holds the label and two values of four columns with a comma: 10 + 2 * 4 + 1 = 19.
    ItemMenu menu(nullptr, kOptionLabelBytes + 2 * kSkipColumns + 1, count, nullptr, kHelpPictureOptions, 0, x, y);
    for (;;) {
        for (int i = 0; i < count; ++i) {
            std::string text;
            switch (offered[static_cast<std::size_t>(i)]) {
            case kOptBorder:
                text = itemText("테두리"_jh, toggleMark(picture.flags & kFramePictureBorder), kOptionLabelBytes);
                break;
            case kOptReverse:
                text = itemText("반전"_jh, toggleMark(picture.flags & kFramePictureReverse), kOptionLabelBytes);
                break;
            case kOptSkip:
                text = itemText("건너뜀"_jh,
                                formatLenTrim(picture.hSkip, kUnitMillimetre, kSkipColumns) + "," +
                                    formatLenTrim(picture.vSkip, kUnitMillimetre, kSkipColumns),
                                kOptionLabelBytes);
                break;
            case kOptScale:
                text = itemText("확대/축소"_jh, std::to_string(picture.hScale) + "," + std::to_string(picture.vScale),
                                kOptionLabelBytes);
                break;
            default:
                text = itemText("그림삽입"_jh, toggleMark(isEmbedded(picture)), kOptionLabelBytes);
                break;
            }
            menu.setItem(i, text);
        }
        const int chosen = menu.run();
        // Esc only closes this menu. The changes are already in the picture passed in, which is
        // pictureDlg's copy, so Esc in the outer menu still discards them.
        if (chosen < 0)
            return;
        menu.setCurrent(chosen);
        switch (offered[static_cast<std::size_t>(chosen)]) {
        case kOptBorder:
            picture.flags ^= kFramePictureBorder;
            break;
        case kOptReverse:
            picture.flags ^= kFramePictureReverse;
            break;
        case kOptSkip:
            askAcrossDown("건너뛸 위치"_jh, kHelpSkipForm, kMaxSkip, kUnitMillimetre, picture.hSkip, picture.vSkip);
            break;
        case kOptScale:
            askAcrossDown("확대/축소 비율 (0=고정)"_jh, kHelpScaleForm, kMaxScale, kUnitPlain, picture.hScale,
                          picture.vScale);
            break;
        default:
            // Only the kind changes here and no file is touched, so it can be switched back and
            // forth freely. pictureDlg calls embedPictureFile once the dialog is accepted.
            picture.storageKind = isEmbedded(picture) ? kPictureInFile : kPictureInTempFile;
            break;
        }
    }
}

// The picture's file copied into a new temporary file of the program, which becomes the
// picture's file; false with the error reported when that fails.
bool embedPictureFile(PictureObj& picture) {
    std::string temp;
    // The temporary file gets the extension of the picture's format, not that of the name the user
    // chose.
    if (makeTempName(installDir(kDirTemp) + "qel", temp, pictureFormatExtension(picture.formatCode)) != 0) {
        reportError();
        return false;
    }
    bool copied = false;
    // The length is checked before copying, since storeName would cut the path. When copyFile
    // fails without setting an error, one is set here so that reportError has something to show.
    if (temp.size() >= static_cast<std::size_t>(kPictureNameHead))
        setError(kErrBadFileName);
    else if (!(copied = copyFile(temp, picture.fileName.data())) && g_errorState.code == kErrNone)
        setError(kErrFileMissing);
    if (!copied) {
        // The temporary name was made above, so a failed or partial copy is not left behind.
        deleteOwnTempFile(temp);
        reportError();
        return false;
    }
    // The name changes only after the copy has succeeded, because until then it is the source of
    // the copy.
    storeName(picture, temp);
    return true;
}

} // namespace

// 5461 pixels give 32766 units and still fit. 5462 would give 32772, above 32767, and yield 7000
// instead.
int16_t pictureUnitsFromPixels(int pixels) {
    const long units = static_cast<long>(pixels) * kUnitsPerPixel;
    return static_cast<int16_t>(units > INT16_MAX ? kOversizeUnits : units);
}

// The format code is the index, so the order of the list is fixed: 5 gives ".gif", while -1 or 9
// falls back to ".img".
const char* pictureFormatExtension(int formatCode) {
    static constexpr std::array<const char*, 9> kExtensions = {".img", ".pcx", ".pic", ".bmp", ".mac",
                                                               ".gif", ".tif", ".plt", ".eps"};
    if (formatCode < 0 || formatCode >= static_cast<int>(kExtensions.size()))
        return kExtensions[0];
    return kExtensions[static_cast<std::size_t>(formatCode)];
}

int pictureDlg(PictureObj* picture, bool creating) {
    if (!picture)
        return 0;
    PictureObj copy = *picture;
    // Taken from the original and kept for the whole dialog, because the options menu can change
    // the copy's storage kind. The item list, the hot keys and the embedding step at the end
    // depend on the state at the start.
    const bool wasEmbedded = isEmbedded(*picture);
    // Saving the picture out is offered for a picture the document holds.
    std::vector<int> items = {kItemName,  kItemSize,    kItemInner,   kItemOuter,
                              kItemPlace, kItemCaption, kItemOptions, kItemKeepSpacing};
    if (wasEmbedded)
        items.push_back(kItemSave);
    items.push_back(kItemDone);
    const int count = static_cast<int>(items.size());
    // One letter for each item in the order of the list above. The V belongs to the save item, so
    // both strings must change together with the list.
    const char* hotKeys = wasEmbedded ? "NSIOPCMLVD" : "NSIOPCMLD";
    ItemMenu menu("그림"_jh, kLabelBytes + std::max(kNameColumns + 2, kFrameMarginListLength), count, hotKeys,
                  kHelpPictureDlg, kStrEllipsis);
    // Bits gather here over the rounds, but Esc returns 0 whatever has been gathered.
    int result = kFrameDlgAccepted;
    bool fileChosen = false;
    for (;;) {
        // Worked out anew each round, since the dialogs below change sizes, margins and placement
        // in the copy.
        FrameValueTexts values;
        showFrameValues(values, copy, true);
        for (int i = 0; i < count; ++i) {
            std::string text;
            switch (items[static_cast<std::size_t>(i)]) {
            case kItemName:
                text = itemText("이름"_jh, nameValue(copy, creating));
                break;
            case kItemSize:
                text = itemText("크기"_jh, values.size);
                break;
            case kItemInner:
                text = itemText("안여백"_jh, values.inner);
                break;
            case kItemOuter:
                text = itemText("밖여백"_jh, values.outer);
                break;
            case kItemPlace:
                text = itemText("위치"_jh, values.anchor);
                break;
            case kItemCaption:
                text = itemText("캡션"_jh, "");
                break;
            case kItemOptions:
                text = itemText("기타"_jh, "");
                break;
            case kItemKeepSpacing:
                text = itemText("줄간격보호"_jh, toggleMark(copy.keepLineSpacing == 1));
                break;
            case kItemSave:
                text = "- 그림 저장 -"_jh;
                break;
            default:
                text = "- 완료 -"_jh;
                break;
            }
            menu.setItem(i, text);
        }
        const int chosen = menu.run();
        if (chosen < 0)
            return 0;
        menu.setCurrent(chosen);
        const int item = items[static_cast<std::size_t>(chosen)];
        const int x = menu.sideColumn();
        const int y = menu.itemRow(chosen);
        bool finished = false;
        switch (item) {
        case kItemName:
            // An OLE picture has no file to choose; an embedded one keeps the file it was made with.
            if (copy.storageKind == kPictureOle || (wasEmbedded && !creating))
                break;
            // 0 means that no file was taken, and a file chosen earlier in this dialog then stays
            // in force.
            if (const int bits = choosePictureFile(copy)) {
                result |= bits;
                fileChosen = true;
            }
            break;
        case kItemSize:
            if (copy.storageKind != kPictureOle)
                result |= frameSizeDlg(&copy, x, y, false);
            break;
        case kItemInner:
            // The last argument selects the margins: 1 for the inner ones, 0 for the outer ones
            // below.
            frameMarginsDlg(&copy, x, y, 1);
            break;
        case kItemOuter:
            frameMarginsDlg(&copy, x, y, 0);
            break;
        case kItemPlace:
            placementDlg(&copy, x, y, creating ? 2 : 0);
            break;
        case kItemCaption: {
            const int bits = captionDlg(&copy, x, y);
            result |= bits & kFrameDlgResized;
            // Asking for the caption ends the dialog as the last item does: the copy is written
            // back, and the caller learns of the request from this bit.
            if (bits & kFrameDlgCaption) {
                result |= kFrameDlgCaption;
                finished = true;
            }
            break;
        }
        case kItemOptions:
            pictureOptionsDlg(copy, creating, x, y);
            break;
        case kItemKeepSpacing:
            // Any stored value other than 1 counts as off and becomes 1.
            copy.keepLineSpacing = copy.keepLineSpacing == 1 ? 0 : 1;
            break;
        case kItemSave:
            savePictureAs(&copy);
            break;
        default:
            finished = true;
            break;
        }
        if (finished)
            break;
    }
    // A file is copied when embedding is new, or when an embedded picture got another file. One
    // that was embedded before and kept its file is not copied again. If copying fails, the
    // caller's picture stays untouched.
    if (isEmbedded(copy) && (fileChosen || !wasEmbedded) && !embedPictureFile(copy))
        return 0;
    // Must be worked out before the copy is written back, as the two sets of flags are equal
    // afterwards.
    const bool redraw = fileChosen || ((copy.flags ^ picture->flags) & kFramePictureReverse) != 0;
    *picture = copy;
    // A new file or a changed inversion makes the cached image stale. Other changes, such as a
    // border or margins, keep it.
    if (redraw)
        freePicCache(picture);
    return result;
}

bool savePictureAs(PictureObj* picture) {
    if (!picture || !isEmbedded(*picture))
        return false;
    PathParts source;
    splitPath(picture->fileName.data(), source);
    // The suggested name is, for example, noname.pcx for format code 1. With kPicFormatNone the
    // extension of the stored file is used instead.
    std::string name =
        std::string("noname") +
        (picture->formatCode == kPicFormatNone ? source.ext : std::string(pictureFormatExtension(picture->formatCode)));
    makePathInCurDir(name);
    if (promptFileName("그림파일 이름은?"_jh, kEditFileWrite, kNameCells, name, 0, 0, kHelpPictureFileName) ==
            kKeyEscape ||
        name.empty())
        return false;
    makeFullPath(name);
    // Only the answer 0 allows overwriting. Any other answer ends without writing and without an
    // error message.
    if (fileExists(name) && askFileQuestion(name, " 파일을 덮어쓸까요?"_jh, 1) != 0)
        return false;
    if (!copyFile(name, picture->fileName.data())) {
        reportError();
        return false;
    }
    // Set only after a successful copy, when the files on disk have really changed.
    g_fileSysState.fileListChanged = true;
    return true;
}

} // namespace qel

// The two tables a font driver or add-on module is handed when it starts: ServiceTable, the 184
// operations it may call by slot number followed by three null slots, and ServiceData, 43 pointers
// to live program state it may read by entry number. A module knows a slot or an entry only by its
// position, so no member may ever move: every member is one pointer wide and the static_asserts
// below pin the positions the modules count on.
//
// A slot whose operation this program does not have holds null (type Absent); a module must treat
// a null slot as a missing service. Slots 62-72 are the display driver's operations, copied when
// the display starts; slot 127 (the block commands of the editing loop) and data entries 19-21 (the
// devices and the start directory) are filled by the start-up wiring, because what they name lives
// above this floor.
#pragma once

#include "base/dir_scan.h"
#include "base/path_parts.h"
#include "base/text_code.h"
#include "gfx/driver_ops.h"
#include "gfx/input_queue.h"
#include "render/lru_cache.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utime.h>

namespace qel {

struct CharShape;
struct Config;
struct DirTable;
struct DocSlot;
struct EditField;
struct FontStyle;
struct GlyphImage;
struct GlyphKey;
struct GlyphShape;
class HangulComposer;
struct OutDeviceState;
struct ParaNode;
struct PictureArea;
struct PictureObj;

// A slot or entry the program has nothing for.
using Absent = void*;

// The operation slots; the comment before each group gives its first slot number.
struct ServiceTable {
    // 0: the printer output stream, the drawing abort, memory.
    int (*putPrnByte)(int c);
    void (*putPrnStr)(const char* text);
    void (*putPrnBytes)(const uint8_t* bytes, int n);
    int (*checkDrawAbort)();
    void* (*allocMem)(std::size_t size);
    void (*freeMem)(void* block);
    void* (*reallocMem)(void* block, std::size_t size);
    // 7: fonts and glyphs.
    int (*findFontIndex)(const char* name, int language);
    const char* (*getFontName)(int font, int language);
    GlyphImage* (*getShapeGlyph)(TextCode code, const GlyphShape* shape);
    GlyphImage* (*getCachedGlyph)(const GlyphKey* key);
    int (*getShapeCharWidth)(TextCode code, const GlyphShape* shape);
    int (*getGlyphKeyWidth)(const GlyphKey* key);
    int (*getCodeLang)(TextCode code);
    void (*makeGlyphKey)(TextCode code, const GlyphShape* shape, GlyphKey* out);
    // 15: the recently-used hash cache.
    LruCache* (*createLruCache)(int count, int itemSize, int bucketCount, LruHashKey hashKey, LruHashItem hashItem,
                                LruMatches matches, LruLoad load);
    void (*freeLruCache)(LruCache* cache);
    void* (*lookupLruCache)(LruCache* cache, const void* key);
    // 18: C library strings and memory.
    int (*sprintf)(char* out, const char* format, ...);
    char* (*strcpy)(char* dst, const char* src);
    char* (*strncpy)(char* dst, const char* src, std::size_t n);
    char* (*strcat)(char* dst, const char* src);
    int (*strcmp)(const char* a, const char* b);
    int (*strncmp)(const char* a, const char* b, std::size_t n);
    const char* (*strchr)(const char* s, int c);
    void* (*memcpy)(void* dst, const void* src, std::size_t n);
    void (*moveMem)(void* destination, const void* source, std::size_t count);
    int (*memcmp)(const void* a, const void* b, std::size_t n);
    void* (*memset)(void* dst, int c, std::size_t n);
    const void* (*memchr)(const void* s, int c, std::size_t n);
    // 30: C library files.
    int (*creat)(const char* name, mode_t mode);
    int (*open)(const char* name, int flags, ...);
    int (*close)(int fd);
    off_t (*lseek)(int fd, off_t offset, int whence);
    ssize_t (*read)(int fd, void* buffer, std::size_t n);
    ssize_t (*write)(int fd, const void* buffer, std::size_t n);
    bool (*isFdAtEof)(int fd);
    int64_t (*getFileLength)(int fd);
    int (*access)(const char* name, int mode);
    int (*chmod)(const char* name, mode_t mode);
    int (*unlink)(const char* name);
    int (*unlink2)(const char* name); // the same call a second time, as old modules expect
    // 42: the error code.
    void (*setErrorCode)(int code);
    int (*getErrorCode)();
    // 44: the font file handler.
    int (*openPlainFontFile)(FontStyle* style, const char* familyName);
    void (*closeFontFile)(FontStyle* style);
    bool (*renderFontOutline)(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int ratio,
                              GlyphImage* out, int* flags, int (*descrambler)(uint8_t* bytes, std::size_t n));
    Absent renderGlyphSecondForm; // 47: a glyph has one rendering form here
    void (*preloadFontSize)(FontStyle* style, int sizeIndex, int keep);
    int (*openStyleFile)(const FontStyle* style);
    int (*readFontHeader)(int fd, FontStyle* style, const char* familyName);
    bool (*getStoredFontBitmap)(FontStyle* style, TextCode code, int sizeIndex, GlyphImage* out, int* flags);
    void (*orBytes)(uint8_t* dst, const uint8_t* src, std::size_t n);
    uint8_t* (*firstScratchBuffer)(std::size_t n);
    uint8_t* (*secondScratchBuffer)(std::size_t n);
    // A text in the fax box's status line.
    void (*faxProgressLine)(const char* text);
    bool (*checkEscCancel)();
    // 57: code conversion and the input event queue.
    uint16_t (*convCharToExtOf)(TextCode code, int kind);
    TextCode (*convCharFromExtOf)(uint16_t ext, int kind);
    int (*getInputEvent)(InputEvent* out, uint32_t kindMask, bool wait);
    int (*peekInputEvent)(InputEvent* out, uint32_t kindMask, bool wait);
    void (*setClickInterval)(int ms);
    // 62: the display driver's operations 3 to 13, copied when the display starts.
    decltype(VideoDriverOps::vdPoint) vdPoint;
    decltype(VideoDriverOps::vdLine) vdLine;
    decltype(VideoDriverOps::vdFillRect) vdFillRect;
    decltype(VideoDriverOps::vdXorRect) vdXorRect;
    decltype(VideoDriverOps::vdCopyArea) vdCopyArea;
    decltype(VideoDriverOps::vdGetImage) vdGetImage;
    decltype(VideoDriverOps::vdPutImage) vdPutImage;
    decltype(VideoDriverOps::vdPutPlane) vdPutPlane;
    decltype(VideoDriverOps::vdReserved) vdReserved;
    decltype(VideoDriverOps::vdPutBits) vdPutBits;
    decltype(VideoDriverOps::vdSetPointer) vdSetPointer;
    // 73: bitmaps, then the keys, the interface drawing and the boxes.
    Bitmap* (*newBitmap)(int kind, int width, int height, int planes);
    void (*freeBitmap)(Bitmap* bitmap);
    int (*svcInputArrived)();
    int (*svcKeyPending)();
    int (*svcWaitKey)();
    void (*svcDrawStr)(int x, int right, int top, int attr, const void* text, int flags);
    void (*svcDrawChar)(int x, int y, int c, int attr);
    int (*svcEditLine)(void* text, int max, int mode, int x, int y);
    int (*svcPrompt)(const char* title, void* buffer, int width, int mode, int x, int y);
    int (*svcOpenPopup)(int x1, int y1, int x2, int y2);
    void (*svcCloseBox)();
    int (*svcOpenMenuBox)(uint8_t* description);
    void (*svcClosePopup)();
    int (*svcRunListDlg)(uint8_t* description);
    int (*svcFileDlg)(int x, int y, const char* prompt, char* name, char* pattern, int rescan, const char* ext);
    // 88: C library odds and ends, file names and paths.
    clock_t (*clock)();
    int (*rand)();
    void (*srand)(unsigned seed);
    std::size_t (*strlen)(const char* s);
    void (*lowerFileName)(std::string& name);
    void (*upperFileName)(std::string& name);
    const char* (*strrchr)(const char* s, int c);
    const char* (*strstr)(const char* s, const char* wanted);
    int (*splitPath)(std::string_view path, PathParts& parts);
    std::string (*mergePath)(std::string_view drive, std::string_view dir, std::string_view name, std::string_view ext);
    int (*atoi)(const char* s);
    long (*atol)(const char* s);
    double (*atof)(const char* s);
    int (*fstatFile)(int fd, struct stat* info);
    bool (*statFile)(std::string_view name, struct stat& info);
    time_t (*time)(time_t* out);
    int (*utime)(const char* name, const struct utimbuf* times);
    int (*sscanf)(const char* s, const char* format, ...);
    int (*scanDirFirst)(std::string_view pattern, unsigned attrMask, FindRec& rec);
    int (*scanDirNext)(FindRec& rec);
    int (*setvbuf)(FILE* file, char* buffer, int mode, std::size_t size);
    // 109: keys, the scrap, colours, Hangul codes.
    int (*svcInputKey)(int n, int a, int kind);
    int (*svcPutScrapText)(const TextCode* text, int n);
    int (*svcGetScrapText)(TextCode* buffer, int n);
    void (*setDrawColors)(int foreground, int background);
    uint16_t (*svcConvHangulCode)(uint16_t code, int direction);
    // 114: C library streams.
    FILE* (*fopen)(const char* name, const char* mode);
    int (*fclose)(FILE* file);
    int (*fseek)(FILE* file, long offset, int whence);
    long (*ftell)(FILE* file);
    std::size_t (*fread)(void* buffer, std::size_t size, std::size_t n, FILE* file);
    std::size_t (*fwrite)(const void* buffer, std::size_t size, std::size_t n, FILE* file);
    char* (*fgets)(char* buffer, int n, FILE* file);
    int (*fputs)(const char* text, FILE* file);
    int (*fgetc)(FILE* file);
    int (*fputc)(int c, FILE* file);
    // 124: documents and the view.
    int (*loadDocFile)(const char* name, int mode);
    int (*saveDocFile)(const char* name, int mode, int kind, bool askOverwrite, bool secondCopy);
    int (*copyWordAtCursor)(TextCode* out);
    void (*runBlockCmd)(int n);
    bool (*saveDocCmd)(int how);
    void (*svcGotoLine)(int n);
    void (*svcGotoPage)(int page);
    void (*scrollToCursor)();
    int (*repaintView)(bool stopOnKey);
    void (*drawPendingFrames)();
    void (*svcInvalidateView)(int kind);
    // 135: pictures, characters, hooks, help.
    bool (*renderPicture)(PictureObj* picture, std::string_view name, int* width, int* height, bool measure,
                          const PictureArea* area);
    Absent setPictureRowOutput; // 136: each decode is handed its row output; there is none to set
    int (*drawPcxImageAt)(int x, int y, std::string_view dir, std::string_view name);
    int (*getScreenCharWidth)(TextCode code);
    void (*drawCharGlyph)(TextCode code, const GlyphShape* shape, int x, int y);
    const CharShape& (*getCharShape)(int n);
    void (*svcSetKeyPendingHook)(int (*hook)());
    void (*svcSetLineEditHook)(int (*hook)(int caretX, int caretY, EditField* field));
    void (*idleWait)(int x, int y, int caretKind);
    int (*helpViewerOnTopic)(int topic);
    void (*pushHelpTopic)(int topic);
    void (*popHelpTopic)();
    // 147: the file layer and the document stream.
    int (*createFile)(std::string_view name);
    int (*createFileAsk)(std::string_view name);
    int (*openInFile)(std::string_view dir, std::string_view name, std::size_t bufferSize);
    int (*createOutFile)(std::string_view finalName, std::string_view createName, bool ask,
                         std::string_view permissionsOf);
    bool (*closeInFile)();
    bool (*closeOutFile)();
    off_t (*seekInFile)(off_t offset);
    int (*readInByte)();
    bool (*readInBytes)(void* destination, std::size_t n);
    bool (*writeOutBytes)(const void* source, std::size_t n);
    bool (*fileExists)(std::string_view name);
    bool (*fileAccessible)(std::string_view name, int mode);
    // 159: fields, text boxes, fonts, file questions and dialogs.
    int (*svcEditLineW)(void* text, int max, int width, int mode, int x, int y);
    int (*drawWrappedText)(int left, int right, int top, const void* text, const GlyphShape& shape, int flags,
                           int lineStep);
    bool (*OpenFont0)(int font, int language);
    void (*drawIcon)(int x, int y, int width, int rows, int bytesPerRow, const uint8_t* bits);
    int (*askFileQuestion)(std::string_view path, std::string_view question, int defaultItem);
    int (*findFontNameIndex)(const char* name, int group);
    int (*mkdir)(const char* name, mode_t mode);
    int (*chdir)(const char* name);
    char* (*getcwd)(char* buffer, std::size_t size);
    int (*rmdir)(const char* name);
    int (*askFileNameForm)(const char* title, std::string& name, std::string& docTitle, int helpTopic);
    int (*selectDocFile)(const char* prompt, const char* initialName, std::string& out, int helpTopic);
    int (*selectFileByExt)(const char* prompt, const char* ext, int helpTopic, std::string& name);
    int (*svcPromptExt)(const char* title, void* buffer, int width, int mode, int x, int y, const char* ext);
    int (*reportError)();
    int (*rename)(const char* from, const char* to);
    void (*svcSetErrorText)(const char* text);
    bool (*fetchCurDir)(std::string_view drive, std::string& out);
    bool (*setCurDir)(std::string_view drive, std::string_view dir);
    int (*runFileManager)(std::string* dir);
    bool (*closeDocCmd)();
    bool (*openDocCmd)(const char* name);
    void (*svcRestoreColors)();
    int (*pickHanjaForWord)(TextCode* text, int end, int inDocument);
    bool (*confirmSaveDoc)();
    // 184: the end of the table.
    std::array<Absent, 3> end;
};

inline constexpr int kServiceSlotCount = 184;
inline constexpr int kServiceTableSize = kServiceSlotCount + 3;
static_assert(sizeof(ServiceTable) == kServiceTableSize * sizeof(void*));
static_assert(offsetof(ServiceTable, setErrorCode) == 42 * sizeof(void*));
static_assert(offsetof(ServiceTable, vdPoint) == 62 * sizeof(void*));
static_assert(offsetof(ServiceTable, newBitmap) == 73 * sizeof(void*));
static_assert(offsetof(ServiceTable, svcInputKey) == 109 * sizeof(void*));
static_assert(offsetof(ServiceTable, loadDocFile) == 124 * sizeof(void*));
static_assert(offsetof(ServiceTable, svcEditLineW) == 159 * sizeof(void*));
static_assert(offsetof(ServiceTable, confirmSaveDoc) == 183 * sizeof(void*));

// The state a module may read, by entry.
struct ServiceData {
    DrawState* drawState;             // 0
    DirTable* dirTable;               // 1
    const uint16_t* syllableJohab;    // 2: the 2350 KS syllables' Johab codes, ascending from 가 (0x8861)
    void* fontFileHandler;            // 3: the font file handler's state, opaque
    int32_t* printScaleX;             // 4: percent
    int32_t* printScaleY;             // 5
    int* eventCount;                  // 6
    uint32_t* queuedKinds;            // 7
    Absent textCellMode;              // 8: the screen is drawn in pixels only, it has no text-cell mode
    int* pushedKey;                   // 9
    Config* config;                   // 10
    int* curWin;                      // 11
    int* winCount;                    // 12
    std::array<DocSlot, 3>* docSlots; // 13: each slot's file name is its fileName
    std::array<Absent, 3> none;       // 14-16
    uint8_t* diskNameCode;            // 17
    int32_t* screenPlanes;            // 18
    bool* devicesStarted;             // 19: filled by the start-up wiring, as are 20 and 21
    const std::string* startDrive;    // 20: always empty, there are no drive letters here
    const std::string* startDir;      // 21
    int16_t* charShapeIndex;          // 22
    ParaNode** cursorPara;            // 23
    ParaNode** scrapRing;             // 24
    int* cursorIndex;                 // 25
    uint8_t* docSaved;                // 26: the current document's modified state as the status line shows it
    // 27-35: a picture's decoding state lives only within the call that draws it.
    std::array<Absent, 9> pictureState;
    HangulComposer* composer;       // 36
    int* inputState;                // 37
    OutDeviceState* outDevice;      // 38
    ParaNode** topPara;             // 39
    bool* moduleRunning;            // 40
    const uint8_t* ctrlCodeLengths; // 41
    bool* addonRunning;             // 42
};

inline constexpr int kServiceDataSize = 43;
static_assert(sizeof(ServiceData) == kServiceDataSize * sizeof(void*));
static_assert(offsetof(ServiceData, diskNameCode) == 17 * sizeof(void*));
static_assert(offsetof(ServiceData, startDir) == 21 * sizeof(void*));
static_assert(offsetof(ServiceData, docSaved) == 26 * sizeof(void*));
static_assert(offsetof(ServiceData, composer) == 36 * sizeof(void*));

// The table modules are handed; slots 62-72 are null until the display starts.
extern ServiceTable g_serviceTable;
// The tables as the program hands them out, the display's slots and the entries start-up fills
// null again.
void resetServiceTable();
// The data modules are handed: pointers at the program's live state. Entries 19-21 are null until
// the start-up wiring hands them over.
const ServiceData& serviceData();
// Entries 19-21: the devices-started flag and the start directory's drive and path, owned by the
// start-up floor above this one.
void setStartStateEntries(bool* devicesStarted, const std::string* startDrive, const std::string* startDir);

// Copies the display driver's operations 3 to 13 into slots 62-72.
void copyVideoOpsToServiceTable(const VideoDriverOps& ops);

} // namespace qel

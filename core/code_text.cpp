/*
 * Turns control codes into a key, a display name, a date text or a width. The key joins the code
 * with a subtype, read from the payload record or from the code's own units, and picks the name
 * out of CtrlCodeNames. Widths are summed from that name or from a given text. Date codes go
 * through a small format interpreter that writes into a bounded buffer. The file name, directory
 * and footnote suffix come from the current document slot.
 */
#include "core/code_text.h"

#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "render/doc_draw.h"
#include "storage/config.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace qel {

using namespace literals;

namespace {

// The subtype becomes the high part of the key, so it must match the numbers in CtrlCodeNames: key
// 530 is 18 + 2 * 256. Codes with a record read it through the payload, the short ones from unit
// 1; a code whose record is not found counts as subtype 0.
int getCodeSubtype(const TextCode* code) {
    switch (code[0]) {
    case kCodeBox: {
        const BoxObj* box = getCodePayload<BoxObj>(code);
        return box ? box->boxKind : 0;
    }
    case kCodeHeader: {
        const HeaderPayload* header = getCodePayload<HeaderPayload>(code);
        return header ? header->kind : 0;
    }
    case kCodeNote: {
        const NotePayload* note = getCodePayload<NotePayload>(code);
        return note ? note->kind : 0;
    }
    case kCodeAutoNumber:
    case kCodeNewNumber:
    case kCodeOddPageHide:
    case kCodeContentsMark:
    case kCodeOutline:
        return code[1];
    case kCodeCrossRef: {
        const CrossRefPayload* crossRef = getCodePayload<CrossRefPayload>(code);
        return crossRef ? crossRef->isReference : 0;
    }
    default:
        return 0;
    }
}

const char* findCodeName(int key) {
    for (const CtrlCodeName& entry : CtrlCodeNames)
        if (entry.key == key)
            return entry.name;
    return "*";
}

const char* getCodeDetail(const TextCode* code) {
    if (code[0] == kCodeHeader) {
        const HeaderPayload* header = getCodePayload<HeaderPayload>(code);
        if (header && header->pages == kEvenPages)
            return ":짝"_jh;
        if (header && header->pages == kOddPages)
            return ":홀"_jh;
    }
    if (code[0] == kCodeBookmark) {
        const BookmarkPayload* bookmark = getCodePayload<BookmarkPayload>(code);
        if (bookmark && bookmark->kind == kBookmarkBlockStart)
            return " {";
        if (bookmark && bookmark->kind == kBookmarkBlockEnd)
            return " }";
    }
    return "";
}

int getUnitWidth(TextCode unit, const CharShape& shape) {
    if (unit > kFirstCharCode)
        return getGlyphWidth(unit, shape);
    return unit == kFirstCharCode ? shape.size / 2 : 0;
}

// Appends to a date text, never past its 40 units.
struct DateText {
    TextCode* out;
    int used = 0;

    // Units past the limit are dropped silently, so `used` stops at 40 and out[used] is still a
    // valid place for the terminator.
    void putUnit(TextCode unit) {
        if (used < kDateTextUnits)
            out[used++] = unit;
    }
    void putBytes(const char* bytes) {
        TextCode units[kDateTextUnits + 1];
        bytesToWstr(bytes, units, kDateTextUnits + 1);
        for (int i = 0; units[i]; ++i)
            putUnit(units[i]);
    }
    // The two-digit request lasts for one number: it is cleared here through the reference. The
    // format "02/3" in March, day 5, gives "03/5".
    void putNumber(int value, bool& twoDigits) {
        char digits[16];
        std::snprintf(digits, sizeof digits, twoDigits ? "%02d" : "%d", value);
        twoDigits = false;
        putBytes(digits);
    }
};

constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

// "11th", "12th" and "13th" like every other teen: the suffix follows the last digit only outside
// the teens.
const char* getOrdinalSuffix(int day) {
    if (day % 100 >= 11 && day % 100 <= 13)
        return "th";
    switch (day % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

// The directory part of the current window's file, with its final '/', or the current directory.
void putFileDir(DateText& text) {
    const std::string& name = curDocSlot().fileName;
    const std::size_t slash = name.rfind('/');
    // The slash is kept, so "/a/b.txt" gives "/a/" and the format "89" gives the whole path. A
    // long directory can use up the 40 units, and whatever the format adds after it is then
    // dropped.
    if (slash != std::string::npos) {
        text.putBytes(name.substr(0, slash + 1).c_str());
        return;
    }
    // A name without a slash does not tell its directory, so the working directory stands in; if
    // that cannot be had, nothing is written.
    std::string cwd;
    if (getCwdForShow(cwd)) {
        if (cwd.empty() || cwd.back() != '/')
            cwd += '/';
        text.putBytes(cwd.c_str());
    }
}

void putFileName(DateText& text) {
    const std::string& name = curDocSlot().fileName;
    const std::size_t slash = name.rfind('/');
    text.putBytes(slash != std::string::npos ? name.c_str() + slash + 1 : name.c_str());
}

} // namespace

int getCodeName(const TextCode* code, char* out, int size, int mode) {
    int key = makeCodeKey(code[0], getCodeSubtype(code));
    if (mode == kCodeNameKeyOnly || !out || size <= 0)
        return key;
    // The paragraph end has an empty name under key 13; brackets would turn it into a visible "[]"
    // with a width.
    const char* format = mode != kCodeNamePlain && code[0] != kCodeParaEnd ? "[%s%s]" : "%s%s";
    std::snprintf(out, static_cast<std::size_t>(size), format, findCodeName(key), getCodeDetail(code));
    return key;
}

int getCodeKey(const ParaNode* node, int unit) {
    const TextCode* code = paraText(node) + unit;
    // A break is stored in the paragraph's flags, not in the code, so it has to be tested here:
    // 269 is 13 + 256, the page-break entry of CtrlCodeNames.
    if (*code == kCodeParaEnd)
        return node->flags & (kParaColumnBreak | kParaPageBreak | kParaLayoutBreak) ? 269 : kCodeParaEnd;
    return getCodeName(code, nullptr, 0, kCodeNameKeyOnly);
}

int getCodeNameWidth(const TextCode* code, const CharShape& shape) {
    char name[64];
    getCodeName(code, name, sizeof name, kCodeNameBracketed);
    // Half the size is taken per byte, so a two-byte Johab syllable gets a full size. The division
    // comes first: at size 25 each byte counts 12, and a 4-byte name 48, not 50.
    return static_cast<int>(std::strlen(name)) * (shape.size / 2);
}

// The bit of the marks setting that shows the codes; its other bits show the paragraph marks.
constexpr int kMarksCodes = 0x02;

bool areCodesShown() {
    return isDocView() && (g_config.get(cfg::kMarksShown) & kMarksCodes) != 0;
}

int getCharShownAdvance(const ParaNode* para, int line, int index) {
    const TextCode* code = paraText(para) + index;
    if (isCtrlCode(*code) && *code != kCodeParaEnd && areCodesShown())
        return getCodeNameWidth(code, getCharShape(getCharShapeAt(para, index)));
    return getCharAdvance(para, line, index, nullptr);
}

int getCodeTextWidth(int code, const CharShape& shape, const void* text) {
    constexpr int kMaxUnits = 256;
    TextCode converted[kMaxUnits];
    const TextCode* units = static_cast<const TextCode*>(text);
    // These codes keep their text in 16-bit units and are read in place. For the others `text`
    // must be a zero-ended byte string, so the code passed in decides how the pointer is read.
    if (code != kCodeDate && code != kCodeMergeField && code != kCodeOutline && code != kCodeCrossRef) {
        bytesToWstr(static_cast<const char*>(text), converted, kMaxUnits);
        units = converted;
    }
    int width = 0;
    for (int i = 0; units[i]; ++i) {
        int unitWidth = getUnitWidth(units[i], shape);
        // Rounded down for each unit, not for the sum: three digits of width 50 in a note give 37
        // * 3 = 111, not 112.
        width += code == kCodeNote ? unitWidth * 3 / 4 : unitWidth;
    }
    return width;
}

int getNumberTextWidth(int code, int number, const CharShape& shape) {
    char text[24];
    int length = std::snprintf(text, sizeof text, "%d", number);
    uint8_t suffix = code == kCodeNote ? curDocSlot().pageSetup.footnoteSuffix : 0;
    // An int needs at most 11 characters, so the suffix and its terminator fit; note 12 with the
    // suffix ')' is measured as "12)".
    if (suffix && length + 1 < static_cast<int>(sizeof text)) {
        text[length] = static_cast<char>(suffix);
        text[length + 1] = 0;
    }
    return getCodeTextWidth(code, shape, text);
}

void formatDateCodeText(const TextCode* dateCode, TextCode* out) {
    // The format in the code may fill all its units without a 0, so it is copied into one unit
    // more, zeroed beforehand, and the loop below can rely on a terminator.
    TextCode format[kDateFormatUnits + 1] = {};
    for (int i = 0; i < kDateFormatUnits && dateCode[1 + i]; ++i)
        format[i] = dateCode[1 + i];
    if (!format[0])
        bytesToWstr("1년 2월 3일"_jh, format, kDateFormatUnits + 1);
    const TextCode* fields = dateCode + kDateYearUnit;
    int year = fields[0];
    int month = fields[1];
    int weekday = fields[2];
    int day = fields[3];
    int hour = fields[4];
    int minute = fields[5];
    // Month and weekday index the name tables, so values out of range must print no name; a month
    // printed as a number is not checked.
    bool validMonth = month >= 1 && month <= 12;
    bool validWeekday = weekday >= 0 && weekday <= 6;

    DateText text{out};
    bool twoDigits = false;
    for (int i = 0; format[i]; ++i) {
        TextCode ch = format[i];
        switch (ch) {
        case '1': {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%04d", year);
            twoDigits = false;
            text.putBytes(digits);
            break;
        }
        case '!':
            text.putNumber(year % 100, twoDigits);
            break;
        case '2':
            text.putNumber(month, twoDigits);
            break;
        case '3':
            text.putNumber(day, twoDigits);
            break;
        case '#':
            text.putNumber(day, twoDigits);
            text.putBytes(getOrdinalSuffix(day));
            break;
        case '$':
            text.putNumber(hour, twoDigits);
            break;
        case '4':
            // Only hours above 12 are reduced: 15 gives 3, 12 stays 12 and 0 stays 0.
            text.putNumber(hour > 12 ? hour - 12 : hour, twoDigits);
            break;
        case '5':
        case '%':
            text.putNumber(minute, twoDigits);
            break;
        case '6':
            if (validWeekday)
                text.putUnit(johabOfCodePoint(U"일월화수목금토"[weekday]));
            break;
        case '7':
            text.putBytes(hour < 12 ? "오전"_jh : "오후"_jh);
            break;
        case '&':
            text.putBytes(hour < 12 ? "a.m." : "p.m.");
            break;
        case '+':
            text.putBytes(hour < 12 ? "A.M." : "P.M.");
            break;
        case '*':
            if (validMonth)
                text.putBytes(kMonthNames[month - 1]);
            break;
        case '@':
            if (validMonth) {
                char abbreviation[8];
                std::snprintf(abbreviation, sizeof abbreviation, "%.3s.", kMonthNames[month - 1]);
                text.putBytes(abbreviation);
            }
            break;
        case '_':
            if (validWeekday)
                text.putBytes(kWeekdayNames[weekday]);
            break;
        case '^':
            if (validWeekday) {
                char abbreviation[8];
                std::snprintf(abbreviation, sizeof abbreviation, "%.3s.", kWeekdayNames[weekday]);
                text.putBytes(abbreviation);
            }
            break;
        case '8':
            putFileDir(text);
            break;
        case '9':
            putFileName(text);
            break;
        case '0':
            // Writes nothing itself; the request waits through literal characters until the next
            // number.
            twoDigits = true;
            break;
        case '\\':
            // A backslash at the very end has nothing to protect; going on would step over the
            // terminator and read past it. Elsewhere the next unit is copied as it stands, so "\1"
            // gives the digit 1, not the year.
            if (!format[i + 1]) {
                out[text.used] = 0;
                return;
            }
            text.putUnit(format[++i]);
            break;
        default:
            text.putUnit(ch);
            break;
        }
    }
    out[text.used] = 0;
}

} // namespace qel

/*
 * Runs the menu bar and the menu hot keys. Constant tables are composed into the texts, hot keys
 * and sub-menus of g_menuBar; updateMenuStates then works out from the editor's state what is
 * enabled, visible, shown and checked; and runMenuBar either opens the bar through MenuBarRun or
 * looks a key up with findMenuHotKey. A choice is left in g_menuChoice, and true tells the caller
 * that it is there. Menus and items are known by their positions in the tables, so the bit masks,
 * the sub-menu table and the special cases must follow a change of order.
 */
#include "ui/menu_bar.h"

#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "core/help_topic_ids.h"
#include "gfx/graphics.h"
#include "ui/editor_modes.h"
#include "ui/help_topics.h"
#include "ui/icon_font.h"
#include "ui/key_input.h"
#include "ui/menu_choice.h"
#include "ui/menu_engine.h"
#include "ui/popup_box.h"
#include "ui/ui_screen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

MenuBarState g_menuBar;

namespace {

// The position in its table is the item's number, separators included. In hotKey ~ stands for
// Shift, ^ for Ctrl and @ for Alt; parseItemHotKey reads the key code back from this notation, so
// it is data as well as a label.
struct MenuItemDef {
    const char* name; // "-" for a separator line
    bool ellipsis;
    const char* hotKey; // the notation shown in the last four bytes
};

// Here the key code is written out beside the notation and the two must agree: ^QI is key 17,
// Ctrl+Q, with second key I. Key 0 means no hot key. A leading @ or $ in a name is a check mark,
// on or off.
struct SubItemDef {
    const char* name;
    bool ellipsis;
    const char* hotKey; // shown; the key below is what it means
    KeyCode key;
    char second;
};

struct SubMenuDef {
    int menu;
    int item;
    std::span<const SubItemDef> items;
};

// Twelve entries, numbers 0 to 11; the separator is number 10, which is why the masks below leave
// out bit 10.
constexpr MenuItemDef kMenu0Items[] = {
    {"큐엘은"_jh, true, ""},        {"도움말"_jh, true, "F1"},      {"설명서"_jh, true, ""}, {"큐엘정보"_jh, true, ""},
    {"한걸음씩"_jh, true, ""},      {"글자판보기"_jh, true, "@F1"}, {"달력"_jh, true, ""},   {"계산기"_jh, true, ""},
    {"전화번호부"_jh, true, "~F1"}, {"덧실행"_jh, true, "F11"},     {"-", false, ""},        {"환경설정"_jh, false, ""},
};
constexpr MenuItemDef kMenu1Items[] = {
    {"새 글"_jh, false, "@N"},
    {"불러오기"_jh, true, "@O"},
    {"끼워넣기"_jh, true, "^O"},
    {"저장하기"_jh, false, "@S"},
    {"새이름으로"_jh, true, "@V"},
    {"-", false, ""},
    {"문서정보"_jh, false, ""},
    {"빠른찾기"_jh, true, "^QX"},
    {"경로"_jh, true, "~F10"},
    {"단말기"_jh, true, "@F10"},
    {"-", false, ""},
    {"인쇄"_jh, true, "@P"},
    {"여러문서"_jh, true, ""},
    {"프린터설정"_jh, true, "^P"},
    {"팩스보내기"_jh, true, "^GF"},
    {"끝"_jh, false, "@X"},
};
constexpr MenuItemDef kMenu2Items[] = {
    {"되살리기"_jh, false, "^Z"},   {"복사하기"_jh, false, "^C"}, {"오려두기"_jh, false, "^X"},
    {"붙이기"_jh, false, "^V"},     {"지우기"_jh, false, "^E"},   {"-", false, ""},
    {"찾기"_jh, true, "^QF"},       {"바꾸기"_jh, true, "^QA"},   {"쉬운찾기"_jh, true, "F2"},
    {"쉬운바꾸기"_jh, true, "^F2"}, {"다시찾기"_jh, false, "^L"}, {"-", false, ""},
    {"줄찾기"_jh, true, "^QG"},     {"쪽찾기"_jh, true, "@G"},    {"조판부호로"_jh, true, "^QS"},
    {"책갈피"_jh, true, "^QB"},
};
constexpr MenuItemDef kMenu3Items[] = {
    {"글자판선택"_jh, true, "@F2"},
    {"글자판배당"_jh, true, "~F2"},
    {"상용구내용"_jh, true, "^F3"},
    {"상용구실행"_jh, false, "@I"},
    {"매크로"_jh, false, ""},
    {"-", false, ""},
    {"괘선그리기"_jh, false, ""},
    {"코드표"_jh, true, ""},
    {"글자겹침"_jh, true, ""},
    {"대소문자"_jh, true, ""},
    {"-", false, ""},
    {"개요번호"_jh, false, ""},
    {"날짜/시간"_jh, false, ""},
};
constexpr MenuItemDef kMenu4Items[] = {
    {"글자모양"_jh, true, "@L"},
    {"문단모양"_jh, true, "@T"},
    {"탭설정"_jh, false, "~F7"},
    {"편집용지"_jh, true, "F7"},
    {"-", false, ""},
    {"문단테두리"_jh, true, ""},
    {"쪽테두리"_jh, true, ""},
    {"글자속성"_jh, false, ""},
    {"문단속성"_jh, false, ""},
    {"모양복사"_jh, false, "@C"},
    {"스타일"_jh, true, "F6"},
};
constexpr MenuItemDef kMenu5Items[] = {
    {"머리말"_jh, true, "^NH"}, {"꼬리말"_jh, true, "^NF"},     {"주석"_jh, false, ""},     {"번호넣기"_jh, false, ""},
    {"새번호로"_jh, false, ""}, {"쪽번호달기"_jh, true, "^NP"}, {"감추기"_jh, true, "^NS"}, {"-", false, ""},
    {"블록보호"_jh, false, ""}, {"나누기"_jh, false, ""},       {"다단"_jh, true, ""},
};
constexpr MenuItemDef kMenu6Items[] = {
    {"그림"_jh, true, "^NI"},
    {"표"_jh, true, "^NT"},
    {"수식"_jh, false, "^NM"},
    {"선"_jh, true, "^NL"},
    {"글상자"_jh, false, "^NB"},
    {"글단추"_jh, false, ""},
    {"-", false, ""},
    {"고치기"_jh, true, "^NK"},
    {"셀편집"_jh, false, "F5"},
    {"표나누기"_jh, false, "^NA"},
    {"표붙이기"_jh, false, "^NZ"},
};
constexpr MenuItemDef kMenu7Items[] = {
    {"수직나누기"_jh, false, "^WV"}, {"수평나누기"_jh, false, "^WH"}, {"창닫기"_jh, false, "^WC"},
    {"다른창으로"_jh, false, "@W"},  {"모양바꾸기"_jh, false, "^WX"}, {"크기조절"_jh, false, "^WS"},
    {"창확대"_jh, false, "^WZ"},
};
constexpr MenuItemDef kMenu8Items[] = {
    {"맞춤법"_jh, false, ""},     {"빠른교정"_jh, false, ""},     {"유의어"_jh, false, ""},
    {"영한사전"_jh, true, "F12"}, {"한자자전"_jh, true, "~F9"},   {"-", false, ""},
    {"표시달기"_jh, false, ""},   {"만들기"_jh, false, ""},       {"찾아보기"_jh, false, ""},
    {"메일머지"_jh, false, ""},   {"하이퍼텍스트"_jh, false, ""}, {"DBF 보기"_jh, true, ""},
    {"상호참조"_jh, false, ""},   {"블록계산"_jh, false, ""},     {"소트"_jh, true, ""},
};
constexpr MenuItemDef kMenu9Items[] = {
    {"화면표시"_jh, false, ""}, {"편집/입력"_jh, false, ""}, {"시스템"_jh, false, ""},   {"저장"_jh, false, ""},
    {"눈금자"_jh, false, ""},   {"도구상자"_jh, false, ""},  {"화면확대"_jh, false, ""}, {"@쪽윤곽"_jh, false, "^GL"},
};
// The menu without a title on the bar: its commands are reached by hot key through findMenuHotKey.
constexpr MenuItemDef kMenu10Items[] = {
    {"전 위치로"_jh, false, "^QP"},     {"거꾸로 찾기"_jh, false, "^QL"},   {"첫째 위치로"_jh, false, "^Q1"},
    {"둘째 위치로"_jh, false, "^Q2"},   {"셋째 위치로"_jh, false, "^Q3"},   {"넷째 위치로"_jh, false, "^Q4"},
    {"첫째 위치기억"_jh, false, "^K1"}, {"둘째 위치기억"_jh, false, "^K2"}, {"셋째 위치기억"_jh, false, "^K3"},
    {"넷째 위치기억"_jh, false, "^K4"}, {"편집화면만"_jh, false, "^GZ"},    {"코드페이지"_jh, false, "^F10"},
};

constexpr SubItemDef kSub1_6[] = {
    {"문서요약"_jh, true, "^QI", 17, 'I'},
    {"문서암호"_jh, true, "", 0, 0},
    {"문서분량"_jh, true, "", 0, 0},
    {"@문서보호"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub3_4[] = {
    {"정의"_jh, true, "@B", 304, 0},
    {"되풀이"_jh, true, "@Z", 300, 0},
    {"편집"_jh, true, "@E", 274, 0},
};
constexpr SubItemDef kSub3_6[] = {
    {"선그리기"_jh, false, "@D", 288, 0},
    {"@괘선보호"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub3_11[] = {
    {"모양"_jh, true, "^KO", 11, 'O'},  {"삽입"_jh, false, "^Ins", 558, 0}, {"증가"_jh, false, "^(+)", 554, 0},
    {"감소"_jh, false, "^(-)", 550, 0}, {"@탭삽입"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub3_12[] = {
    {"문자열"_jh, false, "^KD", 11, 'D'}, {"코드"_jh, false, "^KC", 11, 'C'}, {"형식"_jh, true, "^KF", 11, 'F'},
    {"시간맞추기"_jh, false, "", 0, 0},   {"파일이름"_jh, true, "", 0, 0},
};
constexpr SubItemDef kSub4_7[] = {
    {"이탤릭"_jh, false, "@~I", 791, 0}, {"진하게"_jh, false, "@~B", 816, 0},   {"밑줄"_jh, false, "@~U", 790, 0},
    {"위첨자"_jh, false, "@~P", 793, 0}, {"아래첨자"_jh, false, "@~S", 799, 0}, {"보통모양"_jh, false, "@~C", 814, 0},
    {"크게"_jh, false, "@~E", 786, 0},   {"작게"_jh, false, "@~R", 787, 0},     {"장으로"_jh, false, "@~J", 804, 0},
    {"평으로"_jh, false, "@~K", 805, 0}, {"자간넓게"_jh, false, "@~W", 785, 0}, {"자간좁게"_jh, false, "@~N", 817, 0},
};
constexpr SubItemDef kSub4_8[] = {
    {"빠른내어쓰기"_jh, false, "~Tab", 271, 0}, {"왼쪽여백좁게"_jh, false, "@F5", 364, 0},
    {"왼쪽여백넓게"_jh, false, "@F6", 365, 0},  {"오른여백넓게"_jh, false, "@F7", 366, 0},
    {"오른여백좁게"_jh, false, "@F8", 367, 0},  {"첫줄내어쓰기"_jh, false, "^F5", 354, 0},
    {"첫줄들여쓰기"_jh, false, "^F6", 355, 0},  {"양쪽여백넓게"_jh, false, "^F7", 356, 0},
    {"양쪽여백좁게"_jh, false, "^F8", 357, 0},  {"줄간격좁게"_jh, false, "@~A", 798, 0},
    {"줄간격넓게"_jh, false, "@~Z", 812, 0},
};
constexpr SubItemDef kSub5_2[] = {
    {"각주"_jh, false, "^NN", 14, 'N'},  {"미주"_jh, false, "^NE", 14, 'E'}, {"각주옵션"_jh, true, "", 0, 0},
    {"각주<->미주"_jh, false, "", 0, 0}, {"주석저장"_jh, false, "", 0, 0},   {"숨은설명"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub5_3[] = {
    {"쪽번호"_jh, false, "", 0, 0},   {"각주번호"_jh, false, "", 0, 0}, {"미주번호"_jh, false, "", 0, 0},
    {"그림번호"_jh, false, "", 0, 0}, {"표번호"_jh, false, "", 0, 0},   {"수식번호"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub5_4[] = {
    {"쪽번호"_jh, false, "", 0, 0},     {"각주번호"_jh, false, "", 0, 0}, {"미주번호"_jh, false, "", 0, 0},
    {"그림번호"_jh, false, "", 0, 0},   {"표번호"_jh, false, "", 0, 0},   {"수식번호"_jh, false, "", 0, 0},
    {"홀수쪽시작"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub5_8[] = {
    {"블록 보호"_jh, false, "", 0, 0},
    {"블록 해제"_jh, false, "", 0, 0},
    {"외톨이줄 보호"_jh, false, "", 0, 0},
    {"외톨이줄 해제"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub5_9[] = {
    {"쪽나누기"_jh, false, "^Enter", 10, 0},
    {"단나누기"_jh, false, "", 0, 0},
    {"조판나누기"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub8_0[] = {
    {"시작"_jh, true, "F8", 322, 0}, {"언어"_jh, true, "", 0, 0},       {"검사방법"_jh, true, "", 0, 0},
    {"사전보기"_jh, true, "", 0, 0}, {"사용자사전"_jh, true, "", 0, 0}, {"보조사전선택"_jh, true, "", 0, 0},
    {"등록기호"_jh, true, "", 0, 0},
};
constexpr SubItemDef kSub8_1[] = {
    {"내용보기"_jh, true, "~F8", 347, 0},
    {"@경고음"_jh, false, "", 0, 0},
    {"@빠른교정"_jh, false, "", 0, 0},
    {"@한영전환"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub8_2[] = {
    {"사전보기"_jh, true, "^F12", 394, 0},
    {"사전설정"_jh, true, "", 0, 0},
};
constexpr SubItemDef kSub8_6[] = {
    {"제목차례"_jh, false, "^KT", 11, 'T'},
    {"표차례"_jh, false, "", 0, 0},
    {"그림차례"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub8_7[] = {
    {"제목차례"_jh, false, "", 0, 0},
    {"표차례"_jh, false, "", 0, 0},
    {"그림차례"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub8_8[] = {
    {"표시달기"_jh, false, "^KI", 11, 'I'},
    {"만들기"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub8_9[] = {
    {"표시달기"_jh, false, "^KM", 11, 'M'},
    {"만들기"_jh, false, "@M", 306, 0},
};
constexpr SubItemDef kSub8_10[] = {
    {"만들기"_jh, true, "^KH", 11, 'H'},
    {"이동"_jh, false, "", 0, 0},
    {"이전위치로"_jh, false, "^KB", 11, 'B'},
    {"@편집상태"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub8_12[] = {
    {"대상만들기"_jh, true, "^KS", 11, 'S'},
    {"대상보기"_jh, true, "", 0, 0},
    {"참조만들기"_jh, true, "^KR", 11, 'R'},
    {"만들기"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub8_13[] = {
    {"블록합계"_jh, false, "", 0, 0},
    {"블록평균"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub9_0[] = {
    {"@조판부호"_jh, false, "^GC", 7, 'C'},
    {"@문단부호"_jh, false, "^GT", 7, 'T'},
    {"@그림"_jh, false, "", 0, 0},
    {"@안내선"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub9_1[] = {
    {"@표들어감"_jh, false, "", 0, 0},   {"@틀옮김"_jh, false, "", 0, 0},
    {"@빈줄감춤"_jh, false, "", 0, 0},   {"@자동따옴표"_jh, false, "", 0, 0},
    {"@겹낫표"_jh, false, "", 0, 0},     {"@삽입잠금"_jh, false, "", 0, 0},
    {"@쪽이동"_jh, false, "", 0, 0},     {"@확대한자"_jh, false, "", 0, 0},
    {"@표가운데로"_jh, false, "", 0, 0}, {"@자동괘선보호"_jh, false, "^GD", 7, 'D'},
};
constexpr SubItemDef kSub9_2[] = {
    {"화면색"_jh, true, "", 0, 0},     {"@메뉴"_jh, false, "", 0, 0},       {"@덧실행"_jh, false, "", 0, 0},
    {"@상황선"_jh, false, "", 0, 0},   {"@단축메뉴"_jh, false, "", 0, 0},   {"@시계"_jh, false, "", 0, 0},
    {"@줄칸표시"_jh, false, "", 0, 0}, {"@자동도움말"_jh, false, "", 0, 0}, {"@창관리자 호환"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub9_3[] = {
    {"@자동저장"_jh, true, "", 0, 0},
    {"@동시저장"_jh, true, "", 0, 0},
    {"@백업"_jh, false, "", 0, 0},
    {"@압축"_jh, false, "", 0, 0},
};
// Item 2 is rewritten by rewriteStateTexts with the current ruler unit. The unit words there have
// five bytes like 15cpi, so the width that initMenus works out from this text still fits.
constexpr SubItemDef kSub9_4[] = {
    {"@가로"_jh, false, "", 0, 0},
    {"@세로"_jh, false, "", 0, 0},
    {"단위 15cpi"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub9_5[] = {
    {"@보이기"_jh, false, "", 0, 0},
    {"편집"_jh, false, "", 0, 0},
};
// markZoomItem sets these marks by position, so 100, 150 and 250 percent have to stay at 2, 3 and
// 4.
constexpr SubItemDef kSub9_6[] = {
    {"$쪽맞춤"_jh, false, "^GP", 7, 'P'}, {"$폭맞춤"_jh, false, "^GW", 7, 'W'}, {"$100 %"_jh, false, "^GQ", 7, 'Q'},
    {"$150 %"_jh, false, "", 0, 0},       {"$250 %"_jh, false, "", 0, 0},       {"$사용자"_jh, true, "", 0, 0},
};

// The order fixes the sub-menu number that findSubMenu returns and the stretch of
// g_menuBar.subTexts a sub-menu gets. There must be kSubMenuCount entries, since initMenus indexes
// the table up to that count.
constexpr SubMenuDef kSubMenuDefs[] = {
    {1, 6, kSub1_6}, {3, 4, kSub3_4},   {3, 6, kSub3_6},   {3, 11, kSub3_11}, {3, 12, kSub3_12}, {4, 7, kSub4_7},
    {4, 8, kSub4_8}, {5, 2, kSub5_2},   {5, 3, kSub5_3},   {5, 4, kSub5_4},   {5, 8, kSub5_8},   {5, 9, kSub5_9},
    {8, 0, kSub8_0}, {8, 1, kSub8_1},   {8, 2, kSub8_2},   {8, 6, kSub8_6},   {8, 7, kSub8_7},   {8, 8, kSub8_8},
    {8, 9, kSub8_9}, {8, 10, kSub8_10}, {8, 12, kSub8_12}, {8, 13, kSub8_13}, {9, 0, kSub9_0},   {9, 1, kSub9_1},
    {9, 2, kSub9_2}, {9, 3, kSub9_3},   {9, 4, kSub9_4},   {9, 5, kSub9_5},   {9, 6, kSub9_6},
};

struct MenuDef {
    const char* title;
    int titleWidth; // pixels on the bar
    // Also sets the length of the item texts: textLength takes three columns off, so 20 columns
    // give 17 bytes.
    int columns;    // pull-down width in 8-pixel columns
    std::span<const MenuItemDef> items;
};

// Places on the bar follow titleWidth: with the titles all shown, the first three stand at x 16,
// 40 and 88, each as far on as the one before is wide.
const std::array<MenuDef, kMenuCount> kMenuDefs = {{
    {"\x01", 24, 19, kMenu0Items},
    {"문서"_jh, 48, 20, kMenu1Items},
    {"편집"_jh, 48, 19, kMenu2Items},
    {"입력"_jh, 48, 19, kMenu3Items},
    {"모양"_jh, 48, 17, kMenu4Items},
    {"조판"_jh, 48, 19, kMenu5Items},
    {"틀"_jh, 32, 16, kMenu6Items},
    {"창"_jh, 32, 17, kMenu7Items},
    {"도구"_jh, 48, 18, kMenu8Items},
    {"선택사항"_jh, 80, 15, kMenu9Items},
    {"", 0, 22, kMenu10Items},
}};

// Key codes of Alt+A to Alt+Z, indexed by letter minus A; the sub-menu tables hold the same
// numbers, such as 304 for Alt+B.
constexpr std::array<KeyCode, 26> kAltLetterCodes = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                                                     305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};

constexpr char kEllipsisBytes[] = {static_cast<char>(kJohabEllipsisMark >> 8),
                                   static_cast<char>(kJohabEllipsisMark & 0xFF), 0};
constexpr int kHotKeyBytes = 4;
constexpr int kZoomMenu = 9;
constexpr int kZoomItem = 6;
constexpr int kZoomItemCount = 6;
constexpr int kHelpLabelIndex = 10; // the "F1 도움말" label of the bar in a hit test

// Main items are numbered through across the menus: menu 2 starts at 12 + 16 = 28.
int firstItemOf(int menu) {
    int first = 0;
    for (int m = 0; m < menu; ++m)
        first += static_cast<int>(kMenuDefs[static_cast<std::size_t>(m)].items.size());
    return first;
}

int textLength(int menu) {
    return kMenuDefs[static_cast<std::size_t>(menu)].columns - 3;
}

// name, the ellipsis, blanks, and the notation ending at byte `length`.
MenuText composeText(const char* name, bool ellipsis, const char* hotKey, int length) {
    std::string text = name;
    if (ellipsis)
        text += kEllipsisBytes;
    const std::string key = hotKey;
    // Even an item without a key is padded to the length, so that its last byte is a blank and
    // parseItemHotKey finds no key in the name. The separator comes with length 1 and stays a bare
    // -, which is what isSeparator compares with.
    if (!key.empty() || static_cast<int>(text.size()) < length) {
        const int keyWidth = key.empty() ? 0 : kHotKeyBytes;
        // The notation's own field starts with a blank unless it fills all four bytes.
        const int least = key.size() >= kHotKeyBytes || key.empty() ? 1 : 0;
        // For a four-syllable name with ellipsis (8 + 2 bytes), length 17 and key @O: 17 - 10 - 4
        // = 3 blanks, then two more to fill the four-byte field, then @O, 17 bytes in all.
        const int blanks = std::max(least, length - static_cast<int>(text.size()) - keyWidth);
        text.append(static_cast<std::size_t>(blanks), ' ');
        if (!key.empty())
            text.append(static_cast<std::size_t>(kHotKeyBytes - static_cast<int>(key.size())), ' ').append(key);
    }
    MenuText out{};
    std::memcpy(out.data(), text.data(), std::min<std::size_t>(text.size(), kMenuTextSize - 1));
    return out;
}

MenuText& mainText(int menu, int item) {
    return g_menuBar.itemTexts[static_cast<std::size_t>(firstItemOf(menu) + item)];
}

bool isSeparator(int menu, int item) {
    return std::strcmp(mainText(menu, item).data(), "-") == 0;
}

bool isCheckText(const MenuText& text) {
    return text[0] == '@' || text[0] == '$';
}

uint32_t bitsOf(std::initializer_list<int> items) {
    uint32_t bits = 0;
    for (int item : items)
        bits |= 1u << item;
    return bits;
}

uint32_t rangeBits(int first, int last) {
    uint32_t bits = 0;
    for (int item = first; item <= last; ++item)
        bits |= 1u << item;
    return bits;
}

uint32_t allItems(int menu) {
    return rangeBits(0, menuItemCount(menu) - 1);
}

// Replaces the bytes of `from` by `to` (the same length) inside a text.
void rewriteWord(MenuText& text, const char* from, const char* to) {
    // The bytes are overwritten in place, so words of unequal length would damage the rest of the
    // text, where the hot key stands. When the text already has the new word, nothing changes.
    char* at = std::strstr(text.data(), from);
    if (!at) {
        at = std::strstr(text.data(), to);
        if (!at)
            return;
    }
    std::memcpy(at, to, std::strlen(to));
}

// Sets bit i of on[menu] when item i can be used now. It first adds what the place and block state
// allow, then takes away what read-only and mail mode forbid, so those masks must stay last.
// Separators get no bit. Whether short menus hide an item is not considered here.
void computeEnabledItems(std::array<uint32_t, kMenuCount>& on) {
    on.fill(0);
    const bool block = getBlockMode() != 0;
    const int ctx = g_docWindows.editCtx;
    const bool mainText = ctx == kEditMainText;
    const bool inTable = ctx == kEditTable;
    const bool plainMain = mainText && !block;

    // A block of table cells allows a small fixed set and returns at once; menus not named here
    // stay at 0.
    if (inTable && isCellBlockMarked()) {
        on[0] = bitsOf({1});
        on[2] = bitsOf({1, 2, 4});
        on[3] = bitsOf({0, 1, 4});
        on[4] = bitsOf({0, 1, 2}) | rangeBits(7, 10);
        on[8] = bitsOf({13, 14});
        return;
    }

    on[0] = rangeBits(0, 9) | bitsOf({11});

    // The condition covers the whole expression to its right: with a block the menu offers item 3
    // alone, otherwise everything but the separators 5 and 10.
    on[1] = block ? bitsOf({3}) : rangeBits(0, 4) | rangeBits(6, 9) | rangeBits(11, 15);

    on[2] = rangeBits(6, 10) | bitsOf({12, 15});
    if (!block) {
        on[2] |= bitsOf({3, 14});
        if (canUndelete())
            on[2] |= bitsOf({0});
    } else {
        on[2] |= bitsOf({1, 2, 4});
    }
    if (mainText)
        on[2] |= bitsOf({13});

    on[3] = bitsOf({0, 1, 3, 4, 7, 11}) | (block ? bitsOf({7, 9}) : bitsOf({2, 6, 8, 12}));

    on[4] = bitsOf({0, 1, 2}) | rangeBits(5, 10) | (plainMain ? bitsOf({3}) : 0);

    on[5] = bitsOf({8});
    if (!block) {
        if (inTable)
            on[5] = bitsOf({3, 4});
        else
            on[5] |= bitsOf({3, 4, 5, 6});
    }
    if (plainMain)
        on[5] |= bitsOf({0, 1, 2, 9, 10});

    if (!block) {
        if (inTable) {
            on[6] = bitsOf({0, 3, 7, 8});
            // Splitting and joining tables (9, 10) need a box of table kind; other boxes edited as
            // kEditTable get the four items above.
            if (getBoxKind() == kBoxTable)
                on[6] |= bitsOf({9, 10});
        } else {
            on[6] = bitsOf({7});
            if (ctx != kEditSubText)
                on[6] |= rangeBits(0, 5);
        }
    }

    if (plainMain) {
        // Splitting (0, 1) is offered with fewer than two windows, and the commands that need a
        // second window otherwise; layout and size (4, 5) drop out while a window is zoomed.
        if (g_docWindows.winCount < 2) {
            on[7] = bitsOf({0, 1});
        } else {
            on[7] = bitsOf({2, 3, 6});
            if (!isWindowZoomed())
                on[7] |= bitsOf({4, 5});
        }
    }

    if (!block)
        on[8] |= bitsOf({1, 6, 9, 10, 12});
    if (plainMain)
        on[8] |= bitsOf({7, 8, 11});
    if (block)
        on[8] |= bitsOf({13, 14});
    // Pairs of item number and dictionary. These items depend on an installed dictionary and not
    // on block or place; the read-only mask below can still take some of them away.
    const std::array<std::pair<int, int>, 4> dictItems = {
        {{0, kDictSpelling}, {2, kDictThesaurus}, {3, kDictEngKor}, {4, kDictHanja}}};
    for (auto [item, dict] : dictItems)
        if (isDictionaryInstalled(dict))
            on[8] |= 1u << item;

    if (!block)
        on[9] = bitsOf({0});
    if (plainMain)
        on[9] |= rangeBits(0, 7);

    on[10] = rangeBits(1, 9);
    if (!block)
        on[10] |= bitsOf({11});
    if (plainMain)
        on[10] |= bitsOf({0, 1, 10, 11});
    if (block)
        on[10] |= bitsOf({11});

    // In menu 1 two items are taken out; in menus 2, 3 and 8 the mask names what may stay. Menus 4
    // to 6 lose everything, and updateMenuStates then takes their titles off the bar.
    if (isReadOnlyState()) {
        on[1] &= ~bitsOf({2, 3});
        on[2] &= bitsOf({6, 8, 10, 12, 13, 14});
        on[3] &= bitsOf({0, 1});
        on[4] = on[5] = on[6] = 0;
        on[8] &= bitsOf({1, 3, 4, 10, 11});
    }
    if (isMailMode())
        on[1] &= ~bitsOf({4});
}

uint32_t visibleItemsOf(int menu) {
    if (!g_editorModes.settings.shortMenus)
        return allItems(menu);
    // Items left out with short menus. They stay enabled, so their hot keys go on working as long
    // as their menu is enabled. Separators are listed where a whole group goes: menu 1 hides 5
    // along with 6 to 9, so that two separator lines do not meet.
    static const std::array<uint32_t, kMenuCount> kHiddenWhenShort = {
        bitsOf({9}),
        rangeBits(5, 9) | bitsOf({12, 14}),
        bitsOf({6, 7, 12, 14}),
        bitsOf({4, 5, 8, 9, 10}),
        bitsOf({5, 7, 8, 9}),
        bitsOf({2, 3, 4, 6, 8}),
        bitsOf({3, 5}),
        0,
        bitsOf({2}) | rangeBits(6, 12),
        0,
        0,
    };
    return allItems(menu) & ~kHiddenWhenShort[static_cast<std::size_t>(menu)];
}

// Brings the first byte of checkable texts in line with the options: @ on, $ off. A negative
// answer of getOptionChecked leaves the mark as it is. The zoom sub-menu is left out because
// markZoomItem keeps its marks. With a block of cells nothing is updated.
void updateCheckMarks(bool cellBlock) {
    if (cellBlock)
        return;
    MenuBarState& s = g_menuBar;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        for (int item = 0; item < menuItemCount(menu); ++item) {
            MenuText& text = mainText(menu, item);
            if (text[0] == '@' || (text[0] == '$' && !(menu == kZoomMenu && item == kZoomItem))) {
                const int on = getOptionChecked(menu, item, 0);
                if (on >= 0)
                    text[0] = on ? '@' : '$';
            }
            const int sub = findSubMenu(menu, item);
            if (sub < 0 || (menu == kZoomMenu && item == kZoomItem))
                continue;
            const SubMenu& sm = s.subMenus[static_cast<std::size_t>(sub)];
            for (int i = 0; i < sm.count; ++i) {
                MenuText& subText = s.subTexts[static_cast<std::size_t>(sm.firstText + i)];
                if (!isCheckText(subText))
                    continue;
                int on = getOptionChecked(menu, item, i);
                // Two marks follow the document's state instead of an option: document protection
                // under menu 1, item 6, and line protection under menu 3, item 6.
                if (menu == 1 && item == 6 && i == 3)
                    on = isReadOnlyState();
                else if (menu == 3 && item == 6 && i == 1)
                    on = isLineProtected();
                if (on >= 0)
                    subText[0] = on ? '@' : '$';
            }
        }
    }
}

void rewriteStateTexts() {
    MenuBarState& s = g_menuBar;
    // With a block, item 3 of menu 3 changes its word from 실행 to 등록, and back without one;
    // rewriteWord finds the word wherever it stands in the text.
    rewriteWord(mainText(3, 3), getBlockMode() != 0 ? "실행"_jh : "등록"_jh,
                getBlockMode() != 0 ? "등록"_jh : "실행"_jh);
    rewriteWord(mainText(7, 6), isWindowZoomed() ? "확대"_jh : "축소"_jh, isWindowZoomed() ? "축소"_jh : "확대"_jh);
    static const std::array<const char*, 5> kUnitWords = {"밀리 "_jh, "인치 "_jh, "15cpi"_jh, "12cpi"_jh, "10cpi"_jh};
    const int unit = std::clamp(g_editorModes.settings.rulerUnit, 0, 4);
    const int sub = findSubMenu(9, 4);
    if (sub >= 0) {
        const SubMenu& sm = s.subMenus[static_cast<std::size_t>(sub)];
        MenuText& text = s.subTexts[static_cast<std::size_t>(sm.firstText + 2)];
        // The label is held in a plain pointer first: clang 14 crashes on a literal spelled inside
        // this initialiser.
        const char* unitLabel = "단위 "_jh;
        const std::string rewritten = std::string(unitLabel) + kUnitWords[static_cast<std::size_t>(unit)];
        text.fill(0);
        std::memcpy(text.data(), rewritten.data(), std::min<std::size_t>(rewritten.size(), kMenuTextSize - 1));
    }
}

// Pull-down edges follow the titles shown before a menu.
void placePullDowns() {
    // With the titles shown, menu 0 gets left 8 and right 19 * 8 + 8 - 5 = 155, and menu 1 starts
    // at 8 + 24 = 32. A menu not shown takes no room, so this has to run after the shown flags are
    // set.
    int left = 8;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(menu)];
        m.left = left;
        m.right = menuPullDownColumns(menu) * 8 + left - 5;
        if (menu < kShownMenuCount && m.shown)
            left += menuTitleWidth(menu);
    }
}

bool isMenuEnabled(int menu) {
    return menu >= 0 && menu < kMenuCount && g_menuBar.menus[static_cast<std::size_t>(menu)].enabled;
}

} // namespace

// Also clears initialised, so the next update or hot-key search builds the menus anew.
void resetMenuBar() {
    g_menuBar = MenuBarState{};
}

int menuItemCount(int menu) {
    // 0 for an unknown menu makes loops over its items empty and lets globalItemNumber reject it.
    if (menu < 0 || menu >= kMenuCount)
        return 0;
    return static_cast<int>(kMenuDefs[static_cast<std::size_t>(menu)].items.size());
}

int menuTitleWidth(int menu) {
    return kMenuDefs[static_cast<std::size_t>(menu)].titleWidth;
}

int menuPullDownColumns(int menu) {
    return kMenuDefs[static_cast<std::size_t>(menu)].columns;
}

// Menu 2, item 6 gives 28 + 6 = 34. Help topics and the hot-key table go by this number.
int globalItemNumber(int menu, int item) {
    if (item < 0 || item >= menuItemCount(menu))
        return -1;
    return firstItemOf(menu) + item;
}

int findSubMenu(int menu, int item) {
    for (int i = 0; i < kSubMenuCount; ++i) {
        const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(i)];
        if (sm.menu == menu && sm.item == item && sm.count > 0)
            return i;
    }
    return -1;
}

// Builds g_menuBar from the tables. The order matters: main texts come before their hot keys,
// which are read out of them; sub-menus before markZoomItem, which looks one up; the shown flags
// before placePullDowns, which measures the bar by them.
void initMenus() {
    MenuBarState& s = g_menuBar;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        const MenuDef& def = kMenuDefs[static_cast<std::size_t>(menu)];
        for (int item = 0; item < menuItemCount(menu); ++item) {
            const MenuItemDef& d = def.items[static_cast<std::size_t>(item)];
            MenuText& text = mainText(menu, item);
            if (std::strcmp(d.name, "-") == 0)
                text = composeText("-", false, "", 1);
            else
                text = composeText(d.name, d.ellipsis, d.hotKey, textLength(menu));
        }
    }
    for (int n = 0; n < kMainItemCount; ++n)
        s.hotKeys[static_cast<std::size_t>(n)] = parseItemHotKey(n);

    int text = 0;
    int hotKey = 0;
    for (int i = 0; i < kSubMenuCount; ++i) {
        const SubMenuDef& def = kSubMenuDefs[static_cast<std::size_t>(i)];
        SubMenu& sm = s.subMenus[static_cast<std::size_t>(i)];
        sm = SubMenu{def.menu, def.item, text, static_cast<int>(def.items.size()), 0, 0, 0};
        std::size_t nameWidth = 0;
        std::size_t keyWidth = 0;
        for (const SubItemDef& d : def.items) {
            nameWidth = std::max(nameWidth, std::strlen(d.name) + (d.ellipsis ? 2 : 0));
            keyWidth = std::max(keyWidth, std::strlen(d.hotKey));
        }
        // Widest name plus, if some item has a key, a blank and the widest key. In kSub3_4 the
        // widest name has 6 + 2 bytes and the keys have 2, so the length is 8 + 2 + 1 = 11 and the
        // width below is 11 * 8 + 20 = 108 pixels.
        const int length = static_cast<int>(nameWidth + (keyWidth ? keyWidth + 1 : 0));
        int longest = 0;
        for (int k = 0; k < sm.count; ++k) {
            const SubItemDef& d = def.items[static_cast<std::size_t>(k)];
            std::string t = d.name;
            if (d.ellipsis)
                t += kEllipsisBytes;
            if (keyWidth) {
                // Pads so that the notations end in the same column: a 6-byte name in kSub3_4 gets
                // 8 - 6 + 1 + 2 - 2 = 3 blanks, and 6 + 3 + 2 = 11. Since nameWidth counts the
                // ellipsis, the number of blanks cannot fall below 1.
                t.append(nameWidth - t.size() + 1 + keyWidth - std::strlen(d.hotKey), ' ');
                t += d.hotKey;
            }
            MenuText& out = s.subTexts[static_cast<std::size_t>(text + k)];
            out.fill(0);
            std::memcpy(out.data(), t.data(), std::min<std::size_t>(t.size(), kMenuTextSize - 1));
            longest = std::max(longest, std::max(length, static_cast<int>(t.size())));
            if (d.key != 0 && hotKey < kSubHotKeyCount)
                s.subHotKeys[static_cast<std::size_t>(hotKey++)] = {def.menu, def.item, k, text + k, d.key, d.second};
        }
        sm.width = longest * 8 + 20;
        text += sm.count;
    }
    for (MenuBarMenu& m : s.menus) {
        m.enabled = true;
        m.shown = true;
    }
    s.menus[kHiddenMenu].shown = false;
    s.initialised = true;
    markZoomItem(-1);
    placePullDowns();
}

// Reads a key code out of the last four bytes of a composed text, from the right: c3 gives the
// letter or digit, the bytes before it the modifier or the first key of a pair. Both composeText
// and the notations in the tables must keep to this layout.
MenuHotKey parseItemHotKey(int globalItem) {
    if (globalItem < 0 || globalItem >= kMainItemCount)
        return {};
    const MenuText& text = g_menuBar.itemTexts[static_cast<std::size_t>(globalItem)];
    const int length = static_cast<int>(std::strlen(text.data()));
    if (length < kHotKeyBytes)
        return {};
    char c0 = text[static_cast<std::size_t>(length - 4)];
    char c1 = text[static_cast<std::size_t>(length - 3)];
    char c2 = text[static_cast<std::size_t>(length - 2)];
    const char c3 = text[static_cast<std::size_t>(length - 1)];
    // Distances from the plain function key: for F1 to F10 Shift adds 25, Ctrl 35 and Alt 45, for
    // F11 and F12 it is 2, 4 and 6. The sub-menu tables agree: F8 is 322 and ~F8 is 347.
    auto modifierOffset = [](char c, int shift, int ctrl, int alt) {
        return c == '~' ? shift : c == '^' ? ctrl : c == '@' ? alt : 0;
    };
    if (c3 == ' ' || c3 == 7)
        return {};
    int n = 0;
    if (c3 >= 'A' && c3 <= 'Z') {
        n = c3 - 'A';
    } else if (c3 == '0') {
        // A final 0 belongs to F10. Moving the two bytes before it one place on makes ~F10 look
        // like ~F with number 9, so the F test below serves both: F1 + 9 + 25.
        n = 9;
        c2 = c1;
        c1 = c0;
    } else if (c3 >= '1' && c3 <= '9') {
        // In F11 and F12 the second digit takes a place more, so a modifier is found in c0.
        if (c1 == 'F' && c2 == '1')
            return {(c3 == '1' ? kKeyF11 : kKeyF12) + modifierOffset(c0, 2, 4, 6), 0};
        n = c3 - '1';
    } else {
        return {};
    }
    if (c2 == 'F')
        return {kKeyF1 + n + modifierOffset(c1, 25, 35, 45), 0};
    if (c2 == '@')
        return {kAltLetterCodes[static_cast<std::size_t>(n)], 0};
    if (c2 == '^')
        return {n + 1, 0};
    // A pair such as ^QF: Q gives 81 - 64 = 17, Ctrl+Q, and F is the second key. Tested last,
    // since in ^F3 the F before the digit means a function key.
    if (c2 >= 'A' && c2 <= 'Z')
        return {c2 - 64, c3};
    return {};
}

// Recomputes what depends on the editor's state. With reset, the remembered menu and items are
// also moved to ones that can be chosen, as the bar needs when it opens; a plain hot-key search
// leaves them where they were.
void updateMenuStates(bool reset) {
    MenuBarState& s = g_menuBar;
    if (!s.initialised)
        initMenus();
    std::array<uint32_t, kMenuCount> on{};
    computeEnabledItems(on);
    const bool cellBlock = g_docWindows.editCtx == kEditTable && isCellBlockMarked();
    const bool readOnly = isReadOnlyState();
    for (int menu = 0; menu < kMenuCount; ++menu) {
        MenuBarMenu& m = s.menus[static_cast<std::size_t>(menu)];
        m.visibleItems = visibleItemsOf(menu);
        m.enabledItems = on[static_cast<std::size_t>(menu)];
        // A menu is enabled when some item is both enabled and visible. The hidden menu has no
        // place on the bar, so for it an enabled item is enough.
        m.enabled = (m.enabledItems & m.visibleItems) != 0 || (menu == kHiddenMenu && m.enabledItems != 0);
        // Under read-only, menus with nothing to offer vanish; otherwise they stay on the bar and
        // are drawn grey.
        m.shown = menu < kShownMenuCount && (!readOnly || m.enabledItems != 0);
        if (reset && m.enabled && !(m.enabledItems & m.visibleItems & (1u << m.current))) {
            for (int item = 0; item < menuItemCount(menu); ++item) {
                if (m.enabledItems & m.visibleItems & (1u << item)) {
                    m.current = item;
                    break;
                }
            }
        }
    }
    if (reset && !isMenuEnabled(s.current)) {
        for (int menu = 0; menu < kShownMenuCount; ++menu) {
            if (isMenuEnabled(menu)) {
                s.current = menu;
                break;
            }
        }
    }
    rewriteStateTexts();
    updateCheckMarks(cellBlock);
    placePullDowns();
}

// Does not ask whether the item is visible: hot keys reach items that short menus leave out.
// Moving through a pull-down goes by isChoosable, which asks both.
bool isMenuItemEnabled(int menu, int item) {
    if (!isMenuEnabled(menu) || item < 0 || item >= menuItemCount(menu))
        return false;
    return (g_menuBar.menus[static_cast<std::size_t>(menu)].enabledItems >> item) & 1u;
}

bool isMenuShown(int menu) {
    return menu >= 0 && menu < kShownMenuCount && g_menuBar.menus[static_cast<std::size_t>(menu)].shown;
}

bool isMenuItemVisible(int menu, int item) {
    if (menu < 0 || menu >= kMenuCount || item < 0 || item >= menuItemCount(menu))
        return false;
    return (g_menuBar.menus[static_cast<std::size_t>(menu)].visibleItems >> item) & 1u;
}

// Bit 0x8000 selects a main item, so 0x8005 means itemTexts[5]; without it the number counts
// sub-item texts. A number past the end changes nothing. The first byte is overwritten, so the
// text must be one that begins with a mark.
void setMenuItemCheck(int textNumber, bool on) {
    MenuText* text = nullptr;
    if (textNumber & 0x8000) {
        const int n = textNumber & 0x7FFF;
        if (n < kMainItemCount)
            text = &g_menuBar.itemTexts[static_cast<std::size_t>(n)];
    } else if (textNumber >= 0 && textNumber < kSubItemCount) {
        text = &g_menuBar.subTexts[static_cast<std::size_t>(textNumber)];
    }
    if (text)
        (*text)[0] = on ? '@' : '$';
}

// Checks one zoom item and clears the others. A negative index means finding it from the scale: 15
// units per pixel is 100 %, 10 is 15 / 10 = 150 % and 6 is 250 %. At another scale the index stays
// -1 and the six marks are cleared. Items 0, 1 and 5 get their mark just by an explicit index.
void markZoomItem(int index) {
    const int sub = findSubMenu(kZoomMenu, kZoomItem);
    if (sub < 0)
        return;
    if (index < 0) {
        switch (g_graphics.unitsPerPixel) {
        case 15:
            index = 2;
            break;
        case 10:
            index = 3;
            break;
        case 6:
            index = 4;
            break;
        default:
            index = -1;
        }
    }
    const int first = g_menuBar.subMenus[static_cast<std::size_t>(sub)].firstText;
    for (int i = 0; i < kZoomItemCount; ++i)
        setMenuItemCheck(first + i, i == index);
}

namespace {

// The sub number is 0 also for an item without a sub-menu, so it does not tell whether there is
// one.
void chooseCommand(int menu, int item, int sub) {
    g_menuChoice = MenuChoice{menu, item, sub};
}

// The text of a candidate in the two-key list: without its check mark.
std::string candidateText(const MenuText& text) {
    std::string t = text.data();
    if (!t.empty() && (t[0] == '@' || t[0] == '$'))
        t.erase(0, 1);
    return t.substr(0, kMenuTextSize - 1);
}

struct TwoKeyCandidate {
    int menu, item, sub;
    char second;
    std::string text;
};

// Waits for the second key and chooses the candidate it names; a key that names none is used up
// and the candidates are listed in a menu. The vector must not be empty. False when the list is
// left without a choice.
bool chooseTwoKeyCommand(const std::vector<TwoKeyCandidate>& candidates) {
    KeyCode next = waitKey();
    // The second key may be typed in either case or with Ctrl still held: f is made F, and Ctrl+F,
    // 6, becomes 6 + 64 = 70, also F. Digits pass unchanged.
    if (next >= 'a' && next <= 'z')
        next -= 32;
    if (next >= 1 && next <= 26)
        next += 'A' - 1;
    for (const TwoKeyCandidate& c : candidates) {
        if (c.second == next) {
            chooseCommand(c.menu, c.item, c.sub);
            return true;
        }
    }
    // One zero-filled slot per candidate, kMenuTextSize apart, as list.stride says; candidateText
    // leaves room for the final zero. Both slots and hotKeys have to live until runMenu returns.
    std::vector<char> slots(candidates.size() * kMenuTextSize, 0);
    std::string hotKeys;
    int longest = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::memcpy(&slots[i * kMenuTextSize], candidates[i].text.data(), candidates[i].text.size());
        hotKeys += candidates[i].second;
        longest = std::max(longest, static_cast<int>(candidates[i].text.size()));
    }
    MenuDesc list;
    list.title = "명령"_jh;
    list.items = slots.data();
    list.columns = 1;
    list.rows = static_cast<uint8_t>(candidates.size());
    list.itemWidth = longest + 1;
    list.stride = kMenuTextSize;
    list.last = static_cast<int16_t>(candidates.size() - 1);
    list.textKind = kStrEllipsis;
    list.hotKeys = hotKeys.c_str();
    list.flags = kMenuOwnBox | kMenuResetCurrent;
    list.helpTopic = help_topic::kCommandList;
    const int chosen = runMenu(list);
    if (chosen < 0 || chosen >= static_cast<int>(candidates.size()))
        return false;
    const TwoKeyCandidate& c = candidates[static_cast<std::size_t>(chosen)];
    chooseCommand(c.menu, c.item, c.sub);
    return true;
}

} // namespace

// Looks through the main items, then the sub-items. A one-key match is chosen on the spot, even if
// pairs with the same key were collected before. Pairs are gathered over the menus, since Ctrl+K
// for example begins commands in several, and settled at the end. Disabled items do not count.
bool findMenuHotKey(KeyCode key) {
    MenuBarState& s = g_menuBar;
    if (!s.initialised)
        initMenus();
    // 0 stands for no hot key in the entries, so it must not be looked up.
    if (key == 0)
        return false;
    std::vector<TwoKeyCandidate> candidates;
    auto collect = [&](int menu, int item, int sub, char second, const MenuText& text) {
        if (candidates.size() < kMaxTwoKeyCandidates)
            candidates.push_back({menu, item, sub, second, candidateText(text)});
    };
    for (int menu = 0; menu < kMenuCount; ++menu) {
        for (int item = 0; item < menuItemCount(menu); ++item) {
            const int n = globalItemNumber(menu, item);
            const MenuHotKey& hk = s.hotKeys[static_cast<std::size_t>(n)];
            if (hk.key != key || !isMenuItemEnabled(menu, item))
                continue;
            if (hk.second == 0) {
                chooseCommand(menu, item, 0);
                return true;
            }
            collect(menu, item, 0, hk.second, s.itemTexts[static_cast<std::size_t>(n)]);
        }
    }
    for (const SubHotKey& hk : s.subHotKeys) {
        // A sub-item is as enabled as the item it hangs from.
        if (hk.key != key || !isMenuItemEnabled(hk.menu, hk.item))
            continue;
        if (hk.second == 0) {
            chooseCommand(hk.menu, hk.item, hk.sub);
            return true;
        }
        collect(hk.menu, hk.item, hk.sub, hk.second, s.subTexts[static_cast<std::size_t>(hk.text)]);
    }
    if (candidates.empty())
        return false;
    return chooseTwoKeyCommand(candidates);
}

namespace {

int titleX(int menu) {
    return g_menuBar.menus[static_cast<std::size_t>(menu)].left + 8;
}

// Draws a text of the menus with its check mark as the check icon or a blank.
void drawMenuText(int x, int right, int top, const MenuText& text, bool enabled) {
    // Works on a copy: the stored text keeps @ or $, which the next updateCheckMarks looks for.
    MenuText shown = text;
    if (shown[0] == '@')
        shown[0] = static_cast<char>(kIconCheckMark);
    else if (shown[0] == '$')
        shown[0] = ' ';
    drawStrAt(x, right, top, 0, shown.data(), kStrEllipsis | (enabled ? 0 : kStrGrey));
}

// Maps rows of the pull-down to item numbers; the two differ once short menus leave items out. In
// menu 0 item 9 is then gone and item 11 stands in row 10.
std::vector<int> visibleRows(int menu) {
    std::vector<int> rows;
    for (int item = 0; item < menuItemCount(menu); ++item)
        if (isMenuItemVisible(menu, item))
            rows.push_back(item);
    return rows;
}

int rowOf(int menu, int item) {
    const std::vector<int> rows = visibleRows(menu);
    auto it = std::find(rows.begin(), rows.end(), item);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

bool isChoosable(int menu, int item) {
    return isMenuItemVisible(menu, item) && isMenuItemEnabled(menu, item) && !isSeparator(menu, item);
}

// The next choosable item from `item` in steps of `step` (wrapping), or item itself.
int stepItem(int menu, int item, int step) {
    const int count = menuItemCount(menu);
    for (int k = 1; k <= count; ++k) {
        // The added count keeps the result from going negative: from item 0 up in a menu of 12,
        // (-1 % 12 + 12) % 12 = 11. The last round comes back to the item itself.
        const int candidate = ((item + step * k) % count + count) % count;
        if (isChoosable(menu, candidate))
            return candidate;
    }
    return item;
}

int firstChoosable(int menu, bool last) {
    const int count = menuItemCount(menu);
    for (int k = 0; k < count; ++k) {
        const int item = last ? count - 1 - k : k;
        if (isChoosable(menu, item))
            return item;
    }
    // Item 0 may itself not be choosable, so handleKey tests again before choosing.
    return 0;
}

int stepMenu(int menu, int step) {
    for (int k = 1; k <= kShownMenuCount; ++k) {
        const int candidate = ((menu + step * k) % kShownMenuCount + kShownMenuCount) % kShownMenuCount;
        if (isMenuEnabled(candidate) && isMenuShown(candidate))
            return candidate;
    }
    return menu;
}

// Draws in screen coordinates while a popup's own drawing context is current, and puts that
// context back afterwards.
void inScreen(void (*draw)(int, int, int, int), int a, int b, int c, int d) {
    pushScreenCtx();
    draw(a, b, c, d);
    popDrawCtx(0);
}

void xorRect(int x, int y, int w, int h) {
    vdXorRect(x, y, w, h);
}

struct Hit {
    int kind = kMenuHitNone;
    int index = -1; // menu, item or sub-item
};

// One run of the menu bar: the open pull-down and sub-menu and what was chosen.
class MenuBarRun {
public:
    int run(KeyCode firstKey);

private:
    void openPullDown(int menu);
    void closePullDown();
    void openSubMenu();
    void closeSubMenu();
    void highlightItem();
    void highlightSub(int sub);
    Hit hitTest(int x, int y) const;
    // 0 go on, 1 chosen, -1 closed.
    int handleKey(KeyCode key);
    // 0 back to the pull-down, 1 chosen, 2 on to the next menu.
    int runSubMenu();

    // Keys change m_menu and m_item; the loop in run then brings the open boxes, m_openMenu and
    // m_openSub, into line with them.
    int m_menu = 0;
    int m_item = 0;
    int m_openMenu = -1;
    int m_openSub = -1; // index of the open sub-menu
    int m_subTop = 0;   // screen y of the open sub-menu's inside
    int m_subLeft = 0;
    int m_rows = 0;
};

void MenuBarRun::openPullDown(int menu) {
    MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(menu)];
    // The title is inverted with XOR, and closePullDown undoes it by doing the same again, so
    // titles must not move while the pull-down is open.
    if (menu < kShownMenuCount)
        inScreen(xorRect, titleX(menu), 0, menuTitleWidth(menu), kMenuTitleHeight);
    const std::vector<int> rows = visibleRows(menu);
    m_rows = static_cast<int>(rows.size());
    // Row 0 is drawn at y 1 inside the box, which is y 18 on the screen; highlightItem,
    // openSubMenu and hitTest count from that 18.
    openPopupRect(m.left, kMenuTitleHeight, m.right, 16 * m_rows + 19, true);
    const int width = m.right - m.left;
    for (int row = 0; row < m_rows; ++row) {
        const int item = rows[static_cast<std::size_t>(row)];
        const int top = 1 + 16 * row;
        if (isSeparator(menu, item)) {
            for (int x = 1; x < width - 1; x += 2)
                vdPoint(x, top + 7, g_graphics.current.fg);
            continue;
        }
        drawMenuText(11, width - 9, top, mainText(menu, item), isMenuItemEnabled(menu, item));
    }
    m_openMenu = menu;
}

void MenuBarRun::closePullDown() {
    if (m_openMenu < 0)
        return;
    // The sub-menu lies on top and closePopup names no box, so the sub-menu has to be closed
    // first.
    closeSubMenu();
    closePopup();
    if (m_openMenu < kShownMenuCount)
        inScreen(xorRect, titleX(m_openMenu), 0, menuTitleWidth(m_openMenu), kMenuTitleHeight);
    m_openMenu = -1;
}

void MenuBarRun::openSubMenu() {
    const int sub = findSubMenu(m_menu, m_item);
    // run calls this on each pass; the same sub-menu, or again none, is left as it is.
    if (sub == m_openSub)
        return;
    closeSubMenu();
    if (sub < 0)
        return;
    const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(sub)];
    const MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(m_menu)];
    const int top = 18 + 16 * rowOf(m_menu, m_item);
    // The box starts two pixels inside the pull-down's right edge, level with its item. The
    // returned shift is taken off the top below, so that highlights and mouse hits follow the box
    // to where it really opened.
    const int shift = openPopupRect(m.right - 2, top, m.right - 2 + sm.width, top + 16 * sm.count + 3, true);
    m_subLeft = m.right - 2 + 1;
    m_subTop = top - shift + 1;
    const bool enabled = isMenuItemEnabled(m_menu, m_item);
    for (int i = 0; i < sm.count; ++i)
        drawMenuText(9, sm.width - 4, 1 + 16 * i, g_menuBar.subTexts[static_cast<std::size_t>(sm.firstText + i)],
                     enabled);
    m_openSub = sub;
}

void MenuBarRun::closeSubMenu() {
    if (m_openSub < 0)
        return;
    closePopup();
    m_openSub = -1;
}

// Called in pairs around waitKey: the second XOR takes the highlight away again. m_menu and m_item
// must be the same in both calls, so handleKey runs after the second.
void MenuBarRun::highlightItem() {
    const MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(m_menu)];
    const int row = rowOf(m_menu, m_item);
    if (row >= 0)
        inScreen(xorRect, m.left + 2, 18 + 16 * row, menuPullDownColumns(m_menu) * 8 - 8, 16);
}

void MenuBarRun::highlightSub(int sub) {
    const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)];
    inScreen(xorRect, m_subLeft + 1, m_subTop + 16 * sub, sm.width - 4, 16);
}

Hit MenuBarRun::hitTest(int x, int y) const {
    Hit hit;
    if (y >= 0 && y < kMenuTitleHeight) {
        // The help label is tested before the titles and takes the last 80 pixels. Callers compare
        // the index with kShownMenuCount to tell it from a menu.
        if (x >= g_graphics.screen.width - 80)
            return {kMenuHitTitle, kHelpLabelIndex};
        for (int menu = 0; menu < kShownMenuCount; ++menu) {
            if (!isMenuShown(menu))
                continue;
            if (x >= titleX(menu) && x < titleX(menu) + menuTitleWidth(menu))
                return {kMenuHitTitle, menu};
        }
        return hit;
    }
    // Tested before the pull-down, because the two boxes overlap by a few pixels.
    if (m_openSub >= 0) {
        const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)];
        if (x >= m_subLeft && x < m_subLeft + sm.width && y >= m_subTop && y < m_subTop + 16 * sm.count)
            return {kMenuHitSubItem, (y - m_subTop) / 16};
    }
    if (m_openMenu >= 0) {
        const MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(m_openMenu)];
        if (x >= m.left && x <= m.right && y >= 18 && y < 18 + 16 * m_rows) {
            const std::vector<int> rows = visibleRows(m_openMenu);
            // At y 60 the row is (60 - 18) / 16 = 2, and rows turns it into an item number.
            return {kMenuHitItem, rows[static_cast<std::size_t>((y - 18) / 16)]};
        }
    }
    return hit;
}

int MenuBarRun::runSubMenu() {
    SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)];
    int sub = std::clamp(sm.current, 0, sm.count - 1);
    const int topic = help_topic::kFirstMenuItem + 2 * globalItemNumber(m_menu, m_item);
    for (;;) {
        highlightSub(sub);
        KeyCode key;
        {
            HelpTopicGuard help(topic);
            key = waitKey();
        }
        highlightSub(sub);
        switch (key) {
        case kKeyUp:
            sub = (sub + sm.count - 1) % sm.count;
            continue;
        case kKeyDown:
        case kKeySpace:
            sub = (sub + 1) % sm.count;
            continue;
        case kKeyHome:
        case kKeyPgUp:
            sub = 0;
            continue;
        case kKeyEnd:
        case kKeyPgDn:
            sub = sm.count - 1;
            continue;
        case kKeyLeft:
        case kKeyEscape:
            return 0;
        case kKeyRight:
            return 2;
        case kKeyReturn:
            sm.current = sub;
            chooseCommand(m_menu, m_item, sub);
            return 1;
        case kKeyMouseRelease:
        case kKeyMouseDrag: {
            // A drag moves the highlight and a release chooses; a release outside the sub-menu
            // leads back to the pull-down, while a drag outside is ignored.
            const Hit hit = hitTest(g_keyInput.mouseX, g_keyInput.mouseY);
            if (hit.kind == kMenuHitSubItem) {
                sub = hit.index;
                if (key == kKeyMouseRelease) {
                    sm.current = sub;
                    chooseCommand(m_menu, m_item, sub);
                    return 1;
                }
                continue;
            }
            if (key == kKeyMouseRelease)
                return 0;
            continue;
        }
        default:
            // Another key is tried as a menu hot key, so the choice may be a command of a
            // different menu.
            if (findMenuHotKey(key))
                return 1;
        }
    }
}

int MenuBarRun::handleKey(KeyCode key) {
    // Shift+F6 and Ctrl+F4 stand in for F12 and F11 and then go through the hot-key search at the
    // end.
    if (key == kKeyShiftF6)
        key = kKeyF12;
    else if (key == kKeyCtrlF4)
        key = kKeyF11;
    switch (key) {
    case kKeyUp:
        m_item = stepItem(m_menu, m_item, -1);
        return 0;
    case kKeyDown:
    case kKeySpace:
        m_item = stepItem(m_menu, m_item, 1);
        return 0;
    case kKeyHome:
    case kKeyPgUp:
        m_item = firstChoosable(m_menu, false);
        return 0;
    case kKeyEnd:
    case kKeyPgDn:
        m_item = firstChoosable(m_menu, true);
        return 0;
    case kKeyLeft:
    case kKeyRight:
        m_menu = stepMenu(m_menu, key == kKeyLeft ? -1 : 1);
        // A menu reopens on the item last chosen in it, or on the one updateMenuStates moved it
        // to.
        m_item = g_menuBar.menus[static_cast<std::size_t>(m_menu)].current;
        return 0;
    case kKeyEscape:
        return -1;
    case kKeyReturn:
        if (!isChoosable(m_menu, m_item))
            return 0;
        if (m_openSub >= 0) {
            const int result = runSubMenu();
            if (result == 2) {
                m_menu = stepMenu(m_menu, 1);
                m_item = g_menuBar.menus[static_cast<std::size_t>(m_menu)].current;
            }
            return result == 1 ? 1 : 0;
        }
        chooseCommand(m_menu, m_item, 0);
        return 1;
    case kKeyMouseRelease:
    case kKeyMouseDrag: {
        const Hit hit = hitTest(g_keyInput.mouseX, g_keyInput.mouseY);
        if (hit.kind == kMenuHitTitle && hit.index < kShownMenuCount && isMenuEnabled(hit.index)) {
            m_menu = hit.index;
            m_item = g_menuBar.menus[static_cast<std::size_t>(m_menu)].current;
            return 0;
        }
        // hitTest works on the open pull-down, which run has made that of m_menu, so the index
        // belongs to this menu. An item with a sub-menu is just selected; the next pass of the
        // loop opens the sub-menu.
        if (hit.kind == kMenuHitItem && isChoosable(m_menu, hit.index)) {
            m_item = hit.index;
            if (key == kKeyMouseRelease && findSubMenu(m_menu, m_item) < 0) {
                chooseCommand(m_menu, m_item, 0);
                return 1;
            }
            return 0;
        }
        if (hit.kind == kMenuHitSubItem && key == kKeyMouseRelease && isChoosable(m_menu, m_item)) {
            g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)].current = hit.index;
            chooseCommand(m_menu, m_item, hit.index);
            return 1;
        }
        // Releasing the button outside the bar and the boxes closes the menu; on a grey item or a
        // separator it stays open.
        return key == kKeyMouseRelease && hit.kind == kMenuHitNone ? -1 : 0;
    }
    default:
        break;
    }
    if (key >= '0' && key <= '9') {
        // 1 to 9 mean menus 0 to 8, and 0 means menu 9.
        const int menu = key == '0' ? 9 : key - '1';
        if (isMenuEnabled(menu) && isMenuShown(menu)) {
            m_menu = menu;
            m_item = g_menuBar.menus[static_cast<std::size_t>(menu)].current;
        }
        return 0;
    }
    KeyCode index = key;
    // getShiftDigitIndex turns the key into an item number in place. It is the number in the
    // table, so short menus do not renumber the items. An item with a sub-menu is selected without
    // being chosen.
    if (getShiftDigitIndex(index)) {
        if (isChoosable(m_menu, index)) {
            m_item = index;
            if (findSubMenu(m_menu, m_item) < 0) {
                chooseCommand(m_menu, m_item, 0);
                return 1;
            }
        }
        return 0;
    }
    return findMenuHotKey(key) ? 1 : 0;
}

// One session: picks the starting menu, saves the strip under the bar, loops over keys until
// something is chosen or the bar is closed, then closes the boxes and restores screen, colours and
// context. It relies on the states that updateMenuStates has left in g_menuBar.
int MenuBarRun::run(KeyCode firstKey) {
    MenuBarState& s = g_menuBar;
    if (firstKey == kKeyMousePress) {
        const Hit hit = hitTest(g_keyInput.mouseX, g_keyInput.mouseY);
        if (hit.kind != kMenuHitTitle)
            return 0;
        if (hit.index < kShownMenuCount)
            s.current = hit.index;
    }
    m_menu = isMenuEnabled(s.current) ? s.current : stepMenu(s.current, 1);
    m_item = s.menus[static_cast<std::size_t>(m_menu)].current;
    if (!isChoosable(m_menu, m_item))
        m_item = firstChoosable(m_menu, false);

    const int width = g_graphics.screen.width;
    pushScreenCtx();
    // In a read-only state with the bar switched on, the strip is not saved, so saved is 0 and the
    // bar drawn here stays on the screen.
    const bool keepBar = isReadOnlyState() && g_keyInput.options.menuBarShown;
    const ScreenSave saved = keepBar ? 0 : saveScreenRect(0, 0, width, kMenuTitleHeight + 1);
    pushUiColors();
    drawMenuBar();

    int result = 0;
    for (;;) {
        if (m_menu != m_openMenu) {
            closePullDown();
            openPullDown(m_menu);
        }
        openSubMenu();
        highlightItem();
        KeyCode key;
        {
            HelpTopicGuard help(help_topic::kFirstMenuItem + 2 * globalItemNumber(m_menu, m_item));
            key = waitKey();
        }
        highlightItem();
        result = handleKey(key);
        if (result != 0)
            break;
    }
    closePullDown();
    if (saved) {
        restoreScreenRect(saved, 0, 0, width, kMenuTitleHeight + 1);
        freeScreenRect(saved);
    }
    popUiColors();
    popDrawCtx(0);
    // The choice can come from a hot key typed in the menu and lie in another menu, so the place
    // to remember is taken from g_menuChoice. The hidden menu cannot be opened on the bar and is
    // not remembered.
    if (result == 1 && g_menuChoice.menu != kHiddenMenu) {
        s.current = g_menuChoice.menu;
        s.menus[static_cast<std::size_t>(g_menuChoice.menu)].current = g_menuChoice.item;
    }
    return result == 1 ? 1 : 0;
}

} // namespace

// F10 or a press on the bar opens it, with the remembered places first moved to choosable ones;
// other keys go to the hot-key search. While the toolbox is being edited the states are left as
// they were. True means that g_menuChoice holds a new choice.
bool runMenuBar(KeyCode key) {
    const bool mouseOnBar = key == kKeyMousePress && g_keyInput.mouseY >= 0 && g_keyInput.mouseY < kMenuTitleHeight;
    if (key == kKeyF10 || mouseOnBar) {
        if (!isToolboxEditing())
            updateMenuStates(true);
        MenuBarRun run;
        return run.run(key) == 1;
    }
    if (!isToolboxEditing())
        updateMenuStates(false);
    return findMenuHotKey(key);
}

void drawMenuBar() {
    if (!g_menuBar.initialised)
        return;
    const int width = g_graphics.screen.width;
    pushScreenCtx();
    pushUiColors();
    vdFillRect(0, 0, width, kMenuTitleHeight, g_graphics.current.bg);
    vdLine(0, kMenuTitleHeight, width - 1, kMenuTitleHeight, g_graphics.current.fg);
    for (int menu = 0; menu < kShownMenuCount; ++menu) {
        if (!isMenuShown(menu))
            continue;
        const int x = titleX(menu);
        drawStrAt(x, x + menuTitleWidth(menu) - 1, 0, 0, kMenuDefs[static_cast<std::size_t>(menu)].title,
                  isMenuEnabled(menu) ? 0 : kStrGrey);
    }
    // These 80 pixels are the ones hitTest takes for the help label.
    drawStrAt(width - 80, width - 1, 0, 0, "F1 도움말"_jh, 0);
    popUiColors();
    popDrawCtx(0);
}

void refreshMenuBar() {
    // Also fills the menus on first use, without which drawMenuBar would draw nothing.
    updateMenuStates(false);
    drawMenuBar();
}

} // namespace qel

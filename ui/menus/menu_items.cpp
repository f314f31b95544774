#include "ui/menus/menu_bar.h"

#include "base/johab_literal.h"
#include "ui/menus/menu_bar_internal.h"
#include "ui/screen/ui_screen.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace qel {

using namespace literals;

MenuBarState g_menuBar;

namespace {

struct MenuItemDef {
    const char* name; // "-" for a separator line
    bool ellipsis;
    const char* hotKey; // the notation shown in the last four bytes
};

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
constexpr SubItemDef kSub9_4[] = {
    {"@가로"_jh, false, "", 0, 0},
    {"@세로"_jh, false, "", 0, 0},
    {"단위 15cpi"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub9_5[] = {
    {"@보이기"_jh, false, "", 0, 0},
    {"편집"_jh, false, "", 0, 0},
};
constexpr SubItemDef kSub9_6[] = {
    {"$쪽맞춤"_jh, false, "^GP", 7, 'P'}, {"$폭맞춤"_jh, false, "^GW", 7, 'W'}, {"$100 %"_jh, false, "^GQ", 7, 'Q'},
    {"$150 %"_jh, false, "", 0, 0},       {"$250 %"_jh, false, "", 0, 0},       {"$사용자"_jh, true, "", 0, 0},
};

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
    int columns;    // pull-down width in 8-pixel columns
    std::span<const MenuItemDef> items;
};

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

constexpr char kEllipsisBytes[] = {static_cast<char>(kJohabEllipsisMark >> 8),
                                   static_cast<char>(kJohabEllipsisMark & 0xFF), 0};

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
    if (!key.empty() || static_cast<int>(text.size()) < length) {
        const int keyWidth = key.empty() ? 0 : kHotKeyBytes;
        // The notation's own field starts with a blank unless it fills all four bytes.
        const int least = key.size() >= kHotKeyBytes || key.empty() ? 1 : 0;
        const int blanks = std::max(least, length - static_cast<int>(text.size()) - keyWidth);
        text.append(static_cast<std::size_t>(blanks), ' ');
        if (!key.empty())
            text.append(static_cast<std::size_t>(kHotKeyBytes - static_cast<int>(key.size())), ' ').append(key);
    }
    MenuText out{};
    std::memcpy(out.data(), text.data(), std::min<std::size_t>(text.size(), kMenuTextSize - 1));
    return out;
}

} // namespace

MenuText& mainText(int menu, int item) {
    return g_menuBar.itemTexts[static_cast<std::size_t>(firstItemOf(menu) + item)];
}

bool isSeparator(int menu, int item) {
    return std::strcmp(mainText(menu, item).data(), "-") == 0;
}

const char* menuTitle(int menu) {
    return kMenuDefs[static_cast<std::size_t>(menu)].title;
}

// Pull-down edges follow the titles shown before a menu.
void placePullDowns() {
    int left = 8;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(menu)];
        m.left = left;
        m.right = menuPullDownColumns(menu) * 8 + left - 5;
        if (menu < kShownMenuCount && m.shown)
            left += menuTitleWidth(menu);
    }
}

void resetMenuBar() {
    g_menuBar = MenuBarState{};
}

int menuItemCount(int menu) {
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
        const int length = static_cast<int>(nameWidth + (keyWidth ? keyWidth + 1 : 0));
        int longest = 0;
        for (int k = 0; k < sm.count; ++k) {
            const SubItemDef& d = def.items[static_cast<std::size_t>(k)];
            std::string t = d.name;
            if (d.ellipsis)
                t += kEllipsisBytes;
            if (keyWidth) {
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

} // namespace qel

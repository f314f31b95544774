// Every built command is in a pull-down a user has. The walk opens each pull-down of the short and
// of the full menus with F10 and the menu's digit and chooses each item and sub-item that can be
// chosen there with Home, Down and Enter, in the states that enable them (plain text, deleted text
// to restore, a marked block, a table cell, two windows, the read-only state, e-mail mode, a
// header's text); the loop records which command each
// choice reached. A command
// whose handler is built and that no walk reached fails, unless it is hidden on purpose, with the
// reason named in the table below.
#include "app/start_up.h"
#include "base/install_dirs.h"
#include "core/bridge/editor_services.h"
#include "core/ctrl_codes.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "edit/edit_ctx.h"
#include "edit/sub_text.h"
#include "objects/table_cells.h"
#include "tests/support/main_loop_fixture.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_choice.h"
#include "ui/screen/mode_answers.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace qel::test {
namespace {

using Command = std::tuple<int, int, int>; // menu, item, sub-item (0 for an item without sub-menu)

std::string nameOf(const Command& c) {
    std::ostringstream out;
    out << std::get<0>(c) << "," << std::get<1>(c) << "," << std::get<2>(c);
    return out.str();
}

// The commands hidden from every pull-down on purpose.
struct Hidden {
    int menu;
    const char* reason;
};
constexpr Hidden kHiddenOnPurpose[] = {
    {kHiddenMenu, "the eleventh menu never shows on the bar: its commands are reached by their hot keys"},
};

const char* hiddenReason(const Command& c) {
    for (const Hidden& h : kHiddenOnPurpose)
        if (h.menu == std::get<0>(c))
            return h.reason;
    return nullptr;
}

struct Walk {
    static inline std::vector<Command> reached;
    static inline ScriptedKeyboard* keys = nullptr;
};

// Records the command chosen; the last choice of a script ends the loop.
void recordChoice() {
    const MenuChoice& c = g_menuChoice;
    Walk::reached.emplace_back(c.menu, c.item, c.sub < 0 ? 0 : c.sub);
    if (Walk::keys->empty())
        g_mainLoop.quit = true;
}

class MenuReachTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        // The installed dictionaries: the tools menu offers the commands whose files are there.
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
        findDictFiles(); // start-up looks for the dictionaries once the directories are known
        showMenuBar();
        setCurrentKeyboard(kKbdEnglish);
        Walk::keys = &keys();
        m_realHandlers = g_menuHandlers;
        // The quit command's save question is answered "no" without a box.
        g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    }

    // The commands whose handlers are built: run with Esc to hand, they do not say that they are
    // not available.
    std::set<Command> builtCommands() {
        std::set<Command> built;
        keys().setExhaustedWord(ScriptedKeyboard::kDefaultExhaustedWord);
        for (int menu = 0; menu < kMenuCount; ++menu) {
            for (int item = 0; item < menuItemCount(menu); ++item) {
                const std::string text =
                    g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, item))].data();
                if (text == "-")
                    continue;
                const int sub = findSubMenu(menu, item);
                const int subs = sub < 0 ? 1 : g_menuBar.subMenus[static_cast<std::size_t>(sub)].count;
                for (int s = 0; s < subs; ++s) {
                    installDoc({"text"});
                    if (!saysNotAvailable(m_realHandlers, menu, item, s))
                        built.insert({menu, item, s});
                }
            }
        }
        resetErrorState();
        keys().clear();
        keys().setExhaustedWord(kAltXWord);
        return built;
    }

    // Every choosable item and sub-item of every pull-down shown now, chosen by the menu keys
    // through the loop; each choice must reach its own command. The reached ones are added.
    void walkMenus(const char* state, std::set<Command>& reached) {
        SCOPED_TRACE(state);
        updateMenuStates(true);
        std::vector<Command> chosen;
        for (int menu = 0; menu < kShownMenuCount; ++menu) {
            if (!isMenuShown(menu) || !g_menuBar.menus[static_cast<std::size_t>(menu)].enabled)
                continue;
            int downs = 0;
            for (int item = 0; item < menuItemCount(menu); ++item) {
                const std::string text =
                    g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, item))].data();
                if (!isMenuItemVisible(menu, item) || !isMenuItemEnabled(menu, item) || text == "-")
                    continue;
                const int sub = findSubMenu(menu, item);
                const int subs = sub < 0 ? 1 : g_menuBar.subMenus[static_cast<std::size_t>(sub)].count;
                for (int s = 0; s < subs; ++s) {
                    keys().key(XK_F10).text(std::to_string((menu + 1) % 10)).key(XK_Home);
                    for (int d = 0; d < downs; ++d)
                        keys().key(XK_Down);
                    keys().key(XK_Return);
                    if (sub >= 0) {
                        keys().key(XK_Home);
                        for (int d = 0; d < s; ++d)
                            keys().key(XK_Down);
                        keys().key(XK_Return);
                    }
                    chosen.emplace_back(menu, item, s);
                }
                ++downs;
            }
        }
        Walk::reached.clear();
        g_mainLoop.quit = false;
        mainLoop();
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        ASSERT_EQ(Walk::reached.size(), chosen.size());
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            EXPECT_EQ(nameOf(Walk::reached[i]), nameOf(chosen[i])) << "choice " << i;
            reached.insert(Walk::reached[i]);
        }
    }

    // Keys that set up a state, run through the loop with the real commands up to the quit's hot
    // key, which only ends the loop.
    void runKeys(void (*script)(ScriptedKeyboard&)) {
        const MenuHandlerTable recorders = g_menuHandlers;
        g_menuHandlers = m_realHandlers;
        g_menuHandlers[1] = recordChoice;
        script(keys());
        keys().key(XK_x, kModAlt);
        g_mainLoop.quit = false;
        mainLoop();
        EXPECT_TRUE(keys().empty());
        g_menuHandlers = recorders;
    }

    void recordHandlers() { g_menuHandlers.fill(recordChoice); }

    MenuHandlerTable m_realHandlers{};
};

TEST_F(MenuReachTest, EveryBuiltCommandIsInAPullDown) {
    recordHandlers();

    std::set<Command> reached;
    for (const bool shortMenus : {true, false}) {
        SCOPED_TRACE(shortMenus ? "short menus" : "full menus");
        g_editorModes.settings.shortMenus = shortMenus;

        installDoc({"above the table", "below"});
        walkMenus("plain text", reached);

        // The spelling commands are offered once their dictionary is installed.
        g_editorModes.dictPresent[kDictFileSpelling] = true;
        walkMenus("the spelling dictionary installed", reached);
        g_editorModes.dictPresent[kDictFileSpelling] = false;

        installDoc({"a line deleted", "below"});
        runKeys([](ScriptedKeyboard& k) { k.key(XK_y, kModCtrl); });
        walkMenus("deleted text to restore", reached);

        installDoc({"a block of text", "below"});
        ParaNode* head = g_editState.curText;
        EditState& e = g_editState;
        e.blockMode = kBlockOrdinary;
        e.blockStartPara = e.blockEndPara = head;
        e.blockStartIndex = 2;
        e.blockEndIndex = 7;
        walkMenus("a marked block", reached);
        e.blockMode = kBlockNone;

        installDoc({"above", "below"});
        setCursor(g_editState.curText->next, 0);
        ASSERT_NE(insTableByWidths(2, 2, std::array<int32_t, 2>{1000, 1000}), nullptr);
        setCursor(g_editState.curText, 0);
        relayoutCurText();
        scrollToCursor();
        runKeys([](ScriptedKeyboard& k) { k.key(XK_Down); }); // into the first cell
        ASSERT_EQ(g_docWindows.editCtx, kEditTable);
        walkMenus("a table cell", reached);
        runKeys([](ScriptedKeyboard& k) { k.key(XK_Up); });

        installDoc({"read only", "below"});
        ASSERT_TRUE(setReadOnlyMode(true));
        walkMenus("the read-only state", reached);
        ASSERT_TRUE(setReadOnlyMode(false));
        curDocSlot().readOnly = false;

        installDoc({"a letter", "below"});
        g_keyInput.options.mailMode = true;
        walkMenus("e-mail mode", reached);
        g_keyInput.options.mailMode = false;

        installDoc({"a header above", "below"});
        ASSERT_TRUE(insCodeAtCursor(kCodeHeader));
        ASSERT_TRUE(enterSubText(getCodePayload<HeaderPayload>(paraText(g_editState.cursorPara)), kSubHeader,
                                 kEnterExisting, true));
        ASSERT_EQ(g_docWindows.editCtx, kEditSubText);
        walkMenus("a header's text", reached);
        leaveSubText(false);
        ASSERT_EQ(g_docWindows.editCtx, kEditMainText);

        installDoc({"two windows"});
        runKeys([](ScriptedKeyboard& k) { k.key(XK_w, kModCtrl).key(XK_v); });
        ASSERT_EQ(g_docWindows.winCount, 2);
        walkMenus("two windows", reached);
        runKeys([](ScriptedKeyboard& k) { k.key(XK_w, kModCtrl).key(XK_c); });
        ASSERT_EQ(g_docWindows.winCount, 1);
    }

    // Last, as the real handlers change settings.
    g_menuHandlers = m_realHandlers;
    const std::set<Command> built = builtCommands();
    ASSERT_GT(built.size(), 100u);
    std::vector<std::string> unreached;
    for (const Command& c : built) {
        if (reached.count(c))
            continue;
        if (const char* reason = hiddenReason(c)) {
            SCOPED_TRACE(reason);
            continue;
        }
        unreached.push_back(
            nameOf(c) + " " +
            johabToUtf8(g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(std::get<0>(c), std::get<1>(c)))]
                            .data()));
    }
    std::string list;
    for (const std::string& u : unreached)
        list += "\n  " + u;
    EXPECT_TRUE(unreached.empty()) << "built commands no pull-down reaches:" << list;
}

} // namespace
} // namespace qel::test

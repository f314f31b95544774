/*
 * Holds the one set of hooks and runs the list engine through it; without an engine the callers
 * get kMenuEsc and need no null check.
 */
#include "ui/toolkit/toolkit_hooks.h"

namespace qel {

namespace {

ToolkitHooks s_toolkitHooks;

} // namespace

void setToolkitHooks(const ToolkitHooks& hooks) {
    s_toolkitHooks = hooks;
}

void resetToolkitHooks() {
    s_toolkitHooks = {};
}

const ToolkitHooks& toolkitHooks() {
    return s_toolkitHooks;
}

int runToolkitMenu(MenuDesc& desc) {
    return s_toolkitHooks.runMenu ? s_toolkitHooks.runMenu(desc) : kMenuEsc;
}

int runToolkitListDlg(GridDlgDesc& desc) {
    return s_toolkitHooks.runListDlg ? s_toolkitHooks.runListDlg(desc) : kMenuEsc;
}

} // namespace qel

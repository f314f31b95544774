#include "core/style_table.h"

#include "core/doc_slot.h"
#include "core/para_node.h"
#include "core/shape_pool.h"

namespace qel {

StyleTables g_styleTables;

void resetStyleTables() {
    g_styleTables = StyleTables{};
}

StyleTable& curStyleTable() {
    return g_styleTables.tables[g_docWindows.curWin];
}

void resetWinStyles(int window) {
    StyleTable& table = g_styleTables.tables[window];
    for (int i = 0; i < table.count; ++i)
        releaseParaShape(table.styles[i].paraShape);
    table = g_styleTables.tables[kDefaultStyles];
    table.useCounts = {};
    for (int i = 0; i < table.count; ++i)
        retainParaShape(table.styles[i].paraShape);
}

bool restyleParaTo(ParaNode* node, int n) {
    StyleTable& table = curStyleTable();
    if (n < 0 || n >= table.count || node->style >= table.count)
        return false;
    int result = applyStyleChange(node, table.styles[node->style], table.styles[n], -1);
    node->style = static_cast<uint8_t>(n);
    return result == kStyleChanged;
}

} // namespace qel

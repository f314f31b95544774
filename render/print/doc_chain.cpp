/*
 * Steps from the current document to the file its page set-up names next. findNext notes the
 * current document, reads the name, has locateChainFile turn it into a path and compares that path
 * with the documents noted so far. It loads nothing itself, so the caller makes the found document
 * current before asking again.
 */
#include "render/print/doc_chain.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "render/page_setup.h"
#include "storage/file_names.h"

#include <algorithm>
#include <cstring>

namespace qel {

using namespace literals;

std::string nextDocName() {
    const PageSetup& setup = curDocSlot().pageSetup;
    // The name may fill the whole array without a terminating zero, so the array size bounds its
    // length.
    return std::string(setup.nextDoc.data(), strnlen(setup.nextDoc.data(), setup.nextDoc.size()));
}

bool locateChainFile(const std::string& name, std::string& path) {
    if (name.empty())
        return false;
    if (fileExists(name)) {
        path = name;
        return true;
    }
    std::string dir;
    path = name;
    return locateFile(dir, path, "%s%s 연결 인쇄할 파일이 있는 곳은?"_jh, help_topic::kChainPrintFile);
}

bool DocChainWalk::entered(const std::string& path) const {
    return std::any_of(m_entered.begin(), m_entered.end(),
                       [&path](const std::string& name) { return isSameFile(name, path); });
}

ChainStep DocChainWalk::findNext(std::string& path) {
    const std::string& current = curDocSlot().fileName;
    if (!current.empty() && std::find(m_entered.begin(), m_entered.end(), current) == m_entered.end())
        m_entered.push_back(current);
    const std::string name = nextDocName();
    path = name;
    if (name.empty())
        return kChainEnd;
    if (!locateChainFile(name, path)) {
        // The failed search was given path to write to, so the plain name is put back.
        path = name;
        return kChainMissing;
    }
    if (!entered(path))
        return kChainNext;
    setCustomError("연결된 문서 가운데 같은 문서가 다시 나옵니다."_jh);
    setErrorDetail("(" + path + ")");
    return kChainRepeated;
}

} // namespace qel

// What the document fuzz targets set up before the first input, as start-up does: the default
// shapes and style a document's own are added to, and a password prompt that types "secret1" (the
// password of the protected seeds); and how they close a document after each input.
#pragma once

#include "base/error_state.h"
#include "base/text_code.h"
#include "core/para_list.h"
#include "core/payload_registry.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "storage/doc_password.h"
#include "storage/doc_stream.h"

#include <cstddef>
#include <cstdlib>

namespace qel::fuzz {

inline int typeSeedPassword(void*, const char*, TextCode* text, std::size_t) {
    const char* typed = "secret1";
    for (int i = 0; typed[i]; ++i)
        text[i] = static_cast<TextCode>(typed[i]);
    return 13;
}

inline void setUpDocModel() {
    internShape(makeDefaultCharShape());
    internShape(makeDefaultParaShape());
    internShape(makeDefaultTabSet());
    StyleTable& defaults = g_styleTables.tables[kDefaultStyles];
    defaults.count = 1;
    defaults.styles[0].name[0] = 'B';
    resetWinStyles(0);
    resetWinStyles(1);
    setPasswordUiHooks({typeSeedPassword, nullptr});
}

// The window gets a new empty document; what the old one held is freed with it, and anything
// still registered leaked: the target stops.
inline void closeDocOrAbort() {
    resetDocStream();
    newEmptyDoc();
    g_errorState.code = kErrNone;
    if (countLivePayloads() != 0)
        std::abort();
}

} // namespace qel::fuzz

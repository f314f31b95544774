// The loanword dictionary "dulonmal.dic": its readable source (accepted spellings, variants, the
// origin word and a note) and the writer of the index records, pages and word records.
#pragma once

#include "base/text_code.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qel::spellwriter {

// The page size the installation's file is written with.
inline constexpr std::size_t kLoanPageSize = 256;

struct LoanWord {
    std::vector<std::vector<TextCode>> spellings; // at least one
    std::vector<std::vector<TextCode>> variants;
    std::vector<TextCode> origin; // the foreign word, letters as written
    std::vector<TextCode> note;
};

// Lines "spellings<TAB>variants<TAB>origin<TAB>note", lists joined by ","; "#" starts a comment.
// False with a message.
bool readLoanSource(const std::string& path, std::vector<LoanWord>& out, std::string& error);
// Every spelling, variant and the origin word (in capitals) become keys of the word's record.
bool writeLoanDic(const std::vector<LoanWord>& words, const std::string& path, std::size_t pageSize,
                  std::string& error);

} // namespace qel::spellwriter

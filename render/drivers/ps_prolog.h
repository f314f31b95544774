// The prolog of the PostScript drivers' programs: the procedures the pages call, one line each.
#pragma once

#include <span>

namespace qel {

std::span<const char* const> psPrologLines();

} // namespace qel

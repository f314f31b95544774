// Resets every record of the document model at once, in the order their references need: the
// windows' texts are freed while the payload registry and the shape pools still stand.
#pragma once

namespace qel {

void resetDocModel();

} // namespace qel

// The document information commands of a window: the summary box (title, subject, author, date,
// keywords and other notes), which the file dialog also opens on files on disk, and the password
// command.
#pragma once

#include <string>

namespace qel {

struct DocSummary;

// Runs the summary box titled boxTitle (null: "문서 요약") on a summary and a document title of at
// most 24 bytes. When the box closes the title is also line 0 of the summary. Returns the key that
// ended the form (27: Esc, the caller keeps nothing).
int showSummaryDlg(const char* boxTitle, DocSummary& summary, std::string& title);

// Writes a summary and title into a document on disk (writeDocSummary); a window showing that
// document takes them as well, so that its next save does not undo them. True when written.
bool writeFileSummary(const std::string& path, const DocSummary& summary, const std::string& title);

// The summary box on the current window's summary and title. In e-mail mode or the read-only
// state it only shows them; otherwise what was typed is kept and the document marked modified.
void docSummaryCmd();

// The password command of the current window; a view-only run or a read-only document keeps its
// password.
void setDocPasswordCmd();

} // namespace qel

// The offer at start: every recovery copy of this start folder whose writer
// no longer runs is offered, oldest first, one question each. Yes restores
// the text as an unsaved document, named as it was (the file itself is not
// touched; the user saves it), after the close question for what the editor
// holds; No deletes the copy; Cancel keeps it for the next start. A copy
// that cannot be read, or is of a format this version does not know, is
// reported and renamed out of the way (recoveryfolder.h).
//
// Each copy is locked while it is offered, so that two IDEs started in the
// same folder at once never offer the same one; a restored copy stays,
// locked, until this process's own copy of its text is written.
#pragma once

#include <QDateTime>
#include <QString>

class Dialogs;
class Document;

inline constexpr char RecoveredMsg[] =
    "Unsaved changes to %1 from %2 were recovered.\n\n"
    "Yes: open them as an unsaved document (the file stays as it is).\n"
    "No: delete them for good.\n"
    "Cancel: keep them and ask again at the next start.";
inline constexpr char UnreadableCopyMsg[] = "The recovery copy %1 cannot be read (%2). It is kept as %3.";
inline constexpr char UnmovableCopyMsg[] = "The recovery copy %1 cannot be read (%2).";

// The question for a copy of `documentPath` (empty: unnamed) taken at `time`.
QString recoveredQuestion(const QString& documentPath, const QDateTime& time);

// Does nothing when the document keeps no copies.
void offerRecoveredCopies(Document& document, Dialogs& dialogs);

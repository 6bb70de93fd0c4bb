// What the list under the editor holds, whoever reports it: a68g's
// diagnostics and, where they say nothing, one note (a clean program, why
// a68g could not check, a notice from elsewhere in the IDE); where each row
// came from; and the words for them, shared by the list and by
// `zorvik --check`.
#pragma once

#include "text/a68gdiagnostics.h"
#include "text/diagnostichints.h"

#include <QList>
#include <QString>
#include <optional>

// Who reported a row. A new report from one source takes the place of that
// source's rows only; the list shows the sources' rows in this order.
// New sources go at the end: the values are kept as numbers.
enum class DiagnosticSource {
    Check,    // a68g --check, on the command or as you type
    Pretty,   // the pretty printer that could not print
    Run,      // what a program run in the terminal stopped on
    Notice,   // the IDE's own notices (the recovery copies)
    Program,  // what a program run in the output pane stopped on, with its frames
};

enum class NoteKind {
    Clean,    // a68g found nothing
    Problem,  // the check could not run, or a68g failed without saying where
    Info,     // no check was made, and why
};

struct DiagnosticNote {
    NoteKind kind = NoteKind::Info;
    QString text;
    friend bool operator==(const DiagnosticNote& a, const DiagnosticNote& b)
    {
        return a.kind == b.kind && a.text == b.text;
    }
};

struct DiagnosticReport {
    QList<A68gDiagnostic> diagnostics;
    std::optional<DiagnosticNote> note = std::nullopt;
    // Each diagnostic's hint, made from the text a68g read (not the one the
    // editor holds when the report arrives, which may have been edited
    // since); one for each diagnostic, or none at all.
    QList<std::optional<DiagnosticHint>> hints = {};
};

// A report of diagnostics about `source`, the text a68g read, with their hints.
DiagnosticReport reportWithHints(QList<A68gDiagnostic> diagnostics, const QByteArray& source,
                                 std::optional<DiagnosticNote> note = std::nullopt);

// Whether a report stands for a program a68g would refuse: an error, a
// runtime error or a message without a location (warnings alone do not).
bool hasError(const QList<A68gDiagnostic>& diagnostics);

// "error", "warning", "runtime error"; a message with no location is an error.
QString severityWord(A68gSeverity severity);

// A row of the list: "Line 3, column 9: error: tag "y" has not been ...".
// The column is gnuLine()'s, also where a68g only marks the line's start
// (not columnExact); the place is left out for a message with none; a diagnostic of an included
// file names that file. `line` is where the diagnostic's line is now.
QString rowText(const A68gDiagnostic& diagnostic, int line);

// The GNU form other editors and build tools read:
// "FILE:LINE:COLUMN: SEVERITY: MESSAGE", "FILE: SEVERITY: MESSAGE" without a
// location. `file` names the checked text; an included file names itself.
// The column counts characters, a tab as one.
QString gnuLine(const QString& file, const A68gDiagnostic& diagnostic);

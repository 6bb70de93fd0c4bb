// What Algol 68 Genie (a68g 3.1.2) prints about a program, as plain values:
// the parser from a68g's output bytes to a list of diagnostics located in
// the text that was checked or run.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

enum class A68gSeverity {
    Error,         // syntax and mode errors, scanner errors, options a pragmat rejects
    Warning,       // warnings and math warnings
    RuntimeError,  // runtime and math errors; only a run prints them, never --check
    Fatal,         // a message with no location: file not found, bad option, a68g's own abort
    // Not a fault: a frame of the stack that --backtrace prints after a
    // runtime error, at the unit that frame was running; the message holds
    // the frame's names and their values.
    Frame,
    // A message with a word this parser does not know where the severity
    // goes (a later a68g's "notice"): shown, never counted as an error.
    Note,
};

struct A68gDiagnostic {
    A68gSeverity severity = A68gSeverity::Fatal;
    // Empty for the checked text itself; for a line of a file brought in by
    // PR read / PR include, that file's absolute path as a68g prints it.
    QString file;
    // 1-based. 0 means no location: always for Fatal, and for a numbered
    // message whose source line a68g did not print before it.
    int line = 0;
    // 1-based, in characters of the line: a well-formed UTF-8 sequence is
    // one character, each byte of an ill-formed one is one, a tab is one.
    // 0 when there is no location.
    int column = 0;
    // The same place as a 0-based byte offset within the line (what
    // Scintilla's byte positions need).
    int byteOffset = 0;
    // False when a68g does not say where on the line the fault is (scanner
    // errors mark the line's first non-blank, whatever the culprit), when
    // the printed line does not match the text, and for included files,
    // whose text the parser does not have (the column then comes from the
    // printed line, where a tab cannot be told from blanks).
    bool columnExact = false;
    // Without the program name, the file, the severity word and the number.
    QString message;
    // For a Note, a68g's own word for it ("notice"); empty otherwise.
    QString word;
    // The lines the message names ("in line N"), in order of appearance,
    // each once. a68g gives them without reduction modulo 100000 and without
    // a file: for a diagnostic in an included file they may be lines of the
    // including text.
    QList<int> relatedLines;

    bool hasLocation() const { return line > 0; }
    friend bool operator==(const A68gDiagnostic& a, const A68gDiagnostic& b)
    {
        return a.severity == b.severity && a.file == b.file && a.line == b.line && a.column == b.column &&
               a.byteOffset == b.byteOffset && a.columnExact == b.columnExact && a.message == b.message &&
               a.word == b.word && a.relatedLines == b.relatedLines;
    }
};

// The 1-based character column of byte `byteOffset` of `line`, counted as
// A68gDiagnostic::column is (an offset inside a character counts as that
// character's start).
int characterColumn(QByteArrayView line, qsizetype byteOffset);

// How a68g's report reached us.
enum class A68gReport {
    // stdin not a terminal (a pipe, /dev/null): each message is one line.
    Piped,
    // Captured from a terminal session (the run's log): a68g wrapped its
    // messages at the terminal's width with no sign of the wrap, and the
    // echo at the same width in .1 .2 segments. A message goes on over the
    // lines after it until one ends in a single '.', an empty line, a line
    // of a new block or a new message; lines may end in CR LF.
    Terminal,
};

// The diagnostics in `output`, all of a68g's stdout (and stderr after it, if
// wanted), in the order printed.
//
// `programName` is the prefix a68g puts before its messages: the basename of
// the executable it was started as (a symlink's own name, not its target's);
// empty means "a68g". `source` is the text a68g read, with LF or CR LF line
// ends; lines are counted as the editor counts them (a final line end starts
// one more, empty line).
//
// Never fails. Lines that are not part of a diagnostic are the program's own
// output and are left out. Locations in the checked text always lie inside
// `source`: a line a68g printed modulo 100000 is found by comparing the
// printed line with the text; a printed line that matches no line of the
// text keeps its number when the text has that line and is clamped to the
// last line otherwise, and a column past a line's end is clamped to the
// place after its last character; each of these is reported as inexact.
// Lines of included files are taken as printed.
QList<A68gDiagnostic> parseA68gDiagnostics(const QByteArray& output, const QString& programName,
                                           const QByteArray& source);
// The same for a report of the given kind: Piped is the call above.
QList<A68gDiagnostic> parseA68gDiagnostics(const QByteArray& output, const QString& programName,
                                           const QByteArray& source, A68gReport report);

// What a run with --backtrace prints, over pipes: the diagnostics as above,
// and after a runtime error the frames of its backtrace (severity Frame),
// each where its '-' points, innermost first, before the error itself.
QList<A68gDiagnostic> parseA68gRun(const QByteArray& output, const QString& programName, const QByteArray& source);

// What `a68g --check` printed on its two streams, read: a68g 3.1.2 writes
// its report on standard output, later versions on standard error, with the
// same words.
struct A68gCheckReading {
    QList<A68gDiagnostic> diagnostics;  // standard output's, then standard error's
    // The echoed source lines that had a marker line under them but no
    // message that took them: a report in a form this parser cannot read,
    // from an a68g that words its messages otherwise. Empty for every a68g
    // tried.
    QList<QByteArray> unread;
};
A68gCheckReading readA68gCheck(const QByteArray& standardOutput, const QByteArray& standardError,
                               const QString& programName, const QByteArray& source);

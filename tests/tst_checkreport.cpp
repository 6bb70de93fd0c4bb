// What a check's result becomes in the list and on the command line: the
// note for each way a check ends, the row texts, and the GNU lines, for
// names and messages that hold what a format string would take for its own.
#include "toolchain/checkreport.h"

#include <QTest>

using namespace std::chrono_literals;

// Feeds hand-made check results and diagnostics to checkReport(), rowText(), gnuLine(),
// severityWord() and hasError() and compares the texts they give, so no Algol 68 system is
// started. The helpers diagnostic() and result() build the input values; the tables in
// notes_data() and rows_data() pair them with the expected note, row and GNU line. The metatype
// declaration lets a diagnostic be a column of such a table.
Q_DECLARE_METATYPE(A68gDiagnostic)

namespace {

// An empty file name stands for the checked program itself; a name given here marks an included
// file.
A68gDiagnostic diagnostic(A68gSeverity severity, int line, int column, bool exact, const QString& message,
                          const QString& file = QString())
{
    A68gDiagnostic d;
    d.severity = severity;
    d.line = line;
    d.column = column;
    // Column 12 gives offset 11. Column 0 means no place, and qMax() keeps its offset at 0 instead
    // of -1. This holds only for lines with one byte per character before the spot.
    d.byteOffset = qMax(0, column - 1);
    d.columnExact = exact;
    d.message = message;
    d.file = file;
    return d;
}

// With the status Crashed, exitCode carries the number of the signal, as the row with 11 shows.
CheckResult result(CheckStatus status, int exitCode = 0, QList<A68gDiagnostic> diagnostics = {},
                   const QByteArray& output = QByteArray())
{
    CheckResult r;
    r.status = status;
    r.exitCode = exitCode;
    r.diagnostics = std::move(diagnostics);
    r.output = output;
    return r;
}

}  // namespace

class TestCheckReport : public QObject {
    Q_OBJECT

private slots:
    void notes_data()
    {
        QTest::addColumn<CheckResult>("result");
        QTest::addColumn<int>("kind");  // -1: no note
        QTest::addColumn<QString>("text");
        const auto E = A68gSeverity::Error, W = A68gSeverity::Warning;
        // The %1 and the blank in the path must come through untouched; a later QString::arg() on
        // the finished text would swallow the %1. notes() passes the same path as a literal, so
        // the two must be changed together.
        const QString a68g = "/opt/100%1 a68g";
        QTest::newRow("clean") << result(CheckStatus::Checked) << int(NoteKind::Clean) << "No problems found.";
        QTest::newRow("warnings only: no note")
            << result(CheckStatus::Checked, 0, {diagnostic(W, 2, 7, true, "tag \"u\" is not used.")}) << -1 << "";
        QTest::newRow("errors: no note")
            << result(CheckStatus::Checked, 1, {diagnostic(E, 2, 7, true, "tag \"y\".")}) << -1 << "";
        // The reason quoted is the first line of output that is not blank, trimmed: "\n  something
        // odd\nmore\n" gives "something odd". The text begins with the plain word a68g here, not
        // with the path.
        QTest::newRow("refused without a word the parser knows")
            << result(CheckStatus::Checked, 1, {}, "\n  something odd\nmore\n") << int(NoteKind::Problem)
            << "a68g stopped with exit code 1: something odd";
        QTest::newRow("refused in silence") << result(CheckStatus::Checked, 3) << int(NoteKind::Problem)
                                            << "a68g stopped with exit code 3.";
        // Warnings do not explain an exit code of 1, so the note is still needed. With an error
        // among the diagnostics, as in the row above, the error is the explanation and no note is
        // made.
        QTest::newRow("refused with warnings only")
            << result(CheckStatus::Checked, 1, {diagnostic(W, 2, 7, true, "w.")}, "x") << int(NoteKind::Problem)
            << "a68g stopped with exit code 1: x";
        QTest::newRow("missing") << result(CheckStatus::Missing) << int(NoteKind::Problem)
                                 << "Not checked: the Algol 68 system \"" + a68g + "\" was not found.";
        QTest::newRow("not executable") << result(CheckStatus::NotExecutable) << int(NoteKind::Problem)
                                        << "Not checked: \"" + a68g + "\" is not a program that can be run.";
        QTest::newRow("failed to start") << result(CheckStatus::FailedToStart) << int(NoteKind::Problem)
                                         << "Not checked: \"" + a68g + "\" could not be started.";
        QTest::newRow("no temporary file") << result(CheckStatus::NoTemporaryFile) << int(NoteKind::Problem)
                                           << "Not checked: no temporary copy of the text could be written.";
        QTest::newRow("crashed") << result(CheckStatus::Crashed, 11) << int(NoteKind::Problem)
                                 << "The check failed: \"" + a68g + "\" crashed (signal 11).";
        // result() leaves the timeout at its default, so the text uses the 2500ms that notes()
        // passes, shown as 2.5 seconds.
        QTest::newRow("timed out") << result(CheckStatus::TimedOut) << int(NoteKind::Problem)
                                   << "The check failed: \"" + a68g + "\" did not finish within 2.5 seconds and was stopped.";
        CheckResult longer = result(CheckStatus::TimedOut);
        // A bound stored in the result wins over the 2500ms passed by notes(): 92500ms is shown as
        // 92.5 seconds.
        longer.timeout = 92500ms;
        QTest::newRow("timed out with the bound of a long text") << longer << int(NoteKind::Problem)
            << "The check failed: \"" + a68g + "\" did not finish within 92.5 seconds and was stopped.";
        const A68gDiagnostic notice = [] {
            A68gDiagnostic d = diagnostic(A68gSeverity::Note, 2, 7, true, "tag \"y\" could be a constant.");
            d.word = "notice";
            return d;
        }();
        // Exit code 0 alone is not enough for "No problems found.": with a row to show, even a
        // mere note, that text is left out.
        QTest::newRow("notes only: the rows, as a clean program's exit")
            << result(CheckStatus::Checked, 0, {notice}) << -1 << "";
        CheckResult unread = result(CheckStatus::Checked, 1, {}, "2       INT x := y;\n");
        // The line is quoted without its leading blanks. As unread is not empty, this note takes
        // the place of "a68g stopped with exit code 1", which the same result would otherwise get.
        unread.unread = {"      INT x := y;"};
        QTest::newRow("a report that cannot be read: said so, neither clean nor refused")
            << unread << int(NoteKind::Problem)
            << "\"" + a68g + "\" reported on the line \"INT x := y;\" in a form this IDE cannot read: its messages "
                              "are not in the list.";
        // A warning, exit code 1 and an unread line together: the warning stays in the list, and
        // the one note is about the unread line, not about the exit code.
        CheckResult partly = result(CheckStatus::Checked, 1, {diagnostic(W, 3, 7, true, "w.")}, "x");
        partly.unread = {"print(y)"};
        QTest::newRow("a report read in part: the rows read, and the note")
            << partly << int(NoteKind::Problem)
            << "\"" + a68g + "\" reported on the line \"print(y)\" in a form this IDE cannot read: its messages are "
                              "not in the list.";
    }
    void notes()
    {
        QFETCH(CheckResult, result);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const DiagnosticReport report = checkReport(result, "/opt/100%1 a68g", 2500ms);
        // Diagnostics pass through unchanged for a check that was carried out; for the other
        // statuses the report's list must be empty.
        QCOMPARE(report.diagnostics, result.status == CheckStatus::Checked ? result.diagnostics : QList<A68gDiagnostic>());
        // The kind -1 in a row means that no note may be present, so its text column is not looked
        // at.
        QCOMPARE(report.note.has_value(), kind >= 0);
        if (report.note) {
            QCOMPARE(int(report.note->kind), kind);
            QCOMPARE(report.note->text, text);
        }
    }

    void rows_data()
    {
        QTest::addColumn<A68gDiagnostic>("d");
        QTest::addColumn<int>("line");  // where the row's line is now
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("gnu");
        const auto E = A68gSeverity::Error, W = A68gSeverity::Warning, R = A68gSeverity::RuntimeError,
                   F = A68gSeverity::Fatal;
        QTest::newRow("error with its column")
            << diagnostic(E, 2, 12, true, "tag \"y\" has not been declared properly.") << 2
            << "Line 2, column 12: error: tag \"y\" has not been declared properly."
            << "p %1.a68:2:12: error: tag \"y\" has not been declared properly.";
        // The text was edited after the check: the row follows the line to 5, while the GNU line
        // keeps 2, the place the diagnostic itself holds.
        QTest::newRow("the line it moved to") << diagnostic(W, 2, 7, true, "tag \"u\" is not used.") << 5
                                              << "Line 5, column 7: warning: tag \"u\" is not used."
                                              << "p %1.a68:2:7: warning: tag \"u\" is not used.";
        QTest::newRow("runtime error: an error to build tools")
            << diagnostic(R, 3, 11, true, "attempt at INT division by zero.") << 3
            << "Line 3, column 11: runtime error: attempt at INT division by zero."
            << "p %1.a68:3:11: error: attempt at INT division by zero.";
        // The column is not marked as exact, yet both texts print it in the same way as an exact
        // one.
        QTest::newRow("scanner error: the column --check prints")
            << diagnostic(E, 4, 3, false, "unterminated string.") << 4
            << "Line 4, column 3: error: unterminated string."
                                                             << "p %1.a68:4:3: error: unterminated string.";
        // The diagnostic's own file takes precedence over the name passed to gnuLine(). The row
        // shortens it to the bare file name, while the GNU line keeps the full path so that a tool
        // can open it.
        QTest::newRow("included file") << diagnostic(E, 1, 27, false, "tag \"u v\".", "/lib/%2 lib.a68") << 1
                                       << "%2 lib.a68, line 1, column 27: error: tag \"u v\"."
                                       << "/lib/%2 lib.a68:1:27: error: tag \"u v\".";
        QTest::newRow("no location") << diagnostic(F, 0, 0, false, "exiting: ./src/a68g/mem.c: 185: %1 memory") << 0
                                     << "error: exiting: ./src/a68g/mem.c: 185: %1 memory"
                                     << "p %1.a68: error: exiting: ./src/a68g/mem.c: 185: %1 memory";
    }
    // A kind of message a68g names with a word of its own: that word in
    // the row, a note to build tools.
    void noteRow()
    {
        A68gDiagnostic d = diagnostic(A68gSeverity::Note, 2, 7, true, "tag \"y\" could be a constant.");
        d.word = "notice";
        QCOMPARE(rowText(d, 2), "Line 2, column 7: notice: tag \"y\" could be a constant.");
        // The GNU line puts the general word "note" first, which build tools know, and then a68g's
        // own word; the row has just a68g's word.
        QCOMPARE(gnuLine("p.a68", d), "p.a68:2:7: note: notice: tag \"y\" could be a constant.");
        QCOMPARE(severityWord(A68gSeverity::Note), "note");
        QVERIFY(!hasError({d}));
    }

    void rows()
    {
        QFETCH(A68gDiagnostic, d);
        QFETCH(int, line);
        QTEST(rowText(d, line), "row");
        QTEST(gnuLine("p %1.a68", d), "gnu");
    }

    void errorsAndWarnings()
    {
        // Only the severity varies, since hasError() is to decide by that alone. An empty list and
        // warnings give false, while one error after a warning is enough for true, and runtime and
        // fatal errors count as errors too.
        const auto make = [](A68gSeverity s) { return diagnostic(s, 1, 1, true, "m"); };
        QVERIFY(!hasError({}));
        QVERIFY(!hasError({make(A68gSeverity::Warning), make(A68gSeverity::Warning)}));
        QVERIFY(hasError({make(A68gSeverity::Warning), make(A68gSeverity::Error)}));
        QVERIFY(hasError({make(A68gSeverity::RuntimeError)}));
        QVERIFY(hasError({make(A68gSeverity::Fatal)}));
    }
};

QTEST_GUILESS_MAIN(TestCheckReport)
#include "tst_checkreport.moc"

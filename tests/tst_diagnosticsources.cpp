// The list's sources in the real window with the real a68g: what a run
// stopped on stays, following its line, while the text is checked as you
// type, and goes with Run's and Open's emptying of the list; a check keeps
// to its own rows.
#include "app/diagnosticlist.h"
#include "editor/diagnosticmarks.h"
#include "editor/diagnosticmodel.h"
#include "idefixture.h"
#include "listrows.h"
#include "toolchain/programcheck.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

namespace {

const QByteArray Program = "BEGIN\n  INT x := 1;\n  print(x)\nEND";
const QString RowY = "Line 3, column 13: error: tag \"y\" has not been declared properly, in closed-clause starting "
                     "at \"BEGIN\" in line 1.";

QStringList rows(Ide& ide)
{
    return listRows(*ide.form->errorListBox());
}

// What a run of the program stopped on, as the run's watch reports it.
A68gDiagnostic stoppedAt(int line, int column)
{
    A68gDiagnostic d;
    d.severity = A68gSeverity::RuntimeError;
    d.line = line;
    d.column = column;
    d.byteOffset = column - 1;
    d.columnExact = true;
    d.message = "division by zero.";
    return d;
}

}  // namespace

class TestDiagnosticSources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void runtimeErrorStaysThroughChecks()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.show();
        ide.open("prog/p.a68", Program);
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->check().isRunning(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(rows(ide), QStringList{"No problems found."}, 20000);
        ide.form->diagnosticModel().add(DiagnosticSource::Run, DiagnosticReport{{stoppedAt(2, 12)}});
        const QString stopped = "Line 2, column 12: runtime error: division by zero.";
        QCOMPARE(rows(ide), (QStringList{"No problems found.", stopped}));

        // A line typed above it, and an error after it: the check comes by
        // itself, and the run's row stays below its rows, one line down.
        SourceEditor& e = ide.editor();
        e.setFocus();
        e.setCursorPosition(2, 9);
        QTest::keyClicks(&e, " + y");
        e.setCursorPosition(0, 5);
        QTest::keyClick(&e, Qt::Key_Return);
        QSignalSpy ended(&ide.form->check(), &ProgramCheck::checkEnded);
        QVERIFY(ended.wait(20000));
        QTRY_COMPARE(rows(ide), (QStringList{QString(RowY).replace("Line 3", "Line 4"),
                                             QString(stopped).replace("Line 2", "Line 3")}));
        QVERIFY(e.diagnosticMarks().lineHasMark(2));

        // Open empties the list, the run's row with the rest.
        e.setDocumentModified(false);
        ide.open("prog/q.a68", Program);
        QTRY_COMPARE_WITH_TIMEOUT(rows(ide), QStringList{"No problems found."}, 20000);
        QVERIFY(!e.diagnosticMarks().lineHasMark(1));
    }
};

QTEST_MAIN(TestDiagnosticSources)
#include "tst_diagnosticsources.moc"

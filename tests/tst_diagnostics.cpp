// a68g's diagnostics in the real window with the real a68g: Check Program
// and its rows, a click and Enter on a row, the marks in the editor, the
// next and previous commands, rows following their lines, what empties the
// list, the ways a check fails, checking as you type (the pause, stale
// results, typing meanwhile, switched off, the size limit), and Pretty's
// diagnostics when it fails.
#include "app/diagnosticlist.h"
#include "document/recoveryfolder.h"
#include "editor/breakpoints.h"
#include "editor/diagnosticmarks.h"
#include "idefixture.h"
#include "placeddiagnostic.h"
#include "recoveryutil.h"
#include "toolchain/featuresystem.h"
#include "toolchain/programcheck.h"
#include "toolchain/runlog.h"

#include <QClipboard>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QContextMenuEvent>

using namespace std::chrono_literals;

namespace {

const QByteArray TwoErrors = "BEGIN\n  INT x := y + z;\n  print(x)\nEND";
const QString RowY = "Line 2, column 12: error: tag \"y\" has not been declared properly, in closed-clause starting "
                     "at \"BEGIN\" in line 1.";
const QString RowZ = "Line 2, column 16: error: tag \"z\" has not been declared properly, in closed-clause starting "
                     "at \"BEGIN\" in line 1.";

// a68g points at print; the ; is missing at the end of the line before.
const char SeparatorMissing[] = "BEGIN\n  INT x := 1\n  print(x)\nEND";
// Bold words in lower case: the fix writes them in capitals over all its lines.
const char LowerCase[] = "begin int x := 5;\n  print(x)\nend";
const QString RowSeparator = "Line 3, column 3: error: possibly a missing or erroneous separator nearby.";

QStringList rows(Ide& ide)
{
    QStringList out;
    QListWidget* list = ide.form->errorListBox();
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The caret as line and character index, both 0-based.
QPair<int, int> caret(Ide& ide)
{
    int line = 0, index = 0;
    ide.editor().getCursorPosition(&line, &index);
    return {line, index};
}

// A stand-in named a68g (so that the messages keep their prefix) that runs
// the real one once the gate file exists.
QString gatedA68g(const QString& folder, const QString& gate)
{
    QDir().mkpath(folder);
    const QString path = folder + "/a68g";
    writeFile(path, "#!/bin/sh\nwhile [ ! -e '" + gate.toUtf8() + "' ]; do sleep 0.02; done\nexec '" +
                        a68g().toUtf8() + "' \"$@\"\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// A table of one column, "how": each row's name and what it does.
void howRows(const QList<QPair<const char*, QString>>& table)
{
    QTest::addColumn<QString>("how");
    for (const auto& [name, how] : table)
        QTest::newRow(name) << how;
}

// The number of pixels of a picture that are clearly blue (a bookmark's
// digit, antialiased).
int bluish(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.blue() > c.red() + 40 && c.blue() > c.green() + 40;
        }
    return n;
}

// The number of pixels of a picture near a colour.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}

// Where the sign is drawn, at the mark column's left edge.
constexpr int SignWidth = 7;

// The mark column of one line, as painted.
QImage markColumn(Ide& ide, int line)
{
    SourceEditor& e = ide.editor();
    const int top = int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0,
                                        e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)));
    const int height = int(e.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    return e.viewport()->grab(QRect(0, top, e.marginWidth(SourceEditor::MarksMargin), height)).toImage();
}

}  // namespace

Q_DECLARE_METATYPE(ProgramCheck::Trigger)

class TestDiagnostics : public QObject {
    Q_OBJECT

    // The IDE with the real a68g chosen, the window shown.
    void startWithA68g(Ide& ide)
    {
        ide.state().A68Compiler = a68g();
        ide.show();
    }

    // Once the popup menu that comes next is open: its items into `shown`,
    // then the one starting with `choose` chosen as the keyboard chooses
    // (Escape when `choose` is empty or no item starts so).
    void answerMenu(QStringList* shown, const QString& choose)
    {
        QTimer::singleShot(0, this, [shown, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                *shown << a->text();
                if (!choose.isEmpty() && a->text().startsWith(choose))
                    chosen = a;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
    }

    // Check Program with F9 in the editor; waits for the rows.
    void checkWithF9(Ide& ide)
    {
        QSignalSpy changed(&ide.form->diagnostics(), &DiagnosticList::changed);
        ide.editor().setFocus();
        QTest::keyClick(&ide.editor(), Qt::Key_F9);
        QVERIFY(ide.form->check().isRunning());
        QVERIFY(changed.wait(20000));
    }

    // The window shown with a68g chosen and no check as you type, `text` in
    // the editor, checked with F9.
    void checkTextWithF9(Ide& ide, const QByteArray& text)
    {
        startWithA68g(ide);
        ide.form->check().setAsYouType(false);
        ide.setEditorText(text);
        checkWithF9(ide);
    }

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("check") << "checkProgramMenuItem" << "Check Program" << "F9";
        QTest::newRow("next") << "nextDiagnosticMenuItem" << "Next Diagnostic" << "F8";
        QTest::newRow("previous") << "previousDiagnosticMenuItem" << "Previous Diagnostic" << "Shift+F8";
        QTest::newRow("as you type") << "checkAsYouTypeMenuItem" << "Check As You Type" << "";
    }
    void menuItems()
    {
        QFETCH(QString, item);
        Ide ide;
        QAction* action = ide.action(qPrintable(item));
        QVERIFY(action);
        QTEST(action->text(), "caption");
        QTEST(action->shortcut().toString(), "shortcut");
        QMenu* tools = nullptr;
        for (QAction* top : ide.form->menuBar()->actions())
            if (top->menu() && top->menu()->title() == "Tools")
                tools = top->menu();
        QVERIFY(tools && tools->actions().contains(action));
    }

    // F9 checks the text as it is in the editor, unsaved: the rows say what
    // a68g found, and nothing moves, changes or stays behind.
    void checkProgram_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two errors on one line") << TwoErrors << true << QStringList{RowY, RowZ};
        QTest::newRow("never saved") << TwoErrors << false << QStringList{RowY, RowZ};
        QTest::newRow("clean: one row that says so") << ValidProgram << true << QStringList{"No problems found."};
        QTest::newRow("warnings only")
            << QByteArray("BEGIN\n  INT unused := 1;\n  print(1)\nEND") << true
            << QStringList{"Line 2, column 7: warning: tag \"unused\" is not used, in VOID closed-clause starting at "
                           "\"BEGIN\" in line 1."};
        QTest::newRow("scanner error: the column --check prints")
            << QByteArray("BEGIN\n  print(\"abc)\nEND") << true
            << QStringList{"Line 2, column 3: error: unterminated string."};
        QTest::newRow("CR LF, a tab and non-ASCII before the error")
            << QByteArray("BEGIN\r\n\tSTRING s := \"gr\xc3\xb6\xc3\x9f" "e\"; INT k := undefinedx;\r\n  print(k)\r\nEND")
            << true
            << QStringList{"Line 2, column 32: error: tag \"undefinedx\" has not been declared properly, in "
                           "closed-clause starting at \"BEGIN\" in line 1."};
    }
    void checkProgram()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, named);
        Ide ide;
        startWithA68g(ide);
        QString file;
        if (named) {
            file = ide.open("prog/p.a68", "BEGIN SKIP END\n");
            // The opened file's own check first, with its copy beside it.
            QTRY_VERIFY_WITH_TIMEOUT(!ide.form->check().isRunning(), 20000);
            ide.editor().selectAll();
            ide.editor().replaceSelectionBytes(text);
        } else {
            ide.setEditorText(text);
        }
        ide.editor().selectBytes(1, 4);
        const bool modified = ide.editor().isDocumentModified();
        const QMap<QString, QByteArray> before = folderSnapshot(ide.dir.path());

        checkWithF9(ide);

        QTEST(rows(ide), "rows");
        QCOMPARE(ide.editorText(), text);
        QCOMPARE(ide.editor().isDocumentModified(), modified);
        QCOMPARE(ide.editor().selectionStartPos(), 1);
        QCOMPARE(ide.editor().selectionEndPos(), 4);
        QVERIFY(ide.editor().hasFocus());
        QCOMPARE(folderSnapshot(ide.dir.path()), before);
        QVERIFY(ide.dialogs.shown.empty());
    }

    // PR read finds its file beside the document, as for the saved file.
    void includeResolvesBesideTheDocument()
    {
        Ide ide;
        startWithA68g(ide);
        QVERIFY(QDir().mkpath(ide.path("prog")));
        QVERIFY(writeFile(ide.path("prog/lib.a68"), "PROC f = (INT a) INT: a + 1;\n"));
        ide.open("prog/p.a68", "BEGIN SKIP END\n");
        ide.editor().selectAll();
        ide.editor().replaceSelectionBytes("BEGIN\n  PR read \"lib.a68\" PR\n  print(f(1) + q)\nEND");
        checkWithF9(ide);
        QCOMPARE(rows(ide), QStringList{"Line 3, column 16: error: tag \"q\" has not been declared properly, in "
                                        "closed-clause starting at \"BEGIN\" in line 1."});
    }

    // None chosen and none on the PATH: how to get one.
    void checkWithoutASystemSaysSo()
    {
        QTemporaryDir nothing;
        const ScopedPath path(nothing.path());
        Ide ide;
        ide.show();
        ide.setEditorText(TwoErrors);
        ide.form->errorListBox()->addItem("old");
        ide.action("checkProgramMenuItem")->trigger();
        QCOMPARE(ide.dialogs.texts(), QStringList{NoA68gMsg});
        QVERIFY(!ide.form->check().isRunning());
        QCOMPARE(rows(ide), QStringList{"old"});
    }

    // a68g missing, not a program, crashing or hanging: one row that says
    // so, and the document is not touched.
    void checkFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("row");  // %1: the system's path
        QTest::newRow("missing") << "missing" << "Not checked: the Algol 68 system \"%1\" was not found.";
        QTest::newRow("a folder") << "folder" << "Not checked: \"%1\" is not a program that can be run.";
        QTest::newRow("crashes") << "crash" << "The check failed: \"%1\" crashed (signal 11).";
        QTest::newRow("hangs") << "hang" << "The check failed: \"%1\" did not finish within 0.5 seconds and was stopped.";
    }
    void checkFails()
    {
        QFETCH(QString, kind);
        QFETCH(QString, row);
        Ide ide;
        ide.show();
        const QString file = ide.open("prog/p.a68", TwoErrors);
        QString system = ide.path("sys/a68g");
        QDir().mkpath(ide.path("sys"));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(system));
        else if (kind == "crash")
            system = fakeCompiler(ide.path("sys"), "kill -SEGV $$\n");
        else if (kind == "hang")
            system = fakeCompiler(ide.path("sys"), "exec sleep 60\n");
        ide.state().A68Compiler = system;
        ide.form->check().setTimeout(500ms);
        const QByteArray text = ide.editorText();

        checkWithF9(ide);

        QCOMPARE(rows(ide), QStringList{row.arg(system)});
        QCOMPARE(ide.editorText(), text);
        QCOMPARE(readAll(file), TwoErrors);
        QCOMPARE(QDir(ide.path("prog")).entryList(QDir::Files | QDir::Hidden), QStringList{"p.a68"});
    }

    // A click on a row: the caret on the spot, in view, the focus still in
    // the list; Enter on a row: the same, and the editor has the focus.
    void clickAndEnterGoToTheSpot()
    {
        Ide ide;
        startWithA68g(ide);
        QByteArray text = "BEGIN\n";
        for (int i = 0; i < 300; ++i)
            text += "  SKIP;\n";
        text += "  STRING s := \"\xc3\xa9t\xc3\xa9\"; INT k := missing;\n  SKIP\nEND";
        ide.setEditorText(text);
        checkWithF9(ide);
        QCOMPARE(rows(ide).size(), 1);
        QVERIFY(rows(ide)[0].startsWith("Line 302, column 31: error: tag \"missing\""));
        QListWidget* list = ide.form->errorListBox();
        SourceEditor& e = ide.editor();

        list->setFocus();
        QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) < 100);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(caret(ide), qMakePair(301, 30));
        QVERIFY(list->hasFocus());
        const long first = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        QVERIFY(first <= 301 && 301 < first + e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));

        e.setCursorPosition(0, 0);
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(caret(ide), qMakePair(301, 30));
        QVERIFY(e.hasFocus());
    }

    // The keys after a click on a row are the list's: the arrow keys show
    // the next row's spot, Enter goes there, and the text stays as it was.
    // A double click goes there too.
    void keysAfterAClickStayInTheList()
    {
        Ide ide;
        checkTextWithF9(ide, TwoErrors);
        QListWidget* list = ide.form->errorListBox();
        SourceEditor& e = ide.editor();
        e.setCursorPosition(0, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(caret(ide), qMakePair(1, 11));
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(caret(ide), qMakePair(1, 15));
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(caret(ide), qMakePair(1, 11));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(caret(ide), qMakePair(1, 11));
        QVERIFY(e.hasFocus());
        QCOMPARE(ide.editorText(), TwoErrors);

        // A double click's first click shows the spot; its second goes there.
        const QPoint second = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(list->hasFocus());
        e.setCursorPosition(0, 0);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        // QTest takes the button as still down after a double click, which
        // would make the next test's mouse moves drags.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(caret(ide), qMakePair(1, 15));
        QVERIFY(e.hasFocus());
        QCOMPARE(ide.editorText(), TwoErrors);
    }

    // A row's spot inside a folded clause comes into view, and Up and Down
    // go on from its column.
    void rowOpensTheFoldAndKeepsItsColumn()
    {
        Ide ide;
        checkTextWithF9(ide, "BEGIN\n  INT k := missing;\n  print((k, k, k))\nEND");
        SourceEditor& e = ide.editor();
        e.setHighlighting(SourceEditor::Highlighting::Algol68);
        e.setFocus();
        e.setCursorPosition(0, 0);
        QTest::keyClick(&e, Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(!e.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1));
        QVERIFY(rows(ide).value(0).startsWith("Line 2, column 12: error: tag \"missing\""));
        ide.form->diagnostics().goToRow(0);
        QCOMPARE(caret(ide), qMakePair(1, 11));
        QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1));
        QTest::keyClick(&e, Qt::Key_Down);
        QCOMPARE(caret(ide), qMakePair(2, 11));
    }

    // The sign in the gutter beside a bookmark's digit, the squiggle under
    // the token, and the message when the mouse rests on it.
    void marksInTheEditor()
    {
        Ide ide;
        startWithA68g(ide);
        ide.setEditorText(TwoErrors);
        SourceEditor& e = ide.editor();
        e.setFocus();
        e.setCursorPosition(1, 0);
        QTest::keyClick(&e, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);  // bookmark 3 on line 2
        QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1) & (1 << 3));
        // The bookmark's digit, centred in the column, right of the sign's place.
        const QImage withDigit = markColumn(ide, 1);
        const QRect digitPart(SignWidth, 0, withDigit.width() - SignWidth, withDigit.height());
        QVERIFY(bluish(withDigit.copy(digitPart)) > 0);

        checkWithF9(ide);

        DiagnosticMarks& marks = ide.editor().diagnosticMarks();
        QVERIFY(!marks.lineHasMark(0) && marks.lineHasMark(1) && !marks.lineHasMark(2));
        const QImage column = markColumn(ide, 1);
        QCOMPARE(column.copy(digitPart), withDigit.copy(digitPart));  // the digit untouched
        QVERIFY(pixelsNear(column, QColor(220, 30, 30)) > 5);          // the sign beside it
        QCOMPARE(pixelsNear(markColumn(ide, 2), QColor(220, 30, 30)), 0);

        const int lineStart = int(e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1));
        const int y = lineStart + int(QByteArray("  INT x := ").size());
        QCOMPARE(marks.marksAt(y).size(), 1);
        QCOMPARE(marks.marksAt(y + 1).size(), 0);  // the blank after y
        QCOMPARE(marks.marksAt(y + 4).size(), 1);  // z
        QVERIFY(marks.messagesAt(y).startsWith("error: tag \"y\" has not been declared properly"));
        QCOMPARE(marks.messagesOnLine(1).count('\n'), 1);  // y and z

        // The mouse rests on y, then on the sign in the gutter.
        const int px = int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, y));
        const int py = int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, y));
        QTest::mouseMove(e.viewport(), QPoint(px + 3, py + 5));
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().startsWith("error: tag \"y\""));
        QCOMPARE(QToolTip::text().count("error: tag"), 1);
        QTest::mouseMove(e.viewport(), QPoint(px + 40, py + 60));
        QTRY_VERIFY(!QToolTip::isVisible());
        QTest::mouseMove(e.viewport(), QPoint(3, py + 5));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text().count("error: tag"), 2);
    }

    // A one-character squiggle answers the mouse over all of its character,
    // not only over its left half.
    void oneCharacterSquiggleAnswersAllOver_data()
    {
        QTest::addColumn<int>("part");  // of the character's width, in percent
        QTest::newRow("left edge") << 0;
        QTest::newRow("middle") << 50;
        QTest::newRow("right edge") << 90;
    }
    void oneCharacterSquiggleAnswersAllOver()
    {
        QFETCH(int, part);
        QToolTip::hideText();
        Ide ide;
        ide.show();
        ide.setEditorText("BEGIN\n  print((1;\nEND");
        SourceEditor& e = ide.editor();
        DiagnosticMarks& marks = ide.editor().diagnosticMarks();
        const int at = int(e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1)) + 9;  // the ';'
        marks.add(1, 9, A68gSeverity::Error, "error: one character");
        QCOMPARE(marks.marksAt(at).size(), 1);
        QCOMPARE(marks.marksAt(at + 1).size(), 0);
        const int left = int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at));
        const int right = int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at + 1));
        const int y = int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, at));
        QTest::mouseMove(e.viewport(), QPoint(left + (right - left) * part / 100, y + 5));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("error: one character"));
        QToolTip::hideText();
    }

    // Where the mouse rests, one tip says all there is: the diagnostics'
    // messages, why a breakpoint cannot stop there, and what the name is.
    void oneTipForAllThatIsThere_data()
    {
        QTest::addColumn<bool>("inGutter");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("gutter: a message and a refused breakpoint")
            << true << QStringList{"error: the line's", "No stop here: not a unit"};
        QTest::newRow("text: a one-character squiggle on a name, right half")
            << false << QStringList{"error: the name's", "REF INT x"};
    }
    void oneTipForAllThatIsThere()
    {
        QFETCH(bool, inGutter);
        QFETCH(QStringList, said);
        QToolTip::hideText();
        Ide ide;
        ide.show();
        ide.setEditorText("BEGIN\n  INT x := 1;\n  print(x)\nEND");
        SourceEditor& e = ide.editor();
        const int at = int(e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2)) + 8;  // the x
        const int y = int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, at)) + 5;
        QPoint point;
        if (inGutter) {
            e.diagnosticMarks().add(2, 2, A68gSeverity::Error, "error: the line's");
            e.breakpoints().toggle(2);
            e.breakpoints().setRefused({{3, QStringLiteral("not a unit")}});
            point = QPoint(4, y);
        } else {
            e.diagnosticMarks().add(2, 8, A68gSeverity::Error, "error: the name's");
            const int left = int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at));
            const int right = int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at + 1));
            point = QPoint(left + (right - left) * 8 / 10, y);
        }
        QTest::mouseMove(e.viewport(), point);
        QTRY_VERIFY(QToolTip::isVisible());
        for (const QString& part : said)
            QVERIFY2(QToolTip::text().contains(part), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }

    // F8 and Shift+F8 go through the diagnostics in the order of the text,
    // two at one place one after the other, round the ends.
    void nextAndPrevious()
    {
        Ide ide;
        checkTextWithF9(ide, "BEGIN\n  INT a := 1;\n  GOTO nowhere;\n  INT unused := 2, other := 3;\n  print(a)\nEND");
        // nowhere twice (an error and a warning), then other before unused:
        // a68g's order is not the text's.
        QCOMPARE(rows(ide).size(), 4);
        QVERIFY(rows(ide)[2].startsWith("Line 4, column 20: warning: tag \"other\""));
        SourceEditor& e = ide.editor();
        e.setCursorPosition(1, 0);
        QListWidget* list = ide.form->errorListBox();
        const QList<int> rowOrder = {0, 1, 3, 2};
        const QList<QPair<int, int>> places = {{2, 7}, {2, 7}, {3, 19}, {3, 6}};  // by row
        for (int round = 0; round < 2; ++round)
            for (const int row : rowOrder) {
                QTest::keyClick(&e, Qt::Key_F8);
                QCOMPARE(list->currentRow(), row);
                QCOMPARE(caret(ide), places[row]);
                QVERIFY(e.hasFocus());
                // The message shows at the spot, without the mouse.
                QVERIFY(QToolTip::isVisible());
                QVERIFY2(QToolTip::text().contains(rows(ide)[row].section(": ", 2)), qPrintable(QToolTip::text()));
            }
        // Now at other: back through unused, the two at nowhere, and round to other.
        for (const int row : {3, 1, 0, 2}) {
            QTest::keyClick(&e, Qt::Key_F8, Qt::ShiftModifier);
            QCOMPARE(list->currentRow(), row);
            QCOMPARE(caret(ide), places[row]);
        }
        // From between two, the next after the caret and the one before it.
        e.setCursorPosition(3, 10);
        ide.action("nextDiagnosticMenuItem")->trigger();
        QCOMPARE(caret(ide), qMakePair(3, 19));
        e.setCursorPosition(3, 10);
        ide.action("previousDiagnosticMenuItem")->trigger();
        QCOMPARE(caret(ide), qMakePair(3, 6));
    }

    // Lines added above a diagnostic: its row and its click follow it.
    void rowsFollowTheirLines()
    {
        Ide ide;
        checkTextWithF9(ide, TwoErrors);
        SourceEditor& e = ide.editor();
        e.setCursorPosition(1, 0);
        QTest::keyClick(&e, Qt::Key_Return);
        QTest::keyClick(&e, Qt::Key_Return);
        QTRY_COMPARE(rows(ide).value(0), QString(RowY).replace("Line 2", "Line 4"));
        QCOMPARE(rows(ide).value(1), QString(RowZ).replace("Line 2", "Line 4"));
        QVERIFY(ide.editor().diagnosticMarks().lineHasMark(3));
        e.setCursorPosition(0, 0);
        ide.form->diagnostics().goToRow(1);
        QCOMPARE(caret(ide), qMakePair(3, 15));
    }

    // Open empties the list and takes the marks; New leaves the rows, as it
    // always has, while the marks go with the text.
    void openAndNew()
    {
        Ide ide;
        checkTextWithF9(ide, TwoErrors);
        ide.editor().setDocumentModified(false);
        ide.dialogs.answers = {ModalResult::No};
        ide.form->newFileClickClick();
        QCOMPARE(rows(ide), (QStringList{RowY, RowZ}));
        QVERIFY(!ide.editor().diagnosticMarks().lineHasMark(1));

        ide.setEditorText(TwoErrors);
        checkWithF9(ide);
        ide.editor().setDocumentModified(false);
        ide.open("prog/q.a68", TwoErrors);
        QCOMPARE(rows(ide), QStringList{});
        QVERIFY(!ide.editor().diagnosticMarks().lineHasMark(1));
    }

    // Typing pauses: the check comes by itself, the rows with it; nothing
    // moves in the editor.
    void checkAsYouType()
    {
        Ide ide;
        startWithA68g(ide);
        ide.setEditorText("BEGIN\n  INT x := 1;\n  print(x)\nEND");
        SourceEditor& e = ide.editor();
        e.setFocus();
        e.setCursorPosition(2, 9);
        QSignalSpy started(&ide.form->check(), &ProgramCheck::checkStarted);
        QSignalSpy ended(&ide.form->check(), &ProgramCheck::checkEnded);
        QElapsedTimer sinceTyping;
        QTest::keyClicks(&e, " + y");
        sinceTyping.start();
        QVERIFY(started.wait(5000));
        QVERIFY(sinceTyping.elapsed() >= ProgramCheck::TypingPause.count() - 50);
        QCOMPARE(started.at(0).at(0).value<ProgramCheck::Trigger>(), ProgramCheck::Trigger::AsYouType);
        e.selectBytes(3, 6);
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.at(0).at(1).toBool(), true);
        QCOMPARE(rows(ide), QStringList{"Line 3, column 13: error: tag \"y\" has not been declared properly, in "
                                        "closed-clause starting at \"BEGIN\" in line 1."});
        QCOMPARE(e.selectionStartPos(), 3);
        QCOMPARE(e.selectionEndPos(), 6);
        QVERIFY(e.hasFocus());
        QCOMPARE(started.size(), 1);
    }

    // A check still running when the text changes: its result is dropped,
    // the text is checked again once it is done; typing goes on meanwhile.
    void staleResultIsDropped()
    {
        Ide ide;
        ide.show();
        const QString gate = ide.path("gate");
        ide.state().A68Compiler = gatedA68g(ide.path("sys"), gate);
        ide.setEditorText("BEGIN\n  INT x := 1;\n  print(x)\nEND");
        SourceEditor& e = ide.editor();
        e.setFocus();
        e.setCursorPosition(2, 9);
        QSignalSpy started(&ide.form->check(), &ProgramCheck::checkStarted);
        QSignalSpy ended(&ide.form->check(), &ProgramCheck::checkEnded);
        QTest::keyClicks(&e, " + y");
        QVERIFY(started.wait(5000));
        QVERIFY(ide.form->check().isRunning());

        // a68g is held at the gate: typing goes on.
        e.setCursorPosition(1, 12);
        QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClicks(&e, "y");
        QCOMPARE(ide.editorText(), QByteArray("BEGIN\n  INT x := y;\n  print(x + y)\nEND"));
        QVERIFY(ide.form->check().isRunning());
        // The pause ends while the first check runs; the second waits for it.
        QVERIFY(!started.wait(int(ProgramCheck::TypingPause.count()) + 300));
        QVERIFY(writeFile(gate, ""));

        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 20000);
        QCOMPARE(ended.at(0).at(1).toBool(), false);  // for the old text: dropped
        QCOMPARE(ended.at(1).at(1).toBool(), true);
        QCOMPARE(started.size(), 2);
        // a68g says it once, at the first y: the new text's report.
        QCOMPARE(rows(ide).size(), 1);
        QVERIFY(rows(ide)[0].startsWith("Line 2, column 12: error: tag \"y\""));
    }

    // Switched off, nothing comes by itself, and it stays off at the next
    // start; the command still checks.
    void switchedOffIsRemembered()
    {
        Ide ide;
        startWithA68g(ide);
        QAction* toggle = ide.action("checkAsYouTypeMenuItem");
        QVERIFY(toggle->isCheckable() && toggle->isChecked());
        toggle->trigger();
        QVERIFY(!toggle->isChecked() && !ide.form->check().asYouType());

        ide.setEditorText(ValidProgram);
        QSignalSpy started(&ide.form->check(), &ProgramCheck::checkStarted);
        ide.editor().setFocus();
        QTest::keyClicks(&ide.editor(), "x");
        QVERIFY(!started.wait(int(ProgramCheck::TypingPause.count()) * 3));
        checkWithF9(ide);
        QCOMPARE(started.size(), 1);

        ide.restart();
        QVERIFY(!ide.action("checkAsYouTypeMenuItem")->isChecked());
        QVERIFY(!ide.form->check().asYouType());
        QVERIFY(!QFile::exists(ide.path("ide/a68.ini")));
        ide.action("checkAsYouTypeMenuItem")->trigger();
        ide.restart();
        QVERIFY(ide.action("checkAsYouTypeMenuItem")->isChecked());
    }

    // A text over the limit is checked on the command only.
    void largeTextOnlyOnCommand()
    {
        Ide ide;
        startWithA68g(ide);
        QByteArray text = "BEGIN\n";
        while (text.size() <= ProgramCheck::AsYouTypeLimit)
            text += "  INT a := 1; a +:= 1; print((a, newline));\n";
        text += "  SKIP\nEND";
        ide.setEditorText(text);
        QSignalSpy started(&ide.form->check(), &ProgramCheck::checkStarted);
        ide.editor().setFocus();
        QTest::keyClicks(&ide.editor(), "x");
        QVERIFY(!started.wait(int(ProgramCheck::TypingPause.count()) * 3));
        QTest::keyClick(&ide.editor(), Qt::Key_F9);
        QCOMPARE(started.size(), 1);
    }

    // No system chosen and no a68g on the PATH: checking as you type says
    // so once, and checks nothing.
    void noSystemToldOnce()
    {
        QTemporaryDir nothing;
        const ScopedPath path(nothing.path());
        Ide ide;
        ide.show();
        ide.setEditorText(ValidProgram);
        QSignalSpy changed(&ide.form->diagnostics(), &DiagnosticList::changed);
        ide.editor().setFocus();
        QTest::keyClicks(&ide.editor(), "x");
        QVERIFY(changed.wait(5000));
        QCOMPARE(rows(ide), QStringList{NoSystemNoteText});
        QTest::keyClicks(&ide.editor(), "y");
        QVERIFY(!changed.wait(int(ProgramCheck::TypingPause.count()) * 3));
        QCOMPARE(rows(ide), QStringList{NoSystemNoteText});
        QVERIFY(ide.dialogs.shown.empty());
        QVERIFY(!ide.form->check().isRunning());
    }

    // After New the rows stay, as the list keeps them, but they are the
    // replaced program's: greyed, no marks, and nothing on them moves the caret
    // into the new text.
    void rowsOfAReplacedProgramAreInert_data()
    {
        howRows({{"click", "click"}, {"Enter", "Enter"}, {"next", "nextDiagnosticMenuItem"},
                 {"previous", "previousDiagnosticMenuItem"}});
    }
    void rowsOfAReplacedProgramAreInert()
    {
        QFETCH(QString, how);
        Ide ide;
        checkTextWithF9(ide, TwoErrors);
        ide.editor().setDocumentModified(false);
        ide.form->newFileClickClick();
        QCOMPARE(rows(ide), (QStringList{RowY, RowZ}));
        QListWidget* list = ide.form->errorListBox();
        QVERIFY(list->item(1)->foreground().color() != list->palette().color(QPalette::Active, QPalette::Text));
        QVERIFY(list->item(1)->toolTip().contains("From the replaced program:"));

        SourceEditor& e = ide.editor();
        e.setFocus();
        e.setCursorPosition(0, 3);
        if (how == "click") {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        } else if (how == "Enter") {
            list->setFocus();
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            ide.action(how.toLatin1().constData())->trigger();
        }
        QCOMPARE(caret(ide), qMakePair(0, 3));
        QCOMPARE(ide.editorText(), QByteArray(NewProgramTemplate).chopped(2));
        QVERIFY(!ide.editor().diagnosticMarks().lineHasMark(0));
        QVERIFY(!ide.editor().diagnosticMarks().lineHasMark(1));
    }

    // A check still running when New replaces the text is cancelled: its
    // report is not shown over the template.
    void newCancelsARunningCheck()
    {
        Ide ide;
        ide.show();
        const QString gate = ide.path("gate");
        ide.state().A68Compiler = gatedA68g(ide.path("sys"), gate);
        ide.form->check().setAsYouType(false);
        ide.setEditorText(TwoErrors);
        ide.editor().setDocumentModified(false);
        QSignalSpy ended(&ide.form->check(), &ProgramCheck::checkEnded);
        ide.action("checkProgramMenuItem")->trigger();
        QVERIFY(ide.form->check().isRunning());
        ide.form->newFileClickClick();
        QVERIFY(!ide.form->check().isRunning());
        QVERIFY(writeFile(gate, ""));
        QVERIFY(!ended.wait(2000));
        QCOMPARE(rows(ide), QStringList{});
        QVERIFY(!ide.editor().diagnosticMarks().lineHasMark(1));
    }

    // What makes the list's rows old is followed by a check at once, not by
    // the next keystroke: switching Check As You Type on, choosing the
    // system, and a file opened (Open, and the ways that name a file: the
    // command line, a drop, Recent).
    void checkedAtOnce_data()
    {
        howRows({{"switched on", "switched on"}, {"system chosen", "system chosen"}, {"Open", "Open"},
                 {"file named", "file named"}});
    }
    void checkedAtOnce()
    {
        QFETCH(QString, how);
        // Until a system is chosen, no a68g to check with.
        const QString real = a68g();
        QTemporaryDir nothing;
        std::optional<ScopedPath> path;
        if (how == "system chosen")
            path.emplace(nothing.path());
        Ide ide;
        ide.show();
        const QString file = ide.path("prog/p.a68");
        QDir().mkpath(ide.path("prog"));
        QVERIFY(writeFile(file, TwoErrors));
        SourceEditor& e = ide.editor();
        if (how == "switched on") {
            ide.state().A68Compiler = a68g();
            ide.action("checkAsYouTypeMenuItem")->trigger();
            ide.setEditorText(TwoErrors);
            ide.action("checkAsYouTypeMenuItem")->trigger();
        } else if (how == "system chosen") {
            ide.setEditorText(TwoErrors);
            e.setFocus();
            e.setCursorPosition(3, 3);
            QTest::keyClicks(&e, " ");
            QTRY_COMPARE(rows(ide), QStringList{NoSystemNoteText});
            ide.dialogs.answers = {ModalResult::Yes};
            ide.dialogs.files = {real};
            ide.action("chooseSystemMenuItem")->trigger();
            QCOMPARE(ide.state().A68Compiler, real);
        } else if (how == "Open") {
            ide.state().A68Compiler = a68g();
            ide.dialogs.files = {file};
            ide.form->openMenuItemClick();
        } else {
            ide.state().A68Compiler = a68g();
            ide.form->openFile(file);
        }
        QTRY_COMPARE_WITH_TIMEOUT(rows(ide), (QStringList{RowY, RowZ}), 20000);
    }

    // A copy restored at start is checked at once, as an opened file is.
    void restoredCopyIsCheckedAtOnce()
    {
        Ide ide(a68g().toUtf8() + "\r\n\r\n");
        QCoreApplication::processEvents();  // this start's offer: nothing yet
        plantCopy(recoveryFolder(ide.statePath("zorvik"), ide.state().IDEDirectory), "copy-1-1", ide.path("p.a68"),
                  ide.state().IDEDirectory, goneWriter(), QByteArray(TwoErrors).replace("\n", "\r\n"));
        ide.dialogs.answers = {ModalResult::Yes};
        ide.restart();
        ide.show();
        QTRY_COMPARE_WITH_TIMEOUT(rows(ide), (QStringList{RowY, RowZ}), 20000);
    }

    // A check that takes more than a moment says so in the list until it
    // ends, or until it is given up.
    void aLongCheckSaysSo()
    {
        Ide ide;
        ide.show();
        const QString gate = ide.path("gate");
        ide.state().A68Compiler = gatedA68g(ide.path("sys"), gate);
        ide.form->check().setAsYouType(false);
        ide.setEditorText(TwoErrors);
        ide.editor().setDocumentModified(false);
        ide.action("checkProgramMenuItem")->trigger();
        QTRY_COMPARE(rows(ide), QStringList{CheckRunningText});
        QVERIFY(writeFile(gate, ""));
        QTRY_COMPARE_WITH_TIMEOUT(rows(ide), (QStringList{RowY, RowZ}), 20000);

        QVERIFY(QFile::remove(gate));
        ide.action("checkProgramMenuItem")->trigger();
        QTRY_COMPARE(rows(ide), (QStringList{RowY, RowZ, CheckRunningText}));
        ide.form->newFileClickClick();
        QCOMPARE(rows(ide), (QStringList{RowY, RowZ}));
        QVERIFY(writeFile(gate, ""));
    }

    // A row too long for the list can be read whole: its tooltip wraps at a
    // readable width, and Copy in the list copies the current row, not the
    // editor's selection.
    void longRowsCanBeReadWhole()
    {
        Ide ide;
        const QByteArray tag = "first undeclared thing and second undeclared thing and third undeclared thing and more";
        checkTextWithF9(ide, "BEGIN\n  INT x := " + tag + ";\n  print(x)\nEND");
        QCOMPARE(rows(ide).size(), 1);
        QListWidget* list = ide.form->errorListBox();
        const QRect rect = list->visualItemRect(list->item(0));
        QHelpEvent help(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QLabel* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "qtooltip_label" && w->isVisible())
                tip = qobject_cast<QLabel*>(w);
        QVERIFY(tip);
        QVERIFY(tip->text().contains(tag));
        const QFontMetrics metrics(tip->font());
        QVERIFY(tip->width() <= metrics.averageCharWidth() * 100);
        QVERIFY(tip->height() >= 2 * metrics.lineSpacing());
        QToolTip::hideText();

        ide.editor().selectBytes(0, 5);  // BEGIN
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), rows(ide)[0]);
    }

    // Pretty that fails shows a68g's diagnostics besides its message, and
    // leaves no log beside the program.
    void prettyFailureShowsDiagnostics()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        const QString file = ide.open("prog/hello.a68", "BEGIN SKIP END");
        ide.setEditorText(TwoErrors);
        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());
        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyFailedMsg}));
        QCOMPARE(rows(ide), (QStringList{RowY, RowZ}));
        QVERIFY(ide.editor().diagnosticMarks().lineHasMark(1));
        QVERIFY(!QFile::exists(ide.path("prog/do68pp.log")));
    }

    // An a68g that reports on standard error (3.5 and later): the same rows.
    void prettyFailureOnStandardError()
    {
        Ide ide;
        ide.state().A68Compiler = fakeCompiler(ide.dir.path(), "exec '" + a68g().toUtf8() + "' \"$@\" 1>&2\n");
        ide.open("prog/hello.a68", "BEGIN SKIP END");
        ide.setEditorText(TwoErrors);
        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());
        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyFailedMsg}));
        QCOMPARE(rows(ide), (QStringList{RowY, RowZ}));
    }

    // A pretty print that works leaves the list empty, and no log either.
    void prettySuccessLeavesNoRows()
    {
        Ide ide;
        ide.state().A68Compiler = a68g();
        ide.open("prog/hello.a68", ValidProgram);
        ide.form->errorListBox()->addItem("old");
        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());
        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyDoneMsg}));
        QCOMPARE(rows(ide), QStringList{});
        QVERIFY(!QFile::exists(ide.path("prog/do68pp.log")));
    }

    // A row with a hint shows it under a68g's message, which stays the
    // row's text as it was; its tip and what a screen reader hears give it
    // too. A row a68g says nothing plain about has none.
    void hintsUnderTheRows()
    {
        Ide ide;
        checkTextWithF9(ide, SeparatorMissing);
        QCOMPARE(rows(ide), QStringList{RowSeparator});
        QListWidget* list = ide.form->errorListBox();
        const QString hint = list->item(0)->data(DiagnosticModel::HintRole).toString();
        QVERIFY2(hint.startsWith("A ; is probably missing at the end of line 2"), qPrintable(hint));
        QVERIFY(list->item(0)->toolTip().contains(hint.toHtmlEscaped()));
        QCOMPARE(list->item(0)->data(Qt::AccessibleDescriptionRole).toString(), hint);
        // Two lines high, against a row of one.
        const int twoLines = list->visualItemRect(list->item(0)).height();
        ide.setEditorText("BEGIN\n  PROC f = VOID: SKIP;\n  f(1)\nEND");
        checkWithF9(ide);
        QVERIFY(rows(ide).value(0).contains("VOID construct must yield a routine"));
        QVERIFY(list->item(0)->data(DiagnosticModel::HintRole).isNull());
        QVERIFY(twoLines > list->visualItemRect(list->item(0)).height());
    }

    // The spot a hint names, where a68g points elsewhere: a click on the
    // hint's line goes there, one on the message to a68g's place; F8 stops
    // at both, a68g's first, and Shift+F8 goes back the other way round.
    void theLikelySpotByClickAndF8()
    {
        Ide ide;
        checkTextWithF9(ide, SeparatorMissing);
        QListWidget* list = ide.form->errorListBox();
        const QRect rect = list->visualItemRect(list->item(0));
        list->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.center().x(), rect.bottom() - 2));
        QCOMPARE(caret(ide), qMakePair(1, 12));  // after "INT x := 1"
        QVERIFY(list->hasFocus());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.center().x(), rect.top() + 2));
        QCOMPARE(caret(ide), qMakePair(2, 2));  // a68g's place, at print

        SourceEditor& e = ide.editor();
        e.setFocus();
        e.setCursorPosition(0, 0);
        for (const auto& place : {qMakePair(2, 2), qMakePair(1, 12), qMakePair(2, 2)}) {
            QTest::keyClick(&e, Qt::Key_F8);
            QCOMPARE(caret(ide), place);
        }
        for (const auto& place : {qMakePair(1, 12), qMakePair(2, 2), qMakePair(1, 12)}) {
            QTest::keyClick(&e, Qt::Key_F8, Qt::ShiftModifier);
            QCOMPARE(caret(ide), place);
        }
    }

    // Lines added above: the spot moves with its row, and so does the fix.
    void theSpotFollowsItsRow()
    {
        Ide ide;
        checkTextWithF9(ide, SeparatorMissing);
        SourceEditor& e = ide.editor();
        e.setCursorPosition(0, 0);
        e.replaceSelectionBytes("# note #\n\n");
        ide.form->diagnosticModel().refreshLines();
        ide.form->diagnostics().goToSpot(0);
        QCOMPARE(caret(ide), qMakePair(3, 12));
        QVERIFY(ide.form->diagnostics().applyFix(0));
        QCOMPARE(ide.editorText(), "# note #\n\n" + QByteArray("BEGIN\n  INT x := 1;\n  print(x)\nEND"));
    }

    // A fix, chosen from the row's menu or with Ctrl+. at the caret: the
    // text edited as the fix says, one undo step back to the text as it
    // was, and the check run again at once, which now finds nothing.
    void applyFix_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("fixed");
        const QByteArray separator = SeparatorMissing;
        const QByteArray typo = "BEGIN\n  INT counter := 0;\n  coutner := 1;\n  print(counter)\nEND";
        const QByteArray noFi = "BEGIN\n  INT x := 1;\n  IF x > 0 THEN\n    print(x)\nEND";
        QTest::newRow("missing ;, by the row's menu from the keyboard")
            << separator << "menu" << "Apply Fix: Insert \";\" at the end of line 2"
            << QByteArray("BEGIN\n  INT x := 1;\n  print(x)\nEND");
        QTest::newRow("missing ;, Ctrl+. at a68g's place") << separator << "Ctrl+." << ""
                                                           << QByteArray("BEGIN\n  INT x := 1;\n  print(x)\nEND");
        QTest::newRow("a typo, by the row's menu from the mouse")
            << typo << "mouse menu" << "Apply Fix: Rename to \"counter\""
            << QByteArray("BEGIN\n  INT counter := 0;\n  counter := 1;\n  print(counter)\nEND");
        QTest::newRow("a typo, Code > Apply Fix in the list")
            << typo << "list" << "" << QByteArray("BEGIN\n  INT counter := 0;\n  counter := 1;\n  print(counter)\nEND");
        QTest::newRow("IF without FI, Ctrl+.")
            << noFi << "Ctrl+." << "" << QByteArray("BEGIN\n  INT x := 1;\n  IF x > 0 THEN\n    print(x)\n  FI\nEND");
        QTest::newRow("bold words in lower case, over several lines, Ctrl+.")
            << QByteArray(LowerCase) << "Ctrl+." << "" << QByteArray("BEGIN INT x := 5;\n  print(x)\nEND");
        QTest::newRow("print's values in one pair of brackets, by the row's menu")
            << QByteArray("BEGIN\n  INT sum := 3;\n  print (\"Sum is \", sum)\nEND") << "menu"
            << "Apply Fix: Put the values in brackets of their own"
            << QByteArray("BEGIN\n  INT sum := 3;\n  print ((\"Sum is \", sum))\nEND");
    }
    void applyFix()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, how);
        QFETCH(QString, label);
        QFETCH(QByteArray, fixed);
        Ide ide;
        checkTextWithF9(ide, text);
        QCOMPARE(ide.editorText(), text);  // nothing applied unchosen
        QListWidget* list = ide.form->errorListBox();
        SourceEditor& e = ide.editor();
        QSignalSpy changed(&ide.form->diagnostics(), &DiagnosticList::changed);
        if (how == "menu" || how == "mouse menu") {
            list->setFocus();
            list->setCurrentRow(0);
            QStringList shown;
            answerMenu(&shown, "Apply Fix");
            // The Menu key's event goes to the list and is about its
            // current row; the mouse's to the viewport, about the row under it.
            const QPoint at = list->visualItemRect(list->item(0)).center();
            if (how == "menu") {
                QContextMenuEvent press(QContextMenuEvent::Keyboard, QPoint(1, 1), list->mapToGlobal(QPoint(1, 1)));
                QApplication::sendEvent(list, &press);
            } else {
                QContextMenuEvent press(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
                QApplication::sendEvent(list->viewport(), &press);
            }
            QCOMPARE(shown.filter("Apply Fix"), QStringList{label});
        } else if (how == "list") {
            list->setFocus();
            list->setCurrentRow(0);
            ide.action("applyFixMenuItem")->trigger();
        } else {
            ide.form->diagnostics().goToRow(0);
            QTest::keyClick(&e, Qt::Key_Period, Qt::ControlModifier);
        }
        QCOMPARE(ide.editorText(), fixed);
        // The window's focus: a popup's close may leave the window itself
        // inactive under the offscreen platform.
        QCOMPARE(ide.form->focusWidget(), &e);
        QVERIFY(ide.form->check().isRunning());
        QVERIFY(changed.wait(20000));
        QCOMPARE(rows(ide), QStringList{"No problems found."});
        e.undo();
        QCOMPARE(ide.editorText(), text);
    }

    // The Menu key opens the current row's menu wherever the list is
    // pointed at; Escape leaves it with the text as it was.
    void keyboardMenuIsTheCurrentRows()
    {
        Ide ide;
        const QByteArray text = "BEGIN\n  INT counter := 0, total := 0;\n  coutner := 1;\n  totl := 2;\n"
                                "  print((counter, total))\nEND";
        checkTextWithF9(ide, text);
        QCOMPARE(rows(ide).size(), 2);
        QListWidget* list = ide.form->errorListBox();
        list->setFocus();
        list->setCurrentRow(1);
        QStringList shown;
        answerMenu(&shown, QString());
        const QPoint first = list->visualItemRect(list->item(0)).center();
        QContextMenuEvent press(QContextMenuEvent::Keyboard, first, list->mapToGlobal(first));
        QApplication::sendEvent(list, &press);
        QCOMPARE(shown, (QStringList{"Go to Diagnostic", "Apply Fix: Rename to \"total\""}));
        QCOMPARE(ide.editorText(), text);
    }

    // Ctrl+. does nothing where no fix is, nor with a fix whose line was
    // edited since the check: the hint no longer knows that line.
    void noFixWhereNoneFits()
    {
        Ide ide;
        checkTextWithF9(ide, SeparatorMissing);
        SourceEditor& e = ide.editor();
        e.setFocus();
        e.setCursorPosition(0, 2);
        QTest::keyClick(&e, Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(ide.editorText(), QByteArray(SeparatorMissing));
        QVERIFY(!ide.form->check().isRunning());
        e.setCursorPosition(1, 4);
        QTest::keyClicks(&e, "y");
        QVERIFY(!ide.form->diagnosticModel().fix(0));
        ide.form->diagnostics().goToRow(0);
        QTest::keyClick(&e, Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(ide.editorText(), QByteArray("BEGIN\n  INyT x := 1\n  print(x)\nEND"));
    }

    // A fix over several lines is not applied once one of its lines after
    // the first was edited since the check.
    void noFixOverLinesEditedSince()
    {
        Ide ide;
        checkTextWithF9(ide, LowerCase);
        QVERIFY(ide.form->diagnosticModel().fix(0));
        SourceEditor& e = ide.editor();
        e.setCursorPosition(1, 2);
        QTest::keyClicks(&e, "y");
        QVERIFY(!ide.form->diagnosticModel().fix(0));
        ide.form->diagnostics().goToRow(0);
        QTest::keyClick(&e, Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(ide.editorText(), QByteArray("begin int x := 5;\n  yprint(x)\nend"));
    }

    // A runtime error from a run in the terminal gets its hint as a
    // check's diagnostic does.
    void runtimeErrorsGetHints()
    {
        Ide ide;
        startWithA68g(ide);
        ide.setEditorText("BEGIN\n  INT zero := 0;\n  print(1 OVER zero)\nEND");
        ide.form->diagnosticModel().add(
            DiagnosticSource::Run,
            reportWithHints({placedDiagnostic(A68gSeverity::RuntimeError, 3, 11,
                                              "attempt at INT division by zero, numerical argument out of domain, in "
                                              "VOID closed-clause starting at \"BEGIN\" in line 1.")},
                            ide.editorText()));
        QVERIFY(ide.form->errorListBox()->item(0)->data(DiagnosticModel::HintRole).toString().startsWith(
            "The program divided by zero"));
    }
};

QTEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"

// Help while writing, through the real editor: the completion list as you
// type and on request, the call tip through commas and brackets, hover
// texts, and Go to Declaration with Go Back.
#include "editor/completion.h"
#include "editor/diagnosticmarks.h"
#include "editorwindow.h"
#include "text/analysedtext.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

using Sci = QsciScintillaBase;

namespace {

QByteArray currentItem(SourceEditor& editor)
{
    QByteArray item(1024, '\0');
    editor.SendScintilla(Sci::SCI_AUTOCGETCURRENTTEXT, 0UL, item.data());
    return QByteArray(item.constData());
}

int listRows(SourceEditor& editor)
{
    int rows = 0;
    for (QListWidget* list : editor.findChildren<QListWidget*>())
        if (list->isVisible())
            rows = list->count();
    return rows;
}

// `head`, then `line` again and again until the text is over `bytes`.
QByteArray textOver(qsizetype bytes, const QByteArray& head, const QByteArray& line)
{
    QByteArray text = head;
    while (text.size() <= bytes)
        text += line;
    return text;
}

void typeAtEnd(Window& w, const QByteArray& before, const char* typed)
{
    w.setText(before);
    w.caret(int(before.size()));
    QTest::keyClicks(&w.editor, QString::fromLatin1(typed));
}

}  // namespace

class TestEditorCompletion : public QObject {
    Q_OBJECT

private slots:
    void asYouTypeAfterThreeLetters();
    void enterInsertsTheNameAsOneUndoStep();
    void returnAndTabInTheList_data();
    void returnAndTabInTheList();
    void typingFiltersAndEscCloses();
    void neverInsideCommentsStringsPragmatsFormats_data();
    void neverInsideCommentsStringsPragmatsFormats();
    void completeOnRequestOffersOwnNamesFirst();
    void upperCaseOffersBoldWords();
    void menuKeysAreNotTheKeyTables();
    void signatureFollowsCommasAndBrackets();
    void signatureOfOwnProcedure();
    void hoverShowsModeAndLineAfterDiagnostic();
    void gotoDeclarationAndBack();
    void gotoDeclarationUnfoldsAndPicksTheVisibleOne();
    void ctrlClickGoesToDeclaration();
    void aLargeTextGetsItsOwnNames();
    void namesAreReadOnWhenTypingPauses();
    void theWindowSaysWhenNamesAreNotReadYet();
    void aVeryLargeTextIsReadOnNearTheCaret();
};

void TestEditorCompletion::asYouTypeAfterThreeLetters()
{
    Window w;
    typeAtEnd(w, "BEGIN INT counter = 1;\r\n", "co");
    QVERIFY(!w.editor.completion().isListShown());
    QTest::keyClicks(&w.editor, "u");
    QVERIFY(w.editor.completion().isListShown());
    QCOMPARE(currentItem(w.editor), QByteArray("counter  INT"));
    // Switched off, only Ctrl+Space shows it.
    w.editor.completion().setAsYouType(false);
    typeAtEnd(w, "BEGIN INT counter = 1;\r\n", "cou");
    QVERIFY(!w.editor.completion().isListShown());
    w.editor.completion().complete();
    QVERIFY(w.editor.completion().isListShown());
}

void TestEditorCompletion::enterInsertsTheNameAsOneUndoStep()
{
    Window w;
    typeAtEnd(w, "BEGIN REAL total := 0;\r\n", "tot");
    QVERIFY(w.editor.completion().isListShown());
    QTest::keyClick(&w.editor, Qt::Key_Down);
    QTest::keyClick(&w.editor, Qt::Key_Return);
    QVERIFY(!w.editor.completion().isListShown());
    QCOMPARE(w.text(), QByteArray("BEGIN REAL total := 0;\r\ntotal"));
    QCOMPARE(w.caretPos(), int(w.text().size()));
    w.editor.undo();
    QCOMPARE(w.text(), QByteArray("BEGIN REAL total := 0;\r\ntot"));
    // A click on a row inserts it too.
    w.editor.completion().complete();
    QListWidget* list = nullptr;
    for (QListWidget* l : w.editor.findChildren<QListWidget*>())
        if (l->isVisible())
            list = l;
    QVERIFY(list);
    QVERIFY(list->count() >= 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTRY_VERIFY_WITH_TIMEOUT(!w.editor.completion().isListShown(), 5000);
    QCOMPARE(w.text(), QByteArray("BEGIN REAL total := 0;\r\ntotal"));
}

// Each row: the text before, what is typed at its end, then the keys (a
// letter is typed). The list that showed by itself leaves Return and Tab
// to the editor until an arrow key has moved in it, and for the word as
// typed; the one asked for with Ctrl+Space takes them. Chosen: the row
// current when the last key came goes in.
enum class Outcome { LineBreak, Kept, Chosen };
Q_DECLARE_METATYPE(Outcome)

void TestEditorCompletion::returnAndTabInTheList_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<Outcome>("outcome");
    const QByteArray program = "BEGIN INT y := 0;\r\n";
    for (const char* word : {"char", "int", "next", "last", "min", "max", "error", "long", "real", "bits", "exp",
                             "sin", "blank"}) {
        const QByteArray typed = QByteArray("  y := y + ") + word;
        QTest::addRow("%s, Return: the line breaks", word) << program << typed << QStringList{"Return"}
                                                           << Outcome::LineBreak;
        QTest::addRow("%s, Tab: kept", word) << program << typed << QStringList{"Tab"} << Outcome::Kept;
        QTest::addRow("%s, Down, Return: chosen", word) << program << typed << QStringList{"Down", "Return"}
                                                        << Outcome::Chosen;
        QTest::addRow("%s, Down, Tab: chosen", word) << program << typed << QStringList{"Down", "Tab"}
                                                     << Outcome::Chosen;
        QTest::addRow("%s, Ctrl+Space, Return: chosen", word) << program << typed
                                                              << QStringList{"Ctrl+Space", "Return"} << Outcome::Chosen;
    }
    // The learner's own names.
    const QByteArray own = "BEGIN INT next := 0, max := 1, charcount := 2; INT y := 0;\r\n";
    QTest::newRow("own next, Return") << own << QByteArray("  y := next") << QStringList{"Return"}
                                      << Outcome::LineBreak;
    QTest::newRow("own max, Return") << own << QByteArray("  y := max") << QStringList{"Return"} << Outcome::LineBreak;
    QTest::newRow("own max, Down, Return") << own << QByteArray("  y := max") << QStringList{"Down", "Return"}
                                           << Outcome::Chosen;
    QTest::newRow("own charc, Return: nothing completed unasked") << own << QByteArray("  y := charc")
                                                                  << QStringList{"Return"} << Outcome::LineBreak;
    // Back on the word as typed there is nothing to complete.
    QTest::newRow("exp, Down, Up, Return: the line breaks") << program << QByteArray("  y := exp")
                                                             << QStringList{"Down", "Up", "Return"}
                                                             << Outcome::LineBreak;
    QTest::newRow("own next, Down, Up, Tab: kept") << own << QByteArray("  y := next")
                                                   << QStringList{"Down", "Up", "Tab"} << Outcome::Kept;
    // A reserved word typed in full, which begins another.
    QTest::newRow("FOR, Return") << program << QByteArray("  FOR") << QStringList{"Return"} << Outcome::LineBreak;
    QTest::newRow("FOR, Tab") << program << QByteArray("  FOR") << QStringList{"Tab"} << Outcome::Kept;
    // A letter typed after a move shows the list afresh, unmoved.
    QTest::newRow("cha, Down, r, Return") << program << QByteArray("  y := cha") << QStringList{"Down", "r", "Return"}
                                          << Outcome::LineBreak;
    QTest::newRow("cha, Ctrl+Space, r, Return: still asked for") << program << QByteArray("  y := cha")
                                                                 << QStringList{"Ctrl+Space", "r", "Return"}
                                                                 << Outcome::Chosen;
}

void TestEditorCompletion::returnAndTabInTheList()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, typed);
    QFETCH(QStringList, keys);
    QFETCH(Outcome, outcome);
    Window w;
    typeAtEnd(w, before, typed.constData());
    QVERIFY(w.editor.completion().isListShown());
    QByteArray row;
    for (const QString& key : keys) {
        row = currentItem(w.editor);
        if (key.size() == 1) {
            QTest::keyClicks(&w.editor, key);
            typed += key.toLatin1();
        } else if (key == "Ctrl+Space") {
            w.editor.completion().complete();  // the menu's shortcut, which this window has not
        } else {
            const QKeyCombination k = QKeySequence::fromString(key)[0];
            QTest::keyClick(&w.editor, k.key(), k.keyboardModifiers());
        }
    }
    QVERIFY(!w.editor.completion().isListShown());
    const QByteArray word = typed.mid(typed.lastIndexOf(' ') + 1);
    const QByteArray name = row.left(row.indexOf("  ") < 0 ? row.size() : row.indexOf("  "));
    switch (outcome) {
    case Outcome::LineBreak:
        QCOMPARE(w.text(), before + typed + "\r\n  ");
        break;
    case Outcome::Kept:
        QCOMPARE(w.text(), before + typed);
        break;
    case Outcome::Chosen:
        // Moved to another row, or asked for (whose first row may be the word itself).
        QVERIFY2(name != word || keys.contains("Ctrl+Space"), name.constData());
        QCOMPARE(w.text(), before + typed.chopped(word.size()) + name);
        break;
    }
}

void TestEditorCompletion::typingFiltersAndEscCloses()
{
    Window w;
    typeAtEnd(w, "", "pri");
    QVERIFY(w.editor.completion().isListShown());
    const int before = listRows(w.editor);
    QTest::keyClicks(&w.editor, "ntb");
    QVERIFY(w.editor.completion().isListShown());
    QVERIFY2(listRows(w.editor) < before, QByteArray::number(listRows(w.editor)).constData());
    QVERIFY(currentItem(w.editor).startsWith("printbin  PROC"));
    QTest::keyClick(&w.editor, Qt::Key_Escape);
    QVERIFY(!w.editor.completion().isListShown());
    QCOMPARE(w.text(), QByteArray("printb"));
    // A name that fits nothing closes it.
    QTest::keyClicks(&w.editor, "zzz");
    QVERIFY(!w.editor.completion().isListShown());
}

void TestEditorCompletion::neverInsideCommentsStringsPragmatsFormats_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("# comment") << QByteArray("INT counter = 1; # ");
    QTest::newRow("CO comment over lines") << QByteArray("INT counter = 1; CO\r\nstill ");
    QTest::newRow("string") << QByteArray("INT counter = 1; print (\"");
    QTest::newRow("pragmat") << QByteArray("INT counter = 1; PR ");
    QTest::newRow("format") << QByteArray("INT counter = 1; printf (($");
}

void TestEditorCompletion::neverInsideCommentsStringsPragmatsFormats()
{
    QFETCH(QByteArray, before);
    Window w;
    typeAtEnd(w, before, "cou");
    QVERIFY(!w.editor.completion().isListShown());
    w.editor.completion().complete();
    QVERIFY(!w.editor.completion().isListShown());
}

void TestEditorCompletion::completeOnRequestOffersOwnNamesFirst()
{
    Window w;
    w.setText("BEGIN INT width = 3; PROC wrap = (STRING s) STRING: s;\r\nw");
    w.caret(int(w.text().size()));
    w.editor.completion().complete();
    QVERIFY(w.editor.completion().isListShown());
    // The program's own names, innermost first, then the prelude's.
    QCOMPARE(currentItem(w.editor), QByteArray("width  INT"));
    QTest::keyClick(&w.editor, Qt::Key_Down);
    QCOMPARE(currentItem(w.editor), QByteArray("wrap  PROC (STRING) STRING"));
    QTest::keyClick(&w.editor, Qt::Key_Down);
    QVERIFY(currentItem(w.editor).startsWith("waitpid  PROC"));
}

void TestEditorCompletion::upperCaseOffersBoldWords()
{
    Window w;
    typeAtEnd(w, "MODE POINT = STRUCT (REAL x, y);\r\n", "PO");
    w.editor.completion().complete();
    QVERIFY(w.editor.completion().isListShown());
    QCOMPARE(currentItem(w.editor), QByteArray("POINT  STRUCT (REAL x, y)"));
    QTest::keyClick(&w.editor, Qt::Key_Escape);
    typeAtEnd(w, "", "BEG");
    QVERIFY(w.editor.completion().isListShown());
    QCOMPARE(currentItem(w.editor), QByteArray("BEGIN"));
}

void TestEditorCompletion::menuKeysAreNotTheKeyTables()
{
    SourceEditor editor;
    const int C = Qt::ControlModifier, A = Qt::AltModifier;
    const int keys[] = {C | Qt::Key_Space, Qt::Key_F12, A | Qt::Key_Left, C | Qt::Key_I, Qt::Key_Escape};
    for (int key : keys)
        QVERIFY2(!editor.standardCommands()->boundTo(key), QKeySequence(key).toString().toLatin1().constData());
}

void TestEditorCompletion::signatureFollowsCommasAndBrackets()
{
    Window w;
    typeAtEnd(w, "INT n = 5;\r\nprint (", "fixed (");
    Completion& c = w.editor.completion();
    QVERIFY(c.isTipShown());
    QVERIFY(c.tipText().startsWith("fixed (NUMBER, INT, INT) STRING"));
    QCOMPARE(c.tipHighlight(), QByteArray("NUMBER"));
    QTest::keyClicks(&w.editor, "n, ");
    QCOMPARE(c.tipHighlight(), QByteArray("INT"));
    QVERIFY(c.tipText().startsWith("fixed"));
    // A nested call has its own tip; its closing bracket brings fixed's back.
    QTest::keyClicks(&w.editor, "whole (n, ");
    QVERIFY(c.tipText().startsWith("whole (NUMBER, INT) STRING"));
    QCOMPARE(c.tipHighlight(), QByteArray("INT"));
    QTest::keyClicks(&w.editor, "0), ");
    QVERIFY(c.tipText().startsWith("fixed"));
    QCOMPARE(c.tipHighlightRange(), std::make_pair(20, 23));  // the second INT
    QTest::keyClicks(&w.editor, "2)");
    QVERIFY(c.isTipShown());
    QVERIFY(c.tipText().startsWith("print ([] SIMPLOUT) VOID"));
    QTest::keyClick(&w.editor, Qt::Key_Escape);
    QVERIFY(!c.isTipShown());
    QTest::keyClicks(&w.editor, ", x");
    QTest::keyClick(&w.editor, Qt::Key_Escape);  // the list that x may have opened
    QTest::keyClicks(&w.editor, ")");
    QVERIFY(!c.isTipShown());
}

void TestEditorCompletion::signatureOfOwnProcedure()
{
    Window w;
    typeAtEnd(w, "PROC gcd = (INT a, b) INT: (b = 0 | a | gcd (b, a MOD b));\r\nprint (", "gcd (12, ");
    Completion& c = w.editor.completion();
    QVERIFY(c.isTipShown());
    QCOMPARE(c.tipText(), QByteArray("gcd (INT a, INT b) INT"));
    QCOMPARE(c.tipHighlight(), QByteArray("INT b"));
    // Shown with the parameter being typed in bold, below the call.
    QLabel* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "signatureTip" && top->isVisible())
            tip = qobject_cast<QLabel*>(top);
    QVERIFY(tip);
    QVERIFY2(tip->text().contains("gcd (INT a, <b>INT b</b>) INT"), qPrintable(tip->text()));
    QVERIFY(tip->geometry().top() > w.editor.viewport()->mapToGlobal(QPoint(0, 0)).y());
    QTest::keyClicks(&w.editor, "8)");
    QVERIFY(c.tipText().startsWith("print"));
    // Inside a string, a comma is text: no tip opens there.
    QTest::keyClick(&w.editor, Qt::Key_Escape);
    QTest::keyClicks(&w.editor, "; gcd (\"x, ");
    QVERIFY(!c.isTipShown());
}

void TestEditorCompletion::hoverShowsModeAndLineAfterDiagnostic()
{
    Window w;
    w.setText("BEGIN\r\n  REAL ratio := 0.5 + 1;\r\n  print (ratio);\r\n  print (sqrt (2))\r\nEND");
    Completion& c = w.editor.completion();
    const int use = int(w.text().indexOf("ratio);"));
    QCOMPARE(c.hoverText(use + 2), QString("REF REAL ratio\nvariable, declared in line 2"));
    const QString sqrt = c.hoverText(int(w.text().indexOf("sqrt")) + 1);
    QVERIFY2(sqrt.startsWith("PROC (REAL) REAL sqrt (standard prelude)\nThe square root"), qPrintable(sqrt));
    QVERIFY(c.hoverText(int(w.text().indexOf("BEGIN")) + 2).isEmpty());
    // A diagnostic's message on the same spot comes first.
    w.editor.diagnosticMarks().add(2, 9, A68gSeverity::Error, "ratio is wrong here");
    QVERIFY(c.hoverText(use + 2).startsWith("ratio is wrong here\n\nREF REAL ratio"));
    // An operator: every declaration, with its priority.
    const QString plus = c.hoverText(int(w.text().indexOf("+")));
    QVERIFY2(plus.startsWith("PRIO + = 6 (standard prelude)\nOP + PROC (INT) INT\n"), qPrintable(plus));
    QVERIFY(plus.contains("OP + PROC (STRING, STRING) STRING"));
}

void TestEditorCompletion::gotoDeclarationAndBack()
{
    Window w;
    w.setText("BEGIN\r\n  INT limit = 10;\r\n  print (limit);\r\n  print (max int)\r\nEND");
    Completion& c = w.editor.completion();
    QSignalSpy messages(&c, &Completion::message);
    const int use = int(w.text().indexOf("limit);"));
    w.caret(use + 1);
    QVERIFY(c.gotoDeclaration());
    QCOMPARE(w.caretPos(), int(w.text().indexOf("limit")));
    QVERIFY(c.goBack());
    QCOMPARE(w.caretPos(), use + 1);
    QVERIFY(!c.goBack());
    // A prelude name moves nothing and says why.
    const int prelude = int(w.text().indexOf("max int")) + 5;
    w.caret(prelude);
    QVERIFY(!c.gotoDeclaration());
    QCOMPARE(w.caretPos(), prelude);
    QVERIFY(messages.last().first().toString().contains("standard prelude"));
    // A typo too.
    w.setText("INT count = 1;\r\nprint (cuont)");
    w.caret(int(w.text().indexOf("cuont")));
    QVERIFY(!c.gotoDeclaration());
    QCOMPARE(messages.last().first().toString(), QString("cuont has no declaration in the program"));
}

void TestEditorCompletion::gotoDeclarationUnfoldsAndPicksTheVisibleOne()
{
    Window w;
    w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
    w.setText("BEGIN\r\n  INT x = 1;\r\n  BEGIN\r\n    REAL x = 2.5;\r\n    print (x)\r\n  END;\r\n  print (x)\r\nEND");
    w.editor.SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    Completion& c = w.editor.completion();
    w.caret(int(w.text().indexOf("x)")));
    QVERIFY(c.gotoDeclaration());
    QCOMPARE(w.caretPos(), int(w.text().indexOf("x = 2.5")));
    // The outer use, from below a folded region, to the outer declaration.
    w.editor.SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_CONTRACT);
    QVERIFY(!w.editor.SendScintilla(Sci::SCI_GETLINEVISIBLE, 1));
    w.caret(int(w.text().lastIndexOf("x)")));
    QVERIFY(c.gotoDeclaration());
    QCOMPARE(w.caretPos(), int(w.text().indexOf("x = 1")));
    QVERIFY(w.editor.SendScintilla(Sci::SCI_GETLINEVISIBLE, 1));
}

void TestEditorCompletion::ctrlClickGoesToDeclaration()
{
    Window w;
    w.setText("INT depth = 3;\r\nprint (depth)");
    const int use = int(w.text().lastIndexOf("depth")) + 2;
    const QPoint p(int(w.editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, long(use))),
                   int(w.editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, long(use))) + 3);
    QTest::mouseClick(w.editor.viewport(), Qt::LeftButton, Qt::ControlModifier, p);
    QTRY_COMPARE_WITH_TIMEOUT(w.caretPos(), int(w.text().indexOf("depth")), 5000);
    QVERIFY(w.editor.completion().goBack());
}

// A text of many megabytes gets its own names too: a keystroke reads what
// it can in its budget and the rest is read as typing pauses, after which
// the names declared far up are offered.
void TestEditorCompletion::aLargeTextGetsItsOwnNames()
{
    Window w;
    typeAtEnd(w, textOver(3 * 1024 * 1024, "INT own name = 1;\r\n", "# filler filler filler #\r\n"), "");
    Completion& c = w.editor.completion();
    QVERIFY(!c.readNames(std::chrono::microseconds(0)));
    QTRY_VERIFY_WITH_TIMEOUT(c.namesCurrent(), 20000);
    QTest::keyClicks(&w.editor, "own");
    QVERIFY(c.isListShown());
    QCOMPARE(currentItem(w.editor), QByteArray("ownname  INT"));
    // And Go to Declaration goes there.
    c.complete();  // asked for, the list takes Return
    QTest::keyClick(&w.editor, Qt::Key_Return);
    QVERIFY(w.text().endsWith("ownname"));
    QVERIFY(c.gotoDeclaration());
    QCOMPARE(w.caretPos(), int(w.text().indexOf("own name")));
}

// A declaration typed shows in the list: at once where reading again fits
// the keystroke, and once typing has paused where it does not.
void TestEditorCompletion::namesAreReadOnWhenTypingPauses()
{
    Window w;
    typeAtEnd(w, textOver(512 * 1024, "BEGIN\r\n", "  INT filler := 1;\r\n"), "");
    Completion& c = w.editor.completion();
    QVERIFY(c.readNames());
    QTest::keyClicks(&w.editor, "REAL velocity = 2.0;");
    QTest::keyClick(&w.editor, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(c.namesCurrent(), 5000);
    QTest::keyClicks(&w.editor, "vel");
    QVERIFY(c.isListShown());
    QCOMPARE(currentItem(w.editor), QByteArray("velocity  REAL"));
    // A BEGIN typed at the top changes every range after it: the names are
    // read on in slices, and are whole again soon after.
    w.editor.replaceRange(0, 0, "BEGIN ");
    QTRY_VERIFY_WITH_TIMEOUT(c.namesCurrent(), 10000);
}

// Where a request's budget ends before the names are read, the answer
// says so rather than looking like "nothing is there"; once read, it does
// not.
void TestEditorCompletion::theWindowSaysWhenNamesAreNotReadYet()
{
    Window w;
    typeAtEnd(w, textOver(8 * 1024 * 1024, "INT own name = 1;\r\n", "  INT filler := 1; print (filler);\r\n"), "");
    Completion& c = w.editor.completion();
    QSignalSpy messages(&c, &Completion::message);
    QVERIFY(!c.namesCurrent());
    c.complete();
    QVERIFY(!c.namesCurrent());
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.last().first().toString().contains("still being read"),
             qPrintable(messages.last().first().toString()));
    QVERIFY(c.hoverText(int(w.text().lastIndexOf("filler"))).contains("still being read"));
    QTRY_VERIFY_WITH_TIMEOUT(c.namesCurrent(), 30000);
    messages.clear();
    c.complete();
    for (const QList<QVariant>& m : messages)
        QVERIFY(!m.first().toString().contains("still being read"));
    QVERIFY(!c.hoverText(int(w.text().lastIndexOf("filler"))).contains("still being read"));
}

// In a very large text, typing and the slices as typing pauses read the
// names only a little past the caret; a request further on reads on, and
// the slices then go as far as its caret.
void TestEditorCompletion::aVeryLargeTextIsReadOnNearTheCaret()
{
    Window w;
    const QByteArray text = textOver(Completion::SlicesReadAllBytes + (4 << 20), "BEGIN INT top = 1;\r\n",
                                     "  INT filler := 1; print (filler);\r\n")
                            + "  INT last = 2;\r\n";
    w.setText(text);
    w.caret(int(qstrlen("BEGIN INT top = 1;\r\n")));
    Completion& c = w.editor.completion();
    QTest::keyClicks(&w.editor, "top");
    QTest::qWait(4 * Completion::RefreshMs);
    c.complete();
    QVERIFY(c.isListShown());
    QCOMPARE(currentItem(w.editor), QByteArray("top  INT"));
    QTest::qWait(4 * Completion::RefreshMs);
    const a68::AnalysedText& analysed = w.editor.analysis();
    QVERIFY(analysed.namesReadUpTo() < 2 * Completion::SlicesReadAhead);
    QVERIFY(!c.namesCurrent());
    // At the end, the names are read on to there.
    const int last = int(w.text().lastIndexOf("last"));
    w.caret(int(w.text().size()));
    QVERIFY(c.hoverText(last).contains("still being read"));
    QTRY_VERIFY_WITH_TIMEOUT(c.namesCurrent(), 60000);
    QVERIFY2(c.hoverText(last).startsWith("INT last"), qPrintable(c.hoverText(last)));
}

QTEST_MAIN(TestEditorCompletion)
#include "tst_editor_completion.moc"

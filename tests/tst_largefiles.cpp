// Cancel in the progress dialog of a long open or save, through the real
// window: the previous document stays as it was (text, name, modified flag,
// undo), the file on disk stays as it was, and while the dialog shows no
// other window takes the user's input.
#include "app/progressdialog.h"
#include "idefixture.h"

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

QProgressDialog* shownProgressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(ProgressDialog::DialogObjectName) && w->isVisible())
            return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}

// Presses Cancel in the progress dialog once its bar has reached `permille`
// (0: as soon as it shows), after typing into the editor, which must not
// take it. Looks every few milliseconds, as long as the work lets the
// window's events through.
struct CancelPresser {
    QTimer timer;
    bool pressed = false;
    int valueAtPress = -1;

    CancelPresser(SourceEditor& editor, int permille)
    {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this, &editor, permille] {
            QProgressDialog* dialog = shownProgressDialog();
            if (pressed || !dialog || dialog->value() < permille)
                return;
            pressed = true;
            valueAtPress = dialog->value();
            QTest::keyClick(&editor, Qt::Key_Z);
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        timer.start();
    }
};

struct DocumentState {
    QByteArray text;
    QString title;
    bool modified = false;
    bool canUndo = false;
    friend bool operator==(const DocumentState& a, const DocumentState& b)
    {
        return a.text == b.text && a.title == b.title && a.modified == b.modified && a.canUndo == b.canUndo;
    }
};

DocumentState stateOf(Ide& ide)
{
    return {ide.editorText(), ide.form->windowTitle(), ide.editor().isDocumentModified(),
            ide.editor().SendScintilla(QsciScintillaBase::SCI_CANUNDO) != 0};
}

// Large enough that the dialog shows at once and the work takes many steps.
constexpr qint64 BigFile = 128 << 20;

}  // namespace

class TestLargeFiles : public QObject {
    Q_OBJECT

private slots:
    void cancelDuringOpen_data()
    {
        QTest::addColumn<int>("permille");
        QTest::newRow("as soon as the dialog shows") << 0;
        QTest::newRow("a third of the way") << 333;
    }

    void cancelDuringOpen()
    {
        QFETCH(int, permille);
        Ide ide;
        ide.show();
        ide.open("prog/previous.a68", "BEGIN\nSKIP\nEND\n");
        ide.editor().SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        ide.editor().SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 6, " # x #");
        const DocumentState before = stateOf(ide);
        const QString big = ide.path("prog/big.a68");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(BigFile));  // sparse: no disk needed
        }

        CancelPresser presser(ide.editor(), permille);
        ide.dialogs.answers.push_back(ModalResult::No);  // the edits are given up
        ide.dialogs.files.push_back(big);
        ide.action("openMenuItem")->trigger();
        QVERIFY2(presser.pressed, "the open ended before Cancel could be pressed");
        QVERIFY2(presser.valueAtPress < 1000, "Cancel came after the last step");

        QCOMPARE(stateOf(ide), before);
        QCOMPARE(ide.dialogs.texts("ErrorBox"), QStringList());
        QVERIFY(!shownProgressDialog());
        ide.editor().undo();
        QCOMPARE(ide.editorText(), QByteArray("BEGIN\r\nSKIP\r\nEND"));

        // The IDE goes on as before.
        ide.dialogs.answers.push_back(ModalResult::No);
        ide.open("prog/next.a68", "next\n");
        QCOMPARE(ide.editorText(), QByteArray("next"));
        QCOMPARE(ide.form->windowTitle(), QString("Algol68 : [next.a68]"));
    }

    void cancelDuringSave()
    {
        Ide ide;
        ide.show();
        const QString file = ide.open("prog/big.a68", "old\n");
        QByteArray text = QByteArray(62, 'x') + "\r\n";
        text = text.repeated(BigFile / text.size());
        ide.setEditorText(text);
        ide.editor().setDocumentModified(true);

        CancelPresser presser(ide.editor(), 333);
        ide.action("saveMenuItem")->trigger();
        QVERIFY2(presser.pressed, "the save ended before Cancel could be pressed");
        QVERIFY2(presser.valueAtPress < 1000, "Cancel came after the last step");

        QCOMPARE(readAll(file), QByteArray("old\n"));
        QCOMPARE(QDir(ide.path("prog")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.a68"});
        QVERIFY(ide.editor().isDocumentModified());
        QCOMPARE(ide.editor().bytes(), text);
        QCOMPARE(ide.dialogs.texts("ErrorBox"), QStringList());
        QVERIFY(!shownProgressDialog());
    }
};

QTEST_MAIN(TestLargeFiles)
#include "tst_largefiles.moc"

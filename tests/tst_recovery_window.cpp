// Recovery in the real window: typing leads to a copy in the state folder,
// closing the window removes it or keeps it as the close question is
// answered, the copies of an IDE that did not end normally are offered once
// the window shows, and a recovery folder that cannot be written costs one
// quiet line in the list and nothing else.
#include "asuser.h"
#include "document/recovery.h"
#include "idefixture.h"
#include "recoveryutil.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(ModalResult)

namespace {

QString ownCopy(Ide& s)
{
    return s.form->document().recovery()->copyPath();
}

void typeAtEnd(Ide& s, const QString& text)
{
    s.editor().setFocus();
    s.editor().SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(&s.editor(), text);
}

QStringList listLines(Ide& s)
{
    QStringList lines;
    for (int i = 0; i < s.form->errorListBox()->count(); ++i)
        lines << s.form->errorListBox()->item(i)->text();
    return lines;
}

}  // namespace

class TestRecoveryWindow : public QObject {
    Q_OBJECT

private slots:
    void copyUntilTheWindowCloses_data()
    {
        QTest::addColumn<ModalResult>("answer");
        QTest::newRow("No: the changes are given up") << ModalResult::No;
        QTest::newRow("Yes: saved") << ModalResult::Yes;
        QTest::newRow("Cancel: the window stays, and the copy") << ModalResult::Cancel;
    }

    void copyUntilTheWindowCloses()
    {
        QFETCH(ModalResult, answer);
        Ide s;
        s.show();
        const QString file = s.open("docs/a.a68", "old\n");
        typeAtEnd(s, " new");
        QTRY_COMPARE(copyBytes(ownCopy(s)), QByteArray("old new\r\n"));
        QVERIFY(ownCopy(s).startsWith(s.statePath("zorvik/recovery/")));
        QCOMPARE(readRecoveryFile(ownCopy(s)).header.documentPath, file);

        s.dialogs.answers.push_back(answer);
        s.action("exitMenuItem")->trigger();
        QCOMPARE(s.dialogs.texts("MessageDlg"), QStringList{"Save changes to a.a68?"});
        QCOMPARE(s.form->isVisible(), answer == ModalResult::Cancel);
        QCOMPARE(readAll(file), QByteArray(answer == ModalResult::Yes ? "old new\r\n" : "old\n"));
        if (answer == ModalResult::Cancel) {
            s.form->document().recovery()->writer().waitUntilIdle();
            QCOMPARE(copyBytes(ownCopy(s)), QByteArray("old new\r\n"));
        } else {
            QTRY_COMPARE(copyBytes(ownCopy(s)), QByteArray("<missing>"));
        }
    }

    // "Save changes?" answered No gives the changes up only when the
    // document is replaced: until then they stay, and so does their copy.
    void copyUntilTheDocumentIsReplaced_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Open, the dialog cancelled") << "open cancelled" << false;
        QTest::newRow("Open, a file that cannot be read") << "open missing" << false;
        QTest::newRow("Open, a file chosen") << "open chosen" << true;
        QTest::newRow("a file from Recent, the command line or a drop") << "open file" << true;
        QTest::newRow("New Program") << "new" << true;
    }
    void copyUntilTheDocumentIsReplaced()
    {
        QFETCH(QString, how);
        QFETCH(bool, replaced);
        Ide s;
        s.show();
        const QString file = s.open("docs/a.a68", "old\n");
        const QString other = s.path("docs/b.a68");
        QVERIFY(writeFile(other, "other\n"));
        typeAtEnd(s, " new");
        QTRY_COMPARE(copyBytes(ownCopy(s)), QByteArray("old new\r\n"));

        s.dialogs.answers.push_back(ModalResult::No);
        if (how == "open cancelled")
            s.dialogs.files.push_back(std::nullopt);
        else if (how == "open missing")
            s.dialogs.files.push_back(s.path("docs/missing.a68"));
        else if (how == "open chosen")
            s.dialogs.files.push_back(other);
        if (how == "new")
            s.action("newProgramMenuItem")->trigger();
        else if (how == "open file")
            s.form->document().OpenFile(other);
        else
            s.action("openMenuItem")->trigger();

        QCOMPARE(s.dialogs.texts("MessageDlg"), QStringList{"Save changes to a.a68?"});
        QCOMPARE(s.editorText() == "old new", !replaced);
        QCOMPARE(readAll(file), QByteArray("old\n"));
        s.form->document().recovery()->writer().waitUntilIdle();
        QCoreApplication::processEvents();
        QCOMPARE(copyBytes(ownCopy(s)), replaced ? QByteArray("<missing>") : QByteArray("old new\r\n"));
    }

    // A copy of unsaved text is the user's alone, and so are the folders
    // it is in, also one an earlier version made readable by all.
    void copyIsTheUsersAlone()
    {
        Ide s;
        s.show();
        const QString folder = recoveryFolder(s.statePath("zorvik"), s.state().IDEDirectory);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther
                                                  | QFile::ReadGroup | QFile::ExeGroup));
        s.open("docs/a.a68", "old\n");
        typeAtEnd(s, " new");
        QTRY_COMPARE(copyBytes(ownCopy(s)), QByteArray("old new\r\n"));
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFile::permissions(ownCopy(s)), ownerOnly);
        QCOMPARE(QFile::permissions(folder), ownerOnly | QFile::ExeOwner | QFile::ExeUser);
    }

    // What an IDE killed while typing left behind comes back at the next start.
    void offersCopiesOnceTheWindowShows()
    {
        Ide s;
        QCoreApplication::processEvents();  // this start's offer: nothing yet
        const QString file = s.path("docs/a.a68");
        QDir().mkpath(s.path("docs"));
        QVERIFY(writeFile(file, "old\r\n"));
        const QString left = plantCopy(recoveryFolder(s.statePath("zorvik"), s.state().IDEDirectory), "copy-1-1", file,
                                       s.state().IDEDirectory, goneWriter(), "old\r\ntyped\r\n");
        s.dialogs.answers.push_back(ModalResult::Yes);
        s.restart();
        s.show();
        QTRY_COMPARE(s.dialogs.texts("MessageDlg").size(), 1);
        // The question says what each answer does.
        QVERIFY(s.dialogs.texts("MessageDlg")[0].startsWith("Unsaved changes to a.a68 from "));
        QVERIFY(s.dialogs.texts("MessageDlg")[0].endsWith(" were recovered.\n\n"
                                                          "Yes: open them as an unsaved document (the file stays as it is).\n"
                                                          "No: delete them for good.\n"
                                                          "Cancel: keep them and ask again at the next start."));
        QCOMPARE(s.editorText(), QByteArray("old\r\ntyped"));
        QCOMPARE(s.form->windowTitle(), QString("Algol68 : [a.a68]"));
        QVERIFY(s.editor().isDocumentModified());
        QTRY_COMPARE(copyBytes(left), QByteArray("<missing>"));
        QCOMPARE(copyBytes(ownCopy(s)), QByteArray("old\r\ntyped\r\n"));
        QCOMPARE(readAll(file), QByteArray("old\r\n"));
    }

    void unwritableRecoveryFolderGivesOneQuietNotice()
    {
        if (!asOrdinaryUser())
            return;
        Ide s;
        QVERIFY(QDir().mkpath(s.statePath("")));
        QVERIFY(QFile::setPermissions(s.statePath(""), QFile::ReadOwner | QFile::ExeOwner));
        s.show();
        const QString file = s.open("docs/a.a68", "old\n");
        typeAtEnd(s, " new");
        // Beside what the check as you type says (no system is chosen here).
        const auto notices = [&s] {
            return listLines(s).filter(QRegularExpression("^Unsaved changes cannot be kept for recovery: "
                                                          "Unable to create file"));
        };
        QTRY_COMPARE(notices().size(), 1);

        // Later copies fail the same way, quietly.
        typeAtEnd(s, " more");
        Recovery& recovery = *s.form->document().recovery();
        recovery.writeNow();
        recovery.writer().waitUntilIdle();
        QCoreApplication::processEvents();
        QCOMPARE(notices().size(), 1);

        // Editing and saving go on.
        QCOMPARE(s.editorText(), QByteArray("old new more"));
        s.action("saveMenuItem")->trigger();
        QCOMPARE(readAll(file), QByteArray("old new more\r\n"));
        QCOMPARE(s.dialogs.texts("ErrorBox"), QStringList());
        QFile::setPermissions(s.statePath(""), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_MAIN(TestRecoveryWindow)
#include "tst_recovery_window.moc"

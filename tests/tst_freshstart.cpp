// A first start in a fresh folder, no a68.ini: the IDE's own features (the
// check, Run in Output Pane, Debug) use the a68g on the PATH and the status
// bar says so, while Run, Help and Show Chosen System keep to the system
// chosen in a68.ini, of which there is none; then the same start with no
// a68g anywhere. The a68g here is a stand-in on a PATH of the test's own.
#include "app/diagnosticlist.h"
#include "app/help.h"
#include "app/outputpane.h"
#include "idefixture.h"
#include "listrows.h"
#include "toolchain/checkreport.h"
#include "toolchain/featuresystem.h"
#include "toolchain/programcheck.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

// Says what it was asked; a check finds nothing, a run prints one line.
const QByteArray StandIn = "echo \"$@\" >> \"$(dirname \"$0\")/calls.txt\"\n"
                           "case \"$1\" in --check) exit 0 ;; esac\n"
                           "echo 'run by the stand-in'\n";

QString note(Ide& ide)
{
    return ide.form->findChild<QLabel*>(QStringLiteral("systemNote"))->text();
}

QStringList rows(Ide& ide)
{
    return listRows(*ide.form->errorListBox());
}

QByteArray shown(Ide& ide)
{
    ide.form->outputPane().view().flush();
    return ide.form->outputPane().view().text();
}

void type(Ide& ide, const char* text)
{
    ide.editor().setFocus();
    QTest::keyClicks(&ide.editor(), text);
}

}  // namespace

class TestFreshStart : public QObject {
    Q_OBJECT

private slots:
    void anA68gOnThePath()
    {
        QTemporaryDir bin;
        const QString standIn = writeShellScript(bin.filePath("a68g"), StandIn);
        const QString calls = bin.filePath("calls.txt");
        const ScopedPath path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
        Ide ide;
        ide.show();

        // Said once, under the strip and the panes, which keep their sizes.
        QCOMPARE(note(ide), "Checking with " + standIn + " from the PATH; Tools > Choose Algol68 System picks another");
        QVERIFY(ide.form->findChild<QLabel*>(QStringLiteral("systemNote"))->isVisible());
        QCOMPARE(ide.form->centralWidget()->size(), QSize(745, 703));
        QVERIFY(ide.form->statusBar()->geometry().top() >= ide.form->centralWidget()->geometry().bottom());
        QVERIFY(ide.dialogs.shown.empty());

        // Checking as you type, with the stand-in, which was asked its
        // version first, once, for the prelude the help offers.
        type(ide, "BEGIN SKIP END");
        QTRY_COMPARE_WITH_TIMEOUT(rows(ide), QStringList{CleanNoteText}, 10000);
        const QList<QByteArray> asked = readAll(calls).split('\n');
        QCOMPARE(asked.value(0), "--version");
        QVERIFY(asked.value(1).startsWith("--check "));
        QVERIFY(ide.dialogs.shown.empty());

        // F9: no message, another check.
        QFile::remove(calls);
        ide.action("checkProgramMenuItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->check().isRunning(), 10000);
        QVERIFY(readAll(calls).startsWith("--check "));
        QVERIFY(ide.dialogs.shown.empty());

        // Run in Output Pane.
        ide.action("runInOutputPaneMenuItem")->trigger();
        QVERIFY(ide.dialogs.shown.empty());
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->outputPane().isRunning(), 10000);
        QVERIFY2(shown(ide).contains("run by the stand-in\n[Ended with exit status 0"), shown(ide).constData());

        // Debug starts a session with it (the stand-in is no monitor, and ends).
        ide.action("debugMenuItem")->trigger();
        QVERIFY(ide.dialogs.shown.empty());
        QVERIFY2(shown(ide).startsWith("[Debugging the unnamed program]"), shown(ide).constData());
        ide.action("stopProgramMenuItem")->trigger();

        // The commands that keep to a68.ini: none is chosen.
        ide.form->ShowChosenInterpClick();
        ide.form->helpMenuItemClick();
        QCOMPARE(ide.dialogs.texts(), (QStringList{NotInformedMsg, NotConfiguredMsg}));
        QVERIFY(ide.shell.opened.isEmpty());
    }

    // The note gives the version of the a68g in use once the window has
    // read it, without waiting for it at the start.
    void theNoteGivesTheVersion()
    {
        QTemporaryDir bin;
        const QString standIn = writeShellScript(
            bin.filePath("a68g"), "case \"$1\" in --version) echo 'Algol 68 Genie 3.5.9'; exit 0 ;; esac\nexit 1\n");
        const ScopedPath path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
        Ide ide;
        ide.show();
        QTRY_COMPARE_WITH_TIMEOUT(note(ide),
                                  "Checking with " + standIn
                                      + " (version 3.5.9) from the PATH; Tools > Choose Algol68 System picks another",
                                  10000);
    }

    // Run refuses with its own message while a68.ini names no system, also
    // with an a68g on the PATH; Choose's dialog opens where that a68g is,
    // and the choice is said in the note.
    void runAndChooseKeepToTheSettingsFile()
    {
        QTemporaryDir bin;
        const QString standIn = writeShellScript(bin.filePath("a68g"), StandIn);
        const ScopedPath path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
        Ide ide;
        ide.show();
        ide.open("prog/p.a68", "BEGIN SKIP END\n");
        ide.form->runButtonClick();
        QCOMPARE(ide.dialogs.texts(), QStringList{NoSystemMsg});
        QVERIFY(ide.shell.consoleScripts.isEmpty());
        ide.dialogs.clear();

        ide.dialogs.answers = {ModalResult::Yes};
        ide.dialogs.files = {std::nullopt};
        ide.form->chooseSystemMenuItemClick();
        QCOMPARE(ide.dialogs.shown.size(), size_t(2));
        QCOMPARE(ide.dialogs.shown[1].kind, QStringLiteral("FileDialog"));
        QCOMPARE(ide.dialogs.shown[1].text, bin.path());
        QVERIFY(!QFile::exists(ide.path("ide/a68.ini")));

        const QString other = writeShellScript(ide.path("opt/a68g-3.1.2"), StandIn);
        ide.dialogs.clear();
        ide.dialogs.answers = {ModalResult::Yes};
        ide.dialogs.files = {other};
        ide.form->chooseSystemMenuItemClick();
        QCOMPARE(note(ide), "Checking with " + other + ", the chosen system; Tools > Choose Algol68 System picks another");
        QCOMPARE(readAll(ide.path("ide/a68.ini")), other.toUtf8() + "\r\n\r\n");
    }

    void noA68gAnywhere()
    {
        QTemporaryDir bin;
        const ScopedPath path(bin.path());
        Ide ide;
        ide.show();
        const QString none = note(ide);
        QCOMPARE(none, QStringLiteral("No a68g to check and run with: install the algol68g package, or pick an a68g "
                                      "with Tools > Choose Algol68 System"));

        // Typing is told once, in the list, and never in a message.
        QSignalSpy changed(&ide.form->diagnostics(), &DiagnosticList::changed);
        type(ide, "BEGIN x");
        QVERIFY(changed.wait(5000));
        QCOMPARE(rows(ide), QStringList{NoSystemNoteText});
        type(ide, " END");
        QVERIFY(!changed.wait(int(ProgramCheck::TypingPause.count()) * 3));
        QCOMPARE(rows(ide), QStringList{NoSystemNoteText});
        QVERIFY(ide.dialogs.shown.empty());

        // The commands say how to get one; none names a menu that does not exist.
        ide.action("checkProgramMenuItem")->trigger();
        ide.action("runInOutputPaneMenuItem")->trigger();
        ide.action("debugMenuItem")->trigger();
        QCOMPARE(ide.dialogs.texts(), (QStringList{NoA68gMsg, NoA68gMsg, NoA68gMsg}));
        QVERIFY(QString(NoA68gMsg).contains("algol68g package"));
        QVERIFY(!ide.form->findChild<OutputPane*>() || !ide.form->outputPane().isVisible());

        // Choose's dialog has nowhere better to open.
        ide.dialogs.clear();
        ide.dialogs.answers = {ModalResult::Yes};
        ide.dialogs.files = {std::nullopt};
        ide.form->chooseSystemMenuItemClick();
        QCOMPARE(ide.dialogs.shown.back().text, QString());

        // An a68g installed meanwhile is found by the next check, and said.
        const QString standIn = writeShellScript(bin.filePath("a68g"), StandIn);
        ide.dialogs.clear();
        ide.action("checkProgramMenuItem")->trigger();
        QVERIFY(ide.dialogs.shown.empty());
        QCOMPARE(note(ide), "Checking with " + standIn + " from the PATH; Tools > Choose Algol68 System picks another");
        QTRY_VERIFY_WITH_TIMEOUT(!ide.form->check().isRunning(), 10000);
        QTRY_COMPARE(rows(ide), QStringList{CleanNoteText});
    }
};

QTEST_MAIN(TestFreshStart)
#include "tst_freshstart.moc"

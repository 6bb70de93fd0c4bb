// Faults while the toolchain's outside work runs: a pretty printer that
// hangs or is killed, an a68g that is missing or cannot run, a document
// folder that stops taking files, and input to other windows during the
// pretty printer's wait. Each ends with the IDE's message or error box, and
// the document whole in the editor and on disk.
#include "asuser.h"
#include "gate.h"
#include "core/commanderror.h"
#include "search/searchcontroller.h"
#include "idefixture.h"

#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>

namespace {

// A click as the window system delivers it, so that modality applies.
void userClick(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

enum class Leave { CancelButton, EscapeKey, CloseDialog };
enum class Fault { ReadOnlyFolder, DocumentReplacedByFolder, FolderRemoved };

// Ends the stand-ins whose ids are in `pidFile`: a test that has failed
// leaves none running.
void killAll(const QString& pidFile)
{
    for (qint64 pid : pidsIn(pidFile))
        ::kill(pid_t(pid), SIGKILL);
}

// Puts a folder back so that QTemporaryDir can remove it.
struct RestoreWritable {
    QString folder;
    ~RestoreWritable() { QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner); }
};

}  // namespace

Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(Fault)

class TestToolchainFaults : public QObject {
    Q_OBJECT

private slots:
    // A pretty printer that never ends is given up by each way out of the
    // wait dialog, together with everything it started: nothing goes on
    // writing, and only the backup has changed on disk.
    void prettyHangsAndIsCancelled_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<QByteArray>("body");  // $P: the pid file, $F: the output
        QTest::newRow("Cancel button; hangs") << Leave::CancelButton << QByteArray("echo $$ >> \"$P\"\nexec sleep 3600\n");
        QTest::newRow("Escape; a child goes on writing the output")
            << Leave::EscapeKey
            << QByteArray("(while :; do echo half >> \"$F\"; sleep 0.01; done) &\n"
                          "printf '%s\\n%s\\n' $! $$ >> \"$P\"\nwait\n");
        QTest::newRow("dialog closed; ignores TERM, INT and HUP")
            << Leave::CloseDialog << QByteArray("trap '' TERM INT HUP\necho $$ >> \"$P\"\nwhile :; do sleep 1; done\n");
    }
    void prettyHangsAndIsCancelled()
    {
        QFETCH(Leave, leave);
        QFETCH(QByteArray, body);
        Ide ide;
        ide.form->show();
        const QString file = ide.open("prog/hello.a68", saved(ValidProgram));
        const QMap<QString, QByteArray> before = folderSnapshot(ide.path("prog"));
        const QString pidFile = ide.path("pids");
        ide.state().A68Compiler = fakeCompiler(ide.dir.path(), "P='" + pidFile.toUtf8() + "'\nF='"
                                                                   + ide.path("prog/hello.f").toUtf8() + "'\n" + body);
        bool left = false;
        const WhenReady whenWaiting([&] { return waitDialog() != nullptr && readAll(pidFile).endsWith('\n'); }, [&] {
            QProgressDialog* dialog = waitDialog();
            // Keys go to the active window, which the dialog becomes a moment after it shows;
            // its Escape is a shortcut, heard only once the widgets know it is active too,
            // which may come a turn after the window system says so.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isActiveWindow(), 5000);
            switch (leave) {
            case Leave::CancelButton: userClick(dialog->findChild<QPushButton*>()); break;
            case Leave::EscapeKey: QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape); break;
            case Leave::CloseDialog: dialog->windowHandle()->close(); break;
            }
            left = true;
        }, {}, [&] { killAll(pidFile); });

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QVERIFY(left);
        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyFailedMsg}));
        QCOMPARE(ide.editorText(), ValidProgram);
        QVERIFY(!ide.editor().isDocumentModified());
        QVERIFY(!ide.editor().isReadOnly());
        QVERIFY(ide.form->Panel1()->isEnabled() && ide.form->menuBar()->isEnabled());
        const QList<qint64> pids = pidsIn(pidFile);
        QVERIFY(!pids.isEmpty());
        for (qint64 pid : pids)
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
        // Only now can nothing write the output any more.
        QMap<QString, QByteArray> expected = before;
        expected["hello.a68.bak"] = saved(ValidProgram);
        expected["do68pp.sh"] = readAll(ide.path("prog/do68pp.sh"));
        QCOMPARE(folderSnapshot(ide.path("prog")), expected);
        QCOMPARE(readAll(file), saved(ValidProgram));
    }

    // A pretty printer killed half-way may leave half its output: that must
    // never pass for the reformatted source.
    void prettyKilledWhileRunning_data()
    {
        QTest::addColumn<bool>("killFromTest");
        QTest::addColumn<QByteArray>("body");  // $P: the pid file, $F: the output
        QTest::newRow("a68g killed after half its output")
            << true << QByteArray("printf 'BEGIN INT n' > \"$F\"\necho $$ >> \"$P\"\nexec sleep 3600\n");
        QTest::newRow("the script's sh killed after a68g's whole output")
            << false << QByteArray("echo $$ >> \"$P\"\nprintf 'BEGIN SKIP END\\n' > \"$F\"\nkill -9 $PPID\n");
    }
    void prettyKilledWhileRunning()
    {
        QFETCH(bool, killFromTest);
        QFETCH(QByteArray, body);
        Ide ide;
        const QString file = ide.open("prog/hello.a68", saved(ValidProgram));
        const QString pidFile = ide.path("pids");
        ide.state().A68Compiler = fakeCompiler(ide.dir.path(), "P='" + pidFile.toUtf8() + "'\nF='"
                                                                   + ide.path("prog/hello.f").toUtf8() + "'\n" + body);
        std::unique_ptr<WhenReady> killer;
        if (killFromTest)
            killer = std::make_unique<WhenReady>([&] { return readAll(pidFile).endsWith('\n'); }, [&] {
                QCOMPARE(::kill(pid_t(pidsIn(pidFile).value(0)), SIGKILL), 0);
            }, [&] { killAll(pidFile); });

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyFailedMsg}));
        QCOMPARE(ide.editorText(), ValidProgram);
        QVERIFY(!ide.editor().isDocumentModified());
        QVERIFY(!ide.editor().isReadOnly());
        QVERIFY(!QFile::exists(ide.path("prog/hello.f")));
        QCOMPARE(readAll(file), saved(ValidProgram));
        QCOMPARE(readAll(file + ".bak"), saved(ValidProgram));
        for (qint64 pid : pidsIn(pidFile))
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
    }

    // The chosen system cannot run: Pretty says it did not prettify; Run
    // still writes its script, and sh's own error shows in the console.
    void systemCannotRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("shError");
        QTest::newRow("missing a68g") << "missing" << QByteArray("not found");
        QTest::newRow("a68g without x bit") << "no x bit" << QByteArray("Permission denied");
        QTest::newRow("a68g is a folder") << "folder" << QByteArray("Permission denied");
    }
    void systemCannotRun()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, shError);
        Ide ide;
        const QString compiler = ide.path("sys/a68g");
        QDir().mkpath(ide.path("sys"));
        const QString ran = ide.path("ran");
        if (kind == "no x bit") {
            // Root too is refused a file that nobody may execute.
            QVERIFY(writeFile(compiler, "#!/bin/sh\necho > '" + ran.toUtf8() + "'\n"));
            QVERIFY(QFile::setPermissions(compiler, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(compiler));
        }
        const QString file = ide.open("prog/hello.a68", saved(ValidProgram));
        ide.state().A68Compiler = compiler;

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyFailedMsg}));
        QCOMPARE(ide.editorText(), ValidProgram);
        QVERIFY(!ide.editor().isDocumentModified());
        QVERIFY(!QFile::exists(ide.path("prog/hello.f")));
        QCOMPARE(readAll(file), saved(ValidProgram));

        ide.dialogs.clear();
        ide.form->runButton()->click();

        QCOMPARE(ide.dialogs.texts(), QStringList{});
        QCOMPARE(ide.shell.consoleScripts, QStringList{ide.path("prog/docomp.sh")});
        QVERIFY2(ide.shell.consoleOutput.contains(compiler.toUtf8() + ": " + shError),
                 ide.shell.consoleOutput.constData());
        QVERIFY(ide.shell.consoleOutput.contains("Press any key to continue . . . "));
        QVERIFY(!QFile::exists(ran));
        QCOMPARE(ide.editorText(), ValidProgram);
        QVERIFY(!ide.editor().isDocumentModified());
        QCOMPARE(readAll(file), saved(ValidProgram));
    }

    // The document's folder stops taking files between the edit and the
    // command: the error box (or the command's error, called directly)
    // names the document, nothing is launched, and the edit stays in the
    // editor, still marked as modified.
    void folderStopsTakingFiles_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("pretty");
        QTest::addColumn<bool>("button");
        const struct {
            const char* name;
            Fault fault;
        } faults[] = {
            {"read-only folder and document", Fault::ReadOnlyFolder},
            {"document replaced by a folder", Fault::DocumentReplacedByFolder},
            {"folder removed", Fault::FolderRemoved},
        };
        for (const auto& f : faults)
            for (bool pretty : {false, true})
                for (bool button : {true, false})
                    QTest::addRow("%s, %s %s", f.name, pretty ? "Pretty" : "Run", button ? "button" : "called directly")
                        << f.fault << pretty << button;
    }
    void folderStopsTakingFiles()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, pretty);
        QFETCH(bool, button);
        if (fault == Fault::ReadOnlyFolder && !asOrdinaryUser())
            return;
        Ide ide;
        const QString folder = ide.path("prog");
        const QString file = ide.open("prog/hello.a68", saved(ValidProgram));
        const QString ran = ide.path("ran");
        ide.state().A68Compiler = fakeCompiler(ide.dir.path(), "echo > '" + ran.toUtf8() + "'\n");
        ide.form->show();
        ide.editor().setFocus();
        QTest::keyClicks(&ide.editor(), "edit ");
        const QByteArray edited = ide.editorText();
        QVERIFY(edited != ValidProgram && ide.editor().isDocumentModified());

        const RestoreWritable restore{folder};
        switch (fault) {
        case Fault::ReadOnlyFolder:
            // A writable document in a read-only folder is saved in place.
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            break;
        case Fault::DocumentReplacedByFolder: QVERIFY(QFile::remove(file) && QDir().mkpath(file)); break;
        case Fault::FolderRemoved: QVERIFY(QDir(folder).removeRecursively()); break;
        }
        const QMap<QString, QByteArray> before = folderSnapshot(folder);

        const QString expected = QString("Unable to create file \"%1\"").arg(file);
        if (button) {
            (pretty ? ide.form->newUnitpp() : ide.form->runButton())->click();
            QVERIFY(ide.prettyDone());
            QCOMPARE(ide.dialogs.texts().size(), 1);
            QVERIFY2(ide.dialogs.texts("ErrorBox").value(0).startsWith(expected + ".\n"),
                     qPrintable(ide.dialogs.texts().join('|')));
        } else {
            QString message;
            try {
                if (pretty)
                    ide.form->newUnitppClick();
                else
                    ide.form->runButtonClick();
            } catch (const CommandError& e) {
                message = e.message();
            }
            QCOMPARE(message, expected);
            QCOMPARE(ide.dialogs.texts(), QStringList{});
        }

        QVERIFY(ide.shell.consoleScripts.isEmpty());
        QVERIFY(!QFile::exists(ran));
        QCOMPARE(folderSnapshot(folder), before);
        QCOMPARE(ide.editorText(), edited);
        QVERIFY(ide.editor().isDocumentModified());
        QVERIFY(!ide.editor().isReadOnly());
        QVERIFY(ide.form->Panel1()->isEnabled() && ide.form->menuBar()->isEnabled());
    }

    // While the pretty printer runs, the modeless replace dialog takes no
    // input, before the wait dialog shows as well as after: a Replace all
    // would act on a read-only editor, change nothing and still count.
    void replaceAllDuringPrettyWait()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
        Ide ide;
        ide.form->show();
        ide.open("prog/hello.a68", saved(ValidProgram));
        Gate gate(ide.dir.path());
        ide.state().A68Compiler =
            fakeCompiler(ide.dir.path(), gate.waitLines() + "exec '" + a68g().toUtf8() + "' \"$@\"\n");
        ide.form->search().replaceMenuItemClick();
        ReplaceDialog& replace = ide.form->search().replaceDialog();
        replace.setFindText("n");
        replace.setReplaceText("N");
        QVERIFY(QTest::qWaitForWindowExposed(&replace));

        // Every way of pressing Replace all, by the window system and
        // straight at the button.
        const auto pressReplaceAll = [&] {
            userClick(replace.replaceAllButton());
            QTest::mouseClick(replace.replaceAllButton(), Qt::LeftButton);
        };
        int presses = 0;
        // The pretty printer's a68g has started: the save is behind, the wait is on.
        gate.whenArrived([&] {
            QVERIFY(ide.editor().isReadOnly());
            if (!waitDialog()) {  // the usual case: the dialog waits a moment before it shows
                pressReplaceAll();
                ++presses;
                QCOMPARE(ide.editorText(), ValidProgram);
                QCOMPARE(ide.dialogs.texts("MessageBox"), QStringList{});
            }
            QTRY_VERIFY_WITH_TIMEOUT(waitDialog() != nullptr, 10000);
            QCOMPARE(waitDialog()->windowModality(), Qt::ApplicationModal);
            pressReplaceAll();
            ++presses;
            QCOMPARE(ide.editorText(), ValidProgram);
            QCOMPARE(ide.dialogs.texts("MessageBox"), QStringList{});
        });

        ide.form->newUnitpp()->click();
        QVERIFY(ide.prettyDone());

        QVERIFY(presses > 0);
        QCOMPARE(ide.dialogs.texts(), (QStringList{PrettyWaitMsg, PrettyDoneMsg}));
        const QByteArray pretty = readAll(ide.path("prog/hello.f"));
        QCOMPARE(ide.editorText().replace("\r\n", "\n"), pretty);

        // Afterwards the dialog works again, on the new text.
        ide.dialogs.clear();
        userClick(replace.replaceAllButton());
        const QByteArray text = ide.editorText().replace("\r\n", "\n");
        QCOMPARE(ide.dialogs.texts("MessageBox"),
                 QStringList{QString::number(pretty.count('n') + pretty.count('N')) + "  replacements made."});
        QCOMPARE(text, QByteArray(pretty).replace('n', 'N'));
    }
};

QTEST_MAIN(TestToolchainFaults)
#include "tst_toolchain_faults.moc"

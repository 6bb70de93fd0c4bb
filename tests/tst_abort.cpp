// The error box's Abort: the program ends at once, with a non-zero exit
// status, wherever the box was shown — during start-up before the event loop
// runs, from a menu command, inside a modal dialog's loop, and from a
// modeless dialog's button. Each case runs in a child process (this program,
// started again for one case) whose real error box is answered by pressing
// Abort; the child writes "went on" if anything after the box runs.
#include "app/qtdialogs.h"
#include "app/tt_mainform.h"
#include "core/commanderror.h"
#include "search/finddialog.h"
#include "search/searchcontroller.h"
#include "toolchain/platformshell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

constexpr char ChildOption[] = "--abort-child";

void report(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
}

// The real boxes; a file dialog that picks a file that is not there, and a
// message box that fails, so that a modeless dialog's search reports an error.
class ChildDialogs : public QtDialogs {
public:
    QString missingFile;
    ModalResult MessageBox(const QString&, const QString&, int) override
    {
        throw CommandError(QStringLiteral("The message could not be shown"));
    }
    std::optional<QString> FileDialog(const FileDialogRequest&) override { return missingFile; }
};

// A socket at path: a file that no one can open to read, not even root.
bool makeSocket(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// Presses Abort on the error box as soon as it is the active modal window.
void pressAbortWhenShown(QObject* context)
{
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (QAbstractButton* abort = box ? box->button(QMessageBox::Abort) : nullptr) {
            report("pressing Abort");
            abort->click();
        }
    });
    timer->start(20);
}

int runChild(const QString& where)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    pressAbortWhenShown(qApp);
    QTimer::singleShot(30000, qApp, [] {
        report("no error box came");
        QCoreApplication::exit(3);
    });
    ChildDialogs dialogs;
    dialogs.missingFile = dir.filePath(QStringLiteral("missing.a68"));
    const std::unique_ptr<Shell> shell = makePlatformShell();

    if (where == QLatin1String("start-up")) {
        if (!makeSocket(dir.filePath(QStringLiteral("a68.ini"))))
            return 4;
        TTMainForm form(dialogs, *shell);
        report("went on");
        form.show();
        const int status = QApplication::exec();
        report("went on");
        return status;
    }

    TTMainForm form(dialogs, *shell);
    dialogs.setParent(&form);
    form.show();
    QAction* open = form.findChild<QAction*>(QStringLiteral("openMenuItem"));
    if (where == QLatin1String("menu command")) {
        QTimer::singleShot(0, &form, [open] {
            open->trigger();
            report("went on");
        });
    } else if (where == QLatin1String("modal dialog")) {
        QTimer::singleShot(0, &form, [&form, open] {
            QDialog modal(&form);
            QTimer::singleShot(0, &modal, [open] {
                open->trigger();
                report("went on");
            });
            modal.exec();
            report("went on");
        });
    } else if (where == QLatin1String("modeless dialog's button")) {
        QTimer::singleShot(0, &form, [&form] {
            form.findMenuItemClick();
            FindDialog& find = form.search().findDialog();
            find.setFindText(QStringLiteral("absent"));
            find.findButton()->click();
            report("went on");
        });
    } else {
        return 5;
    }
    const int status = QApplication::exec();
    report("went on");
    return status;
}

}  // namespace

class TestAbort : public QObject {
    Q_OBJECT

private slots:
    void abortEndsTheProgramAtOnce_data()
    {
        QTest::addColumn<QString>("where");
        for (const char* where : {"start-up", "menu command", "modal dialog", "modeless dialog's button"})
            QTest::newRow(where) << QString::fromLatin1(where);
    }

    void abortEndsTheProgramAtOnce()
    {
        QFETCH(QString, where);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildOption), where});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        QVERIFY2(out.contains("pressing Abort"), out.constData());
        QVERIFY2(!out.contains("went on"), out.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), AbortExitStatus);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildOption) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]));
    TestAbort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_abort.moc"

// End to end: the real zorvik executable on a real X server (Xvfb, started
// here), typed into with xdotool, killed with SIGKILL, and started again in
// the same folder. The question at the new start is answered Yes with the
// keyboard; what the restored editor holds is read back from the copy the
// new process writes of it (a restored document is unsaved, so it keeps one).
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "document/recoverycopy.h"
#include "document/recoveryfolder.h"
#include "recoveryutil.h"
#include "testutil.h"
#include "text/lineends.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders an IDE is started with: "ide" to start in, its own state and
// configuration folders, and "docs" for documents.
struct Place {
    QTemporaryDir dir;
    Place() { QDir(dir.path()).mkpath("ide"), QDir(dir.path()).mkpath("docs"); }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    QString startFolder() const { return QDir::toNativeSeparators(path("ide")); }
    QString copies() const { return recoveryFolder(path("state/zorvik"), startFolder()); }
    // The copy written by process `pid`; empty while there is none.
    QString copyOf(qint64 pid) const
    {
        for (const QString& copy : recoveryCopies(copies()))
            if (readRecoveryFile(copy).header.writer.pid == pid)
                return copy;
        return QString();
    }
};

// The IDE as the user starts it, in the place's start folder.
class RunningIde {
public:
    explicit RunningIde(const Place& place)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", e2eDisplay());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_STATE_HOME", place.path("state"));
        env.insert("XDG_CONFIG_HOME", place.path("config"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(place.path("ide"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(ZORVIK_EXECUTABLE, QStringList());
        m_process.waitForStarted(10000);
    }
    ~RunningIde() { kill(); }

    qint64 pid() const { return m_process.processId(); }
    // This process's first shown window whose name matches `pattern`; empty while there is none.
    QString window(const QString& pattern) const
    {
        return xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid()), "--name", pattern}).section('\n', 0, 0);
    }
    QString mainWindow() const { return window("^Algol68 : "); }
    QString title() const { return xdotool({"getwindowname", mainWindow()}); }

    void typeAtEnd(const QString& text) const
    {
        xdotool({"mousemove", "--window", mainWindow(), "300", "300", "click", "1"});
        xdotool({"key", "ctrl+End"});
        xdotool({"type", "--delay", "30", text});
    }
    // File > Open..., the path typed into the file dialog.
    bool open(const QString& path) const
    {
        // Qt names its popup menus after the program, and marks them with no
        // process; xdotool's search by name does not see that name.
        const auto menu = [] {
            for (const QString& w : xdotool({"search", "--onlyvisible", "--name", ""}).split('\n'))
                if (xdotool({"getwindowname", w}) == QLatin1String("zorvik"))
                    return w;
            return QString();
        };
        // A window just shown may not take the click yet: click until the
        // File menu shows.
        QElapsedTimer t;
        t.start();
        for (QElapsedTimer sinceClick; menu().isEmpty(); QTest::qWait(20)) {
            if (t.hasExpired(20000))
                return false;
            if (!sinceClick.isValid() || sinceClick.hasExpired(5000)) {
                xdotool({"mousemove", "--window", mainWindow(), "15", "10", "click", "1"});
                sinceClick.start();
            }
        }
        // Open... is the second of its five items; the mouse, unlike keys,
        // reaches a popup that has not taken the keyboard yet.
        const QString popup = menu();
        const int height = xdotool({"getwindowgeometry", "--shell", popup}).section("HEIGHT=", 1).section('\n', 0, 0).toInt();
        xdotool({"mousemove", "--window", popup, "30", QString::number(height * 3 / 10), "click", "1"});
        for (t.start(); window("^Open$").isEmpty(); QTest::qWait(20))
            if (t.hasExpired(20000))
                return false;
        xdotool({"type", "--delay", "10", path});
        xdotool({"key", "Return"});
        return true;
    }
    // Answers the question open in the window named `pattern` with a key.
    void answer(const QString& pattern, const QString& key) const
    {
        xdotool({"windowfocus", window(pattern)});
        xdotool({"key", key});
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(pid()), SIGKILL);
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// An Algol 68 text of about `bytes` bytes with LF line ends.
QByteArray largeProgram(qint64 bytes)
{
    QByteArray text = "BEGIN\n";
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text += "  INT a" + QByteArray::number(i) + " := " + QByteArray::number(i * 7) + "; print ((a, new line));\n";
    return text + "END\n";
}

// Whether process `pid` has a file in `folder` open: the recovery writer's
// temporary file while a copy is written. Plain system calls: it runs in a
// tight loop that must not miss a write of a few tens of milliseconds.
bool writingInto(qint64 pid, const QByteArray& folder)
{
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd/";
    DIR* dir = ::opendir(fds.constData());
    if (!dir)
        return false;
    bool writing = false;
    char target[4096];
    while (const dirent* entry = ::readdir(dir)) {
        const ssize_t n = ::readlink((fds + entry->d_name).constData(), target, sizeof target);
        if (n > folder.size() && std::memcmp(target, folder.constData(), size_t(folder.size())) == 0) {
            writing = true;
            break;
        }
    }
    ::closedir(dir);
    return writing;
}

qint64 fileSize(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

}  // namespace

class TestE2eRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        E2E_REQUIRE_DISPLAY();
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
    }

    void typedTextSurvivesAKill_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("kept");  // what Save would write
        QTest::newRow("unnamed document") << false << "print ((1, 2))" << QByteArray("print ((1, 2))\r\n");
        QTest::newRow("named document") << true << " SKIP" << QByteArray("BEGIN\r\n  print (1)\r\nEND SKIP\r\n");
    }

    void typedTextSurvivesAKill()
    {
        QFETCH(bool, named);
        QFETCH(QString, typed);
        QFETCH(QByteArray, kept);
        Place place;
        const QString file = place.path("docs/prog.a68");
        const QByteArray original = "BEGIN\n  print (1)\nEND\n";
        QVERIFY(writeFile(file, original));

        RunningIde first(place);
        QTRY_VERIFY_WITH_TIMEOUT(!first.mainWindow().isEmpty(), 20000);
        if (named) {
            QVERIFY(first.open(file));
            QTRY_COMPARE_WITH_TIMEOUT(first.title(), QString("Algol68 : [prog.a68]"), 20000);
        }
        first.typeAtEnd(typed);
        QTRY_VERIFY_WITH_TIMEOUT(!place.copyOf(first.pid()).isEmpty(), 20000);
        const QString copy = place.copyOf(first.pid());
        QTRY_COMPARE_WITH_TIMEOUT(copyBytes(copy), kept, 20000);
        first.kill();

        RunningIde second(place);
        QTRY_VERIFY_WITH_TIMEOUT(!second.window("^Confirmation$").isEmpty(), 20000);
        second.answer("^Confirmation$", "Return");  // Yes, the default
        QTRY_COMPARE_WITH_TIMEOUT(copyBytes(place.copyOf(second.pid())), kept, 20000);
        QCOMPARE(readRecoveryFile(place.copyOf(second.pid())).header.documentPath, named ? file : QString());
        QCOMPARE(second.title(), named ? QString("Algol68 : [prog.a68]") : QString("Algol68 : []"));
        QTRY_COMPARE_WITH_TIMEOUT(copyBytes(copy), QByteArray("<missing>"), 20000);
        QCOMPARE(readAll(file), original);
    }

    // Killed while a copy of a large text is written: the copy before it
    // is whole, and it is what comes back.
    void killDuringALargeWriteKeepsThePreviousCopy()
    {
        Place place;
        const QString file = place.path("docs/large.a68");
        const QByteArray original = largeProgram(32 << 20);
        QVERIFY(writeFile(file, original));
        const QByteArray saved = fileBytesFromEditor(editorTextFromFile(original).bytes, true);

        RunningIde first(place);
        QTRY_VERIFY_WITH_TIMEOUT(!first.mainWindow().isEmpty(), 20000);
        QVERIFY(first.open(file));
        QTRY_COMPARE_WITH_TIMEOUT(first.title(), QString("Algol68 : [large.a68]"), 60000);
        QByteArray typed;
        const auto expected = [&] { return saved.chopped(2) + typed + "\r\n"; };
        typed += "A";
        first.typeAtEnd("A");
        QTRY_VERIFY_WITH_TIMEOUT(!place.copyOf(first.pid()).isEmpty(), 60000);
        const QString copy = place.copyOf(first.pid());
        QTRY_COMPARE_WITH_TIMEOUT(readRecoveryFile(copy).header.size, qint64(expected().size()), 60000);
        QCOMPARE(copyBytes(copy), expected());

        // Each attempt types one more letter and watches for the write of
        // its copy; a write finished before it was seen is the new previous one.
        QByteArray previous = expected();
        const QByteArray folder = QFile::encodeName(place.copies()) + '/';
        bool killed = false;
        for (char letter = 'B'; letter <= 'K' && !killed; ++letter) {
            typed += letter;
            first.typeAtEnd(QString(QLatin1Char(letter)));
            const qint64 before = fileSize(copy);
            QElapsedTimer t;
            t.start();
            while (!t.hasExpired(20000)) {
                if (writingInto(first.pid(), folder)) {
                    first.kill();
                    killed = true;
                    break;
                }
                if (fileSize(copy) != before)
                    break;  // written whole before it was seen
            }
            if (!killed) {
                QCOMPARE(copyBytes(copy), expected());
                previous = expected();
            }
        }
        QVERIFY2(killed, "no write of the copy was seen under way");
        // Nothing half-written is left beside the copy.
        QCOMPARE(QDir(place.copies()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(copy).fileName()});
        QCOMPARE(readRecoveryFile(copy).fault, QString());
        QCOMPARE(copyBytes(copy), previous);

        RunningIde second(place);
        QTRY_VERIFY_WITH_TIMEOUT(!second.window("^Confirmation$").isEmpty(), 20000);
        second.answer("^Confirmation$", "Return");
        QTRY_VERIFY_WITH_TIMEOUT(!place.copyOf(second.pid()).isEmpty(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(readRecoveryFile(place.copyOf(second.pid())).header.size, qint64(previous.size()), 60000);
        QCOMPARE(copyBytes(place.copyOf(second.pid())), previous);
        QCOMPARE(readAll(file), original);
    }
};

#include "tst_e2e_recovery.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eRecovery, QCoreApplication, "needs Linux with Xvfb and xdotool", E2eSetUp())

// Open refuses what the editor must not load: special files (pipes, sockets,
// devices, folders), and files too large for the editor or the machine, at
// once and before any memory is taken, and leaves the document it had as it
// was. A file that grows while it is read is held to the same rule. Rows
// that could block run in a child process, so that a blocking open fails
// the test rather than hanging it.
#include "core/commanderror.h"
#include "core/progress.h"
#include "document/document.h"
#include "document/documentfile.h"
#include "document/loadrules.h"
#include "editor/sourceeditor.h"
#include "fakedialogs.h"
#include "nohang.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Each value picks one case of the switch in specialFilesAreRefusedAtOnce, which builds the object
// that Open is then pointed at. The last two are regular files as far as their type goes and are
// refused for their size, so their expected message is of another form.
enum class Special { PipeWithoutWriter, PipeWithEndlessWriter, Socket, LinkToDevZero, Folder, GrowingFile, ProcFile };

}  // namespace

// QTest needs the metatype to carry a Special in a data column. The macro specializes a template
// of the global namespace, which is why the unnamed namespace is closed before it and opened again
// after it.
Q_DECLARE_METATYPE(Special)

namespace {

// Notes the steps of a load, and runs `onFirstStep` at the first.
struct HookedProgress : Progress {
    HookedProgress(int& steps, std::function<void()>& onFirstStep) : steps(steps), onFirstStep(onFirstStep) {}
    // The step is counted before the hook runs, and the hook runs only when the count was 0. A
    // second run therefore needs the count set back, as withPreviousDocument does.
    void advance(qint64, qint64) override
    {
        if (steps++ == 0 && onFirstStep)
            onFirstStep();
    }
    // References, so that the count outlives this object and a test can read it from the Fixture
    // after the load has ended.
    int& steps;
    std::function<void()>& onFirstStep;
};

// A document with a past: opened from a file, saved, then edited.
struct Fixture {
    // The order of the members matters: doc is built last from editor and dialogs, and its hooks
    // write to title and hand out references to progressSteps and onFirstStep. Being last, it is
    // also destroyed first, while all of these still exist.
    QTemporaryDir dir;
    SourceEditor editor;
    FakeDialogs dialogs;
    QString title;
    int progressSteps = 0;
    std::function<void()> onFirstStep;
    Document doc{editor, dialogs,
                 Document::Hooks{[this](const QString& t) { title = t; }, [] {}, [] {},
                                 [this](const QString&) {
                                     return std::make_unique<HookedProgress>(progressSteps, onFirstStep);
                                 },
                                 {}}};

    // What a refused Open must leave alone, taken as one value so that a single comparison before
    // and after covers it.
    struct State {
        QByteArray text;
        QString name;
        QString title;
        bool modified = false;
        bool canUndo = false;
        friend bool operator==(const State& a, const State& b)
        {
            return a.text == b.text && a.name == b.name && a.title == b.title && a.modified == b.modified
                && a.canUndo == b.canUndo;
        }
    };

    QString path(const QString& name) const { return dir.filePath(name); }

    // Must run before a test sets its load limits or its first-step hook, so that this first Open
    // doesn't meet them. A QVERIFY that fails in here leaves only this helper, not the test that
    // called it.
    void withPreviousDocument()
    {
        QVERIFY(writeFile(path("previous.a68"), "BEGIN\nSKIP\nEND\n"));
        dialogs.files.push_back(path("previous.a68"));
        doc.Open();
        doc.DoSaveFile();
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        // The 6 is the byte length of " # x #". The text goes in after the save, so the document
        // ends up modified and has something to undo.
        editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 6, " # x #");
        // Drops the steps of the Open above, so that a test counts only its own load and
        // onFirstStep can still fire.
        progressSteps = 0;
    }
    State state() const
    {
        return {editor.bytes().toByteArray(), doc.FileNameWithPath(), title, editor.isDocumentModified(),
                editor.SendScintilla(QsciScintillaBase::SCI_CANUNDO) != 0};
    }
    // Open of `file` (the edits of the document given up), which must be
    // refused; returns the message.
    QString refusedOpen(const QString& file)
    {
        // Answers the question about the unsaved edits; the file name is queued for the dialog
        // that follows.
        dialogs.answers.push_back(ModalResult::No);
        dialogs.files.push_back(file);
        try {
            // Lives only inside the try block, so it covers the Open and nothing after it.
            const Watchdog watchdog(1s, "Open");
            doc.Open();
        } catch (const CommandError& e) {
            return e.message();
        }
        // A text no real message equals, so an Open that wrongly succeeds fails the caller's
        // comparison with a readable reason.
        return QStringLiteral("<not refused>");
    }
};

QString quotedNative(const QString& path)
{
    return '"' + QDir::toNativeSeparators(path) + '"';
}

// Lines are 64 bytes with their CR LF, and only whole lines are added, so the size is rounded up
// to a multiple of 64: 100 gives 128, while 1 << 20 gives exactly 1048576 in 16384 lines.
QByteArray crlfLines(qint64 bytes)
{
    const QByteArray line = QByteArray(62, 'a') + "\r\n";
    QByteArray text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += line;
    return text;
}

// Sets the length without writing data, so on a file system with holes even a file of over 2 GB
// costs next to no disk space or time.
void makeSparse(const QString& path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
}

}  // namespace

class TestSpecialFiles : public QObject {
    Q_OBJECT

private slots:
    void specialFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<Special>("special");
        QTest::addColumn<QString>("kind");  // the end of the message
        QTest::newRow("pipe without a writer") << Special::PipeWithoutWriter << " is not a regular file (a named pipe)";
        QTest::newRow("pipe with a writer that never ends")
            << Special::PipeWithEndlessWriter << " is not a regular file (a named pipe)";
        QTest::newRow("socket") << Special::Socket << " is not a regular file (a socket)";
        QTest::newRow("link to /dev/zero") << Special::LinkToDevZero << " is not a regular file (a device)";
        QTest::newRow("folder typed into the dialog") << Special::Folder << " is not a regular file (a folder)";
        QTest::newRow("file that grows while it is read")
            << Special::GrowingFile << "; the editor holds at most 1.0 MB (1048576 bytes)";
        QTest::newRow("link to a /proc file that says it is empty")
            << Special::ProcFile << "; the editor holds at most 1.0 kB (1024 bytes)";
    }

    // Each gives its message within a second (the watchdog in refusedOpen),
    // and the document stays: text, name, modified flag and undo.
    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(Special, special);
        QFETCH(QString, kind);
        // Where this gives false the function ends at once, before any fixture or special file is
        // made.
        if (!inChildProcess())
            return;
        Fixture f;
        f.withPreviousDocument();
        const Fixture::State before = f.state();
        const QString file = f.path("special.a68");
        QProcess writer;
        // Both descriptors start at -1, so the clean-up at the end closes just what the chosen
        // case opened.
        int reader = -1;
        int socket = -1;
        switch (special) {
        case Special::PipeWithoutWriter:
            // With no writer about, a plain blocking open for reading would wait here for good.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            break;
        case Special::PipeWithEndlessWriter: {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            // The argument after the script becomes $0, so the path needs no quoting of its own
            // inside the script. The shell's open for writing waits until the pipe has a reader.
            writer.start("sh", {"-c", "while :; do echo x; done > \"$0\"", file});
            // A reader lets the writer in; it writes until the pipe is full.
            reader = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK);
            // O_NONBLOCK lets this open succeed at once with no writer yet. The descriptor stays
            // open until the end, as a writer without any reader would be stopped by SIGPIPE.
            QVERIFY(reader >= 0);
            int waiting = 0;
            // Bytes waiting in the pipe prove that the shell has started and is writing; without
            // this wait the row could run as a second pipe without a writer.
            QTRY_VERIFY_WITH_TIMEOUT(::ioctl(reader, FIONREAD, &waiting) == 0 && waiting > 0, 10000);
            break;
        }
        case Special::Socket: {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(file);
            // Strictly less, so that at least one zero byte of the cleared address remains after
            // the name to end it.
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::copy(name.begin(), name.end(), address.sun_path);
            // Binding is what creates the socket's entry in the folder, at the path Open is given.
            QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            QCOMPARE(::listen(socket, 1), 0);
            break;
        }
        case Special::LinkToDevZero:
            // The name itself is a link, so the refusal has to rest on what it leads to.
            QVERIFY(QFile::link("/dev/zero", file));
            break;
        case Special::Folder:
            QVERIFY(QDir().mkdir(file));
            break;
        case Special::GrowingFile:
            // Well within the limit when opened; past it by the first step.
            QVERIFY(writeFile(file, crlfLines(512 << 10)));
            f.onFirstStep = [&] {
                QFile grow(file);
                QVERIFY(grow.open(QIODevice::Append));
                grow.write(crlfLines(2 << 20));
            };
            // The file starts at 524288 bytes, half the limit of 1048576, and so passes a check of
            // its size at opening. The hook then adds 2 MB, and only counting while reading can
            // notice that.
            f.doc.setLoadLimits({1 << 20, LoadLimits::Measure});
            break;
        case Special::ProcFile:
            // Regular and of size 0, with more to read than it said.
            QVERIFY(QFileInfo("/proc/self/smaps").size() == 0);
            QVERIFY(QFile::link("/proc/self/smaps", file));
            f.doc.setLoadLimits({1 << 10, LoadLimits::Measure});
            break;
        }

        const QString message = f.refusedOpen(file);
        // The size named in the middle isn't known beforehand for these two, so only the start and
        // the end of the message are compared.
        if (special == Special::GrowingFile || special == Special::ProcFile)
            QVERIFY2(message.startsWith(quotedNative(file) + " is too large to open: ") && message.endsWith(kind),
                     qPrintable(message));
        else
            QCOMPARE(message, quotedNative(file) + kind);
        QCOMPARE(f.state(), before);
        // Equal state shows only that undo is possible; this shows that it still takes back the
        // right edit.
        f.editor.undo();
        // The file was written with LF and a final line end. In the editor it has CR LF between
        // lines and none after the last.
        QCOMPARE(f.editor.bytes(), QByteArrayView("BEGIN\r\nSKIP\r\nEND"));
        if (reader >= 0)
            ::close(reader);
        if (socket >= 0)
            ::close(socket);
        // The shell loop never ends by itself, and it has to be gone before the QProcess object is
        // destroyed.
        if (writer.state() != QProcess::NotRunning) {
            writer.kill();
            writer.waitForFinished(10000);
        }
    }

    void sizeRule_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("textLimit");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<QString>("refusal");  // after ""x" is too large to open: "; empty: allowed
        const qint64 MB = 1 << 20;
        // Both limits are inclusive: the text equals its limit, and 2 MB of text is reckoned to
        // need 22 MB, exactly what is free.
        QTest::newRow("within both") << 2 * MB << 2 * MB << 22 * MB << QString();
        // Rounded, both sizes read 2.0 MB; the exact byte counts in the message are what tells
        // them apart.
        QTest::newRow("one byte over the editor's limit")
            << 2 * MB + 1 << 2 * MB << qint64(-1) << "2.0 MB (2097153 bytes); the editor holds at most 2.0 MB (2097152 bytes)";
        // One byte short of the need is enough for a refusal, though 23068671 bytes still round to
        // 22.0 MB.
        QTest::newRow("more than the memory")
            << 2 * MB << 3 * MB << 22 * MB - 1
            << "2.0 MB (2097152 bytes) would need about 22.0 MB of memory, and 22.0 MB is free";
        // A memory figure of -1 stands for unknown and switches off the memory check, but not the
        // text limit.
        QTest::newRow("memory unknown: no limit") << 3 * MB << 3 * MB << qint64(-1) << QString();
        // The 3 is widened before the shift, as 3 << 30 doesn't fit a 32-bit int.
        QTest::newRow("the editor's own limit")
            << (qint64(3) << 30) << LoadLimits::EditorTextLimit << qint64(-1)
            << "3.0 GB (3221225472 bytes); the editor holds at most 2.0 GB (2147483647 bytes)";
    }

    void sizeRule()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, textLimit);
        QFETCH(qint64, memory);
        QFETCH(QString, refusal);
        QString message;
        try {
            checkLoadSize("x", bytes, {textLimit, memory});
        } catch (const CommandError& e) {
            message = e.message();
        }
        // An allowed size throws nothing, so the message stays empty and equals the empty QString.
        QCOMPARE(message, refusal.isEmpty() ? QString() : "\"x\" is too large to open: " + refusal);
    }

    void theMachinesMemoryIsMeasured()
    {
        const qint64 free = measuredLimits(LoadLimits()).memoryBytes;
        // Greater than 0 rules out both the -1 for unknown and a machine reported as full.
        QVERIFY(free > 0);
        QCOMPARE(measuredLimits({1, 5}).memoryBytes, qint64(5));  // a test's own stays
    }

    // The memory a load may take, read from a folder laid out like "/": the
    // machine's MemAvailable, or the least room under a control group's
    // limit (a container's), in either version of the interface.
    void availableMemoryUnderControlGroups_data()
    {
        QTest::addColumn<QStringList>("files");  // "path=content"
        QTest::addColumn<qint64>("available");
        const QString meminfo = "proc/meminfo=MemTotal:  8000 kB\nMemAvailable:    2000 kB\nSwapFree: 0 kB\n";
        // The figures in meminfo are in kB, so the expected value is 2048000 bytes. MemTotal comes
        // first in the file and must not be taken instead.
        const qint64 machine = 2000 * 1024;
        const QString v2 = "sys/fs/cgroup/app.slice/ide.scope/";
        const QString v1 = "sys/fs/cgroup/memory/docker/abc/";
        // The -1 is the same "unknown" that the size rule treats as no limit.
        QTest::newRow("nothing readable") << QStringList() << qint64(-1);
        QTest::newRow("the machine alone") << QStringList{meminfo} << machine;
        // Of the 600000 bytes in use 200000 are file cache, which can be given back, so 400000
        // count and 648576 remain. That is below the machine's 2048000 and wins.
        QTest::newRow("v2 limit, file cache not counted as used")
            << QStringList{meminfo, "proc/self/cgroup=0::/app.slice/ide.scope\n", v2 + "memory.max=1048576\n",
                           v2 + "memory.current=600000\n", v2 + "memory.stat=anon 300000\nfile 200000\n"}
            << qint64(1048576 - 400000);
        // There is no memory.stat here, so nothing is taken off the usage: 1048576 - 48576.
        QTest::newRow("v2 limit without the machine's figure")
            << QStringList{"proc/self/cgroup=0::/app.slice/ide.scope\n", v2 + "memory.max=1048576\n",
                           v2 + "memory.current=48576\n"}
            << qint64(1000000);
        QTest::newRow("v2 max is no limit")
            << QStringList{meminfo, "proc/self/cgroup=0::/app.slice/ide.scope\n", v2 + "memory.max=max\n",
                           v2 + "memory.current=600000\n"}
            << machine;
        QTest::newRow("v2 limit above the machine's figure")
            << QStringList{meminfo, "proc/self/cgroup=0::/app.slice/ide.scope\n", v2 + "memory.max=10737418240\n",
                           v2 + "memory.current=0\n"}
            << machine;
        // The group itself has 1048576 bytes of room, its parent only 700000 - 600000, so every
        // level up the path has to be looked at.
        QTest::newRow("v2 parent's limit is the tighter")
            << QStringList{meminfo, "proc/self/cgroup=0::/app.slice/ide.scope\n", v2 + "memory.max=1048576\n",
                           v2 + "memory.current=0\n", "sys/fs/cgroup/app.slice/memory.max=700000\n",
                           "sys/fs/cgroup/app.slice/memory.current=600000\n"}
            << qint64(100000);
        // The path named in proc/self/cgroup doesn't exist under this root, so the limit has to
        // come from the files at the top of the cgroup folder.
        QTest::newRow("v2 own group hidden, a container's root limits")
            << QStringList{meminfo, "proc/self/cgroup=0::/outside/of/view\n", "sys/fs/cgroup/memory.max=1048576\n",
                           "sys/fs/cgroup/memory.current=48576\n"}
            << qint64(1000000);
        // The difference would be -4000. It is held at 0, since a negative figure could be taken
        // for "unknown" and lift the limit.
        QTest::newRow("v2 used beyond the limit: no room")
            << QStringList{meminfo, "proc/self/cgroup=0::/app.slice/ide.scope\n", v2 + "memory.max=1000\n",
                           v2 + "memory.current=5000\n"}
            << qint64(0);
        QTest::newRow("v2 files that are no numbers bind nothing")
            << QStringList{meminfo, "proc/self/cgroup=0::/app.slice/ide.scope\nnonsense\n",
                           v2 + "memory.max=lots\n", v2 + "memory.current=-\n"}
            << machine;
        // The group comes from the line of the memory controller, not from the others. The cache
        // taken off is total_cache, giving 248576 bytes of room; using the plain cache line would
        // give 48577.
        QTest::newRow("v1 limit")
            << QStringList{meminfo, "proc/self/cgroup=5:devices:/\n4:memory:/docker/abc\n0::/\n",
                           v1 + "memory.limit_in_bytes=1048576\n", v1 + "memory.usage_in_bytes=1000000\n",
                           v1 + "memory.stat=cache 1\ntotal_cache 200000\n"}
            << qint64(1048576 - 800000);
        QTest::newRow("v1 with other controllers on the line")
            << QStringList{meminfo, "proc/self/cgroup=4:cpu,memory:/docker/abc\n",
                           v1 + "memory.limit_in_bytes=1048576\n", v1 + "memory.usage_in_bytes=48576\n"}
            << qint64(1000000);
        // The number is 2^63 - 4096. The room under it is far more than the machine has, so the
        // machine's figure remains the least.
        QTest::newRow("v1 largest number is no limit")
            << QStringList{meminfo, "proc/self/cgroup=4:memory:/docker/abc\n",
                           v1 + "memory.limit_in_bytes=9223372036854771712\n", v1 + "memory.usage_in_bytes=1000\n",
                           "sys/fs/cgroup/memory/memory.limit_in_bytes=9223372036854771712\n"}
            << machine;
    }
    void availableMemoryUnderControlGroups()
    {
        QFETCH(QStringList, files);
        QFETCH(qint64, available);
        QTemporaryDir root;
        for (const QString& file : files) {
            // Split at the first "=", so one in the content would be kept.
            const qsizetype eq = file.indexOf('=');
            const QString path = root.filePath(file.left(eq));
            // Several files of a row may share folders; mkpath also succeeds when the folder is
            // already there.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(writeFile(path, file.mid(eq + 1).toUtf8()));
        }
        QCOMPARE(availableMemory(root.path()), available);
    }

    // Refused before anything is read or made room for: the size comes from
    // the file's metadata alone.
    void tooLargeFilesAreRefusedBeforeAnyMemoryIsTaken_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("textLimit");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("2 MB over a 1 MB limit")
            << qint64(2 << 20) << qint64(1 << 20) << LoadLimits::Measure
            << "2.0 MB (2097152 bytes); the editor holds at most 1.0 MB (1048576 bytes)";
        QTest::newRow("2 MB over 1 MB of memory")
            << qint64(2 << 20) << LoadLimits::EditorTextLimit << qint64(1 << 20)
            << "2.0 MB (2097152 bytes) would need about 22.0 MB of memory, and 1.0 MB is free";
        // One byte past the limit, at 2147483648, the first size that a signed 32-bit length can't
        // hold.
        QTest::newRow("sparse file over the editor's own limit")
            << LoadLimits::EditorTextLimit + 1 << LoadLimits::EditorTextLimit << LoadLimits::Measure
            << "2.0 GB (2147483648 bytes); the editor holds at most 2.0 GB (2147483647 bytes)";
    }

    void tooLargeFilesAreRefusedBeforeAnyMemoryIsTaken()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, textLimit);
        QFETCH(qint64, memory);
        QFETCH(QString, refusal);
        Fixture f;
        f.withPreviousDocument();
        const Fixture::State before = f.state();
        const QString file = f.path("big.a68");
        makeSparse(file, size);
        f.doc.setLoadLimits({textLimit, memory});
        QCOMPARE(f.refusedOpen(file), quotedNative(file) + " is too large to open: " + refusal);
        // Meaningful because withPreviousDocument set the count back to 0: a single step would
        // mean that loading had begun.
        QCOMPARE(f.progressSteps, 0);
        QCOMPARE(f.state(), before);

        // The same through the file layer: nothing read, no room asked for.
        bool opened = false;
        qint64 read = 0;
        // Calls the reader directly, without a Document or a progress object, with callbacks that
        // record whether a piece or the opening was ever reported.
        QVERIFY_THROWS_EXCEPTION(
            CommandError, readDocumentFile(
                              file, [&](QByteArrayView piece) { read += piece.size(); }, nullptr,
                              [&](qint64) { opened = true; }, {textLimit, memory}));
        QVERIFY(!opened);
        QCOMPARE(read, 0);
    }

    void aFileWithinTheLimitsLoads()
    {
        Fixture f;
        f.withPreviousDocument();
        const QByteArray text = crlfLines(1 << 20);
        QVERIFY(writeFile(f.path("fits.a68"), text));
        // The file is exactly as large as the text limit, so this also pins the limit as inclusive
        // for a real load; 64 MB leaves ample room for the memory check.
        f.doc.setLoadLimits({1 << 20, 64 << 20});
        f.dialogs.answers.push_back(ModalResult::No);
        f.dialogs.files.push_back(f.path("fits.a68"));
        f.doc.Open();
        // The two bytes less are the final CR LF, which the editor's text doesn't keep.
        QCOMPARE(f.editor.byteLength(), text.size() - 2);
        QCOMPARE(f.doc.FileNameWithPath(), f.path("fits.a68"));
    }

    // The file layer on its own opens none of these either, and never waits.
    void theFileLayerOpensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("target");  // what the name links to; empty: a named pipe
        QTest::newRow("named pipe") << QString();
        QTest::newRow("link to /dev/zero") << "/dev/zero";
        QTest::newRow("link to a folder") << "/";
    }

    void theFileLayerOpensOnlyRegularFiles()
    {
        QFETCH(QString, target);
        // As above, a blocking open must hold up only a child process.
        if (!inChildProcess())
            return;
        QTemporaryDir dir;
        const QString file = dir.filePath("x.a68");
        if (target.isEmpty())
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(target, file));
        try {
            const Watchdog watchdog(1s, "readDocumentFile");
            readDocumentFile(file, [](QByteArrayView) {});
            // Reached only if the call returns normally, which none of the rows may do.
            QFAIL("no error");
        } catch (const CommandError& e) {
            // At this level the message is the same for each kind of target; the wording that
            // names the kind is seen only when opening through Document.
            QCOMPARE(e.message(), "Unable to open file " + quotedNative(file));
        }
    }
};

// Unlike the settings tests these need the full application object, because Fixture builds a real
// editor.
QTEST_MAIN(TestSpecialFiles)
#include "tst_specialfiles.moc"

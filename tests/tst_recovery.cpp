// Recovery copies in the document layer: when a copy is due, the copy's
// format and what makes one unreadable, telling a running writer from a
// gone one, the writer thread, the keeper fed by a real editor and
// Document, and the offer at start with scripted answers.
#include "core/progress.h"
#include "document/document.h"
#include "document/recovery.h"
#include "document/recoveryoffer.h"
#include "document/recoverytiming.h"
#include "document/recoverywriter.h"
#include "editor/sourceeditor.h"
#include "fakedialogs.h"
#include "recoveryutil.h"
#include "text/lineends.h"

#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <ctime>
#include <mutex>

// Exercises recovery copies from the bottom up: first the delay arithmetic on made-up times, then
// files written and read back, then the writer thread, and last a real editor and Document inside
// a Desk. In the Desk tests typed text goes from the editor through the Document's Recovery to the
// writer, and the tests poll the file on disk until it has the expected bytes. The offer tests
// plant files that look left behind by a gone process, queue the answers to the questions, and
// then compare the dialogs shown, the editor and the folder. Answers and file names have to be
// queued before the call that asks for them.
Q_DECLARE_METATYPE(ModalResult)

namespace {

// The default time of planted and snapshot copies. It is in UTC, and the expected questions spell
// it as 2024-05-01 09:30, which holds because initTestCase() sets the local zone to UTC as well.
const QDateTime Morning(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);

// A document with a real editor that keeps copies in a state folder of its
// own, with short delays.
// Notes the steps a long restore reports, and asks it to stop at one of
// them (0: never).
struct StepProgress : Progress {
    // Holds a reference to the caller's list, so the steps can still be read after the progress
    // object is gone; the list has to outlive it.
    StepProgress(QList<qint64>& steps, int cancelAt) : steps(steps), cancelAt(cancelAt) {}
    void advance(qint64 done, qint64) override { steps << done; }
    // Counts the steps reported so far: with cancelAt 1 this turns true right after the first
    // advance() and stays true, so the work stops with one step in the list.
    bool cancelled() const override { return cancelAt > 0 && steps.size() >= cancelAt; }
    QList<qint64>& steps;
    int cancelAt;
};

// Member order matters here: members are destroyed in reverse, so doc goes first, while the
// editor, the dialogs and the lists its hooks write to still exist, and the temporary folder goes
// last.
struct Desk {
    QTemporaryDir dir;
    SourceEditor editor;
    FakeDialogs dialogs;
    QStringList notices;
    // What the document's long work showed.
    QStringList progressLabels;
    QList<qint64> progressSteps;
    // Read when a progress is made, not when the Desk is built, so a test can change it between
    // two restores.
    int cancelAtStep = 0;
    Document doc{editor, dialogs,
                 Document::Hooks{[](const QString&) {}, [] {}, [] {},
                                 [this](const QString& label) {
                                     // Labels add up over the life of the Desk; a test that
                                     // compares them exactly clears the list just before the work
                                     // it looks at.
                                     progressLabels << label;
                                     return std::make_unique<StepProgress>(progressSteps, cancelAtStep);
                                 },
                                 {}}};

    Desk()
    {
        // The window is cleared before the Recovery is attached, so this first clearing happens
        // while the document has not yet been given one.
        doc.ClearEditWin();
        // The delays are 20 ms after a change and 100 ms at the longest, short enough for the
        // tests to wait for real copies.
        doc.setRecovery(std::make_unique<Recovery>(
            doc, RecoveryOptions{startFolder(), path("state"), RecoveryTiming::Delays{20, 100},
                                 [this](const QString& text) { notices << text; }}));
    }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    QString startFolder() const { return path("ide"); }
    Recovery& recovery() { return *doc.recovery(); }
    QString folder() { return recovery().folder(); }
    QString ownCopy() { return recovery().copyPath(); }
    void type(const QByteArray& text)
    {
        // Scintilla's ADDTEXT inserts at the caret, so the caret goes to the end first. Without
        // that, text typed after an Open could land in front of the loaded text.
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, text.size(), text.constData());
    }
    // A document opened from disk, saved, then changed by typing.
    QString namedAndTyped(const QString& name, const QByteArray& typed)
    {
        // The editor holds this as "old", without the last line end. Typing "typed" therefore
        // gives "oldtyped", and typing "\r\nx" gives a second line; the copy on disk gets the
        // closing line end back.
        writeFile(path(name), "old\r\n");
        // Queued for the file dialog that Open() shows. If the document already has unsaved
        // changes, the caller must also queue an answer to the save question.
        dialogs.files.push_back(path(name));
        doc.Open();
        doc.DoSaveFile();
        // Typed after the save, so the modified flag and the undo step belong to this text alone,
        // and one undo leads back to the saved state.
        type(typed);
        return path(name);
    }
    // Lets the writer finish and its news reach this thread.
    void settle()
    {
        // The writer has to be idle first: its news is delivered through this thread's events, and
        // processing them earlier could miss the last one. Neither step waits out the delay before
        // a copy is due, so a copy of fresh typing may still be to come.
        recovery().writer().waitUntilIdle();
        QCoreApplication::processEvents();
    }
    // "mine.a68" opened, saved and typed into; waits for its copy to hold
    // the typing, which the caller checks.
    QString mineTyped()
    {
        const QString file = namedAndTyped("mine.a68", "typed");
        // This alone may return before the copy is due, which is why the wait for the bytes
        // follows. The result of that wait is dropped, so callers compare the copy themselves and
        // fail in their own body.
        settle();
        (void)QTest::qWaitFor([this] { return copyBytes(ownCopy()) == "oldtyped\r\n"; });
        return file;
    }
    // What mineTyped() left is there as it was: the text, its name, the
    // modified flag, undo, and the text's own copy.
    void checkMineKept(const QString& file)
    {
        // A failing QCOMPARE or QVERIFY returns from this helper only; the calling test is marked
        // as failed but runs on.
        QCOMPARE(editor.bytes(), QByteArrayView("oldtyped"));
        QCOMPARE(doc.FileNameWithPath(), file);
        QVERIFY(editor.isDocumentModified());
        QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_CANUNDO));
        // Gives a removal that was queued by mistake time to happen, so that the next comparison
        // would notice it.
        settle();
        QCOMPARE(copyBytes(ownCopy()), QByteArray("oldtyped\r\n"));
    }
    // Puts a copy where this Desk's own offer looks, with the same start folder and a writer that
    // no longer runs. Those conditions make it one to ask about; the tests that need a copy passed
    // by call plantCopy() directly.
    QString plant(const QString& name, const QString& documentPath, const QByteArray& fileBytes,
                  const QDateTime& time = Morning)
    {
        return plantCopy(folder(), name, documentPath, startFolder(), goneWriter(), fileBytes, time);
    }
};

// The outcomes a writer reported, from its thread.
struct Outcomes {
    // Guards both lists, as the writer's thread appends to them while the test's thread may read.
    // Tests take it even after waitUntilIdle().
    std::mutex mutex;
    QList<RecoveryOutcome::Kind> kinds;
    QStringList faults;
    // The returned function keeps a pointer to this object, so an Outcomes must outlive the writer
    // it listens to. The tests declare it before the writer for that reason.
    std::function<void(const RecoveryOutcome&)> hear()
    {
        return [this](const RecoveryOutcome& outcome) {
            const std::lock_guard<std::mutex> lock(mutex);
            kinds << outcome.kind;
            faults << outcome.fault;
        };
    }
};

// The text is in the editor's form, without the closing line end. hasLines separates two cases
// with the same empty bytes: a text with no lines at all, and one with a single empty line.
RecoverySnapshot snapshotOf(QByteArray editorText, bool hasLines = true, const QString& documentPath = {})
{
    RecoverySnapshot s;
    s.header.documentPath = documentPath;
    s.header.startFolder = "/ide";
    s.header.time = Morning;
    s.header.writer = currentProcess();
    // Moved on rather than copied, so a buffer handed in with std::move keeps its memory block.
    // writerKeepsTheSnapshotBuffer() compares addresses and depends on this.
    s.editorText = std::move(editorText);
    s.hasLines = hasLines;
    return s;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of its _data function. Files and documents are made afresh in each run, so the tests share no
// state on disk.
class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The question shows the copy's time in local time.
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again; setting the variable alone need not change a zone
        // that has been loaded already.
        tzset();
    }

    // Events: "c<ms>" a change, "t<ms>" a copy taken, "x" nothing waits any more.
    void timing_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<qint64>("due");  // -1: none
        // Minus one stands for "no copy due", since a column cannot hold an empty optional.
        QTest::newRow("nothing changed") << "" << qint64(-1);
        QTest::newRow("one change: a pause after it") << "c0" << qint64(1000);
        // The last change counts: 1200 + 1000 = 2200, well before the limit of 0 + 5000 set by the
        // first change.
        QTest::newRow("typing with short gaps: a pause after the last") << "c0 c500 c1200" << qint64(2200);
        // A pause after the last change would end at 4500 + 1000 = 5500, but the first change may
        // wait no longer than 0 + 5000, so the earlier time wins.
        QTest::newRow("typing on without a pause: the longest wait after the first")
            << "c0 c900 c1800 c2700 c3600 c4500" << qint64(5000);
        // The pause would end at 2100, but the last copy was taken at 1000 and the next may not
        // come before 1000 + 5000 = 6000.
        QTest::newRow("a change just after a copy waits for the spacing") << "c0 t1000 c1100" << qint64(6000);
        // The spacing ran out at 6000, so the plain pause decides: 9000 + 1000 = 10000.
        QTest::newRow("a change long after a copy: a pause after it") << "c0 t1000 c9000" << qint64(10000);
        QTest::newRow("copy taken: nothing waits") << "c0 t1000" << qint64(-1);
        QTest::newRow("given up: nothing waits") << "c0 x" << qint64(-1);
        // Giving up forgets the waiting change but not the time of the last copy. The change at
        // 1200 would be due at 2200, and the copy at 1000 still holds it back until 6000.
        QTest::newRow("a change after giving up keeps the spacing") << "c0 t1000 c1100 x c1200" << qint64(6000);
    }

    void timing()
    {
        QFETCH(QString, events);
        // The first delay is the pause after a change. The second serves both as the longest wait
        // and as the least distance between two copies.
        RecoveryTiming timing(RecoveryTiming::Delays{1000, 5000});
        for (const QString& event : events.split(' ', Qt::SkipEmptyParts)) {
            // For "x" nothing follows the letter, so this gives 0, which the clear() branch does
            // not use.
            const qint64 at = event.mid(1).toLongLong();
            if (event[0] == 'c')
                timing.changed(at);
            else if (event[0] == 't')
                timing.taken(at);
            else
                timing.clear();
        }
        // QTEST compares with the column of the current row, and the types have to match: due()
        // holds a qint64, as the column does.
        QTEST(timing.due().value_or(-1), "due");
    }

    // Bursts of typing with pauses of every length, copies taken when due:
    // every change is in a copy at most the longest delay after it, and no
    // two copies come closer than that.
    void timingKeepsEveryChangeWithinTheLongestDelay()
    {
        const RecoveryTiming::Delays delays{1000, 5000};
        RecoveryTiming timing(delays);
        // A fixed seed gives the same sequence of changes in each run, so a failure can be
        // repeated.
        QRandomGenerator random(13);
        QList<qint64> changes, copies;
        qint64 nextChange = 0;
        // Simulated time, one millisecond for each turn: two minutes of typing without any real
        // waiting.
        for (qint64 now = 0; now < 120000; ++now) {
            // The change comes before the check for a due copy, so a change in the same
            // millisecond as a copy counts as being in it. The search below relies on that by
            // accepting a copy whose time equals the change's.
            if (now == nextChange) {
                timing.changed(now);
                changes << now;
                // About one gap in ten is 200 to 2999 ms, the others 20 to 299, as the upper bound
                // is left out. Some gaps thus outlast the pause of 1000 ms and others do not, so
                // both limits come into play.
                nextChange = now + (random.bounded(10) == 0 ? random.bounded(200, 3000) : random.bounded(20, 300));
            }
            if (timing.due() && *timing.due() <= now) {
                timing.taken(now);
                copies << now;
            }
        }
        // Keeps the loops below from passing on an empty list. Copies at least 5000 ms apart in
        // 120000 ms make 24 at most, so more than 10 is well within reach.
        QVERIFY(copies.size() > 10);
        for (int i = 1; i < copies.size(); ++i)
            QVERIFY2(copies[i] - copies[i - 1] >= delays.longest, qPrintable(QString::number(copies[i])));
        // Finds the first copy at or after each change. Both lists are in rising order, so the
        // index never has to go back.
        int next = 0;
        for (qint64 change : changes) {
            while (next < copies.size() && copies[next] < change)
                ++next;
            if (next == copies.size())
                break;  // after the last copy: the run ended first
            QVERIFY2(copies[next] - change <= delays.longest, qPrintable(QString::number(change)));
        }
    }

    void copyRoundTrip_data()
    {
        QTest::addColumn<QString>("documentPath");
        QTest::addColumn<QByteArray>("editorText");
        QTest::addColumn<bool>("hasLines");
        QTest::newRow("named") << "/home/u/prog.a68" << QByteArray("BEGIN\r\n  print(1)\r\nEND") << true;
        QTest::newRow("a path with a line break, a percent sign and spaces")
            << "/tmp/a b%20\nc=d.a68" << QByteArray("x") << true;
        QTest::newRow("a path that is not UTF-8") << QFile::decodeName("/tmp/\xff\xfe.a68") << QByteArray("x") << true;
        QTest::newRow("unnamed") << "" << QByteArray("print(2)") << true;
        // This row and the next have the same bytes and differ in hasLines alone, which a check of
        // the text's length could not tell apart.
        QTest::newRow("no lines at all") << "" << QByteArray() << false;
        QTest::newRow("one empty line") << "" << QByteArray() << true;
        QTest::newRow("lone line ends inside") << "" << QByteArray("a\nb\rc") << true;
        // The length is given because the text starts with a NUL byte; without it the array would
        // end up empty.
        QTest::newRow("NUL and invalid UTF-8") << "" << QByteArray("\0\xff\r\n\xfe", 5) << true;
    }

    void copyRoundTrip()
    {
        QFETCH(QString, documentPath);
        QFETCH(QByteArray, editorText);
        QFETCH(bool, hasLines);
        QTemporaryDir dir;
        // The folder "r" does not exist yet, so the round trip also needs the writer to create it.
        const QString path = dir.filePath("r/copy.recovery");
        {
            // The block ends the writer before the file is read. There is no waitUntilIdle() here,
            // so the test depends on the destructor finishing a write that was asked for.
            RecoveryWriter writer(path, {});
            writer.write(snapshotOf(editorText, hasLines, documentPath));
        }
        const RecoveryFile copy = readRecoveryFile(path);
        // Compared first, because the header fields mean little once the reader has found a fault.
        QCOMPARE(copy.fault, QString());
        QCOMPARE(copy.header.documentPath, documentPath);
        QCOMPARE(copy.header.startFolder, QString("/ide"));
        QCOMPARE(copy.header.time, Morning);
        QCOMPARE(copy.header.writer, currentProcess());
        // Exactly what Save writes.
        QCOMPARE(copyBytes(path), fileBytesFromEditor(editorText, hasLines));
    }

    void unreadableCopies_data()
    {
        RecoveryHeader h;
        h.documentPath = "/w/a.a68";
        h.startFolder = "/ide";
        h.time = Morning;
        h.writer = ProcessIdentity{42, "boot", 7};
        h.size = 5;
        // A valid header for a text of five bytes. The damaged rows change one thing in it, so the
        // fault they expect has a single cause. Should a replace below find nothing to change, the
        // file stays whole and its row fails for lack of a fault.
        const QByteArray header = encodeRecoveryHeader(h);
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fault");
        QTest::newRow("a whole copy") << header + "12345" << "";
        QTest::newRow("an empty file") << QByteArray() << "not a recovery copy";
        QTest::newRow("another program's file") << QByteArray("BEGIN print(1) END") << "not a recovery copy";
        // replace() changes the array it is called on, so these rows work on a copy and leave the
        // shared header as it is.
        QTest::newRow("a later format") << QByteArray(header).replace("copy 1", "copy 2") + "12345"
                                        << "a format this version does not know";
        // Taking away the last byte is enough: the end of the header is no longer found, which is
        // a different fault from a text that is cut short.
        QTest::newRow("a header without its end") << header.left(header.size() - 1) << "a header without its end";
        // The first line break ends the format line and the second closes the header at once, so
        // no key line stands between them.
        QTest::newRow("an empty header") << QByteArray(RecoveryFormatLine) + "\n\n12345" << "an empty header";
        QTest::newRow("no size") << QByteArray(header).replace("size=5\n", "") + "12345" << "no size in the header";
        QTest::newRow("a size that is not a number")
            << QByteArray(header).replace("size=5", "size=five") + "12345" << "a number that is not one";
        QTest::newRow("a time that is not one")
            << QByteArray(header).replace("time=2024", "time=x2024") + "12345" << "a time that is not one";
        QTest::newRow("a line without a key") << QByteArray(header).replace("pid=", "pid ") + "12345"
                                              << "a header line without a key";
        // Three bytes where the header says five; the next row has seven. The size must match
        // exactly, so extra bytes are a fault too.
        QTest::newRow("cut short") << header + "123" << "cut short";
        QTest::newRow("longer than its header says") << header + "1234567" << "longer than its header says";
    }

    void unreadableCopies()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("c.recovery"), file));
        QTEST(readRecoveryFile(dir.filePath("c.recovery")).fault, "fault");
    }

    void writerIdentity()
    {
#ifndef Q_OS_LINUX
        // QSKIP leaves the function, so nothing below runs on other systems.
        QSKIP("boot ids and start times come from Linux's /proc");
#endif
        const ProcessIdentity self = currentProcess();
        QVERIFY(isRunning(self));
        QVERIFY(self.startTicks > 0);
        QVERIFY(!self.bootId.isEmpty());

        OtherProcess other;
        QVERIFY(other.identity().pid > 0);
        QVERIFY(isRunning(other.identity()));
        // The process stays alive while one field at a time is altered. A match on the pid alone
        // would call both altered identities running.
        ProcessIdentity otherBoot = other.identity();
        otherBoot.bootId = "an earlier boot";
        QVERIFY(!isRunning(otherBoot));
        ProcessIdentity reusedPid = other.identity();
        // A pid can be given to a new process after the old one ends. The start time tells them
        // apart, and here a difference of one tick has to be enough.
        reusedPid.startTicks += 1;
        QVERIFY(!isRunning(reusedPid));
        other.end();
        QVERIFY(!isRunning(other.identity()));
    }

    // Snapshots that come while one is written wait; only the newest of
    // them is written.
    void writerWritesTheNewestSnapshot()
    {
        QTemporaryDir dir;
        Outcomes outcomes;
        const QString path = dir.filePath("copy.recovery");
        RecoveryWriter writer(path, outcomes.hear());
        QList<RecoverySnapshot> snapshots;
        // Each text is its number followed by 2 MiB of "x", large enough that writing takes longer
        // than handing over the next one. The texts are built beforehand so that the calls below
        // follow each other closely.
        for (int i = 0; i < 20; ++i)
            snapshots << snapshotOf(QByteArray::number(i) + QByteArray(2 << 20, 'x'));
        for (RecoverySnapshot& s : snapshots)
            writer.write(std::move(s));
        writer.waitUntilIdle();
        // The last snapshot is number 19, so its text starts with "19x" whichever of the earlier
        // ones were passed over.
        QVERIFY(copyBytes(path).startsWith("19x"));
        // Declared after the writer, so the mutex is released before the writer is destroyed.
        const std::lock_guard<std::mutex> lock(outcomes.mutex);
        // A snapshot replaced while it waited gives no outcome of its own, so fewer than 20
        // outcomes show that some were passed over.
        QVERIFY2(outcomes.kinds.size() < snapshots.size(), qPrintable(QString::number(outcomes.kinds.size())));
        QVERIFY(!outcomes.kinds.contains(RecoveryOutcome::Kind::Failed));
    }

    // A removal stops a write under way and leaves nothing behind.
    void writerRemovalStopsAWrite()
    {
        QTemporaryDir dir;
        Outcomes outcomes;
        const QString path = dir.filePath("copy.recovery");
        RecoveryWriter writer(path, outcomes.hear());
        writer.write(snapshotOf("small"));
        writer.waitUntilIdle();
        QCOMPARE(copyBytes(path), QByteArray("small\r\n"));
        // 64 MiB keeps the writer busy long enough for the removal to arrive before the write is
        // done.
        writer.write(snapshotOf(QByteArray(64 << 20, 'x')));
        writer.remove();
        writer.waitUntilIdle();
        QCOMPARE(copyBytes(path), QByteArray("<missing>"));
        // Hidden entries are listed too, so a half-written temporary file would show up as well as
        // the copy itself.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        const std::lock_guard<std::mutex> lock(outcomes.mutex);
        QCOMPARE(outcomes.kinds.first(), RecoveryOutcome::Kind::Written);
        QCOMPARE(outcomes.kinds.last(), RecoveryOutcome::Kind::Removed);
        // The one Written belongs to "small"; the stopped write must not report itself as done.
        QCOMPARE(outcomes.kinds.count(RecoveryOutcome::Kind::Written), 1);
    }

    // The memory a snapshot is copied into is made on the writer's thread
    // and kept from one snapshot to the next; a removal lets it go.
    void writerKeepsTheSnapshotBuffer()
    {
        QTemporaryDir dir;
        RecoveryWriter writer(dir.filePath("copy.recovery"), {});
        // Nothing has been prepared yet. A null array tells the caller that there is no buffer,
        // and asking does not wait for one.
        QVERIFY(writer.takeBuffer(1).isNull());
        writer.prepare(100000);
        QByteArray buffer;
        // QTRY_VERIFY evaluates its expression more than once. The writer has one buffer to give,
        // so the lambda keeps the first one it gets; asking again would return null and lose it.
        const auto taken = [&] {
            if (buffer.isNull())
                buffer = writer.takeBuffer(100000);
            return !buffer.isNull();
        };
        QTRY_VERIFY(taken());
        QVERIFY(buffer.size() >= 100000);
        QVERIFY(writer.takeBuffer(1).isNull());  // one buffer, now the caller's
        const char* memory = buffer.constData();
        // Shrinking keeps the memory block, as this array is its sole owner, so the address noted
        // above stays valid for the comparison further down.
        buffer.resize(5);
        std::memcpy(buffer.data(), "hello", 5);
        writer.write(snapshotOf(std::move(buffer)));
        writer.waitUntilIdle();
        QCOMPARE(copyBytes(dir.filePath("copy.recovery")), QByteArray("hello\r\n"));
        // Back for the next snapshot, whole; none other was made meanwhile.
        buffer = writer.takeBuffer(100000);
        // The same address shows that the block came back from the writer instead of a new one
        // being made.
        QVERIFY(buffer.constData() == memory);
        writer.write(snapshotOf(std::move(buffer)));
        // Follows the write without a pause, so the buffer has to be let go whether or not that
        // write had begun.
        writer.remove();
        writer.waitUntilIdle();
        QVERIFY(writer.takeBuffer(1).isNull());
    }

    // A copy restored at start goes once its text is in this process's
    // copy, and not before.
    void writerRemovesReplacedCopiesOnlyOnceWritten()
    {
        QTemporaryDir dir;
        const QString restored = plantCopy(dir.filePath("r"), "old", "", "/ide", goneWriter(), "text\r\n");
        // Takes the lock on the old copy and passes it on with the path, as a restore has to. The
        // writer then owns the lock, and the list can be moved but not copied.
        const auto adopted = [&] {
            std::vector<AdoptedCopy> copies;
            auto lock = std::make_unique<QLockFile>(restored + ".lock");
            lock->tryLock(0);
            copies.push_back(AdoptedCopy{restored, std::move(lock)});
            return copies;
        };
        {
            // A file where the folder should be: nothing can be written.
            QVERIFY(writeFile(dir.filePath("blocked"), "x"));
            Outcomes outcomes;
            // "blocked" is a plain file, so no folder can be made below it and the write fails
            // before there is a copy.
            RecoveryWriter writer(dir.filePath("blocked/r/copy.recovery"), outcomes.hear());
            writer.write(snapshotOf("text"), adopted());
            writer.waitUntilIdle();
            const std::lock_guard<std::mutex> lock(outcomes.mutex);
            QCOMPARE(outcomes.kinds, QList<RecoveryOutcome::Kind>{RecoveryOutcome::Kind::Failed});
            QVERIFY(outcomes.faults.first().startsWith("Unable to create file"));
        }
        // The failed write left the restored copy as the one place that holds the text, so it must
        // still be there.
        QCOMPARE(copyBytes(restored), QByteArray("text\r\n"));
        QVERIFY(!QFile::exists(restored + ".lock"));  // let go with the writer
        {
            RecoveryWriter writer(dir.filePath("r/copy.recovery"), {});
            writer.write(snapshotOf("text"), adopted());
            writer.waitUntilIdle();
            // The new copy has the text first; the old file and its lock may go after that.
            QCOMPARE(copyBytes(dir.filePath("r/copy.recovery")), QByteArray("text\r\n"));
            QCOMPARE(copyBytes(restored), QByteArray("<missing>"));
            QVERIFY(!QFile::exists(restored + ".lock"));
        }
    }

    void keeperWritesACopyAfterAPause()
    {
        Desk d;
        d.type("BEGIN");
        // Polled, because the copy comes after the pause and from another thread. The line end at
        // the close is added as a save would add it.
        QTRY_COMPARE(copyBytes(d.ownCopy()), QByteArray("BEGIN\r\n"));
        const RecoveryFile copy = readRecoveryFile(d.ownCopy());
        QCOMPARE(copy.header.documentPath, QString());
        QCOMPARE(copy.header.startFolder, d.startFolder());
        QCOMPARE(copy.header.writer, currentProcess());
        // A minute of slack covers a slow run, while still catching a time written in the wrong
        // zone.
        QVERIFY(qAbs(copy.header.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QVERIFY(d.ownCopy().startsWith(d.path("state/recovery/")));

        // Later changes reach the copy, named now.
        d.dialogs.answers.push_back(ModalResult::No);
        // Opening the file asks about the unsaved "BEGIN" first, and the No queued above answers
        // that.
        const QString named = d.namedAndTyped("a.a68", "\r\nmore");
        QTRY_COMPARE(copyBytes(d.ownCopy()), QByteArray("old\r\nmore\r\n"));
        QCOMPARE(readRecoveryFile(d.ownCopy()).header.documentPath, named);
        QCOMPARE(d.notices, QStringList());
    }

    void keeperRemovesTheCopy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::newRow("saved") << "saved" << false;
        // No alone replaces nothing: the text may stay (an Open cancelled
        // after it), and so does its copy until something replaces it.
        QTest::newRow("close question answered No, nothing replaced") << "no" << true;
        QTest::newRow("close question answered Cancel") << "cancel" << true;
        QTest::newRow("new program, changes given up") << "new" << false;
        QTest::newRow("open another, changes given up") << "open" << false;
        QTest::newRow("undone back to the saved text") << "undo" << false;
    }

    void keeperRemovesTheCopy()
    {
        QFETCH(QString, how);
        QFETCH(bool, kept);
        Desk d;
        const QString file = d.namedAndTyped("a.a68", "\r\nx");
        // The copy has to exist before the action; otherwise the wait for "<missing>" below could
        // pass without a removal.
        QTRY_COMPARE(copyBytes(d.ownCopy()), QByteArray("old\r\nx\r\n"));
        if (how == "saved") {
            d.doc.DoSaveFile();
        } else if (how == "no" || how == "cancel") {
            d.dialogs.answers.push_back(how == "no" ? ModalResult::No : ModalResult::Cancel);
            // No lets the document close and Cancel does not, yet the text is still in the editor
            // after both.
            QCOMPARE(d.doc.OkToCloseCurrentDoc(), how == "no");
        } else if (how == "new") {
            d.dialogs.answers.push_back(ModalResult::No);
            d.doc.NewProgram();
        } else if (how == "open") {
            QVERIFY(writeFile(d.path("b.a68"), "b\n"));
            d.dialogs.answers.push_back(ModalResult::No);
            d.dialogs.files.push_back(d.path("b.a68"));
            d.doc.Open();
        } else {
            d.editor.undo();
            QVERIFY(!d.editor.isDocumentModified());
        }
        if (kept) {
            // Polling would prove nothing here, as the bytes are right from the start. Settling
            // first gives a mistaken removal the chance to happen.
            d.settle();
            QCOMPARE(copyBytes(d.ownCopy()), QByteArray("old\r\nx\r\n"));
        } else {
            QTRY_COMPARE(copyBytes(d.ownCopy()), QByteArray("<missing>"));
        }
        // The file on disk changes only through the save; the other ways leave it as it was when
        // it was opened.
        QCOMPARE(readAll(file), QByteArray(how == "saved" ? "old\r\nx\r\n" : "old\r\n"));
    }

    // The pretty printer's text replaces the editor's without an edit.
    void loadedTextIsKept()
    {
        Desk d;
        QVERIFY(writeFile(d.path("p.f"), "BEGIN\n  SKIP\nEND\n"));
        d.doc.LoadText(d.path("p.f"));
        // The file's single line feeds come out as CR LF, and nothing was typed: loading alone has
        // to make a copy due.
        QTRY_COMPARE(copyBytes(d.ownCopy()), QByteArray("BEGIN\r\n  SKIP\r\nEND\r\n"));
    }

    void offerAnswers_data()
    {
        QTest::addColumn<ModalResult>("answer");
        QTest::addColumn<bool>("named");
        QTest::newRow("Yes, named") << ModalResult::Yes << true;
        QTest::newRow("Yes, unnamed") << ModalResult::Yes << false;
        QTest::newRow("No, named") << ModalResult::No << true;
        QTest::newRow("Cancel, unnamed") << ModalResult::Cancel << false;
    }

    void offerAnswers()
    {
        QFETCH(ModalResult, answer);
        QFETCH(bool, named);
        Desk d;
        const QString file = d.path("my prog.a68");
        QVERIFY(writeFile(file, "old\r\n"));
        const QString copy = d.plant("copy-1-1", named ? file : QString(), "new\r\nmore\r\n");
        d.dialogs.answers.push_back(answer);
        offerRecoveredCopies(d.doc, d.dialogs);

        const QString name = named ? "my prog.a68" : "Untitled";
        // texts() covers the dialogs of both kinds, so comparing the whole list also shows that no
        // error message appeared beside the question.
        QCOMPARE(d.dialogs.texts(), QStringList{"Unsaved changes to " + name
                                                + " from 2024-05-01 09:30 were recovered.\n\n"
                                                  "Yes: open them as an unsaved document (the file stays as it is).\n"
                                                  "No: delete them for good.\n"
                                                  "Cancel: keep them and ask again at the next start."});
        QCOMPARE(readAll(file), QByteArray("old\r\n"));
        if (answer == ModalResult::Yes) {
            QCOMPARE(d.editor.bytes(), QByteArrayView("new\r\nmore"));
            QCOMPARE(d.doc.FileNameWithPath(), named ? file : QString());
            // The restored text is in no saved file, so it has to count as modified, even right
            // after it was loaded.
            QVERIFY(d.editor.isDocumentModified());
            // The restored copy goes once this process's copy holds its text.
            QTRY_COMPARE(copyBytes(copy), QByteArray("<missing>"));
            QTRY_VERIFY(!QFile::exists(copy + ".lock"));
            QCOMPARE(copyBytes(d.ownCopy()), QByteArray("new\r\nmore\r\n"));
            QCOMPARE(readRecoveryFile(d.ownCopy()).header.documentPath, named ? file : QString());
            QCOMPARE(readAll(file), QByteArray("old\r\n"));
        } else {
            QCOMPARE(d.editor.byteLength(), 0);
            QVERIFY(!d.editor.isDocumentModified());
            QCOMPARE(copyBytes(copy), answer == ModalResult::No ? QByteArray("<missing>") : QByteArray("new\r\nmore\r\n"));
            // After No and Cancel alike the lock must be gone; a copy left locked would be passed
            // by at the next start.
            QVERIFY(!QFile::exists(copy + ".lock"));
        }
    }

    // A large copy is read in pieces, each shown in the progress; a Cancel
    // there keeps the editor's text and the copy, which is offered again.
    void largeRestoreShowsProgressAndCancels_data()
    {
        QTest::addColumn<int>("cancelAt");  // the step of the progress; 0: never
        QTest::newRow("restored") << 0;
        QTest::newRow("cancelled at the first piece") << 1;
        QTest::newRow("cancelled at the last piece") << 3;
    }

    void largeRestoreShowsProgressAndCancels()
    {
        QFETCH(int, cancelAt);
        Desk d;
        const QString file = d.mineTyped();
        QCOMPARE(copyBytes(d.ownCopy()), QByteArray("oldtyped\r\n"));
        // Three of the reader's pieces of 4 MB, the last one short.
        const QByteArray line = "  x := x + 1;\r\n";
        // The line has 15 bytes and 10 MiB holds 699050 of them, which makes 10485750; "end\r\n"
        // brings the text to 10485755 bytes. The pieces therefore end at 4194304, 8388608 and
        // 10485755.
        const QByteArray big = line.repeated((10 << 20) / line.size()) + "end\r\n";
        const QString copy = d.plant("copy-1-1", d.path("big.a68"), big);
        // Opening and saving "mine" may have shown progress of its own, so the lists are emptied
        // before the restore.
        d.progressLabels.clear();
        d.progressSteps.clear();
        d.cancelAtStep = cancelAt;
        d.dialogs.answers = {ModalResult::Yes, ModalResult::No};  // restore it; give "mine" up
        offerRecoveredCopies(d.doc, d.dialogs);

        QCOMPARE(d.progressLabels, QStringList{"Restoring big.a68"});
        const QList<qint64> pieces{4 << 20, 8 << 20, big.size()};
        // The steps stop at the one that was cancelled: cancelAt 1 leaves just the first. With 3
        // the whole text has been read, and the cancel must still count.
        QCOMPARE(d.progressSteps, cancelAt ? pieces.first(cancelAt) : pieces);
        // A cancel is the user's choice, so no message may report it as a failure.
        QVERIFY(d.dialogs.texts("ShowMessage").isEmpty());
        if (!cancelAt) {
            // Two bytes less than the planted text, because the editor does not hold the closing
            // CR LF.
            QCOMPARE(d.editor.byteLength(), big.size() - 2);
            QCOMPARE(d.doc.FileNameWithPath(), d.path("big.a68"));
            QTRY_COMPARE(copyBytes(copy), QByteArray("<missing>"));
            return;
        }
        // The text of "mine" was given up in the question, but the restore never finished, so it
        // must still be there along with its undo step and its copy.
        d.checkMineKept(file);
        QCOMPARE(copyBytes(copy), big);
        QVERIFY(!QFile::exists(copy + ".lock"));
        // Asked again, and restored this time.
        d.cancelAtStep = 0;
        // Assigning replaces the whole queue, so an answer left from the first round cannot reach
        // the wrong question.
        d.dialogs.answers = {ModalResult::Yes, ModalResult::No};
        offerRecoveredCopies(d.doc, d.dialogs);
        QCOMPARE(d.editor.byteLength(), big.size() - 2);
        QTRY_COMPARE(copyBytes(copy), QByteArray("<missing>"));
    }

    // The copy goes bad while its question is open: the restore finds less
    // than the header promised, or nothing at all.
    void failedRestoreKeepsTheEditor_data()
    {
        QTest::addColumn<bool>("vanishes");
        QTest::newRow("removed") << true;
        QTest::newRow("cut short") << false;
    }

    void failedRestoreKeepsTheEditor()
    {
        QFETCH(bool, vanishes);
        Desk d;
        const QString file = d.mineTyped();
        QCOMPARE(copyBytes(d.ownCopy()), QByteArray("oldtyped\r\n"));
        const QString copy = d.plant("copy-1-1", d.path("other.a68"), "restored\r\ntext\r\n");
        // Runs while a dialog is on show: the copy has already been found good enough to ask
        // about, and the answer has not yet been acted on.
        d.dialogs.onShown = [&](const FakeDialogs::Shown& shown) {
            // The question about saving "mine" comes through here too. Without this test the file
            // would be removed or cut a second time.
            if (shown.kind != "MessageDlg" || !shown.text.startsWith("Unsaved changes"))
                return;
            if (vanishes) {
                QVERIFY(QFile::remove(copy));
            } else {
                QFile cut(copy);
                // The size is that of the whole file, header included. The text alone has 16
                // bytes, so 13 are left while the header still promises 16.
                QVERIFY(cut.resize(cut.size() - 3));
            }
        };
        d.dialogs.answers = {ModalResult::Yes, ModalResult::No};  // restore it; give "mine" up
        offerRecoveredCopies(d.doc, d.dialogs);

        // One question is about restoring and the other about giving up "mine", so the damage came
        // to light only after both were answered.
        QCOMPARE(d.dialogs.texts("MessageDlg").size(), 2);
        const QStringList reports = d.dialogs.texts("ShowMessage");
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().startsWith("The recovery copy " + QDir::toNativeSeparators(copy) + " cannot be read"),
                 qPrintable(reports.first()));
        // Not given up after all: the text's own copy stays.
        d.checkMineKept(file);
        QCOMPARE(readAll(file), QByteArray("old\r\n"));
    }

    // Copies of a writer that still runs, or of an IDE started elsewhere,
    // are not this IDE's to offer.
    void offerLeavesOthersCopiesAlone()
    {
        Desk d;
        OtherProcess running;
        const QString live = plantCopy(d.folder(), "copy-2-2", "", d.startFolder(), running.identity(), "live\r\n");
        // Lies in the recovery folder that belongs to another start folder, where this offer has
        // no reason to look.
        const QString elsewhere = plantCopy(recoveryFolder(d.path("state"), d.path("other")), "copy-3-3", "",
                                            d.path("other"), goneWriter(), "other\r\n");
        // Lies in the right folder, but its header names another start folder. The place alone is
        // not enough; the header has to agree.
        const QString misplaced = plantCopy(d.folder(), "copy-4-4", "", d.path("other"), goneWriter(), "other\r\n");
        // Its writer is this very process, which counts as running like any other.
        const QString self = plantCopy(d.folder(), "copy-5-5", "", d.startFolder(), currentProcess(), "self\r\n");
        offerRecoveredCopies(d.doc, d.dialogs);
        QCOMPARE(d.dialogs.texts(), QStringList());
        // Still readable under their old names, so being passed by did not delete, rename or
        // damage them.
        for (const QString& copy : {live, elsewhere, misplaced, self})
            QVERIFY2(readRecoveryFile(copy).fault.isEmpty(), qPrintable(copy));

        // Once its writer has gone, it is offered.
        running.end();
        d.dialogs.answers.push_back(ModalResult::Cancel);
        offerRecoveredCopies(d.doc, d.dialogs);
        // One question for four copies: the end of its writer changes matters for the first copy
        // alone.
        QCOMPARE(d.dialogs.texts().size(), 1);
        QVERIFY(d.dialogs.texts().first().startsWith("Unsaved changes to Untitled"));
    }

    void offerReportsUnreadableCopies()
    {
        Desk d;
        QVERIFY(QDir().mkpath(d.folder()));
        // Named like a real copy, so the offer picks it up and has to find the fault in its
        // contents.
        const QString junk = d.folder() + "/copy-6-6.recovery";
        QVERIFY(writeFile(junk, "junk"));
        const QString good = d.plant("copy-7-7", "", "good\r\n");
        d.dialogs.answers.push_back(ModalResult::Cancel);
        offerRecoveredCopies(d.doc, d.dialogs);
        QCOMPARE(d.dialogs.texts("ShowMessage"),
                 QStringList{"The recovery copy " + QDir::toNativeSeparators(junk)
                             + " cannot be read (not a recovery copy). It is kept as "
                             + QDir::toNativeSeparators(junk) + ".unreadable."});
        // Moved aside with its bytes as they were. The new ending also keeps it out of the next
        // search.
        QCOMPARE(readAll(junk + ".unreadable"), QByteArray("junk"));
        QVERIFY(!QFile::exists(junk));
        QCOMPARE(d.dialogs.texts("MessageDlg").size(), 1);
        QCOMPARE(copyBytes(good), QByteArray("good\r\n"));

        // Reported once: the next start finds only the good copy.
        d.dialogs.clear();
        // The good copy was kept by the Cancel, so it is asked about again and needs another
        // answer.
        d.dialogs.answers.push_back(ModalResult::Cancel);
        offerRecoveredCopies(d.doc, d.dialogs);
        QCOMPARE(d.dialogs.texts("ShowMessage"), QStringList());
        QCOMPARE(d.dialogs.texts("MessageDlg").size(), 1);
    }

    // One question at a time, the oldest copy first; restoring a second
    // copy asks first about the one restored before it.
    void offerAsksOldestFirst()
    {
        Desk d;
        // Both the name and the order of planting would put this copy first. Only sorting by the
        // time in the header puts the older one ahead.
        const QString newer = d.plant("copy-1-1", d.path("newer.a68"), "newer\r\n", Morning.addSecs(60));
        const QString older = d.plant("copy-9-9", d.path("older.a68"), "older\r\n", Morning);
        // The answers follow the order of the questions: restore the older, restore the newer,
        // then do not save the older one that is in the editor by then.
        d.dialogs.answers = {ModalResult::Yes, ModalResult::Yes, ModalResult::No};
        offerRecoveredCopies(d.doc, d.dialogs);
        QCOMPARE(d.dialogs.texts(), (QStringList{
                                        "Unsaved changes to older.a68 from 2024-05-01 09:30 were recovered.\n\nYes: open them as an unsaved document (the file stays as it is).\n"
                                        "No: delete them for good.\nCancel: keep them and ask again at the next start.",
                                        "Unsaved changes to newer.a68 from 2024-05-01 09:31 were recovered.\n\nYes: open them as an unsaved document (the file stays as it is).\n"
                                        "No: delete them for good.\nCancel: keep them and ask again at the next start.",
                                        "Save changes to older.a68?",
                                    }));
        QCOMPARE(d.editor.bytes(), QByteArrayView("newer"));
        QCOMPARE(d.doc.FileNameWithPath(), d.path("newer.a68"));
        QTRY_COMPARE(copyBytes(newer), QByteArray("<missing>"));
        QCOMPARE(copyBytes(older), QByteArray("<missing>"));  // given up by the No
        QTRY_COMPARE(copyBytes(d.ownCopy()), QByteArray("newer\r\n"));
        // Neither document existed on disk, and restoring a copy must not create its file.
        QVERIFY(!QFile::exists(d.path("older.a68")) && !QFile::exists(d.path("newer.a68")));
    }

    // Two IDEs started in the same folder at once: the one that locked a
    // copy asks about it; the other passes it by.
    void offerPassesACopyAnotherIdeIsAsking()
    {
        Desk d;
        const QString copy = d.plant("copy-1-1", "", "text\r\n");
        {
            QLockFile other(copy + ".lock");
            // QLockFile refuses a second lock on the same file even within one process, so this
            // object can stand in for another IDE.
            QVERIFY(other.tryLock(0));
            offerRecoveredCopies(d.doc, d.dialogs);
            QCOMPARE(d.dialogs.texts(), QStringList());
        }
        // The end of the block released the lock, so the same copy is now free to be asked about.
        d.dialogs.answers.push_back(ModalResult::No);
        offerRecoveredCopies(d.doc, d.dialogs);
        QCOMPARE(d.dialogs.texts().size(), 1);
        QCOMPARE(copyBytes(copy), QByteArray("<missing>"));
    }
};

// Sets up the application object that the editor widget and the event loop need. The moc include
// below is there because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"

// The document file format: file bytes to editor text and back.
#include "asuser.h"
#include "core/commanderror.h"
#include "core/progress.h"
#include "document/documentfile.h"
#include "savedbytes.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Carries hasLines across along with the bytes, because the bytes alone are ambiguous: an empty
// file and a file holding one line end both read as empty text, and only the flag decides whether
// nothing or a CR LF is written back.
QByteArray roundTrip(const QByteArray& file)
{
    const EditorText text = editorTextFromFile(file);
    return fileBytesFromEditor(text.bytes, text.hasLines);
}

// The message writeDocumentFile throws for `editor` at `path`, or none.
QString writeError(const QString& path, const QByteArray& editor)
{
    // Only CommandError becomes a returned message; another exception type would go on to the
    // caller. An empty string therefore means that the write went through.
    try {
        writeDocumentFile(path, editor, true);
    } catch (const CommandError& e) {
        return e.message();
    }
    return QString();
}

#ifdef Q_OS_LINUX
// writeError with the file size limit at 4096 bytes, as on a full disk.
QString writeErrorPastSizeLimit(const QString& path, const QByteArray& editor)
{
    // The limit belongs to the whole process, so it is put back before the caller's checks run.
    // Since writeError turns the CommandError into a return value, the two restoring calls below
    // run after a failed write too.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary user
    // raise the soft one again afterwards.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
    // with an error code instead, so this must come before the limit is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const QString error = writeError(path, editor);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return error;
}
#endif

}  // namespace

// The in-memory conversions are checked against literal rows by reading() and writing(). Other
// tests then use those same conversions to work out what the file layer should give, so when
// several fail at once, look at these two first.
class TestDocumentFile : public QObject {
    Q_OBJECT

private slots:
    // The rule behind the rows: CR LF, lone LF and lone CR each count as one line end, lines are
    // joined by CR LF in the editor, and the last line end is dropped. "\n\na\n\n" is the four
    // lines "", "", "a", "", hence "\r\n\r\na\r\n". A missing final line end leaves no trace:
    // "a\nb" and "a\nb\n" give the same text.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("editor");
        QTest::addColumn<bool>("hasLines");

        QTest::newRow("empty file: no lines") << QByteArray() << QByteArray() << false;
        QTest::newRow("one line end: one empty line") << QByteArray("\n") << QByteArray() << true;
        QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb") << true;
        QTest::newRow("LF lines") << QByteArray("a\nb\n") << QByteArray("a\r\nb") << true;
        QTest::newRow("CR lines") << QByteArray("a\rb\r") << QByteArray("a\r\nb") << true;
        QTest::newRow("no final line end") << QByteArray("a\nb") << QByteArray("a\r\nb") << true;
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd") << true;
        QTest::newRow("empty lines kept") << QByteArray("\n\na\n\n") << QByteArray("\r\n\r\na\r\n") << true;
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb") << true;
        // The length is given because the bytes hold a NUL, at which the constructor would
        // otherwise stop. With no line end among them, they must come through unchanged.
        QTest::newRow("bytes as they are") << QByteArray("\xef\xbb\xbf\xff\x00z\x1a", 7)
                                           << QByteArray("\xef\xbb\xbf\xff\x00z\x1a", 7) << true;
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        const EditorText text = editorTextFromFile(file);
        QTEST(text.bytes, "editor");
        QTEST(text.hasLines, "hasLines");
    }

    void readingInPiecesMatchesReadingWhole()
    {
        // A CR LF split across two pieces must stay one line end.
        const QByteArray file("ab\r\ncd\r\r\n\nef\r");
        // Both ends are included, so an empty first piece and an empty second piece are tried as
        // well. A cut at 3 gives "ab\r" and then "\ncd...", the split pair.
        for (qsizetype cut = 0; cut <= file.size(); ++cut) {
            // The normalizer remembers line end state between feeds, so each cut needs a new one.
            // The output is compared straight after the second feed, with no closing call.
            LineEndNormalizer n;
            QByteArray out;
            n.feed(QByteArrayView(file).first(cut), out);
            n.feed(QByteArrayView(file).sliced(cut), out);
            QCOMPARE(out, editorTextFromFile(file).bytes);
        }
    }

    // Saving goes through the text in parts: a CR LF must not be cut in two,
    // nor a lone CR or LF be missed, wherever the parts end.
    void writingInPartsMatchesWritingWhole()
    {
        const QByteArray text("ab\r\ncd\r\r\n\nef\r\rg\n\r\n");
        for (qsizetype size = 1; size <= text.size(); ++size) {
            QByteArray joined;
            for (qsizetype start = 0; start < text.size();) {
                // The size is a wish, not a promise. With size 1 and start 2, the part begins at
                // the CR of the first CR LF; ending at 3 would turn the pair into two line ends,
                // so the end has to be 4 or more.
                const qsizetype end = partEnd(text, start, size);
                // A part that did not advance would keep this loop running for ever; here it fails
                // the test instead.
                QVERIFY(end > start);
                forEachFilePieceOfPart(QByteArrayView(text).sliced(start, end - start),
                                       [&](QByteArrayView piece) { joined += piece; });
                start = end;
            }
            // The parts carry only the line ends found in the text. The one that closes the last
            // line is added by fileBytesFromEditor when hasLines is true, so it is appended here
            // by hand.
            QCOMPARE(joined + "\r\n", fileBytesFromEditor(text, true));
        }
        // And through the file layer, whose parts are far larger.
        QByteArray big(3 << 20, Qt::Uninitialized);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated. Two of
        // the three characters drawn are CR or LF, which makes pairs and lone ones frequent
        // wherever a part may end.
        QRandomGenerator gen(13);
        for (char& c : big)
            c = "a\r\n"[gen.bounded(3)];
        QTemporaryDir dir;
        writeDocumentFile(dir.filePath("big.a68"), big, true);
        QCOMPARE(readAll(dir.filePath("big.a68")), fileBytesFromEditor(big, true));
    }

    // Each line end of whichever kind is written as CR LF, and one more closes the last line if
    // there are lines. "a\rb\r" is the lines "a", "b" and "", so its file ends in two CR LF.
    void writing_data()
    {
        QTest::addColumn<QByteArray>("editor");
        QTest::addColumn<bool>("hasLines");
        QTest::addColumn<QByteArray>("file");

        QTest::newRow("no lines: empty file") << QByteArray() << false << QByteArray();
        QTest::newRow("one empty line") << QByteArray() << true << QByteArray("\r\n");
        QTest::newRow("last line gets its line end") << QByteArray("a\r\nb") << true << QByteArray("a\r\nb\r\n");
        QTest::newRow("trailing empty line") << QByteArray("a\r\n") << true << QByteArray("a\r\n\r\n");
        QTest::newRow("stray LF written as CR LF") << QByteArray("a\nb") << true << QByteArray("a\r\nb\r\n");
        QTest::newRow("stray CR written as CR LF") << QByteArray("a\rb\r") << true << QByteArray("a\r\nb\r\n\r\n");
        // The 39 bytes are those of the file: 13 and 22 characters, each followed by a CR LF. The
        // editor's text is two bytes shorter.
        QTest::newRow("template: 39 bytes") << QByteArray("#Program:   #\r\nprint (\"hello World\");") << true
                                            << QByteArray("#Program:   #\r\nprint (\"hello World\");\r\n");
    }

    void writing()
    {
        QFETCH(QByteArray, editor);
        QFETCH(bool, hasLines);
        QTEST(fileBytesFromEditor(editor, hasLines), "file");
    }

    void roundTripKeepsEveryByte_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("invalid UTF-8") << QByteArray("\xc3\x28 \xa0\xa1 \xf0\x28\x8c\x28\n");
        QTest::newRow("NUL bytes") << QByteArray("a\0b\n\0\n", 6);
        // The literal is split because B and E are hex digits: written in one piece, they would be
        // read as part of the \xbf escape.
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" "BEGIN SKIP END\r\n");
        QTest::newRow("Ctrl-Z") << QByteArray("x\x1a\r\ny\x1a");
        QTest::newRow("no line end at all") << QByteArray("print(1)");
        QTest::newRow("one line end") << QByteArray("\r");
        QTest::newRow("only line ends") << QByteArray("\n\r\n\r\r");
        QTest::newRow("long line") << QByteArray(3 << 20, 'x') + "\n" + QByteArray(100, 'y');
        QByteArray random(200000, Qt::Uninitialized);
        QRandomGenerator gen(68);
        for (char& c : random)
            c = char(gen.bounded(256));
        QTest::newRow("random bytes") << random;
    }

    // The file does not come back identical where its line ends differ from CR LF or the last one
    // is missing: "a\nb" is saved as "a\r\nb\r\n". The expected bytes therefore come from
    // savedBytes, not from the file itself.
    void roundTripKeepsEveryByte()
    {
        QFETCH(QByteArray, file);
        QCOMPARE(roundTrip(file), savedBytes(file));
    }

    void fileLayerRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.a68");
        // The explicit 6 keeps the NUL and what follows it. The CR in sixth place is followed by a
        // z, so it is a lone CR and must become a line end.
        const QByteArray file = QByteArray("a\nb\0c\r", 6) + QByteArray(9 << 20, 'z');  // spans several reads
        {
            // The block closes the file, and so flushes it, before it is read back by path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        QByteArray editor;
        // Each piece is a view, so it is copied into the editor's bytes within the callback.
        const bool hasLines = readDocumentFile(path, [&](QByteArrayView piece) { editor += piece; });
        QCOMPARE(editor, editorTextFromFile(file).bytes);
        writeDocumentFile(path, editor, hasLines);
        QCOMPARE(readAll(path), savedBytes(file));
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "nothere.a68";
        QTest::newRow("missing folder") << "no/such.a68";
        QTest::newRow("a folder") << ".";
    }

    void openErrors()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Cleaning turns the row "." into the folder's own path, which is the form the message is
        // compared with.
        const QString path = QDir::cleanPath(dir.filePath(name));
        try {
            readDocumentFile(path, [](QByteArrayView) {});
            QFAIL("no error");
        } catch (const CommandError& e) {
            QCOMPARE(e.message(), "Unable to open file \"" + QDir::toNativeSeparators(path) + "\"");
        }
    }

    void writeErrorsLeaveTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("missing folder") << "no/such.a68" << false;
        QTest::newRow("read-only file in a read-only folder") << "x.a68" << true;
    }

    void writeErrorsLeaveTheOldFileWhole()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnlyFolder);
        // Root is not held back by permission bits, so this row proves something only for an
        // ordinary user.
        if (readOnlyFolder && !asOrdinaryUser())
            return;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (readOnlyFolder) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old\r\n");
            old.close();
            // Both ways of saving have to be shut: a read-only file cannot be written in place,
            // and a folder without write permission takes no new file beside it. The folder keeps
            // its execute permission so that the path can still be reached.
            QFile::setPermissions(path, QFileDevice::ReadOwner);
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        try {
            writeDocumentFile(path, "new", true);
            QFAIL("no error");
        } catch (const CommandError& e) {
            QCOMPARE(e.message(), "Unable to create file \"" + QDir::toNativeSeparators(path) + "\"");
        }
        if (readOnlyFolder) {
            QCOMPARE(readAll(path), QByteArray("old\r\n"));
            // Without write permission on the folder, the temporary directory could not delete its
            // contents at the end.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // A write that fails half-way (here: the file size limit, as on a full
    // disk) must leave the old file whole.
    void writeFailingHalfWayKeepsTheOldFile()
    {
#ifdef Q_OS_LINUX
        QTemporaryDir dir;
        const QString path = dir.filePath("big.a68");
        const QByteArray old("BEGIN print (1) END\r\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // 1 MiB against a limit of 4096 bytes makes the write fail after it has begun, not when
        // the file is opened.
        const bool threw = writeErrorPastSizeLimit(path, QByteArray(1 << 20, 'x')) == "Unable to create file \"" + path + "\"";
        QVERIFY(threw);
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"big.a68"});  // no temporary left
#else
        QSKIP("needs a file size limit");
#endif
    }

    // Where the folder takes a new file, the new bytes replace the old file
    // whole: a second name of the old file still holds the old bytes.
    void writeInAWritableFolderReplacesTheFileWhole()
    {
#ifdef Q_OS_LINUX
        QTemporaryDir dir;
        const QString path = dir.filePath("x.a68");
        QVERIFY(writeFile(path, "old\r\n"));
        const QByteArray secondName = QFile::encodeName(dir.filePath("second name"));
        // A hard link is a second name for the same file, so writing in place would show through
        // it. Old bytes under the second name prove that a new file took over the path.
        QCOMPARE(::link(QFile::encodeName(path).constData(), secondName.constData()), 0);
        writeDocumentFile(path, "new", true);
        QCOMPARE(readAll(path), QByteArray("new\r\n"));
        QCOMPARE(readAll(QFile::decodeName(secondName)), QByteArray("old\r\n"));
#else
        QSKIP("needs hard links");
#endif
    }

    // A save with progress frees the file it replaces on a thread of its
    // own: the new bytes are in place, a second name still holds the old,
    // and no descriptor of the program's stays open once it is done.
    void writeWithProgressLeavesNoDescriptor_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("over a file") << "file";
        QTest::newRow("over a second name's file") << "linked";
        QTest::newRow("a new file") << "none";
    }

    void writeWithProgressLeavesNoDescriptor()
    {
#ifdef Q_OS_LINUX
        QFETCH(QString, before);
        struct Quiet : Progress {
            void advance(qint64, qint64) override {}
        } progress;
        QTemporaryDir dir;
        const QString path = dir.filePath("x.a68");
        if (before != "none")
            QVERIFY(writeFile(path, "old\r\n"));
        const QByteArray secondName = QFile::encodeName(dir.filePath("second name"));
        if (before == "linked")
            QCOMPARE(::link(QFile::encodeName(path).constData(), secondName.constData()), 0);
        // Listing the folder opens a descriptor of its own, which is counted both times and so
        // cancels out. QDir::System brings in sockets and pipes, which QDir::Files alone leaves
        // out.
        const auto openDescriptors = [] { return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size(); };
        const qsizetype open = openDescriptors();
        writeDocumentFile(path, "new", true, &progress);
        QCOMPARE(readAll(path), QByteArray("new\r\n"));
        if (before == "linked")
            QCOMPARE(readAll(QFile::decodeName(secondName)), QByteArray("old\r\n"));
        // The old file is freed on another thread, which may still hold it when the save returns,
        // so the count is retried until it falls back to its earlier value.
        QTRY_COMPARE(openDescriptors(), open);
#else
        QSKIP("counts the descriptors in /proc");
#endif
    }

    // A folder the user may not write: no temporary file can be made beside
    // the target, so a writable file is written in place.
    void writeInAReadOnlyFolderWritesTheFileInPlace()
    {
        if (!asOrdinaryUser())
            return;
        QTemporaryDir dir;
        const QString path = dir.filePath("x.a68");
        // The old text is longer than the new one, 19 bytes against 5, so a write in place that
        // did not cut the file short would leave a tail behind.
        QVERIFY(writeFile(path, "a longer old text\r\n"));
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The error is kept and compared only after the folder is writable again: a failed
        // QCOMPARE leaves the function at once, and the temporary directory could then not be
        // removed.
        const QString error = writeError(path, "new");
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(error, QString());
        QCOMPARE(readAll(path), QByteArray("new\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.a68"});
    }

    // Written in place, a write that fails half-way (here: the file size
    // limit, as on a full disk) cannot keep the old bytes; it is reported,
    // so that the document stays unsaved.
    void writeInPlaceFailingHalfWayIsReported()
    {
#ifdef Q_OS_LINUX
        if (!asOrdinaryUser())
            return;
        QTemporaryDir dir;
        const QString path = dir.filePath("big.a68");
        QVERIFY(writeFile(path, "old\r\n"));
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The old content is only a few bytes, and what is left of it is not compared; the test
        // asks for the error and for no extra file in the folder, hidden ones included.
        const QString error = writeErrorPastSizeLimit(path, QByteArray(1 << 20, 'x'));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(error, "Unable to create file \"" + path + "\"");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.a68"});
#else
        QSKIP("needs a file size limit");
#endif
    }

    // The folder is writable here, and on Unix replacing a file by renaming needs only the
    // folder's permission. The refusal must therefore come from the file's own read-only state.
    void writeOverReadOnlyFileIsRefused()
    {
        if (!asOrdinaryUser())
            return;
        QTemporaryDir dir;
        const QString path = dir.filePath("ro.a68");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep\r\n");
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        QVERIFY_THROWS_EXCEPTION(CommandError, writeDocumentFile(path, "new", true));
        QCOMPARE(readAll(path), QByteArray("keep\r\n"));
    }
};

// No test here needs a window, so the guiless main makes do with a QCoreApplication and runs
// without a display.
QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"

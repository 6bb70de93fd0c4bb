// End to end through the real AT-SPI bus: the IDE's real window (this
// program started again as the IDE, on an X server and a D-Bus session of
// its own) and a screen reader's view of it (tests/support/atspi_probe.py,
// through libatspi). The reader finds the editor, reads its text after
// typing and after Open, the caret and selection after Find, hears the
// change and caret events, and sees the other controls. Both orders: the
// reader already running when the IDE starts, and the IDE first.
#include "e2emain.h"

#ifdef Q_OS_LINUX

#include "a11ysession.h"
#include "a11ytalker.h"
#include "app/tt_mainform.h"
#include "e2ewindow.h"
#include "editor/sourceeditor.h"
#include "fakedialogs.h"
#include "search/finddialog.h"
#include "search/searchcontroller.h"
#include "testutil.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr char IdeOption[] = "--ide";

// The IDE side: the real window with scripted dialogs, driven by commands
// on standard input; each answer is one line after AnswerMark.
//   type TEXT   keys typed into the editor      -> the editor's bytes, hex
//               (characters of 16 bits only)
//   open PATH   File > Open of that file        -> the editor's bytes, hex
//   find TEXT   Edit > Find and its Find button -> selection start and end
//   active      waits until Qt has seen a screen reader (a bus that says
//               one is there), at most 30 s      -> "yes" or "no"
int runIde(int argc, char** argv)
{
    QApplication app(argc, argv);
    RoleWindow window;
    if (!window.show())
        return 2;
    TTMainForm& form = *window.form;
    FakeDialogs& dialogs = window.dialogs;
    SourceEditor& editor = *form.editWin();
    editor.setFocus();
    QCoreApplication::processEvents();
    const auto bytes = [&editor] { return editor.bytes().toByteArray().toHex(); };
    return answerCommands([&](const QByteArray& command, const QByteArray& rest) -> QByteArray {
        const QString argument = QString::fromUtf8(rest);
        if (command == "type") {
            editor.setFocus();
            // One key a character, with the character as its text, as a
            // keyboard layout that has it sends it.
            int edits = 0;
            const QMetaObject::Connection counting =
                QObject::connect(&editor, &SourceEditor::edited, [&edits] { ++edits; });
            for (const QChar c : argument)
                QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            // With a screen reader, Qt's bridge first offers each key to it
            // and delivers the key once it has declined.
            QElapsedTimer waited;
            waited.start();
            while (edits < argument.size() && waited.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QObject::disconnect(counting);
            QCoreApplication::processEvents();
            return bytes();
        }
        if (command == "open") {
            dialogs.files.push_back(argument);
            form.openMenuItemClick();
            QCoreApplication::processEvents();
            return bytes();
        }
        if (command == "active") {
            // Qt learns of a reader that starts later from the bus, a little
            // after the reader itself is ready.
            QElapsedTimer waited;
            waited.start();
            while (!QAccessible::isActive() && waited.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return QAccessible::isActive() ? "yes" : "no";
        }
        if (command == "find") {
            form.findMenuItemClick();
            form.search().findDialog().setFindText(argument);
            form.search().findDialog().findButton()->click();
            QCoreApplication::processEvents();
            return QByteArray::number(editor.selectionStartPos()) + ' ' + QByteArray::number(editor.selectionEndPos());
        }
        return "unknown command";
    });
}

// UTF-16 offsets, as Qt's bridge gives them, of a byte position.
int offsetOf(const QByteArray& bytes, qsizetype position)
{
    return int(QString::fromUtf8(bytes.left(position)).size());
}


}  // namespace

class TestE2eAccessibility : public QObject {
    Q_OBJECT

private slots:
    void editorReachesAScreenReader_data()
    {
        QTest::addColumn<bool>("readerFirst");
        QTest::newRow("screen reader running before the IDE starts") << true;
        QTest::newRow("IDE first, screen reader later") << false;
    }

    void editorReachesAScreenReader()
    {
        QFETCH(bool, readerFirst);
        AccessibilitySession session;
        if (!session.start())
            QSKIP(qPrintable(session.why()));
        Talker reader("{"), ide(AnswerMark);
        const auto startReader = [&] {
            QVERIFY(reader.start(python(), {QStringLiteral(ATSPI_PROBE), QCoreApplication::applicationName()},
                                 session.environment()));
            const QByteArray ready = reader.readLine();
            QVERIFY2(ready == R"({"ready": true})", ready.constData());
        };
        const auto startIde = [&] {
            QVERIFY(ide.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(IdeOption)},
                              session.environment()));
            QCOMPARE(ide.readLine(), QByteArray("ready"));
        };
        if (readerFirst) {
            startReader();
            startIde();
        } else {
            startIde();
            startReader();
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ide.ask("active"), QByteArray("yes"));
        QCOMPARE(reader.askJson("listen")["listening"].toBool(), true);
        QCOMPARE(reader.askJson("find")["found"].toBool(), true);

        // Typing: the text, the caret after it, and one insert event a key.
        const QString typed = QStringLiteral("BEGIN print (\"ä\") END");
        QByteArray bytes = QByteArray::fromHex(ide.ask("type " + typed.toUtf8()));
        QCOMPARE(QString::fromUtf8(bytes), typed);
        QCOMPARE(reader.askJson("text"), QJsonObject({{"text", typed}}));
        QCOMPARE(reader.askJson("caret"), QJsonObject({{"caret", typed.size()}}));
        // The events come over the bus in their own time: gather them until
        // all keys are heard, within a bound.
        QString inserted;
        int lastCaret = -1;
        QElapsedTimer gathering;
        gathering.start();
        while ((inserted.size() < typed.size() || lastCaret != typed.size()) && gathering.elapsed() < 30000) {
            const QJsonArray events = reader.askJson("events object:text-changed:insert")["events"].toArray();
            for (const QJsonValue& e : events) {
                if (e["type"].toString() == "object:text-changed:insert")
                    inserted += e["data"].toString();
                if (e["type"].toString() == "object:text-caret-moved")
                    lastCaret = e["detail1"].toInt();
            }
        }
        QCOMPARE(inserted, typed);
        QCOMPARE(lastCaret, typed.size());

        // Open: a file with characters beyond 16 bits, a byte that is no
        // UTF-8, and several lines.
        QTemporaryDir dir;
        const QString path = dir.filePath("prog.a68");
        QVERIFY(writeFile(path, "x := \"\xf0\x9f\x98\x80\xc4\x85\";\n\xff odd byte\r\nfind me here\nlast\n"));
        bytes = QByteArray::fromHex(ide.ask("open " + path.toUtf8()));
        QVERIFY(bytes.contains("find me here"));
        const QString text = QString::fromUtf8(bytes);
        QCOMPARE(reader.askJson("text"), QJsonObject({{"text", text}}));
        QCOMPARE(reader.askJson("count"), QJsonObject({{"count", text.size()}}));

        // Find selects the occurrence; the caret stands at its start.
        const QList<QByteArray> found = ide.ask("find find me").split(' ');
        QCOMPARE(found.size(), 2);
        const int start = offsetOf(bytes, found[0].toInt()), end = offsetOf(bytes, found[1].toInt());
        QCOMPARE(end - start, 7);
        QCOMPARE(reader.askJson("caret"), QJsonObject({{"caret", start}}));
        QCOMPARE(reader.askJson("selection"), QJsonObject({{"selection", QJsonArray{start, end}}}));
        const QJsonArray line = reader.askJson("line " + QByteArray::number(start))["line"].toArray();
        QCOMPARE(line, (QJsonArray{"find me here\r\n", start, start + 14}));
        const QJsonArray moves = reader.askJson("events object:text-selection-changed")["events"].toArray();
        QVERIFY2(!moves.isEmpty(), "no selection event");

        // The rest of the window is there as before.
        const QJsonArray tree = reader.askJson("tree")["tree"].toArray();
        QVERIFY(treeHas(tree, "push button", "Run"));
        QVERIFY(treeHas(tree, "push button", "Pretty"));
        QVERIFY(treeHas(tree, "list", QString()));
        QVERIFY(treeHas(tree, "menu bar", QString()));
        QVERIFY(treeHas(tree, "menu item", "File"));
        QVERIFY(treeHas(tree, "dialog", "Find"));
    }
};

#include "tst_e2e_accessibility.moc"
#endif

ZORVIK_E2E_MAIN(TestE2eAccessibility, QCoreApplication, "needs Linux with Xvfb and AT-SPI",
                E2eSetUp().withoutXServer().withRole(IdeOption, runIde))

// The ways to a file besides Open, through the real window: a file dropped
// on it, and the Recent list of the File menu (kept in the preferences).
// Each opens as Open does, after the close question.
#include "app/filedrop.h"
#include "app/recentmenu.h"
#include "asuser.h"
#include "core/commanderror.h"
#include "core/preferences.h"
#include "core/recentfiles.h"
#include "idefixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// Checks that a dropped file and a Recent entry open a document just as Open does. The tests run
// against an Ide, whose dialogs take answers and file names queued beforehand and record what was
// shown. A drop is acted on after its event has returned, so those tests wait with QTRY_ macros; a
// Recent entry acts within trigger() and is checked at once. The list is read both from the menu
// and from the preferences file, so display and storage are checked separately.
const QByteArray OldText = "BEGIN print(\"old\") END";
const QByteArray NewText = "BEGIN\r\n  print(\"new\")\r\nEND\r\n";

struct DropResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// A drag over `target` that ends in a drop, as the platform delivers them.
DropResult dragAndDrop(QWidget* target, const QMimeData& data)
{
    const QPoint pos = target->rect().center();
    DropResult r;
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    r.enterAccepted = enter.isAccepted();
    // Sent even when the enter was refused, so a test about refusal has to read enterAccepted.
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    r.dropAccepted = drop.isAccepted();
    return r;
}

// Hands ownership to the caller, who keeps the data in a local through the drag: the events only
// borrow it.
std::unique_ptr<QMimeData> fileDrag(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

QMenu* recentMenu(Ide& s)
{
    return s.form->findChild<QMenu*>("recentMenu");
}

// Texts as the menu shows them, with "&1 " and so on in front and each "&" of a path doubled;
// recentPaths() gives the plain paths.
QStringList recentItems(Ide& s)
{
    QStringList out;
    for (QAction* a : recentMenu(s)->actions())
        out << a->text();
    return out;
}

// Matches on the action's data, since the text of an entry is numbered and escaped. Gives null for
// a path not in the list; callers that trigger the result rely on it being there.
QAction* recentItem(Ide& s, const QString& path)
{
    for (QAction* a : recentMenu(s)->actions())
        if (a->data().toString() == path)
            return a;
    return nullptr;
}

// The paths the menu offers, top first.
QStringList recentPaths(Ide& s)
{
    QStringList out;
    for (QAction* a : recentMenu(s)->actions())
        out << a->data().toString();
    return out;
}

// Reads the preferences file afresh on each call, so it shows what has been written and not what
// the running window holds.
QStringList rememberedRecentFiles()
{
    return readPreferences(preferencesFile()).recentFiles;
}

// The window closed through Exit, giving up the opened document.
void endNormally(Ide& s)
{
    // An opened document counts as modified even when untouched, so Exit may ask about it. The
    // answer has to be queued before the trigger, since the question comes up during it.
    if (s.editor().isDocumentModified())
        s.dialogs.answers.push_back(ModalResult::No);
    s.action("exitMenuItem")->trigger();
    QVERIFY(!s.form->isVisible());
}

}  // namespace

// Tests that open a second file queue ModalResult::No first: opening leaves the document modified,
// so the next open asks whether to save it. The first open in a new window needs no answer.
class TestFileRoutes : public QObject {
    Q_OBJECT

private slots:
    // The close question's answers, for a changed document that has a file.
    void dropAsksTheCloseQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("oldFileAfter");
        // After Yes the disk holds the changed text in the form a save writes, which saved()
        // gives; in the other rows the old file must keep its bytes.
        QTest::newRow("Yes: saved, then the drop opens")
            << int(ModalResult::Yes) << true << saved(OldText + " changed");
        QTest::newRow("No: given up, then the drop opens") << int(ModalResult::No) << true << OldText;
        QTest::newRow("Cancel: the document stays") << int(ModalResult::Cancel) << false << OldText;
    }
    void dropAsksTheCloseQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        Ide s;
        s.show();
        const QString old = s.open("docs/old.a68", OldText);
        s.editor().SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClicks(&s.editor(), " changed");
        // A different directory from docs, so the check of openDialogDir() below can tell that the
        // drop moved it.
        const QString dropped = s.path("elsewhere/dropped.a68");
        QDir().mkpath(s.path("elsewhere"));
        writeFile(dropped, NewText);

        s.dialogs.answers.push_back(ModalResult(answer));
        const auto data = fileDrag({QUrl::fromLocalFile(dropped)});
        // In a scroll area the viewport receives the drag events, not the area itself, so the
        // events go there.
        const DropResult r = dragAndDrop(s.editor().viewport(), *data);
        QVERIFY(r.enterAccepted && r.dropAccepted);
        // The questions come once the drop has ended.
        QCOMPARE(s.dialogs.texts("MessageDlg"), QStringList{});
        QTRY_COMPARE(s.dialogs.texts("MessageDlg"), QStringList{"Save changes to old.a68?"});

        QTEST(readAll(old), "oldFileAfter");
        if (opened) {
            QCOMPARE(s.form->windowTitle(), QString("Algol68 : [dropped.a68]"));
            QCOMPARE(s.editorText(), QByteArray("BEGIN\r\n  print(\"new\")\r\nEND"));
            QVERIFY(s.editor().isDocumentModified());  // as after Open
            QCOMPARE(s.form->document().openDialogDir(), s.path("elsewhere"));
        } else {
            QCOMPARE(s.form->windowTitle(), QString("Algol68 : [old.a68]"));
            QCOMPARE(s.editorText(), OldText + " changed");
            QCOMPARE(s.form->document().FileNameWithPath(), old);
        }
        QCOMPARE(s.dialogs.texts("ErrorBox"), QStringList{});
    }

    // Wherever the file lands on the window, it opens; the same as Open.
    void dropAnywhereOnTheWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("editor") << "editor";
        QTest::newRow("list under the editor") << "list";
        QTest::newRow("button strip") << "strip";
        QTest::newRow("Run button") << "run";
    }
    // viaOpen opens the file through Open and serves as the yardstick: the second window, which
    // gets the drop, must match it in title, text and modified flag.
    void dropAnywhereOnTheWindow()
    {
        QFETCH(QString, target);
        Ide viaOpen;
        const QString file = viaOpen.open("docs/prog.a68", NewText);

        Ide s;
        s.show();
        // Any name but the first three means the Run button. The casts give the branches one
        // common pointer type, which the conditional operator needs.
        QWidget* widget = target == "editor" ? s.editor().viewport()
                          : target == "list" ? static_cast<QWidget*>(s.form->errorListBox()->viewport())
                          : target == "strip" ? s.form->Panel1()
                                              : static_cast<QWidget*>(s.form->runButton());
        const auto data = fileDrag({QUrl::fromLocalFile(file)});
        const DropResult r = dragAndDrop(widget, *data);
        QVERIFY(r.enterAccepted && r.dropAccepted);
        QTRY_COMPARE(s.form->document().FileNameWithPath(), file);
        QCOMPARE(s.form->windowTitle(), viaOpen.form->windowTitle());
        QCOMPARE(s.editorText(), viaOpen.editorText());
        QCOMPARE(s.editor().isDocumentModified(), viaOpen.editor().isDocumentModified());
        QVERIFY(s.dialogs.shown.empty());
    }

    // Of several files the first local one opens; a drag with no local
    // file is not taken, so text dragged into the editor still lands there.
    void whatADragCarries()
    {
        Ide s;
        s.show();
        QDir().mkpath(s.path("d"));
        writeFile(s.path("d/a.a68"), "BEGIN SKIP END");
        writeFile(s.path("d/b.a68"), "BEGIN print(2) END");

        // The remote address comes first and is passed over; a.a68 wins over b.a68 because it is
        // listed earlier.
        const auto several = fileDrag({QUrl("https://example.invalid/x.a68"), QUrl::fromLocalFile(s.path("d/a.a68")),
                                       QUrl::fromLocalFile(s.path("d/b.a68"))});
        QCOMPARE(FileDrop::droppedFile(several.get()), s.path("d/a.a68"));
        dragAndDrop(s.editor().viewport(), *several);
        QTRY_COMPARE(s.form->document().FileNameWithPath(), s.path("d/a.a68"));
        QCOMPARE(s.editorText(), QByteArray("BEGIN SKIP END"));

        const auto remote = fileDrag({QUrl("https://example.invalid/x.a68")});
        QVERIFY(!dragAndDrop(s.form->Panel1(), *remote).enterAccepted);

        QMimeData text;
        text.setText("print(3)");
        const DropResult r = dragAndDrop(s.editor().viewport(), text);
        QVERIFY(r.enterAccepted && r.dropAccepted);  // by the editor
        QVERIFY(s.editorText().contains("print(3)"));
        QCOMPARE(s.form->document().FileNameWithPath(), s.path("d/a.a68"));
        // Gives a postponed open a turn of the event loop. The document is modified by now, so an
        // open started by the text drag would ask a question and leave a trace in shown.
        QTest::qWait(0);
        QVERIFY(s.dialogs.shown.empty());
    }

    void droppedFileThatCannotBeReadGivesTheOpenError()
    {
        Ide s;
        s.show();
        const QString missing = s.path("gone/missing.a68");
        const auto data = fileDrag({QUrl::fromLocalFile(missing)});
        dragAndDrop(s.form->Panel1(), *data);
        QTRY_COMPARE(s.dialogs.texts("ErrorBox"), QStringList{errorBoxText(unableToOpen(missing).message())});
        QCOMPARE(s.form->windowTitle(), QString("Algol68 : []"));
        QCOMPARE(s.editor().byteLength(), 0);
    }

    // Follows the order through the steps: a; then b, a; saving under a new name gives saved, b,
    // a; saving again changes nothing; opening a once more moves it up, giving a, saved, b.
    void recentListFollowsOpenAndSave()
    {
        Ide s;
        s.show();
        QVERIFY(recentMenu(s));
        QCOMPARE(recentMenu(s)->title(), QString(RecentMenuTitle));
        QVERIFY(!recentMenu(s)->isEnabled());  // nothing yet
        // After Open in the File menu.
        const QList<QAction*> file = s.form->findChild<QMenu*>("MenuItem1")->actions();
        QCOMPARE(file.indexOf(recentMenu(s)->menuAction()), file.indexOf(s.action("openMenuItem")) + 1);

        const QString a = s.open("docs/a.a68", "BEGIN SKIP END");
        s.dialogs.answers.push_back(ModalResult::No);
        // The "&" in the name matters: a menu would take a single one as a mnemonic mark, so the
        // entry must show it doubled.
        const QString b = s.open("docs/b&c.a68", "BEGIN SKIP END");
        const QString saved = s.path("docs/saved.a68");
        s.dialogs.files.push_back(saved);
        s.action("saveAsMenuItem")->trigger();
        s.action("saveMenuItem")->trigger();  // the same file again: no second entry
        // No answer is queued this time: the save just before left nothing to ask about.
        s.dialogs.files.push_back(a);
        s.action("openMenuItem")->trigger();  // again: to the top

        const QStringList expected{a, saved, b};
        QCOMPARE(recentItems(s), (QStringList{"&1 " + a, "&2 " + saved, "&3 " + s.path("docs/b&&c.a68")}));
        QCOMPARE(recentPaths(s), expected);
        QVERIFY(recentMenu(s)->isEnabled());
        // Kept at once, so that a crash does not lose it.
        QCOMPARE(rememberedRecentFiles(), expected);
        endNormally(s);
        QCOMPARE(rememberedRecentFiles(), expected);

        // The new run has to rebuild the list from the preferences file; order and escaping must
        // come out the same, and the stored list must be unchanged.
        s.restart();
        s.show();
        QCOMPARE(recentItems(s).size(), 3);
        QCOMPARE(recentItem(s, b)->text(), "&3 " + s.path("docs/b&&c.a68"));
        QCOMPARE(rememberedRecentFiles(), expected);
    }

    void recentListHoldsTheLastEight()
    {
        Ide s;
        s.show();
        QStringList opened;
        for (int i = 1; i <= RecentFilesMax + 1; ++i) {
            // The first open finds an empty, unchanged document and asks nothing; each later one
            // has to give up the file before it.
            if (i > 1)
                s.dialogs.answers.push_back(ModalResult::No);
            opened.prepend(s.open(QString("docs/f%1.a68").arg(i), "BEGIN SKIP END"));
        }
        QCOMPARE(recentMenu(s)->actions().size(), RecentFilesMax);
        QCOMPARE(recentPaths(s), opened.mid(0, RecentFilesMax));
        QVERIFY(!recentItem(s, s.path("docs/f1.a68")));
    }

    void choosingARecentFileAsksTheCloseQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("No: the recent file opens") << int(ModalResult::No) << true;
        QTest::newRow("Cancel: the document stays") << int(ModalResult::Cancel) << false;
    }
    void choosingARecentFileAsksTheCloseQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        Ide s;
        s.show();
        const QString first = s.open("docs/first.a68", "BEGIN print(1) END");
        s.dialogs.answers.push_back(ModalResult::No);
        const QString second = s.open("docs/second.a68", "BEGIN print(2) END");

        s.dialogs.answers.push_back(ModalResult(answer));
        recentItem(s, first)->trigger();
        // Compared right after trigger() without waiting: this route asks within the call, unlike
        // a drop.
        QCOMPARE(s.dialogs.texts(), QStringList{"Save changes to second.a68?"});
        QCOMPARE(s.form->document().FileNameWithPath(), opened ? first : second);
        QCOMPARE(s.editorText(), QByteArray(opened ? "BEGIN print(1) END" : "BEGIN print(2) END"));
        QCOMPARE(s.form->windowTitle(), QString(opened ? "Algol68 : [first.a68]" : "Algol68 : [second.a68]"));
        // Opening moves the chosen file to the top; after Cancel the order must stay, second
        // before first.
        QCOMPARE(recentPaths(s), opened ? (QStringList{first, second}) : (QStringList{second, first}));
    }

    // Reported before any question: there is nothing to open.
    void goneRecentFileIsReportedAndDropped()
    {
        Ide s;
        s.show();
        const QString gone = s.open("docs/gone.a68", "BEGIN SKIP END");
        s.dialogs.answers.push_back(ModalResult::No);
        const QString kept = s.open("docs/kept.a68", "BEGIN print(2) END");
        QVERIFY(QFile::remove(gone));

        // No answer is queued although the open document is modified: the notice must come instead
        // of the save question.
        recentItem(s, gone)->trigger();
        QCOMPARE(s.dialogs.texts(), QStringList{"File \"" + gone + "\" no longer exists. It is taken off the Recent list."});
        QCOMPARE(s.form->document().FileNameWithPath(), kept);
        QCOMPARE(s.editorText(), QByteArray("BEGIN print(2) END"));
        QCOMPARE(recentItems(s), QStringList{"&1 " + kept});
        endNormally(s);
        // The entry must be gone from the stored list too, or the restart would bring it back.
        QCOMPARE(rememberedRecentFiles(), QStringList{kept});
        s.restart();
        QCOMPARE(recentItems(s), QStringList{"&1 " + kept});
    }

    // It may be readable again later: Open's error, and it stays listed.
    void unreadableRecentFileGivesTheOpenErrorAndStays()
    {
        // File permissions do not keep root from reading, so the test goes on only if
        // asOrdinaryUser() returns true.
        if (!asOrdinaryUser())
            return;
        Ide s;
        s.show();
        const QString locked = s.open("docs/locked.a68", "BEGIN SKIP END");
        s.dialogs.answers.push_back(ModalResult::No);
        const QString other = s.open("docs/other.a68", "BEGIN print(2) END");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));

        // The file still exists, so an answer to the save question is provided, unlike with a file
        // that is gone.
        s.dialogs.answers.push_back(ModalResult::No);
        recentItem(s, locked)->trigger();
        QCOMPARE(s.dialogs.texts("ErrorBox"), QStringList{errorBoxText(unableToOpen(locked).message())});
        // A failed open does not move the entry up: locked stays below other.
        QCOMPARE(recentPaths(s), (QStringList{other, locked}));
    }

    // The preferences file cannot be read or makes no sense: an empty list
    // and the other defaults, and the IDE starts without a word.
    void badPreferencesGiveAnEmptyList_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not a list") << QByteArray("[files]\nrecent=12\n");
        QTest::newRow("binary garbage") << QByteArray("\xff\xfe[files]\nrecent=@ByteArray(\x01\x02)\n");
        // The contents are well formed here; the test makes the file unreadable through its
        // permissions. Were it read after all, the list would hold one entry.
        QTest::newRow("unreadable") << QByteArray("[files]\nrecent=/x.a68\n");
    }
    void badPreferencesGiveAnEmptyList()
    {
        QFETCH(QByteArray, contents);
        const bool unreadable = QByteArray(QTest::currentDataTag()) == "unreadable";
        if (unreadable && !asOrdinaryUser())
            return;
        Ide s;
        // The file is written between stop() and start(), so that the new run finds it in place
        // when it reads its preferences.
        s.stop();
        const QString conf = s.configPath("zorvik/zorvik.conf");
        QVERIFY(QDir().mkpath(s.configPath("zorvik")));
        QVERIFY(writeFile(conf, contents));
        if (unreadable)
            QVERIFY(QFile::setPermissions(conf, QFileDevice::WriteOwner));
        s.start();
        s.show();
        QVERIFY(s.dialogs.shown.empty());
        QCOMPARE(recentItems(s), QStringList{});
        QCOMPARE(s.editor().fontSize(), SourceEditor::StartFontSize);
        s.open("docs/x.a68", "BEGIN SKIP END");  // the list works from there
        QCOMPARE(recentItems(s).first(), "&1 " + s.path("docs/x.a68"));
    }
};

QTEST_MAIN(TestFileRoutes)
#include "tst_fileroutes.moc"
